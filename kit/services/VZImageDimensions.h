#pragma once
// The pixel size an encoded PNG or JPEG declares in its header, read without decoding it, so that
// an untrusted download can be refused before any pixel memory is taken.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>

namespace vz
{

struct ImageDimensions
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// None when the data is neither a PNG nor a JPEG with a readable size.
[[nodiscard]] std::optional<ImageDimensions> encodedImageDimensions(const platform::Data& data);

} // namespace vz
