// The credential store: protocol parameters in order, token choice, signing key, and consistent
// token/secret pairs while other threads replace them.

#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "kit/netlib/oauth/OAuthCrypto.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Builds credential stores, mostly through makeStore, and checks what a signer reads from them.
// The single-threaded tests set tokens, secrets or a version parameter and compare the parameter
// list and the signing key after the change. The last test lets a writer thread replace the access
// pair while the main thread calls signingMaterial(), which hands out parameters and key in one
// result so that the two can be compared.
platform::Ref<OAuthCredentialConcreteStore> makeStore(std::string key = "ck", std::string secret = "cs")
{
    auto store = platform::make<OAuthCredentialConcreteStore>();
    store->initWithCredentials(
        {{kOAuthCredentialConsumerKey, key}, {kOAuthCredentialConsumerSecret, secret}});
    store->setSignatureMethod("HMAC-SHA1");
    return store;
}

std::vector<std::string> names(const OAuthURLRequestParameter::List& list)
{
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p->name());
    return out;
}

TEST(OAuthCredentialStore, ProtocolParametersWithoutToken)
{
    platform::ScopedVirtualClock clock;
    // The timestamp comes from this wall time, so it must be set before oauthParameters() runs.
    // The fraction .75 tells truncation from rounding, which would give 1300000001.
    clock->setWallTime(1300000000.75);
    auto store = makeStore();
    auto params = store->oauthParameters();
    EXPECT_EQ(names(params), (std::vector<std::string>{"oauth_consumer_key", "oauth_signature_method",
                                                       "oauth_timestamp", "oauth_nonce", "oauth_version"}));
    EXPECT_EQ(params[0]->value(), "ck");
    EXPECT_EQ(params[1]->value(), "HMAC-SHA1");
    EXPECT_EQ(params[2]->value(), "1300000000"); // truncated toward zero
    EXPECT_EQ(params[3]->value()->size(), 36u);
    EXPECT_EQ(params[4]->value(), "1.0");
    EXPECT_NE(store->oauthParameters()[3]->value(), params[3]->value()); // a new nonce each call
    // Without a token the key keeps its separator: "cs", "&", then an empty second half.
    EXPECT_EQ(store->signingKey(), "cs&");
}

TEST(OAuthCredentialStore, TokenChoiceAndSigningKey)
{
    auto store = makeStore("ck", "c s&");
    store->setRequestToken("rt");
    store->setRequestTokenSecret("r/s");
    EXPECT_EQ(store->oauthTokenParameter()->value(), "rt");
    // Both halves are escaped before they are joined. The "&" inside "c s&" becomes %26, so the
    // one bare "&" is the separator.
    EXPECT_EQ(store->signingKey(), "c%20s%26&r%2Fs");
    store->setAccessToken("at");
    store->setAccessTokenSecret("a+s");
    // Both held: the access token wins, for the parameter and for the key.
    EXPECT_EQ(store->oauthTokenParameter()->value(), "at");
    EXPECT_EQ(store->signingKey(), "c%20s%26&a%2Bs");
    // The token follows the consumer key directly. The threaded test below relies on this place
    // when it reads parameters[1].
    EXPECT_EQ(names(store->oauthParameters())[1], "oauth_token");
    // The tokens are cleared without a call that touches the secrets, yet the key must lose its
    // second half.
    store->setAccessToken(std::nullopt);
    store->setRequestToken(std::nullopt);
    EXPECT_FALSE(store->oauthTokenParameter());
    EXPECT_FALSE(store->accessToken().has_value());
    EXPECT_EQ(store->signingKey(), "c%20s%26&");
}

TEST(OAuthCredentialStore, VersionParameterReplacement)
{
    auto store = makeStore();
    store->setVersionParameter(
        OAuthURLRequestParameter::parameterWithName("oauth_version", std::string("1.0a")));
    EXPECT_EQ(store->oauthParameters().back()->value(), "1.0a");
    auto fromDict = platform::make<OAuthCredentialConcreteStore>();
    fromDict->initWithCredentials({{kOAuthCredentialConsumerKey, "k"}, {kOAuthVersionParameter, "2"}});
    EXPECT_EQ(fromDict->oauthVersionParameter()->value(), "2");
}

TEST(OAuthCredentialStore, SignersNeverSeeATokenWithAnotherTokensSecret)
{
    auto store = makeStore();
    // A pair must be held before the writer starts; otherwise parameters[1] could be the signature
    // method instead of the token.
    store->setAccessTokenAndSecret("token0", "secret0");
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            for (int i = 1; i < 20000; ++i)
                store->setAccessTokenAndSecret("token" + std::to_string(i), "secret" + std::to_string(i));
            stop = true;
        });
    int checked = 0;
    // Runs until the writer is done and at least 100 results were checked, so a writer that
    // finishes early still leaves something tested.
    while (!stop.load() || checked < 100)
    {
        oauth::SigningMaterial m = store->signingMaterial();
        std::string token = *m.parameters[1]->value();
        // substr(5) drops the word "token", so "token42" has to come with the key "cs&secret42".
        ASSERT_EQ("cs&secret" + token.substr(5), m.key);
        ++checked;
    }
    writer.join();
}

} // namespace
