#pragma once
// A platform URL connection for a signed OAuth request: it signs the request with the store's key,
// method and protocol parameters when it opens (a request marked unsigned goes as it is), and keeps
// the credentials for as long as it lives.

#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "kit/netlib/oauth/OAuthURLRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

#include <memory>
#include <optional>

// The reply of an OAuth request: the platform response and the OAuth pairs found in its text.
class OAuthURLResponse : public platform::Object
{
public:
    [[nodiscard]] const platform::Ref<platform::URLResponse>& urlResponse() const { return m_urlResponse; }
    void setUrlResponse(platform::Ref<platform::URLResponse> r) { m_urlResponse = std::move(r); }
    [[nodiscard]] const platform::Dictionary& oauthParameters() const { return m_oauthParameters; }
    void setOauthParameters(platform::Dictionary d) { m_oauthParameters = std::move(d); }

    // The HTTP status, or 0 when no HTTP response arrived.
    [[nodiscard]] int statusCode() const;
    // The character set the response names ("" when none).
    [[nodiscard]] std::string encoding() const;

private:
    platform::Ref<platform::URLResponse> m_urlResponse;
    platform::Dictionary m_oauthParameters;
};

inline constexpr const char* kOAuthErrorDomain = "OAuthErrorDomain";
enum OAuthErrorCode : long
{
    // The request could not be signed or its body built (see OAuthURLRequest::lastSigningFailure).
    kOAuthErrorRequestNotSigned = 1,
};

// The presence connection's HTTP pipe as the OAuth connection sees it. The presence service
// registers one; this library does not depend on it. Every signed request asks isHttpPipeEnabled();
// when it answers true the platform connection is made without starting it and handed over, and
// the pipe later calls the same delegate (response, data, finish, or failure).
class OAuthConnectionPipe
{
public:
    virtual ~OAuthConnectionPipe() = default;
    [[nodiscard]] virtual bool isHttpPipeEnabled() = 0;
    virtual void wrapUrlConnection(const platform::Ref<platform::URLConnection>& connection,
                                   const platform::Ref<platform::URLRequest>& request,
                                   platform::URLConnectionDelegate* delegate,
                                   platform::Ref<platform::Object> delegateOwner) = 0;
};
// Thread-safe; an empty pointer removes the pipe.
void setOAuthConnectionPipe(std::shared_ptr<OAuthConnectionPipe> pipe);
[[nodiscard]] std::shared_ptr<OAuthConnectionPipe> oauthConnectionPipe();

class OAuthConnection : public platform::Object
{
public:
    // Signs and starts at once on the current thread's run loop. Empty (with error set) when the
    // request cannot be signed or its body cannot be built safely.
    static platform::Ref<OAuthConnection> connectionWithRequest(
        const platform::Ref<OAuthURLRequest>& request, platform::URLConnectionDelegate* delegate,
        platform::Ref<platform::Object> delegateOwner,
        const platform::Ref<OAuthCredentialConcreteStore>& credentials, platform::Error* error = nullptr);
    bool initWithRequest(const platform::Ref<OAuthURLRequest>& request,
                         platform::URLConnectionDelegate* delegate,
                         platform::Ref<platform::Object> delegateOwner,
                         const platform::Ref<OAuthCredentialConcreteStore>& credentials,
                         platform::Error* error = nullptr);

    // The signed platform request only (empty, with error set, when it cannot be built).
    static platform::Ref<platform::URLRequest>
    configuredRequest(const platform::Ref<OAuthURLRequest>& request,
                      const platform::Ref<OAuthCredentialConcreteStore>& credentials,
                      platform::Error* error = nullptr);

    // Signs, sends and waits. The reply bytes (nothing on a transport failure, with error set);
    // response holds the platform response whenever one arrived.
    static std::optional<platform::Data>
    sendSynchronousRequest(const platform::Ref<OAuthURLRequest>& request,
                           const platform::Ref<OAuthCredentialConcreteStore>& credentials,
                           platform::Ref<OAuthURLResponse>* response, platform::Error* error);

    void cancel();
    [[nodiscard]] const platform::Ref<OAuthCredentialConcreteStore>& credentials() const
    {
        return m_credentials;
    }
    [[nodiscard]] const platform::Ref<platform::URLConnection>& connection() const { return m_connection; }

private:
    platform::Ref<platform::URLConnection> m_connection;
    platform::Ref<OAuthCredentialConcreteStore> m_credentials;
};
