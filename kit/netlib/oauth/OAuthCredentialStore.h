#pragma once
// What a signer needs of a credential store: the consumer and token credentials, and the makers of
// the OAuth protocol parameters and of the signing key.

#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"

#include <optional>
#include <string>

class OAuthCredentialStore
{
public:
    virtual ~OAuthCredentialStore() = default;
    [[nodiscard]] virtual std::optional<std::string> consumerKey() const = 0;
    [[nodiscard]] virtual std::optional<std::string> consumerSecret() const = 0;
    [[nodiscard]] virtual std::optional<std::string> requestToken() const = 0;
    [[nodiscard]] virtual std::optional<std::string> requestTokenSecret() const = 0;
    [[nodiscard]] virtual std::optional<std::string> accessToken() const = 0;
    [[nodiscard]] virtual std::optional<std::string> accessTokenSecret() const = 0;
};

class OAuthParameterFactory
{
public:
    virtual ~OAuthParameterFactory() = default;
    // The protocol parameters of one request (a new nonce and timestamp each call).
    [[nodiscard]] virtual OAuthURLRequestParameter::List oauthParameters() const = 0;
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthConsumerKeyParameter() const = 0;
    // Empty when no token is held.
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthTokenParameter() const = 0;
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthSignatureMethodParameter() const = 0;
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthTimestampParameter() const = 0;
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthNonceParameter() const = 0;
    [[nodiscard]] virtual platform::Ref<OAuthURLRequestParameter> oauthVersionParameter() const = 0;

    [[nodiscard]] virtual std::string signingKey() const = 0;
    [[nodiscard]] virtual std::string timestamp() const = 0;
    [[nodiscard]] virtual std::string signatureMethod() const = 0;
    virtual void setSignatureMethod(std::string method) = 0;
};
