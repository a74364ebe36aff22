// NLHTTPRequest's plain properties: URL and method, body and download paths, credentials and
// realms, proxy, cookies, the response's status, headers and raw data, and its delegates.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "platform/foundation/Text.h"

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

// ---------------------------------------------------------------- accessors

Ref<URL> NLHTTPRequest::url() const
{
    return lockedGet(m_url);
}
void NLHTTPRequest::setURL(const Ref<URL>& url)
{
    lockedSet(m_url, url);
}
Ref<URL> NLHTTPRequest::originalURL() const
{
    return lockedGet(m_originalURL);
}
std::string NLHTTPRequest::requestMethod() const
{
    return lockedGet(m_requestMethod);
}
void NLHTTPRequest::setRequestMethod(const std::string& method)
{
    lockedSet(m_requestMethod, method);
}
std::shared_ptr<Data> NLHTTPRequest::postBody() const
{
    return lockedGet(m_postBody);
}
void NLHTTPRequest::setPostBody(std::shared_ptr<Data> body)
{
    lockedSet(m_postBody, std::move(body));
}
std::string NLHTTPRequest::postBodyFilePath() const
{
    return lockedGet(m_postBodyFilePath);
}
void NLHTTPRequest::setPostBodyFilePath(const std::string& path)
{
    lockedSet(m_postBodyFilePath, path);
}
std::string NLHTTPRequest::downloadDestinationPath() const
{
    return lockedGet(m_downloadDestinationPath);
}
void NLHTTPRequest::setDownloadDestinationPath(const std::string& path)
{
    lockedSet(m_downloadDestinationPath, path);
}
std::string NLHTTPRequest::temporaryFileDownloadPath() const
{
    return lockedGet(m_temporaryFileDownloadPath);
}
void NLHTTPRequest::setTemporaryFileDownloadPath(const std::string& path)
{
    lockedSet(m_temporaryFileDownloadPath, path);
}
std::string NLHTTPRequest::runLoopMode() const
{
    return lockedGet(m_runLoopMode);
}
void NLHTTPRequest::setRunLoopMode(const std::string& mode)
{
    lockedSet(m_runLoopMode, mode);
}
void NLHTTPRequest::setUsername(const std::string& v)
{
    lockedSet(m_username, v);
}
void NLHTTPRequest::setPassword(const std::string& v)
{
    lockedSet(m_password, v);
}
void NLHTTPRequest::setDomain(const std::string& v)
{
    lockedSet(m_domain, v);
}
std::string NLHTTPRequest::username() const
{
    return lockedGet(m_username);
}
std::string NLHTTPRequest::password() const
{
    return lockedGet(m_password);
}
std::string NLHTTPRequest::domain() const
{
    return lockedGet(m_domain);
}
void NLHTTPRequest::setProxyUsername(const std::string& v)
{
    lockedSet(m_proxyUsername, v);
}
void NLHTTPRequest::setProxyPassword(const std::string& v)
{
    lockedSet(m_proxyPassword, v);
}
void NLHTTPRequest::setProxyDomain(const std::string& v)
{
    lockedSet(m_proxyDomain, v);
}
std::string NLHTTPRequest::proxyUsername() const
{
    return lockedGet(m_proxyUsername);
}
std::string NLHTTPRequest::proxyPassword() const
{
    return lockedGet(m_proxyPassword);
}
std::string NLHTTPRequest::proxyDomain() const
{
    return lockedGet(m_proxyDomain);
}
void NLHTTPRequest::setAuthenticationRealm(const std::optional<std::string>& v)
{
    lockedSet(m_authenticationRealm, v);
}
void NLHTTPRequest::setProxyAuthenticationRealm(const std::optional<std::string>& v)
{
    lockedSet(m_proxyAuthenticationRealm, v);
}
void NLHTTPRequest::setAuthenticationScheme(const std::optional<std::string>& v)
{
    lockedSet(m_authenticationScheme, v);
}
void NLHTTPRequest::setProxyAuthenticationScheme(const std::optional<std::string>& v)
{
    lockedSet(m_proxyAuthenticationScheme, v);
}
std::optional<std::string> NLHTTPRequest::authenticationRealm() const
{
    return lockedGet(m_authenticationRealm);
}
std::optional<std::string> NLHTTPRequest::proxyAuthenticationRealm() const
{
    return lockedGet(m_proxyAuthenticationRealm);
}
std::optional<std::string> NLHTTPRequest::authenticationScheme() const
{
    return lockedGet(m_authenticationScheme);
}
std::optional<std::string> NLHTTPRequest::proxyAuthenticationScheme() const
{
    return lockedGet(m_proxyAuthenticationScheme);
}
void NLHTTPRequest::setPACurl(const Ref<URL>& url)
{
    lockedSet(m_PACurl, url);
}
Ref<URL> NLHTTPRequest::PACurl() const
{
    return lockedGet(m_PACurl);
}
std::vector<Ref<platform::HTTPCookie>> NLHTTPRequest::requestCookies() const
{
    return lockedGet(m_requestCookies);
}
void NLHTTPRequest::setRequestCookies(std::vector<Ref<platform::HTTPCookie>> cookies)
{
    lockedSet(m_requestCookies, std::move(cookies));
}
void NLHTTPRequest::setProxyHost(const std::string& host)
{
    lockedSet(m_proxyHost, host);
}
void NLHTTPRequest::setProxyPort(int port)
{
    m_proxyPort = port;
}
std::string NLHTTPRequest::proxyHost() const
{
    return lockedGet(m_proxyHost);
}
std::string NLHTTPRequest::responseStatusMessage() const
{
    return lockedGet(m_responseStatusMessage);
}
std::optional<platform::HTTPHeaders> NLHTTPRequest::responseHeaders() const
{
    return lockedGet(m_responseHeaders);
}
std::optional<std::string> NLHTTPRequest::responseHeader(const std::string& name) const
{
    std::lock_guard lock(m_propsMutex);
    if (!m_responseHeaders)
        return std::nullopt;
    return m_responseHeaders->value(name);
}
std::vector<Ref<platform::HTTPCookie>> NLHTTPRequest::responseCookies() const
{
    return lockedGet(m_responseCookies);
}
Data NLHTTPRequest::rawResponseData() const
{
    return lockedGet(m_rawResponseData);
}
std::optional<Error> NLHTTPRequest::error() const
{
    return lockedGet(m_error);
}
std::optional<int> NLHTTPRequest::connectionID() const
{
    std::lock_guard lock(g().connectionsLock);
    if (!m_connectionInfo)
        return std::nullopt;
    return m_connectionInfo->id;
}
std::optional<std::uint32_t> NLHTTPRequest::requestID() const
{
    return m_requestID;
}
std::uint64_t NLHTTPRequest::streamBytesWritten() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_readStream ? m_readStream->requestBodyBytesWritten() : 0;
}

void NLHTTPRequest::setDelegate(NLHTTPRequestDelegate* d)
{
    std::lock_guard lock(m_cancelledLock);
    m_delegate = d;
}
void NLHTTPRequest::setQueue(NLRequestQueueDelegate* q)
{
    std::lock_guard lock(m_cancelledLock);
    m_queue = q;
}
void NLHTTPRequest::setUploadProgressDelegate(NLProgressDelegate* d)
{
    std::lock_guard lock(m_cancelledLock);
    m_uploadProgressDelegate = d;
}
void NLHTTPRequest::setDownloadProgressDelegate(NLProgressDelegate* d)
{
    std::lock_guard lock(m_cancelledLock);
    m_downloadProgressDelegate = d;
}
void NLHTTPRequest::addDependency(const Ref<NLHTTPRequest>& other)
{
    m_dependencies.push_back(other);
}
void NLHTTPRequest::setFinishObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_cancelledLock);
    m_finishObserver = std::move(observer);
}
