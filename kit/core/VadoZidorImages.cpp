// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The facade's image loader: pictures from the image cache, or downloaded through the HTTP service
// and observer holders of the object that wants them.

#include "kit/core/VZProvider.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

#include <cctype>

namespace
{

bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Whether the text begins with a URL scheme ("name:" before any "/", "?" or "#").
bool hasScheme(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return i > 0;
        const bool schemeChar =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!schemeChar)
            return false;
    }
    return false;
}

} // namespace

vz::ImageDownloadHolders::~ImageDownloadHolders()
{
    VadoZidor::destroyHttpService(httpService);
}

VadoZidor::ImageUrlKind VadoZidor::imageUrlKind(const std::string& url)
{
    if (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"))
        return ImageUrlKind::Web;
    // An address without its scheme, one with another scheme, a network-path reference or nothing
    // at all could name anything: only the two web schemes and the kit's own server are fetched.
    if (url.empty() || startsWithNoCase(url, "www") || url.rfind("//", 0) == 0 || hasScheme(url))
        return ImageUrlKind::Refused;
    return ImageUrlKind::KitServer;
}

platform::Ref<VZRequestHandle>
VadoZidor::getImageFromUrl(const std::string& url, platform::Ref<platform::PlatformImage>& cachedImage,
                           VZPointer<VZHttpService>& httpService,
                           VZPointer<VZImageViewHttpServiceObserver>& httpObserver,
                           const VZDelegate& onDownloadSuccess, const VZDelegate& onDownloadFailure)
{
    cachedImage = nullptr;
    if (auto cache = VZImageCache::sharedInstance(); cache && !url.empty())
        cachedImage = cache->fetch(url);
    if (cachedImage)
        return nullptr;
    return downloadImageFromUrl(url, httpService, httpObserver, onDownloadSuccess, onDownloadFailure);
}

platform::Ref<VZRequestHandle>
VadoZidor::downloadImageFromUrl(const std::string& url, VZPointer<VZHttpService>& httpService,
                                VZPointer<VZImageViewHttpServiceObserver>& httpObserver,
                                const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    destroyHttpService(httpService);
    httpObserver = nullptr;
    VZPointer<VZHttpService> service;
    switch (imageUrlKind(url))
    {
    case ImageUrlKind::Web:
        service = platform::make<VZHttpService>(std::string(), false);
        break;
    case ImageUrlKind::KitServer:
        service = VZProvider::createHttpService();
        break;
    case ImageUrlKind::Refused:
        break;
    }
    if (!service)
    {
        platform::logf("VadoZidor: the picture address \"%s\" is not fetched (only http, https or a path on "
                       "the kit's server)",
                       url.c_str());
        // The caller hears of it as of any failed download: after this call has returned.
        platform::RunLoop::current().perform([onFailure] { onFailure.invoke(nullptr); });
        return nullptr;
    }
    httpService = service;
    httpObserver = platform::make<VZImageViewHttpServiceObserver>(onSuccess, onFailure);
    auto request = service->startRequest(url, "GET", std::nullopt, httpObserver);
    return VZRequestHandle::requestHandle(request);
}

void VadoZidor::destroyHttpService(VZPointer<VZHttpService>& httpService)
{
    if (!httpService)
        return;
    // Emptied first: a service that goes with its last holder cancels its requests as it goes.
    auto service = std::move(httpService);
    httpService = nullptr;
    service->cancelAllRequests();
}
