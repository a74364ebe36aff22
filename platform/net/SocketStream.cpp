/*
 * Runs a non-blocking TCP connection, with optional TLS through OpenSSL, driven by run loop file
 * sources. open() resolves the host and starts connecting; onReady() then takes the stream through
 * connect and handshake to Open, which needs the stream to be scheduled on a run loop. From there
 * the client hears events and calls read() and write(). interest() derives from the state flags
 * which readiness to watch, and updateSources() brings the registered sources in line with it.
 * Failures met in onReady() arrive as ErrorOccurred, while open(), read() and write() return
 * theirs to the caller and leave the details in error().
 */
#include "platform/net/SocketStream.h"

#include "platform/foundation/Log.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::net
{
namespace
{

// One TLS context per extra CA file: loading the system's store is costly, so it is done once.
SSL_CTX* sharedContext(const std::string& extraCA)
{
    static std::mutex mutex;
    // Freed at exit; a connection still open then holds its own reference to its context.
    static std::map<std::string, std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>> contexts;
    // Held while a context is built as well, so two threads asking for the same CA file get one
    // context.
    std::lock_guard lock(mutex);
    auto it = contexts.find(extraCA);
    // The map keeps ownership and callers borrow the pointer; SSL_new takes a reference of its
    // own.
    if (it != contexts.end())
        return it->second.get();
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx)
        return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx);
    // An unreadable file is only logged. The context is still cached, so the file is not tried
    // again for this path.
    if (!extraCA.empty() && SSL_CTX_load_verify_locations(ctx, extraCA.c_str(), nullptr) != 1)
        logf("SocketStream: cannot read the extra CA file %s", extraCA.c_str());
    // Partial writes let SSL_write report the part it has sent instead of holding out for the
    // whole buffer. The moving buffer mode lets a retry pass the same bytes from another address,
    // as callers of write() may do.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    contexts.emplace(extraCA, std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>(ctx, &SSL_CTX_free));
    return ctx;
}

Error posixError(int err)
{
    return Error(kPOSIXErrorDomain, err, std::string(std::strerror(err)));
}

Error sslError(long code, const std::string& detail)
{
    return Error(kOSStatusErrorDomain, code, detail);
}

// Takes the oldest entry of this thread's OpenSSL error queue and clears the rest, so that
// leftovers do not colour the result of a later call.
std::string opensslReason()
{
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return "TLS failure";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

} // namespace

// TLS writes go through write(2), which raises SIGPIPE when the peer has closed: that would end the
// process. The signal is blocked on this thread for the call, and one that it raised is taken off.
class NoSigPipe
{
public:
    // Notes whether a SIGPIPE was already pending before blocking the signal, so the destructor
    // can tell an earlier one from one raised in between.
    NoSigPipe()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~NoSigPipe()
    {
        // A signal raised under the guard has to be consumed before the old mask returns, or it
        // would be delivered at that moment. One that was pending beforehand is left for its
        // owner. The zero timeout keeps sigtimedwait from blocking.
        if (!m_wasPending)
        {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1)
            {
                timespec none{0, 0};
                sigtimedwait(&m_pipe, nullptr, &none);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    NoSigPipe(const NoSigPipe&) = delete;
    NoSigPipe& operator=(const NoSigPipe&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

struct SocketStream::Impl
{
    struct Scheduled
    {
        // The loop of the thread that scheduled the stream: only ever touched from that thread
        // (a stream is unscheduled before it changes threads), never from another thread.
        RunLoop* loop = nullptr;
        std::string mode;
        RunLoop::SourceId source = 0;
        unsigned events = 0;
    };

    // One address the host name resolved to; a connection tries them in turn.
    struct Address
    {
        sockaddr_storage storage{};
        socklen_t length = 0;
        int family = 0;
        int socktype = 0;
        int protocol = 0;
    };

    SocketStream* self = nullptr;
    std::string host;
    int port = 0;
    SocketOptions options;
    Client client;
    std::vector<Scheduled> scheduled;
    std::thread::id owner;
    int fd = -1;
    // connectNext() removes each address as it tries it, so an empty list means that none is left.
    std::vector<Address> addresses; // those not tried yet, in the resolver's order
    SSL* ssl = nullptr;
    Status status = Status::NotOpen;
    Error error;
    bool connected = false;  // TCP connected
    bool handshook = false;  // TLS done (or no TLS)
    bool wantsWrite = false; // the client wants CanAcceptBytes
    bool wantsRead = true;   // the client wants HasBytesAvailable
    // What OpenSSL last said it was waiting for. This can differ from what the client wants, as
    // TLS may have to read in order to write and the reverse.
    bool sslWantsRead = false;
    bool sslWantsWrite = false;
    bool delivering = false;
    bool upgrading = false; // a TLS handshake begun by startTLS() on an open stream

    // Gives the events to watch in the current state, 0 for none. A connect in progress reports
    // its end as writability, so only that is watched until connected. During a handshake
    // OpenSSL's needs alone count. On an open stream with wantsRead set and the other flags clear
    // the result is Readable; setting wantsWrite adds Writable.
    unsigned interest() const
    {
        if (fd < 0 || status == Status::Closed || status == Status::Error || status == Status::NotOpen)
            return 0;
        if (!connected)
            return RunLoop::Writable;
        if (!handshook)
            return (sslWantsWrite ? RunLoop::Writable : 0u) | (sslWantsRead ? RunLoop::Readable : 0u);
        unsigned ev = (wantsRead || sslWantsRead) ? RunLoop::Readable : 0u;
        if (wantsWrite || sslWantsWrite)
            ev |= RunLoop::Writable;
        return ev;
    }

    // Replaces a source only when its events differ from those wanted or when it is missing. After
    // closeSocket() has zeroed both fields, any non-zero interest therefore registers again, on
    // the new descriptor.
    void updateSources()
    {
        unsigned want = interest();
        for (Scheduled& s : scheduled)
        {
            if (s.events == want && (s.source != 0) == (want != 0))
                continue;
            if (s.source)
                s.loop->removeSource(s.source);
            s.source = 0;
            s.events = want;
            if (want)
            {
                // The callback holds a plain pointer to this Impl, so the source must be removed
                // before the Impl is destroyed.
                s.source = s.loop->addFileSource(
                    fd, want, [this](unsigned ready) { onReady(ready); }, s.mode);
            }
        }
    }

    void emit(Event e)
    {
        if (client)
            client(e);
    }

    // The first error wins: a stream already closed or failed keeps its state. Status and sources
    // are settled before the event goes out, so the client sees the final state and may close the
    // stream from its callback.
    void fail(Error e)
    {
        if (status == Status::Closed || status == Status::Error)
            return;
        error = std::move(e);
        status = Status::Error;
        updateSources();
        emit(ErrorOccurred);
    }

    void onReady(unsigned ready)
    {
        Ref<SocketStream> keep(self); // the client may drop the last reference
        if (!connected)
        {
            // Writability alone does not say that the connect worked; SO_ERROR holds its result, 0
            // for success.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0)
            {
                // A name with several addresses (IPv6 and IPv4 for one host) is served on any of
                // them: the next one is tried before the connection counts as failed.
                closeSocket();
                // With no address left, connectNext() does not touch err, so the error of the
                // attempt that just failed is the one reported.
                if (!connectNext(err))
                    return fail(posixError(err));
                updateSources();
                return;
            }
            connected = true;
            if (!options.tls)
            {
                handshook = true;
                status = Status::Open;
                updateSources();
                emit(OpenCompleted);
                // The status is read again because the client may have closed the stream while
                // handling OpenCompleted.
                if (status == Status::Open && wantsWrite)
                    emit(CanAcceptBytes);
                return;
            }
            // False means that the failure has already been reported. Otherwise control goes on to
            // the handshake test below, or to the data events if the handshake is already done.
            if (!startTLS())
                return;
        }
        if (!handshook)
        {
            stepHandshake();
            return;
        }
        if ((ready & RunLoop::Readable) || (sslWantsRead && (ready & RunLoop::Writable)))
        {
            emit(HasBytesAvailable);
            // The client may have read to the end, met an error or closed the stream in its
            // callback, and then no write event may follow.
            if (status != Status::Open)
                return;
        }
        if ((ready & RunLoop::Writable) && wantsWrite)
            emit(CanAcceptBytes);
    }

    // Sets up the TLS session on the connected socket and takes the first handshake step. The name
    // check and verify mode have to be set before that step, because OpenSSL applies them during
    // the handshake. Returns false only when the stream has failed.
    bool startTLS()
    {
        SSL_CTX* ctx = sharedContext(extraCAFile());
        ssl = ctx ? SSL_new(ctx) : nullptr;
        if (!ssl)
        {
            fail(sslError(kSSLProtocolError, opensslReason()));
            return false;
        }
        SSL_set_fd(ssl, fd);
        SSL_set_connect_state(ssl);
        const bool ip = url::isIPAddress(host);
        // The server name extension carries DNS names only, so it is left out for an address
        // literal.
        if (!ip)
            SSL_set_tlsext_host_name(ssl, host.c_str());
        if (options.validatesCertificateChain)
        {
            // Makes OpenSSL compare the host with the certificate as part of chain verification;
            // addresses and names are matched through separate calls.
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            if (ip)
                X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
            else
                X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
            SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
        }
        else
        {
            // The handshake now goes through whatever the chain, and stepHandshake() compares the
            // name afterwards.
            SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
        }
        stepHandshake();
        return status != Status::Error;
    }

    // Without chain validation the host name is still checked here, on the peer's certificate.
    bool peerNameMatches()
    {
        // This call hands over a reference, which is why the certificate is freed below.
        X509* cert = SSL_get1_peer_certificate(ssl);
        if (!cert)
            return false;
        int ok = url::isIPAddress(host) ? X509_check_ip_asc(cert, host.c_str(), 0)
                                        : X509_check_host(cert, host.c_str(), host.size(),
                                                          X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr);
        X509_free(cert);
        // The check functions return 1 for a match, 0 for none and a negative number for an error;
        // only 1 is accepted.
        return ok == 1;
    }

    // Advances the handshake as far as the socket allows and is called again on each readiness
    // until it succeeds or fails. The error queue is cleared first because SSL_get_error looks at
    // it, and an old entry could turn a plain wait into a failure.
    void stepHandshake()
    {
        ERR_clear_error();
        int r = 0;
        {
            NoSigPipe guard;
            r = SSL_do_handshake(ssl);
        }
        // Both needs are set afresh by each step; a stale one would keep the loop watching for the
        // wrong event.
        sslWantsRead = sslWantsWrite = false;
        if (r == 1)
        {
            // Comes before the stream turns Open, so no application data passes to a peer whose
            // name does not match.
            if (!options.validatesCertificateChain && !peerNameMatches())
                return fail(
                    sslError(kSSLCertificateChainInvalid, "the server's certificate does not name " + host));
            handshook = true;
            status = Status::Open;
            updateSources();
            // Copied and cleared before the event, since the client's callback may call back into
            // the stream.
            const bool upgraded = upgrading;
            upgrading = false;
            emit(upgraded ? SecureCompleted : OpenCompleted);
            if (status == Status::Open && wantsWrite)
                emit(CanAcceptBytes);
            return;
        }
        int e = SSL_get_error(ssl, r);
        if (e == SSL_ERROR_WANT_READ)
            sslWantsRead = true;
        else if (e == SSL_ERROR_WANT_WRITE)
            sslWantsWrite = true;
        else
        {
            // A rejected certificate also shows up as a general TLS failure, so the verify result
            // is looked at first to report the more exact cause.
            long verify = SSL_get_verify_result(ssl);
            if (verify != X509_V_OK)
                return fail(sslError(kSSLCertificateChainInvalid, X509_verify_cert_error_string(verify)));
            return fail(sslError(kSSLProtocolError, opensslReason()));
        }
        updateSources();
    }

    // Starts a connection to the first untried address that accepts one; false, with the last
    // error in lastErr, when none is left.
    bool connectNext(int& lastErr)
    {
        while (!addresses.empty())
        {
            const Address a = addresses.front();
            // Taken off before the attempt, so a failed address is not tried twice. With an IPv6
            // address followed by an IPv4 one, a refused IPv6 connect leaves just the IPv4 entry
            // for the next call.
            addresses.erase(addresses.begin());
            int sock = ::socket(a.family, a.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol);
            if (sock < 0)
            {
                lastErr = errno;
                continue;
            }
            int one = 1;
            ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
            if (options.keepAliveIdleSeconds > 0)
                ::setsockopt(sock, IPPROTO_TCP, TCP_KEEPIDLE, &options.keepAliveIdleSeconds, sizeof(int));
            int c = ::connect(sock, reinterpret_cast<const sockaddr*>(&a.storage), a.length);
            // EINPROGRESS is the usual answer of a non-blocking connect. An immediate success
            // takes the same path, and onReady() confirms either once the socket is writable.
            if (c == 0 || errno == EINPROGRESS)
            {
                fd = sock;
                return true;
            }
            lastErr = errno;
            ::close(sock);
        }
        return false;
    }

    // Frees the session and removes the sources while the descriptor is still open: once closed,
    // its number can be given to another file, which a leftover source would then watch. The
    // schedule entries stay, so updateSources() can attach them to the next address's socket.
    // Calling it again does nothing.
    void closeSocket()
    {
        if (ssl)
        {
            SSL_free(ssl);
            ssl = nullptr;
        }
        for (Scheduled& s : scheduled)
        {
            if (s.source)
                s.loop->removeSource(s.source);
            s.source = 0;
            s.events = 0;
        }
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

SocketStream::SocketStream() : m_impl(std::make_unique<Impl>())
{
    m_impl->self = this;
}

SocketStream::~SocketStream()
{
    // Also removes the run loop sources, whose callbacks point into the Impl.
    m_impl->closeSocket();
}

Ref<SocketStream> SocketStream::create(std::string host, int port, SocketOptions options)
{
    Ref<SocketStream> s(new SocketStream());
    s->m_impl->host = std::move(host);
    s->m_impl->port = port;
    s->m_impl->options = options;
    return s;
}

// The stream takes over the descriptor and closes it in closeSocket(). It is made non-blocking
// because reads and writes run on the loop's thread. A negative fd gives a stream that open()
// connects by itself, as after create().
Ref<SocketStream> SocketStream::adopt(int fd, std::string host, int port, SocketOptions options)
{
    Ref<SocketStream> s = create(std::move(host), port, options);
    if (fd >= 0)
    {
        const int fl = ::fcntl(fd, F_GETFL, 0);
        if (fl >= 0 && !(fl & O_NONBLOCK))
            ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    }
    s->m_impl->fd = fd;
    return s;
}

void SocketStream::setClient(Client client)
{
    m_impl->client = std::move(client);
}

void SocketStream::scheduleInRunLoop(RunLoop& runLoop, std::string_view mode)
{
    Impl& d = *m_impl;
    // The same loop and mode twice would register two sources and deliver each event twice.
    for (const auto& s : d.scheduled)
        if (s.loop == &runLoop && s.mode == mode)
            return;
    d.scheduled.push_back({&runLoop, std::string(mode), 0, 0});
    d.owner = std::this_thread::get_id();
    // Lets a stream be scheduled before or after open(): whichever comes second registers the
    // source.
    d.updateSources();
}

void SocketStream::removeFromRunLoop(RunLoop& runLoop, std::string_view mode)
{
    Impl& d = *m_impl;
    for (auto it = d.scheduled.begin(); it != d.scheduled.end(); ++it)
    {
        if (it->loop == &runLoop && it->mode == mode)
        {
            if (it->source)
                runLoop.removeSource(it->source);
            d.scheduled.erase(it);
            return;
        }
    }
}

bool SocketStream::isScheduled() const
{
    return !m_impl->scheduled.empty();
}

// Starts the connection and returns before it is made; true means under way, and OpenCompleted or
// ErrorOccurred follows. The name lookup blocks the calling thread. A false result comes without
// an event, with the reason in error(). Later calls start nothing new.
bool SocketStream::open()
{
    Impl& d = *m_impl;
    if (d.status != Status::NotOpen)
        return d.status != Status::Error;
    d.status = Status::Opening;
    if (d.fd >= 0)
    {
        // An adopted socket: its connection is already made or under way.
        d.updateSources();
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    std::string service = std::to_string(d.port);
    int rc = ::getaddrinfo(d.host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0 || !list)
    {
        d.error = Error(kNetDBErrorDomain, rc, std::string(::gai_strerror(rc)));
        d.status = Status::Error;
        return false;
    }
    d.addresses.clear();
    for (addrinfo* ai = list; ai; ai = ai->ai_next)
    {
        // An address too long for the storage would overrun it in the copy below.
        if (ai->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Impl::Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        a.family = ai->ai_family;
        a.socktype = ai->ai_socktype;
        a.protocol = ai->ai_protocol;
        d.addresses.push_back(a);
    }
    ::freeaddrinfo(list);
    int lastErr = 0;
    if (!d.connectNext(lastErr))
    {
        // lastErr is still 0 when the list held no usable address, so a refused connection stands
        // in for the missing code.
        d.error = posixError(lastErr ? lastErr : ECONNREFUSED);
        d.status = Status::Error;
        return false;
    }
    d.updateSources();
    return true;
}

// Turns an open plain stream into a TLS one on the same socket. The status goes back to Opening,
// so read() and write() fail until SecureCompleted. True means only that the handshake was begun;
// a failure arrives as ErrorOccurred, possibly before this returns.
bool SocketStream::startTLS(bool validatesCertificateChain)
{
    Impl& d = *m_impl;
    if (d.status != Status::Open || d.ssl || d.fd < 0)
        return false;
    d.options.tls = true;
    d.options.validatesCertificateChain = validatesCertificateChain;
    d.handshook = false;
    d.upgrading = true;
    d.status = Status::Opening;
    // The handshake step may emit an event in which the client drops its last reference.
    Ref<SocketStream> keep(this);
    d.startTLS();
    return true;
}

// Sends no event. An earlier error stays visible in status() and error(), and the schedule is
// cleared after closeSocket() has used it to remove the sources.
void SocketStream::close()
{
    Impl& d = *m_impl;
    d.closeSocket();
    d.scheduled.clear();
    if (d.status != Status::Error)
        d.status = Status::Closed;
}

// Returns what is there without waiting. End is remembered in the status, so later reads repeat
// it, and a failure is returned here without an ErrorOccurred event.
SocketStream::IO SocketStream::read(void* buffer, std::size_t length)
{
    Impl& d = *m_impl;
    if (d.status == Status::AtEnd)
        return {IO::End, 0};
    if (d.status != Status::Open || length == 0)
        return {d.status == Status::Open ? IO::WouldBlock : IO::Failed, 0};
    if (d.ssl)
    {
        ERR_clear_error();
        int n = 0;
        {
            NoSigPipe guard; // a read may write (a key update)
            // SSL_read takes an int, so a request is capped at 1 << 30: asking for 3 GiB reads at
            // most 1 GiB.
            n = SSL_read(d.ssl, buffer, static_cast<int>(std::min<std::size_t>(length, 1 << 30)));
        }
        if (n > 0)
        {
            // The read got through, so a write that it was waiting for is no longer needed and the
            // loop can stop watching for it.
            if (d.sslWantsWrite)
            {
                d.sslWantsWrite = false;
                d.updateSources();
            }
            return {IO::Bytes, static_cast<std::size_t>(n)};
        }
        int e = SSL_get_error(d.ssl, n);
        if (e == SSL_ERROR_WANT_READ)
            return {IO::WouldBlock, 0};
        if (e == SSL_ERROR_WANT_WRITE)
        {
            d.sslWantsWrite = true;
            d.updateSources();
            return {IO::WouldBlock, 0};
        }
        // A TLS close notice is the regular end; a system call error with no errno set is treated
        // in the same way.
        if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0))
        {
            d.status = Status::AtEnd;
            d.updateSources();
            return {IO::End, 0};
        }
        if (e == SSL_ERROR_SYSCALL)
            d.error = posixError(errno);
        else
            d.error = sslError(kSSLProtocolError, opensslReason());
        d.status = Status::Error;
        d.updateSources();
        return {IO::Failed, 0};
    }
    ssize_t n = ::recv(d.fd, buffer, length, 0);
    if (n > 0)
        return {IO::Bytes, static_cast<std::size_t>(n)};
    // An empty request was answered above, so 0 here can only mean that the peer has finished
    // sending.
    if (n == 0)
    {
        d.status = Status::AtEnd;
        d.updateSources();
        return {IO::End, 0};
    }
    // An interrupted call counts as "try later" too; no data is lost, as the bytes stay in the
    // socket.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {IO::WouldBlock, 0};
    d.error = posixError(errno);
    d.status = Status::Error;
    d.updateSources();
    return {IO::Failed, 0};
}

// May take fewer bytes than given; the caller has to send the rest itself. Writing stays allowed
// at AtEnd, because a peer that has finished sending may still be receiving.
SocketStream::IO SocketStream::write(const void* bytes, std::size_t length)
{
    Impl& d = *m_impl;
    if (d.status != Status::Open && d.status != Status::AtEnd)
        return {IO::Failed, 0};
    // Answered here because SSL_write is not defined for an empty buffer.
    if (length == 0)
        return {IO::Bytes, 0};
    if (d.ssl)
    {
        ERR_clear_error();
        int n = 0;
        {
            NoSigPipe guard;
            n = SSL_write(d.ssl, bytes, static_cast<int>(std::min<std::size_t>(length, 1 << 30)));
        }
        if (n > 0)
            return {IO::Bytes, static_cast<std::size_t>(n)};
        int e = SSL_get_error(d.ssl, n);
        if (e == SSL_ERROR_WANT_WRITE)
            return {IO::WouldBlock, 0};
        if (e == SSL_ERROR_WANT_READ)
        {
            d.sslWantsRead = true;
            return {IO::WouldBlock, 0};
        }
        d.error = e == SSL_ERROR_SYSCALL ? posixError(errno ? errno : EPIPE)
                                         : sslError(kSSLProtocolError, opensslReason());
        d.status = Status::Error;
        d.updateSources();
        return {IO::Failed, 0};
    }
    // MSG_NOSIGNAL does for plain sockets what NoSigPipe does for TLS: a closed peer gives EPIPE
    // instead of a signal.
    ssize_t n = ::send(d.fd, bytes, length, MSG_NOSIGNAL);
    if (n >= 0)
        return {IO::Bytes, static_cast<std::size_t>(n)};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {IO::WouldBlock, 0};
    d.error = posixError(errno);
    d.status = Status::Error;
    d.updateSources();
    return {IO::Failed, 0};
}

void SocketStream::setWantsWrite(bool wants)
{
    if (m_impl->wantsWrite == wants)
        return;
    m_impl->wantsWrite = wants;
    m_impl->updateSources();
}

// Turning this off lets a slow client leave data in the socket, which in time holds the sender
// back through TCP flow control.
void SocketStream::setWantsRead(bool wants)
{
    if (m_impl->wantsRead == wants)
        return;
    m_impl->wantsRead = wants;
    m_impl->updateSources();
}

SocketStream::Status SocketStream::status() const
{
    return m_impl->status;
}
const Error& SocketStream::error() const
{
    return m_impl->error;
}
const std::string& SocketStream::host() const
{
    return m_impl->host;
}
int SocketStream::port() const
{
    return m_impl->port;
}
const SocketOptions& SocketStream::options() const
{
    return m_impl->options;
}
int SocketStream::nativeSocket() const
{
    return m_impl->fd;
}

// Meant for an idle stream, where nothing should be readable. The zero timeout makes poll return
// at once: 0 means quiet, and both 1 and a poll error (-1) count as stale.
bool SocketStream::isStale() const
{
    const Impl& d = *m_impl;
    if (d.status != Status::Open || d.fd < 0)
        return true;
    // Bytes that OpenSSL has already decrypted are no longer in the socket, so poll would miss
    // them.
    if (d.ssl && SSL_pending(d.ssl) > 0)
        return true;
    pollfd p{d.fd, POLLIN, 0};
    // Readable while idle means the peer closed it, reset it, or sent bytes nobody asked for.
    return ::poll(&p, 1, 0) != 0;
}

// For domain D, code 111 and text "Connection refused" this gives "D 111: Connection refused".
std::string describe(const Error& error)
{
    return error.domain + " " + std::to_string(error.code) + ": " + error.localizedDescription();
}

// Frees what OpenSSL keeps for the calling thread, so it has to run on that thread, after its last
// TLS work.
void releaseThreadTLSState()
{
    OPENSSL_thread_stop();
}

} // namespace platform::net
