#pragma once
// Pictures that arrive from the network are outside data. Their pixel size is read from the PNG or
// JPEG header without decoding, and a picture is decoded only when that size is within a cap, so a
// small file that claims a huge picture never makes a huge bitmap.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>

namespace platform
{
class PlatformImage;
}

namespace vz
{

struct ImageDimensions
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// None when the data is neither a PNG nor a JPEG with a readable size.
[[nodiscard]] std::optional<ImageDimensions> encodedImageDimensions(const platform::Data& data);

// The decoded picture, or empty (logged) when the data is not a PNG or JPEG whose header declares
// between 1 and maxSide pixels on each side, or does not decode.
[[nodiscard]] platform::Ref<platform::PlatformImage> decodeDownloadedImage(const platform::Data& data,
                                                                           std::uint32_t maxSide);

} // namespace vz
