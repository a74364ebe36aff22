/*
 * Runs one HTTP request and its response over a socket, reporting progress to a client callback
 * from the run loops it is scheduled in. open() checks the message, chooses a proxy, takes a
 * matching idle socket or creates one, and routes socket events into Impl. There pumpWrites sends
 * head and body, pumpReads receives into the buffer and feeds the parser, and deliver turns the
 * resulting state into client events. After a complete response the socket may go to a
 * process-wide pool, and the receive memory follows once the client has taken the body. Settings
 * such as ID, proxy and limits must be in place before open(). One mutex guards the pool; a
 * stream's own state has no lock.
 */
#include "platform/net/HTTPMessageStream.h"

#include "platform/net/HTTPReceiveBuffer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::net
{
namespace
{

// The most bytes one socket read takes.
constexpr std::size_t kReadSize = 64 * 1024;
// Reads stop while this much body waits for the client. The buffer stays small enough to be still
// in the processor's cache when the client copies the bytes out: a buffer the size of a large body
// made each byte go through memory twice (measured: about half the speed of a small one).
constexpr std::size_t kPendingLimit = 192 * 1024;

// A connected socket between two exchanges. open() takes it only when ID, host, port, tls and
// validates all agree; host and port are the socket's own, so with a proxy they are the proxy's.
struct IdleSocket
{
    int streamID = 0;
    std::string host;
    int port = 0;
    bool tls = false;
    // Part of the match, so a connection made without certificate checks is not handed to a stream
    // that asks for them.
    bool validates = true;
    Ref<SocketStream> socket;
    // Only compared with stream addresses, never dereferenced, since the stream may be gone.
    const void* releasedBy = nullptr;
    // The receive memory of the connection's last exchange, once that exchange let go of it.
    HTTPReceiveBuffer buffer;
};

std::mutex& poolMutex()
{
    static std::mutex m;
    return m;
}
std::vector<IdleSocket>& idlePool()
{
    static std::vector<IdleSocket> pool;
    return pool;
}

// A CR or LF in a value would end its header line early and let the rest pass as further fields.
// NUL needs its own search because the C string literal would stop at it.
bool breaksMessage(const std::string& s)
{
    return s.find_first_of("\r\n", 0) != std::string::npos || s.find('\0') != std::string::npos;
}

// Accepts printable ASCII without space or colon: "X-Id" passes, "X Id", "X:Id" and "" do not.
// open() also uses it for the method, where a space would split the request line wrongly.
bool validFieldName(const std::string& s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (c <= 32 || c >= 127 || c == ':')
            return false;
    return true;
}

// The lower-case name wins, and a variable set to "" counts as unset. The result points into the
// environment and is not owned by the caller.
const char* envValue(const char* lower, const char* upper)
{
    const char* v = std::getenv(lower);
    if (!v || !*v)
        v = std::getenv(upper);
    return (v && *v) ? v : nullptr;
}

} // namespace

// Returns nullopt for a direct connection: for any scheme but http, when no proxy is set, when
// no_proxy covers the host, or when the proxy text gives no host.
std::optional<ProxySetting> environmentProxyForURL(const URL& url)
{
    if (url.scheme() != "http")
        return std::nullopt;
    const char* value = envValue("http_proxy", "HTTP_PROXY");
    if (!value)
        return std::nullopt;
    if (const char* noProxy = envValue("no_proxy", "NO_PROXY"))
    {
        std::string host = lowercase(url.host());
        for (std::string entry : split(noProxy, ","))
        {
            entry = lowercase(trim(entry));
            if (entry.empty())
                continue;
            if (entry == "*")
                return std::nullopt;
            if (entry.front() == '.')
                entry.erase(0, 1);
            // The added dot keeps matches on label borders: ".example.com" has become
            // "example.com", which covers "example.com" and "a.example.com" but not
            // "badexample.com".
            if (host == entry || (host.size() > entry.size() && hasSuffix(host, "." + entry)))
                return std::nullopt;
        }
    }
    std::string text = value;
    if (text.find("://") == std::string::npos)
        text = "http://" + text;
    Ref<URL> proxy = URL::URLWithString(text);
    if (!proxy || proxy->host().empty())
        return std::nullopt;
    return ProxySetting{proxy->host(), proxy->port().value_or(80)};
}

struct HTTPMessageStream::Impl
{
    struct Scheduled
    {
        RunLoop* loop; // the owning thread's own loop; see SocketStream
        std::string mode;
    };

    // Back pointer to the stream that owns this Impl. It is not a counted reference, which would
    // keep the stream alive for good.
    HTTPMessageStream* self = nullptr;
    HTTPRequestMessage message;
    std::shared_ptr<HTTPBodySource> body;
    int streamID = 0;
    bool persistent = true;
    bool validates = true;
    // Tells setProxy(nullopt), which forces a direct connection, from no call at all, which makes
    // open() ask the environment.
    bool proxySet = false;
    std::optional<ProxySetting> proxy;
    HTTPResponseParser::Limits limits;
    std::function<void(Event)> client;
    std::vector<Scheduled> scheduled;

    // Null before open() and again once the exchange has finished, failed or been closed.
    Ref<SocketStream> socket;
    bool reused = false;
    std::string out;
    // Bytes of out before this offset have been accepted by the socket. If it takes 40000 of 65536
    // bytes, the next write starts at 40000.
    std::size_t outOffset = 0;
    bool bodyDone = false;
    std::uint64_t bodyWritten = 0;
    std::unique_ptr<HTTPResponseParser> parser;
    HTTPReceiveBuffer buffer;
    bool sizedForBody = false;
    // Set by the parser's body callback, which cannot fail the stream itself; pumpReads checks it
    // right after feed.
    bool misplacedBody = false;
    // Bytes arrived after the end of the response. The connection is then not reused, as its next
    // exchange would be missing them.
    bool leftover = false;
    Status status = Status::NotOpen;
    Error error;
    bool headAnnounced = false;
    bool endDelivered = false;
    bool redeliveryPending = false;

    // The client may close the stream inside this call, so code that goes on afterwards must look
    // at status again.
    void emit(Event e)
    {
        if (client)
            client(e);
    }

    bool bodyAvailable() const { return buffer.pending() > 0; }

    // The first error wins, and nothing is reported after close(). The error is held by value, so
    // it does not depend on the socket dropped here, and status is set before the client is told.
    void fail(Error e)
    {
        if (status == Status::Error || status == Status::Closed)
            return;
        error = std::move(e);
        status = Status::Error;
        dropSocket();
        emit(Event::ErrorOccurred);
    }

    void dropSocket()
    {
        if (socket)
        {
            // The socket's callback holds a bare Impl pointer, so it is cleared before the socket
            // is let go.
            socket->setClient(nullptr);
            socket->close();
            socket.reset();
        }
    }

    // Posts another deliver() to the first scheduled loop, at most one at a time. With no loop
    // there is nowhere to post; scheduleInRunLoop makes up for it later.
    void scheduleRedelivery()
    {
        if (redeliveryPending || scheduled.empty())
            return;
        redeliveryPending = true;
        // Keeps the stream alive until the posted block has run. The block checks status and
        // scheduling again because either may have changed in between.
        Ref<HTTPMessageStream> keep(self);
        scheduled.front().loop->perform(
            [keep]
            {
                Impl& d = *keep->m_impl;
                d.redeliveryPending = false;
                if (d.status == Status::Open && !d.scheduled.empty())
                    d.deliver();
            },
            scheduled.front().mode);
    }

    // Emits at most one event per call and posts itself again while more is due. A complete
    // response without a body gives HasBytesAvailable for its head first, then EndEncountered on
    // the next turn. The end is held back until the client has consumed every body byte.
    void deliver()
    {
        if (bodyAvailable() || (parser->headComplete() && !headAnnounced))
        {
            headAnnounced = true;
            emit(Event::HasBytesAvailable);
            if (status != Status::Open)
                return;
            if (bodyAvailable() || (parser->complete() && !endDelivered))
                scheduleRedelivery();
            return;
        }
        if (parser->complete() && !endDelivered)
        {
            endDelivered = true;
            // Set before the event so that the client already sees AtEnd in its callback.
            status = Status::AtEnd;
            emit(Event::EndEncountered);
        }
    }

    std::string targetOfRequestLine() const
    {
        if (proxy)
        {
            std::string abs = message.url->absoluteString();
            if (auto hash = abs.find('#'); hash != std::string::npos)
                abs.erase(hash);
            return abs;
        }
        return message.url->pathAndQuery();
    }

    // Puts the request line and fields into out. No Content-Length or Transfer-Encoding is added
    // here, so a request with a body depends on message.headers for its framing.
    void buildHead()
    {
        out = message.method + " " + targetOfRequestLine() +
              (message.http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
        // A Host field given by the caller is kept; a second one would make the request invalid.
        bool hasHost = false;
        for (const auto& h : message.headers)
            if (equalsIgnoringCase(h.first, "Host"))
                hasHost = true;
        if (!hasHost)
        {
            std::string host = message.url->host();
            // A colon in the host means an IPv6 literal, which needs brackets to keep it apart
            // from the port: "::1" with port 8080 gives "[::1]:8080".
            if (host.find(':') != std::string::npos)
                host = "[" + host + "]";
            if (message.url->port())
                host += ":" + std::to_string(*message.url->port());
            out += "Host: " + host + "\r\n";
        }
        for (const auto& h : message.headers)
            out += h.first + ": " + h.second + "\r\n";
        // HTTP/1.1 connections persist unless told otherwise, while HTTP/1.0 closes by default and
        // needs no field.
        if (!persistent && !message.http10)
            out += "Connection: close\r\n";
        out += "\r\n";
        outOffset = 0;
        outIsBody = false;
    }

    void onSocketEvent(SocketStream::Event e)
    {
        // A client callback may drop the last outside reference to the stream; this one keeps Impl
        // alive until the handler returns.
        Ref<HTTPMessageStream> keep(self);
        switch (e)
        {
        case SocketStream::OpenCompleted:
            startSending();
            break;
        case SocketStream::CanAcceptBytes:
            pumpWrites();
            break;
        case SocketStream::HasBytesAvailable:
            pumpReads();
            break;
        case SocketStream::EndEncountered:
            // Received bytes may still be unread at the end of the connection, and the read that
            // returns End is what lets the parser finish a body delimited by the close.
            pumpReads();
            break;
        case SocketStream::ErrorOccurred:
            socketFailed(socket ? socket->error() : Error(kPOSIXErrorDomain, EIO, "I/O error"));
            break;
        case SocketStream::SecureCompleted: // only after startTLS(), which this stream never calls
            break;
        }
    }

    void startSending()
    {
        // Reached from the socket's OpenCompleted or, on a reused socket, from a posted block. If
        // close() came first, the block must do nothing.
        if (status != Status::Opening)
            return;
        status = Status::Open;
        buildHead();
        emit(Event::OpenCompleted);
        // The client may have closed the stream during OpenCompleted, leaving no socket to write
        // to.
        if (status == Status::Open && socket)
        {
            socket->setWantsWrite(true);
            pumpWrites();
        }
    }

    // Before the first response byte, a failure becomes kCFNetworkConnectionLost with the original
    // domain and code attached: ECONNRESET arrives wrapped this way. EPIPE and ENOTCONN are passed
    // on unwrapped, as are failures after the response has started or while a new socket is still
    // connecting.
    void socketFailed(const Error& socketError)
    {
        // A socket that drops before any byte of the response came back: the connection was lost
        // (on a kept-alive socket the peer had usually closed it meanwhile).
        if (parser && !parser->started() && (status == Status::Open || reused))
        {
            Error lost(kCFNetworkErrorDomain, kCFNetworkConnectionLost, "The network connection was lost.");
            Dictionary underlying;
            underlying.set("domain", socketError.domain);
            underlying.set("code", static_cast<long long>(socketError.code));
            lost.userInfo.set(kUnderlyingErrorKey, Value(std::move(underlying)));
            if (socketError.domain == kPOSIXErrorDomain &&
                (socketError.code == EPIPE || socketError.code == ENOTCONN))
                return fail(socketError);
            return fail(lost);
        }
        fail(socketError);
    }

    // Writes until the socket would block or everything is sent, refilling out from the body each
    // time it runs empty. Later CanAcceptBytes events resume where outOffset stands.
    void pumpWrites()
    {
        while (status == Status::Open && socket)
        {
            if (outOffset >= out.size())
            {
                out.clear();
                outOffset = 0;
                if (bodyDone || !body)
                {
                    bodyDone = true;
                    socket->setWantsWrite(false);
                    return;
                }
                out.resize(64 * 1024);
                long n = body->read(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
                if (n < 0)
                    return fail(Error(kPOSIXErrorDomain, EIO, "The request body could not be read"));
                out.resize(static_cast<std::size_t>(n));
                // Zero means the end of the body, so a source cannot use it to say that data will
                // come later.
                if (n == 0)
                {
                    bodyDone = true;
                    socket->setWantsWrite(false);
                    return;
                }
                outIsBody = true;
            }
            SocketStream::IO io = socket->write(out.data() + outOffset, out.size() - outOffset);
            if (io.kind == SocketStream::IO::WouldBlock)
                return;
            if (io.kind != SocketStream::IO::Bytes)
                return socketFailed(socket->error());
            outOffset += io.count;
            // Counts body bytes the socket accepted, leaving out the head; it does not show that
            // the peer received them.
            if (outIsBody)
                bodyWritten += io.count;
        }
    }
    bool outIsBody = false;

    // Body bytes the announced length still expects, or none when no length was announced.
    std::optional<std::uint64_t> bodyBytesLeft() const
    {
        if (!parser->headComplete() || !parser->head().contentLength)
            return std::nullopt;
        const std::uint64_t length = *parser->head().contentLength;
        // The min keeps the unsigned subtraction from wrapping: with length 100 and 120 bytes
        // counted, the result is 0.
        return length - std::min(length, parser->bodyBytes());
    }

    // Once the head tells the length, the buffer is given room for the body (or the part of it that
    // may wait for the client) at once rather than grown by doubling. The length is only a claim:
    // no more than the reads may fill is taken ahead.
    void sizeForBody()
    {
        if (sizedForBody || !parser->headComplete())
            return;
        sizedForBody = true;
        const int code = parser->head().statusCode;
        // These responses carry no body even when their head announces a length.
        if (message.method == "HEAD" || code == 204 || code == 304)
            return;
        // Reads start only below 192 KiB pending and take up to 64 KiB, so at most 256 KiB is
        // reserved ahead: an announced 10 MiB gets 256 KiB, an announced 1000 bytes gets 1000.
        if (auto left = bodyBytesLeft())
            buffer.reserve(buffer.pending() + static_cast<std::size_t>(
                                                  std::min<std::uint64_t>(*left, kPendingLimit + kReadSize)));
    }

    // The buffer goes to the connection it came from once this exchange is over and the client has
    // taken every byte, for the connection's next exchange.
    void releaseBufferToConnection()
    {
        // A null socket beside a complete parser means finishExchange has run. Unread bytes hold
        // the buffer back, and consume() tries again after each step.
        if (socket || !parser || !parser->complete() || bodyAvailable() || buffer.capacity() == 0)
            return;
        std::lock_guard lock(poolMutex());
        for (auto& e : idlePool())
        {
            // Only the entry this stream released qualifies, and only while it has no memory. If
            // another stream has already taken the connection, the buffer stays here.
            if (e.releasedBy == self && e.buffer.capacity() == 0)
            {
                buffer.clear();
                e.buffer = std::move(buffer);
                return;
            }
        }
    }

    // Reads until the response is complete, the socket has no more, enough body waits for the
    // client, or the budget is spent, then reports the new state.
    void pumpReads()
    {
        if (status != Status::Open || !socket)
            return;
        // Limits one call to about 256 KiB, so a fast peer cannot keep the run loop from its other
        // work.
        std::size_t budget = 4 * kReadSize;
        while (budget > 0 && status == Status::Open && socket && !parser->complete() &&
               buffer.pending() < kPendingLimit)
        {
            auto left = bodyBytesLeft();
            // With 1000 bytes left, room for 1000 is requested; without a known length, 64 KiB.
            // The lower bound of 1 avoids asking for empty room when the count is already 0.
            const std::size_t want =
                left ? static_cast<std::size_t>(std::clamp<std::uint64_t>(*left, 1, kReadSize)) : kReadSize;
            auto [buf, size] = buffer.room(want, kReadSize);
            SocketStream::IO io = socket->read(buf, size);
            if (io.kind == SocketStream::IO::WouldBlock)
                break;
            if (io.kind == SocketStream::IO::Failed)
                return socketFailed(socket->error());
            if (io.kind == SocketStream::IO::End)
            {
                // A close before any response byte is a lost connection. After that, finish() lets
                // the parser judge whether the close ended the message or cut it short.
                if (!parser->started())
                    return socketFailed(
                        Error(kPOSIXErrorDomain, ECONNRESET, std::string(std::strerror(ECONNRESET))));
                parser->finish();
                if (parser->failed())
                    return fail(Error(kHTTPStreamErrorDomain, kHTTPParseFailure, parser->errorText()));
                break;
            }
            // io.count may exceed what is left of the budget; the min stops the unsigned value
            // from wrapping.
            budget -= std::min(budget, io.count);
            std::size_t used = parser->feed(buf, io.count);
            if (misplacedBody)
                return fail(
                    Error(kHTTPStreamErrorDomain, kHTTPParseFailure, "a body fragment outside the read"));
            if (parser->failed())
                return fail(Error(kHTTPStreamErrorDomain, kHTTPParseFailure, parser->errorText()));
            if (parser->complete() && used < io.count)
                leftover = true;
            // Done after feed, because reserving may move the memory that buf points to.
            sizeForBody();
        }
        // The order matters: releaseBufferToConnection needs the pool entry finishExchange
        // creates, and both come before deliver so that a client reacting to the end can already
        // reuse the connection.
        if (parser->complete())
        {
            finishExchange();
            releaseBufferToConnection();
        }
        deliver();
    }

    // Detaches the socket from this stream, then pools or closes it. The body may still be waiting
    // in the buffer, as the client does not need the socket to read it.
    void finishExchange()
    {
        if (!socket)
            return;
        const HTTPResponseHead& head = parser->head();
        // Both sides must allow reuse and the stream needs a positive ID. The request must be
        // fully sent too, or its remainder would still be owed on the connection.
        bool keep = persistent && streamID > 0 && head.keepAlive && bodyDone && !leftover &&
                    socket->status() == SocketStream::Status::Open;
        socket->setClient(nullptr);
        socket->setWantsWrite(false);
        for (const auto& s : scheduled)
            socket->removeFromRunLoop(*s.loop, s.mode);
        if (!keep)
        {
            socket->close();
            socket.reset();
            return;
        }
        std::lock_guard lock(poolMutex());
        auto& pool = idlePool();
        // The pool keeps one socket per stream ID, so an older one with this ID is closed even if
        // it leads to another host.
        for (auto it = pool.begin(); it != pool.end(); ++it)
        {
            if (it->streamID == streamID)
            {
                it->socket->close();
                pool.erase(it);
                break;
            }
        }
        pool.push_back(
            {streamID, socket->host(), socket->port(), socket->options().tls, validates, socket, self, {}});
        socket.reset();
    }

    // Drops the idle socket this stream released, if it is still idle.
    void evictReleasedSocket()
    {
        // Held past the locked block so that close() runs without the pool mutex.
        Ref<SocketStream> victim;
        {
            std::lock_guard lock(poolMutex());
            auto& pool = idlePool();
            for (auto it = pool.begin(); it != pool.end(); ++it)
            {
                if (it->releasedBy == self)
                {
                    victim = it->socket;
                    pool.erase(it);
                    break;
                }
            }
        }
        if (victim)
            victim->close();
    }
};

HTTPMessageStream::HTTPMessageStream() : m_impl(std::make_unique<Impl>())
{
    m_impl->self = this;
}

HTTPMessageStream::~HTTPMessageStream()
{
    if (m_impl->socket)
    {
        m_impl->socket->setClient(nullptr);
        m_impl->socket->close();
    }
    // An idle socket this stream released stays for the next stream with its id, and with it the
    // memory this stream received into (its bytes are dropped).
    std::lock_guard lock(poolMutex());
    for (auto& e : idlePool())
    {
        if (e.releasedBy == this)
        {
            // A later stream could be allocated at this same address and would otherwise pass for
            // the one that released the socket.
            e.releasedBy = nullptr;
            if (e.buffer.capacity() == 0)
            {
                m_impl->buffer.clear();
                e.buffer = std::move(m_impl->buffer);
            }
        }
    }
}

// A null body means the request consists of its head alone.
Ref<HTTPMessageStream> HTTPMessageStream::create(HTTPRequestMessage message,
                                                 std::shared_ptr<HTTPBodySource> body)
{
    Ref<HTTPMessageStream> s(new HTTPMessageStream());
    s->m_impl->message = std::move(message);
    s->m_impl->body = std::move(body);
    return s;
}

// Only a positive ID allows taking a socket from the pool or leaving one there.
void HTTPMessageStream::setStreamID(int id)
{
    m_impl->streamID = id;
}
int HTTPMessageStream::streamID() const
{
    return m_impl->streamID;
}
// False also adds "Connection: close" to an HTTP/1.1 request.
void HTTPMessageStream::setAttemptPersistentConnection(bool attempt)
{
    m_impl->persistent = attempt;
}
void HTTPMessageStream::setValidatesCertificateChain(bool validates)
{
    m_impl->validates = validates;
}
void HTTPMessageStream::setProxy(std::optional<ProxySetting> proxy)
{
    m_impl->proxySet = true;
    m_impl->proxy = std::move(proxy);
}
void HTTPMessageStream::setParserLimits(HTTPResponseParser::Limits limits)
{
    m_impl->limits = limits;
}
void HTTPMessageStream::setClient(std::function<void(Event)> client)
{
    m_impl->client = std::move(client);
}

void HTTPMessageStream::scheduleInRunLoop(RunLoop& runLoop, std::string_view mode)
{
    Impl& d = *m_impl;
    // Scheduling the same loop and mode twice has no effect, so one removal is enough.
    for (const auto& s : d.scheduled)
        if (s.loop == &runLoop && s.mode == mode)
            return;
    d.scheduled.push_back({&runLoop, std::string(mode)});
    if (d.socket)
        d.socket->scheduleInRunLoop(runLoop, mode);
    // Data or the end may have come while no loop was scheduled, when a redelivery could not be
    // posted.
    if (d.status == Status::Open && d.parser && (d.bodyAvailable() || d.parser->complete()))
        d.scheduleRedelivery();
}

// A redelivery already posted still runs, but does nothing if no scheduled loop is left.
void HTTPMessageStream::removeFromRunLoop(RunLoop& runLoop, std::string_view mode)
{
    Impl& d = *m_impl;
    auto it = std::find_if(d.scheduled.begin(), d.scheduled.end(),
                           [&](const Impl::Scheduled& s) { return s.loop == &runLoop && s.mode == mode; });
    if (it == d.scheduled.end())
        return;
    d.scheduled.erase(it);
    if (d.socket)
        d.socket->removeFromRunLoop(runLoop, mode);
}

// Failures here are reported by the return value and error(), not by an event. A repeated call
// does nothing and returns false only in the error state. Schedule the stream first: on a reused
// socket, sending is started by a block posted to the first scheduled loop.
bool HTTPMessageStream::open()
{
    Impl& d = *m_impl;
    if (d.status != Status::NotOpen)
        return d.status != Status::Error;
    auto refuse = [&](const std::string& why)
    {
        d.status = Status::Error;
        d.error = Error(kHTTPStreamErrorDomain, kHTTPParseFailure, why);
        return false;
    };
    if (!d.message.url || d.message.url->host().empty() ||
        (d.message.url->scheme() != "http" && d.message.url->scheme() != "https"))
        return refuse("the URL has no HTTP host");
    if (!validFieldName(d.message.method))
        return refuse("bad request method");
    for (const auto& h : d.message.headers)
        if (!validFieldName(h.first) || breaksMessage(h.second))
            return refuse("a header field would break the request: " + h.first);

    const bool tls = d.message.url->scheme() == "https";
    if (!d.proxySet)
        d.proxy = environmentProxyForURL(*d.message.url);
    if (tls)
        d.proxy.reset(); // tunnelling through a proxy is not offered: https goes direct
    std::string host = d.proxy ? d.proxy->host : d.message.url->host();
    int port = d.proxy ? d.proxy->port : d.message.url->effectivePort();

    d.parser = std::make_unique<HTTPResponseParser>(d.limits);
    d.parser->setNoBody(d.message.method == "HEAD");
    // Body fragments lie in the bytes just read into the buffer's room.
    d.parser->setCallbacks({nullptr,
                            [&d](const char* p, std::size_t n)
                            {
                                if (!d.buffer.settle(p, n))
                                    d.misplacedBody = true;
                            },
                            nullptr});
    d.status = Status::Opening;

    // Looks for an idle connection that fits this request exactly. The entry leaves the pool even
    // when its socket is stale, so one socket never serves two streams, and its receive memory is
    // taken over in both cases.
    if (d.persistent && d.streamID > 0)
    {
        Ref<SocketStream> stale;
        {
            std::lock_guard lock(poolMutex());
            auto& pool = idlePool();
            for (auto it = pool.begin(); it != pool.end(); ++it)
            {
                if (it->streamID == d.streamID && it->host == host && it->port == port && it->tls == tls &&
                    it->validates == d.validates)
                {
                    if (it->socket->isStale())
                        stale = it->socket;
                    else
                        d.socket = it->socket;
                    if (d.buffer.capacity() == 0)
                        d.buffer = std::move(it->buffer);
                    pool.erase(it);
                    break;
                }
            }
        }
        // Closed only after the mutex has been released.
        if (stale)
            stale->close();
    }
    if (d.socket)
    {
        d.reused = true;
    }
    else
    {
        SocketOptions options;
        options.tls = tls;
        options.validatesCertificateChain = d.validates;
        d.socket = SocketStream::create(host, port, options);
    }
    // A counted reference in the callback would form a cycle of stream, socket and callback. The
    // bare pointer is sound because the callback is cleared before Impl goes away.
    Impl* impl = &d;
    d.socket->setClient([impl](SocketStream::Event e) { impl->onSocketEvent(e); });
    for (const auto& s : d.scheduled)
        d.socket->scheduleInRunLoop(*s.loop, s.mode);
    if (d.reused)
    {
        // Already connected: start sending from the run loop, like a fresh connection would.
        Ref<HTTPMessageStream> keep(this);
        if (!d.scheduled.empty())
            d.scheduled.front().loop->perform([keep] { keep->m_impl->startSending(); },
                                              d.scheduled.front().mode);
        return true;
    }
    if (!d.socket->open())
    {
        d.error = d.socket->error();
        d.status = Status::Error;
        d.dropSocket();
        return false;
    }
    return true;
}

// Also closes the idle connection this stream left in the pool, so its successor must connect
// anew. To keep the connection for reuse, let go of the stream without calling close().
void HTTPMessageStream::close()
{
    Impl& d = *m_impl;
    d.dropSocket();
    d.evictReleasedSocket();
    // Iterates over a copy, since removeFromRunLoop erases from d.scheduled.
    for (auto& s : std::vector<Impl::Scheduled>(d.scheduled))
        removeFromRunLoop(*s.loop, s.mode);
    // An error state is kept, so status() and error() still tell what happened.
    if (d.status != Status::Error)
        d.status = Status::Closed;
}

// The view points into the receive buffer and takes nothing out; use it before calling consume()
// or returning to the run loop.
std::string_view HTTPMessageStream::peek(std::size_t length) const
{
    return m_impl->buffer.front(length);
}

// Returns -1 after an error. 0 means nothing is waiting now, which may be the end or just a pause;
// status() tells them apart.
long HTTPMessageStream::read(void* buffer, std::size_t length)
{
    if (m_impl->status == Status::Error)
        return -1;
    std::string_view bytes = peek(length);
    if (bytes.empty())
        return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    consume(bytes.size());
    return static_cast<long>(bytes.size());
}

void HTTPMessageStream::consume(std::size_t n)
{
    Impl& d = *m_impl;
    d.buffer.consume(n);
    // Taking the last bytes of a finished response frees the buffer for the pooled connection.
    d.releaseBufferToConnection();
}

bool HTTPMessageStream::hasBytesAvailable() const
{
    return m_impl->bodyAvailable();
}
// Null until the whole head has been parsed. The pointer leads into the parser, which lives as
// long as the stream.
const HTTPResponseHead* HTTPMessageStream::responseHeader() const
{
    return m_impl->parser && m_impl->parser->headComplete() ? &m_impl->parser->head() : nullptr;
}
std::uint64_t HTTPMessageStream::requestBodyBytesWritten() const
{
    return m_impl->bodyWritten;
}
bool HTTPMessageStream::reusedConnection() const
{
    return m_impl->reused;
}
HTTPMessageStream::Status HTTPMessageStream::status() const
{
    return m_impl->status;
}
const Error& HTTPMessageStream::error() const
{
    return m_impl->error;
}

std::size_t HTTPMessageStream::idleConnectionCount()
{
    std::lock_guard lock(poolMutex());
    return idlePool().size();
}

void HTTPMessageStream::closeIdleConnections()
{
    std::vector<IdleSocket> victims;
    {
        std::lock_guard lock(poolMutex());
        // Swapping empties the pool under the lock, so the sockets can be closed without holding
        // it.
        victims.swap(idlePool());
    }
    for (auto& v : victims)
        v.socket->close();
}

} // namespace platform::net
