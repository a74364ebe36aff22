// NLHTTPRequest's upload and download progress, reported to its progress delegates and queue.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "platform/foundation/Text.h"

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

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
