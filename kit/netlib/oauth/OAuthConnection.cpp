#include "kit/netlib/oauth/OAuthConnection.h"

#include <mutex>

#include "platform/foundation/Log.h"

using platform::Ref;

int OAuthURLResponse::statusCode() const
{
    auto http = platform::ref_cast<platform::HTTPURLResponse>(m_urlResponse);
    return http ? http->statusCode() : 0;
}

std::string OAuthURLResponse::encoding() const
{
    return m_urlResponse ? m_urlResponse->textEncodingName() : std::string();
}

namespace
{

const char* failureText(oauth::SigningFailure f)
{
    switch (f)
    {
    case oauth::SigningFailure::MultipartUnsafeName:
        return "a multipart part name or data type holds CR, LF or a double quote";
    case oauth::SigningFailure::MultipartBoundaryInContent:
        return "a multipart part holds the boundary";
    case oauth::SigningFailure::BadURL:
        return "the request URL is not valid";
    case oauth::SigningFailure::None:
        break;
    }
    return "the request could not be signed";
}

} // namespace

Ref<platform::URLRequest>
OAuthConnection::configuredRequest(const Ref<OAuthURLRequest>& request,
                                   const Ref<OAuthCredentialConcreteStore>& credentials,
                                   platform::Error* error)
{
    if (request && !request->isSigned())
    {
        // Sent as it is: the credentials are not read, and no OAuth parameter goes out.
        Ref<platform::URLRequest> plain = request->urlRequestUnsigned();
        if (!plain)
        {
            const std::string why = failureText(request->lastSigningFailure());
            platform::logf("OAuthConnection: request not sent: %s", why.c_str());
            if (error)
                *error = platform::Error(kOAuthErrorDomain, kOAuthErrorRequestNotSigned, why);
        }
        return plain;
    }
    if (!request || !credentials)
    {
        if (error)
            *error = platform::Error(kOAuthErrorDomain, kOAuthErrorRequestNotSigned,
                                     "no request or no credentials");
        return {};
    }
    oauth::SigningMaterial material = credentials->signingMaterial();
    Ref<platform::URLRequest> signedRequest;
    std::string why;
    try
    {
        signedRequest =
            request->urlRequestSignedWithSecret(material.key, material.method, material.parameters);
        if (!signedRequest)
            why = failureText(request->lastSigningFailure());
    }
    catch (const platform::Exception& e)
    {
        // An unsupported signature method: nothing is sent.
        why = e.reason();
    }
    if (!signedRequest)
    {
        platform::logf("OAuthConnection: request not sent: %s", why.c_str());
        if (error)
            *error = platform::Error(kOAuthErrorDomain, kOAuthErrorRequestNotSigned, why);
    }
    return signedRequest;
}

namespace
{
std::mutex gPipeMutex;
std::shared_ptr<OAuthConnectionPipe> gPipe;
} // namespace

void setOAuthConnectionPipe(std::shared_ptr<OAuthConnectionPipe> pipe)
{
    std::lock_guard<std::mutex> lock(gPipeMutex);
    gPipe = std::move(pipe);
}

std::shared_ptr<OAuthConnectionPipe> oauthConnectionPipe()
{
    std::lock_guard<std::mutex> lock(gPipeMutex);
    return gPipe;
}

Ref<OAuthConnection> OAuthConnection::connectionWithRequest(
    const Ref<OAuthURLRequest>& request, platform::URLConnectionDelegate* delegate,
    Ref<platform::Object> delegateOwner, const Ref<OAuthCredentialConcreteStore>& credentials,
    platform::Error* error)
{
    auto c = platform::make<OAuthConnection>();
    if (!c->initWithRequest(request, delegate, std::move(delegateOwner), credentials, error))
        return {};
    return c;
}

bool OAuthConnection::initWithRequest(const Ref<OAuthURLRequest>& request,
                                      platform::URLConnectionDelegate* delegate,
                                      Ref<platform::Object> delegateOwner,
                                      const Ref<OAuthCredentialConcreteStore>& credentials,
                                      platform::Error* error)
{
    Ref<platform::URLRequest> signedRequest = configuredRequest(request, credentials, error);
    if (!signedRequest)
        return false;
    m_credentials = credentials;
    std::shared_ptr<OAuthConnectionPipe> pipe = oauthConnectionPipe();
    const bool piped = pipe && pipe->isHttpPipeEnabled();
    m_connection = platform::URLConnection::create(signedRequest, delegate, delegateOwner, !piped);
    if (!m_connection)
    {
        if (error)
            *error = platform::net::urlError(platform::kURLErrorBadURL, signedRequest->URL().get());
        return false;
    }
    if (piped)
        pipe->wrapUrlConnection(m_connection, signedRequest, delegate, std::move(delegateOwner));
    return true;
}

std::optional<platform::Data>
OAuthConnection::sendSynchronousRequest(const Ref<OAuthURLRequest>& request,
                                        const Ref<OAuthCredentialConcreteStore>& credentials,
                                        Ref<OAuthURLResponse>* response, platform::Error* error)
{
    Ref<platform::URLRequest> signedRequest = configuredRequest(request, credentials, error);
    if (!signedRequest)
        return std::nullopt;
    Ref<platform::URLResponse> platformResponse;
    auto data = platform::URLConnection::sendSynchronousRequest(signedRequest, &platformResponse, error);
    if (response)
    {
        *response = platform::make<OAuthURLResponse>();
        (*response)->setUrlResponse(platformResponse);
    }
    return data;
}

void OAuthConnection::cancel()
{
    if (m_connection)
        m_connection->cancel();
}
