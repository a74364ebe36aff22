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

// Writes the frame as an 8-bit RGBA PNG file. On failure returns false, sets *error when given,
// and leaves no partial file behind.
bool writePNG(const RGBAFrame& frame, const std::string& path, std::string* error = nullptr);

} // namespace platform
