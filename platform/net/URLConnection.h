#pragma once
// The platform's URL connection: HTTP and HTTPS loads over libcurl, with the delegate's callbacks
// delivered on the run loop the connection is scheduled in (the run loop of the thread that started
// it, in the default mode, unless scheduled otherwise). Redirects are decided by the delegate,
// cookies come from and go to the shared cookie store, gzip and deflate replies are decoded, and
// TLS peers are always verified (chain and host name).

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform
{

inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
// userInfo keys of a failed load's URL, as the platform names them (both hold the URL text).
inline constexpr const char* kURLErrorFailingURLErrorKey = "NSErrorFailingURLKey";
inline constexpr const char* kURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

enum URLErrorCode : long
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorBadServerResponse = -1011,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorCannotDecodeContentData = -1016,
    kURLErrorDataLengthExceedsMaximum = -1103,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

class URLConnection;

// An authentication challenge (a 401 with WWW-Authenticate, or a 407 with Proxy-Authenticate).
// The stand-in holds no credentials: the delegate either continues without one (the 401/407 reply
// is then delivered as the response) or, by cancelling or by not answering before it returns, fails
// the load with kURLErrorUserCancelledAuthentication. A connection never waits for an answer.
class URLAuthenticationChallenge : public Object
{
public:
    URLAuthenticationChallenge(std::string host, int port, std::string scheme, std::string realm,
                               Ref<URLResponse> failureResponse);

    [[nodiscard]] const std::string& host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    // "NSURLAuthenticationMethodHTTPBasic", "NSURLAuthenticationMethodHTTPDigest",
    // "NSURLAuthenticationMethodNTLM" or "NSURLAuthenticationMethodDefault".
    [[nodiscard]] const std::string& authenticationMethod() const { return m_method; }
    [[nodiscard]] const std::string& realm() const { return m_realm; }
    [[nodiscard]] int previousFailureCount() const { return 0; }
    [[nodiscard]] const Ref<URLResponse>& failureResponse() const { return m_response; }

    void continueWithoutCredential();
    void cancel();

    enum class Answer
    {
        None,
        ContinueWithoutCredential,
        Cancel
    };
    [[nodiscard]] Answer answer() const { return m_answer; }

private:
    std::string m_host;
    int m_port;
    std::string m_method;
    std::string m_realm;
    Ref<URLResponse> m_response;
    Answer m_answer = Answer::None;
};

// The delegate of a connection. Every method has a default; the connection holds its delegate
// until the load ends (retaining it when the delegate is an Object).
class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;

    // Called before the first request is sent (redirectResponse empty) and for each redirect (with
    // the 3xx response and the request that would follow it). Return the request to send (the one
    // given or another), or an empty Ref: before the first request that cancels the load; for a
    // redirect it refuses it, and the 3xx reply is then delivered as the final response.
    virtual Ref<URLRequest> willSendRequest(URLConnection& connection, const Ref<URLRequest>& request,
                                            const Ref<URLResponse>& redirectResponse)
    {
        return request;
    }
    virtual void didReceiveResponse(URLConnection& connection, const Ref<URLResponse>& response) {}
    virtual void didReceiveData(URLConnection& connection, const Data& data) {}
    virtual void didFinishLoading(URLConnection& connection) {}
    virtual void didFailWithError(URLConnection& connection, const Error& error) {}
    // Not overriding this means "does not answer challenges": the reply is delivered as it is.
    virtual void didReceiveAuthenticationChallenge(URLConnection& connection,
                                                   URLAuthenticationChallenge& challenge)
    {
        challenge.continueWithoutCredential();
    }
};

class URLConnection : public Object
{
public:
    // Starts at once in the current thread's run loop, default mode. Empty when the request has no
    // URL. When the delegate is an Object it is retained until the load ends.
    template <class D>
    static Ref<URLConnection> connectionWithRequest(const Ref<URLRequest>& request, D* delegate)
    {
        return connectionWithRequest(request, delegate, true);
    }
    template <class D>
    static Ref<URLConnection> connectionWithRequest(const Ref<URLRequest>& request, D* delegate,
                                                    bool startImmediately)
    {
        static_assert(std::is_base_of_v<URLConnectionDelegate, D>,
                      "the delegate must be a URLConnectionDelegate");
        Ref<Object> owner;
        if constexpr (std::is_base_of_v<Object, D>)
            owner = Ref<Object>(static_cast<Object*>(delegate));
        return create(request, delegate, std::move(owner), startImmediately);
    }
    // The general form: delegate is called, owner (may be empty) is held while the load runs.
    static Ref<URLConnection> create(const Ref<URLRequest>& request, URLConnectionDelegate* delegate,
                                     Ref<Object> owner, bool startImmediately);

    // Sends the request and waits on the calling thread (redirects are followed, at most
    // net::maximumRedirects()). Returns the body, or nullopt with error set on failure; response is
    // set whenever a response arrived. Nothing is delivered through any run loop, so it neither runs
    // nor holds up other connections' callbacks. A reply longer than net::maxSynchronousReplyBytes()
    // fails with kURLErrorDataLengthExceedsMaximum.
    static std::optional<Data> sendSynchronousRequest(const Ref<URLRequest>& request,
                                                      Ref<URLResponse>* response, Error* error);
    static bool canHandleRequest(const Ref<URLRequest>& request);

    // How a load ended (delivered through a run loop, or sent synchronously): its method and URL, the HTTP
    // status (0 when no response came) and, for a failure, the error's description.
    struct Outcome
    {
        std::string method;
        std::string url;
        int status = 0;
        std::string error;
    };
    // For tests and the UI driver (the host's UI script logs each outcome): hears every load that
    // ends, on the thread it ends on; cancelled loads are not heard. Empty: nobody hears.
    static void setOutcomeObserver(std::function<void(const Outcome&)> observer);
    // The loads begun and not yet ended (their replies may still be on the way to a run loop).
    [[nodiscard]] static int loadsInFlight();

    // Before start: where callbacks go. Scheduling in several modes delivers each callback once, in
    // whichever of them runs first.
    void scheduleInRunLoop(RunLoop& runLoop, std::string_view mode);
    void unscheduleFromRunLoop(RunLoop& runLoop, std::string_view mode);
    // Starts a connection made with startImmediately false (no effect when started or cancelled).
    void start();
    // Stops the load; no delegate callback follows, and the delegate is released.
    void cancel();

    [[nodiscard]] const Ref<URLRequest>& originalRequest() const;
    [[nodiscard]] Ref<URLRequest> currentRequest() const;

    ~URLConnection() override;

    struct Core;

private:
    URLConnection();
    std::shared_ptr<Core> m_core;
};

namespace net
{
// A CA certificate file (PEM) trusted in addition to the system's. Until set, the value of the
// environment variable BD_EXTRA_CA_FILE (read once) is used. "" trusts the system's only.
void setExtraCAFile(const std::string& path);
[[nodiscard]] std::string extraCAFile();
// The most a synchronous load (and a redirect or challenge reply held for the delegate's decision)
// may buffer. Default 64 MiB.
void setMaxSynchronousReplyBytes(std::size_t bytes);
[[nodiscard]] std::size_t maxSynchronousReplyBytes();
// Redirects followed for one load before it fails with kURLErrorHTTPTooManyRedirects. Default 16.
void setMaximumRedirects(int count);
[[nodiscard]] int maximumRedirects();
// The most one HTTP exchange (a request and its whole reply; each redirect is an exchange of its
// own) may take, however steadily bytes arrive, before it fails with kURLErrorTimedOut; the
// request's timeoutInterval bounds only the silence between bytes. Read when an exchange starts.
// Default 300 seconds; 0 or less: no bound.
void setLoadDeadline(double seconds);
[[nodiscard]] double loadDeadline();
// The Error for a URL error code, with the platform's description and the failing URL.
[[nodiscard]] Error urlError(long code, const URL* failingURL, const std::string& detail = {});
} // namespace net

} // namespace platform
