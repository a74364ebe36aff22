// The facade's image loader against the service emulator on loopback: which addresses are fetched
// and through which service (a web URL through a service of its own, a relative path through the
// provider's service on the kit's server, anything else never), the cache answering through the
// out-parameter, and the destruction of a holder's service cancelling its download.

#include "RequestPathSupport.h"

#include "kit/core/VZRequestHandle.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Kind = VadoZidor::ImageUrlKind;

// Counts the loader's two callbacks.
class Answers : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void downloaded(VZHttpRequest* request)
    {
        ++successes;
        lastUrl = request ? request->url() : std::string();
    }
    void failed() { ++failures; }
    int successes = 0;
    int failures = 0;
    std::string lastUrl;
};

TEST(VadoZidorImages, OnlyWebAddressesAndPathsOnTheKitServerAreFetched)
{
    const std::pair<const char*, Kind> cases[] = {
        {"http://example.com/a.png", Kind::Web},
        {"https://example.com/a.png", Kind::Web},
        {"HTTPS://example.com/a.png", Kind::Web},
        {"images/a.png", Kind::KitServer},
        {"/images/a.png", Kind::KitServer},
        {"users/7/picture.png?size=2", Kind::KitServer},
        {"a:b/c", Kind::Refused}, // a scheme of its own
        {"www.example.com/a.png", Kind::Refused},
        {"WWW.example.com/a.png", Kind::Refused},
        {"//example.com/a.png", Kind::Refused},
        {"file:///etc/passwd", Kind::Refused},
        {"javascript:alert(1)", Kind::Refused},
        {"data:image/png;base64,iVBORw0KGgo=", Kind::Refused},
        {"ftp://example.com/a.png", Kind::Refused},
        {"httpx://example.com/a.png", Kind::Refused},
        {"", Kind::Refused},
    };
    for (const auto& [url, kind] : cases)
        EXPECT_EQ(VadoZidor::imageUrlKind(url), kind) << url;
}

class VadoZidorImagesTest : public kittest::RequestPathTest
{
protected:
    platform::Ref<Answers> m_answers = platform::make<Answers>();
    VZPointer<VZHttpService> m_service;
    VZPointer<VZImageViewHttpServiceObserver> m_observer;

    platform::Ref<VZRequestHandle> download(const std::string& url)
    {
        return VadoZidor::downloadImageFromUrl(url, m_service, m_observer,
                                               VZDelegate(m_answers.get(), &Answers::downloaded),
                                               VZDelegate(m_answers.get(), &Answers::failed));
    }
    bool answered() const { return m_answers->successes + m_answers->failures > 0; }
};

TEST_F(VadoZidorImagesTest, APathGoesToTheKitServerAndAWebAddressThroughAServiceOfItsOwn)
{
    if (!m_emulator)
        return;
    // A relative path: the provider's service on the kit's server.
    auto handle = download("pictures/p7.png");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(m_service && m_observer);
    EXPECT_EQ(m_service->baseURL(), m_serverURL);
    ASSERT_TRUE(waitUntil([&] { return answered(); }));
    // The emulator answers an unsigned request with an error: the download fails, but it went there.
    EXPECT_EQ(m_answers->failures, 1);
    EXPECT_EQ(loggedRequests("/pictures/p7.png").size(), 1u);

    // An absolute web address: a new service with an empty base, the old one destroyed.
    VZPointer<VZHttpService> previous = m_service;
    handle = download(m_serverURL + "pictures/p8.png");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(m_service);
    EXPECT_NE(m_service, previous);
    EXPECT_EQ(m_service->baseURL(), "");
    ASSERT_TRUE(waitUntil([&] { return m_answers->failures == 2; }));
    EXPECT_EQ(loggedRequests("/pictures/p8.png").size(), 1u);
}

TEST_F(VadoZidorImagesTest, ARefusedAddressStartsNothingAndFailsAfterTheCall)
{
    if (!m_emulator)
        return;
    for (const char* url : {"www.127.0.0.1/pictures/p9.png", "file:///etc/passwd", "javascript:alert(1)", ""})
    {
        SCOPED_TRACE(url);
        m_answers->failures = 0;
        // A service left from an earlier download is destroyed all the same.
        m_service = platform::make<VZHttpService>(std::string(), false);
        EXPECT_FALSE(download(url));
        EXPECT_FALSE(m_service);
        EXPECT_FALSE(m_observer);
        EXPECT_EQ(m_answers->failures, 0) << "not inside the call";
        ASSERT_TRUE(waitUntil([&] { return m_answers->failures == 1; }));
        EXPECT_EQ(m_answers->successes, 0);
    }
    EXPECT_TRUE(loggedRequests("/pictures/p9.png").empty());
}

TEST_F(VadoZidorImagesTest, ACachedPictureComesThroughTheOutParameterWithoutARequest)
{
    if (!m_emulator)
        return;
    auto cache = VZImageCache::sharedInstance();
    ASSERT_TRUE(cache);
    const std::string url = m_serverURL + "pictures/cached.png";
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0x80);
    auto picture = platform::PlatformImage::imageWithCGImage(
        platform::Image::create(4, 4, 8, 32, 16, platform::ColorSpace::deviceRGB(),
                                static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast),
                                pixels.data(), pixels.size()));
    ASSERT_TRUE(picture);
    cache->store(picture, url);
    platform::Ref<platform::PlatformImage> out;
    EXPECT_FALSE(VadoZidor::getImageFromUrl(url, out, m_service, m_observer,
                                            VZDelegate(m_answers.get(), &Answers::downloaded),
                                            VZDelegate(m_answers.get(), &Answers::failed)));
    EXPECT_EQ(out, picture);
    EXPECT_FALSE(m_service);
    // Not cached: the out-parameter is emptied and the download starts.
    EXPECT_TRUE(VadoZidor::getImageFromUrl(m_serverURL + "pictures/other.png", out, m_service, m_observer,
                                           VZDelegate(m_answers.get(), &Answers::downloaded),
                                           VZDelegate(m_answers.get(), &Answers::failed)));
    EXPECT_FALSE(out);
    ASSERT_TRUE(waitUntil([&] { return answered(); }));
    EXPECT_TRUE(loggedRequests("/pictures/cached.png").empty());
}

TEST_F(VadoZidorImagesTest, DestroyingTheServiceCancelsItsDownload)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(download(m_serverURL + "pictures/cancelled.png"));
    ASSERT_TRUE(m_service);
    VadoZidor::destroyHttpService(m_service);
    EXPECT_FALSE(m_service);
    VadoZidor::destroyHttpService(m_service); // nothing held: nothing to do
    // A second download through other holders answers; the cancelled one never does.
    platform::Ref<Answers> other = platform::make<Answers>();
    VZPointer<VZHttpService> otherService;
    VZPointer<VZImageViewHttpServiceObserver> otherObserver;
    ASSERT_TRUE(VadoZidor::downloadImageFromUrl(m_serverURL + "pictures/after.png", otherService,
                                                otherObserver, VZDelegate(other.get(), &Answers::downloaded),
                                                VZDelegate(other.get(), &Answers::failed)));
    ASSERT_TRUE(waitUntil([&] { return other->failures + other->successes > 0; }));
    EXPECT_FALSE(answered());
}

} // namespace
