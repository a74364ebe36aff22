#include "platform/gl/Frame.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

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

bool writePNG(const RGBAFrame& frame, const std::string& path, std::string* error)
{
    if (frame.empty() || frame.pixels.size() != std::size_t(frame.width) * frame.height * 4)
    {
        setError(error, "empty or malformed frame");
        return false;
    }
    Ref<Image> image =
        Image::create(std::uint32_t(frame.width), std::uint32_t(frame.height), 8, 32,
                      std::uint32_t(frame.width) * 4, ColorSpace::deviceRGB(),
                      std::uint32_t(ImageAlphaInfo::Last), frame.pixels.data(), frame.pixels.size());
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
