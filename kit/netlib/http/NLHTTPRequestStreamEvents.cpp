// NLHTTPRequest's message stream on its thread's run loop: scheduling it, and the events it
// sends (bytes available, the body written to memory or a file, completion, errors and the
// resending of a request over a new connection).

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "kit/netlib/http/NLInputStream.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Text.h"
#include "platform/net/SocketStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

namespace
{

bool isIdempotent(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS" || method == "TRACE";
}

} // namespace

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
