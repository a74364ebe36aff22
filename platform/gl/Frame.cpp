/*
 * Converts frames from GL's layout to top-first RGBA and writes RGBA frames as PNG files. The two
 * steps share no state: toRGBA() turns the rows over and widens 16-bit pixels, and writePNG()
 * accepts only its kind of output, checking the size before it encodes and saves.
 */
#include "platform/gl/Frame.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

#include <cstring>

namespace platform
{
namespace
{
void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}
} // namespace

void GLFrame::toRGBA(RGBAFrame& out) const
{
    // Copied for an empty frame too, so the receiver can still tell which present it came from.
    out.serial = serial;
    if (empty())
    {
        out.width = out.height = 0;
        out.pixels.clear();
        return;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    const std::size_t row = rowBytes();
    for (int y = 0; y < height; ++y)
    {
        // Turns the picture over: with height 4, output row 0 reads input row 3.
        const std::uint8_t* in = pixels.data() + std::size_t(height - 1 - y) * row;
        std::uint8_t* o = out.pixels.data() + std::size_t(y) * std::size_t(width) * 4;
        if (format == Format::RGBA8888)
        {
            // Input and output rows are both width * 4 bytes here, so a whole row is copied at
            // once.
            std::memcpy(o, in, row);
            continue;
        }
        for (int x = 0; x < width; ++x, o += 4)
        {
            std::uint16_t v;
            // Copied bytewise, as the byte buffer promises no alignment for 16-bit reads.
            std::memcpy(&v, in + std::size_t(x) * 2, 2);
            const unsigned r = v >> 11, g = (v >> 5) & 0x3f, b = v & 0x1f;
            // Repeating the top bits spreads the range fully: 0 stays 0, 16 becomes 128 | 4 = 132,
            // and 31 becomes 248 | 7 = 255.
            o[0] = std::uint8_t(r << 3 | r >> 2);
            o[1] = std::uint8_t(g << 2 | g >> 4);
            o[2] = std::uint8_t(b << 3 | b >> 2);
            o[3] = 255;
        }
    }
}

bool writePNG(const RGBAFrame& frame, const std::string& path, std::string* error)
{
    // The size must match exactly: a 2 by 2 frame needs 16 bytes, and a longer buffer is refused
    // too.
    if (frame.empty() || frame.pixels.size() != std::size_t(frame.width) * frame.height * 4)
    {
        setError(error, "empty or malformed frame");
        return false;
    }
    Ref<Image> image =
        Image::create(std::uint32_t(frame.width), std::uint32_t(frame.height), 8, 32,
                      std::uint32_t(frame.width) * 4, ColorSpace::deviceRGB(),
                      std::uint32_t(ImageAlphaInfo::Last), frame.pixels.data(), frame.pixels.size());
    // A null image also ends as an empty result, so one check covers both failures.
    std::optional<Data> png = image ? image->pngRepresentation() : std::nullopt;
    if (!png)
    {
        setError(error, "cannot encode the frame as PNG");
        return false;
    }
    // Atomically: a temporary file beside the target, renamed over it, so a failed write leaves
    // nothing half-made.
    if (!png->writeToFile(path, true))
    {
        setError(error, "cannot write " + path);
        return false;
    }
    return true;
}

} // namespace platform
