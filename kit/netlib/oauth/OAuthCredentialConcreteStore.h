#pragma once
// The kit's credential store: consumer key and secret, request and access tokens with their
// secrets, the session handle and the signature method, in one dictionary. Safe to read and
// write from several threads (the bootstrap thread sets tokens while the HTTP thread signs).

#include "kit/netlib/oauth/OAuthCredentialStore.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>

inline constexpr const char* kOAuthCredentialConsumerKey = "kOAuthCredentialConsumerKey";
inline constexpr const char* kOAuthCredentialConsumerSecret = "kOAuthCredentialConsumerSecret";
inline constexpr const char* kOAuthCredentialRequestToken = "kOAuthCredentialRequestToken";
inline constexpr const char* kOAuthCredentialRequestTokenSecret = "kOAuthCredentialRequestTokenSecret";
inline constexpr const char* kOAuthCredentialAccessToken = "kOAuthCredentialAccessToken";
inline constexpr const char* kOAuthCredentialAccessTokenSecret = "kOAuthCredentialAccessTokenSecret";
inline constexpr const char* kOAuthCredentialSessionHandle = "kOAuthCredentialSessionHandle";
inline constexpr const char* kOAuthSignatureMethod = "kOAuthSignatureMethod";
inline constexpr const char* kOAuthVersionParameter = "versionParameter";

namespace oauth
{
// What one signing needs, read in one step so that a token changed by another thread meanwhile
// never pairs an old token with a new secret.
struct SigningMaterial
{
    std::string key;
    std::string method;
    OAuthURLRequestParameter::List parameters;
};
} // namespace oauth

class OAuthCredentialConcreteStore : public platform::Object,
                                     public OAuthCredentialStore,
                                     public OAuthParameterFactory
{
public:
    OAuthCredentialConcreteStore() = default;

    // Copies the dictionary (texts under the keys above; "versionParameter" may hold the text of
    // the "oauth_version" value to send instead of "1.0").
    bool initWithCredentials(const platform::Dictionary& credentials);

    [[nodiscard]] std::optional<std::string> consumerKey() const override;
    [[nodiscard]] std::optional<std::string> consumerSecret() const override;
    [[nodiscard]] std::optional<std::string> requestToken() const override;
    [[nodiscard]] std::optional<std::string> requestTokenSecret() const override;
    [[nodiscard]] std::optional<std::string> accessToken() const override;
    [[nodiscard]] std::optional<std::string> accessTokenSecret() const override;
    [[nodiscard]] std::optional<std::string> sessionHandle() const;

    // Setting nothing removes the entry.
    void setRequestToken(std::optional<std::string> v);
    void setRequestTokenSecret(std::optional<std::string> v);
    void setAccessToken(std::optional<std::string> v);
    void setAccessTokenSecret(std::optional<std::string> v);
    void setSessionHandle(std::optional<std::string> v);
    // Token and secret replaced together, so that no signer sees one without the other.
    void setRequestTokenAndSecret(std::optional<std::string> token, std::optional<std::string> secret);
    void setAccessTokenAndSecret(std::optional<std::string> token, std::optional<std::string> secret);
    // A ready-made parameter sent in place of "oauth_version" (empty restores "1.0").
    void setVersionParameter(platform::Ref<OAuthURLRequestParameter> parameter);

    [[nodiscard]] OAuthURLRequestParameter::List oauthParameters() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthConsumerKeyParameter() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthTokenParameter() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthSignatureMethodParameter() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthTimestampParameter() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthNonceParameter() const override;
    [[nodiscard]] platform::Ref<OAuthURLRequestParameter> oauthVersionParameter() const override;

    // The access token secret when an access token is held, else the request token secret when a
    // request token is held, else "".
    [[nodiscard]] std::string tokenSecret() const;
    // Escaped consumer secret, "&", escaped token secret.
    [[nodiscard]] std::string signingKey() const override;
    // Wall-clock seconds since 1970, truncated, in decimal.
    [[nodiscard]] std::string timestamp() const override;
    [[nodiscard]] std::string signatureMethod() const override;
    void setSignatureMethod(std::string method) override;

    // signingKey(), signatureMethod() and oauthParameters() of one moment.
    [[nodiscard]] oauth::SigningMaterial signingMaterial() const;

private:
    OAuthURLRequestParameter::List oauthParametersLocked() const;
    std::string signingKeyLocked() const;
    std::optional<std::string> get(const char* key) const;
    void set(const char* key, std::optional<std::string> v);
    std::string tokenSecretLocked() const;
    platform::Ref<OAuthURLRequestParameter> tokenParameterLocked() const;

    mutable std::mutex m_mutex;
    platform::Dictionary m_store;
    platform::Ref<OAuthURLRequestParameter> m_versionParameter;
};
