/*
 * Drives one TCP connection, or a pair of listening sockets, on a run loop and reports to a
 * delegate. Reads and writes wait as packets in two queues; each direction has at most one current
 * packet, which stream events, timers and zero-delay performs push forward until it completes and
 * the next one is taken. Bytes received ahead of demand sit in m_partialReadBuffer, which a read
 * drains before it turns to the stream. Operations may be queued before the connection opens;
 * onOpened starts them. A delegate callback may close or release the socket, so state is checked
 * again after such calls. close() resets the object so that it can connect or accept again.
 */
#include "kit/core/VZStreamSocket.h"

#include "platform/foundation/Log.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::Data;
using platform::Error;
using platform::net::SocketStream;

namespace
{
// Bytes that arrive while no read is queued wait in the partial buffer up to this much; the rest
// stays with the system (and the peer) until a read asks for it.
constexpr std::size_t kMaxReadAhead = 64 * 1024;
// What unreadData takes in from the stream at most, besides what was received already.
constexpr std::size_t kMaxUnreadBytes = 4 * 1024 * 1024;
// What a read takes from the stream in one step when it may take more than it needs (the excess
// waits in the partial buffer for the reads that follow): a TLS record's worth, so that a stream of
// small frames costs one stream read per record rather than one per frame.
constexpr std::size_t kPreBufferChunk = 16 * 1024;
// How many reads one run-loop pass completes from bytes already received before it lets the loop's
// other sources run.
constexpr int kBufferedReadsPerPass = 128;
// Upper bound of one stream write; doSendBytes loops over it. A 10000-byte packet goes out as
// 4096, 4096 and 1808 bytes if the stream takes all that it is offered.
constexpr std::size_t kWriteChunk = 4096;

// The default branch also serves VZStreamSocketCFSocketError, which therefore has only the general
// text.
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
// Gives the port in host byte order, or 0 when the descriptor has no such address, for instance
// when the peer is asked for on an unconnected socket.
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

Error streamSocketError(long code)
{
    return Error(kStreamSocketErrorDomain, code, std::string(defaultText(code)));
}

VZStreamSocket::VZStreamSocket(VZStreamSocketDelegate* delegate, long userData)
    : m_delegate(delegate), m_userData(userData)
{
}

// The order matters: close() would otherwise call onSocketDidDisconnect with an object that is
// half destroyed.
VZStreamSocket::~VZStreamSocket()
{
    m_delegate = nullptr; // no callbacks from a socket being destroyed
    close();
    // close() cancels delayed performs only while m_runLoop is set. They capture a bare this, so
    // none may be left behind whatever the loop state was.
    platform::cancelPreviousPerformRequests(this);
}

// True only if nothing is queued or under way in either direction, so no result is still due to
// the present delegate. It doesn't look at connection or listener state.
bool VZStreamSocket::canSafelySetDelegate() const
{
    return m_readQueue.empty() && m_writeQueue.empty() && !m_currentRead && !m_currentWrite;
}

// The length is given explicitly because a C-string length of this literal would be 0.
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

void VZStreamSocket::checkCanStart(const char* noDelegate, const char* busy) const
{
    // Wrong use by the caller throws; failures of the system or the network come back through the
    // Error argument instead.
    if (!m_delegate)
        throw platform::Exception(kStreamSocketException, noDelegate);
    // An open listener of either family counts as busy, just as a stream does. close() resets all
    // three, which is what makes a second connect or accept possible.
    if (m_stream || m_listen4.fd >= 0 || m_listen6.fd >= 0)
        throw platform::Exception(kStreamSocketException, busy);
}

bool VZStreamSocket::connectToHost(const std::string& host, std::uint16_t port, Error* error)
{
    // A negative timeout means no limit, because startStream arms the connect timer only for
    // values of 0 or more. A timeout of 0 is a real limit that runs out at once.
    return connectToHost(host, port, -1, error);
}

bool VZStreamSocket::connectToHost(const std::string& host, std::uint16_t port, double timeout, Error* error)
{
    checkCanStart("Attempting to connect without a delegate. Set a delegate first.",
                  "Attempting to connect while connected or accepting connections. Disconnect first.");
    return startStream(SocketStream::create(host, port), timeout, false, error);
}

bool VZStreamSocket::connectToAddress(const Data& address, Error* error)
{
    return connectToAddress(address, -1, error);
}

bool VZStreamSocket::connectToAddress(const Data& address, double timeout, Error* error)
{
    checkCanStart("Attempting to connect without a delegate. Set a delegate first.",
                  "Attempting to connect while connected or accepting connections. Disconnect first.");
    // The length is tested before the family is trusted for the connect, since the bytes come from
    // the caller. Data that is too short for the family it names leaves AF_UNSPEC: a 16-byte block
    // marked AF_INET6 matches neither branch, no socket is made and the call fails with the socket
    // error.
    int family = AF_UNSPEC;
    if (address.length() >= sizeof(sockaddr_in) &&
        reinterpret_cast<const sockaddr*>(address.bytes())->sa_family == AF_INET)
        family = AF_INET;
    else if (address.length() >= sizeof(sockaddr_in6) &&
             reinterpret_cast<const sockaddr*>(address.bytes())->sa_family == AF_INET6)
        family = AF_INET6;
    const int fd = family == AF_UNSPEC ? -1 : ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        if (error)
            *error = streamSocketError(VZStreamSocketCFSocketError);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The stream owns the descriptor from here on: every failure below closes it with the stream.
    auto stream = SocketStream::adopt(fd, addressHost(address), addressPort(address));
    // The structure's exact size is passed and not the length of the data, so extra bytes after
    // the address don't matter.
    const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    // The descriptor is non-blocking, so EINPROGRESS is the usual answer and not a failure. The
    // outcome arrives later through onStreamEvent.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes()), length) != 0 &&
        errno != EINPROGRESS)
    {
        // The stream isn't in m_stream yet, so close() would not reach it. This object's own state
        // is still unchanged and another attempt can follow.
        stream->close();
        if (error)
            *error = streamSocketError(VZStreamSocketCFSocketError);
        return false;
    }
    // The true marks a raw-address connect, which makes onStreamEvent report a failure before
    // opening as this domain's socket error rather than the stream's own.
    return startStream(stream, timeout, true, error);
}

// Attaches a stream to the current run loop, asks the delegate, opens it; on success the socket
// counts as connecting (its disconnect callbacks fire from now on).
bool VZStreamSocket::startStream(platform::Ref<SocketStream> stream, double timeout, bool connectsAddress,
                                 Error* error)
{
    // Stored before the delegate is asked and the stream opened, so that close() in the failure
    // path below finds it and tears it down.
    m_stream = std::move(stream);
    m_connectsAddress = connectsAddress;
    // The handler holds a bare this. That works because close(), which the destructor also calls,
    // clears the client before it lets go of the stream.
    m_stream->setClient([this](SocketStream::Event e) { onStreamEvent(e); });
    // The loop of the calling thread becomes the socket's loop: stream events, timers and delayed
    // performs are all attached to it until moveToRunLoop changes it.
    m_runLoop = &platform::RunLoop::current();
    for (const std::string& mode : m_runLoopModes)
        m_stream->scheduleInRunLoop(*m_runLoop, mode);

    Error failure;
    bool ok = true;
    // The delegate can refuse the connection by returning false, which is reported as a
    // cancellation. The stream is then closed without having been opened.
    if (!m_delegate || !m_delegate->onSocketWillConnect(*this))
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
        // The error was copied first because close() drops m_stream. kDidPassConnectMethod is
        // still unset here, so close() sends no disconnect callback; the caller learns of the
        // failure from the return value alone.
        close();
        if (error)
            *error = failure;
        return false;
    }
    if (timeout >= 0)
        startConnectTimer(timeout);
    // From here on closeWithError and close tell the delegate about the end of the connection.
    // Setting this earlier would report one failure twice, by return value and by callback.
    m_flags |= kDidPassConnectMethod;
    return true;
}

void VZStreamSocket::startConnectTimer(double seconds)
{
    // The absolute deadline is kept so that a move to another loop can arm the timer for the
    // remainder: a 30-second limit moved after 12 seconds is armed again for 18.
    m_connectDeadline = platform::clock().now() + seconds;
    m_connectTimer = platform::Timer::timer(seconds, false,
                                            [this](platform::Timer&)
                                            {
                                                // The disconnect callbacks may drop the owner's last
                                                // reference, so a reference is held until
                                                // closeWithError has returned.
                                                auto keep = platform::retainIfOwned(this);
                                                Error e =
                                                    streamSocketError(VZStreamSocketConnectTimeoutError);
                                                closeWithError(&e);
                                            });
    // Added once per mode, since a loop running in a mode without the timer would let the limit
    // pass unnoticed.
    for (const std::string& mode : m_runLoopModes)
        m_runLoop->addTimer(m_connectTimer, mode);
}

// MARK: listening

namespace
{
// Name look-ups of listeners are made one at a time, process-wide.
std::mutex& lookupLock()
{
    // A function-local static is created at first use, and the language makes that initialisation
    // thread-safe.
    static std::mutex lock;
    return lock;
}
} // namespace

bool VZStreamSocket::acceptOnPort(std::uint16_t port, Error* error)
{
    // The empty address selects every interface, in both families.
    return acceptOnAddress({}, port, error);
}

bool VZStreamSocket::acceptOnAddress(const std::string& address, std::uint16_t port, Error* error)
{
    checkCanStart("Attempting to accept without a delegate. Set a delegate first.",
                  "Attempting to accept while connected or accepting connections. Disconnect first.");
    // One address per family is prepared at most. Each branch below fills in the addresses and
    // sets have4 and have6, and the rest of the method opens whatever was marked.
    sockaddr_in a4{};
    sockaddr_in6 a6{};
    bool have4 = false, have6 = false;
    a4.sin_family = AF_INET;
    a4.sin_port = htons(port);
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(port);
    if (address.empty())
    {
        a4.sin_addr.s_addr = htonl(INADDR_ANY);
        a6.sin6_addr = in6addr_any;
        // With both flags set, one family may be missing on the machine without failing the call;
        // see the test after the sockets are opened.
        have4 = have6 = true;
    }
    else if (address == "localhost" || address == "loopback")
    {
        a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a6.sin6_addr = in6addr_loopback;
        have4 = have6 = true;
    }
    else
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        hints.ai_flags = AI_PASSIVE;
        // Room enough for the largest port, "65535", with its terminating zero.
        char service[8];
        std::snprintf(service, sizeof service, "%hu", port);
        // Held to the end of this branch, so it covers the look-up, the walk through the list and
        // its release.
        std::lock_guard lock(lookupLock());
        addrinfo* list = nullptr;
        const int rc = ::getaddrinfo(address.c_str(), service, &hints, &list);
        if (rc != 0)
        {
            if (error)
                *error = Error(platform::net::kNetDBErrorDomain, rc, std::string(::gai_strerror(rc)));
            return false;
        }
        // The first usable result of each family wins and later ones are passed over. A name with
        // three IPv4 addresses and one IPv6 address gives one listener per family, not four.
        for (addrinfo* ai = list; ai; ai = ai->ai_next)
        {
            if (!have4 && ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof a4)
            {
                std::memcpy(&a4, ai->ai_addr, sizeof a4);
                have4 = true;
            }
            else if (!have6 && ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof a6)
            {
                std::memcpy(&a6, ai->ai_addr, sizeof a6);
                have6 = true;
            }
        }
        ::freeaddrinfo(list);
        // The look-up may succeed with results of other families or sizes only; there is then
        // nothing to bind.
        if (!have4 && !have6)
        {
            if (error)
                *error = streamSocketError(VZStreamSocketCFSocketError);
            return false;
        }
    }

    const bool both = have4 && have6;
    // Returns a listening descriptor, or -1 with errno in failure. A descriptor that can't be
    // bound or put to listen is closed here, so the caller has nothing to clean up after a -1.
    auto open = [&](int family, sockaddr* addr, socklen_t length, int& failure) -> int
    {
        int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            failure = errno;
            return -1;
        }
        // Lets a restarted listener bind its port again while old connections on it are still in
        // TIME_WAIT.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (family == AF_INET6)
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one); // IPv4 has its own socket
        if (::bind(fd, addr, length) != 0 || ::listen(fd, SOMAXCONN) != 0)
        {
            // Saved before the close below, which may change errno.
            failure = errno;
            ::close(fd);
            return -1;
        }
        return fd;
    };
    int failure4 = 0, failure6 = 0;
    if (have4)
    {
        m_listen4.fd = open(AF_INET, reinterpret_cast<sockaddr*>(&a4), sizeof a4, failure4);
        // With port 0 the system picks a number for IPv4, and IPv6 is then bound to that same
        // number. If the number is already taken on IPv6, the error isn't one that missingFamily
        // accepts and the whole call fails.
        if (m_listen4.fd >= 0 && port == 0 && have6)
            a6.sin6_port = htons(portOf(m_listen4.fd, false)); // one port for both families
    }
    if (have6)
        m_listen6.fd = open(AF_INET6, reinterpret_cast<sockaddr*>(&a6), sizeof a6, failure6);
    // A machine without IPv6 (or without IPv4) still listens on the family it has; any other failure
    // of either family fails the call.
    auto missingFamily = [](int e) { return e == EAFNOSUPPORT || e == EADDRNOTAVAIL; };
    // A family's failure is forgiven only if both were wanted, the family itself is missing and
    // the other one listens. IPv4 open and IPv6 failing with EAFNOSUPPORT passes; IPv4 open and
    // IPv6 failing with EADDRINUSE fails, and closeListeners then closes the IPv4 socket too.
    const bool failed =
        (have4 && m_listen4.fd < 0 && !(both && missingFamily(failure4) && m_listen6.fd >= 0)) ||
        (have6 && m_listen6.fd < 0 && !(both && missingFamily(failure6) && m_listen4.fd >= 0));
    if (failed)
    {
        closeListeners();
        // The general error code hides the cause, so the system's text goes along in userInfo. If
        // both families failed, the IPv4 reason is the one given.
        if (error)
        {
            *error = streamSocketError(VZStreamSocketCFSocketError);
            error->userInfo.set("NSUnderlyingError",
                                std::string(std::strerror(failure4 ? failure4 : failure6)));
        }
        return false;
    }
    m_runLoop = &platform::RunLoop::current();
    attachListeners();
    // A listener counts as started as well, so closing it ends in onSocketDidDisconnect.
    m_flags |= kDidPassConnectMethod;
    return true;
}

void VZStreamSocket::attachListeners()
{
    // Needs m_runLoop to be set. Each open listener gets one source per mode: two families and two
    // modes make four sources, whose ids are kept so that detachListeners can remove them.
    for (Listener* l : {&m_listen4, &m_listen6})
    {
        if (l->fd < 0)
            continue;
        // Captured by value, so the handler knows which descriptor it was made for even after the
        // listener's fd has been set to -1.
        const int fd = l->fd;
        for (const std::string& mode : m_runLoopModes)
            l->sources.push_back(m_runLoop->addFileSource(
                fd, platform::RunLoop::Readable, [this, fd](unsigned) { onAcceptReady(fd); }, mode));
    }
}

void VZStreamSocket::detachListeners()
{
    // The descriptors stay open. During a move between loops, connections go on collecting in the
    // system's backlog and are accepted once the listeners are attached again.
    for (Listener* l : {&m_listen4, &m_listen6})
    {
        if (m_runLoop)
            for (platform::RunLoop::SourceId id : l->sources)
                m_runLoop->removeSource(id);
        l->sources.clear();
    }
}

void VZStreamSocket::closeListeners()
{
    // The sources go first: a loop still watching a closed descriptor could end up watching an
    // unrelated one that was given the same number.
    detachListeners();
    for (Listener* l : {&m_listen4, &m_listen6})
    {
        if (l->fd >= 0)
            ::close(l->fd);
        // The value -1 marks a closed listener throughout this class, and it is what stops the
        // accept loop below when the delegate closes the listener.
        l->fd = -1;
    }
}

void VZStreamSocket::onAcceptReady(int listenFd)
{
    auto keep = platform::retainIfOwned(this); // the delegate may release the listener
    // One readiness event may stand for several waiting connections, so they are taken until
    // accept4 has no more. The listener is checked anew each time because the delegate runs inside
    // the loop.
    for (;;)
    {
        if (listenFd != m_listen4.fd && listenFd != m_listen6.fd)
            return; // closed by the delegate
        // On Linux an accepted descriptor doesn't inherit the listener's non-blocking flag, so
        // both flags are asked for again.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // nothing more waiting (or the peer gave up before it was taken)
        // The new socket starts with the listener's delegate and modes. The local reference lasts
        // for one pass only (or until the posted work is done), so the delegate has to keep the
        // socket if it is to live on.
        auto accepted = platform::make<VZStreamSocket>(m_delegate);
        accepted->m_runLoopModes = m_runLoopModes;
        platform::RunLoop* loop = nullptr;
        if (m_delegate)
        {
            // The delegate gets the socket before it has a stream. Reads and writes queued in this
            // callback wait in the queues until onOpened takes them.
            m_delegate->onSocketDidAcceptNewSocket(*this, accepted);
            // Asked again because the callback just made may have taken the delegate away.
            if (m_delegate)
                loop = m_delegate->onSocketWantsRunLoopForNewSocket(*this, *accepted);
        }
        // No answer, or the current loop, means that the connection is served right here.
        if (!loop || loop == &platform::RunLoop::current())
        {
            (void)accepted->acceptNativeSocket(fd);
            continue;
        }
        // Its streams are made on the thread of the loop it goes to; the post keeps it alive.
        if (!loop->handle().perform([accepted, fd] { (void)accepted->acceptNativeSocket(fd); }))
            ::close(fd);
    }
}

bool VZStreamSocket::acceptNativeSocket(int fd)
{
    // Takes over the descriptor: it is either closed here or handed to a stream that owns it, so
    // the caller must not use it afterwards.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    std::string host;
    std::uint16_t port = 0;
    // If the peer is already gone, host and port stay empty and 0 and the start goes ahead;
    // onOpened asks for the peer again and closes the socket if that fails.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
    {
        const Data address(&peer, length);
        host = addressHost(address);
        port = addressPort(address);
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!m_delegate)
    {
        ::close(fd);
        return false;
    }
    // No connect limit is needed, as the connection exists already, and there is no caller waiting
    // for an error.
    return startStream(SocketStream::adopt(fd, host, port), -1, false, nullptr);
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
        // The flag and the two TLS markers were holding back both directions. They are cleared
        // before the delegate is told, so the socket is back to normal during the callback.
        m_flags &= static_cast<std::uint16_t>(~kStartingTLS);
        m_currentRead.reset();
        m_currentWrite.reset();
        if (m_delegate)
            m_delegate->onSocketDidSecure(*this, true);
        // If the delegate closed the socket in the callback, m_runLoop is null by now and both
        // calls do nothing.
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
        // Taken before the callbacks, since a close() inside them resets the flags. A failed
        // handshake is reported twice on purpose: first as not secured, then as a disconnect.
        const bool wasSecuring = (m_flags & kStartingTLS) != 0;
        if (wasSecuring && m_delegate)
            m_delegate->onSocketDidSecure(*this, false);
        if (!m_stream)
            break;
        if (event == SocketStream::ErrorOccurred)
        {
            // A raw-address connect that fails is this domain's socket error.
            Error e = m_connectsAddress && !(m_flags & kDidCompleteOpenForRead)
                          ? streamSocketError(VZStreamSocketCFSocketError)
                          : m_stream->error();
            closeWithError(&e);
        }
        else
        {
            // A null error tells the delegate that the peer ended the connection in an orderly
            // way.
            closeWithError(nullptr);
        }
        break;
    }
    }
}

void VZStreamSocket::onOpened()
{
    // Until these are set, maybeDequeueRead and maybeDequeueWrite leave everything in the queues.
    m_flags |= kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
    m_connectsAddress = false;
    const int fd = m_stream->nativeSocket();
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // This look-up also proves that the connection really exists; without a peer there is nothing
    // to serve and the socket is closed.
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
    {
        platform::log("StreamSocket couldn't determine IP version of socket");
        Error e = streamSocketError(VZStreamSocketCFSocketError);
        platform::logf("StreamSocket %p couldn't get socket from streams, %s. Disconnecting.",
                       static_cast<void*>(this), e.localizedDescription().c_str());
        return closeWithError(&e);
    }
    // Remembered because isIPv4, isIPv6 and description ask for it later; close() sets it back to
    // 0.
    m_peerFamily = peer.ss_family;
    if (m_peerFamily == AF_INET)
    {
        // A long-lived IPv4 connection (through home routers) is kept alive from both ends.
        int one = 1, idle = 30;
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    }
    // Called before the queues are started, so operations queued in this callback are taken up by
    // the two calls at the end together with those queued earlier.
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
    // Called directly, not scheduled: operations queued before the socket had a loop were never
    // scheduled, and this is what starts them.
    maybeDequeueRead();
    maybeDequeueWrite();
}

// MARK: queueing

void VZStreamSocket::readDataToLength(std::size_t length, double timeout, long tag)
{
    // A request for nothing, or one made after a disconnectAfter call, is dropped without any
    // callback.
    if (length == 0 || (m_flags & kForbidReadsWrites))
        return;
    Packet p;
    // The buffer has its full length from the start. For this kind of read, doBytesAvailable takes
    // length minus bytesDone as what is still missing.
    p.buffer.setLength(length);
    p.timeout = timeout;
    p.maxLength = static_cast<long>(length);
    p.tag = tag;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void VZStreamSocket::readDataToData(const Data& terminator, double timeout, long tag)
{
    // A maximum of -1 means that the terminator may come after any number of bytes.
    readDataToData(terminator, timeout, -1, tag);
}

void VZStreamSocket::readDataToData(const Data& terminator, double timeout, long maxLength, long tag)
{
    // A maximum shorter than the terminator could never be met: with CRLF and a maximum of 1 the
    // read would always fail. It follows that a queued terminator read has either a negative
    // maximum or one of at least the terminator's length.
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
    // Such a read completes with whatever has arrived, as soon as that is at least one byte.
    p.readAllAvailable = true;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void VZStreamSocket::writeData(const Data& data, double timeout, long tag)
{
    // Refusing empty data keeps the length above zero for every queued write, and
    // progressOfWriteReturningTag divides by that length.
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
    // The same marker goes into both queues. Everything queued before it is finished in the clear,
    // everything after it waits, and the handshake starts only when both markers have become
    // current.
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
    // The flag allows one pending pass at a time. Without a loop nothing is scheduled, and the
    // read stays queued until onOpened or attachToCurrentRunLoop gets to it.
    if ((m_flags & kDequeueReadScheduled) || !m_runLoop)
        return;
    // The read is started from the loop and not from the caller, so a read queued inside a
    // delegate callback doesn't nest inside the read that made the callback.
    m_flags |= kDequeueReadScheduled;
    platform::performAfterDelay(
        this, "maybeDequeueRead",
        [this]
        {
            auto keep = platform::retainIfOwned(this);
            // A read that the delegate queues while one completes here from bytes received already
            // is taken in this same pass (the flag stays up meanwhile, so no further pass is
            // scheduled for it), up to a bound: a burst of frames costs one pass, not one each.
            platform::RunLoop* const loop = m_runLoop;
            const std::vector<std::string> passModes = m_runLoopModes;
            for (int reads = 1;; ++reads)
            {
                maybeDequeueRead();
                // If the socket was attached elsewhere during the callback, the flag now belongs
                // to a pass scheduled there. Clearing it here would permit a second one.
                if (m_runLoop != loop || m_runLoopModes != passModes)
                    return; // moved meanwhile: what is left is the new loop's or modes' to take
                if (!(m_flags & kDequeueReadScheduled))
                    return; // closed, or taken off its loop, meanwhile
                // Going on makes sense only while a queued read can be served from the buffer.
                // With 300 frames buffered and the delegate queueing one read per callback, the
                // passes complete 128, 128 and 44 of them.
                if (reads >= kBufferedReadsPerPass || m_currentRead || m_readQueue.empty() || !m_stream ||
                    m_partialReadBuffer.empty())
                    break;
            }
            // Must come before the call below, which would return at once while the flag is up.
            m_flags &= static_cast<std::uint16_t>(~kDequeueReadScheduled);
            if (!m_currentRead && !m_readQueue.empty())
                scheduleDequeueRead();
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
            // Lowered before the work, so that a write completing inside it can schedule the next
            // pass.
            m_flags &= static_cast<std::uint16_t>(~kDequeueWriteScheduled);
            maybeDequeueWrite();
        },
        0, modes());
}

void VZStreamSocket::maybeDequeueRead()
{
    // Does nothing while a read is current or the stream isn't open yet, so it may be called at
    // any time; completion, opening or the end of the handshake leads back here.
    if (m_currentRead || !m_stream || !(m_flags & kDidCompleteOpenForRead))
        return;
    if (!m_readQueue.empty())
    {
        m_currentRead = std::move(m_readQueue.front());
        m_readQueue.pop_front();
        // The marker stays as the current read and thereby blocks the reads behind it until
        // SecureCompleted removes it.
        if (m_currentRead->kind == Packet::TLS)
        {
            maybeStartTLS();
            return;
        }
        // The limit runs from the moment the read becomes current, not from when it was queued. A
        // negative value means no limit.
        if (m_currentRead->timeout >= 0)
            startTimer(true, m_currentRead->timeout);
        // Reading may have been switched off when the read-ahead buffer filled up or the stream
        // ended.
        setReadingFromStream(true);
        // Tried right away because the bytes may already be in the partial buffer, for which no
        // stream event would come.
        doBytesAvailable();
    }
    else if ((m_flags & kDisconnectAfterReads) &&
             (!(m_flags & kDisconnectAfterWrites) || (m_writeQueue.empty() && !m_currentWrite)))
    {
        // The reads are used up. If writes were to be finished as well, the condition above waits
        // for them, and the direction that finishes last makes the disconnect.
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
        // Interest in writing lasts for one packet; endCurrentWrite withdraws it.
        m_stream->setWantsWrite(true);
        doSendBytes();
    }
    else if ((m_flags & kDisconnectAfterWrites) &&
             (!(m_flags & kDisconnectAfterReads) || (m_readQueue.empty() && !m_currentRead)))
    {
        // The mirror image of the test in maybeDequeueRead, for the case where the writes finish
        // last.
        disconnect();
    }
}

void VZStreamSocket::maybeStartTLS()
{
    // Both dequeue methods call this. The first to arrive finds no marker on the other side and
    // returns; the second starts the handshake. The flag keeps it from being started twice.
    if (!m_currentRead || m_currentRead->kind != Packet::TLS || !m_currentWrite ||
        m_currentWrite->kind != Packet::TLS || (m_flags & kStartingTLS))
        return;
    // While this is set, doBytesAvailable and doSendBytes return at once, so they don't touch the
    // stream during the handshake.
    m_flags |= kStartingTLS;
    // Bytes that came in the clear before the handshake are not part of the protected stream.
    m_partialReadBuffer.clear();
    if (!m_stream->startTLS(m_currentRead->tls.validatesCertificateChain))
    {
        // Nothing queued after the marker may go out unencrypted: the connection ends here.
        m_flags &= static_cast<std::uint16_t>(~kStartingTLS);
        if (m_delegate)
            m_delegate->onSocketDidSecure(*this, false);
        // The delegate may have closed the socket just now, and the stream may have no error of
        // its own; a general TLS error stands in for both cases.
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
    // Tells how many bytes may be read without running past the end of the terminator, for reads
    // that take straight from the stream.
    const Packet& p = *m_currentRead;
    const std::size_t termLen = p.term->length();
    std::size_t result = termLen;
    if (termLen > 1)
    {
        const std::uint8_t* buf = p.buffer.bytes();
        const std::uint8_t* term = p.term->bytes();
        // Looks for the longest end of the received bytes that begins the terminator. With a
        // CRLFCRLF terminator and data ending in CRLF, tail 3 fails, tail 2 matches and 2 bytes
        // are asked for; with no match it is the full 4. Trying long tails first gives the
        // smallest count, so nothing beyond the terminator is taken.
        for (std::size_t tail = std::min(termLen - 1, p.bytesDone); tail > 0; --tail)
        {
            if (std::memcmp(buf + p.bytesDone - tail, term, tail) == 0)
            {
                result = termLen - tail;
                break;
            }
        }
    }
    // With a maximum of 10 and 9 bytes received, 1 byte is asked for at most. The inner min keeps
    // the unsigned subtraction from wrapping.
    if (p.maxLength > 0)
        result = std::min(result, static_cast<std::size_t>(p.maxLength) -
                                      std::min(p.bytesDone, static_cast<std::size_t>(p.maxLength)));
    return result;
}

void VZStreamSocket::PartialBuffer::append(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // Bytes before m_front have been handed out already. They are removed only once they are at
    // least as many as those remaining, so the cost of moving stays in proportion to what was
    // consumed: with 6000 handed out and 4000 left, 4000 bytes move.
    if (m_front > 0 && m_front >= size())
    {
        // Most of the storage is handed out: move what is left to the front before it grows.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_front));
        m_front = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void VZStreamSocket::PartialBuffer::prepend(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // If the space of bytes handed out earlier is large enough, the returned bytes go back into it
    // and nothing has to be moved.
    if (count <= m_front)
    {
        m_front -= count;
        std::memcpy(m_bytes.data() + m_front, bytes, count);
        return;
    }
    std::vector<std::uint8_t> joined;
    joined.reserve(count + size());
    joined.insert(joined.end(), bytes, bytes + count);
    joined.insert(joined.end(), data(), data() + size());
    m_bytes = std::move(joined);
    m_front = 0;
}

void VZStreamSocket::PartialBuffer::consume(std::size_t count)
{
    // Asking for more than there is takes everything. An emptied buffer goes back to offset 0, so
    // its storage is used from the start again.
    m_front += std::min(count, size());
    if (m_front == m_bytes.size())
        clear();
}

void VZStreamSocket::PartialBuffer::clear()
{
    // A cleared vector keeps its capacity, so the next append can usually do without an
    // allocation.
    m_bytes.clear();
    m_front = 0;
}

// How many bytes of the partial buffer the current terminator read takes: up to the end of the
// first terminator (one begun in what the read holds already counts), else all of it, never past
// the read's maximum. foundTerm tells whether the terminator is among them.
std::size_t VZStreamSocket::termReadLengthFromBuffer(bool& foundTerm) const
{
    // Needs a current terminator read and a buffer that isn't empty. The bytes counted here are
    // copied and consumed by the caller.
    const Packet& p = *m_currentRead;
    const std::uint8_t* term = p.term->bytes();
    const std::size_t termLen = p.term->length();
    const std::uint8_t* buf = m_partialReadBuffer.data();
    std::size_t limit = m_partialReadBuffer.size();
    if (p.maxLength > 0)
        limit = std::min(limit, static_cast<std::size_t>(p.maxLength) -
                                    std::min(p.bytesDone, static_cast<std::size_t>(p.maxLength)));
    foundTerm = true;
    const std::uint8_t* have = p.buffer.bytes();
    // Handles a terminator split between the read and the buffer. If the read ends in CR and the
    // buffer starts with LF, begun is 1 and so is rest, both parts match, and 1 byte completes the
    // CRLF.
    for (std::size_t begun = std::min(termLen - 1, p.bytesDone); begun > 0; --begun)
    {
        const std::size_t rest = termLen - begun;
        // The length is compared first, so that the second memcmp stays within the bytes that may
        // be taken.
        if (rest <= limit && std::memcmp(have + p.bytesDone - begun, term, begun) == 0 &&
            std::memcmp(buf, term + begun, rest) == 0)
            return rest;
    }
    const std::uint8_t* end = buf + limit;
    const std::uint8_t* at = termLen == 1 ? static_cast<const std::uint8_t*>(std::memchr(buf, term[0], limit))
                                          : std::search(buf, end, term, term + termLen);
    // The two searches report a miss differently: memchr gives null and std::search gives end.
    if (at && at != end)
        return static_cast<std::size_t>(at - buf) + termLen;
    // Everything is taken; a terminator that has only begun at the end of it is found by the loop
    // above or by readLengthForTerm next time.
    foundTerm = false;
    return limit;
}

void VZStreamSocket::setReadingFromStream(bool on)
{
    if (m_stream)
        m_stream->setWantsRead(on);
}

// Nothing is asked for: take in a little of what arrives, so that a peer that closes while the
// owner is idle is noticed, and leave the rest in the system's buffers (the peer waits) until a
// read is queued. Bytes received before the peer's end, or before a failed read (a TLS peer that
// closes without saying so), wait for the reads that take them; the end or the failure is reported
// once they are handed out.
void VZStreamSocket::readFromStreamWhileNothingIsAsked()
{
    std::uint8_t chunk[kPreBufferChunk]; // a TLS record's worth per stream read
    while (m_partialReadBuffer.size() < kMaxReadAhead)
    {
        // The last read is cut to the room left, so the buffer stops at exactly kMaxReadAhead.
        const std::size_t room = std::min(sizeof chunk, kMaxReadAhead - m_partialReadBuffer.size());
        SocketStream::IO io = m_stream->read(chunk, room);
        switch (io.kind)
        {
        case SocketStream::IO::Bytes:
            m_partialReadBuffer.append(chunk, io.count);
            continue;
        case SocketStream::IO::End:
        case SocketStream::IO::Failed:
            // The stream keeps its end (or failure): the read that finds the buffer empty meets it.
            if (m_partialReadBuffer.empty())
            {
                Error e = m_stream->error();
                return closeWithError(io.kind == SocketStream::IO::End ? nullptr : &e);
            }
            // The bytes already held have to be handed out first. maybeDequeueRead switches
            // reading on again for the next read.
            setReadingFromStream(false);
            return;
        // Interest in reading stays on, which is how the peer's close is noticed while no read is
        // queued.
        case SocketStream::IO::WouldBlock:
            return;
        }
    }
    // The buffer is full. With reading switched off, TCP's flow control makes the peer wait until
    // a read makes room.
    setReadingFromStream(false);
}

void VZStreamSocket::doBytesAvailable()
{
    if (!m_stream || (m_flags & kStartingTLS))
        return;
    const SocketStream::Status status = m_stream->status();
    // At its end or after a failed read, the bytes received before are still handed out, and the
    // read that finds none left meets the end or the failure.
    if (status != SocketStream::Status::Open && status != SocketStream::Status::AtEnd &&
        status != SocketStream::Status::Error)
        return;
    if (!m_currentRead || m_currentRead->kind == Packet::TLS)
        return readFromStreamWhileNothingIsAsked();

    // This reference is valid only until completeCurrentRead moves the packet away, so nothing
    // after that call uses it.
    Packet& p = *m_currentRead;
    bool done = false, maxedOut = false, failed = false, atEnd = false;
    std::size_t readThisPass = 0;
    // Each pass decides how much to ask for, takes it from the partial buffer or else from the
    // stream, and then tests whether the read is complete. The four flags record why the loop
    // ended; they are acted on below, after the received bytes have been dealt with.
    for (;;)
    {
        bool preBufferPass = false;
        std::size_t want = 0;
        if (p.readAllAvailable)
        {
            // The buffer grows by one chunk ahead of every pass and is cut back to what was
            // received after the loop.
            want = kPreBufferChunk;
            p.buffer.setLength(p.bytesDone + want);
        }
        else if (p.term)
        {
            if (!m_partialReadBuffer.empty())
            {
                bool foundTerm = false;
                want = termReadLengthFromBuffer(foundTerm);
            }
            else if (m_flags & kPreBuffering)
            {
                // Takes more than the read may need to save on stream reads. What lies behind the
                // terminator is given back to the partial buffer, which is empty in this branch.
                want = kPreBufferChunk;
                if (p.maxLength > 0)
                    want = std::min(want, static_cast<std::size_t>(p.maxLength) - p.bytesDone);
                preBufferPass = true;
            }
            else
            {
                // Without pre-buffering, only as much is asked for as can't run past the
                // terminator, so nothing ever has to be given back.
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
        // Older bytes first: going to the stream while the buffer holds some would deliver data
        // out of order.
        if (!m_partialReadBuffer.empty())
        {
            got = std::min(want, m_partialReadBuffer.size());
            std::memcpy(into, m_partialReadBuffer.data(), got);
            m_partialReadBuffer.consume(got);
        }
        else
        {
            // An end or a failure is only noted here, so that bytes gathered in earlier passes are
            // still delivered before the connection is closed.
            SocketStream::IO io = m_stream->read(into, want);
            if (io.kind == SocketStream::IO::Bytes)
                got = io.count;
            else if (io.kind == SocketStream::IO::End)
                atEnd = true;
            else if (io.kind == SocketStream::IO::Failed)
                failed = true;
        }
        // Nothing for now, end and failure all leave the loop here. After a mere would-block the
        // packet stays current and the next HasBytesAvailable resumes it at bytesDone.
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
                // Only the new bytes are searched, plus as many older ones as a terminator could
                // have begun in. With a 4-byte terminator, 100 bytes held and 50 new ones, the
                // search starts at 97; with only 2 held it starts at 0.
                std::size_t from = p.bytesDone - got;
                from = from >= termLen - 1 ? from - (termLen - 1) : 0;
                const std::uint8_t* first = buf + from;
                const std::uint8_t* last = buf + p.bytesDone;
                const std::uint8_t* at =
                    termLen == 1 ? static_cast<const std::uint8_t*>(std::memchr(
                                       first, p.term->bytes()[0], static_cast<std::size_t>(last - first)))
                                 : std::search(first, last, p.term->bytes(), p.term->bytes() + termLen);
                if (at && at != last)
                {
                    // For "abc", CRLF, "def" the end is 5: the 3 bytes of "def" go back to the
                    // buffer and the read finishes with 5 bytes, terminator included.
                    const std::size_t end = static_cast<std::size_t>(at - buf) + termLen;
                    m_partialReadBuffer.prepend(buf + end, p.bytesDone - end);
                    p.bytesDone = end;
                    done = true;
                }
            }
            else if (p.bytesDone >= termLen &&
                     std::memcmp(buf + p.bytesDone - termLen, p.term->bytes(), termLen) == 0)
            {
                // Comparing the tail is enough here, because in this branch the amount asked for
                // ends no later than the first terminator does.
                done = true;
            }
            // Tested only if the terminator wasn't found, so one that ends exactly at the maximum
            // still counts as success.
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
    // Drops the unused space that was added ahead of the last pass. Fixed-length reads keep their
    // length, as it says how much is missing.
    if (p.term || p.readAllAvailable)
        p.buffer.setLength(p.bytesDone);

    if (done || (p.readAllAvailable && p.bytesDone > 0))
    {
        // Delivered before an end or failure noted in the same pass is acted on, so the delegate
        // gets the data first and the disconnect afterwards.
        completeCurrentRead();
        if (!failed && !atEnd)
            scheduleDequeueRead();
    }
    else if (readThisPass > 0 && m_delegate)
    {
        // Progress report for a read that goes on or is about to fail. It counts the bytes of this
        // pass only, not the total.
        m_delegate->onSocketDidReadPartialDataOfLength(*this, readThisPass, p.tag);
    }
    if (!m_stream)
        return; // the delegate closed the socket
    if (maxedOut)
    {
        // The read is still current here, so closeWithError puts its bytes back into the buffer,
        // where unreadData can find them.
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
        // If 4 of 10 requested bytes had come, this is an error; if none had, or the read was
        // completed just above, the end is a clean one.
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
    // The packet is moved out and the timer stopped before the delegate is called. In the callback
    // the socket therefore has no current read, and the delegate may queue another or close.
    Packet p = std::move(*m_currentRead);
    endCurrentRead();
    if (m_delegate)
        m_delegate->onSocketDidReadData(*this, p.buffer, p.tag);
}

void VZStreamSocket::endCurrentRead()
{
    // Stops the time-out along with the read, so an old timer can't strike the read that follows.
    // The delegate isn't told here.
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
    // The status test holds writes back while the stream is still opening or is already finished.
    if (!m_stream || !m_currentWrite || m_currentWrite->kind == Packet::TLS || (m_flags & kStartingTLS) ||
        m_stream->status() != SocketStream::Status::Open)
        return;
    Packet& p = *m_currentWrite;
    bool failed = false;
    // Writes until the packet is done or the stream takes no more. bytesDone keeps the place: if a
    // 10000-byte packet stops at 8192, the next CanAcceptBytes goes on with the remaining 1808.
    while (p.bytesDone < p.buffer.length())
    {
        std::size_t n = std::min(kWriteChunk, p.buffer.length() - p.bytesDone);
        SocketStream::IO io = m_stream->write(p.buffer.bytes() + p.bytesDone, n);
        if (io.kind == SocketStream::IO::Bytes)
        {
            p.bytesDone += io.count;
            continue;
        }
        // Everything other than bytes written or a full stream counts as a failure, an end of
        // stream included.
        failed = io.kind != SocketStream::IO::WouldBlock;
        break;
    }
    if (p.bytesDone == p.buffer.length())
    {
        // Copied because endCurrentWrite destroys the packet that p refers to.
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
    // An idle TCP socket is nearly always writable, so interest in writing is given up once there
    // is nothing to send.
    if (m_stream)
        m_stream->setWantsWrite(false);
}

// MARK: time-outs

void VZStreamSocket::startTimer(bool read, double seconds)
{
    // Serves both directions; read selects which timer and which deadline are set. As with the
    // connect timer, the deadline allows the timer to be armed again after a move.
    auto timer = platform::Timer::timer(seconds, false,
                                        [this, read](platform::Timer&)
                                        {
                                            auto keep = platform::retainIfOwned(this);
                                            onTimeout(read);
                                        });
    (read ? m_readTimer : m_writeTimer) = timer;
    (read ? m_readDeadline : m_writeDeadline) = platform::clock().now() + seconds;
    if (m_runLoop)
        for (const std::string& mode : m_runLoopModes)
            m_runLoop->addTimer(timer, mode);
}

void VZStreamSocket::onTimeout(bool read)
{
    // A reference to the member and not a copy, so the second test below sees whether the delegate
    // ended the operation in its callback.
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
        // The stored timeout adds up while the timer runs for the extension alone. A 10-second
        // read extended by 5 gets a 5-second timer, and the delegate is shown 15 if that runs out
        // too.
        current->timeout += extension;
        startTimer(read, extension);
        return;
    }
    if (read)
        endCurrentRead();
    else
        endCurrentWrite();
    // A time-out that isn't extended closes the whole connection and not just the operation that
    // was late.
    Error e = streamSocketError(read ? VZStreamSocketReadTimeoutError : VZStreamSocketWriteTimeoutError);
    closeWithError(&e);
}

// MARK: closing

void VZStreamSocket::disconnect()
{
    // Immediate: queued and current operations are dropped, and the delegate hears
    // onSocketDidDisconnect without a preceding onSocketWillDisconnectWithError.
    close();
}

void VZStreamSocket::disconnectAfterReading()
{
    // New reads and writes are refused from now on, while those already queued run to their end.
    // maybeDequeueRead makes the disconnect once the queue is empty.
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
    // Covers the case where the work is done already: no operation would complete later and lead
    // to the disconnect. Only the directions that were asked for are looked at.
    bool idle = true;
    if (m_flags & kDisconnectAfterReads)
        idle = idle && m_readQueue.empty() && !m_currentRead;
    if (m_flags & kDisconnectAfterWrites)
        idle = idle && m_writeQueue.empty() && !m_currentWrite;
    if (!idle)
        return;
    // Without a loop a delayed perform can't be scheduled, so the close happens within this call.
    if (!m_runLoop)
        return close();
    // Put off to the loop, so the caller gets out of its disconnectAfter call before the delegate
    // hears of the disconnect.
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
    // Makes unreadData answer. close() clears it again, so the answer is available only during the
    // will-disconnect callback.
    m_flags |= kClosingWithError;
    if (m_flags & kDidPassConnectMethod)
    {
        // What an unfinished read holds stays readable (unreadData) while the delegate hears why.
        if (m_currentRead && m_currentRead->kind != Packet::TLS && m_currentRead->bytesDone > 0)
        {
            const std::uint8_t* b = m_currentRead->buffer.bytes();
            // Put in front, since these bytes arrived before those in the buffer. This has to
            // happen before endCurrentRead drops the packet.
            m_partialReadBuffer.prepend(b, m_currentRead->bytesDone);
        }
        endCurrentRead();
        endCurrentWrite();
        m_readQueue.clear();
        m_writeQueue.clear();
        // The stream is still there during this callback, which lets unreadData fetch what the
        // system holds. The error pointer is null for a clean end and otherwise refers to a local
        // of the caller, so it is good for the length of the call only.
        if (m_delegate)
            m_delegate->onSocketWillDisconnectWithError(*this, error);
    }
    close();
}

void VZStreamSocket::close()
{
    // May be called in any state and more than once: what is already gone is skipped, and the
    // second call sends no callback because the flag for it was cleared by the first.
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
        // The client is removed before the stream is closed, so closing can't bring an event back
        // into this object.
        m_stream->setClient({});
        m_stream->close();
        m_stream = {};
    }
    closeListeners();
    m_runLoop = nullptr;
    m_peerFamily = 0;
    m_connectsAddress = false;
    // Read before the flags are reset on the next line, which would lose it.
    const bool wasConnecting = (m_flags & kDidPassConnectMethod) != 0;
    // Pre-buffering is a setting and outlives the connection; all other flags describe the
    // connection that has just ended.
    m_flags &= kPreBuffering;
    // The last step on purpose: the delegate finds a fully reset socket and may connect it again
    // or release it, as nothing here uses the object afterwards.
    if (wasConnecting && m_delegate)
        m_delegate->onSocketDidDisconnect(*this);
}

// MARK: unread data

std::optional<Data> VZStreamSocket::unreadData()
{
    // Outside the will-disconnect callback there is no answer, which differs from an empty one:
    // that means there was nothing left unread.
    if (!(m_flags & kClosingWithError))
        return std::nullopt;
    if (m_stream)
    {
        std::uint8_t chunk[kPreBufferChunk];
        for (;;)
        {
            SocketStream::IO io = m_stream->read(chunk, sizeof chunk);
            if (io.kind != SocketStream::IO::Bytes || io.count == 0)
                break;
            m_partialReadBuffer.append(chunk, io.count);
            // Tested after the append, so a buffer that was below the limit passes it by one 16
            // KiB chunk at most. A peer that keeps sending can't hold the loop here for ever.
            if (m_partialReadBuffer.size() > kMaxUnreadBytes)
                break;
        }
    }
    // The bytes aren't consumed, so a second call in the same callback returns them again.
    return Data(m_partialReadBuffer.data(), m_partialReadBuffer.size());
}

// MARK: run loop and modes

void VZStreamSocket::detachFromRunLoop()
{
    // This also cancels a pending "disconnect"; attachToCurrentRunLoop works out anew whether one
    // is due.
    platform::cancelPreviousPerformRequests(this);
    // The scheduled passes are gone, so their flags must go too; otherwise scheduleDequeueRead and
    // scheduleDequeueWrite would wait for passes that never run.
    m_flags &= static_cast<std::uint16_t>(~(kDequeueReadScheduled | kDequeueWriteScheduled));
    if (m_stream && m_runLoop)
        for (const std::string& mode : m_runLoopModes)
            m_stream->removeFromRunLoop(*m_runLoop, mode);
    detachListeners();
    // Timers are stopped and armed again on the new loop for what is left of them.
    for (platform::Ref<platform::Timer>* t : {&m_connectTimer, &m_readTimer, &m_writeTimer})
        if (*t)
            (*t)->invalidate();
}

void VZStreamSocket::attachToCurrentRunLoop()
{
    // Must run on the thread of the loop that is to take the socket, and after detachFromRunLoop,
    // so that nothing is scheduled twice.
    m_runLoop = &platform::RunLoop::current();
    if (m_stream)
        for (const std::string& mode : m_runLoopModes)
            m_stream->scheduleInRunLoop(*m_runLoop, mode);
    attachListeners();
    const double now = platform::clock().now();
    // A limit that ran out during the move is set to 0 and fires on the new loop straight away;
    // the max keeps the interval from turning negative.
    if (m_connectTimer)
        startConnectTimer(std::max(0.0, m_connectDeadline - now));
    if (m_readTimer)
        startTimer(true, std::max(0.0, m_readDeadline - now));
    if (m_writeTimer)
        startTimer(false, std::max(0.0, m_writeDeadline - now));
    // Bytes may be waiting in the partial buffer, and no stream event would announce them.
    scheduleDequeueRead();
    scheduleDequeueWrite();
    if (m_flags & (kDisconnectAfterReads | kDisconnectAfterWrites))
        maybeScheduleDisconnect();
}

bool VZStreamSocket::setRunLoopModes(const std::vector<std::string>& modes)
{
    // With no modes the socket would be scheduled nowhere and would get no events, so the old
    // modes are kept.
    if (modes.empty())
        return false;
    if (modes == m_runLoopModes)
        return true;
    // Nothing is attached yet; startStream or attachListeners will use the new modes.
    if (!m_runLoop)
    {
        m_runLoopModes = modes;
        return true;
    }
    // Has to come before the assignment, because detaching goes through the old modes. Attaching
    // then takes the caller's loop, so this method belongs on the thread of the socket's own loop,
    // or it would move the socket.
    detachFromRunLoop();
    m_runLoopModes = modes;
    attachToCurrentRunLoop();
    return true;
}

bool VZStreamSocket::moveToRunLoop(platform::RunLoop* runLoop)
{
    if (!runLoop)
        return false;
    if (runLoop == m_runLoop || !m_runLoop)
        return true; // nothing is scheduled yet: the next connect or accept attaches where it runs
    auto keep = platform::retainIfOwned(this);
    if (!keep)
        return false; // nothing could keep it alive until the new loop takes it
    detachFromRunLoop();
    // Null while the socket is between loops, which makes the schedule methods do nothing until
    // the new loop's thread has attached it.
    m_runLoop = nullptr;
    if (runLoop == &platform::RunLoop::current())
    {
        attachToCurrentRunLoop();
        return true;
    }
    // The new loop's thread takes the socket over; until then nothing of it is scheduled anywhere.
    if (!runLoop->handle().perform([keep] { keep->attachToCurrentRunLoop(); }))
    {
        // The other loop didn't take the work, so the socket is attached to the caller's loop
        // again and carries on there.
        attachToCurrentRunLoop();
        return false;
    }
    return true;
}

// MARK: queries

bool VZStreamSocket::isConnected() const
{
    if (!m_stream || m_stream->nativeSocket() < 0)
        return false;
    const auto st = m_stream->status();
    // A stream with an error still counts as connected until close() drops it; one that has
    // reached its end doesn't.
    return st == SocketStream::Status::Open || st == SocketStream::Status::Error;
}

int VZStreamSocket::getCFSocket() const
{
    // The IPv4 listener comes first, then the connection, then the IPv6 listener. With none of
    // them open the result is -1.
    if (m_listen4.fd >= 0)
        return m_listen4.fd;
    if (m_stream && m_stream->nativeSocket() >= 0)
        return m_stream->nativeSocket();
    return m_listen6.fd;
}

bool VZStreamSocket::isIPv4() const
{
    // A listener open in both families answers true here and in isIPv6; a connection answers by
    // its peer's family and so to one of them at most.
    return m_listen4.fd >= 0 || (m_stream && m_peerFamily == AF_INET);
}

bool VZStreamSocket::isIPv6() const
{
    return m_listen6.fd >= 0 || (m_stream && m_peerFamily == AF_INET6);
}

int VZStreamSocket::localFd() const
{
    if (m_stream && m_stream->nativeSocket() >= 0)
        return m_stream->nativeSocket();
    return m_listen4.fd >= 0 ? m_listen4.fd : m_listen6.fd;
}

namespace
{
Data socketAddress(int fd, bool peer)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The system reports the full length even if it had to cut the address short, so a length
    // above the storage means an incomplete address.
    if (rc != 0 || len > sizeof addr)
        return {};
    return Data(&addr, len);
}
} // namespace

std::string VZStreamSocket::connectedHost() const
{
    if (!m_stream || m_stream->nativeSocket() < 0)
        return {};
    Data a = socketAddress(m_stream->nativeSocket(), true);
    // Tested first because addressHost throws for data that isn't an IPv4 or IPv6 address.
    return a.empty() ? std::string() : addressHost(a);
}

std::uint16_t VZStreamSocket::connectedPort() const
{
    return m_stream && m_stream->nativeSocket() >= 0 ? portOf(m_stream->nativeSocket(), true) : 0;
}

std::string VZStreamSocket::localHost() const
{
    const int fd = localFd();
    if (fd < 0)
        return {};
    Data a = socketAddress(fd, false);
    return a.empty() ? std::string() : addressHost(a);
}

std::uint16_t VZStreamSocket::localPort() const
{
    const int fd = localFd();
    return fd >= 0 ? portOf(fd, false) : 0;
}

double VZStreamSocket::progressOfReadReturningTag(long* tag, std::size_t* done, std::size_t* total) const
{
    // NaN means that no read is under way, a TLS marker counting as none. The output arguments are
    // left as they were.
    if (!m_currentRead || m_currentRead->kind == Packet::TLS)
        return std::nan("");
    const Packet& p = *m_currentRead;
    // Reads up to a terminator and reads of whatever is there have no known size, which is given
    // as a total of 0.
    const std::size_t all = (p.term || p.readAllAvailable) ? 0 : p.buffer.length();
    if (tag)
        *tag = p.tag;
    if (done)
        *done = p.bytesDone;
    if (total)
        *total = all;
    const double fraction = static_cast<double>(p.bytesDone) / static_cast<double>(all);
    return std::isnan(fraction) ? 1.0 : fraction;
}

double VZStreamSocket::progressOfWriteReturningTag(long* tag, std::size_t* done, std::size_t* total) const
{
    if (!m_currentWrite || m_currentWrite->kind == Packet::TLS)
        return std::nan("");
    const Packet& p = *m_currentWrite;
    if (tag)
        *tag = p.tag;
    if (done)
        *done = p.bytesDone;
    if (total)
        *total = p.buffer.length();
    // Between 0 and 1: 4096 bytes sent of 8192 give 0.5. A queued write is never empty, so the
    // divisor isn't 0.
    return static_cast<double>(p.bytesDone) / static_cast<double>(p.buffer.length());
}

namespace
{
// The attribute lets the compiler check the arguments against the format. Results longer than 255
// characters are cut off.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

const char* statusText(const platform::net::SocketStream* s)
{
    if (!s)
        return "not open";
    switch (s->status())
    {
    case SocketStream::Status::NotOpen:
        return "not open";
    case SocketStream::Status::Opening:
        return "opening";
    case SocketStream::Status::Open:
        return "open";
    case SocketStream::Status::AtEnd:
        return "at end";
    case SocketStream::Status::Closed:
        return "closed";
    case SocketStream::Status::Error:
        return "has error";
    }
    return "not open";
}

int percent(std::size_t done, std::size_t length)
{
    // Rounds down, so 4096 of 10000 gives 40. A length of 0 counts as complete, which avoids the
    // division.
    return length == 0 ? 100 : static_cast<int>(done * 100 / length);
}
} // namespace

std::string VZStreamSocket::description() const
{
    auto side = [](const std::string& h4, const std::string& h6, std::uint16_t port)
    {
        if (!h4.empty() && !h6.empty())
            return format("%s/%s %u", h4.c_str(), h6.c_str(), port);
        if (!h4.empty() || !h6.empty())
            return format("%s %u", (h4.empty() ? h6 : h4).c_str(), port);
        return std::string("nowhere");
    };
    std::string local, remote = "nowhere";
    if (m_stream && m_stream->nativeSocket() >= 0)
    {
        const std::string lh = localHost();
        local = side(m_peerFamily == AF_INET6 ? "" : lh, m_peerFamily == AF_INET6 ? lh : "", localPort());
        const std::string rh = connectedHost();
        remote = side(rh, "", connectedPort());
    }
    else
    {
        auto hostOf = [](int fd) { return fd >= 0 ? addressHost(socketAddress(fd, false)) : std::string(); };
        local = side(hostOf(m_listen4.fd), hostOf(m_listen6.fd), localPort());
    }
    std::string d = format("<StreamSocket %p", static_cast<const void*>(this));
    d += " local " + local + " remote " + remote + " ";
    d += format("has queued %zu reads %zu writes, ", m_readQueue.size(), m_writeQueue.size());
    // The percentage shows progress for fixed-length reads only. For the other kinds the buffer is
    // cut to what was received after each pass, so length and bytesDone are equal.
    if (!m_currentRead || m_currentRead->kind == Packet::TLS)
        d += "no current read, ";
    else
        d += format("currently read %zu bytes (%d%% done), ", m_currentRead->buffer.length(),
                    percent(m_currentRead->bytesDone, m_currentRead->buffer.length()));
    if (!m_currentWrite || m_currentWrite->kind == Packet::TLS)
        d += "no current write, ";
    else
        d += format("currently written %zu (%d%%), ", m_currentWrite->buffer.length(),
                    percent(m_currentWrite->bytesDone, m_currentWrite->buffer.length()));
    // One stream serves both directions, so the read and write entries show the same pointer and
    // status.
    const void* stream = m_stream.get();
    d += format("read stream %p %s, ", stream, statusText(m_stream.get()));
    d += format("write stream %p %s", stream, statusText(m_stream.get()));
    if ((m_flags & kDisconnectAfterReads) && (m_flags & kDisconnectAfterWrites))
        d += ", will disconnect after reads & writes";
    else if (m_flags & kDisconnectAfterReads)
        d += ", will disconnect after reads";
    else if (m_flags & kDisconnectAfterWrites)
        d += ", will disconnect after writes";
    if (!isConnected())
        d += ", not connected";
    return d + ">";
}

// MARK: addresses and errors

std::string VZStreamSocket::addressHost(const Data& address)
{
    // INET6_ADDRSTRLEN is the larger of the two text sizes, so the array does for both families.
    char text[INET6_ADDRSTRLEN] = {};
    const auto* sa = reinterpret_cast<const sockaddr*>(address.bytes());
    const char* ok = nullptr;
    // Data too short for its family, or of another family, reaches the exception below. Callers
    // that may hold an empty address have to test for that first.
    if (address.length() >= sizeof(sockaddr_in) && sa->sa_family == AF_INET)
        ok = ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    else if (address.length() >= sizeof(sockaddr_in6) && sa->sa_family == AF_INET6)
        ok = ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
    if (!ok)
        throw platform::Exception(platform::kInternalInconsistencyException,
                                  "Cannot convert address to string.");
    return text;
}

std::uint16_t VZStreamSocket::addressPort(const Data& address)
{
    const auto* sa = reinterpret_cast<const sockaddr*>(address.bytes());
    if (address.length() >= sizeof(sockaddr_in) && sa->sa_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port);
    if (address.length() >= sizeof(sockaddr_in6) && sa->sa_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_port);
    // Unlike addressHost this doesn't throw; 0 stands for no usable address.
    return 0;
}

std::optional<Error> VZStreamSocket::errorFromCFStreamError(VZStreamErrorCode error)
{
    // Domain and code both 0 mean no error. A code of 0 in any other domain is still turned into
    // an Error.
    if (error.domain == 0 && error.code == 0)
        return std::nullopt;
    switch (error.domain)
    {
    case kVZStreamErrorDomainPOSIX:
        return Error(platform::net::kPOSIXErrorDomain, error.code);
    case kVZStreamErrorDomainMacOSStatus:
        return Error(platform::net::kOSStatusErrorDomain, error.code);
    case kVZStreamErrorDomainMach:
        return Error("NSMachErrorDomain", error.code);
    case kVZStreamErrorDomainNetDB:
        return Error(platform::net::kNetDBErrorDomain, error.code,
                     std::string(::gai_strerror(static_cast<int>(error.code))));
    case kVZStreamErrorDomainNetServices:
        return Error("kCFStreamErrorDomainNetServices", error.code);
    case kVZStreamErrorDomainSOCKS:
        return Error("kCFStreamErrorDomainSOCKS", error.code);
    case kVZStreamErrorDomainSystemConfiguration:
        return Error("kCFStreamErrorDomainSystemConfiguration", error.code);
    case kVZStreamErrorDomainSSL:
        return Error("kCFStreamErrorDomainSSL", error.code);
    // The code is kept even if the domain isn't known here, so that it can still be found in a
    // log.
    default:
        return Error("CFStreamError (unlisted domain)", error.code);
    }
}

Error VZStreamSocket::getErrnoError()
{
    // Copied first, since building the strings may change errno. For the same reason the method
    // has to be called directly after the call that failed.
    const int e = errno;
    return Error(platform::net::kPOSIXErrorDomain, e, std::string(std::strerror(e)));
}
