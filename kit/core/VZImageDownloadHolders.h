#pragma once
// What a resource keeps for the download of its picture: its own HTTP service, empty until a download
// starts (VadoZidor::getImageFromUrl fills it). The download's observer is held by the running request
// alone (see downloadPicture). When the holder goes, the service's running requests are cancelled
// (VadoZidor::destroyHttpService), so no answer reaches a resource that has gone. A copied resource
// starts with an empty holder.

#include "kit/kernel/VZHttpService.h"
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
};

} // namespace vz
