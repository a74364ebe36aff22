#pragma once
// A captured frame: RGBA, 8 bits per channel, top row first, as read back from a presented
// renderbuffer or from the composed window picture.

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

struct RGBAFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes
    // Tells a frame object's pictures apart when it is written again: a presenting context gives
    // each present a new serial (0: not from a present).
    std::uint64_t serial = 0;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    // The four bytes of pixel (x, y), y counted from the top; nullptr outside the frame.
    [[nodiscard]] const std::uint8_t* pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < std::size_t(width) * height * 4)
            return nullptr;
        return pixels.data() + (std::size_t(y) * width + x) * 4;
    }
    // The pixel packed as 0xRRGGBBAA (0 outside the frame).
    [[nodiscard]] std::uint32_t rgba(int x, int y) const
    {
        const std::uint8_t* p = pixel(x, y);
        return p ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                 : 0;
    }
};

// A frame as a GL context reads it back from a renderbuffer: in the renderbuffer's own layout and
// with GL's row order (bottom row first), so that the read itself needs no per-pixel conversion and
// no turning over. Whoever needs it as an RGBAFrame converts it (toRGBA); the compositor draws it
// as it is.
struct GLFrame
{
    enum class Format
    {
        RGBA8888, // four bytes R, G, B, A
        RGB565    // one 16-bit word in native byte order: red in the top 5 bits, then 6 green, 5 blue
    };
    int width = 0;
    int height = 0;
    Format format = Format::RGBA8888;
    std::vector<std::uint8_t> pixels; // height rows of rowBytes(), the bottom row first
    // As RGBAFrame::serial: a new one for each present.
    std::uint64_t serial = 0;

    [[nodiscard]] std::size_t bytesPerPixel() const { return format == Format::RGB565 ? 2 : 4; }
    [[nodiscard]] std::size_t rowBytes() const
    {
        return std::size_t(width > 0 ? width : 0) * bytesPerPixel();
    }
    [[nodiscard]] bool empty() const
    {
        return width <= 0 || height <= 0 || pixels.size() < rowBytes() * std::size_t(height);
    }
    // The same picture as RGBA, top row first (5 and 6 bits widened by repeating their top bits, as
    // GL does when it reads such a renderbuffer as RGBA; alpha 255). out's storage is reused when it
    // has the size; out.serial becomes this frame's.
    void toRGBA(RGBAFrame& out) const;
};

// Writes the frame as an 8-bit RGBA PNG file. On failure returns false, sets *error when given,
// and leaves no partial file behind.
bool writePNG(const RGBAFrame& frame, const std::string& path, std::string* error = nullptr);

} // namespace platform
