#pragma once
// Pictures that arrive from the network are outside data: their pixel size is read from the
// PNG or JPEG header and checked against a cap before anything is decoded, so a small file that
// claims a huge picture never makes a huge bitmap.

#include "kit/kernel/VZSmartObject.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/PlatformImage.h"

#include <cstdint>
#include <optional>

namespace vz::ui
{

struct PixelSize
{
    std::uint32_t width = 0, height = 0;
};

// The size a PNG or JPEG header claims; nothing for other data or a cut header.
[[nodiscard]] std::optional<PixelSize> claimedPixelSize(const platform::Data& data);

// Sides and area a downloaded picture may have (profile pictures and banners are far smaller).
inline constexpr std::uint32_t kMaxDownloadedImageSide = 2048;
inline constexpr std::uint64_t kMaxDownloadedImagePixels = 2048ull * 2048ull;

// The decoded picture, or empty (logged) when the data is not a PNG or JPEG within the cap.
[[nodiscard]] VZPointer<platform::PlatformImage> decodeDownloadedImage(const platform::Data& data);

} // namespace vz::ui
