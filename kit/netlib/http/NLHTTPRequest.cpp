#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLInputStream.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/SocketStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <tuple>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;

// A connection of the class-wide pool.
class NLConnectionRecord
{
public:
    int id = 0;
    std::string host;
    int port = 0; // as written in the URL; 0 when it names none
    std::string scheme;
    std::optional<std::uint32_t> request;
    Ref<net::HTTPMessageStream> stream;
    double expires = 0;
};

namespace
{

struct Globals
{
    std::mutex connectionsLock;
    std::vector<std::shared_ptr<NLConnectionRecord>> pool;
    int nextConnectionNumber = 0;
    std::uint32_t nextRequestNumber = 0;
    std::recursive_mutex progressLock;
    std::mutex bandwidthThrottlingLock;
    std::recursive_mutex sessionCookiesLock;
    std::recursive_mutex sessionCredentialsLock;
    std::vector<Ref<platform::HTTPCookie>> sessionCookies;
    std::vector<NLHTTPRequest::SessionCredentials> sessionCredentials;
    std::vector<NLHTTPRequest::SessionProxyCredentials> sessionProxyCredentials;
    std::mutex credentialStorageLock;
    // Protection space (kind, host, port, protocol, realm) to its default credential.
    std::map<std::tuple<bool, std::string, int, std::string, std::string>, NLHTTPRequest::URLCredential>
        credentialStorage;
    std::atomic<double> defaultTimeOut{10.0};
    std::atomic<std::uint64_t> maxInflatedMemory{64ull << 20};
    // What the kit downloads to files (pictures, pages and their parts) is far below this.
    std::atomic<std::uint64_t> maxInflatedFile{64ull << 20};
    std::atomic<double> loadDeadline{300.0};
    // Bandwidth, under bandwidthThrottlingLock.
    std::uint32_t maxBandwidthPerSecond = 0;
    std::uint32_t bandwidthUsedInLastSecond = 0;
    std::optional<double> bandwidthMeasurementDate;
    std::deque<std::uint32_t> bandwidthUsageTracker;
    std::uint32_t averageBandwidthUsedPerSecond = 0;
    std::optional<double> throttleWakeUpTime;
    bool isBandwidthThrottled = false;
    bool shouldThrottleBandwidthForWWANOnly = false;
};

Globals& g()
{
    static Globals* globals = new Globals(); // never destroyed: threads may outlive static teardown
    return *globals;
}

double now()
{
    return platform::clock().now();
}

Error makeError(long code, const std::string& description,
                const std::optional<Error>& underlying = std::nullopt)
{
    Error e(NLHTTPRequestErrorDomain, code, description);
    if (underlying)
    {
        platform::Dictionary u;
        u.set("domain", underlying->domain);
        u.set("code", static_cast<long long>(underlying->code));
        u.set(platform::kLocalizedDescriptionKey, underlying->localizedDescription());
        e.userInfo.set(platform::kUnderlyingErrorKey, platform::Value(std::move(u)));
    }
    return e;
}

Error posixFileError(int err, const std::string& path)
{
    return Error(net::kPOSIXErrorDomain, err, std::string(std::strerror(err)) + ": " + path);
}

bool isIdempotent(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS" || method == "TRACE";
}

bool sameOrigin(const URL& a, const URL& b)
{
    return a.scheme() == b.scheme() && platform::lowercase(a.host()) == platform::lowercase(b.host()) &&
           a.effectivePort() == b.effectivePort();
}

bool throttledLocked(const Globals& s)
{
    return s.isBandwidthThrottled || (!s.shouldThrottleBandwidthForWWANOnly && s.maxBandwidthPerSecond > 0);
}

void dispatchDelegate(NLHTTPRequestDelegate* d, NLSelector s, NLHTTPRequest& r)
{
    switch (s)
    {
    case NLSelector::RequestStarted:
        return d->requestStarted(r);
    case NLSelector::RequestReceivedResponseHeaders:
        return d->requestReceivedResponseHeaders(r);
    case NLSelector::RequestFinished:
        return d->requestFinished(r);
    case NLSelector::RequestFailed:
        return d->requestFailed(r);
    case NLSelector::AuthenticationNeededForRequest:
        return d->authenticationNeededForRequest(r);
    case NLSelector::ProxyAuthenticationNeededForRequest:
        return d->proxyAuthenticationNeededForRequest(r);
    default:
        return;
    }
}

std::optional<std::uint64_t> parseLength(const std::string& text)
{
    std::string t = platform::trim(text);
    if (t.empty() || t.size() > 19 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(t.c_str(), nullptr, 10);
}

} // namespace

// ---------------------------------------------------------------- creation

NLHTTPRequest::NLHTTPRequest() = default;

NLHTTPRequest::~NLHTTPRequest()
{
    if (m_statusTimer)
        m_statusTimer->invalidate();
    m_authenticationNeeded = 0;
    cancelLoad();
    if (m_postBodyWriteStream)
        std::fclose(m_postBodyWriteStream);
    if (m_postBodyReadStream)
        m_postBodyReadStream->detachRequest();
}

Ref<NLHTTPRequest> NLHTTPRequest::requestWithURL(const Ref<URL>& url)
{
    Ref<NLHTTPRequest> r = platform::make<NLHTTPRequest>();
    if (!r->initWithURL(url))
        return {};
    return r;
}

bool NLHTTPRequest::initWithURL(const Ref<URL>& url)
{
    m_requestMethod = "GET";
    m_runLoopMode = platform::kDefaultRunLoopMode;
    m_shouldAttemptPersistentConnection = true;
    m_persistentConnectionTimeoutSeconds = 60.0;
    m_shouldPresentCredentialsBeforeChallenge = true;
    m_shouldRedirect = true;
    m_showAccurateProgress = true;
    m_shouldResetDownloadProgress = true;
    m_shouldResetUploadProgress = true;
    m_allowCompressedResponse = true;
    m_defaultResponseEncoding = platform::Encoding::ISOLatin1;
    m_timeOutSeconds = defaultTimeOutSeconds();
    m_useSessionPersistence = true;
    m_useCookiePersistence = true;
    m_validatesSecureCertificate = true;
    m_requestCookies.clear();
    m_url = url;
    m_credentialsOrigin = url;
    return true;
}

double NLHTTPRequest::defaultTimeOutSeconds()
{
    return g().defaultTimeOut;
}

void NLHTTPRequest::setDefaultTimeOutSeconds(double seconds)
{
    g().defaultTimeOut = seconds;
}

void NLHTTPRequest::setLoadDeadline(double seconds)
{
    g().loadDeadline = seconds;
}

double NLHTTPRequest::loadDeadline()
{
    return g().loadDeadline;
}

Ref<NLHTTPRequest> NLHTTPRequest::makeRequestOfSameClass() const
{
    return platform::make<NLHTTPRequest>();
}

Ref<NLHTTPRequest> NLHTTPRequest::copy() const
{
    Ref<NLHTTPRequest> r = makeRequestOfSameClass();
    if (!r->initWithURL(url()))
        return {};
    std::lock_guard lock(m_propsMutex);
    r->m_delegate = m_delegate;
    r->m_requestMethod = m_requestMethod;
    r->m_postBody = m_postBody;
    r->m_shouldStreamPostDataFromDisk = m_shouldStreamPostDataFromDisk;
    r->m_postBodyFilePath = m_postBodyFilePath;
    r->m_requestHeaders = m_requestHeaders;
    r->m_requestCookies = m_requestCookies;
    r->m_useCookiePersistence = m_useCookiePersistence;
    r->m_useKeychainPersistence = m_useKeychainPersistence;
    r->m_useSessionPersistence = m_useSessionPersistence;
    r->m_allowCompressedResponse = m_allowCompressedResponse;
    r->m_downloadDestinationPath = m_downloadDestinationPath;
    r->m_temporaryFileDownloadPath = m_temporaryFileDownloadPath;
    r->m_username = m_username;
    r->m_password = m_password;
    r->m_domain = m_domain;
    r->m_proxyUsername = m_proxyUsername;
    r->m_proxyPassword = m_proxyPassword;
    r->m_proxyDomain = m_proxyDomain;
    r->m_proxyHost = m_proxyHost;
    r->m_proxyPort = m_proxyPort;
    r->m_uploadProgressDelegate = m_uploadProgressDelegate;
    r->m_downloadProgressDelegate = m_downloadProgressDelegate;
    r->m_postLength = m_postLength.load();
    r->m_haveBuiltPostBody = m_haveBuiltPostBody;
    r->m_didStartSelector = m_didStartSelector;
    r->m_didFinishSelector = m_didFinishSelector;
    r->m_didFailSelector = m_didFailSelector;
    r->m_timeOutSeconds = m_timeOutSeconds.load();
    r->m_shouldResetDownloadProgress = m_shouldResetDownloadProgress;
    r->m_shouldResetUploadProgress = m_shouldResetUploadProgress;
    r->m_showAccurateProgress = m_showAccurateProgress;
    r->m_defaultResponseEncoding = m_defaultResponseEncoding;
    r->m_allowResumeForFileDownloads = m_allowResumeForFileDownloads;
    r->m_userInfo = m_userInfo;
    r->m_useHTTPVersionOne = m_useHTTPVersionOne;
    r->m_shouldRedirect = m_shouldRedirect;
    r->m_validatesSecureCertificate = m_validatesSecureCertificate;
    r->m_PACurl = m_PACurl;
    r->m_shouldPresentCredentialsBeforeChallenge = m_shouldPresentCredentialsBeforeChallenge;
    r->m_numberOfTimesToRetryOnTimeout = m_numberOfTimesToRetryOnTimeout;
    r->m_shouldUseRFC2616RedirectBehaviour = m_shouldUseRFC2616RedirectBehaviour;
    r->m_shouldAttemptPersistentConnection = m_shouldAttemptPersistentConnection;
    r->m_persistentConnectionTimeoutSeconds = m_persistentConnectionTimeoutSeconds.load();
    return r;
}

Ref<NLHTTPRequest> NLHTTPRequest::HEADRequest()
{
    // A fresh request of the same class for the same URL: nothing else of this one is copied.
    Ref<NLHTTPRequest> head = makeRequestOfSameClass();
    if (!head->initWithURL(url()))
        return {};
    head->m_requestMethod = "HEAD";
    head->m_mainRequest = this;
    return head;
}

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

// ---------------------------------------------------------------- headers and body

void NLHTTPRequest::addRequestHeader(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_propsMutex);
    if (!m_requestHeaders)
        m_requestHeaders.emplace();
    for (auto& h : *m_requestHeaders)
    {
        if (h.first == name)
        {
            h.second = value;
            return;
        }
    }
    m_requestHeaders->emplace_back(name, value);
}

NLHeaderList NLHTTPRequest::requestHeaders() const
{
    std::lock_guard lock(m_propsMutex);
    return m_requestHeaders ? *m_requestHeaders : NLHeaderList{};
}

void NLHTTPRequest::setRequestHeaders(std::optional<NLHeaderList> headers)
{
    lockedSet(m_requestHeaders, std::move(headers));
}

void NLHTTPRequest::setupPostBody()
{
    if (!m_shouldStreamPostDataFromDisk)
    {
        std::lock_guard lock(m_propsMutex);
        if (!m_postBody)
            m_postBody = std::make_shared<Data>();
        return;
    }
    if (m_postBodyFilePath.empty())
    {
        // A private temporary file, made exclusively with mode 0600.
        auto file = platform::makeTemporaryFile("body-");
        if (!file)
        {
            failInternally(NLFileManagementError, "Unable to create a temporary file for the request body");
            return;
        }
        std::lock_guard lock(m_propsMutex);
        m_postBodyFilePath = file->path;
        m_didCreateTemporaryPostDataFile = true;
        m_postBodyWriteStream = ::fdopen(file->fd, "wb");
        if (!m_postBodyWriteStream)
            ::close(file->fd);
        return;
    }
    if (!m_postBodyWriteStream)
        m_postBodyWriteStream = std::fopen(m_postBodyFilePath.c_str(), "wbe");
}

void NLHTTPRequest::appendPostData(const Data& data)
{
    setupPostBody();
    if (data.empty())
        return;
    if (m_shouldStreamPostDataFromDisk)
    {
        if (m_postBodyWriteStream)
            std::fwrite(data.bytes(), 1, data.length(), m_postBodyWriteStream);
        return;
    }
    std::lock_guard lock(m_propsMutex);
    m_postBody->append(data);
}

void NLHTTPRequest::appendPostDataFromFile(const std::string& path)
{
    setupPostBody();
    std::FILE* in = std::fopen(path.c_str(), "rbe");
    if (!in)
        return;
    std::vector<std::uint8_t> buf(262144);
    for (;;)
    {
        std::size_t n = std::fread(buf.data(), 1, buf.size(), in);
        if (n == 0)
            break;
        if (m_shouldStreamPostDataFromDisk)
        {
            if (m_postBodyWriteStream)
                std::fwrite(buf.data(), 1, n, m_postBodyWriteStream);
        }
        else
        {
            std::lock_guard lock(m_propsMutex);
            m_postBody->append(buf.data(), n);
        }
    }
    std::fclose(in);
}

void NLHTTPRequest::buildPostBody()
{
    if (m_haveBuiltPostBody)
        return;
    if (!m_postBodyFilePath.empty())
    {
        if (m_postBodyWriteStream)
        {
            std::fclose(m_postBodyWriteStream);
            m_postBodyWriteStream = nullptr;
        }
        std::string measured = m_postBodyFilePath;
        if (m_shouldCompressRequestBody)
        {
            auto file = platform::makeTemporaryFile("body-gz-");
            if (file)
            {
                ::close(file->fd);
                m_compressedPostBodyFilePath = file->path;
                nl::compressDataFromFile(m_postBodyFilePath, m_compressedPostBodyFilePath);
                measured = m_compressedPostBodyFilePath;
            }
        }
        struct stat st
        {
        };
        if (::stat(measured.c_str(), &st) != 0)
        {
            int err = errno;
            failWithError(makeError(NLFileManagementError,
                                    "Failed to get attributes for file at path '" + measured + "'",
                                    posixFileError(err, measured)));
            return;
        }
        m_postLength = static_cast<std::uint64_t>(st.st_size);
    }
    else
    {
        std::lock_guard lock(m_propsMutex);
        if (m_shouldCompressRequestBody && m_postBody)
        {
            auto gz = nl::compressData(*m_postBody);
            m_compressedPostBody = gz ? std::make_shared<Data>(std::move(*gz)) : nullptr;
            m_postLength = m_compressedPostBody ? m_compressedPostBody->length() : 0;
        }
        else
        {
            m_postLength = m_postBody ? m_postBody->length() : 0;
        }
    }
    if (m_postLength > 0)
    {
        std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", std::to_string(m_postLength.load()));
    }
    m_haveBuiltPostBody = true;
}

// ---------------------------------------------------------------- response

bool NLHTTPRequest::isResponseCompressed() const
{
    auto enc = responseHeader("Content-Encoding");
    return enc && platform::contains(platform::lowercase(*enc), "gzip");
}

std::optional<Data> NLHTTPRequest::responseData() const
{
    {
        std::lock_guard props(m_propsMutex);
        if (m_inflatedResponseData)
            return m_inflatedResponseData;
    }
    Data raw = rawResponseData();
    if (isResponseCompressed())
        return nl::uncompressZippedData(raw, maxInflatedMemorySize());
    return raw;
}

std::optional<std::string> NLHTTPRequest::responseString() const
{
    auto data = responseData();
    if (!data)
        return std::nullopt;
    return platform::stringFromData(*data, m_responseEncoding);
}

void NLHTTPRequest::setMaxInflatedSize(std::uint64_t memoryBytes, std::uint64_t fileBytes)
{
    g().maxInflatedMemory = memoryBytes;
    g().maxInflatedFile = fileBytes;
}
std::uint64_t NLHTTPRequest::maxInflatedMemorySize()
{
    return g().maxInflatedMemory;
}
std::uint64_t NLHTTPRequest::maxInflatedFileSize()
{
    return g().maxInflatedFile;
}

Error NLHTTPRequest::errorWithCode(long code, const std::string& description)
{
    return makeError(code, description);
}

// ---------------------------------------------------------------- callbacks

void NLHTTPRequest::performOnMain(std::function<void()> fn)
{
    if (platform::RunLoop::isMainThread())
        fn();
    else
        platform::performOnMainThread(std::move(fn), false);
}

void NLHTTPRequest::sendDelegate(std::optional<NLSelector> selector, NLSelector queueSelector)
{
    if (error() || m_mainRequest)
        return;
    Ref<NLHTTPRequest> self(this);
    performOnMain(
        [self, selector, queueSelector]
        {
            NLHTTPRequestDelegate* d;
            NLRequestQueueDelegate* q;
            {
                std::lock_guard lock(self->m_cancelledLock);
                d = self->m_delegate;
                q = self->m_queue;
            }
            if (selector && d && d->respondsToSelector(*selector))
                dispatchDelegate(d, *selector, *self);
            if (q && q->respondsToSelector(queueSelector))
                dispatchDelegate(q, queueSelector, *self);
        });
}

void NLHTTPRequest::requestStarted()
{
    sendDelegate(m_didStartSelector, NLSelector::RequestStarted);
}

void NLHTTPRequest::requestReceivedResponseHeaders()
{
    sendDelegate(m_didReceiveResponseHeadersSelector, NLSelector::RequestReceivedResponseHeaders);
}

void NLHTTPRequest::requestFinished()
{
    sendDelegate(m_didFinishSelector, NLSelector::RequestFinished);
}

void NLHTTPRequest::failInternally(long code, const std::string& message)
{
    failWithError(makeError(code, message));
}

void NLHTTPRequest::failWithError(const std::optional<Error>& theError)
{
    std::lock_guard lock(m_cancelledLock);
    m_complete = true;
    const bool ownerThread =
        m_ownerThread.load() == std::thread::id() || m_ownerThread.load() == std::this_thread::get_id();
    if (theError && theError->code != NLAuthenticationErrorType &&
        theError->code != NLTooMuchRedirectionErrorType)
    {
        dropConnectionFromPool();
        if (ownerThread)
            destroyReadStream();
    }
    if (m_connectionCanBeReused)
    {
        std::lock_guard pool(g().connectionsLock);
        if (m_connectionInfo)
            m_connectionInfo->expires = now() + m_persistentConnectionTimeoutSeconds;
    }
    if (m_cancelled || error())
        return;
    {
        std::lock_guard props(m_propsMutex);
        m_error = theError;
    }
    NLHTTPRequest* reporter = m_mainRequest ? m_mainRequest : this;
    if (m_mainRequest)
    {
        std::lock_guard props(m_mainRequest->m_propsMutex);
        m_mainRequest->m_error = theError;
    }
    if (theError)
    {
        Ref<NLHTTPRequest> rep(reporter);
        Ref<NLHTTPRequest> keep(this);
        performOnMain(
            [rep, keep]
            {
                NLHTTPRequestDelegate* d;
                NLRequestQueueDelegate* q;
                {
                    std::lock_guard l(rep->m_cancelledLock);
                    d = rep->m_delegate;
                    q = rep->m_queue;
                }
                if (rep->m_didFailSelector && d && d->respondsToSelector(*rep->m_didFailSelector))
                    dispatchDelegate(d, *rep->m_didFailSelector, *rep);
                if (q && q->respondsToSelector(NLSelector::RequestFailed))
                    q->requestFailed(*rep);
            });
    }
    markAsFinished();
    if (m_mainRequest)
        m_mainRequest->markAsFinished();
}

void NLHTTPRequest::markAsFinished()
{
    std::function<void()> observer;
    {
        std::lock_guard lock(m_cancelledLock);
        m_inProgress = false;
        if (!m_finishAnnounced)
        {
            m_finishAnnounced = true;
            observer = m_finishObserver;
        }
    }
    if (observer)
        observer();
    if (m_ownerThread.load() == std::this_thread::get_id())
    {
        // The timer holds the request: it goes with the request's end (on the request's thread).
        if (m_statusTimer)
        {
            m_statusTimer->invalidate();
            m_statusTimer.reset();
        }
        // No stop() here: the spin returns after the source that got here, and a stop left
        // pending would cut short the next run of whoever uses this loop afterwards.
    }
}

// ---------------------------------------------------------------- cancellation and clean-up

void NLHTTPRequest::cancel()
{
    {
        std::lock_guard lock(m_cancelledLock);
        if (m_cancelled || m_complete)
            return;
        failWithError(makeError(NLRequestCancelledErrorType, "The request was cancelled"));
        m_complete = true;
        if (m_ownerThread.load() == std::thread::id() || m_ownerThread.load() == std::this_thread::get_id())
            cancelLoad();
        m_cancelled = true;
    }
    wakeRunningThread();
}

void NLHTTPRequest::clearDelegatesAndCancel()
{
    {
        std::lock_guard lock(m_cancelledLock);
        m_delegate = nullptr;
        m_queue = nullptr;
        m_uploadProgressDelegate = nullptr;
        m_downloadProgressDelegate = nullptr;
    }
    cancel();
}

// The one place where another thread reaches the thread that runs this request: a request that
// start() put on a thread of its own is woken through that thread (a call to a thread that has
// ended is dropped); a request on the caller's thread notices the cancellation at its next status
// timer tick (0.25 s).
void NLHTTPRequest::wakeRunningThread()
{
    Ref<platform::Thread> thread;
    {
        std::lock_guard lock(m_cancelledLock);
        thread = m_runningThread;
    }
    if (!thread || thread.get() == platform::Thread::current())
        return;
    Ref<NLHTTPRequest> self(this);
    thread->perform(
        [self]
        {
            std::lock_guard lock(self->m_cancelledLock);
            self->cancelLoad();
            self->markAsFinished();
        },
        false);
}

void NLHTTPRequest::cancelLoad()
{
    std::lock_guard lock(m_cancelledLock);
    destroyReadStream();
    if (m_postBodyReadStream)
        m_postBodyReadStream->close();
    bool hadRaw;
    {
        std::lock_guard props(m_propsMutex);
        hadRaw = !m_rawResponseData.empty();
        m_rawResponseData = Data();
        m_inflatedResponseData.reset();
    }
    if (!hadRaw && !temporaryFileDownloadPath().empty())
    {
        if (m_fileDownloadOutputStream)
        {
            std::fclose(m_fileDownloadOutputStream);
            m_fileDownloadOutputStream = nullptr;
        }
        if (!m_allowResumeForFileDownloads)
            removeTemporaryDownloadFile();
    }
    if (m_authenticationNeeded == 0 && m_didCreateTemporaryPostDataFile)
    {
        removePostDataFile();
        m_didCreateTemporaryPostDataFile = false;
    }
    std::lock_guard props(m_propsMutex);
    m_responseHeaders.reset();
}

void NLHTTPRequest::removePostDataFile()
{
    for (std::string* path : {&m_postBodyFilePath, &m_compressedPostBodyFilePath})
    {
        if (path->empty())
            continue;
        if (::unlink(path->c_str()) != 0 && errno != ENOENT)
        {
            int err = errno;
            failWithError(makeError(NLFileManagementError, "Failed to delete file at path '" + *path + "'",
                                    posixFileError(err, *path)));
        }
        std::lock_guard props(m_propsMutex);
        path->clear();
    }
}

void NLHTTPRequest::removeTemporaryDownloadFile()
{
    std::string path = temporaryFileDownloadPath();
    if (!path.empty() && ::access(path.c_str(), F_OK) == 0 && ::unlink(path.c_str()) != 0)
    {
        int err = errno;
        failWithError(makeError(NLFileManagementError, "Failed to delete file at path '" + path + "'",
                                posixFileError(err, path)));
    }
    setTemporaryFileDownloadPath("");
}

// ---------------------------------------------------------------- starting

void NLHTTPRequest::start()
{
    Ref<NLHTTPRequest> self(this);
    std::lock_guard lock(m_cancelledLock);
    m_runningThread = platform::Thread::detachNew([self] { self->startAsynchronous(); }, "NLHTTPRequest");
}

void NLHTTPRequest::startAsynchronous()
{
    Ref<NLHTTPRequest> keep(this);
    m_inProgress = true;
    m_ownerThread.store(std::this_thread::get_id());
    try
    {
        if (m_cancelled || m_complete)
        {
            markAsFinished();
        }
        else
        {
            main();
        }
    }
    catch (const platform::Exception& e)
    {
        Error underlying(NLHTTPRequestErrorDomain, NLUnhandledExceptionError);
        Error err = makeError(NLUnhandledExceptionError, e.name(), underlying);
        err.userInfo.set("NSLocalizedFailureReason", e.reason());
        failWithError(err);
    }
    std::lock_guard lock(m_cancelledLock);
    if (m_runningThread && m_runningThread.get() == platform::Thread::current())
    {
        // The request's own thread ends here: the TLS library's state for it goes now, not with
        // the system thread's exit.
        platform::net::releaseThreadTLSState();
        m_runningThread.reset();
    }
}

void NLHTTPRequest::startSynchronous()
{
    Ref<NLHTTPRequest> keep(this);
    setRunLoopMode(NLHTTPRequestRunLoopMode);
    m_inProgress = true;
    m_ownerThread.store(std::this_thread::get_id());
    try
    {
        if (!m_cancelled && !m_complete)
        {
            m_isSynchronous = true;
            main();
        }
    }
    catch (const platform::Exception& e)
    {
        Error underlying(NLHTTPRequestErrorDomain, NLUnhandledExceptionError);
        Error err = makeError(NLUnhandledExceptionError, e.name(), underlying);
        err.userInfo.set("NSLocalizedFailureReason", e.reason());
        failWithError(err);
    }
    m_inProgress = false;
}

void NLHTTPRequest::main()
{
    m_complete = false;
    if (error())
    {
        failWithError(std::nullopt);
        return;
    }
    if (!url())
    {
        failWithError(makeError(NLUnableToCreateRequestErrorType, "Unable to create request (bad url?)"));
        return;
    }
    if (!m_mainRequest)
        buildPostBody();
    if (error())
        return;
    if (m_mainRequest)
        m_mainRequest->buildRequestHeaders();
    buildRequestHeaders();
    applyAuthorizationHeader();
    if (error())
        return;
    startRequest();
}

void NLHTTPRequest::startRequest()
{
    std::unique_lock lock(m_cancelledLock);
    if (m_cancelled)
        return;
    requestStarted();

    m_downloadComplete = false;
    m_complete = false;
    m_totalBytesRead = 0;
    m_lastBytesRead = 0;
    if (m_redirectCount == 0)
    {
        std::lock_guard props(m_propsMutex);
        m_originalURL = m_url;
    }
    if (m_lastBytesSent > 0)
        removeUploadProgressSoFar();
    m_lastBytesSent = 0;
    m_contentLength = 0;
    m_haveExaminedHeaders = false;
    {
        std::lock_guard props(m_propsMutex);
        m_responseHeaders.reset();
        if (m_downloadDestinationPath.empty())
            m_rawResponseData = Data();
        m_inflatedResponseData.reset();
    }
    m_readStreamIsScheduled = false;

    // The message.
    net::HTTPRequestMessage message;
    message.method = requestMethod();
    message.url = url();
    message.http10 = m_useHTTPVersionOne;
    message.headers = requestHeaders();

    // The body stream.
    if (m_postBodyReadStream)
        m_postBodyReadStream->detachRequest();
    m_postBodyReadStream.reset();
    struct stat st
    {
    };
    if (m_shouldStreamPostDataFromDisk && !m_postBodyFilePath.empty() &&
        ::stat(m_postBodyFilePath.c_str(), &st) == 0)
    {
        std::string path =
            (!m_compressedPostBodyFilePath.empty() && ::stat(m_compressedPostBodyFilePath.c_str(), &st) == 0)
                ? m_compressedPostBodyFilePath
                : m_postBodyFilePath;
        m_postBodyReadStream = NLInputStream::inputStreamWithFileAtPath(path, this);
    }
    else
    {
        std::shared_ptr<Data> body = postBody();
        if (body && !body->empty())
        {
            std::shared_ptr<Data> source =
                (m_shouldCompressRequestBody && m_compressedPostBody) ? m_compressedPostBody : body;
            m_postBodyReadStream = NLInputStream::inputStreamWithData(source, this);
        }
    }
    Ref<net::HTTPMessageStream> stream = net::HTTPMessageStream::create(message, m_postBodyReadStream);
    m_readStream = stream;
    stream->setValidatesCertificateChain(m_validatesSecureCertificate);
    // Proxies: the request's own, or the environment's (the stream reads it). No configuration
    // script is ever fetched or run.
    {
        std::string proxy = proxyHost();
        if (!proxy.empty() && m_proxyPort > 0)
            stream->setProxy(net::ProxySetting{proxy, m_proxyPort});
    }

    chooseConnection(stream);

    std::optional<double> wake = throttleWakeUpTime();
    if (!m_readStreamIsScheduled && (!wake || *wake <= now()))
        scheduleReadStream();

    NLHTTPRequest* self = this;
    stream->setClient([self](net::HTTPMessageStream::Event e) { self->handleNetworkEvent(e); });
    bool opened = stream->open();
    if (m_previousStreamToClose)
    {
        m_previousStreamToClose->close();
        m_previousStreamToClose.reset();
    }

    if (!opened)
    {
        Error streamError = stream->error();
        m_connectionCanBeReused = false;
        destroyReadStream();
        lock.unlock();
        if (streamError.domain == net::kHTTPStreamErrorDomain)
            failWithError(
                makeError(NLInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection"));
        else
            failWithError(
                makeError(NLConnectionFailureErrorType, "A connection failure occurred", streamError));
        return;
    }
    lock.unlock();

    if (!m_mainRequest)
    {
        if (m_shouldResetUploadProgress)
        {
            incrementUploadSizeBy(m_showAccurateProgress ? static_cast<std::int64_t>(m_postLength.load())
                                                         : 1);
            updateProgressIndicator(m_uploadProgressDelegate, 0, 1);
        }
        if (m_shouldResetDownloadProgress && m_partialDownloadSize == 0)
            updateProgressIndicator(m_downloadProgressDelegate, 0, 1);
    }

    m_lastActivityTime = now();
    m_exchangeStartedAt = *m_lastActivityTime;
    m_exchangeDeadline = loadDeadline();
    if (m_statusTimer)
        m_statusTimer->invalidate();
    Ref<NLHTTPRequest> keep(this);
    m_statusTimer = platform::Timer::timer(0.25, true, [keep](platform::Timer&) { keep->updateStatus(); });
    platform::RunLoop::current().addTimer(m_statusTimer, runLoopMode());

    if (platform::RunLoop::isMainThread() && !m_isSynchronous &&
        runLoopMode() == platform::kDefaultRunLoopMode)
        return;
    spinUntilComplete();
}

void NLHTTPRequest::spinUntilComplete()
{
    ++m_spinDepth;
    const std::string mode = runLoopMode();
    while (!m_complete)
        platform::RunLoop::current().runMode(mode, 0.5, true);
    --m_spinDepth;
    if (m_spinDepth == 0 && m_statusTimer)
    {
        m_statusTimer->invalidate();
        m_statusTimer.reset();
    }
}

// ---------------------------------------------------------------- connection pool

void NLHTTPRequest::expirePersistentConnections()
{
    std::vector<Ref<net::HTTPMessageStream>> toClose;
    {
        std::lock_guard lock(g().connectionsLock);
        auto& pool = g().pool;
        const double t = now();
        for (std::size_t i = 0; i < pool.size();)
        {
            if (!pool[i]->request && pool[i]->expires <= t)
            {
                if (pool[i]->stream)
                    toClose.push_back(pool[i]->stream);
                pool.erase(pool.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
        }
    }
    for (auto& s : toClose)
        s->close();
}

std::size_t NLHTTPRequest::persistentConnectionCount()
{
    std::lock_guard lock(g().connectionsLock);
    return g().pool.size();
}

void NLHTTPRequest::chooseConnection(const Ref<net::HTTPMessageStream>& stream)
{
    expirePersistentConnections();
    Ref<net::HTTPMessageStream> previous;
    {
        std::lock_guard lock(g().connectionsLock);
        Ref<URL> u = url();
        const std::string host = u ? u->host() : std::string();
        const std::string scheme = u ? u->scheme() : std::string();
        const int port = u ? u->port().value_or(0) : 0;
        if (host.empty() || scheme.empty())
        {
            m_connectionInfo.reset();
            m_shouldAttemptPersistentConnection = false;
        }
        if (m_shouldAttemptPersistentConnection)
        {
            auto& pool = g().pool;
            if (m_connectionInfo)
            {
                bool same = m_connectionInfo->host == host && m_connectionInfo->scheme == scheme &&
                            m_connectionInfo->port == port;
                bool expired = !m_connectionInfo->request && m_connectionInfo->expires <= now() &&
                               m_connectionInfo->expires != 0;
                if (!same || expired)
                {
                    if (expired)
                        pool.erase(std::remove(pool.begin(), pool.end(), m_connectionInfo), pool.end());
                    else if (m_connectionInfo->request == m_requestID)
                        m_connectionInfo->request.reset();
                    m_connectionInfo.reset();
                }
            }
            if (!m_connectionInfo)
            {
                for (auto& rec : pool)
                    if (!rec->request && rec->host == host && rec->scheme == scheme && rec->port == port)
                        m_connectionInfo = rec;
            }
            if (m_connectionInfo && m_connectionInfo->stream && m_connectionInfo->stream != stream)
                previous = m_connectionInfo->stream;
            if (!m_connectionInfo)
            {
                auto rec = std::make_shared<NLConnectionRecord>();
                rec->id = ++g().nextConnectionNumber;
                rec->host = host;
                rec->port = port;
                rec->scheme = scheme;
                pool.push_back(rec);
                m_connectionInfo = rec;
            }
            if (!m_requestID)
                m_requestID = ++g().nextRequestNumber;
            m_connectionInfo->request = m_requestID;
            m_connectionInfo->stream = stream;
            stream->setAttemptPersistentConnection(true);
            stream->setStreamID(m_connectionInfo->id);
        }
        else
        {
            stream->setAttemptPersistentConnection(false);
        }
    }
    if (previous)
    {
        // The old stream of this connection is closed once the new one has taken its socket: the
        // socket is taken when the new stream opens, so it is closed right after that open.
        m_previousStreamToClose = previous;
    }
}

void NLHTTPRequest::dropConnectionFromPool()
{
    std::lock_guard lock(g().connectionsLock);
    if (!m_connectionInfo)
        return;
    m_connectionInfo->request.reset();
    auto& pool = g().pool;
    pool.erase(std::remove(pool.begin(), pool.end(), m_connectionInfo), pool.end());
}

// ---------------------------------------------------------------- scheduling

void NLHTTPRequest::scheduleReadStream()
{
    if (!m_readStream || m_readStreamIsScheduled)
        return;
    m_lastActivityTime = now();
    m_readStream->scheduleInRunLoop(platform::RunLoop::current(), runLoopMode());
    m_readStreamIsScheduled = true;
}

void NLHTTPRequest::unscheduleReadStream()
{
    if (!m_readStream || !m_readStreamIsScheduled)
        return;
    m_readStream->removeFromRunLoop(platform::RunLoop::current(), runLoopMode());
    m_readStreamIsScheduled = false;
}

void NLHTTPRequest::destroyReadStream()
{
    if (!m_readStream)
        return;
    m_readStream->setClient(nullptr);
    bool reusable;
    {
        std::lock_guard lock(g().connectionsLock);
        reusable = m_connectionCanBeReused && m_connectionInfo && m_connectionInfo->stream == m_readStream;
    }
    if (!reusable)
    {
        m_readStream->removeFromRunLoop(platform::RunLoop::current(), runLoopMode());
        m_readStream->close();
        m_readStreamIsScheduled = false;
    }
    else
    {
        // Kept by the connection record until the next request on it opens its own stream.
        m_readStream->removeFromRunLoop(platform::RunLoop::current(), runLoopMode());
        m_readStreamIsScheduled = false;
    }
    m_readStream.reset();
}

// ---------------------------------------------------------------- stream events

void NLHTTPRequest::handleNetworkEvent(net::HTTPMessageStream::Event event)
{
    Ref<NLHTTPRequest> keep(this);
    {
        std::lock_guard lock(m_cancelledLock);
        if (m_complete || m_cancelled)
            return;
        switch (event)
        {
        case net::SocketStream::HasBytesAvailable:
            handleBytesAvailable();
            break;
        case net::SocketStream::EndEncountered:
            handleStreamComplete();
            break;
        case net::SocketStream::ErrorOccurred:
            handleStreamError();
            break;
        default:
            break;
        }
        performThrottling();
    }
    if (m_downloadComplete && m_needsRedirect)
    {
        performRedirect();
    }
    else if (!m_inProgress && m_statusTimer)
    {
        m_statusTimer->invalidate();
        m_statusTimer.reset();
    }
}

void NLHTTPRequest::handleBytesAvailable()
{
    if (!m_responseHeaders)
        readResponseHeaders();
    if (!m_readStream || !m_readStream->hasBytesAvailable())
        return;
    std::size_t bufferSize = 16384;
    if (m_contentLength > 262144)
        bufferSize = 262144;
    else if (m_contentLength > 65536)
        bufferSize = 65536;
    if (isBandwidthThrottled())
    {
        std::lock_guard lock(g().bandwidthThrottlingLock);
        Globals& s = g();
        if (s.maxBandwidthPerSecond > 0)
        {
            if (s.bandwidthUsedInLastSecond > s.maxBandwidthPerSecond)
                bufferSize = 1;
            else
                bufferSize = std::min<std::size_t>(
                    bufferSize, (s.maxBandwidthPerSecond - s.bandwidthUsedInLastSecond) / 4);
            if (bufferSize < 1)
                bufferSize = 1;
        }
    }
    if (m_readStream->status() == net::HTTPMessageStream::Status::Error)
    {
        handleStreamError();
        return;
    }
    // The bytes are taken from the stream's buffer without a copy of their own.
    Ref<net::HTTPMessageStream> stream = m_readStream;
    std::string_view bytes = stream->peek(bufferSize);
    if (bytes.empty())
        return;
    const auto* buffer = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t count = bytes.size();
    struct Consume
    {
        net::HTTPMessageStream& s;
        std::size_t n;
        ~Consume() { s.consume(n); }
    } consumeAfter{*stream, count};
    m_totalBytesRead += count;
    m_lastActivityTime = now();
    incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(count));
    if (m_needsRedirect && m_shouldRedirect && m_allowResumeForFileDownloads)
        return;
    NLHTTPRequestDelegate* d = m_delegate;
    if (m_didReceiveDataSelector && d && d->respondsToSelector(*m_didReceiveDataSelector))
    {
        Ref<NLHTTPRequest> self(this);
        auto chunk = std::make_shared<Data>(buffer, count);
        auto deliver = [self, chunk]
        {
            NLHTTPRequestDelegate* del;
            {
                std::lock_guard lock(self->m_cancelledLock);
                del = self->m_delegate;
            }
            if (del && self->m_didReceiveDataSelector == NLSelector::RequestDidReceiveData)
                del->requestDidReceiveData(*self, *chunk);
        };
        if (platform::RunLoop::isMainThread())
            deliver();
        else
            platform::performOnMainThread(deliver, false);
        return;
    }
    if (!downloadDestinationPath().empty())
    {
        writeDownloadBytes(buffer, count);
        return;
    }
    std::lock_guard props(m_propsMutex);
    // The announced length is only a claim: room for at most a few MiB is taken ahead, and a longer
    // body grows as its bytes arrive, to four times what came so far (fewer copies than doubling) but
    // never past the announced length.
    std::vector<std::uint8_t>& stored = m_rawResponseData.vector();
    const std::uint64_t announced = m_contentLength;
    if (stored.empty() && announced > count)
        stored.reserve(std::min<std::uint64_t>(announced, kMaxReservedBody));
    else if (stored.size() + count > stored.capacity() && announced > stored.size() + count)
        stored.reserve(std::min<std::uint64_t>(announced, 4 * (stored.size() + count)));
    m_rawResponseData.append(buffer, count);
}

void NLHTTPRequest::writeDownloadBytes(const std::uint8_t* bytes, std::size_t n)
{
    if (!m_fileDownloadOutputStream)
    {
        std::string temp = temporaryFileDownloadPath();
        if (temp.empty())
        {
            auto file = platform::makeTemporaryFile("download-");
            if (!file)
            {
                failWithError(
                    makeError(NLFileManagementError, "Unable to create a temporary file for the download"));
                return;
            }
            setTemporaryFileDownloadPath(file->path);
            m_fileDownloadOutputStream = ::fdopen(file->fd, "wb");
            if (!m_fileDownloadOutputStream)
                ::close(file->fd);
        }
        else
        {
            m_fileDownloadOutputStream =
                std::fopen(temp.c_str(), m_allowResumeForFileDownloads ? "abe" : "wbe");
        }
        if (!m_fileDownloadOutputStream)
        {
            failWithError(makeError(NLFileManagementError, "Unable to write the download to '" + temp + "'"));
            return;
        }
    }
    if (m_downloadedToFile + n > maxInflatedFileSize())
    {
        const std::string limit = std::to_string(maxInflatedFileSize());
        abandonDownloadFile();
        failWithError(makeError(NLFileManagementError,
                                "The download passed the limit of " + limit + " bytes for a file"));
        return;
    }
    if (std::fwrite(bytes, 1, n, m_fileDownloadOutputStream) != n)
    {
        const std::string temp = temporaryFileDownloadPath();
        abandonDownloadFile();
        failWithError(makeError(NLFileManagementError, "Unable to write the download to '" + temp + "'"));
        return;
    }
    m_downloadedToFile += n;
}

void NLHTTPRequest::abandonDownloadFile()
{
    if (m_fileDownloadOutputStream)
    {
        std::fclose(m_fileDownloadOutputStream);
        m_fileDownloadOutputStream = nullptr;
    }
    const std::string temp = temporaryFileDownloadPath();
    if (!temp.empty())
        ::unlink(temp.c_str());
    setTemporaryFileDownloadPath("");
}

void NLHTTPRequest::handleStreamComplete()
{
    m_downloadComplete = true;
    if (!m_responseHeaders)
        readResponseHeaders();
    std::optional<Error> fileError;
    {
        std::lock_guard progress(g().progressLock);
        m_lastBytesSent = m_totalBytesSent;
        if (m_readStream)
            m_totalBytesSent = m_readStream->requestBodyBytesWritten();
        m_complete = true;
        updateProgressIndicators();
        if (m_postBodyReadStream)
            m_postBodyReadStream->close();
        if (m_didCreateTemporaryPostDataFile)
        {
            removePostDataFile();
            m_didCreateTemporaryPostDataFile = false;
        }
        std::string temp = temporaryFileDownloadPath();
        if (!temp.empty())
        {
            if (m_fileDownloadOutputStream)
            {
                std::fclose(m_fileDownloadOutputStream);
                m_fileDownloadOutputStream = nullptr;
            }
            if (!(m_shouldRedirect && m_needsRedirect && m_allowResumeForFileDownloads))
            {
                const std::string dest = downloadDestinationPath();
                auto& fm = platform::FileManager::defaultManager();
                std::string finished = temp;
                if (isResponseCompressed())
                {
                    // Inflated into a file of its own first: a failure leaves the destination as it was.
                    auto inflated = platform::makeTemporaryFile("inflated-");
                    int status = 1;
                    if (inflated)
                    {
                        ::close(inflated->fd);
                        status =
                            nl::uncompressZippedDataFromFile(temp, inflated->path, maxInflatedFileSize());
                    }
                    if (status != 0)
                    {
                        char msg[64];
                        std::snprintf(msg, sizeof msg, "%hi", static_cast<short>(status));
                        fileError = makeError(NLFileManagementError,
                                              "Decompression of " + temp + " failed with code " + msg);
                        if (inflated)
                            ::unlink(inflated->path.c_str());
                    }
                    ::unlink(temp.c_str());
                    finished = inflated ? inflated->path : std::string();
                }
                if (!fileError)
                {
                    Error underlying;
                    if (fm.fileExistsAtPath(dest) && !fm.removeItemAtPath(dest, &underlying))
                        fileError = makeError(NLFileManagementError,
                                              "Unable to remove file at path '" + dest + "'", underlying);
                    if (!fileError && ::rename(finished.c_str(), dest.c_str()) != 0)
                    {
                        int err = errno;
                        fileError = makeError(NLFileManagementError,
                                              "Failed to move file from '" + finished + "' to '" + dest + "'",
                                              posixFileError(err, dest));
                    }
                    if (fileError)
                        ::unlink(finished.c_str()); // nothing is left behind
                }
                setTemporaryFileDownloadPath("");
            }
        }
    }
    {
        std::lock_guard lock(g().connectionsLock);
        if (m_connectionInfo)
        {
            m_connectionInfo->request.reset();
            m_connectionInfo->expires = now() + m_persistentConnectionTimeoutSeconds;
        }
    }
    if (!m_connectionCanBeReused)
        unscheduleReadStream();
    destroyReadStream();
    if (m_needsRedirect)
        return;
    if (!fileError)
        fileError = inflateResponseBody();
    if (fileError)
        failWithError(fileError);
    else
        requestFinished();
    markAsFinished();
}

std::optional<Error> NLHTTPRequest::inflateResponseBody()
{
    if (!downloadDestinationPath().empty() || !isResponseCompressed())
        return std::nullopt;
    Data raw = rawResponseData();
    if (raw.empty())
        return std::nullopt;
    // A body that does not inflate, or would inflate past the cap (a small reply that claims a
    // huge body, say), fails the request: it is never a success with an empty body.
    auto inflated = nl::uncompressZippedData(raw, maxInflatedMemorySize());
    if (!inflated)
        return makeError(NLFileManagementError,
                         "Decompression of the response failed: it is not gzip data or it inflates past " +
                             std::to_string(maxInflatedMemorySize()) + " bytes");
    std::lock_guard props(m_propsMutex);
    m_inflatedResponseData = std::move(*inflated);
    return std::nullopt;
}

bool NLHTTPRequest::mayResend() const
{
    // Only idempotent requests, or requests of which no body byte went out, are sent again.
    if (isIdempotent(requestMethod()))
        return true;
    return !m_readStream || m_readStream->requestBodyBytesWritten() == 0;
}

void NLHTTPRequest::handleStreamError()
{
    Error underlying = m_readStream ? m_readStream->error() : Error(net::kPOSIXErrorDomain, EIO, "I/O error");
    const bool resendable = mayResend();
    cancelLoad();
    if (!error())
    {
        const bool dropped = (underlying.domain == net::kPOSIXErrorDomain &&
                              (underlying.code == EPIPE || underlying.code == ENOTCONN)) ||
                             (underlying.domain == net::kCFNetworkErrorDomain &&
                              underlying.code == net::kCFNetworkConnectionLost);
        if (dropped && resendable && retryUsingNewConnection())
            return;
        std::string description = "A connection failure occurred";
        if (underlying.domain == net::kOSStatusErrorDomain && underlying.code >= -9818 &&
            underlying.code <= -9800)
            description = description + ": SSL problem (possibly a bad/expired/self-signed certificate)";
        else if (underlying.domain == net::kHTTPStreamErrorDomain)
            // A reply the client could not read: what was wrong with it.
            description = description + ": " + underlying.localizedDescription();
        failWithError(makeError(NLConnectionFailureErrorType, description, underlying));
    }
    checkRequestStatus();
}

bool NLHTTPRequest::retryUsingNewConnection()
{
    if (m_retryCount != 0)
        return false;
    {
        std::lock_guard lock(g().connectionsLock);
        if (m_connectionInfo)
        {
            m_connectionInfo->request.reset();
            auto& pool = g().pool;
            pool.erase(std::remove(pool.begin(), pool.end(), m_connectionInfo), pool.end());
            if (m_connectionInfo->stream)
                m_previousStreamToClose = m_connectionInfo->stream;
        }
        m_connectionInfo.reset();
    }
    ++m_retryCount;
    startRequest();
    return true;
}

// ---------------------------------------------------------------- status timer

void NLHTTPRequest::updateStatus()
{
    Ref<NLHTTPRequest> keep(this);
    checkRequestStatus();
    if (!m_inProgress)
    {
        if (m_statusTimer)
        {
            m_statusTimer->invalidate();
            m_statusTimer.reset();
        }
        // A timer is not a source: the spin's run is stopped so that it sees the end now.
        if (m_spinDepth > 0)
            platform::RunLoop::current().stop();
    }
}

void NLHTTPRequest::checkRequestStatus()
{
    std::unique_lock lock(m_cancelledLock);
    if (m_cancelled || m_complete)
    {
        // A cancellation from another thread leaves the stream to this thread.
        if (m_readStream)
            destroyReadStream();
        return;
    }
    performThrottling();
    if (isPastLoadDeadline())
    {
        // However steadily its bytes come, a reply that does not end is not waited for again.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", m_exchangeDeadline);
        failWithError(makeError(NLRequestTimedOutErrorType,
                                std::string("The request timed out: the reply did not end within ") +
                                    seconds + " seconds"));
        cancelLoad();
        m_complete = true;
        return;
    }
    if (shouldTimeOut())
    {
        if (m_retryCount < m_numberOfTimesToRetryOnTimeout && mayResend())
        {
            ++m_retryCount;
            unscheduleReadStream();
            if (m_readStream)
            {
                m_readStream->setClient(nullptr);
                m_readStream->close();
                m_readStream.reset();
            }
            lock.unlock();
            startRequest();
            return;
        }
        failWithError(makeError(NLRequestTimedOutErrorType, "The request timed out"));
        cancelLoad();
        m_complete = true;
        return;
    }
    if (m_readStream)
    {
        if (m_postLength > 0)
        {
            m_lastBytesSent = m_totalBytesSent;
            m_totalBytesSent = m_readStream->requestBodyBytesWritten();
            if (m_totalBytesSent > m_lastBytesSent)
            {
                m_lastActivityTime = now();
                incrementBandwidthUsedInLastSecond(
                    static_cast<std::uint32_t>(m_totalBytesSent - m_lastBytesSent));
            }
        }
        updateProgressIndicators();
    }
}

bool NLHTTPRequest::isPastLoadDeadline() const
{
    return m_readStream && m_exchangeStartedAt && m_exchangeDeadline > 0 &&
           now() - *m_exchangeStartedAt > m_exchangeDeadline;
}

bool NLHTTPRequest::shouldTimeOut()
{
    if (!m_readStream || !m_readStreamIsScheduled || !m_lastActivityTime || m_timeOutSeconds <= 0)
        return false;
    const double idle = now() - *m_lastActivityTime;
    if (idle <= m_timeOutSeconds)
        return false;
    return m_postLength == 0 || (m_uploadBufferSize != 0 && m_totalBytesSent > m_uploadBufferSize) ||
           idle > 1.5 * m_timeOutSeconds;
}

// ---------------------------------------------------------------- response headers and redirects

void NLHTTPRequest::readResponseHeaders()
{
    m_authenticationNeeded = 0;
    const net::HTTPResponseHead* head = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!head)
        return;
    m_haveExaminedHeaders = true;
    platform::HTTPHeaders headers;
    for (const auto& f : head->fields)
        headers.add(f.first, f.second);
    {
        std::lock_guard props(m_propsMutex);
        m_responseHeaders = headers;
        m_responseStatusMessage = head->statusLine();
    }
    m_responseStatusCode = head->statusCode;

    // Credentials are kept for the session only once the server accepted them.
    if (!username().empty() && !password().empty() && m_useSessionPersistence &&
        m_responseStatusCode >= 200 && m_responseStatusCode < 300 && m_domain.empty())
    {
        SessionCredentials entry;
        entry.credentials =
            std::make_shared<const std::pair<std::string, std::string>>(username(), password());
        entry.url = url();
        storeAuthenticationCredentialsInSessionStore(entry);
    }

    NLHTTPRequest* measured = m_mainRequest ? m_mainRequest : this;
    if (auto cl = headers.value("Content-Length"))
    {
        std::uint64_t length = parseLength(*cl).value_or(0);
        if (m_mainRequest && m_allowCompressedResponse && length == 20 && m_showAccurateProgress &&
            m_shouldResetDownloadProgress)
        {
            m_mainRequest->m_showAccurateProgress = false;
            m_mainRequest->incrementDownloadSizeBy(1);
        }
        else
        {
            measured->m_contentLength = length;
            if (measured->m_showAccurateProgress && measured->m_shouldResetDownloadProgress)
                measured->incrementDownloadSizeBy(
                    static_cast<std::int64_t>(measured->m_contentLength + measured->m_partialDownloadSize));
        }
    }
    else if (measured->m_showAccurateProgress && measured->m_shouldResetDownloadProgress)
    {
        measured->m_showAccurateProgress = false;
        measured->incrementDownloadSizeBy(1);
    }

    m_responseEncoding = m_defaultResponseEncoding;
    if (auto type = headers.value("Content-Type"))
    {
        auto at = type->find("charset=");
        if (at != std::string::npos && at > 0)
        {
            std::string name = type->substr(at + 8);
            name = name.substr(0, name.find(';'));
            name = platform::trimCharacters(platform::trim(name), "\"");
            if (auto enc = platform::encodingFromIANAName(name))
                m_responseEncoding = *enc;
        }
    }

    Ref<URL> current = url();
    {
        auto cookies = platform::HTTPCookie::cookiesWithResponseHeaderFields(headers, *current);
        {
            std::lock_guard props(m_propsMutex);
            m_responseCookies = cookies;
        }
        if (m_useCookiePersistence && !cookies.empty())
        {
            platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, current.get(),
                                                                              nullptr);
            for (const auto& c : cookies)
                addSessionCookie(c);
        }
    }

    const int status = m_responseStatusCode;
    auto location = headers.value("Location");
    if (m_shouldRedirect && location && ((status > 300 && status < 304) || status == 307))
    {
        Ref<URL> target = URL::URLWithString(*location, current);
        if (target)
            target = target->absoluteURL();
        if (target)
        {
            const bool crossOrigin = !sameOrigin(*current, *target);
            if (status == 307 || (m_shouldUseRFC2616RedirectBehaviour && status != 303))
            {
                if (crossOrigin)
                {
                    // Credentials and cookies of one origin never travel to another.
                    std::lock_guard props(m_propsMutex);
                    if (m_requestHeaders)
                        std::erase_if(*m_requestHeaders, [](const auto& h)
                                      { return h.first == "Authorization" || h.first == "Cookie"; });
                }
                else
                {
                    applyCookieHeader();
                }
            }
            else
            {
                std::lock_guard props(m_propsMutex);
                m_requestMethod = "GET";
                m_postBody.reset();
                m_compressedPostBody.reset();
                m_postLength = 0;
                m_requestHeaders.reset();
                m_haveBuiltRequestHeaders = false;
            }
            setURL(target);
            m_needsRedirect = true;
            setRequestCookies({});
            if (crossOrigin && m_haveBuiltRequestHeaders)
                applyCookieHeader(); // the new origin's own stored cookies
        }
    }

    if (m_shouldAttemptPersistentConnection)
    {
        std::string connection = platform::lowercase(headers.value("Connection").value_or(""));
        const bool http10 = head->versionMajor == 1 && head->versionMinor == 0;
        if ((!http10 || connection == "keep-alive") && connection != "close")
        {
            if (auto keepAlive = headers.value("Keep-Alive"))
            {
                const std::string& ka = *keepAlive;
                std::size_t pos = ka.find_first_not_of(" \t");
                int timeout = 0;
                int max = 0;
                if (pos != std::string::npos && ka.compare(pos, 8, "timeout=") == 0)
                {
                    pos += 8;
                    timeout = std::atoi(ka.c_str() + pos);
                }
                else
                {
                    pos = pos == std::string::npos ? ka.size() : pos;
                }
                std::size_t m = ka.find("max=", pos);
                if (m != std::string::npos)
                    max = std::atoi(ka.c_str() + m + 4);
                if (max > 5)
                {
                    m_connectionCanBeReused = true;
                    m_persistentConnectionTimeoutSeconds = timeout;
                }
            }
            else
            {
                m_connectionCanBeReused = true;
            }
        }
    }
    requestReceivedResponseHeaders();
}

void NLHTTPRequest::performRedirect()
{
    {
        std::lock_guard lock(m_cancelledLock);
        m_complete = true;
        m_needsRedirect = false;
        ++m_redirectCount;
        if (m_redirectCount >= 6)
        {
            failWithError(makeError(NLTooMuchRedirectionErrorType,
                                    "The request failed because it redirected too many times"));
            m_complete = true;
            return;
        }
    }
    main();
}

bool NLHTTPRequest::sameOriginAsCredentials() const
{
    Ref<URL> u = url();
    return u && m_credentialsOrigin && sameOrigin(*u, *m_credentialsOrigin);
}

// ---------------------------------------------------------------- request headers, credentials, cookies

void NLHTTPRequest::buildRequestHeaders()
{
    if (m_haveBuiltRequestHeaders)
        return;
    m_haveBuiltRequestHeaders = true;
    if (m_mainRequest)
    {
        for (const auto& h : m_mainRequest->requestHeaders())
            addRequestHeader(h.first, h.second);
        return;
    }
    applyCookieHeader();
    bool hasAgent = false;
    for (const auto& h : requestHeaders())
        if (h.first == "User-Agent")
            hasAgent = true;
    if (!hasAgent)
        if (auto agent = defaultUserAgentString())
            addRequestHeader("User-Agent", *agent);
    if (m_allowCompressedResponse)
        addRequestHeader("Accept-Encoding", "gzip");
    if (m_shouldCompressRequestBody)
        addRequestHeader("Content-Encoding", "gzip");
    std::string temp = temporaryFileDownloadPath();
    if (m_allowResumeForFileDownloads && !downloadDestinationPath().empty() && !temp.empty() &&
        ::access(temp.c_str(), F_OK) == 0)
    {
        struct stat st
        {
        };
        if (::stat(temp.c_str(), &st) != 0)
        {
            int err = errno;
            failWithError(makeError(NLFileManagementError,
                                    "Failed to get attributes for file at path '" + temp + "'",
                                    posixFileError(err, temp)));
            return;
        }
        m_partialDownloadSize = static_cast<std::uint64_t>(st.st_size);
        addRequestHeader("Range", "bytes=" + std::to_string(m_partialDownloadSize.load()) + "-");
    }
}

void NLHTTPRequest::applyCookieHeader()
{
    Ref<URL> u = url();
    if (m_useCookiePersistence && u)
    {
        auto stored = platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*u);
        std::lock_guard props(m_propsMutex);
        for (const auto& c : stored)
        {
            // One cookie per name, domain and path: a later store of the same cookie replaces it.
            auto same = std::find_if(m_requestCookies.begin(), m_requestCookies.end(),
                                     [&](const Ref<platform::HTTPCookie>& o) { return o->sameIdentity(*c); });
            if (same != m_requestCookies.end())
                *same = c;
            else
                m_requestCookies.push_back(c);
        }
    }
    std::vector<Ref<platform::HTTPCookie>> cookies =
        m_mainRequest ? m_mainRequest->requestCookies() : requestCookies();
    if (cookies.empty())
        return;
    std::string header;
    for (const auto& c : cookies)
    {
        if (!header.empty())
            header += "; ";
        header += c->name() + "=" + c->value();
    }
    addRequestHeader("Cookie", header);
}

void NLHTTPRequest::addBasicAuthenticationHeader(const std::string& user, const std::string& pass)
{
    addRequestHeader("Authorization", "Basic " + base64forData(Data::fromString(user + ":" + pass)));
}

void NLHTTPRequest::applyAuthorizationHeader()
{
    if (!m_shouldPresentCredentialsBeforeChallenge)
        return;
    Ref<URL> u = url();
    // A password goes out before a challenge only over TLS.
    if (!u || u->scheme() != "https")
        return;
    std::optional<SessionCredentials> entry;
    if (m_useSessionPersistence)
        entry = findSessionAuthenticationCredentials();
    const std::string user = username();
    const std::string pass = password();
    if (!user.empty() && !pass.empty() && m_domain.empty() && sameOriginAsCredentials())
    {
        if (!entry || entry->authenticationScheme == "Basic")
            addBasicAuthenticationHeader(user, pass);
    }
    bool hasAuthorization = false;
    for (const auto& h : requestHeaders())
        if (h.first == "Authorization")
            hasAuthorization = true;
    if (entry && !hasAuthorization && entry->credentials)
        addBasicAuthenticationHeader(entry->credentials->first, entry->credentials->second);
}

std::optional<NLHTTPRequest::SessionCredentials> NLHTTPRequest::findSessionAuthenticationCredentials() const
{
    Ref<URL> u = url();
    if (!u)
        return std::nullopt;
    const std::optional<std::string> realm = authenticationRealm();
    std::lock_guard lock(g().sessionCredentialsLock);
    auto realmFits = [&](const SessionCredentials& e)
    { return m_responseStatusCode == 0 || !e.authenticationRealm || e.authenticationRealm == realm; };
    for (const auto& e : g().sessionCredentials)
        if (e.url && e.url->isEqual(*u) && realmFits(e))
            return e;
    for (const auto& e : g().sessionCredentials)
        if (e.url && e.url->host() == u->host() && e.url->port() == u->port() &&
            e.url->scheme() == u->scheme() && realmFits(e))
            return e;
    return std::nullopt;
}

std::vector<NLHTTPRequest::SessionCredentials> NLHTTPRequest::sessionCredentialsStore()
{
    std::lock_guard lock(g().sessionCredentialsLock);
    return g().sessionCredentials;
}

void NLHTTPRequest::storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionCredentials;
    // One entry per URL and user: storing the same credentials again replaces the old entry.
    std::erase_if(store,
                  [&](const SessionCredentials& e)
                  {
                      return e.credentials == entry.credentials ||
                             (e.url && entry.url && e.url->isEqual(*entry.url) && e.credentials &&
                              entry.credentials && *e.credentials == *entry.credentials);
                  });
    store.push_back(entry);
}

void NLHTTPRequest::removeAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const std::pair<std::string, std::string>>& credentials)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionCredentials;
    auto it = std::find_if(store.begin(), store.end(),
                           [&](const SessionCredentials& e) { return e.credentials == credentials; });
    if (it != store.end())
        store.erase(it);
}

std::vector<Ref<platform::HTTPCookie>> NLHTTPRequest::sessionCookies()
{
    std::lock_guard lock(g().sessionCookiesLock);
    return g().sessionCookies;
}

void NLHTTPRequest::setSessionCookies(std::vector<Ref<platform::HTTPCookie>> cookies)
{
    std::lock_guard lock(g().sessionCookiesLock);
    for (const auto& c : g().sessionCookies)
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(c);
    g().sessionCookies = std::move(cookies);
}

void NLHTTPRequest::addSessionCookie(const Ref<platform::HTTPCookie>& cookie)
{
    std::lock_guard lock(g().sessionCookiesLock);
    auto& list = g().sessionCookies;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Ref<platform::HTTPCookie>& c) {
                               return c->domain() == cookie->domain() && c->path() == cookie->path() &&
                                      c->name() == cookie->name();
                           });
    if (it != list.end())
        list.erase(it);
    list.push_back(cookie);
}

std::vector<NLHTTPRequest::SessionProxyCredentials> NLHTTPRequest::sessionProxyCredentialsStore()
{
    std::lock_guard lock(g().sessionCredentialsLock);
    return g().sessionProxyCredentials;
}

void NLHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const SessionProxyCredentials& entry)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionProxyCredentials;
    std::erase_if(store,
                  [&](const SessionProxyCredentials& e) { return e.credentials == entry.credentials; });
    store.push_back(entry);
}

void NLHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const std::pair<std::string, std::string>>& credentials)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionProxyCredentials;
    auto it = std::find_if(store.begin(), store.end(),
                           [&](const SessionProxyCredentials& e) { return e.credentials == credentials; });
    if (it != store.end())
        store.erase(it);
}

std::optional<NLHTTPRequest::SessionProxyCredentials>
NLHTTPRequest::findSessionProxyAuthenticationCredentials() const
{
    const std::string host = proxyHost();
    std::lock_guard lock(g().sessionCredentialsLock);
    for (const auto& e : g().sessionProxyCredentials)
        if (e.host == host && e.port == m_proxyPort)
            return e;
    return std::nullopt;
}

void NLHTTPRequest::saveCredentials(const URLCredential& credential, const std::string& host, int port,
                                    const std::string& protocol, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage[{false, host, port, protocol, realm}] = credential;
}

void NLHTTPRequest::saveCredentialsForProxy(const URLCredential& credential, const std::string& host,
                                            int port, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage[{true, host, port, "http", realm}] = credential;
}

std::optional<NLHTTPRequest::URLCredential>
NLHTTPRequest::savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                       const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    auto it = g().credentialStorage.find({false, host, port, protocol, realm});
    if (it == g().credentialStorage.end())
        return std::nullopt;
    return it->second;
}

std::optional<NLHTTPRequest::URLCredential>
NLHTTPRequest::savedCredentialsForProxy(const std::string& host, int port, const std::string& /*protocol*/,
                                        const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    auto it = g().credentialStorage.find({true, host, port, "http", realm});
    if (it == g().credentialStorage.end())
        return std::nullopt;
    return it->second;
}

void NLHTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                             const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage.erase({false, host, port, protocol, realm});
}

void NLHTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage.erase({true, host, port, "http", realm});
}

void NLHTTPRequest::clearSession()
{
    {
        std::lock_guard lock(g().sessionCredentialsLock);
        g().sessionCredentials.clear();
    }
    setSessionCookies({});
}

// ---------------------------------------------------------------- progress

void NLHTTPRequest::updateProgressIndicator(NLProgressDelegate* indicator, std::uint64_t progress,
                                            std::uint64_t total)
{
    if (!indicator || !indicator->respondsToSelector(NLSelector::SetProgress))
        return;
    const float fraction = total == 0 ? 0.0f : static_cast<float>(progress) / static_cast<float>(total);
    std::lock_guard lock(g().progressLock);
    if (platform::RunLoop::isMainThread())
        indicator->setProgress(fraction);
    else
        platform::performOnMainThread([indicator, fraction] { indicator->setProgress(fraction); }, false);
}

namespace
{
// Sends one progress message to a delegate on the main thread, when it implements it.
void sendProgress(NLProgressDelegate* target, NLSelector selector, const Ref<NLHTTPRequest>& request,
                  std::int64_t amount)
{
    if (!target || !target->respondsToSelector(selector))
        return;
    auto call = [target, selector, request, amount]
    {
        switch (selector)
        {
        case NLSelector::IncrementUploadSizeBy:
            return target->requestIncrementUploadSizeBy(*request, amount);
        case NLSelector::IncrementDownloadSizeBy:
            return target->requestIncrementDownloadSizeBy(*request, amount);
        case NLSelector::DidSendBytes:
            return target->requestDidSendBytes(*request, amount);
        case NLSelector::DidReceiveBytes:
            return target->requestDidReceiveBytes(*request, amount);
        default:
            return;
        }
    };
    if (platform::RunLoop::isMainThread())
        call();
    else
        platform::performOnMainThread(call, false);
}
} // namespace

void NLHTTPRequest::updateProgressIndicators()
{
    if (m_mainRequest)
        return;
    if (m_showAccurateProgress || (m_complete && !m_updatedProgress))
    {
        updateUploadProgress();
        updateDownloadProgress();
    }
}

void NLHTTPRequest::updateUploadProgress()
{
    if (m_cancelled || m_totalBytesSent == 0)
        return;
    Ref<NLHTTPRequest> self(this);
    if (m_uploadBufferSize == 0 && m_totalBytesSent != m_postLength)
    {
        m_uploadBufferSize = m_totalBytesSent;
        incrementUploadSizeBy(-static_cast<std::int64_t>(m_uploadBufferSize));
    }
    std::int64_t amount;
    if (m_showAccurateProgress)
    {
        if (m_totalBytesSent != m_postLength && m_lastBytesSent == 0)
            return;
        amount = static_cast<std::int64_t>(m_totalBytesSent) - static_cast<std::int64_t>(m_lastBytesSent);
    }
    else
    {
        amount = 1;
        m_updatedProgress = true;
    }
    if (amount == 0)
        return;
    sendProgress(m_queue, NLSelector::DidSendBytes, self, amount);
    sendProgress(m_uploadProgressDelegate, NLSelector::DidSendBytes, self, amount);
    updateProgressIndicator(m_uploadProgressDelegate, m_totalBytesSent - m_uploadBufferSize, m_postLength);
}

void NLHTTPRequest::updateDownloadProgress()
{
    if (!m_responseHeaders || m_needsRedirect)
        return;
    if (m_contentLength == 0 && !m_complete)
        return;
    Ref<NLHTTPRequest> self(this);
    const std::uint64_t soFar = m_totalBytesRead + m_partialDownloadSize;
    std::int64_t amount;
    if (m_showAccurateProgress && m_contentLength > 0)
    {
        amount = static_cast<std::int64_t>(soFar) - static_cast<std::int64_t>(m_lastBytesRead);
        if (amount == 0)
            return;
    }
    else
    {
        amount = 1;
        m_updatedProgress = true;
    }
    sendProgress(m_queue, NLSelector::DidReceiveBytes, self, amount);
    sendProgress(m_downloadProgressDelegate, NLSelector::DidReceiveBytes, self, amount);
    updateProgressIndicator(m_downloadProgressDelegate, soFar, m_contentLength + m_partialDownloadSize);
    m_lastBytesRead = soFar;
}

void NLHTTPRequest::removeUploadProgressSoFar()
{
    Ref<NLHTTPRequest> self(this);
    const auto amount = -static_cast<std::int64_t>(m_totalBytesSent.load());
    sendProgress(m_queue, NLSelector::DidSendBytes, self, amount);
    sendProgress(m_uploadProgressDelegate, NLSelector::DidSendBytes, self, amount);
    updateProgressIndicator(m_uploadProgressDelegate, 0, m_postLength);
}

void NLHTTPRequest::incrementUploadSizeBy(std::int64_t amount)
{
    Ref<NLHTTPRequest> self(this);
    sendProgress(m_queue, NLSelector::IncrementUploadSizeBy, self, amount);
    sendProgress(m_uploadProgressDelegate, NLSelector::IncrementUploadSizeBy, self, amount);
}

void NLHTTPRequest::incrementDownloadSizeBy(std::int64_t amount)
{
    Ref<NLHTTPRequest> self(this);
    sendProgress(m_queue, NLSelector::IncrementDownloadSizeBy, self, amount);
    sendProgress(m_downloadProgressDelegate, NLSelector::IncrementDownloadSizeBy, self, amount);
}

// ---------------------------------------------------------------- bandwidth

void NLHTTPRequest::setMaxBandwidthPerSecond(std::uint32_t bytes)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().maxBandwidthPerSecond = bytes;
}

std::uint32_t NLHTTPRequest::maxBandwidthPerSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().maxBandwidthPerSecond;
}

void NLHTTPRequest::throttleBandwidthForWWANUsingLimit(std::uint32_t limit)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().shouldThrottleBandwidthForWWANOnly = true;
    g().maxBandwidthPerSecond = limit;
    // No reachability source of its own: the mobile-network rule never switches throttling on.
}

void NLHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    if (throttle)
    {
        throttleBandwidthForWWANUsingLimit(14800);
        return;
    }
    setMaxBandwidthPerSecond(0);
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().isBandwidthThrottled = false;
    g().shouldThrottleBandwidthForWWANOnly = false;
}

bool NLHTTPRequest::isBandwidthThrottled()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return throttledLocked(g());
}

void NLHTTPRequest::incrementBandwidthUsedInLastSecond(std::uint32_t bytes)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().bandwidthUsedInLastSecond += bytes;
}

std::uint32_t NLHTTPRequest::averageBandwidthUsedPerSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().averageBandwidthUsedPerSecond;
}

std::uint32_t NLHTTPRequest::bandwidthUsedInLastSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().bandwidthUsedInLastSecond;
}

std::vector<std::uint32_t> NLHTTPRequest::bandwidthUsageSamples()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return {g().bandwidthUsageTracker.begin(), g().bandwidthUsageTracker.end()};
}

std::optional<double> NLHTTPRequest::throttleWakeUpTime()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().throttleWakeUpTime;
}

void NLHTTPRequest::resetBandwidthMeasurement()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    s.bandwidthUsedInLastSecond = 0;
    s.bandwidthMeasurementDate.reset();
    s.bandwidthUsageTracker.clear();
    s.averageBandwidthUsedPerSecond = 0;
    s.throttleWakeUpTime.reset();
}

namespace
{
void recordBandwidthUsageLocked(Globals& s)
{
    const double t = now();
    if (s.bandwidthUsedInLastSecond == 0)
    {
        s.bandwidthUsageTracker.clear();
    }
    else
    {
        double lag = s.bandwidthMeasurementDate ? *s.bandwidthMeasurementDate - t : 0;
        while ((lag < 0 || s.bandwidthUsageTracker.size() > 5) && !s.bandwidthUsageTracker.empty())
        {
            s.bandwidthUsageTracker.pop_front();
            lag += 1;
        }
    }
    s.bandwidthUsageTracker.push_back(s.bandwidthUsedInLastSecond);
    s.bandwidthMeasurementDate = t + 1.0;
    s.bandwidthUsedInLastSecond = 0;
    std::uint64_t sum = 0;
    for (auto v : s.bandwidthUsageTracker)
        sum += v;
    s.averageBandwidthUsedPerSecond = static_cast<std::uint32_t>(sum / s.bandwidthUsageTracker.size());
}
} // namespace

void NLHTTPRequest::measureBandwidthUsage()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    if (!s.bandwidthMeasurementDate || *s.bandwidthMeasurementDate <= now())
        recordBandwidthUsageLocked(s);
    if (throttledLocked(s) && s.maxBandwidthPerSecond > 0 &&
        s.bandwidthUsedInLastSecond > s.maxBandwidthPerSecond)
    {
        s.throttleWakeUpTime = *s.bandwidthMeasurementDate +
                               static_cast<double>(s.bandwidthUsedInLastSecond - s.maxBandwidthPerSecond) /
                                   static_cast<double>(s.maxBandwidthPerSecond);
    }
}

void NLHTTPRequest::recordBandwidthUsage()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    recordBandwidthUsageLocked(g());
}

std::uint32_t NLHTTPRequest::maxUploadReadLength()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    std::uint32_t size = s.maxBandwidthPerSecond / 4;
    if (s.maxBandwidthPerSecond > 0 && s.bandwidthUsedInLastSecond + size > s.maxBandwidthPerSecond)
        size = s.bandwidthUsedInLastSecond >= s.maxBandwidthPerSecond
                   ? 0
                   : s.maxBandwidthPerSecond - s.bandwidthUsedInLastSecond;
    if (size == 0 || !s.bandwidthMeasurementDate || *s.bandwidthMeasurementDate <= now())
        s.throttleWakeUpTime = s.bandwidthMeasurementDate;
    return size;
}

void NLHTTPRequest::performThrottling()
{
    if (!m_readStream)
        return;
    measureBandwidthUsage();
    if (isBandwidthThrottled())
    {
        std::optional<double> wake = throttleWakeUpTime();
        if (wake && *wake > now())
            unscheduleReadStream();
        else if (wake)
            scheduleReadStream();
    }
    else
    {
        scheduleReadStream();
    }
}

// ---------------------------------------------------------------- misc class methods

std::optional<std::vector<std::string>> NLHTTPRequest::proxiesForURL(const Ref<URL>& url,
                                                                     const Ref<URL>& pacScript)
{
    (void)url;
    if (!pacScript || !pacScript->isFileURL())
        return std::vector<std::string>();
    std::ifstream script(pacScript->path());
    if (!script)
        return std::vector<std::string>();
    return std::nullopt;
}

std::optional<std::string> NLHTTPRequest::mimeTypeForFileAtPath(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return std::nullopt;
    const std::string ext = platform::lowercase(platform::pathExtension(path));
    if (!ext.empty())
    {
        std::ifstream types("/etc/mime.types");
        std::string line;
        while (std::getline(types, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            auto parts = platform::split(platform::replaceAll(line, "\t", " "), " ");
            std::erase_if(parts, [](const std::string& p) { return p.empty(); });
            for (std::size_t i = 1; i < parts.size(); ++i)
                if (parts[i] == ext)
                    return parts[0];
        }
    }
    return std::string("application/octet-stream");
}

std::optional<std::string> NLHTTPRequest::defaultUserAgentString()
{
    Ref<platform::Bundle> bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    const platform::Dictionary& info = bundle->infoDictionary();
    auto text = [&](const char* key) -> std::optional<std::string>
    {
        if (const platform::Value* v = info.find(key); v && !v->stringValue().empty())
            return v->stringValue();
        return std::nullopt;
    };
    auto name = text("CFBundleDisplayName");
    if (!name)
        name = text("CFBundleName");
    if (!name)
        return std::nullopt;
    auto shortVersion = text("CFBundleShortVersionString");
    auto build = text("CFBundleVersion");
    std::string version = "(null)";
    if (shortVersion && build)
        version = *shortVersion == *build ? *shortVersion : *shortVersion + " rv:" + *build;
    else if (shortVersion)
        version = *shortVersion;
    else if (build)
        version = *build;
    Ref<platform::Device> device = platform::Device::currentDevice();
    const char* lang = std::getenv("LANG");
    std::string locale = lang && *lang ? std::string(lang).substr(0, std::string(lang).find('.')) : "en_US";
    return *name + " " + version + " (" + device->model() + "; " + device->systemName() + " " +
           device->systemVersion() + "; " + locale + ")";
}

std::string NLHTTPRequest::base64forData(const Data& data)
{
    return platform::base64Encode(data.bytes(), data.length());
}

std::string encodedCookieValue(const std::string& value)
{
    return platform::addingPercentEscapes(value).value_or(value);
}

std::string decodedCookieValue(const std::string& value)
{
    return platform::removingPercentEscapes(value).value_or(value);
}

// ---------------------------------------------------------------- NLInputStream

std::shared_ptr<NLInputStream> NLInputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                        NLHTTPRequest* request)
{
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return nullptr;
    std::shared_ptr<NLInputStream> s(new NLInputStream());
    s->m_file = f;
    s->m_request = request;
    return s;
}

std::shared_ptr<NLInputStream> NLInputStream::inputStreamWithData(std::shared_ptr<const Data> data,
                                                                  NLHTTPRequest* request)
{
    std::shared_ptr<NLInputStream> s(new NLInputStream());
    s->m_data = std::move(data);
    s->m_request = request;
    return s;
}

NLInputStream::~NLInputStream()
{
    close();
}

void NLInputStream::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

long NLInputStream::read(std::uint8_t* buffer, std::size_t length)
{
    static std::mutex readLock;
    std::size_t toRead = length;
    {
        std::lock_guard lock(readLock);
        if (NLHTTPRequest::isBandwidthThrottled())
        {
            std::size_t allowance = NLHTTPRequest::maxUploadReadLength();
            toRead = std::min(toRead, allowance);
            if (toRead == 0)
                toRead = 1;
            if (m_request)
                m_request->performThrottling();
        }
        NLHTTPRequest::incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(toRead));
    }
    m_lastReadLength = toRead;
    if (m_file)
    {
        std::size_t n = std::fread(buffer, 1, toRead, m_file);
        if (n == 0 && std::ferror(m_file))
            return -1;
        return static_cast<long>(n);
    }
    if (!m_data)
        return 0;
    std::size_t n = std::min(toRead, m_data->length() - m_offset);
    std::memcpy(buffer, m_data->bytes() + m_offset, n);
    m_offset += n;
    return static_cast<long>(n);
}
