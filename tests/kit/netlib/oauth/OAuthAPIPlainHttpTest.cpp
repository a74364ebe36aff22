// Signed requests go over plain http only to this machine: a "server-url" elsewhere must be https.

#include "kit/netlib/oauth/OAuthAPI.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "platform/net/URL.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace
{

// Asks a fresh OAuthAPI for two loaders per table row, one from a method name joined to the base
// URL and one from a full URL, and takes whether a loader comes back as the verdict. Nothing is
// loaded, so the hosts need not exist. The keychain path is set before the first
// initWithCredentials, ahead of any credentials being handed over.
TEST(OAuthAPI, PlainHttpIsRefusedOutsideLoopback)
{
    struct Case
    {
        const char* serverURL;
        bool loaderMade;
    };
    // The refused rows are near misses: 127.0.0.1.service.example starts like a loopback address
    // but is a DNS name, so a prefix check would let it through.
    const Case cases[] = {
        {"https://service.example/", true},     {"https://127.0.0.1:8800/", true},
        {"http://127.0.0.1:8800/", true},       {"http://127.3.4.5/", true},
        {"http://localhost:8800/", true},       {"http://[::1]:8800/", true},
        {"http://service.example/", false},     {"http://127.0.0.1.service.example/", false},
        {"http://127.service.example/", false}, {"http://10.0.0.7:8800/", false},
        {"HTTP://service.example/", false},
    };
    // The credentials' keychain is the test's own.
    bdtest::TempDir dir;
    platform::Keychain::setDefaultPath(dir.file("keychain/items"));
    for (const Case& c : cases)
    {
        auto base = platform::URL::URLWithString(c.serverURL);
        // Without this stop, a URL that failed to parse could pass for a refused one.
        ASSERT_TRUE(base) << c.serverURL;
        auto api = platform::make<OAuthAPI>();
        ASSERT_TRUE(api->initWithCredentials({{kOAuthCredentialConsumerKey, std::string("k")},
                                              {kOAuthCredentialConsumerSecret, std::string("s")}},
                                             base));
        auto loader =
            api->createLoaderForMethod("bootstrap.xml", base, {}, "POST", VZDelegate(), VZDelegate());
        EXPECT_EQ(static_cast<bool>(loader), c.loaderMade) << c.serverURL;
        // A full URL without a method path is judged the same way.
        auto direct = api->createLoaderForMethod(
            std::nullopt, platform::URL::URLWithString(std::string(c.serverURL) + "oauth/request_token"), {},
            "GET", VZDelegate(), VZDelegate());
        EXPECT_EQ(static_cast<bool>(direct), c.loaderMade) << c.serverURL;
    }
    platform::Keychain::setDefaultPath("");
}

} // namespace
