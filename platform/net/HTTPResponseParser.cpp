/*
 * Turns the bytes of one HTTP/1.x response into a head, body fragments and an end mark, with
 * http_parser doing the tokenizing. The caller passes bytes to feed() as they arrive and calls
 * finish() when the connection closes; http_parser then runs the static handlers of Impl, which
 * fill the head, enforce the limits and call the client's callbacks from inside feed() or
 * finish(). Interim responses are dropped on the way. Once the response is done or has failed,
 * later feeds consume nothing, so an object serves a single response.
 */
#include "platform/net/HTTPResponseParser.h"

#include "platform/foundation/Text.h"

#include <http_parser.h>

namespace platform::net
{

std::string HTTPResponseHead::statusLine() const
{
    std::string line = "HTTP/" + std::to_string(versionMajor) + "." + std::to_string(versionMinor) + " " +
                       std::to_string(statusCode);
    // An empty reason leaves no trailing space: "HTTP/1.1 200", against "HTTP/1.1 200 OK".
    if (!reason.empty())
        line += " " + reason;
    return line;
}

// Returns the first match when a name is repeated; the values are not joined. The pointer goes
// into fields, so it lasts only while they stay unchanged.
const std::string* HTTPResponseHead::field(std::string_view name) const
{
    for (const auto& f : fields)
        if (equalsIgnoringCase(f.first, name))
            return &f.second;
    return nullptr;
}

struct HTTPResponseParser::Impl
{
    http_parser parser{};
    http_parser_settings settings{};
    Limits limits;
    Callbacks callbacks;
    HTTPResponseHead head;
    bool noBody = false;
    bool headDone = false;
    bool done = false;
    bool isFailed = false;
    // Set from the end of an interim head until that message completes.
    bool interim = false;
    // True once the last field has received a value piece, so the next name piece starts a new
    // field.
    bool inValue = false;
    bool started = false;
    std::string error;
    std::size_t headerBytes = 0;
    std::uint64_t bodyBytes = 0;

    static Impl& of(http_parser* p) { return *static_cast<Impl*>(p->data); }

    // The text is stored before http_parser stops on the non-zero result, so feed() keeps it in
    // place of the library's general callback error.
    int limitError(const std::string& why)
    {
        error = why;
        return 1;
    }

    void reset()
    {
        http_parser_init(&parser, HTTP_RESPONSE);
        // The handlers find their Impl through this pointer, so the Impl must keep its address for
        // as long as the parser lives.
        parser.data = this;
        head = {};
        headDone = false;
        interim = false;
        inValue = false;
        headerBytes = 0;
    }

    static int onMessageBegin(http_parser* p)
    {
        of(p).started = true;
        return 0;
    }
    static int onStatus(http_parser* p, const char* at, std::size_t n)
    {
        Impl& d = of(p);
        // A reason phrase can arrive in pieces, so the total is checked: with a limit of 10 and 8
        // bytes kept, a piece of 3 fails.
        if (d.head.reason.size() + n > d.limits.maxStatusLine)
            return d.limitError("the status line is too long");
        d.head.reason.append(at, n);
        return 0;
    }
    static int onHeaderField(http_parser* p, const char* at, std::size_t n)
    {
        Impl& d = of(p);
        // Counts name and value bytes only, without separators: "Host: a" adds 4 + 1 = 5.
        d.headerBytes += n;
        if (d.headerBytes > d.limits.maxHeaderBytes)
            return d.limitError("the response header is too large");
        // A name split over two feeds, "Con" then "tent-Length", comes in two calls; with no value
        // between them, both pieces go to the same field.
        if (d.head.fields.empty() || d.inValue)
        {
            if (d.head.fields.size() >= d.limits.maxHeaderCount)
                return d.limitError("the response has too many header fields");
            d.head.fields.emplace_back();
            d.inValue = false;
        }
        d.head.fields.back().first.append(at, n);
        return 0;
    }
    static int onHeaderValue(http_parser* p, const char* at, std::size_t n)
    {
        Impl& d = of(p);
        d.headerBytes += n;
        if (d.headerBytes > d.limits.maxHeaderBytes)
            return d.limitError("the response header is too large");
        if (d.head.fields.empty())
            return d.limitError("a header value without a name");
        d.inValue = true;
        d.head.fields.back().second.append(at, n);
        return 0;
    }
    static int onHeadersComplete(http_parser* p)
    {
        Impl& d = of(p);
        d.head.versionMajor = p->http_major;
        d.head.versionMinor = p->http_minor;
        d.head.statusCode = p->status_code;
        // 101 counts as a final response; other 1xx heads are not reported to the client, as the
        // real response is still to come.
        if (p->status_code >= 100 && p->status_code < 200 && p->status_code != 101)
        {
            d.interim = true;
            return 0;
        }
        if (const std::string* cl = d.head.field("Content-Length"); cl && (p->flags & F_CONTENTLENGTH))
            d.head.contentLength = p->content_length;
        d.head.chunked = (p->flags & F_CHUNKED) != 0;
        // A body that ends only when the connection closes gives false here, even under HTTP/1.1.
        d.head.keepAlive = http_should_keep_alive(p) != 0;
        d.headDone = true;
        if (d.callbacks.head)
            d.callbacks.head(d.head);
        // Here 1 is not an error: it tells http_parser that no body follows, whatever the header
        // fields say, as in an answer to HEAD.
        return d.noBody ? 1 : 0;
    }
    static int onBody(http_parser* p, const char* at, std::size_t n)
    {
        Impl& d = of(p);
        d.bodyBytes += n;
        // The fragment points into the bytes given to feed(), without chunk framing, and is not
        // copied here; the callback must use or copy it before that buffer changes.
        if (d.callbacks.body)
            d.callbacks.body(at, n);
        return 0;
    }
    static int onMessageComplete(http_parser* p)
    {
        Impl& d = of(p);
        if (d.interim)
        {
            // Parse the real response that follows in the same buffer.
            d.head = {};
            d.interim = false;
            d.inValue = false;
            d.headerBytes = 0;
            return 0;
        }
        d.done = true;
        // Asked again at the end of the message; this can only turn keepAlive off, never on.
        if (!http_should_keep_alive(p))
            d.head.keepAlive = false;
        if (d.callbacks.complete)
            d.callbacks.complete();
        // Pausing makes http_parser return right after this message, so bytes behind it are left
        // unread. It still uses the parser after the complete callback, which therefore must not
        // destroy this object.
        http_parser_pause(p, 1);
        return 0;
    }
};

HTTPResponseParser::HTTPResponseParser() : HTTPResponseParser(Limits{}) {}

HTTPResponseParser::HTTPResponseParser(Limits limits) : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.limits = limits;
    http_parser_settings_init(&d.settings);
    d.settings.on_message_begin = &Impl::onMessageBegin;
    d.settings.on_status = &Impl::onStatus;
    d.settings.on_header_field = &Impl::onHeaderField;
    d.settings.on_header_value = &Impl::onHeaderValue;
    d.settings.on_headers_complete = &Impl::onHeadersComplete;
    d.settings.on_body = &Impl::onBody;
    d.settings.on_message_complete = &Impl::onMessageComplete;
    d.reset();
}

HTTPResponseParser::~HTTPResponseParser() = default;

void HTTPResponseParser::setCallbacks(Callbacks callbacks)
{
    m_impl->callbacks = std::move(callbacks);
}

// Read when the head ends, so it has to be set before the end of the head is fed.
void HTTPResponseParser::setNoBody(bool noBody)
{
    m_impl->noBody = noBody;
}

// Returns how many bytes were consumed. After completion this can be less than length, and the
// rest does not belong to this response.
std::size_t HTTPResponseParser::feed(const char* bytes, std::size_t length)
{
    Impl& d = *m_impl;
    if (d.done || d.isFailed || length == 0)
        return 0;
    std::size_t n = http_parser_execute(&d.parser, &d.settings, bytes, length);
    http_errno e = HTTP_PARSER_ERRNO(&d.parser);
    // Checked before the error code, because the pause at the end of a message also shows up as
    // one.
    if (d.done)
        return n;
    if (e != HPE_OK)
    {
        d.isFailed = true;
        // The parser gives a chunk size that does not fit the same code as a bad Content-Length.
        if (d.error.empty() && e == HPE_INVALID_CONTENT_LENGTH && d.headDone && d.head.chunked)
            d.error = "HPE_INVALID_CHUNK_SIZE: the size of a chunk is too large";
        else if (d.error.empty())
            d.error = std::string(http_errno_name(e)) + ": " + http_errno_description(e);
    }
    return n;
}

void HTTPResponseParser::finish()
{
    Impl& d = *m_impl;
    if (d.done || d.isFailed)
        return;
    // Separates a connection that closed without any response from one that broke off midway.
    if (!d.started)
    {
        d.isFailed = true;
        d.error = "the connection closed before a response";
        return;
    }
    // A zero length tells http_parser that the input has ended. This completes a body delimited by
    // the close, running the complete callback; a body with a known length or chunks stays
    // incomplete.
    http_parser_execute(&d.parser, &d.settings, nullptr, 0);
    if (!d.done)
    {
        d.isFailed = true;
        http_errno e = HTTP_PARSER_ERRNO(&d.parser);
        if (d.headDone && (e == HPE_OK || e == HPE_INVALID_EOF_STATE))
        {
            // A body cut short: how much of it came.
            d.error = "the connection closed before the response ended";
            // With a Content-Length of 100 and 40 body bytes received, this adds " (40 of 100
            // bytes)".
            if (d.head.contentLength)
                d.error += " (" + std::to_string(d.bodyBytes) + " of " +
                           std::to_string(*d.head.contentLength) + " bytes)";
        }
        else
            d.error = e != HPE_OK ? std::string(http_errno_name(e)) + ": " + http_errno_description(e)
                                  : "the connection closed before the response ended";
    }
}

bool HTTPResponseParser::headComplete() const
{
    return m_impl->headDone;
}
bool HTTPResponseParser::complete() const
{
    return m_impl->done;
}
bool HTTPResponseParser::failed() const
{
    return m_impl->isFailed;
}
const std::string& HTTPResponseParser::errorText() const
{
    return m_impl->error;
}
// Filled piece by piece during feed() and emptied after an interim response, so it is final only
// once headComplete() is true; keepAlive may still change until complete().
const HTTPResponseHead& HTTPResponseParser::head() const
{
    return m_impl->head;
}
std::uint64_t HTTPResponseParser::bodyBytes() const
{
    return m_impl->bodyBytes;
}
bool HTTPResponseParser::started() const
{
    return m_impl->started;
}

} // namespace platform::net
