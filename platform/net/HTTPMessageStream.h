#pragma once
// One HTTP/1.x exchange as a read stream (the platform's HTTP read stream): it sends the request
// head and body over a SocketStream and hands out the response body, decoded from chunks, as it
// arrives; the response head is read with HTTPResponseParser and its limits. Events reach the
// client on the run loop the stream is scheduled in.
//
// Connection sharing: streams given the same stream id (above 0) with persistent connections
// attempted use one kept-alive socket, one exchange at a time. When an exchange ends with a
// response that allows another message, the socket is kept idle under that id (and the server);
// the next stream with that id takes it, or opens a new socket when there is none or the peer has
// closed it. Closing a stream whose socket is still kept idle drops that socket, so a connection
// that must not be reused is closed by closing its last stream.
//
// Proxies come from the environment only (http_proxy / HTTP_PROXY, no_proxy), or are set
// explicitly; they are used for http URLs.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPResponseParser.h"
#include "platform/net/SocketStream.h"
#include "platform/net/URL.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net
{

// HTTP-level stream errors.
inline constexpr const char* kHTTPStreamErrorDomain = "kCFStreamErrorDomainHTTP";
inline constexpr long kHTTPParseFailure = -1;

struct HTTPRequestMessage
{
    std::string method = "GET";
    Ref<URL> url;
    bool http10 = false;
    // Sent in this order; "Host" is added first unless given.
    std::vector<std::pair<std::string, std::string>> headers;
};

// Where a request body comes from. read() returns the bytes put in buffer, 0 at the end of the
// body, or -1 on an error.
class HTTPBodySource
{
public:
    virtual ~HTTPBodySource() = default;
    virtual long read(std::uint8_t* buffer, std::size_t length) = 0;
};

struct ProxySetting
{
    std::string host;
    int port = 0;
};
// The proxy the environment names for url, or none (also for hosts listed in no_proxy).
[[nodiscard]] std::optional<ProxySetting> environmentProxyForURL(const URL& url);

class HTTPMessageStream : public Object
{
public:
    using Event = SocketStream::Event;
    enum class Status
    {
        NotOpen,
        Opening,
        Open,
        AtEnd,
        Closed,
        Error
    };

    static Ref<HTTPMessageStream> create(HTTPRequestMessage message,
                                         std::shared_ptr<HTTPBodySource> body = {});
    ~HTTPMessageStream() override;

    void setStreamID(int id);
    [[nodiscard]] int streamID() const;
    void setAttemptPersistentConnection(bool attempt);
    void setValidatesCertificateChain(bool validates);
    void setProxy(std::optional<ProxySetting> proxy);
    void setParserLimits(HTTPResponseParser::Limits limits);

    // Events: OpenCompleted, HasBytesAvailable, EndEncountered, ErrorOccurred.
    void setClient(std::function<void(Event)> client);
    void scheduleInRunLoop(RunLoop& runLoop, std::string_view mode);
    void removeFromRunLoop(RunLoop& runLoop, std::string_view mode);

    // Starts the exchange; false (status Error) when it cannot start: a URL without host, a
    // header name or value that would break the message, a host that cannot be looked up.
    bool open();
    void close();

    // Response body bytes: the count read, 0 when none is buffered now (see status()), -1 on error.
    long read(void* buffer, std::size_t length);
    // The same without a copy: up to length buffered body bytes, valid until the next call on the
    // stream; consume() then drops the first n of them.
    [[nodiscard]] std::string_view peek(std::size_t length) const;
    void consume(std::size_t n);
    [[nodiscard]] bool hasBytesAvailable() const;
    // The response head once it is complete.
    [[nodiscard]] const HTTPResponseHead* responseHeader() const;
    // Body bytes handed to the socket so far.
    [[nodiscard]] std::uint64_t requestBodyBytesWritten() const;
    // Whether the exchange runs over a socket kept from an earlier exchange.
    [[nodiscard]] bool reusedConnection() const;
    [[nodiscard]] Status status() const;
    [[nodiscard]] const Error& error() const;

    // Idle kept-alive sockets right now (for tests and diagnostics).
    [[nodiscard]] static std::size_t idleConnectionCount();
    // Closes every idle kept-alive socket.
    static void closeIdleConnections();

    struct Impl;

private:
    HTTPMessageStream();
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::net
