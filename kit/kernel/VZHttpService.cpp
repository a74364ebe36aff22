/*
 * Runs HTTP requests and keeps each in its service's m_requests until it completes or is
 * cancelled. Connection callbacks gather the status and body, and every ending they report goes
 * through complete(), which tells the observer, then the process-wide hook, and then has the
 * service drop the request. Cancelling skips both the observer and the hook. Only the hook is
 * guarded by a mutex; the request list and the requests have no lock, so a service must not be
 * used from several threads at once.
 */
#include "kit/kernel/VZHttpService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/URL.h"

#include <algorithm>
#include <mutex>

namespace
{

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(VZHttpRequest*)>& completionHook()
{
    static std::function<void(VZHttpRequest*)> hook;
    return hook;
}

} // namespace

void VZHttpRequest::cancelImmediately()
{
    m_observer.reset();
    if (m_connection)
    {
        // Moved out before cancel() so that isRunning() is already false and a nested cancel finds
        // no connection to stop.
        auto connection = std::move(m_connection);
        connection->cancel();
    }
    m_data = platform::Data();
    if (m_service)
    {
        // The back-pointer is cleared first because requestEnded may release the last reference to
        // this request; no member may be touched after that call.
        VZHttpService* service = m_service;
        m_service = nullptr;
        service->requestEnded(this);
    }
}

void VZHttpRequest::didReceiveResponse(platform::URLConnection&,
                                       const platform::Ref<platform::URLResponse>& response)
{
    // A response that is not HTTP leaves the status as it was; if that is still 0, finishing
    // counts as a failure.
    if (auto http = platform::ref_cast<platform::HTTPURLResponse>(response))
        m_statusCode = http->statusCode();
    // A new response (after a refused redirect, say) starts the body again.
    m_data.setLength(0);
}

void VZHttpRequest::didReceiveData(platform::URLConnection& connection, const platform::Data& data)
{
    // Checked before appending, so m_data never grows past the limit: a body of exactly 33554432
    // bytes passes, one more byte fails the request and the part already received stays readable.
    if (m_data.length() + data.length() > kMaxReplyBytes)
    {
        connection.cancel();
        m_connection.reset();
        m_error = platform::Error(platform::kURLErrorDomain, platform::kURLErrorDataLengthExceedsMaximum,
                                  "The reply is larger than the download limit");
        platform::logf("VZHttpService: reply from %s exceeds %zu bytes", m_url.c_str(), kMaxReplyBytes);
        complete(true);
        return;
    }
    m_data.append(data);
}

void VZHttpRequest::didFinishLoading(platform::URLConnection&)
{
    m_connection.reset();
    // Set for every reply that arrives whole, whatever its status. A 404 therefore reaches
    // onFailedDownloading with m_finished true and m_error empty, and the status code tells the
    // reason.
    m_finished = true;
    bool ok = m_statusCode >= 200 && m_statusCode <= 299;
    if (!ok)
        platform::logf("VZHttpService: %s answered status %d", m_url.c_str(), m_statusCode);
    complete(!ok);
}

void VZHttpRequest::didFailWithError(platform::URLConnection&, const platform::Error& error)
{
    // m_finished stays false here, so succeeded() is false even if a 200 response had arrived
    // before the failure.
    m_connection.reset();
    m_error = error;
    platform::logf("VZHttpService: %s failed: %s", m_url.c_str(), error.localizedDescription().c_str());
    complete(true);
}

void VZHttpRequest::complete(bool failed)
{
    // Keep this request alive through the callbacks, whoever drops it meanwhile.
    VZPointer<VZHttpRequest> self(this);
    // Taking the observer out of the member means it is told at most once, even if complete() is
    // entered again from its callback.
    auto observer = std::move(m_observer);
    if (observer)
    {
        if (failed)
            observer->onFailedDownloading(self);
        else
            observer->onFinishedDownloading(self);
    }
    // The hook is copied under the lock and called outside it, so a hook that installs another one
    // does not deadlock.
    std::function<void(VZHttpRequest*)> hook;
    {
        std::lock_guard lock(hookMutex());
        hook = completionHook();
    }
    if (hook)
        hook(this);
    // Tested only now because the observer or the hook may have cancelled this request or
    // destroyed the service; either clears m_service.
    if (m_service)
    {
        VZHttpService* service = m_service;
        m_service = nullptr;
        service->requestEnded(this);
    }
}

VZHttpService::VZHttpService(std::string baseURL, bool handleCookies)
    : m_baseURL(std::move(baseURL)), m_handleCookies(handleCookies)
{
}

VZHttpService::~VZHttpService()
{
    // Callers may hold requests longer than the service lives, so their raw m_service pointers
    // have to be cleared here.
    cancelAllRequests();
}

void VZHttpService::setRequestCompletionHook(std::function<void(VZHttpRequest*)> hook)
{
    std::lock_guard lock(hookMutex());
    completionHook() = std::move(hook);
}

VZPointer<VZHttpRequest> VZHttpService::startRequest(const std::string& path, const std::string& method,
                                                     const std::optional<platform::Data>& body,
                                                     const VZPointer<VZHttpServiceObserver>& observer)
{
    return startRequest(path, method, body, {}, {}, nullptr, {}, observer);
}

VZPointer<VZHttpRequest> VZHttpService::startRequest(const std::string& path, const std::string& method,
                                                     const std::optional<platform::Data>& body,
                                                     const std::string& email, const std::string& password,
                                                     const VZPointer<platform::Object>& userData,
                                                     const std::string& multipartBoundary,
                                                     const VZPointer<VZHttpServiceObserver>& observer)
{
    std::string text = m_baseURL + path;
    auto vzRequest = platform::make<VZHttpRequest>();
    vzRequest->m_service = this;
    vzRequest->m_observer = observer;
    vzRequest->m_userData = userData;
    vzRequest->m_url = text;
    // Listed before the URL is checked, so a request that cannot start is also counted and can be
    // cancelled until its failure is delivered.
    m_requests.push_back(vzRequest);

    auto url = platform::URL::URLWithString(text);
    // With an empty base, a bare path such as "files/a" names no host and is refused here.
    if (!url || url->host().empty())
    {
        platform::logf("VZHttpService: cannot make a URL of \"%s\"", text.c_str());
        failLater(vzRequest,
                  platform::Error(platform::kURLErrorDomain, platform::kURLErrorBadURL, "Bad URL"));
        return vzRequest;
    }
    auto request = platform::URLRequest::requestWithURL(url);
    request->setHTTPMethod(method.empty() ? "GET" : method);
    request->setHTTPShouldHandleCookies(m_handleCookies);
    if (body)
        request->setHTTPBody(*body);
    if (!multipartBoundary.empty())
        request->setValue("multipart/form-data; boundary=" + multipartBoundary, "Content-Type");
    // An empty e-mail leaves the header out even when a password is given.
    if (!email.empty())
    {
        const std::string credentials = email + ":" + password;
        request->setValue("Basic " + platform::base64Encode(credentials.data(), credentials.size()),
                          "Authorization");
    }

    // The connection is handed a plain pointer as its delegate; the entry in m_requests holds a
    // reference to the request while it runs.
    vzRequest->m_connection = platform::URLConnection::connectionWithRequest(request, vzRequest.get());
    if (!vzRequest->m_connection)
    {
        platform::logf("VZHttpService: cannot start a connection to \"%s\"", text.c_str());
        failLater(vzRequest,
                  platform::Error(platform::kURLErrorDomain, platform::kURLErrorBadURL, "Bad URL"));
    }
    return vzRequest;
}

// A request that could not start still reports, as a failure, on the caller's run loop once the
// caller has the request in hand (as a connection's failure would).
void VZHttpService::failLater(const VZPointer<VZHttpRequest>& request, platform::Error error)
{
    // Stored at once, so the caller can read the error as soon as startRequest returns, ahead of
    // the callback.
    request->m_error = std::move(error);
    platform::RunLoop::current().perform(
        [request]
        {
            // Cancelled meanwhile (by the caller or with its service): no callback.
            if (request->m_service || request->m_observer)
                request->complete(true);
        });
}

void VZHttpService::cancelAllRequests()
{
    // The loop works on a local list, so changes to m_requests during a cancel cannot upset it.
    auto requests = std::move(m_requests);
    m_requests.clear();
    for (auto& request : requests)
    {
        // Cleared beforehand so that cancelImmediately does not call back into requestEnded for a
        // list that is already empty.
        request->m_service = nullptr;
        request->cancelImmediately();
    }
}

void VZHttpService::requestEnded(VZHttpRequest* request)
{
    // Matches by address; a request no longer in the list changes nothing.
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                    [request](const VZPointer<VZHttpRequest>& r)
                                    { return r.get() == request; }),
                     m_requests.end());
}

bool VZS3Response::initWithData(std::optional<platform::Data> data, VZPointer<platform::Object> userParam,
                                int statusCode)
{
    // An absent body stays distinct from an empty one, and the result is true for any input.
    m_data = std::move(data);
    m_userParam = std::move(userParam);
    m_statusCode = statusCode;
    return true;
}
