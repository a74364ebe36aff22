// The facade started with the request path's services holds a real provider on "server-url" and a
// poller of "users/@me/activities.xml", and its shutdown reaches the provider.

#include "KitTestSupport.h"

#include "kit/core/VZPoller.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZRequestPathServices.h"
#include "kit/kernel/VZCompressableData.h"
#include "platform/security/Keychain.h"

#include <gtest/gtest.h>

namespace kittest
{
namespace
{

class RequestPathServicesTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        VadoZidor::setSubsystems({std::make_shared<vz::RequestPathServices>(), m_recorder});
    }
    void TearDown() override
    {
        KitTest::TearDown();
        platform::Keychain::setDefaultPath("");
    }
};

TEST_F(RequestPathServicesTest, FacadeHoldsTheProviderAndPoller)
{
    initializeKit();
    auto provider = VZProvider::shared();
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->oauthApi()->baseURL()->absoluteString(), "http://127.0.0.1:9/");
    EXPECT_EQ(provider->oauthApi()->oauthRequestTokenURL()->absoluteString(),
              "http://127.0.0.1:9/oauth/request_token");
    EXPECT_EQ(provider->oauthApi()->oauthAuthorizeTokenURL()->absoluteString(),
              "http://127.0.0.1:9/oauth/authorize");
    EXPECT_EQ(provider->oauthApi()->oauthGetAccessTokenURL()->absoluteString(),
              "http://127.0.0.1:9/oauth/access_token");
    auto poller = platform::ref_cast<VZPoller>(VadoZidor::poller());
    ASSERT_TRUE(poller);
    EXPECT_EQ(poller->sourceUrl(), "users/@me/activities.xml");
    EXPECT_EQ(poller->getPollingFrequency(), 0.0) << "stopped until asked";

    // A request that will not finish before shutdown (nothing listens on port 9) is cancelled by it.
    auto loader = provider->getRequestForAction("resources/scores.xml", std::nullopt, "GET", {}, {});
    ASSERT_TRUE(loader);
    provider->actionRequestWithLoader(loader, 3, nullptr, false);
    VadoZidor::shutdown();
    EXPECT_EQ(provider->pendingRequestCount(), 0u);
}

// The blob format's two switches follow the kit's settings through the request path's services.
TEST(RequestPathServicesSwitches, TheBlobFormatsSwitchesFollowTheSettings)
{
    vz::RequestPathServices services;
    services.compressableDataSetVerbose(true);
    services.compressableDataSetDisableCompression(false);
    EXPECT_TRUE(VZCompressableData::isVerbose());
    EXPECT_FALSE(VZCompressableData::isCompressionDisabled());
    services.compressableDataSetVerbose(false);
    services.compressableDataSetDisableCompression(true);
    EXPECT_FALSE(VZCompressableData::isVerbose());
    EXPECT_TRUE(VZCompressableData::isCompressionDisabled());
}

} // namespace
} // namespace kittest
