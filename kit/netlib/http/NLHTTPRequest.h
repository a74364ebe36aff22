#pragma once
// One request of the kit's own HTTP client: the URL and method, request headers, a body in memory
// or in a file (optionally gzip-compressed), credentials and cookies, and the response (headers,
// status, body in memory or in a file). It runs on one thread, driven by that thread's run loop,
// over the platform's HTTP message stream; consecutive requests to one server share a kept-alive
// connection through the class-wide connection pool. Delegate and queue callbacks always run on
// the main thread.

#include "kit/netlib/http/NLProgressDelegate.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessageStream.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

inline constexpr const char* NLHTTPRequestErrorDomain = "NLHTTPRequestErrorDomain";
inline constexpr const char* NLHTTPRequestRunLoopMode = "NLHTTPRequestRunLoopMode";

enum NLHTTPRequestErrorType : long
{
    NLConnectionFailureErrorType = 1,
    NLRequestTimedOutErrorType = 2,
    NLAuthenticationErrorType = 3,
    NLRequestCancelledErrorType = 4,
    NLUnableToCreateRequestErrorType = 5,
    NLInternalErrorWhileBuildingRequestType = 6,
    NLInternalErrorWhileApplyingCredentialsType = 7,
    NLFileManagementError = 8,
    NLTooMuchRedirectionErrorType = 9,
    NLUnhandledExceptionError = 10,
};

// Header fields of a request: names matched exactly (case included), insertion order kept.
using NLHeaderList = std::vector<std::pair<std::string, std::string>>;

class NLInputStream;
class NLConnectionRecord;

class NLHTTPRequest : public platform::Object
{
public:
    // ---- Creation and class settings
    static platform::Ref<NLHTTPRequest> requestWithURL(const platform::Ref<platform::URL>& url);
    [[nodiscard]] virtual bool initWithURL(const platform::Ref<platform::URL>& url);
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    // The most one exchange (a request and its whole reply; each redirect and retry is one of its
    // own) may take, however steadily bytes arrive, before it fails with NLRequestTimedOutErrorType;
    // the time-out bounds only the silence between bytes. Read when an exchange starts. Default
    // 300 seconds; 0 or less: no bound.
    static void setLoadDeadline(double seconds);
    static double loadDeadline();
    // The copy described for the client: configuration, not response or connection state.
    [[nodiscard]] virtual platform::Ref<NLHTTPRequest> copy() const;
    // An auxiliary HEAD request for the same URL that serves this one.
    [[nodiscard]] platform::Ref<NLHTTPRequest> HEADRequest();

    NLHTTPRequest();
    ~NLHTTPRequest() override;

    // ---- Request headers and body
    void addRequestHeader(const std::string& name, const std::string& value);
    [[nodiscard]] NLHeaderList requestHeaders() const;
    void setRequestHeaders(std::optional<NLHeaderList> headers);
    void setupPostBody();
    void appendPostData(const platform::Data& data);
    void appendPostDataFromFile(const std::string& path);
    virtual void buildPostBody();

    // ---- Running (on the calling thread; start() on a new thread)
    void start();
    void startAsynchronous();
    void startSynchronous();
    void cancel();
    void clearDelegatesAndCancel();

    // ---- Response
    [[nodiscard]] std::optional<platform::Data> responseData() const;
    [[nodiscard]] std::optional<std::string> responseString() const;
    [[nodiscard]] bool isResponseCompressed() const;
    [[nodiscard]] int responseStatusCode() const { return m_responseStatusCode; }
    [[nodiscard]] std::string responseStatusMessage() const;
    [[nodiscard]] std::optional<platform::HTTPHeaders> responseHeaders() const;
    // The first response header of that name (case-insensitive).
    [[nodiscard]] std::optional<std::string> responseHeader(const std::string& name) const;
    [[nodiscard]] platform::Encoding responseEncoding() const { return m_responseEncoding; }
    [[nodiscard]] std::vector<platform::Ref<platform::HTTPCookie>> responseCookies() const;
    [[nodiscard]] platform::Data rawResponseData() const;
    [[nodiscard]] std::optional<platform::Error> error() const;
    [[nodiscard]] bool complete() const { return m_complete; }
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }
    [[nodiscard]] bool isExecuting() const { return m_inProgress; }
    [[nodiscard]] bool isFinished() const { return m_complete; }
    [[nodiscard]] bool inProgress() const { return m_inProgress; }
    [[nodiscard]] bool isSynchronous() const { return m_isSynchronous; }
    // The number of the connection this request used (the record's "id"), if any.
    [[nodiscard]] std::optional<int> connectionID() const;
    [[nodiscard]] std::optional<std::uint32_t> requestID() const;
    [[nodiscard]] bool connectionCanBeReused() const { return m_connectionCanBeReused; }

    // ---- Configuration
    [[nodiscard]] platform::Ref<platform::URL> url() const;
    void setURL(const platform::Ref<platform::URL>& url);
    [[nodiscard]] platform::Ref<platform::URL> originalURL() const;
    [[nodiscard]] std::string requestMethod() const;
    void setRequestMethod(const std::string& method);
    [[nodiscard]] std::shared_ptr<platform::Data> postBody() const;
    void setPostBody(std::shared_ptr<platform::Data> body);
    [[nodiscard]] std::string postBodyFilePath() const;
    void setPostBodyFilePath(const std::string& path);
    [[nodiscard]] bool shouldStreamPostDataFromDisk() const { return m_shouldStreamPostDataFromDisk; }
    void setShouldStreamPostDataFromDisk(bool v) { m_shouldStreamPostDataFromDisk = v; }
    [[nodiscard]] bool shouldCompressRequestBody() const { return m_shouldCompressRequestBody; }
    void setShouldCompressRequestBody(bool v) { m_shouldCompressRequestBody = v; }
    [[nodiscard]] bool allowCompressedResponse() const { return m_allowCompressedResponse; }
    void setAllowCompressedResponse(bool v) { m_allowCompressedResponse = v; }
    [[nodiscard]] std::string downloadDestinationPath() const;
    void setDownloadDestinationPath(const std::string& path);
    [[nodiscard]] std::string temporaryFileDownloadPath() const;
    void setTemporaryFileDownloadPath(const std::string& path);
    [[nodiscard]] bool allowResumeForFileDownloads() const { return m_allowResumeForFileDownloads; }
    void setAllowResumeForFileDownloads(bool v) { m_allowResumeForFileDownloads = v; }
    [[nodiscard]] double timeOutSeconds() const { return m_timeOutSeconds; }
    void setTimeOutSeconds(double s) { m_timeOutSeconds = s; }
    [[nodiscard]] int numberOfTimesToRetryOnTimeout() const { return m_numberOfTimesToRetryOnTimeout; }
    void setNumberOfTimesToRetryOnTimeout(int n) { m_numberOfTimesToRetryOnTimeout = n; }
    [[nodiscard]] int retryCount() const { return m_retryCount; }
    [[nodiscard]] bool shouldRedirect() const { return m_shouldRedirect; }
    void setShouldRedirect(bool v) { m_shouldRedirect = v; }
    [[nodiscard]] bool shouldUseRFC2616RedirectBehaviour() const
    {
        return m_shouldUseRFC2616RedirectBehaviour;
    }
    void setShouldUseRFC2616RedirectBehaviour(bool v) { m_shouldUseRFC2616RedirectBehaviour = v; }
    [[nodiscard]] int redirectCount() const { return m_redirectCount; }
    [[nodiscard]] bool validatesSecureCertificate() const { return m_validatesSecureCertificate; }
    // Off only in tests: it turns off chain validation, never the host-name check.
    void setValidatesSecureCertificate(bool v) { m_validatesSecureCertificate = v; }
    [[nodiscard]] bool useHTTPVersionOne() const { return m_useHTTPVersionOne; }
    void setUseHTTPVersionOne(bool v) { m_useHTTPVersionOne = v; }
    [[nodiscard]] bool shouldAttemptPersistentConnection() const
    {
        return m_shouldAttemptPersistentConnection;
    }
    void setShouldAttemptPersistentConnection(bool v) { m_shouldAttemptPersistentConnection = v; }
    [[nodiscard]] double persistentConnectionTimeoutSeconds() const
    {
        return m_persistentConnectionTimeoutSeconds;
    }
    void setPersistentConnectionTimeoutSeconds(double s) { m_persistentConnectionTimeoutSeconds = s; }
    [[nodiscard]] std::string runLoopMode() const;
    void setRunLoopMode(const std::string& mode);
    [[nodiscard]] platform::Encoding defaultResponseEncoding() const { return m_defaultResponseEncoding; }
    void setDefaultResponseEncoding(platform::Encoding e) { m_defaultResponseEncoding = e; }
    [[nodiscard]] bool showAccurateProgress() const { return m_showAccurateProgress; }
    void setShowAccurateProgress(bool v) { m_showAccurateProgress = v; }
    [[nodiscard]] bool shouldResetUploadProgress() const { return m_shouldResetUploadProgress; }
    void setShouldResetUploadProgress(bool v) { m_shouldResetUploadProgress = v; }
    [[nodiscard]] bool shouldResetDownloadProgress() const { return m_shouldResetDownloadProgress; }
    void setShouldResetDownloadProgress(bool v) { m_shouldResetDownloadProgress = v; }

    // Credentials and cookies
    void setUsername(const std::string& v);
    void setPassword(const std::string& v);
    void setDomain(const std::string& v);
    [[nodiscard]] std::string username() const;
    [[nodiscard]] std::string password() const;
    [[nodiscard]] std::string domain() const;
    [[nodiscard]] bool useCookiePersistence() const { return m_useCookiePersistence; }
    void setUseCookiePersistence(bool v) { m_useCookiePersistence = v; }
    [[nodiscard]] bool useSessionPersistence() const { return m_useSessionPersistence; }
    void setUseSessionPersistence(bool v) { m_useSessionPersistence = v; }
    [[nodiscard]] bool useKeychainPersistence() const { return m_useKeychainPersistence; }
    void setUseKeychainPersistence(bool v) { m_useKeychainPersistence = v; }
    [[nodiscard]] bool shouldPresentCredentialsBeforeChallenge() const
    {
        return m_shouldPresentCredentialsBeforeChallenge;
    }
    void setShouldPresentCredentialsBeforeChallenge(bool v) { m_shouldPresentCredentialsBeforeChallenge = v; }
    [[nodiscard]] std::vector<platform::Ref<platform::HTTPCookie>> requestCookies() const;
    void setRequestCookies(std::vector<platform::Ref<platform::HTTPCookie>> cookies);
    void setProxyHost(const std::string& host);
    void setProxyPort(int port);
    [[nodiscard]] std::string proxyHost() const;
    // Kept and copied; of the credential properties only the user name, password, domain, realm,
    // proxy host and port take part in sending. The configuration-script URL is never fetched.
    void setProxyUsername(const std::string& v);
    void setProxyPassword(const std::string& v);
    void setProxyDomain(const std::string& v);
    [[nodiscard]] std::string proxyUsername() const;
    [[nodiscard]] std::string proxyPassword() const;
    [[nodiscard]] std::string proxyDomain() const;
    void setAuthenticationRealm(const std::optional<std::string>& v);
    void setProxyAuthenticationRealm(const std::optional<std::string>& v);
    void setAuthenticationScheme(const std::optional<std::string>& v);
    void setProxyAuthenticationScheme(const std::optional<std::string>& v);
    [[nodiscard]] std::optional<std::string> authenticationRealm() const;
    [[nodiscard]] std::optional<std::string> proxyAuthenticationRealm() const;
    [[nodiscard]] std::optional<std::string> authenticationScheme() const;
    [[nodiscard]] std::optional<std::string> proxyAuthenticationScheme() const;
    void setPACurl(const platform::Ref<platform::URL>& url);
    [[nodiscard]] platform::Ref<platform::URL> PACurl() const;
    [[nodiscard]] int proxyPort() const { return m_proxyPort; }
    [[nodiscard]] int authenticationNeeded() const { return m_authenticationNeeded; }

    // Callbacks: delegates are not retained; their owners clear them or outlive the request.
    void setDelegate(NLHTTPRequestDelegate* d);
    [[nodiscard]] NLHTTPRequestDelegate* delegate() const { return m_delegate; }
    void setQueue(NLRequestQueueDelegate* q);
    [[nodiscard]] NLRequestQueueDelegate* queue() const { return m_queue; }
    void setUploadProgressDelegate(NLProgressDelegate* d);
    void setDownloadProgressDelegate(NLProgressDelegate* d);
    [[nodiscard]] NLProgressDelegate* uploadProgressDelegate() const { return m_uploadProgressDelegate; }
    [[nodiscard]] NLProgressDelegate* downloadProgressDelegate() const { return m_downloadProgressDelegate; }
    // Which delegate method each event sends (nullopt sends none).
    [[nodiscard]] std::optional<NLSelector> didStartSelector() const { return m_didStartSelector; }
    [[nodiscard]] std::optional<NLSelector> didFinishSelector() const { return m_didFinishSelector; }
    [[nodiscard]] std::optional<NLSelector> didFailSelector() const { return m_didFailSelector; }
    void setDidStartSelector(std::optional<NLSelector> s) { m_didStartSelector = s; }
    void setDidReceiveResponseHeadersSelector(std::optional<NLSelector> s)
    {
        m_didReceiveResponseHeadersSelector = s;
    }
    void setDidFinishSelector(std::optional<NLSelector> s) { m_didFinishSelector = s; }
    void setDidFailSelector(std::optional<NLSelector> s) { m_didFailSelector = s; }
    void setDidReceiveDataSelector(std::optional<NLSelector> s) { m_didReceiveDataSelector = s; }
    [[nodiscard]] NLHTTPRequest* mainRequest() const { return m_mainRequest; }
    [[nodiscard]] const platform::Dictionary& userInfo() const { return m_userInfo; }
    void setUserInfo(platform::Dictionary info) { m_userInfo = std::move(info); }
    [[nodiscard]] int queuePriority() const { return m_queuePriority; }
    void setQueuePriority(int p) { m_queuePriority = p; }
    void addDependency(const platform::Ref<NLHTTPRequest>& other);
    [[nodiscard]] const std::vector<platform::Ref<NLHTTPRequest>>& dependencies() const
    {
        return m_dependencies;
    }
    // Told when the request ends (or is skipped) as an operation: the queue's hook.
    void setFinishObserver(std::function<void()> observer);

    // ---- Progress counters
    [[nodiscard]] std::uint64_t contentLength() const { return m_contentLength; }
    [[nodiscard]] std::uint64_t partialDownloadSize() const { return m_partialDownloadSize; }
    [[nodiscard]] std::uint64_t postLength() const { return m_postLength; }
    [[nodiscard]] std::uint64_t totalBytesRead() const { return m_totalBytesRead; }
    [[nodiscard]] std::uint64_t totalBytesSent() const { return m_totalBytesSent; }
    [[nodiscard]] std::uint64_t uploadBufferSize() const { return m_uploadBufferSize; }
    // Body bytes the stream has handed to the socket right now (the status timer samples it).
    [[nodiscard]] std::uint64_t streamBytesWritten() const;

    // ---- Progress, bandwidth, compression (class-wide)
    static void updateProgressIndicator(NLProgressDelegate* indicator, std::uint64_t progress,
                                        std::uint64_t total);
    void updateProgressIndicators();
    void updateUploadProgress();
    void updateDownloadProgress();
    void removeUploadProgressSoFar();
    void incrementUploadSizeBy(std::int64_t amount);
    void incrementDownloadSizeBy(std::int64_t amount);

    static void setMaxBandwidthPerSecond(std::uint32_t bytes);
    static std::uint32_t maxBandwidthPerSecond();
    static void throttleBandwidthForWWANUsingLimit(std::uint32_t limit);
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static bool isNetworkReachableViaWWAN() { return false; }
    // The client has no reachability source of its own: these three do nothing, so the
    // mobile-network rule never switches throttling on.
    static void registerForNetworkReachabilityNotifications() {}
    static void unsubscribeFromNetworkReachabilityNotifications() {}
    static void reachabilityChanged(const platform::Object* /*note*/) {}
    static bool isBandwidthThrottled();
    static void incrementBandwidthUsedInLastSecond(std::uint32_t bytes);
    static std::uint32_t averageBandwidthUsedPerSecond();
    static void measureBandwidthUsage();
    // Closes the measurement window now: the second's count joins the last five seconds' samples
    // and a new window of one second starts. Takes the bandwidth lock (measureBandwidthUsage
    // records through the same step inside its own hold).
    static void recordBandwidthUsage();
    static std::uint32_t maxUploadReadLength();
    // Clock seconds until which throttled transfers pause (nullopt: none).
    static std::optional<double> throttleWakeUpTime();
    static std::uint32_t bandwidthUsedInLastSecond();
    static std::vector<std::uint32_t> bandwidthUsageSamples();
    // Forgets all measurements (tests).
    static void resetBandwidthMeasurement();
    void performThrottling();

    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
    // The proxies a proxy auto-configuration script gives for the URL. The client runs no such
    // scripts: a script that cannot be read gives no proxy (an empty list), one that can is
    // reported as an unavailable proxy list (nothing).
    static std::optional<std::vector<std::string>>
    proxiesForURL(const platform::Ref<platform::URL>& url, const platform::Ref<platform::URL>& pacScript);
    static std::optional<std::string> defaultUserAgentString();
    static std::string base64forData(const platform::Data& data);

    // ---- Headers, credentials, cookies (class-wide stores)
    void buildRequestHeaders();
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);
    void addBasicAuthenticationHeaderWithUsername(const std::string& username, const std::string& password)
    {
        addBasicAuthenticationHeader(username, password);
    }
    [[nodiscard]] bool haveBuiltRequestHeaders() const { return m_haveBuiltRequestHeaders; }
    static std::vector<platform::Ref<platform::HTTPCookie>> sessionCookies();
    static void setSessionCookies(std::vector<platform::Ref<platform::HTTPCookie>> cookies);
    static void addSessionCookie(const platform::Ref<platform::HTTPCookie>& cookie);
    static void clearSession();
    struct SessionCredentials
    {
        std::shared_ptr<const std::pair<std::string, std::string>> credentials; // user name, password
        platform::Ref<platform::URL> url;
        std::string authenticationScheme = "Basic";
        std::optional<std::string> authenticationRealm;
    };
    static std::vector<SessionCredentials> sessionCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry);
    static void removeAuthenticationCredentialsFromSessionStore(
        const std::shared_ptr<const std::pair<std::string, std::string>>& credentials);
    [[nodiscard]] std::optional<SessionCredentials> findSessionAuthenticationCredentials() const;
    // Proxy entries come only from callers: the client stores none itself. clearSession keeps them.
    struct SessionProxyCredentials
    {
        std::shared_ptr<const std::pair<std::string, std::string>> credentials; // user name, password
        std::string host;
        int port = 0;
    };
    static std::vector<SessionProxyCredentials> sessionProxyCredentialsStore();
    // Replaces the entry holding the same credentials object, else appends.
    static void storeProxyAuthenticationCredentialsInSessionStore(const SessionProxyCredentials& entry);
    // Removes the first entry holding that very credentials object (not equal content).
    static void removeProxyAuthenticationCredentialsFromSessionStore(
        const std::shared_ptr<const std::pair<std::string, std::string>>& credentials);
    // The first entry for this request's proxy host and port.
    [[nodiscard]] std::optional<SessionProxyCredentials> findSessionProxyAuthenticationCredentials() const;

    // Default credentials of protection spaces, for the process (kept in memory only, never on
    // disk). A proxy's space is the HTTP proxy type: the protocol of a lookup is not used.
    struct URLCredential
    {
        std::string user;
        std::string password;
        bool operator==(const URLCredential&) const = default;
    };
    static void saveCredentials(const URLCredential& credential, const std::string& host, int port,
                                const std::string& protocol, const std::string& realm);
    static void saveCredentialsForProxy(const URLCredential& credential, const std::string& host, int port,
                                        const std::string& realm);
    [[nodiscard]] static std::optional<URLCredential> savedCredentialsForHost(const std::string& host,
                                                                              int port,
                                                                              const std::string& protocol,
                                                                              const std::string& realm);
    [[nodiscard]] static std::optional<URLCredential> savedCredentialsForProxy(const std::string& host,
                                                                               int port,
                                                                               const std::string& protocol,
                                                                               const std::string& realm);
    static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::string& realm);
    static void removeCredentialsForProxy(const std::string& host, int port, const std::string& realm);

    // ---- Connection pool (class-wide)
    static void expirePersistentConnections();
    // Records in the pool right now (tests).
    static std::size_t persistentConnectionCount();

    // ---- Lifecycle callbacks (subclasses may override and call these)
    virtual void requestStarted();
    virtual void requestReceivedResponseHeaders();
    virtual void requestFinished();
    virtual void failWithError(const std::optional<platform::Error>& error);
    // The size of the file at path; nothing, with the request failed for the reason, when the
    // file's attributes cannot be read.
    std::optional<std::uint64_t> fileSizeOrFail(const std::string& path);

    // The most bytes a gzip response may inflate to in memory, and the most a download may write to
    // its file, inflated or not (defaults 64 MiB each). Past either the request fails; a download
    // leaves no file behind.
    static void setMaxInflatedSize(std::uint64_t memoryBytes, std::uint64_t fileBytes);
    static std::uint64_t maxInflatedMemorySize();
    static std::uint64_t maxInflatedFileSize();

    static platform::Error errorWithCode(long code, const std::string& description);

protected:
    // A fresh, uninitialised request of the receiver's class (copy and HEADRequest make theirs so).
    [[nodiscard]] virtual platform::Ref<NLHTTPRequest> makeRequestOfSameClass() const;
    // Form requests build their body here.
    bool m_haveBuiltPostBody = false;
    void failInternally(long code, const std::string& message);
    std::atomic<bool> m_cancelled{false};
    mutable std::recursive_mutex m_cancelledLock;

private:
    friend class NLInputStream;
    void main();
    void startRequest();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    void handleNetworkEvent(platform::net::HTTPMessageStream::Event event);
    void handleBytesAvailable();
    void handleStreamComplete();
    // Inflates a gzip body kept in memory once it is complete; the failure when it cannot be.
    std::optional<platform::Error> inflateResponseBody();
    // The most room taken ahead for a body, whatever length it announces.
    static constexpr std::uint64_t kMaxReservedBody = 4ull << 20;
    void handleStreamError();
    void updateStatus();
    void checkRequestStatus();
    bool shouldTimeOut();
    [[nodiscard]] bool isPastLoadDeadline() const;
    // Closes and removes a download's partial file (also one kept for resuming).
    void abandonDownloadFile();
    void markAsFinished();
    void readResponseHeaders();
    void performRedirect();
    bool retryUsingNewConnection();
    bool mayResend() const;
    void cancelLoad();
    void removePostDataFile();
    void removeTemporaryDownloadFile();
    void performOnMain(std::function<void()> fn);
    void sendDelegate(std::optional<NLSelector> selector, NLSelector queueSelector);
    void spinUntilComplete();
    void wakeRunningThread();
    void chooseConnection(const platform::Ref<platform::net::HTTPMessageStream>& stream);
    void releaseConnectionAfterUse();
    void dropConnectionFromPool();
    bool sameOriginAsCredentials() const;
    void writeDownloadBytes(const std::uint8_t* bytes, std::size_t n);

    // A property read or written under the properties' lock (set on the caller's thread, read on
    // the request's).
    template <class T> [[nodiscard]] T lockedGet(const T& field) const
    {
        std::lock_guard lock(m_propsMutex);
        return field;
    }
    template <class T, class V> void lockedSet(T& field, V&& value)
    {
        std::lock_guard lock(m_propsMutex);
        field = std::forward<V>(value);
    }

    mutable std::mutex m_propsMutex;
    platform::Ref<platform::URL> m_url;
    platform::Ref<platform::URL> m_originalURL;
    platform::Ref<platform::URL> m_credentialsOrigin;
    std::string m_requestMethod = "GET";
    std::shared_ptr<platform::Data> m_postBody;
    std::shared_ptr<platform::Data> m_compressedPostBody;
    bool m_shouldStreamPostDataFromDisk = false;
    std::string m_postBodyFilePath;
    std::string m_compressedPostBodyFilePath;
    bool m_didCreateTemporaryPostDataFile = false;
    std::FILE* m_postBodyWriteStream = nullptr;
    std::optional<NLHeaderList> m_requestHeaders;
    bool m_haveBuiltRequestHeaders = false;
    std::optional<platform::HTTPHeaders> m_responseHeaders;
    std::vector<platform::Ref<platform::HTTPCookie>> m_requestCookies;
    std::vector<platform::Ref<platform::HTTPCookie>> m_responseCookies;
    bool m_useCookiePersistence = true;
    bool m_useKeychainPersistence = false;
    bool m_useSessionPersistence = true;
    bool m_allowCompressedResponse = true;
    bool m_shouldCompressRequestBody = false;
    std::string m_downloadDestinationPath;
    std::string m_temporaryFileDownloadPath;
    std::FILE* m_fileDownloadOutputStream = nullptr;
    std::atomic<bool> m_complete{false};
    std::optional<platform::Error> m_error;
    std::string m_username, m_password, m_domain;
    NLHTTPRequestDelegate* m_delegate = nullptr;
    NLRequestQueueDelegate* m_queue = nullptr;
    NLProgressDelegate* m_uploadProgressDelegate = nullptr;
    NLProgressDelegate* m_downloadProgressDelegate = nullptr;
    platform::Data m_rawResponseData;
    // The inflated body of a gzip response, made once when the response completes.
    std::optional<platform::Data> m_inflatedResponseData;
    platform::Ref<platform::net::HTTPMessageStream> m_readStream;
    std::shared_ptr<NLInputStream> m_postBodyReadStream;
    int m_responseStatusCode = 0;
    std::string m_responseStatusMessage;
    std::atomic<std::uint64_t> m_contentLength{0}, m_partialDownloadSize{0}, m_postLength{0},
        m_totalBytesRead{0}, m_totalBytesSent{0};
    std::uint64_t m_lastBytesRead = 0, m_lastBytesSent = 0;
    std::optional<NLSelector> m_didStartSelector = NLSelector::RequestStarted;
    std::optional<NLSelector> m_didReceiveResponseHeadersSelector =
        NLSelector::RequestReceivedResponseHeaders;
    std::optional<NLSelector> m_didFinishSelector = NLSelector::RequestFinished;
    std::optional<NLSelector> m_didFailSelector = NLSelector::RequestFailed;
    std::optional<NLSelector> m_didReceiveDataSelector = NLSelector::RequestDidReceiveData;
    std::optional<double> m_lastActivityTime;
    std::optional<double> m_exchangeStartedAt;
    double m_exchangeDeadline = 0;
    std::atomic<double> m_timeOutSeconds{10.0};
    bool m_shouldResetUploadProgress = true;
    bool m_shouldResetDownloadProgress = true;
    NLHTTPRequest* m_mainRequest = nullptr;
    bool m_showAccurateProgress = true;
    bool m_updatedProgress = false;
    std::uint64_t m_uploadBufferSize = 0;
    platform::Encoding m_defaultResponseEncoding = platform::Encoding::ISOLatin1;
    platform::Encoding m_responseEncoding = platform::Encoding::ISOLatin1;
    bool m_allowResumeForFileDownloads = false;
    platform::Dictionary m_userInfo;
    bool m_useHTTPVersionOne = false;
    bool m_shouldRedirect = true;
    bool m_needsRedirect = false;
    int m_redirectCount = 0;
    bool m_validatesSecureCertificate = true;
    std::string m_proxyHost;
    std::string m_proxyUsername, m_proxyPassword, m_proxyDomain;
    std::optional<std::string> m_authenticationRealm, m_proxyAuthenticationRealm;
    std::optional<std::string> m_authenticationScheme, m_proxyAuthenticationScheme;
    platform::Ref<platform::URL> m_PACurl;
    int m_proxyPort = 0;
    int m_authenticationNeeded = 0;
    bool m_shouldPresentCredentialsBeforeChallenge = true;
    std::atomic<bool> m_isSynchronous{false}, m_inProgress{false};
    bool m_readStreamIsScheduled = false;
    int m_numberOfTimesToRetryOnTimeout = 0;
    int m_retryCount = 0;
    bool m_shouldAttemptPersistentConnection = true;
    std::atomic<double> m_persistentConnectionTimeoutSeconds{60.0};
    bool m_connectionCanBeReused = false;
    std::shared_ptr<NLConnectionRecord> m_connectionInfo;
    platform::Ref<platform::Timer> m_statusTimer;
    bool m_shouldUseRFC2616RedirectBehaviour = false;
    bool m_downloadComplete = false;
    std::optional<std::uint32_t> m_requestID;
    std::string m_runLoopMode{platform::kDefaultRunLoopMode};
    bool m_haveExaminedHeaders = false;
    std::uint64_t m_downloadedToFile = 0;
    int m_queuePriority = 0;
    std::vector<platform::Ref<NLHTTPRequest>> m_dependencies;
    std::function<void()> m_finishObserver;
    bool m_finishAnnounced = false;
    // The thread a start() made for this request; see wakeRunningThread().
    platform::Ref<platform::Thread> m_runningThread;
    std::optional<platform::Error> m_pendingFileError;
    // The thread that runs the request: set by it as it starts, read by cancel() on any thread.
    std::atomic<std::thread::id> m_ownerThread{};
    platform::Ref<platform::net::HTTPMessageStream> m_previousStreamToClose;
    int m_spinDepth = 0;
};

// Percent escapes for cookie values (UTF-8).
std::string encodedCookieValue(const std::string& value);
// Removes percent escapes; a "+" stays a "+" (it is not form encoding).
std::string decodedCookieValue(const std::string& value);
