#include "kit/services/VZPictureDownload.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZImageDimensions.h"
#include "kit/services/VZRequestHandle.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

namespace
{

// One download's answer; the observer's two delegates target it.
class PictureDownload : public platform::Object, public VZCallbackable
{
public:
    PictureDownload(platform::Ref<platform::Object> owner, vz::ImageDownloadHolders& holders, std::string url,
                    vz::PictureAnswer answer, std::uint32_t maxSide)
        : m_owner(std::move(owner)), m_holders(holders), m_url(std::move(url)), m_answer(std::move(answer)),
          m_maxSide(maxSide)
    {
    }

    bool canReceiveCallbacksNow() override { return true; }

    // The observer this download put into the holders (none for a refused address).
    void setObserver(const VZImageViewHttpServiceObserver* observer) { m_observer = observer; }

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
        // A newer download of the same owner may have replaced this one's observer: that one stays.
        if (m_observer && m_holders.httpObserver.get() == m_observer)
            m_holders.httpObserver = nullptr;
        m_observer = nullptr;
        auto answer = std::move(m_answer);
        answer(picture);
        platform::RunLoop::main().perform([owner] {});
    }

    platform::Ref<platform::Object> m_owner;
    vz::ImageDownloadHolders& m_holders; // inside m_owner
    std::string m_url;
    vz::PictureAnswer m_answer;
    std::uint32_t m_maxSide;
    const VZImageViewHttpServiceObserver* m_observer = nullptr;
};

} // namespace

namespace vz
{

platform::Ref<VZRequestHandle> downloadPicture(platform::Ref<platform::Object> owner,
                                               ImageDownloadHolders& holders, const std::string& url,
                                               const std::string& module, PictureAnswer answer,
                                               std::uint32_t maxSide)
{
    auto job = platform::make<PictureDownload>(std::move(owner), holders, url, answer, maxSide);
    platform::Ref<platform::PlatformImage> cached;
    auto handle = VadoZidor::getImageFromUrl(url, cached, holders.httpService, holders.httpObserver,
                                             VZDelegate(job.get(), &PictureDownload::downloaded),
                                             VZDelegate(job.get(), &PictureDownload::failed));
    if (cached)
    {
        answer(cached.get());
        return nullptr;
    }
    job->setObserver(holders.httpObserver.get());
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, module);
    return handle;
}

} // namespace vz
