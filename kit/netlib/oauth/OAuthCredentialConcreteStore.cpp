/*
 * Holds OAuth credentials in one dictionary and derives from them the protocol parameters and the
 * signing key of a request. Every access to the dictionary or to the version parameter happens
 * under m_mutex. That mutex is not recursive, so the methods ending in Locked expect the caller to
 * hold it and must not call get(), set() or a public method that locks. signingMaterial() builds
 * parameters, key and method under one lock, whereas separate calls to oauthParameters() and
 * signingKey() may fall on either side of a token change. Token and token secret are chosen by the
 * same preference: access token first, then request token.
 */
#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"

#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"
#include "kit/netlib/oauth/OAuthCrypto.h"
#include "platform/foundation/Clock.h"

#include <cmath>
#include <cstdint>

using platform::Ref;

namespace
{
// A value stores the text; none removes the key.
void put(platform::Dictionary& store, const char* key, std::optional<std::string> v)
{
    // Takes no lock itself, so the caller must hold m_mutex. Erasing an access token entry here is
    // what makes tokenParameterLocked() and tokenSecretLocked() fall back to the request token.
    if (v)
        store.set(key, std::move(*v));
    else
        store.remove(key);
}
} // namespace

bool OAuthCredentialConcreteStore::initWithCredentials(const platform::Dictionary& credentials)
{
    std::lock_guard lock(m_mutex);
    m_store = credentials;
    // Only a text value builds a parameter. Without one, m_versionParameter keeps whatever it held
    // before this call.
    if (const platform::Value* v = m_store.find(kOAuthVersionParameter); v && v->isString())
        m_versionParameter = OAuthURLRequestParameter::parameterWithName("oauth_version", v->string());
    return true;
}

// The text is copied out under the lock, so the result stays valid when another thread changes the
// store afterwards. A null entry counts as missing, and a value that is not text is returned in
// the form stringValue() gives it.
std::optional<std::string> OAuthCredentialConcreteStore::get(const char* key) const
{
    std::lock_guard lock(m_mutex);
    const platform::Value* v = m_store.find(key);
    if (!v || v->isNull())
        return std::nullopt;
    return v->stringValue();
}

void OAuthCredentialConcreteStore::set(const char* key, std::optional<std::string> v)
{
    std::lock_guard lock(m_mutex);
    put(m_store, key, std::move(v));
}

std::optional<std::string> OAuthCredentialConcreteStore::consumerKey() const
{
    return get(kOAuthCredentialConsumerKey);
}
std::optional<std::string> OAuthCredentialConcreteStore::consumerSecret() const
{
    return get(kOAuthCredentialConsumerSecret);
}
std::optional<std::string> OAuthCredentialConcreteStore::requestToken() const
{
    return get(kOAuthCredentialRequestToken);
}
std::optional<std::string> OAuthCredentialConcreteStore::requestTokenSecret() const
{
    return get(kOAuthCredentialRequestTokenSecret);
}
std::optional<std::string> OAuthCredentialConcreteStore::accessToken() const
{
    return get(kOAuthCredentialAccessToken);
}
std::optional<std::string> OAuthCredentialConcreteStore::accessTokenSecret() const
{
    return get(kOAuthCredentialAccessTokenSecret);
}
std::optional<std::string> OAuthCredentialConcreteStore::sessionHandle() const
{
    return get(kOAuthCredentialSessionHandle);
}

void OAuthCredentialConcreteStore::setRequestToken(std::optional<std::string> v)
{
    set(kOAuthCredentialRequestToken, std::move(v));
}
void OAuthCredentialConcreteStore::setRequestTokenSecret(std::optional<std::string> v)
{
    set(kOAuthCredentialRequestTokenSecret, std::move(v));
}
void OAuthCredentialConcreteStore::setAccessToken(std::optional<std::string> v)
{
    set(kOAuthCredentialAccessToken, std::move(v));
}
void OAuthCredentialConcreteStore::setAccessTokenSecret(std::optional<std::string> v)
{
    set(kOAuthCredentialAccessTokenSecret, std::move(v));
}
void OAuthCredentialConcreteStore::setSessionHandle(std::optional<std::string> v)
{
    set(kOAuthCredentialSessionHandle, std::move(v));
}

// Goes through put() for both entries because set() would lock m_mutex a second time on the same
// thread.
void OAuthCredentialConcreteStore::setRequestTokenAndSecret(std::optional<std::string> token,
                                                            std::optional<std::string> secret)
{
    std::lock_guard lock(m_mutex);
    put(m_store, kOAuthCredentialRequestToken, std::move(token));
    put(m_store, kOAuthCredentialRequestTokenSecret, std::move(secret));
}

// Passing nothing for both drops the access token but leaves the request token entries alone, so a
// request token still stored is used for signing again.
void OAuthCredentialConcreteStore::setAccessTokenAndSecret(std::optional<std::string> token,
                                                           std::optional<std::string> secret)
{
    std::lock_guard lock(m_mutex);
    put(m_store, kOAuthCredentialAccessToken, std::move(token));
    put(m_store, kOAuthCredentialAccessTokenSecret, std::move(secret));
}

void OAuthCredentialConcreteStore::setVersionParameter(Ref<OAuthURLRequestParameter> parameter)
{
    std::lock_guard lock(m_mutex);
    m_versionParameter = std::move(parameter);
}

// Reads m_store directly, since the pointers that find() returns are usable only while the
// caller's lock keeps the dictionary unchanged. An empty result means that neither token is held,
// and oauthParametersLocked() then leaves "oauth_token" out.
Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::tokenParameterLocked() const
{
    const platform::Value* token = m_store.find(kOAuthCredentialAccessToken);
    if (!token || token->isNull())
        token = m_store.find(kOAuthCredentialRequestToken);
    if (!token || token->isNull())
        return {};
    return OAuthURLRequestParameter::parameterWithName("oauth_token", token->stringValue());
}

OAuthURLRequestParameter::List OAuthCredentialConcreteStore::oauthParametersLocked() const
{
    // Does the work of get() without locking, because the caller already holds m_mutex.
    auto text = [&](const char* key) -> std::optional<std::string>
    {
        const platform::Value* v = m_store.find(key);
        if (!v || v->isNull())
            return std::nullopt;
        return v->stringValue();
    };
    OAuthURLRequestParameter::List out;
    // Six is the most this list can hold: consumer key, token, signature method, timestamp, nonce
    // and version. Without a token it has five.
    out.reserve(6);
    // Unlike the token, a missing consumer key does not shorten the list: its parameter is added
    // with no value.
    out.push_back(
        OAuthURLRequestParameter::parameterWithName("oauth_consumer_key", text(kOAuthCredentialConsumerKey)));
    if (auto token = tokenParameterLocked())
        out.push_back(std::move(token));
    out.push_back(OAuthURLRequestParameter::parameterWithName(
        "oauth_signature_method", text(kOAuthSignatureMethod).value_or(std::string())));
    // Timestamp and nonce come from the clock and the UUID maker, not from m_store, so these
    // public methods can be called with the lock held. Both are made anew here, so two calls give
    // lists that differ even when the credentials do not.
    out.push_back(oauthTimestampParameter());
    out.push_back(oauthNonceParameter());
    out.push_back(m_versionParameter
                      ? m_versionParameter
                      : OAuthURLRequestParameter::parameterWithName("oauth_version", std::string("1.0")));
    return out;
}

OAuthURLRequestParameter::List OAuthCredentialConcreteStore::oauthParameters() const
{
    std::lock_guard lock(m_mutex);
    return oauthParametersLocked();
}

// Calls the Locked helpers under a single lock, so the "oauth_token" in the parameters and the
// token secret in the key belong to the same token. Use the returned parameters as they are: a
// second call to oauthParameters() would bring another nonce.
oauth::SigningMaterial OAuthCredentialConcreteStore::signingMaterial() const
{
    std::lock_guard lock(m_mutex);
    oauth::SigningMaterial m;
    m.parameters = oauthParametersLocked();
    m.key = signingKeyLocked();
    const platform::Value* method = m_store.find(kOAuthSignatureMethod);
    m.method = method && !method->isNull() ? method->stringValue() : std::string();
    return m;
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthConsumerKeyParameter() const
{
    return OAuthURLRequestParameter::parameterWithName("oauth_consumer_key", consumerKey());
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthTokenParameter() const
{
    std::lock_guard lock(m_mutex);
    return tokenParameterLocked();
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthSignatureMethodParameter() const
{
    return OAuthURLRequestParameter::parameterWithName("oauth_signature_method", signatureMethod());
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthTimestampParameter() const
{
    return OAuthURLRequestParameter::parameterWithName("oauth_timestamp", timestamp());
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthNonceParameter() const
{
    return OAuthURLRequestParameter::parameterWithName("oauth_nonce", oauth::newUUIDString());
}

Ref<OAuthURLRequestParameter> OAuthCredentialConcreteStore::oauthVersionParameter() const
{
    {
        // The lock covers only the read of m_versionParameter, as the default below needs no
        // shared state.
        std::lock_guard lock(m_mutex);
        if (m_versionParameter)
            return m_versionParameter;
    }
    return OAuthURLRequestParameter::parameterWithName("oauth_version", std::string("1.0"));
}

// The choice follows the token, not the secret, and so matches tokenParameterLocked(). With access
// token "A" that has no secret, and request token "R" with secret "s", the result is "" and not
// "s", because the request is sent with "A".
std::string OAuthCredentialConcreteStore::tokenSecretLocked() const
{
    auto text = [&](const char* key) -> const platform::Value*
    {
        const platform::Value* v = m_store.find(key);
        return v && !v->isNull() ? v : nullptr;
    };
    if (text(kOAuthCredentialAccessToken))
    {
        const platform::Value* s = text(kOAuthCredentialAccessTokenSecret);
        return s ? s->stringValue() : std::string();
    }
    if (text(kOAuthCredentialRequestToken))
    {
        const platform::Value* s = text(kOAuthCredentialRequestTokenSecret);
        return s ? s->stringValue() : std::string();
    }
    return {};
}

std::string OAuthCredentialConcreteStore::tokenSecret() const
{
    std::lock_guard lock(m_mutex);
    return tokenSecretLocked();
}

std::string OAuthCredentialConcreteStore::signingKey() const
{
    std::lock_guard lock(m_mutex);
    return signingKeyLocked();
}

// Each part is escaped before joining, so the only bare "&" in the key is the separator. Consumer
// secret "a&b" and token secret "c" give "a%26b&c". With no token the key is "a%26b&": the
// separator stays even when a side is empty.
std::string OAuthCredentialConcreteStore::signingKeyLocked() const
{
    const platform::Value* secret = m_store.find(kOAuthCredentialConsumerSecret);
    std::string consumer = secret && !secret->isNull() ? secret->stringValue() : std::string();
    return oauth::stringByAddingURIPercentEscapesUsingEncoding(consumer) + "&" +
           oauth::stringByAddingURIPercentEscapesUsingEncoding(tokenSecretLocked());
}

std::string OAuthCredentialConcreteStore::timestamp() const
{
    // The cast to an integer keeps std::to_string from printing decimals: a wall time of
    // 1700000000.9 becomes "1700000000".
    return std::to_string(static_cast<std::int64_t>(std::trunc(platform::clock().wallTime())));
}

std::string OAuthCredentialConcreteStore::signatureMethod() const
{
    return get(kOAuthSignatureMethod).value_or(std::string());
}

void OAuthCredentialConcreteStore::setSignatureMethod(std::string method)
{
    set(kOAuthSignatureMethod, std::move(method));
}
