// The life of a request: its creation and copies, the delegate and queue callbacks, cancellation
// and clean-up, starting and running it on its thread, the status timer that times it out, and the
// class methods that serve every part (proxies, MIME types, the user agent, cookie values). The
// class's other concerns are in the NLHTTPRequest*.cpp files beside this one; the state they share
// is in NLHTTPRequestInternal.h.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "kit/netlib/http/NLInputStream.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/net/SocketStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

namespace
{

// Serves the request's delegate and the queue's alike. A selector without a case here is ignored.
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

} // namespace

namespace nl::detail
{

Globals& g()
{
    // A function-local static is created exactly once, even when several threads arrive here first
    // together.
    static Globals* globals = new Globals(); // never destroyed: threads may outlive static teardown
    return *globals;
}

// Idle times, deadlines and connection expiry are compared with one another's readings, so they
// must all come from this one clock.
double now()
{
    return platform::clock().now();
}

Error makeError(long code, const std::string& description, const std::optional<Error>& underlying)
{
    Error e(NLHTTPRequestErrorDomain, code, description);
    // The underlying error is stored flattened, as a dictionary of its domain, code and
    // description, not as an Error.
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

// Takes the error number as an argument so that the caller can save errno before another call
// changes it.
Error posixFileError(int err, const std::string& path)
{
    return Error(net::kPOSIXErrorDomain, err, std::string(std::strerror(err)) + ": " + path);
}

} // namespace nl::detail

// ---------------------------------------------------------------- creation

NLHTTPRequest::NLHTTPRequest() = default;

NLHTTPRequest::~NLHTTPRequest()
{
    if (m_statusTimer)
        m_statusTimer->invalidate();
    // cancelLoad() keeps the temporary body file while authentication is pending; zero here lets
    // it be deleted.
    m_authenticationNeeded = 0;
    cancelLoad();
    if (m_postBodyWriteStream)
        std::fclose(m_postBodyWriteStream);
    // The body stream was given a pointer to this request and is reference-counted, so it may
    // outlive the request; the link is cut first.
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

// Second step of creation: an object from makeRequestOfSameClass() still needs this call before
// use.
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
    // The default is read at this moment, so changing it later affects only requests initialised
    // afterwards.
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

// In seconds, for one whole exchange; zero or less turns the limit off. startRequest() reads it
// anew each time, so a change also reaches existing requests at their next exchange.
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

// Carries over the settings and the prepared body, not the state of a run: the error, the
// response, the progress counts and the queue stay behind. The lock guards the fields being read
// here; nobody else knows the new object yet.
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
    // Goes with the body copied above: without the flag the copy would build its body again.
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
    // This link changes how the HEAD request behaves: main() builds no body for it, sendDelegate()
    // stays silent, and failWithError() reports through the main request.
    head->m_mainRequest = this;
    return head;
}

// ---------------------------------------------------------------- callbacks

void NLHTTPRequest::performOnMain(std::function<void()> fn)
{
    // On the main thread the function has run when this returns; from elsewhere it is queued and
    // not waited for. Waiting would block both threads, since startRequest() calls this with
    // m_cancelledLock held and the queued callback takes the same lock.
    if (platform::RunLoop::isMainThread())
        fn();
    else
        platform::performOnMainThread(std::move(fn), false);
}

void NLHTTPRequest::sendDelegate(std::optional<NLSelector> selector, NLSelector queueSelector)
{
    // A failed request announces nothing more here, since failWithError() does its own reporting,
    // and a HEAD request leaves the talking to its main request.
    if (error() || m_mainRequest)
        return;
    Ref<NLHTTPRequest> self(this);
    performOnMain(
        [self, selector, queueSelector]
        {
            NLHTTPRequestDelegate* d;
            NLRequestQueueDelegate* q;
            {
                // The delegates are read when the call is delivered, not when it is queued, so
                // clearDelegatesAndCancel() also silences calls still waiting in the main loop.
                std::lock_guard lock(self->m_cancelledLock);
                d = self->m_delegate;
                q = self->m_queue;
            }
            // The delegate gets the selector chosen for this request, or nothing when there is
            // none; the queue gets the fixed one either way.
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

// The first error wins: a later call still marks the request complete and may let go of its
// connection, but it records and reports nothing. cancel() calls this with m_cancelledLock held,
// so that lock has to be recursive.
void NLHTTPRequest::failWithError(const std::optional<Error>& theError)
{
    std::lock_guard lock(m_cancelledLock);
    m_complete = true;
    // The stream belongs to the thread that runs the request, so another thread must not destroy
    // it here; checkRequestStatus() does so on the owner's next tick. A default thread id means
    // that no thread owns the request yet.
    const bool ownerThread =
        m_ownerThread.load() == std::thread::id() || m_ownerThread.load() == std::this_thread::get_id();
    // These two errors are about the reply, not the connection, so the connection is not dropped
    // for them.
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
        // The idle life of a reusable connection counts from the end of the request: with the
        // default of 60, it expires 60 seconds from now.
        if (m_connectionInfo)
            m_connectionInfo->expires = now() + m_persistentConnectionTimeoutSeconds;
    }
    if (m_cancelled || error())
        return;
    {
        std::lock_guard props(m_propsMutex);
        m_error = theError;
    }
    // A HEAD request's failure is also its main request's: the error is stored in both, and the
    // main request's delegate and queue hear of it.
    NLHTTPRequest* reporter = m_mainRequest ? m_mainRequest : this;
    if (m_mainRequest)
    {
        std::lock_guard props(m_mainRequest->m_propsMutex);
        m_mainRequest->m_error = theError;
    }
    if (theError)
    {
        // Both requests are held until the callback has run, which may be after everyone else has
        // let go of them.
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
    // On the main thread the delegate has already been told; from another thread its call may
    // still be waiting in the main loop.
    markAsFinished();
    if (m_mainRequest)
        m_mainRequest->markAsFinished();
}

// Can be reached more than once for the same request, for example from the failure and again from
// the cancellation's wake-up, so every step has to bear repeating.
void NLHTTPRequest::markAsFinished()
{
    std::function<void()> observer;
    {
        std::lock_guard lock(m_cancelledLock);
        m_inProgress = false;
        if (!m_finishAnnounced)
        {
            m_finishAnnounced = true;
            // Copied under the lock and called after this block gives it up, once per request at
            // most.
            observer = m_finishObserver;
        }
    }
    if (observer)
        observer();
    // The status timer sits in the owner thread's run loop, so other threads leave it to that
    // thread.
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
        // A request that has already ended gets no late cancellation error.
        if (m_cancelled || m_complete)
            return;
        // Must come before m_cancelled is set: failWithError() records and reports nothing once
        // that flag is true.
        failWithError(makeError(NLRequestCancelledErrorType, "The request was cancelled"));
        m_complete = true;
        // Called from another thread, the stream is left alone here and is torn down by the owner,
        // after the wake-up below or at its next timer tick.
        if (m_ownerThread.load() == std::thread::id() || m_ownerThread.load() == std::this_thread::get_id())
            cancelLoad();
        m_cancelled = true;
    }
    wakeRunningThread();
}

void NLHTTPRequest::clearDelegatesAndCancel()
{
    {
        // The delegates go first, so that the cancellation's own failure reaches nobody, nor do
        // callbacks queued earlier.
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
        // startAsynchronous() clears m_runningThread under this lock when the thread ends, so it
        // is copied here and used afterwards.
        std::lock_guard lock(m_cancelledLock);
        thread = m_runningThread;
    }
    // The running thread needs no waking: cancel() has already dropped the load there.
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

// Drops the stream and whatever was received, headers included. It sets neither an error nor
// m_complete; callers do that themselves.
void NLHTTPRequest::cancelLoad()
{
    std::lock_guard lock(m_cancelledLock);
    destroyReadStream();
    if (m_postBodyReadStream)
        m_postBodyReadStream->close();
    bool hadRaw;
    {
        std::lock_guard props(m_propsMutex);
        // Remembered before the data is emptied: a response held in memory means that there is no
        // download file to deal with.
        hadRaw = !m_rawResponseData.empty();
        m_rawResponseData = Data();
        m_inflatedResponseData.reset();
    }
    if (!hadRaw && !temporaryFileDownloadPath().empty())
    {
        if (m_fileDownloadOutputStream)
        {
            // Closing first puts the buffered bytes on disk, which matters when the file is kept
            // for a later resume.
            std::fclose(m_fileDownloadOutputStream);
            m_fileDownloadOutputStream = nullptr;
        }
        if (!m_allowResumeForFileDownloads)
            removeTemporaryDownloadFile();
    }
    // While authentication is pending the body will be needed again, so its temporary file stays.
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
    // Covers the plain and the compressed body file. Each path is forgotten even if its file could
    // not be deleted, so it is not tried again.
    for (std::string* path : {&m_postBodyFilePath, &m_compressedPostBodyFilePath})
    {
        if (path->empty())
            continue;
        // A file that is already gone counts as deleted.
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
        // Saved at once, because building the message may change errno.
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
    // Held until m_runningThread is assigned. The new thread takes the same lock before clearing
    // that field, so even a run that ends at once cannot clear it first and then have a finished
    // thread stored over it.
    std::lock_guard lock(m_cancelledLock);
    m_runningThread = platform::Thread::detachNew([self] { self->startAsynchronous(); }, "NLHTTPRequest");
}

void NLHTTPRequest::startAsynchronous()
{
    // A callback may drop the last outside reference while the request is still running.
    Ref<NLHTTPRequest> keep(this);
    m_inProgress = true;
    // From here on the stream and the status timer are this thread's to touch.
    m_ownerThread.store(std::this_thread::get_id());
    try
    {
        // Covers a request cancelled between start() and this point: it only announces its end.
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
        // An exception becomes an ordinary failure, with its name as the description and its
        // reason in userInfo, so it does not leave the thread's function.
        Error underlying(NLHTTPRequestErrorDomain, NLUnhandledExceptionError);
        Error err = makeError(NLUnhandledExceptionError, e.name(), underlying);
        err.userInfo.set("NSLocalizedFailureReason", e.reason());
        failWithError(err);
    }
    std::lock_guard lock(m_cancelledLock);
    // This method can also be called directly on a thread that serves others; the TLS state is
    // released only when start() created the thread for this request.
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
    // Waiting in a separate run loop mode keeps the default mode's sources on the caller's thread
    // from firing in the middle of this call.
    setRunLoopMode(NLHTTPRequestRunLoopMode);
    m_inProgress = true;
    m_ownerThread.store(std::this_thread::get_id());
    try
    {
        if (!m_cancelled && !m_complete)
        {
            // Makes startRequest() wait for the end even on the main thread, where it might
            // otherwise return at once.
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
    // An error from before the start, such as a missing form file, ends the request before
    // anything is sent.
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
    // The body comes before the headers because building it can set the method and Content-Type,
    // as NLFormDataRequest does. A HEAD request has no body.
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

// Runs one exchange, and runs again for a retry, so everything that belongs to a single exchange
// is reset here. Unless the main run loop can drive the request, it returns only when the request
// is complete.
void NLHTTPRequest::startRequest()
{
    // A lock that can be released early: it must be free before the wait at the end, or cancel()
    // from another thread would block until the request was over.
    std::unique_lock lock(m_cancelledLock);
    if (m_cancelled)
        return;
    requestStarted();

    m_downloadComplete = false;
    m_complete = false;
    m_totalBytesRead = 0;
    m_lastBytesRead = 0;
    // Later exchanges after a redirect keep the URL that was first asked for.
    if (m_redirectCount == 0)
    {
        std::lock_guard props(m_propsMutex);
        m_originalURL = m_url;
    }
    // Has to run before the count below is set to zero, since it is about the bytes sent in the
    // previous exchange.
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
    // Each exchange gets a new body stream, so a resend reads the body from its beginning.
    m_postBodyReadStream.reset();
    struct stat st
    {
    };
    if (m_shouldStreamPostDataFromDisk && !m_postBodyFilePath.empty() &&
        ::stat(m_postBodyFilePath.c_str(), &st) == 0)
    {
        // The compressed copy is preferred if it is there; failing that, the plain file is sent.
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

    // A throttled stream is left unscheduled until the wake-up time, and shouldTimeOut() does not
    // count an unscheduled stream as idle.
    std::optional<double> wake = throttleWakeUpTime();
    if (!m_readStreamIsScheduled && (!wake || *wake <= now()))
        scheduleReadStream();

    // A plain pointer, because the request already holds the stream and a counted one would keep
    // both alive forever. The client must therefore be removed before the stream is let go, as the
    // retry in checkRequestStatus() does.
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
        // Read before destroyReadStream() gives up the stream.
        Error streamError = stream->error();
        // Keeps failWithError() from extending the life of a connection that never opened.
        m_connectionCanBeReused = false;
        destroyReadStream();
        lock.unlock();
        // An error in the HTTP stream's own domain means that the request could not be put
        // together; any other is a connection failure and is attached as the underlying error.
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
            // With accurate progress a body of 5000 bytes adds 5000 to the total; without it each
            // request counts as 1, whatever its size.
            incrementUploadSizeBy(m_showAccurateProgress ? static_cast<std::int64_t>(m_postLength.load())
                                                         : 1);
            updateProgressIndicator(m_uploadProgressDelegate, 0, 1);
        }
        // A resumed download keeps the progress it already shows.
        if (m_shouldResetDownloadProgress && m_partialDownloadSize == 0)
            updateProgressIndicator(m_downloadProgressDelegate, 0, 1);
    }

    // Two clocks start here: the activity time, which traffic moves forward, and the start of the
    // exchange, which stays fixed. A retry restarts both.
    m_lastActivityTime = now();
    m_exchangeStartedAt = *m_lastActivityTime;
    m_exchangeDeadline = loadDeadline();
    if (m_statusTimer)
        m_statusTimer->invalidate();
    Ref<NLHTTPRequest> keep(this);
    // The timer holds the request and the request holds the timer, so the request lives until the
    // timer is invalidated; each way of ending must do that. Ticks come every 0.25 s, so a
    // time-out is noticed up to that much late.
    m_statusTimer = platform::Timer::timer(0.25, true, [keep](platform::Timer&) { keep->updateStatus(); });
    platform::RunLoop::current().addTimer(m_statusTimer, runLoopMode());

    // Here the application's main loop already runs the mode that the timer uses and drives the
    // request, so waiting would only block it.
    if (platform::RunLoop::isMainThread() && !m_isSynchronous &&
        runLoopMode() == platform::kDefaultRunLoopMode)
        return;
    spinUntilComplete();
}

void NLHTTPRequest::spinUntilComplete()
{
    // Waits can nest: a retry starts inside the timer callback and waits there, within the outer
    // wait. Only the outermost one removes the timer.
    ++m_spinDepth;
    const std::string mode = runLoopMode();
    // Each turn lasts 0.5 s at most, so completion set by another thread is seen soon even when
    // nothing wakes this loop.
    while (!m_complete)
        platform::RunLoop::current().runMode(mode, 0.5, true);
    --m_spinDepth;
    if (m_spinDepth == 0 && m_statusTimer)
    {
        m_statusTimer->invalidate();
        m_statusTimer.reset();
    }
}

// ---------------------------------------------------------------- status timer

void NLHTTPRequest::updateStatus()
{
    // Dropping the timer below also drops its reference to the request, which may be the last one.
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
    // Checked before the idle time-out and never retried, so a slow but steady reply cannot start
    // over.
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
        // A limit of 2 allows three exchanges in all, and only while mayResend() agrees that the
        // request can be repeated.
        if (m_retryCount < m_numberOfTimesToRetryOnTimeout && mayResend())
        {
            ++m_retryCount;
            unscheduleReadStream();
            if (m_readStream)
            {
                // Removed before closing, so the close cannot send an event back into this
                // request.
                m_readStream->setClient(nullptr);
                m_readStream->close();
                m_readStream.reset();
            }
            // startRequest() may wait until the end. It gives up only its own hold on the
            // recursive lock, so this one must be gone first or cancel() from another thread would
            // be shut out.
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
            // Only new bytes count as activity: going from 4096 to 6144 adds 2048 to the bandwidth
            // count, while an unchanged total lets the idle time run on.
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

// Measures the whole exchange, however busy it is, unlike shouldTimeOut(), which measures silence.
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
    // With a limit of 10 s, a request without a body times out after 10 s of silence. One with a
    // body does so only if it has sent more than m_uploadBufferSize, and that size is known;
    // otherwise it gets 15 s.
    return m_postLength == 0 || (m_uploadBufferSize != 0 && m_totalBytesSent > m_uploadBufferSize) ||
           idle > 1.5 * m_timeOutSeconds;
}

// ---------------------------------------------------------------- misc class methods

std::optional<std::vector<std::string>> NLHTTPRequest::proxiesForURL(const Ref<URL>& url,
                                                                     const Ref<URL>& pacScript)
{
    (void)url;
    // An empty list means no proxies: there is no script, it is not a local file, or it cannot be
    // read.
    if (!pacScript || !pacScript->isFileURL())
        return std::vector<std::string>();
    std::ifstream script(pacScript->path());
    if (!script)
        return std::vector<std::string>();
    // A readable script gives no answer at all, as distinct from an empty list, because scripts
    // are not run.
    return std::nullopt;
}

std::optional<std::string> NLHTTPRequest::mimeTypeForFileAtPath(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return std::nullopt;
    // Lowercased so that "PNG" finds the entry for "png".
    const std::string ext = platform::lowercase(platform::pathExtension(path));
    if (!ext.empty())
    {
        std::ifstream types("/etc/mime.types");
        std::string line;
        while (std::getline(types, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            // Tabs and runs of spaces both separate fields. "image/jpeg jpeg jpg" splits into the
            // type and its extensions, so "jpg" matches the third field and the first is returned.
            auto parts = platform::split(platform::replaceAll(line, "\t", " "), " ");
            std::erase_if(parts, [](const std::string& p) { return p.empty(); });
            for (std::size_t i = 1; i < parts.size(); ++i)
                if (parts[i] == ext)
                    return parts[0];
        }
    }
    // Reached for an unknown or absent extension, and also when the table cannot be opened, since
    // the loop then ends at once.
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
    // The agent string needs a name; without one there is none, while a missing version is merely
    // shown as "(null)".
    if (!name)
        return std::nullopt;
    auto shortVersion = text("CFBundleShortVersionString");
    auto build = text("CFBundleVersion");
    std::string version = "(null)";
    // Version 1.2 with build 45 gives "1.2 rv:45"; if both are 1.2 it is given once.
    if (shortVersion && build)
        version = *shortVersion == *build ? *shortVersion : *shortVersion + " rv:" + *build;
    else if (shortVersion)
        version = *shortVersion;
    else if (build)
        version = *build;
    Ref<platform::Device> device = platform::Device::currentDevice();
    const char* lang = std::getenv("LANG");
    // "de_DE.UTF-8" is cut to "de_DE". Without a dot the whole value is used, and an unset or
    // empty LANG gives "en_US".
    std::string locale = lang && *lang ? std::string(lang).substr(0, std::string(lang).find('.')) : "en_US";
    return *name + " " + version + " (" + device->model() + "; " + device->systemName() + " " +
           device->systemVersion() + "; " + locale + ")";
}

std::string NLHTTPRequest::base64forData(const Data& data)
{
    return platform::base64Encode(data.bytes(), data.length());
}

// If the text cannot be escaped, the value is returned unchanged rather than lost; decoding below
// falls back in the same way.
std::string encodedCookieValue(const std::string& value)
{
    return platform::addingPercentEscapes(value).value_or(value);
}

std::string decodedCookieValue(const std::string& value)
{
    return platform::removingPercentEscapes(value).value_or(value);
}
