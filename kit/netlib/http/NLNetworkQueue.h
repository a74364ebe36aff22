#pragma once
// A queue of HTTP requests: it runs up to four at a time (each on a thread of its own), passes
// their lifecycle callbacks on to its delegate, keeps the count of unfinished requests and the
// network activity indicator, and sums their progress into one upload and one download progress.
// It starts suspended: nothing runs until go(). Used from the main thread.
//
// The delegate's callbacks are target-actions checked when they are set (a method that does not
// exist cannot be named), so the queue never sends a message the delegate lacks.

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/TargetAction.h"

#include <memory>
#include <vector>

class NLNetworkQueue : public platform::Object, public NLRequestQueueDelegate
{
public:
    using RequestAction = platform::TargetAction<void(NLHTTPRequest&)>;
    using QueueAction = platform::TargetAction<void(NLNetworkQueue&)>;

    static platform::Ref<NLNetworkQueue> queue();
    NLNetworkQueue();
    ~NLNetworkQueue() override;
    [[nodiscard]] platform::Ref<NLNetworkQueue> copy() const;

    void go();
    void setSuspended(bool suspended);
    [[nodiscard]] bool isSuspended() const { return m_suspended; }
    // Raises "AttemptToAddInvalidRequest" for anything that is not an NLHTTPRequest.
    void addOperation(const platform::Ref<platform::Object>& operation);
    void addHEADOperation(const platform::Ref<platform::Object>& operation);
    void cancelAllOperations();
    void reset();
    [[nodiscard]] std::vector<platform::Ref<NLHTTPRequest>> operations() const;
    [[nodiscard]] int maxConcurrentOperationCount() const { return m_maxConcurrent; }

    void setDelegate(NLHTTPRequestDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] NLHTTPRequestDelegate* delegate() const { return m_delegate; }
    void setRequestDidStartSelector(RequestAction a) { m_requestDidStart = a; }
    void setRequestDidReceiveResponseHeadersSelector(RequestAction a)
    {
        m_requestDidReceiveResponseHeaders = a;
    }
    void setRequestDidFinishSelector(RequestAction a) { m_requestDidFinish = a; }
    void setRequestDidFailSelector(RequestAction a) { m_requestDidFail = a; }
    void setQueueDidFinishSelector(QueueAction a) { m_queueDidFinish = a; }
    void setUploadProgressDelegate(NLProgressDelegate* d);
    void setDownloadProgressDelegate(NLProgressDelegate* d);
    void resetProgressDelegate(NLProgressDelegate* d);
    void setShouldCancelAllRequestsOnFailure(bool v) { m_shouldCancelAllRequestsOnFailure = v; }
    [[nodiscard]] bool shouldCancelAllRequestsOnFailure() const { return m_shouldCancelAllRequestsOnFailure; }
    void setShowAccurateProgress(bool v) { m_showAccurateProgress = v; }
    [[nodiscard]] bool showAccurateProgress() const { return m_showAccurateProgress; }
    [[nodiscard]] int requestsCount() const { return m_requestsCount; }
    [[nodiscard]] bool isNetworkActive() const;
    void updateNetworkActivityIndicator();
    [[nodiscard]] std::uint64_t bytesUploadedSoFar() const { return m_bytesUploadedSoFar; }
    [[nodiscard]] std::uint64_t totalBytesToUpload() const { return m_totalBytesToUpload; }
    [[nodiscard]] std::uint64_t bytesDownloadedSoFar() const { return m_bytesDownloadedSoFar; }
    [[nodiscard]] std::uint64_t totalBytesToDownload() const { return m_totalBytesToDownload; }
    [[nodiscard]] const platform::Dictionary& userInfo() const { return m_userInfo; }
    void setUserInfo(platform::Dictionary info) { m_userInfo = std::move(info); }

    // As the requests' queue.
    [[nodiscard]] bool respondsToSelector(NLSelector selector) const override;
    void requestStarted(NLHTTPRequest& request) override;
    void requestReceivedResponseHeaders(NLHTTPRequest& request) override;
    void requestFinished(NLHTTPRequest& request) override;
    void requestFailed(NLHTTPRequest& request) override;
    void authenticationNeededForRequest(NLHTTPRequest& request) override;
    void proxyAuthenticationNeededForRequest(NLHTTPRequest& request) override;
    void requestIncrementUploadSizeBy(NLHTTPRequest& request, std::int64_t amount) override;
    void requestIncrementDownloadSizeBy(NLHTTPRequest& request, std::int64_t amount) override;
    void requestDidSendBytes(NLHTTPRequest& request, std::int64_t amount) override;
    void requestDidReceiveBytes(NLHTTPRequest& request, std::int64_t amount) override;

    struct Core;

private:
    void startMore();
    NLHTTPRequestDelegate* m_delegate = nullptr;
    RequestAction m_requestDidStart, m_requestDidReceiveResponseHeaders, m_requestDidFinish, m_requestDidFail;
    QueueAction m_queueDidFinish;
    NLProgressDelegate* m_uploadProgressDelegate = nullptr;
    NLProgressDelegate* m_downloadProgressDelegate = nullptr;
    std::atomic<std::uint64_t> m_bytesUploadedSoFar{0}, m_totalBytesToUpload{0}, m_bytesDownloadedSoFar{0},
        m_totalBytesToDownload{0};
    bool m_shouldCancelAllRequestsOnFailure = true;
    int m_requestsCount = 0;
    bool m_showAccurateProgress = false;
    platform::Dictionary m_userInfo;
    bool m_suspended = true;
    int m_maxConcurrent = 4;
    std::shared_ptr<Core> m_core;
};
