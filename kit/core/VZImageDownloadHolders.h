#pragma once
// The two holders a resource keeps for the download of its picture: its own HTTP service and the
// download's observer, both empty until a download starts (VadoZidor::getImageFromUrl fills them).
// When the holders go, the service's running requests are cancelled (VadoZidor::destroyHttpService),
// so no answer reaches a resource that has gone. A copied resource starts with empty holders.

#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZImageViewHttpServiceObserver.h"
#include "kit/kernel/VZSmartObject.h"

namespace vz
{

struct ImageDownloadHolders
{
    ImageDownloadHolders() = default;
    ImageDownloadHolders(const ImageDownloadHolders&) {}
    ImageDownloadHolders& operator=(const ImageDownloadHolders&) { return *this; }
    ~ImageDownloadHolders();

    VZPointer<VZHttpService> httpService;
    VZPointer<VZImageViewHttpServiceObserver> httpObserver;
};

} // namespace vz
