#pragma once
// A resource's picture (a player's profile picture, an icon) on the facade's image loader, as every
// public class fetches one:
//   - a picture already in the image cache is answered during the call, and no handle is made;
//   - an address the loader refuses (see VadoZidor::imageUrlKind) is answered as a failure on the
//     next turn of the run loop, and no handle is made;
//   - otherwise the download's handle is registered for the class's module and returned; the data
//     becomes a picture only when its header declares at most maxSide pixels on each side and it
//     decodes, is then stored in the image cache under the address, and answered; anything else is
//     answered as a failure.
// The running request alone holds the download's observer, so a download cancelled through its
// handle lets its owner go; the owner is kept until the run loop turn after the answer, because it
// owns the HTTP service that is reporting.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZRequestHandle.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform
{
class PlatformImage;
}

namespace vz
{

// Pictures larger than this on either side are refused before they are decoded.
inline constexpr std::uint32_t kMaxPictureSide = 1024;

// The answer: the picture, or nullptr for a failure. Called on the main thread.
using PictureAnswer = std::function<void(platform::PlatformImage* picture)>;

// owner holds holders; the download keeps owner alive until it has answered.
platform::Ref<VZRequestHandle> downloadPicture(platform::Ref<platform::Object> owner,
                                               ImageDownloadHolders& holders, const std::string& url,
                                               const std::string& module, PictureAnswer answer,
                                               std::uint32_t maxSide = kMaxPictureSide);

} // namespace vz
