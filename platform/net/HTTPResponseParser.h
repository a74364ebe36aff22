#pragma once
// Reading one HTTP/1.x response from bytes, with hard limits: the status line, the number and the
// total size of the header fields are bounded, Content-Length is a 64-bit number, chunked bodies
// are decoded and a body without length runs until the peer closes. Interim (1xx) responses are
// skipped. The parser itself is the system's HTTP parser library; this class adds the limits and
// collects the head. It touches no socket: feed() takes bytes and finish() says the peer closed,
// so it can be driven from a file or a fuzzer as well as from a connection.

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

struct HTTPResponseHead
{
    int versionMajor = 1;
    int versionMinor = 1;
    int statusCode = 0;
    std::string reason;
    // In the order received; repeated names are kept as separate entries.
    std::vector<std::pair<std::string, std::string>> fields;
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    // The framing allows another message on the connection (version and "Connection" header).
    bool keepAlive = false;

    // "HTTP/1.1 200 OK"
    [[nodiscard]] std::string statusLine() const;
    // The first field of that name (case-insensitive), or nullptr.
    [[nodiscard]] const std::string* field(std::string_view name) const;
};

class HTTPResponseParser
{
public:
    struct Limits
    {
        std::size_t maxStatusLine = 8 * 1024;
        std::size_t maxHeaderCount = 128;
        std::size_t maxHeaderBytes = 64 * 1024;
    };
    struct Callbacks
    {
        std::function<void(const HTTPResponseHead&)> head;
        std::function<void(const char*, std::size_t)> body;
        std::function<void()> complete;
    };

    HTTPResponseParser();
    explicit HTTPResponseParser(Limits limits);
    ~HTTPResponseParser();
    HTTPResponseParser(const HTTPResponseParser&) = delete;
    HTTPResponseParser& operator=(const HTTPResponseParser&) = delete;

    void setCallbacks(Callbacks callbacks);
    // The response answers a HEAD request: it has no body whatever its header says.
    void setNoBody(bool noBody);

    // Parses what it can; returns the bytes consumed. After the response is complete (or on an
    // error) nothing more is consumed: bytes left over belong to no response of this exchange.
    std::size_t feed(const char* bytes, std::size_t length);
    std::size_t feed(std::string_view bytes) { return feed(bytes.data(), bytes.size()); }
    // The peer closed the connection: completes a body that runs until close; anything else that
    // is not complete becomes an error.
    void finish();

    [[nodiscard]] bool headComplete() const;
    [[nodiscard]] bool complete() const;
    [[nodiscard]] bool failed() const;
    // Why it failed ("" when it did not).
    [[nodiscard]] const std::string& errorText() const;
    [[nodiscard]] const HTTPResponseHead& head() const;
    // Bytes of body delivered so far (decoded from chunks).
    [[nodiscard]] std::uint64_t bodyBytes() const;
    // Whether any byte of a response has been seen.
    [[nodiscard]] bool started() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::net
