// The response parser on its own, fed bytes directly: framing, limits and failures.

#include "platform/net/HTTPResponseParser.h"

#include <gtest/gtest.h>

using platform::net::HTTPResponseHead;
using platform::net::HTTPResponseParser;

namespace
{

// What a parser was left with after one run: its final state, the body pieces joined together, and
// how many of the offered bytes it took.
struct Outcome
{
    bool complete = false;
    bool failed = false;
    std::string body;
    HTTPResponseHead head;
    std::size_t consumed = 0;
};

// Feeds the bytes in pieces of `step` (0: all at once), then says the peer closed when `close`.
Outcome parse(const std::string& bytes, std::size_t step = 0, bool close = true, bool head = false,
              HTTPResponseParser::Limits limits = {})
{
    HTTPResponseParser p(limits);
    Outcome o;
    // Has to be known before the first bytes, because a reply to HEAD can announce a length that
    // no body follows.
    p.setNoBody(head);
    // Just the body callback is set. The head is read from the parser at the end, so the other two
    // can stay null.
    p.setCallbacks({nullptr, [&](const char* b, std::size_t n) { o.body.append(b, n); }, nullptr});
    std::size_t at = 0;
    while (at < bytes.size() && !p.complete() && !p.failed())
    {
        // The last piece is whatever remains: 10 bytes with a step of 7 are fed as 7 and then 3.
        std::size_t n = step ? std::min(step, bytes.size() - at) : bytes.size() - at;
        std::size_t used = p.feed(bytes.data() + at, n);
        o.consumed += used;
        at += n;
        // Taking less than was offered means the parser stopped inside this piece. `at` has
        // already moved past the rest, so going on would skip those bytes.
        if (used < n)
            break;
    }
    // The close ends a body that has no other framing and turns an unfinished response into a
    // failure. It leaves a completed one complete.
    if (close)
        p.finish();
    o.complete = p.complete();
    o.failed = p.failed();
    o.head = p.head();
    return o;
}

TEST(HTTPResponseParser, FramesBodiesTheWaysHTTPAllows)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string body;
        bool keepAlive;
    };
    // The expected keepAlive follows the version unless Connection says otherwise: 1.1 stays open,
    // 1.0 closes. A body that runs until the close can't leave the connection usable.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", true},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
         "hello world", true},
        {"until close", "HTTP/1.0 200 OK\r\n\r\nall of it", "all of it", false},
        {"1.1 close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", "ok", false},
        {"1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok", "ok",
         true},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", "", true},
        {"interim skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", "x",
         true},
    };
    for (const Case& c : cases)
    {
        // One byte at a time splits each line ending and chunk size across calls, and seven cuts
        // at shifting places. The results must equal those of a single feed.
        for (std::size_t step : {std::size_t(0), std::size_t(1), std::size_t(7)})
        {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step));
            Outcome o = parse(c.bytes, step);
            EXPECT_TRUE(o.complete);
            EXPECT_FALSE(o.failed);
            EXPECT_EQ(o.body, c.body);
            EXPECT_EQ(o.head.keepAlive, c.keepAlive);
        }
    }
}

TEST(HTTPResponseParser, KeepsTheStatusLineHeadersAnd64BitLengths)
{
    // The peer is not said to close, since the announced body never comes and closing would make
    // this a failure. 5000000000 doesn't fit in 32 bits.
    Outcome o = parse(
        "HTTP/1.1 404 Not Here\r\nContent-Length: 5000000000\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n\r\n",
        0, false);
    EXPECT_EQ(o.head.statusCode, 404);
    EXPECT_EQ(o.head.statusLine(), "HTTP/1.1 404 Not Here");
    ASSERT_TRUE(o.head.contentLength);
    EXPECT_EQ(*o.head.contentLength, 5000000000ull);
    // Repeated fields stay separate and in order of arrival. Lookup by name ignores case and gives
    // the first, a=1.
    ASSERT_EQ(o.head.fields.size(), 3u);
    EXPECT_EQ(o.head.fields[2].second, "b=2");
    EXPECT_EQ(*o.head.field("SET-COOKIE"), "a=1");
}

TEST(HTTPResponseParser, AHeadReplyHasNoBodyWhateverItsLength)
{
    // Completes at the blank line without a close, yet the announced length stays readable in the
    // head.
    Outcome o = parse("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n", 0, false, true);
    EXPECT_TRUE(o.complete);
    EXPECT_EQ(o.body, "");
    EXPECT_EQ(*o.head.contentLength, 20u);
}

TEST(HTTPResponseParser, StopsAtTheEndOfTheResponse)
{
    std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    Outcome o = parse(first + "HTTP/1.1 200 OK\r\n", 0, false);
    EXPECT_TRUE(o.complete);
    // The next response's bytes are left untaken, so a caller can tell where it starts.
    EXPECT_EQ(o.consumed, first.size());
}

TEST(HTTPResponseParser, RejectsBrokenAndOversizedResponses)
{
    // Low limits let short inputs cross them: the status line has 113 characters against 64, and
    // five fields stand against four.
    HTTPResponseParser::Limits small;
    small.maxStatusLine = 64;
    small.maxHeaderCount = 4;
    small.maxHeaderBytes = 256;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string many = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 5; ++i)
        many += "X-" + std::to_string(i) + ": v\r\n";
    // The truncated rows fail through the close that `parse` reports: ten bytes were announced and
    // five came. An empty input fails in the same way.
    const Case cases[] = {
        {"not HTTP", "SSH-2.0-server\r\n"},
        {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"},
        {"truncated head", "HTTP/1.1 200 OK\r\nContent-"},
        {"closed at once", ""},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
        {"bad chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"long status line", "HTTP/1.1 200 " + std::string(100, 'r') + "\r\n\r\n"},
        {"too many fields", many + "\r\n"},
        {"endless header", "HTTP/1.1 200 OK\r\nX-Endless: " + std::string(1000, 'a')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Outcome o = parse(c.bytes, 0, true, false, small);
        EXPECT_TRUE(o.failed);
        EXPECT_FALSE(o.complete);
    }
}

} // namespace
