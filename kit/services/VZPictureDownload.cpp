#include "kit/services/VZPictureDownload.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZImageDimensions.h"
#include "kit/kernel/VZImageViewHttpServiceObserver.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

namespace
{

// One download's answer; the observer's two delegates target it.
class PictureDownload : public platform::Object, public VZCallbackable
{
public:
    PictureDownload(platform::Ref<platform::Object> owner, std::string url, vz::PictureAnswer answer,
                    std::uint32_t maxSide)
        : m_owner(std::move(owner)), m_url(std::move(url)), m_answer(std::move(answer)), m_maxSide(maxSide)
    {
    }

    bool canReceiveCallbacksNow() override { return true; }

    void downloaded(VZHttpRequest* request)
    {
        platform::Ref<platform::PlatformImage> picture;
        if (request)
            picture = vz::decodeDownloadedImage(request->data(), m_maxSide);
        if (picture)
            if (auto cache = VZImageCache::sharedInstance())
                cache->store(picture, m_url);
        finish(picture.get());
    }

    void failed() { finish(nullptr); }

private:
    void finish(platform::PlatformImage* picture)
    {
        auto owner = std::move(m_owner);
        if (!owner)
            return; // answered already
        auto answer = std::move(m_answer);
        answer(picture);
        platform::RunLoop::main().perform([owner] {});
    }

    platform::Ref<platform::Object> m_owner;
    std::string m_url;
    vz::PictureAnswer m_answer;
    std::uint32_t m_maxSide;
};

} // namespace

namespace vz
{

platform::Ref<VZRequestHandle> downloadPicture(platform::Ref<platform::Object> owner,
                                               ImageDownloadHolders& holders, const std::string& url,
                                               const std::string& module, PictureAnswer answer,
                                               std::uint32_t maxSide)
{
    auto job = platform::make<PictureDownload>(std::move(owner), url, answer, maxSide);
    platform::Ref<platform::PlatformImage> cached;
    // Only the running request keeps the observer (and through it this download and its owner): a
    // download cancelled through its handle drops the observer without an answer, and that lets the
    // owner go instead of the owner and its own observer holding each other for good.
    VZPointer<VZImageViewHttpServiceObserver> observer;
    auto handle = VadoZidor::getImageFromUrl(url, cached, holders.httpService, observer,
                                             VZDelegate(job.get(), &PictureDownload::downloaded),
                                             VZDelegate(job.get(), &PictureDownload::failed));
    if (cached)
    {
        answer(cached.get());
        return nullptr;
    }
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, module);
    return handle;
}

} // namespace vz
