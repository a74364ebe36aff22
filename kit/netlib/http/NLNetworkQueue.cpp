/*
 * Holds requests in a pending and a running list and moves them from the first to the second as
 * slots and dependencies allow. addOperation() ties a request to the queue in two ways: the queue
 * becomes its delegate, which drives the counts, byte totals and callbacks, and a finish observer
 * frees its slot and calls startMore() again. The lists live in a shared Core that observers reach
 * through a weak pointer, so a late notice neither keeps the queue alive nor touches it once it is
 * destroyed.
 */
#include "kit/netlib/http/NLNetworkQueue.h"

#include "platform/foundation/Application.h"

#include <algorithm>

using platform::Ref;

// What outlives the queue for the requests' finish notices: they reach the queue only while it
// exists.
struct NLNetworkQueue::Core
{
    NLNetworkQueue* queue = nullptr; // cleared by the queue's destructor; main thread only
    std::vector<Ref<NLHTTPRequest>> pending;
    std::vector<Ref<NLHTTPRequest>> running;
};

Ref<NLNetworkQueue> NLNetworkQueue::queue()
{
    return platform::make<NLNetworkQueue>();
}

NLNetworkQueue::NLNetworkQueue() : m_core(std::make_shared<Core>())
{
    m_core->queue = this;
}

NLNetworkQueue::~NLNetworkQueue()
{
    // Requests may be held elsewhere and outlive the queue, so both of their links back to it are
    // cut: the bare queue pointer and the observer.
    for (auto* list : {&m_core->pending, &m_core->running})
        for (auto& r : *list)
        {
            r->setQueue(nullptr);
            r->setFinishObserver(nullptr);
        }
    m_core->queue = nullptr;
}

// The copy takes over settings, not work: it starts suspended, with no requests, a zero count and
// zero byte totals. Delegates are copied as bare pointers, so both queues report to the same
// objects.
Ref<NLNetworkQueue> NLNetworkQueue::copy() const
{
    Ref<NLNetworkQueue> q = queue();
    q->m_delegate = m_delegate;
    q->m_requestDidStart = m_requestDidStart;
    q->m_requestDidFinish = m_requestDidFinish;
    q->m_requestDidFail = m_requestDidFail;
    q->m_queueDidFinish = m_queueDidFinish;
    q->m_uploadProgressDelegate = m_uploadProgressDelegate;
    q->m_downloadProgressDelegate = m_downloadProgressDelegate;
    q->m_shouldCancelAllRequestsOnFailure = m_shouldCancelAllRequestsOnFailure;
    q->m_showAccurateProgress = m_showAccurateProgress;
    q->m_userInfo = m_userInfo;
    return q;
}

void NLNetworkQueue::go()
{
    setSuspended(false);
}

// Suspending only stops new starts; requests already running carry on. Resuming fills the free
// slots at once through startMore().
void NLNetworkQueue::setSuspended(bool suspended)
{
    m_suspended = suspended;
    updateNetworkActivityIndicator();
    startMore();
}

std::vector<Ref<NLHTTPRequest>> NLNetworkQueue::operations() const
{
    // A snapshot in a list of its own, running requests first, so a caller can cancel its entries
    // while the queue's lists change.
    std::vector<Ref<NLHTTPRequest>> all = m_core->running;
    all.insert(all.end(), m_core->pending.begin(), m_core->pending.end());
    return all;
}

void NLNetworkQueue::addOperation(const Ref<platform::Object>& operation)
{
    Ref<NLHTTPRequest> request = platform::ref_cast<NLHTTPRequest>(operation);
    if (!request)
        throw platform::Exception(
            "AttemptToAddInvalidRequest",
            "Attempted to add an object that was not an NLHTTPRequest to an NLNetworkQueue");
    // Counted only after the type check, so a rejected object leaves the queue unchanged.
    // requestFinished() and requestFailed() bring the count down again.
    ++m_requestsCount;
    if (m_showAccurateProgress)
    {
        request->buildPostBody();
        // The HEAD request is added only while the queue is suspended. The GET depends on it, so
        // startMore() holds the GET back until the HEAD has finished.
        if (request->requestMethod() == "GET" && m_suspended)
        {
            Ref<NLHTTPRequest> head = request->HEADRequest();
            addHEADOperation(head);
            request->addDependency(head);
            if (request->shouldResetDownloadProgress())
            {
                resetProgressDelegate(request->downloadProgressDelegate());
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        m_totalBytesToUpload += request->postLength();
    }
    else
    {
        // Without accurate progress a request weighs one unit in both totals, whatever its size:
        // three requests add 3 to each.
        m_totalBytesToDownload += 1;
        m_totalBytesToUpload += 1;
    }
    if (request->shouldResetUploadProgress())
    {
        resetProgressDelegate(request->uploadProgressDelegate());
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(m_showAccurateProgress);
    request->setQueue(this);
    std::weak_ptr<Core> weak = m_core;
    // Only the address is captured: a Ref stored in the request's own observer would form a cycle
    // and keep the request alive. The address is compared, never dereferenced.
    NLHTTPRequest* raw = request.get();
    request->setFinishObserver(
        [weak, raw]
        {
            // A request may finish on its own thread, but the lists belong to the main thread, so
            // the removal is passed over to it.
            platform::performOnMainThread(
                [weak, raw]
                {
                    auto core = weak.lock();
                    if (!core)
                        return;
                    std::erase_if(core->running,
                                  [raw](const Ref<NLHTTPRequest>& r) { return r.get() == raw; });
                    // A request cancelled before it started is still in the pending list, so both
                    // lists are searched.
                    std::erase_if(core->pending,
                                  [raw](const Ref<NLHTTPRequest>& r) { return r.get() == raw; });
                    if (core->queue)
                        core->queue->startMore();
                },
                platform::RunLoop::isMainThread());
        });
    m_core->pending.push_back(request);
    updateNetworkActivityIndicator();
    startMore();
}

// Unlike addOperation(), this ignores an object of the wrong type, leaves m_requestsCount alone
// and starts nothing itself. addOperation() calls startMore() later, when the dependent GET is
// queued as well.
void NLNetworkQueue::addHEADOperation(const Ref<platform::Object>& operation)
{
    Ref<NLHTTPRequest> request = platform::ref_cast<NLHTTPRequest>(operation);
    if (!request)
        return;
    request->setRequestMethod("HEAD");
    request->setQueuePriority(10);
    request->setShowAccurateProgress(true);
    request->setQueue(this);
    std::weak_ptr<Core> weak = m_core;
    NLHTTPRequest* raw = request.get();
    request->setFinishObserver(
        [weak, raw]
        {
            platform::performOnMainThread(
                [weak, raw]
                {
                    auto core = weak.lock();
                    if (!core)
                        return;
                    std::erase_if(core->running,
                                  [raw](const Ref<NLHTTPRequest>& r) { return r.get() == raw; });
                    if (core->queue)
                        core->queue->startMore();
                },
                platform::RunLoop::isMainThread());
        });
    m_core->pending.push_back(request);
}

void NLNetworkQueue::startMore()
{
    // Cancelled requests that never ran have reported their failure: they leave the queue.
    std::erase_if(m_core->pending, [](const Ref<NLHTTPRequest>& r) { return r->isCancelled(); });
    // Tested after the clean-up above, so cancelled requests leave a suspended queue too.
    if (m_suspended)
        return;
    while (static_cast<int>(m_core->running.size()) < m_maxConcurrent)
    {
        auto ready = [](const Ref<NLHTTPRequest>& r)
        {
            // all_of is true for an empty range, so a request without dependencies is ready at
            // once.
            return std::all_of(r->dependencies().begin(), r->dependencies().end(),
                               [](const Ref<NLHTTPRequest>& d)
                               { return d->isFinished() && !d->inProgress(); });
        };
        auto best = m_core->pending.end();
        // The strict comparison keeps the earliest added among equals: with ready priorities 0,
        // 10, 10 the second request is chosen.
        for (auto it = m_core->pending.begin(); it != m_core->pending.end(); ++it)
            if (ready(*it) &&
                (best == m_core->pending.end() || (*it)->queuePriority() > (*best)->queuePriority()))
                best = it;
        if (best == m_core->pending.end())
            return;
        // The Ref holds the request while it changes lists. It is in the running list before
        // start(), so a finish notice raised during start() finds it there. The iterator is not
        // used after the erase, which invalidates it.
        Ref<NLHTTPRequest> r = *best;
        m_core->pending.erase(best);
        m_core->running.push_back(r);
        r->start();
    }
}

void NLNetworkQueue::cancelAllOperations()
{
    m_bytesUploadedSoFar = 0;
    m_totalBytesToUpload = 0;
    m_bytesDownloadedSoFar = 0;
    m_totalBytesToDownload = 0;
    // Walks the copy made by operations(), because a cancelled request may report back to the
    // queue and change the lists during the loop.
    for (auto& r : operations())
        r->cancel();
    updateNetworkActivityIndicator();
}

void NLNetworkQueue::reset()
{
    // Cancelling comes first, while the actions are still set, so failures reported during this
    // call still reach them. The progress flags and user info are kept, and the queue ends
    // suspended until the next go().
    cancelAllOperations();
    m_delegate = nullptr;
    m_uploadProgressDelegate = nullptr;
    m_downloadProgressDelegate = nullptr;
    m_requestDidStart = {};
    m_requestDidReceiveResponseHeaders = {};
    m_requestDidFinish = {};
    m_requestDidFail = {};
    m_queueDidFinish = {};
    setSuspended(true);
}

void NLNetworkQueue::setUploadProgressDelegate(NLProgressDelegate* d)
{
    m_uploadProgressDelegate = d;
    resetProgressDelegate(d);
}

void NLNetworkQueue::setDownloadProgressDelegate(NLProgressDelegate* d)
{
    m_downloadProgressDelegate = d;
    resetProgressDelegate(d);
}

void NLNetworkQueue::resetProgressDelegate(NLProgressDelegate* d)
{
    if (d && d->respondsToSelector(NLSelector::SetProgress))
        NLHTTPRequest::updateProgressIndicator(d, 0, 1);
}

bool NLNetworkQueue::isNetworkActive() const
{
    return m_requestsCount > 0 && !m_suspended;
}

void NLNetworkQueue::updateNetworkActivityIndicator()
{
    platform::Application::sharedApplication().setNetworkActivityIndicatorVisible(isNetworkActive());
}

bool NLNetworkQueue::respondsToSelector(NLSelector selector) const
{
    // The default is true even when no action is set, because the queue needs the events for its
    // own count and totals. SetProgress is refused since the queue sums byte amounts instead of
    // taking fractions. The authentication answers are the delegate's own, so a request can tell
    // whether somebody handles them.
    switch (selector)
    {
    case NLSelector::AuthenticationNeededForRequest:
    case NLSelector::ProxyAuthenticationNeededForRequest:
        return m_delegate && m_delegate->respondsToSelector(selector);
    case NLSelector::RequestDidReceiveData:
    case NLSelector::SetProgress:
        return false;
    default:
        return true;
    }
}

void NLNetworkQueue::requestStarted(NLHTTPRequest& request)
{
    if (m_requestDidStart)
        m_requestDidStart(request);
}

void NLNetworkQueue::requestReceivedResponseHeaders(NLHTTPRequest& request)
{
    if (m_requestDidReceiveResponseHeaders)
        m_requestDidReceiveResponseHeaders(request);
}

void NLNetworkQueue::requestFinished(NLHTTPRequest& request)
{
    // A callback may drop the last outside reference to the queue; this one holds it until the
    // method returns.
    Ref<NLNetworkQueue> keep(this);
    --m_requestsCount;
    updateNetworkActivityIndicator();
    if (m_requestDidFinish)
        m_requestDidFinish(request);
    // Tested after the request's callback: if the last request's callback adds another, the count
    // goes 1, 0, 1 and the queue is not reported as finished.
    if (m_requestsCount == 0 && m_queueDidFinish)
        m_queueDidFinish(*this);
}

void NLNetworkQueue::requestFailed(NLHTTPRequest& request)
{
    Ref<NLNetworkQueue> keep(this);
    --m_requestsCount;
    updateNetworkActivityIndicator();
    if (m_requestDidFail)
        m_requestDidFail(request);
    if (m_requestsCount == 0 && m_queueDidFinish)
        m_queueDidFinish(*this);
    // Only when others remain: with three requests counted, one failure leaves 2 and those are
    // cancelled.
    if (m_shouldCancelAllRequestsOnFailure && m_requestsCount > 0)
        cancelAllOperations();
}

void NLNetworkQueue::authenticationNeededForRequest(NLHTTPRequest& request)
{
    if (m_delegate && m_delegate->respondsToSelector(NLSelector::AuthenticationNeededForRequest))
        m_delegate->authenticationNeededForRequest(request);
}

void NLNetworkQueue::proxyAuthenticationNeededForRequest(NLHTTPRequest& request)
{
    if (m_delegate && m_delegate->respondsToSelector(NLSelector::ProxyAuthenticationNeededForRequest))
        m_delegate->proxyAuthenticationNeededForRequest(request);
}

void NLNetworkQueue::requestIncrementUploadSizeBy(NLHTTPRequest&, std::int64_t amount)
{
    // Negative amounts correct the total downwards, as unsigned arithmetic wraps: 2000 plus a cast
    // -500 gives 1500.
    m_totalBytesToUpload += static_cast<std::uint64_t>(amount);
}

void NLNetworkQueue::requestIncrementDownloadSizeBy(NLHTTPRequest&, std::int64_t amount)
{
    m_totalBytesToDownload += static_cast<std::uint64_t>(amount);
}

void NLNetworkQueue::requestDidSendBytes(NLHTTPRequest&, std::int64_t amount)
{
    m_bytesUploadedSoFar += static_cast<std::uint64_t>(amount);
    if (m_uploadProgressDelegate)
        NLHTTPRequest::updateProgressIndicator(m_uploadProgressDelegate, m_bytesUploadedSoFar,
                                               m_totalBytesToUpload);
}

void NLNetworkQueue::requestDidReceiveBytes(NLHTTPRequest&, std::int64_t amount)
{
    m_bytesDownloadedSoFar += static_cast<std::uint64_t>(amount);
    if (m_downloadProgressDelegate)
        NLHTTPRequest::updateProgressIndicator(m_downloadProgressDelegate, m_bytesDownloadedSoFar,
                                               m_totalBytesToDownload);
}
