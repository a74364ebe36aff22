#include "kit/core/VZStreamSocket.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

using platform::Data;
using platform::Error;
using platform::net::SocketStream;

namespace
{
// Bytes that arrive while no read is queued wait in the partial buffer; past this the peer is
// sending far more than anyone asked for, and the connection is closed (read maxed out).
constexpr std::size_t kMaxUnaskedBytes = 4 * 1024 * 1024;
constexpr std::size_t kPreBufferChunk = 256;
constexpr std::size_t kWriteChunk = 4096;

const char* defaultText(long code)
{
    switch (code)
    {
    case VZStreamSocketCanceledError:
        return "Connection canceled";
    case VZStreamSocketConnectTimeoutError:
        return "Attempt to connect to host timed out";
    case VZStreamSocketReadMaxedOutError:
        return "Read operation reached set maximum length";
    case VZStreamSocketReadTimeoutError:
        return "Read operation timed out";
    case VZStreamSocketWriteTimeoutError:
        return "Write operation timed out";
    default:
        return "General CFSocket error";
    }
}
} // namespace

Error streamSocketError(long code)
{
    return Error(kStreamSocketErrorDomain, code, std::string(defaultText(code)));
}

VZStreamSocket::VZStreamSocket(VZStreamSocketDelegate* delegate, long userData)
    : m_delegate(delegate), m_userData(userData)
{
    m_partialReadBuffer.reserve(256);
}

VZStreamSocket::~VZStreamSocket()
{
    m_delegate = nullptr; // no callbacks from a socket being destroyed
    close();
    platform::cancelPreviousPerformRequests(this);
}

bool VZStreamSocket::canSafelySetDelegate() const
{
    return m_readQueue.empty() && m_writeQueue.empty() && !m_currentRead && !m_currentWrite;
}

Data VZStreamSocket::ZeroData()
{
    return Data("\0", 1);
}
Data VZStreamSocket::LFData()
{
    return Data("\n", 1);
}
Data VZStreamSocket::CRData()
{
    return Data("\r", 1);
}
Data VZStreamSocket::CRLFData()
{
    return Data("\r\n", 2);
}

// MARK: connecting

bool VZStreamSocket::connectToHost(const std::string& host, std::uint16_t port, Error* error)
{
    return connectToHost(host, port, -1, error);
}

bool VZStreamSocket::connectToHost(const std::string& host, std::uint16_t port, double timeout, Error* error)
{
    if (!m_delegate)
        throw platform::Exception(kStreamSocketException,
                                  "Attempting to connect without a delegate. Set a delegate first.");
    if (m_stream)
        throw platform::Exception(
            kStreamSocketException,
            "Attempting to connect while connected or accepting connections. Disconnect first.");

    platform::net::SocketOptions options;
    options.keepAliveIdleSeconds = 30;
    m_stream = SocketStream::create(host, port, options);
    m_stream->setClient([this](SocketStream::Event e) { onStreamEvent(e); });
    m_runLoop = &platform::RunLoop::current();
    m_stream->scheduleInRunLoop(*m_runLoop, m_runLoopMode);

    Error failure;
    bool ok = true;
    if (!m_delegate->onSocketWillConnect(*this))
    {
        failure = streamSocketError(VZStreamSocketCanceledError);
        ok = false;
    }
    else if (!m_stream->open())
    {
        platform::logf("StreamSocket %p couldn't open read stream,", static_cast<void*>(this));
        failure = m_stream->error();
        ok = false;
    }
    if (!ok)
    {
        close();
        if (error)
            *error = failure;
        return false;
    }
    if (timeout >= 0)
    {
        m_connectTimer = platform::Timer::timer(timeout, false,
                                                [this](platform::Timer&)
                                                {
                                                    auto keep = platform::retainIfOwned(this);
                                                    Error e =
                                                        streamSocketError(VZStreamSocketConnectTimeoutError);
                                                    closeWithError(&e);
                                                });
        m_runLoop->addTimer(m_connectTimer, m_runLoopMode);
    }
    m_flags |= kDidPassConnectMethod;
    return true;
}

void VZStreamSocket::onStreamEvent(SocketStream::Event event)
{
    auto keep = platform::retainIfOwned(this); // the delegate may release the socket
    switch (event)
    {
    case SocketStream::OpenCompleted:
        onOpened();
        break;
    case SocketStream::SecureCompleted:
        m_flags &= static_cast<std::uint16_t>(~kStartingTLS);
        m_currentRead.reset();
        m_currentWrite.reset();
        if (m_delegate)
            m_delegate->onSocketDidSecure(*this, true);
        scheduleDequeueRead();
        scheduleDequeueWrite();
        break;
    case SocketStream::HasBytesAvailable:
        doBytesAvailable();
        break;
    case SocketStream::CanAcceptBytes:
        doSendBytes();
        break;
    case SocketStream::ErrorOccurred:
    case SocketStream::EndEncountered:
    {
        const bool wasSecuring = (m_flags & kStartingTLS) != 0;
        if (wasSecuring && m_delegate)
            m_delegate->onSocketDidSecure(*this, false);
        if (!m_stream)
            break;
        if (event == SocketStream::ErrorOccurred)
        {
            Error e = m_stream->error();
            closeWithError(&e);
        }
        else
        {
            closeWithError(nullptr);
        }
        break;
    }
    }
}

void VZStreamSocket::onOpened()
{
    m_flags |= kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
    if (m_delegate)
        m_delegate->onSocketDidConnectToHost(*this, m_stream->host(),
                                             static_cast<std::uint16_t>(m_stream->port()));
    if (!m_stream)
        return; // closed by the delegate
    if (m_connectTimer)
    {
        m_connectTimer->invalidate();
        m_connectTimer = {};
    }
    maybeDequeueRead();
    maybeDequeueWrite();
}

// MARK: queueing

void VZStreamSocket::readDataToLength(std::size_t length, double timeout, long tag)
{
    if (length == 0 || (m_flags & kForbidReadsWrites))
        return;
    Packet p;
    p.buffer.setLength(length);
    p.timeout = timeout;
    p.maxLength = static_cast<long>(length);
    p.tag = tag;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void VZStreamSocket::readDataToData(const Data& terminator, double timeout, long tag)
{
    readDataToData(terminator, timeout, -1, tag);
}

void VZStreamSocket::readDataToData(const Data& terminator, double timeout, long maxLength, long tag)
{
    if (terminator.empty() || (maxLength >= 0 && maxLength < static_cast<long>(terminator.length())) ||
        (m_flags & kForbidReadsWrites))
        return;
    Packet p;
    p.timeout = timeout;
    p.maxLength = maxLength;
    p.tag = tag;
    p.term = terminator;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void VZStreamSocket::readDataWithTimeout(double timeout, long tag)
{
    if (m_flags & kForbidReadsWrites)
        return;
    Packet p;
    p.timeout = timeout;
    p.tag = tag;
    p.readAllAvailable = true;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void VZStreamSocket::writeData(const Data& data, double timeout, long tag)
{
    if (data.empty() || (m_flags & kForbidReadsWrites))
        return;
    Packet p;
    p.kind = Packet::Write;
    p.buffer = data;
    p.timeout = timeout;
    p.tag = tag;
    m_writeQueue.push_back(std::move(p));
    scheduleDequeueWrite();
}

void VZStreamSocket::startTLS(const VZStreamSocketTLSSettings& settings)
{
    Packet p;
    p.kind = Packet::TLS;
    p.tls = settings;
    m_readQueue.push_back(p);
    m_writeQueue.push_back(p);
    scheduleDequeueRead();
    scheduleDequeueWrite();
}

void VZStreamSocket::scheduleDequeueRead()
{
    if ((m_flags & kDequeueReadScheduled) || !m_runLoop)
        return;
    m_flags |= kDequeueReadScheduled;
    platform::performAfterDelay(
        this, "maybeDequeueRead",
        [this]
        {
            auto keep = platform::retainIfOwned(this);
            m_flags &= static_cast<std::uint16_t>(~kDequeueReadScheduled);
            maybeDequeueRead();
        },
        0, modes());
}

void VZStreamSocket::scheduleDequeueWrite()
{
    if ((m_flags & kDequeueWriteScheduled) || !m_runLoop)
        return;
    m_flags |= kDequeueWriteScheduled;
    platform::performAfterDelay(
        this, "maybeDequeueWrite",
        [this]
        {
            auto keep = platform::retainIfOwned(this);
            m_flags &= static_cast<std::uint16_t>(~kDequeueWriteScheduled);
            maybeDequeueWrite();
        },
        0, modes());
}

void VZStreamSocket::maybeDequeueRead()
{
    if (m_currentRead || !m_stream || !(m_flags & kDidCompleteOpenForRead))
        return;
    if (!m_readQueue.empty())
    {
        m_currentRead = std::move(m_readQueue.front());
        m_readQueue.pop_front();
        if (m_currentRead->kind == Packet::TLS)
        {
            maybeStartTLS();
            return;
        }
        if (m_currentRead->timeout >= 0)
            startTimer(true, m_currentRead->timeout);
        doBytesAvailable();
    }
    else if ((m_flags & kDisconnectAfterReads) &&
             (!(m_flags & kDisconnectAfterWrites) || (m_writeQueue.empty() && !m_currentWrite)))
    {
        disconnect();
    }
}

void VZStreamSocket::maybeDequeueWrite()
{
    if (m_currentWrite || !m_stream || !(m_flags & kDidCompleteOpenForWrite))
        return;
    if (!m_writeQueue.empty())
    {
        m_currentWrite = std::move(m_writeQueue.front());
        m_writeQueue.pop_front();
        if (m_currentWrite->kind == Packet::TLS)
        {
            maybeStartTLS();
            return;
        }
        if (m_currentWrite->timeout >= 0)
            startTimer(false, m_currentWrite->timeout);
        m_stream->setWantsWrite(true);
        doSendBytes();
    }
    else if ((m_flags & kDisconnectAfterWrites) &&
             (!(m_flags & kDisconnectAfterReads) || (m_readQueue.empty() && !m_currentRead)))
    {
        disconnect();
    }
}

void VZStreamSocket::maybeStartTLS()
{
    if (!m_currentRead || m_currentRead->kind != Packet::TLS || !m_currentWrite ||
        m_currentWrite->kind != Packet::TLS || (m_flags & kStartingTLS))
        return;
    m_flags |= kStartingTLS;
    // Bytes that came in the clear before the handshake are not part of the protected stream.
    m_partialReadBuffer.clear();
    if (!m_stream->startTLS(m_currentRead->tls.validatesCertificateChain))
    {
        // Nothing queued after the marker may go out unencrypted: the connection ends here.
        m_flags &= static_cast<std::uint16_t>(~kStartingTLS);
        if (m_delegate)
            m_delegate->onSocketDidSecure(*this, false);
        Error e = m_stream ? m_stream->error() : Error();
        if (e.domain.empty())
            e = Error(platform::net::kOSStatusErrorDomain, platform::net::kSSLProtocolError,
                      std::string("TLS could not be started"));
        closeWithError(&e);
    }
}

// MARK: reading

std::size_t VZStreamSocket::readLengthForTerm() const
{
    const Packet& p = *m_currentRead;
    const std::size_t termLen = p.term->length();
    std::size_t result = termLen;
    if (termLen > 1)
    {
        const std::uint8_t* buf = p.buffer.bytes();
        const std::uint8_t* term = p.term->bytes();
        for (std::size_t tail = std::min(termLen - 1, p.bytesDone); tail > 0; --tail)
        {
            if (std::memcmp(buf + p.bytesDone - tail, term, tail) == 0)
            {
                result = termLen - tail;
                break;
            }
        }
    }
    if (p.maxLength > 0)
        result = std::min(result, static_cast<std::size_t>(p.maxLength) -
                                      std::min(p.bytesDone, static_cast<std::size_t>(p.maxLength)));
    return result;
}

void VZStreamSocket::doBytesAvailable()
{
    if (!m_stream || (m_flags & kStartingTLS) || m_stream->status() != SocketStream::Status::Open)
        return;
    if (!m_currentRead || m_currentRead->kind == Packet::TLS)
    {
        // Nothing asked for: keep what arrives for the next read, and notice the peer closing.
        std::uint8_t chunk[4096];
        for (;;)
        {
            SocketStream::IO io = m_stream->read(chunk, sizeof chunk);
            if (io.kind == SocketStream::IO::Bytes)
            {
                m_partialReadBuffer.insert(m_partialReadBuffer.end(), chunk, chunk + io.count);
                if (m_partialReadBuffer.size() > kMaxUnaskedBytes)
                {
                    Error e = streamSocketError(VZStreamSocketReadMaxedOutError);
                    return closeWithError(&e);
                }
                continue;
            }
            if (io.kind == SocketStream::IO::End)
                return closeWithError(nullptr);
            if (io.kind == SocketStream::IO::Failed)
            {
                Error e = m_stream->error();
                return closeWithError(&e);
            }
            return;
        }
    }

    Packet& p = *m_currentRead;
    bool done = false, maxedOut = false, failed = false, atEnd = false;
    std::size_t readThisPass = 0;
    for (;;)
    {
        bool preBufferPass = false;
        std::size_t want = 0;
        if (p.readAllAvailable)
        {
            want = kPreBufferChunk;
            p.buffer.setLength(p.bytesDone + want);
        }
        else if (p.term)
        {
            if ((m_flags & kPreBuffering) && m_partialReadBuffer.empty())
            {
                want = kPreBufferChunk;
                if (p.maxLength > 0)
                    want = std::min(want, static_cast<std::size_t>(p.maxLength) - p.bytesDone);
                preBufferPass = true;
            }
            else
            {
                want = readLengthForTerm();
            }
            p.buffer.setLength(p.bytesDone + want);
        }
        else
        {
            want = p.buffer.length() - p.bytesDone;
        }
        if (want == 0)
            break;

        std::size_t got = 0;
        std::uint8_t* into = p.buffer.mutableBytes() + p.bytesDone;
        if (!m_partialReadBuffer.empty())
        {
            got = std::min(want, m_partialReadBuffer.size());
            std::memcpy(into, m_partialReadBuffer.data(), got);
            m_partialReadBuffer.erase(m_partialReadBuffer.begin(),
                                      m_partialReadBuffer.begin() + static_cast<std::ptrdiff_t>(got));
        }
        else
        {
            SocketStream::IO io = m_stream->read(into, want);
            if (io.kind == SocketStream::IO::Bytes)
                got = io.count;
            else if (io.kind == SocketStream::IO::End)
                atEnd = true;
            else if (io.kind == SocketStream::IO::Failed)
                failed = true;
        }
        if (got == 0)
            break;
        p.bytesDone += got;
        readThisPass += got;

        if (p.readAllAvailable)
            continue;
        if (p.term)
        {
            const std::size_t termLen = p.term->length();
            const std::uint8_t* buf = p.buffer.bytes();
            if (preBufferPass)
            {
                std::size_t from = p.bytesDone - got;
                from = from >= termLen - 1 ? from - (termLen - 1) : 0;
                for (std::size_t i = from; i + termLen <= p.bytesDone; ++i)
                {
                    if (std::memcmp(buf + i, p.term->bytes(), termLen) == 0)
                    {
                        const std::size_t end = i + termLen;
                        m_partialReadBuffer.insert(m_partialReadBuffer.begin(), buf + end, buf + p.bytesDone);
                        p.bytesDone = end;
                        done = true;
                        break;
                    }
                }
            }
            else if (p.bytesDone >= termLen &&
                     std::memcmp(buf + p.bytesDone - termLen, p.term->bytes(), termLen) == 0)
            {
                done = true;
            }
            if (!done && p.maxLength >= 0 && p.bytesDone >= static_cast<std::size_t>(p.maxLength))
                maxedOut = true;
        }
        else if (p.bytesDone == p.buffer.length())
        {
            done = true;
        }
        if (done || maxedOut)
            break;
    }
    if (p.term || p.readAllAvailable)
        p.buffer.setLength(p.bytesDone);

    if (done || (p.readAllAvailable && p.bytesDone > 0))
    {
        completeCurrentRead();
        if (!failed && !atEnd)
            scheduleDequeueRead();
    }
    else if (readThisPass > 0 && m_delegate)
    {
        m_delegate->onSocketDidReadPartialDataOfLength(*this, readThisPass, p.tag);
    }
    if (!m_stream)
        return; // the delegate closed the socket
    if (maxedOut)
    {
        Error e = streamSocketError(VZStreamSocketReadMaxedOutError);
        closeWithError(&e);
    }
    else if (failed)
    {
        Error e = m_stream->error();
        closeWithError(&e);
    }
    else if (atEnd)
    {
        if (m_currentRead && m_currentRead->bytesDone > 0)
        {
            // The peer closed in the middle of what was being read: that is a lost connection,
            // not a clean end.
            Error e(platform::net::kCFNetworkErrorDomain, platform::net::kCFNetworkConnectionLost,
                    std::string("The connection closed in the middle of a read"));
            closeWithError(&e);
        }
        else
        {
            closeWithError(nullptr);
        }
    }
}

void VZStreamSocket::completeCurrentRead()
{
    Packet p = std::move(*m_currentRead);
    endCurrentRead();
    if (m_delegate)
        m_delegate->onSocketDidReadData(*this, p.buffer, p.tag);
}

void VZStreamSocket::endCurrentRead()
{
    if (m_readTimer)
    {
        m_readTimer->invalidate();
        m_readTimer = {};
    }
    m_currentRead.reset();
}

// MARK: writing

void VZStreamSocket::doSendBytes()
{
    if (!m_stream || !m_currentWrite || m_currentWrite->kind == Packet::TLS || (m_flags & kStartingTLS) ||
        m_stream->status() != SocketStream::Status::Open)
        return;
    Packet& p = *m_currentWrite;
    bool failed = false;
    while (p.bytesDone < p.buffer.length())
    {
        std::size_t n = std::min(kWriteChunk, p.buffer.length() - p.bytesDone);
        SocketStream::IO io = m_stream->write(p.buffer.bytes() + p.bytesDone, n);
        if (io.kind == SocketStream::IO::Bytes)
        {
            p.bytesDone += io.count;
            continue;
        }
        failed = io.kind != SocketStream::IO::WouldBlock;
        break;
    }
    if (p.bytesDone == p.buffer.length())
    {
        const long tag = p.tag;
        endCurrentWrite();
        if (m_delegate)
            m_delegate->onSocketDidWriteDataWithTag(*this, tag);
        if (m_stream)
            scheduleDequeueWrite();
        return;
    }
    if (failed)
    {
        Error e = m_stream->error();
        closeWithError(&e);
    }
}

void VZStreamSocket::endCurrentWrite()
{
    if (m_writeTimer)
    {
        m_writeTimer->invalidate();
        m_writeTimer = {};
    }
    m_currentWrite.reset();
    if (m_stream)
        m_stream->setWantsWrite(false);
}

// MARK: time-outs

void VZStreamSocket::startTimer(bool read, double seconds)
{
    auto timer = platform::Timer::timer(seconds, false,
                                        [this, read](platform::Timer&)
                                        {
                                            auto keep = platform::retainIfOwned(this);
                                            onTimeout(read);
                                        });
    (read ? m_readTimer : m_writeTimer) = timer;
    if (m_runLoop)
        m_runLoop->addTimer(timer, m_runLoopMode);
}

void VZStreamSocket::onTimeout(bool read)
{
    std::optional<Packet>& current = read ? m_currentRead : m_currentWrite;
    if (!current)
        return;
    double extension = 0;
    if (m_delegate)
        extension = read ? m_delegate->onSocketShouldTimeoutRead(*this, current->tag, current->timeout,
                                                                 current->bytesDone)
                         : m_delegate->onSocketShouldTimeoutWrite(*this, current->tag, current->timeout,
                                                                  current->bytesDone);
    if (!current)
        return;
    if (extension > 0)
    {
        current->timeout += extension;
        startTimer(read, extension);
        return;
    }
    if (read)
        endCurrentRead();
    else
        endCurrentWrite();
    Error e = streamSocketError(read ? VZStreamSocketReadTimeoutError : VZStreamSocketWriteTimeoutError);
    closeWithError(&e);
}

// MARK: closing

void VZStreamSocket::disconnect()
{
    close();
}

void VZStreamSocket::disconnectAfterReading()
{
    m_flags |= kForbidReadsWrites | kDisconnectAfterReads;
    maybeScheduleDisconnect();
}

void VZStreamSocket::disconnectAfterWriting()
{
    m_flags |= kForbidReadsWrites | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void VZStreamSocket::disconnectAfterReadingAndWriting()
{
    m_flags |= kForbidReadsWrites | kDisconnectAfterReads | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void VZStreamSocket::maybeScheduleDisconnect()
{
    bool idle = true;
    if (m_flags & kDisconnectAfterReads)
        idle = idle && m_readQueue.empty() && !m_currentRead;
    if (m_flags & kDisconnectAfterWrites)
        idle = idle && m_writeQueue.empty() && !m_currentWrite;
    if (!idle)
        return;
    if (!m_runLoop)
        return close();
    platform::performAfterDelay(
        this, "disconnect",
        [this]
        {
            auto keep = platform::retainIfOwned(this);
            disconnect();
        },
        0, modes());
}

void VZStreamSocket::closeWithError(const Error* error)
{
    m_flags |= kClosingWithError;
    if (m_flags & kDidPassConnectMethod)
    {
        endCurrentRead();
        endCurrentWrite();
        m_readQueue.clear();
        m_writeQueue.clear();
        if (m_delegate)
            m_delegate->onSocketWillDisconnectWithError(*this, error);
    }
    close();
}

void VZStreamSocket::close()
{
    endCurrentRead();
    endCurrentWrite();
    m_readQueue.clear();
    m_writeQueue.clear();
    if (m_runLoop)
        platform::cancelPreviousPerformRequests(this);
    m_partialReadBuffer.clear();
    if (m_connectTimer)
    {
        m_connectTimer->invalidate();
        m_connectTimer = {};
    }
    if (m_stream)
    {
        m_stream->setClient({});
        m_stream->close();
        m_stream = {};
    }
    m_runLoop = nullptr;
    const bool wasConnecting = (m_flags & kDidPassConnectMethod) != 0;
    m_flags &= kPreBuffering;
    if (wasConnecting && m_delegate)
        m_delegate->onSocketDidDisconnect(*this);
}

// MARK: queries

bool VZStreamSocket::isConnected() const
{
    return m_stream && m_stream->status() == SocketStream::Status::Open;
}

std::string VZStreamSocket::connectedHost() const
{
    if (!m_stream || m_stream->nativeSocket() < 0)
        return {};
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(m_stream->nativeSocket(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const void* src = addr.ss_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&addr)->sin_addr);
    if (!::inet_ntop(addr.ss_family, src, text, sizeof text))
        throw platform::Exception(platform::kInternalInconsistencyException,
                                  "Cannot convert address to string.");
    return text;
}

namespace
{
std::uint16_t portOf(int fd, bool peer)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}
} // namespace

std::uint16_t VZStreamSocket::connectedPort() const
{
    return m_stream && m_stream->nativeSocket() >= 0 ? portOf(m_stream->nativeSocket(), true) : 0;
}

std::uint16_t VZStreamSocket::localPort() const
{
    return m_stream && m_stream->nativeSocket() >= 0 ? portOf(m_stream->nativeSocket(), false) : 0;
}
