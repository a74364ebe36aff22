/*
 * Runs a VZStreamSocket against a scripted peer and checks what its delegate sees: frames by
 * terminator and by length, size limits, closing, connecting, time-outs and a failed TLS start.
 * Tests with a peer share one shape: script the peer's steps, connect, queue reads or writes, turn
 * the run loop, then look at the recorder. Callbacks arrive while this thread's loop turns, so a
 * comparison made too early sees nothing. The recorder keeps them in arrival order, so comparing
 * the list of events checks their order too. Timed tests swap in a virtual clock and move it by
 * hand.
 */
#include "kit/core/VZStreamSocket.h"

#include "tests/kit/core/presence/ScriptedServer.h"
#include "tests/kit/core/presence/SocketConnection.h"
#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using platform::Data;
using presencetest::ScriptedServer;
using presencetest::Step;

namespace
{

// The copy takes the length from the view, so NUL bytes inside the data survive. The frame
// comparisons need that, since most frames here end in NUL.
std::string text(const Data& d)
{
    return std::string(d.view());
}

// Records every callback as one line; hooks let a test act inside a callback.
class Recorder : public VZStreamSocketDelegate
{
public:
    std::vector<std::string> events;
    std::vector<std::string> reads;
    bool disconnected = false;
    platform::Error lastError;
    // Tells a close with an error from one without. lastError is written only together with a true
    // value here, so it means nothing while this is false.
    bool hadError = false;
    std::function<void(VZStreamSocket&)> onPartial;
    std::function<void(VZStreamSocket&)> onRead;
    std::vector<double> extensions; // answers to read time-outs, in turn
    std::string unread;             // what unreadData gave while the socket closed
    // When set, each finished read queues the next read to NUL from inside the callback, as the
    // STOMP client does.
    bool readFramesInTurn = false;

    void onSocketDidConnectToHost(VZStreamSocket&, const std::string&, std::uint16_t) override
    {
        events.push_back("connect");
    }
    void onSocketDidReadData(VZStreamSocket& s, const Data& data, long tag) override
    {
        reads.push_back(text(data));
        events.push_back("read " + std::to_string(tag));
        // The hook runs before the next read is queued. When a test disconnects or changes the run
        // loop modes in the hook, the read below is therefore asked of a socket already in its new
        // state, and the tests count on that order.
        if (onRead)
            onRead(s);
        // Tags count up by one, so a chain begun with tag 0 reports reads 0, 1, 2 and so on. The
        // chain leaves one read waiting after the last whole frame, which decides how a close by
        // the peer is judged: bytes held for that read mean a cut frame, no bytes mean an ordinary
        // end.
        if (readFramesInTurn)
            s.readDataToData(VZStreamSocket::ZeroData(), -1, tag + 1);
    }
    void onSocketDidReadPartialDataOfLength(VZStreamSocket& s, std::size_t length, long tag) override
    {
        events.push_back("partial " + std::to_string(length));
        if (onPartial)
            onPartial(s);
    }
    void onSocketDidWriteDataWithTag(VZStreamSocket&, long tag) override
    {
        events.push_back("wrote " + std::to_string(tag));
    }
    // A positive answer gives the read that many more seconds; 0 lets the time-out stand and the
    // socket closes. The elapsed time is cut to whole seconds, so 10.0 and 10.1 both record
    // "timeout? 10" and the expected lines do not depend on how far a test overshoots the limit.
    double onSocketShouldTimeoutRead(VZStreamSocket&, long tag, double elapsed, std::size_t) override
    {
        events.push_back("timeout? " + std::to_string(static_cast<int>(elapsed)));
        if (extensions.empty())
            return 0;
        double e = extensions.front();
        extensions.erase(extensions.begin());
        return e;
    }
    void onSocketDidSecure(VZStreamSocket&, bool secured) override
    {
        events.push_back(secured ? "secured" : "not secured");
    }
    // The unread bytes are fetched here, while the socket still has them to give. A close that the
    // client asked for with disconnectAfterReadingAndWriting does not pass through this callback,
    // so hadError stays false for it and no "will disconnect" line appears.
    void onSocketWillDisconnectWithError(VZStreamSocket& s, const platform::Error* error) override
    {
        if (auto rest = s.unreadData())
            unread = text(*rest);
        hadError = error != nullptr;
        if (error)
            lastError = *error;
        events.push_back(error ? "will disconnect " + error->domain + " " + std::to_string(error->code)
                               : "will disconnect");
    }
    void onSocketDidDisconnect(VZStreamSocket&) override
    {
        disconnected = true;
        events.push_back("disconnected");
    }
};

using Connection = presencetest::Connection<Recorder>;

// Under the virtual clock a waiting pass never times out, and timers do not end a pass that waits
// for a source: turn the loop without waiting instead, a bounded number of times.
bool turnUntil(const std::function<bool()>& done, int turns = 50)
{
    // The condition is checked before each turn, so one that already holds costs no turn, and the
    // final call catches one that came true on the last turn. With a condition that is always
    // false this is just a fixed number of non-waiting passes, which several tests use to let
    // bytes move into the socket's own buffer.
    for (int i = 0; i < turns && !done(); ++i)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    return done();
}

// One row of the split test. The expected frames include their terminator, because a finished read
// hands it over with the data.
struct TermCase
{
    const char* name;
    std::vector<std::string> segments; // sent one after another, each after the client's "go"
    std::string terminator;
    int reads;
    std::vector<std::string> expected;
};

} // namespace

// The peer's next segment is held back until the client reports a partial read and answers "go1",
// "go2" and so on, so the split points are certain and not left to the network. Traced for the
// terminator in pieces: "xy<" brings go1, "!-" brings go2, "-" brings go3, and ">z<!-->" then
// completes "xy<!-->" and leaves "z<!-->" for the second read.
TEST(VZStreamSocketTerminatorReads, SplitAndCoalescedSegmentsGiveWholeFrames)
{
    // Texts holding a NUL are built with an explicit length. Built from the literal alone,
    // "A\0BC\0" would stop at its first NUL and become "A".
    const std::vector<TermCase> cases = {
        {"two NUL frames in one segment",
         {std::string("A\0BC\0", 5)},
         std::string("\0", 1),
         2,
         {std::string("A\0", 2), std::string("BC\0", 3)}},
        {"CRLF split between its two bytes", {"AB\r", "\nCD\r\n"}, "\r\n", 2, {"AB\r\n", "CD\r\n"}},
        {"terminator in three pieces", {"xy<", "!-", "-", ">z<!-->"}, "<!-->", 2, {"xy<!-->", "z<!-->"}},
        {"lone CR is not the end", {"a\rb", "\r\n"}, "\r\n", 1, {"a\rb\r\n"}},
    };
    for (const TermCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Step> script;
        for (std::size_t i = 0; i < c.segments.size(); ++i)
        {
            if (i > 0)
                script.push_back({Step::Await, "go" + std::to_string(i)});
            script.push_back({Step::Send, c.segments[i]});
        }
        // The connection is held open after the last segment, so a disconnect seen below would be
        // the socket's own doing and not the peer leaving.
        script.push_back({Step::Hold, {}});
        ScriptedServer server(script);
        Connection conn;
        int sent = 0;
        conn.delegate.onPartial = [&](VZStreamSocket& s)
        {
            ++sent;
            // This write is queued from inside a read callback while that read is still
            // unfinished. It has to go out all the same, or the peer would wait for its "go" and
            // the read for its next segment.
            s.writeData(Data::fromString("go" + std::to_string(sent)), -1, 9);
        };
        ASSERT_TRUE(conn.connect(server.port()));
        const Data term(c.terminator.data(), c.terminator.size());
        // The reads are queued together, so the later one must begin with the surplus of the
        // earlier. In the CRLF case "AB\r" and "\nCD\r\n" join, the first read takes "AB\r\n" and
        // the second finds "CD\r\n" already there.
        for (int i = 0; i < c.reads; ++i)
            conn.socket->readDataToData(term, -1, i);
        ASSERT_TRUE(
            bdtest::runUntil([&] { return static_cast<int>(conn.delegate.reads.size()) == c.reads; }, 10));
        EXPECT_EQ(conn.delegate.reads, c.expected);
        EXPECT_FALSE(conn.delegate.disconnected);
    }
}

TEST(VZStreamSocketTerminatorReads, SurplusOfOneSegmentServesTheNextReadWithoutAnotherEvent)
{
    ScriptedServer server({{Step::Send, std::string("one\0two\0", 8)}, {Step::Hold, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
    // Waiting here keeps the two reads apart. Queued together, the second could be served in the
    // same pass as the first, and the case of a read that finds its frame already buffered would
    // not be tried.
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == 1; }, 10));
    // Queued only now, after the socket's bytes were all taken: the second frame is in the
    // partial buffer, and the read finishes without anything more from the peer.
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 2);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == 2; }, 10));
    EXPECT_EQ(conn.delegate.reads[1], std::string("two\0", 4));
}

// The cost of finding and removing a frame must grow with its length and not with its square.
// Dropping one byte at a time from the front of a 2 MiB buffer moves about 2.2 million million
// bytes in all, so the ten second waits are the real check. The two orders put the large frame
// once behind a small one in the buffer and once at the front of the stream.
TEST(VZStreamSocketTerminatorReads, LargeAndSmallFramesTogetherAreReadInLinearTimeInEitherOrder)
{
    const std::string nul(1, '\0');
    const std::string large = std::string(2 * 1024 * 1024, 'L') + nul;
    const std::string small = "s" + nul;
    struct Case
    {
        const char* name;
        std::vector<std::string> frames;
    };
    for (const Case& c :
         {Case{"small, then large", {small, large, small}}, Case{"large, then small", {large, small, large}}})
    {
        SCOPED_TRACE(c.name);
        std::string all;
        for (const std::string& f : c.frames)
            all += f;
        ScriptedServer server({{Step::Send, all}, {Step::Hold, {}}});
        Connection conn;
        ASSERT_TRUE(conn.connect(server.port()));
        conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == 1; }, 10));
        // The rest arrives while nothing is asked for, then is read frame by frame.
        ASSERT_TRUE(bdtest::runUntil([&] { return server.stepsDone() >= 1; }, 10));
        // A finished Send step says how far the peer has got, not how much the client has taken.
        // These turns let the socket pick up what has arrived while no read is queued.
        turnUntil([] { return false; }, 20);
        conn.delegate.readFramesInTurn = true;
        conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
        // Byte at a time from the front of what is buffered, this takes minutes.
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == c.frames.size(); }, 10));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both lists on a mismatch, and
        // each can hold 4 MiB.
        EXPECT_TRUE(conn.delegate.reads == c.frames);
        EXPECT_FALSE(conn.delegate.disconnected);
    }
}

TEST(VZStreamSocketTerminatorReads, BufferedFramesComeAFewPassesAtATimeInOrderAndStopWhenTheDelegateCloses)
{
    const std::string nul(1, '\0');
    constexpr int kFrames = 300;
    std::string burst;
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i)
    {
        frames.push_back("frame " + std::to_string(i) + nul);
        burst += frames.back();
    }
    struct Case
    {
        const char* name;
        int closeAfter; // the delegate disconnects in this read's callback (-1: never)
    };
    for (const Case& c : {Case{"all frames", -1}, Case{"closed in the burst", 5}})
    {
        SCOPED_TRACE(c.name);
        ScriptedServer server({{Step::Send, burst}, {Step::Hold, {}}});
        Connection conn;
        ASSERT_TRUE(conn.connect(server.port()));
        ASSERT_TRUE(bdtest::runUntil([&] { return server.stepsDone() >= 1; }, 10));
        // The whole burst is in the partial buffer before the first read is queued.
        turnUntil([] { return false; }, 20);
        conn.delegate.readFramesInTurn = true;
        conn.delegate.onRead = [&](VZStreamSocket& s)
        {
            // The current frame is already in reads when the hook runs, so closeAfter 5 matches at
            // a size of 6, in the callback of "frame 5". With -1 the comparison is against 0,
            // which cannot match once a frame has been recorded.
            if (static_cast<int>(conn.delegate.reads.size()) == c.closeAfter + 1)
                s.disconnect();
        };
        conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
        // Frames already received are handed out many in a pass, not one a pass; each pass still
        // lets the loop's other sources run after a bounded number of them.
        std::size_t most = 0;
        // The turn limit is part of the check. 300 frames within 20 turns need 15 a turn on
        // average; handing out one frame a turn would reach 20 and fail the size check below.
        for (int turn = 0; turn < 20 && conn.delegate.reads.size() < kFrames && !conn.delegate.disconnected;
             ++turn)
        {
            // Exactly one non-waiting pass runs between the two counts, so their difference is the
            // number of frames of that pass. A wait such as runUntil could hide several passes in
            // one step.
            const std::size_t before = conn.delegate.reads.size();
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
            most = std::max(most, conn.delegate.reads.size() - before);
        }
        if (c.closeAfter < 0)
        {
            ASSERT_EQ(conn.delegate.reads.size(), static_cast<std::size_t>(kFrames));
            EXPECT_TRUE(conn.delegate.reads == frames);
            // The upper bound keeps one busy connection from holding the loop. At 128 frames a
            // pass, 300 frames take at least three passes: 128, 128 and 44.
            EXPECT_LE(most, 128u);
            EXPECT_FALSE(conn.delegate.disconnected);
        }
        else
        {
            EXPECT_TRUE(conn.delegate.disconnected);
            ASSERT_EQ(conn.delegate.reads.size(), static_cast<std::size_t>(c.closeAfter + 1));
            // This form of std::equal takes no end for the second range, so frames must be at
            // least as long as reads. The size check just above guarantees it: 6 against 300.
            EXPECT_TRUE(std::equal(conn.delegate.reads.begin(), conn.delegate.reads.end(), frames.begin()));
        }
    }
}

// Frames that are already buffered bring no new readable event, so the socket has to arrange its
// own further passes. The test checks that this pending work follows setRunLoopModes: nothing more
// may come out in the old mode, and nothing may be lost on the way to the new one.
TEST(VZStreamSocketTerminatorReads, BufferedFramesLeftWhenTheDelegateChangesModesWaitForTheNewMode)
{
    const std::string nul(1, '\0');
    std::string burst;
    for (int i = 0; i < 10; ++i)
        burst += "f" + std::to_string(i) + nul;
    ScriptedServer server({{Step::Send, burst}, {Step::Hold, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    ASSERT_TRUE(bdtest::runUntil([&] { return server.stepsDone() >= 1; }, 10));
    turnUntil([] { return false; }, 20);
    const std::string privateMode = "VZStreamSocketBurstMode";
    conn.delegate.readFramesInTurn = true;
    conn.delegate.onRead = [&](VZStreamSocket& s)
    {
        // At this point f0, f1 and f2 have been handed out. The modes change before the recorder
        // queues its fourth read, so that read is already made under the private mode.
        if (conn.delegate.reads.size() == 3)
            s.setRunLoopModes({privateMode});
    };
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
    turnUntil([] { return false; }, 20);
    EXPECT_EQ(conn.delegate.reads.size(), 3u); // the default mode hands out nothing after the change
    // The seven frames left must come from the socket's buffer, as the peer's only Send was over
    // before the first read was queued.
    for (int i = 0; i < 20 && conn.delegate.reads.size() < 10; ++i)
        platform::RunLoop::current().runMode(privateMode, 0);
    ASSERT_EQ(conn.delegate.reads.size(), 10u);
    EXPECT_EQ(conn.delegate.reads.back(), "f9" + nul);
    EXPECT_FALSE(conn.delegate.disconnected);
}

// The size limit belongs to a read that asks for one, not to the buffer: 5120 frames of 1024 bytes
// may pile up with no read queued and the socket must not close. The peer waits for "go" before
// the burst, so the burst cannot be mixed up with the first read.
TEST(VZStreamSocketLimits, ABurstOfSmallFramesWhileNothingIsReadKeepsTheConnection)
{
    const std::string nul(1, '\0');
    const std::string frame = std::string(1023, 'f') + nul;
    const int count = 5 * 1024; // 5 MiB in all
    std::string burst;
    for (int i = 0; i < count; ++i)
        burst += frame;
    ScriptedServer server({{Step::Send, "first" + nul},
                           {Step::Await, "go"},
                           {Step::Send, burst},
                           {Step::Send, "last" + nul},
                           {Step::Hold, {}}});
    Connection conn;
    conn.delegate.onRead = [](VZStreamSocket& s) { s.writeData(Data::fromString("go"), -1, 9); };
    ASSERT_TRUE(conn.connect(server.port()));
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == 1; }, 10));
    // Left in place, the hook would queue another "go" write for each of the 5121 frames still to
    // come.
    conn.delegate.onRead = nullptr;
    // No read is queued while the burst arrives (as far as the system buffers let it).
    bdtest::runUntil([&] { return server.stepsDone() >= 4 || conn.delegate.disconnected; }, 10);
    // The result of the wait above is not asserted, because the peer may still be blocked in its
    // sends until the reads below make room. Only the connection's survival counts here.
    EXPECT_FALSE(conn.delegate.disconnected);
    conn.delegate.readFramesInTurn = true;
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
    // A disconnect also ends the wait, so a failure shows its error text at once and does not use
    // up the 20 seconds. The total is the first frame, 5120 frames of the burst and "last", which
    // makes 5122.
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return conn.delegate.reads.size() == count + 2u || conn.delegate.disconnected; }, 20));
    EXPECT_FALSE(conn.delegate.disconnected) << conn.delegate.lastError.localizedDescription();
    ASSERT_EQ(conn.delegate.reads.size(), count + 2u);
    EXPECT_EQ(conn.delegate.reads[1], frame);
    EXPECT_EQ(conn.delegate.reads.back(), "last" + nul);
}

// "abc" fills 3 of the 5 bytes wanted, and the partial callback then releases "defgh". Two of
// those bytes complete "abcde", and the remaining "fgh" is exactly what the second read asks for,
// so it finishes without another segment.
TEST(VZStreamSocketLengthReads, ReadsToLengthAcrossSegmentsAndKeepsTheRest)
{
    ScriptedServer server(
        {{Step::Send, "abc"}, {Step::Await, "go1"}, {Step::Send, "defgh"}, {Step::Hold, {}}});
    Connection conn;
    int sent = 0;
    conn.delegate.onPartial = [&](VZStreamSocket& s)
    {
        ++sent;
        s.writeData(Data::fromString("go" + std::to_string(sent)), -1, 9);
    };
    ASSERT_TRUE(conn.connect(server.port()));
    conn.socket->readDataToLength(5, -1, 1);
    conn.socket->readDataToLength(3, -1, 2);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.reads.size() == 2; }, 10));
    EXPECT_EQ(conn.delegate.reads, (std::vector<std::string>{"abcde", "fgh"}));
    EXPECT_NE(std::find(conn.delegate.events.begin(), conn.delegate.events.end(), "partial 3"),
              conn.delegate.events.end());
}

TEST(VZStreamSocketLimits, AFrameOverTheMaximumClosesWithReadMaxedOut)
{
    ScriptedServer server({{Step::Send, std::string(40, 'x')}, {Step::Hold, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    // In this four-argument form 16 is the maximum length and 0 the tag; the three-argument form
    // has the tag in third place and sets no maximum. The 40 bytes hold no NUL, so the read passes
    // 16 without an end and must close the socket, not hand over a piece of a frame.
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 16, 0);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
    ASSERT_TRUE(conn.delegate.hadError);
    EXPECT_EQ(conn.delegate.lastError.domain, kStreamSocketErrorDomain);
    EXPECT_EQ(conn.delegate.lastError.code, VZStreamSocketReadMaxedOutError);
    EXPECT_TRUE(conn.delegate.reads.empty());
}

// A maximum has to leave room for the terminator itself, or be -1 for no limit. For "\r\n" a
// maximum of 2 is the smallest accepted, while 1 could not be met by any frame and is refused; for
// a single NUL the smallest is 1.
TEST(VZStreamSocketLimits, RefusedRequestsAreIgnored)
{
    // maximum, terminator, accepted
    struct Case
    {
        long maxLength;
        std::string term;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {1, std::string("\0", 1), true},
        {0, std::string("\0", 1), false},
        {1, "\r\n", false},
        {-1, "\r\n", true},
        {2, "\r\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maxLength) + " / " + std::to_string(c.term.size()));
        Recorder d;
        auto s = platform::make<VZStreamSocket>(&d);
        s->readDataToData(Data(c.term.data(), c.term.size()), -1, c.maxLength, 0);
        // A queued read makes canSafelySetDelegate answer no, so its opposite shows whether the
        // request was taken, without any connection.
        EXPECT_EQ(!s->canSafelySetDelegate(), c.accepted);
        // The delegate was given as a plain pointer to a local object, so it is taken back before
        // that object goes out of scope.
        s->setDelegate(nullptr);
    }
    Recorder d;
    auto s = platform::make<VZStreamSocket>(&d);
    // Nothing to write, no terminator to look for and no bytes to read: none of the three may
    // enter a queue. One check after them is enough, since a single accepted request would turn it
    // false.
    s->writeData(Data(), -1, 1);
    s->readDataToData(Data(), -1, 1);
    s->readDataToLength(0, -1, 1);
    EXPECT_TRUE(s->canSafelySetDelegate());
    s->setDelegate(nullptr);
}

// Both rows have a read waiting when the peer closes. What differs is whether bytes have been
// taken for it: "CONNECTED\nsess" without its NUL is a lost connection, while a close with nothing
// received ends without an error.
TEST(VZStreamSocketClosing, PeerClosingMidFrameIsALostConnectionAndACleanEndIsNot)
{
    struct Case
    {
        const char* name;
        std::string sent;
        bool error;
    };
    for (const Case& c : {Case{"mid-frame", "CONNECTED\nsess", true}, Case{"between frames", "", false}})
    {
        SCOPED_TRACE(c.name);
        std::vector<Step> script;
        if (!c.sent.empty())
            script.push_back({Step::Send, c.sent});
        script.push_back({Step::Close, {}});
        ScriptedServer server(script);
        Connection conn;
        ASSERT_TRUE(conn.connect(server.port()));
        conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
        EXPECT_TRUE(conn.delegate.reads.empty());
        EXPECT_EQ(conn.delegate.hadError, c.error);
        if (c.error)
        {
            EXPECT_EQ(conn.delegate.lastError.code, platform::net::kCFNetworkConnectionLost);
        }
        ASSERT_GE(conn.delegate.events.size(), 2u);
        EXPECT_EQ(conn.delegate.events.back(), "disconnected");
    }
}

// The end of the stream may be noticed while whole frames still wait in the buffer, and those must
// go out before the close. 5000 frames make this certain to matter, since at the bound of 128 a
// pass checked earlier they need at least 40 passes. In the cut case "x" and "y" are handed out,
// and "z" stays behind as unread data with an error.
TEST(VZStreamSocketClosing, EveryByteSentBeforeThePeerClosesIsHandedOutOrLeftUnread)
{
    std::string many;
    std::vector<std::string> manyFrames;
    for (int i = 0; i < 5000; ++i)
    {
        manyFrames.push_back("frame-" + std::to_string(i) + std::string(1, '\0'));
        many += manyFrames.back();
    }
    struct Case
    {
        const char* name;
        std::string sent; // in one piece, and the connection closed right after it
        std::vector<std::string> frames;
        bool error;
        std::string unread;
    };
    const std::vector<Case> cases = {
        {"three frames",
         std::string("x\0y\0z\0", 6),
         {"x" + std::string(1, '\0'), "y" + std::string(1, '\0'), "z" + std::string(1, '\0')},
         false,
         ""},
        {"a frame cut short at the end",
         std::string("x\0y\0z", 5),
         {"x" + std::string(1, '\0'), "y" + std::string(1, '\0')},
         true,
         "z"},
        {"thousands of frames", many, manyFrames, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedServer server({{Step::Send, c.sent}, {Step::Close, {}}});
        Connection conn;
        // Set before connecting, so the chain of reads is in force from the first frame on. The
        // peer closes right after sending, which leaves no later moment to switch it on.
        conn.delegate.readFramesInTurn = true;
        ASSERT_TRUE(conn.connect(server.port()));
        conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 0);
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
        EXPECT_EQ(conn.delegate.reads.size(), c.frames.size());
        EXPECT_TRUE(conn.delegate.reads == c.frames);
        EXPECT_EQ(conn.delegate.hadError, c.error);
        if (c.error)
        {
            EXPECT_EQ(conn.delegate.lastError.code, platform::net::kCFNetworkConnectionLost);
        }
        // The recorder's text is also empty when unreadData gave nothing or the callback did not
        // come, so an empty value here means that no bytes were reported as left.
        EXPECT_EQ(conn.delegate.unread.size(), c.unread.size());
        EXPECT_TRUE(conn.delegate.unread == c.unread);
    }
}

TEST(VZStreamSocketClosing, DisconnectAfterReadingAndWritingWaitsForTheQueuedWork)
{
    ScriptedServer server({{Step::Await, "bye"}, {Step::Hold, {}}});
    {
        Connection conn;
        ASSERT_TRUE(conn.connect(server.port()));
        ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
        conn.socket->writeData(Data::fromString("bye"), -1, 7);
        conn.socket->disconnectAfterReadingAndWriting();
        conn.socket->writeData(Data::fromString("refused"), -1, 8); // no new work after it
        EXPECT_FALSE(conn.delegate.disconnected);
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
        // The full list shows three things at once: the queued write finished before the close,
        // the write asked for afterwards was dropped without a callback, and a close the client
        // asked for gives no "will disconnect".
        EXPECT_EQ(conn.delegate.events, (std::vector<std::string>{"connect", "wrote 7", "disconnected"}));
    }
    {
        Connection conn;
        ASSERT_TRUE(conn.connect(server.port())); // held in the backlog: connected, never served
        conn.socket->disconnectAfterReadingAndWriting();
        EXPECT_FALSE(conn.delegate.disconnected); // not inside the call: on the next turn
        ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
    }
}

// A connection that cannot even be started is reported through the return value and the error
// argument. The delegate must hear nothing, or a client that cleans up in both places would do it
// twice.
TEST(VZStreamSocketConnecting, SetUpFailuresAnswerNoWithoutADisconnectCallback)
{
    Recorder d;
    auto s = platform::make<VZStreamSocket>(&d);
    platform::Error error;
    // Names under .invalid are reserved and do not resolve, so the failure comes from the name
    // lookup and not from a refused connection.
    EXPECT_FALSE(s->connectToHost("no-such-host.invalid", 61613, &error));
    EXPECT_EQ(error.domain, platform::net::kNetDBErrorDomain);
    EXPECT_FALSE(d.disconnected);

    struct Refuser : Recorder
    {
        // Saying no here cancels the attempt before any connection is made, so it does not matter
        // whether something listens on port 1.
        bool onSocketWillConnect(VZStreamSocket&) override { return false; }
    } refuser;
    auto r = platform::make<VZStreamSocket>(&refuser);
    EXPECT_FALSE(r->connectToHost("127.0.0.1", 1, &error));
    EXPECT_EQ(error.domain, kStreamSocketErrorDomain);
    EXPECT_EQ(error.code, VZStreamSocketCanceledError);
    EXPECT_FALSE(refuser.disconnected);

    auto orphan = platform::make<VZStreamSocket>();
    // A socket without a delegate is a mistake in the calling code and not a network failure, so
    // it throws where the cases above return false.
    EXPECT_THROW(orphan->connectToHost("127.0.0.1", 1, &error), platform::Exception);
    s->setDelegate(nullptr);
    r->setDelegate(nullptr);
}

TEST(VZStreamSocketTimeouts, ReadTimeOutsRunOnTheVirtualClock)
{
    // Declared first and so destroyed last: the virtual clock stays in force until the connection
    // and the server are gone.
    platform::ScopedVirtualClock clock;
    ScriptedServer server(std::vector<Step>{{Step::Hold, {}}});
    Connection conn;
    conn.delegate.extensions = {5};
    ASSERT_TRUE(conn.connect(server.port()));
    ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
    // The read with tag 4 waits behind this one and does not get its turn, so each "timeout?" line
    // belongs to tag 3.
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), 10, 3);
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 4);
    // This pass lets the read begin and its ten seconds start at time 0, before the clock is
    // moved.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    clock->advance(9.9);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_FALSE(conn.delegate.disconnected);
    clock->advance(0.2); // 10 s: the delegate extends by 5
    ASSERT_TRUE(turnUntil([&] { return conn.delegate.events.size() >= 2; }));
    EXPECT_EQ(conn.delegate.events.back(), "timeout? 10");
    // The clock now stands at 14.9 and further down at 15.2. The two lie on either side of the
    // extended limit whether the 5 seconds count from 10 or from 10.1, when the loop noticed. The
    // second time the recorder has no extension left and answers 0, so the socket closes.
    clock->advance(4.8);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_FALSE(conn.delegate.disconnected);
    clock->advance(0.3); // 15 s in all
    ASSERT_TRUE(turnUntil([&] { return conn.delegate.disconnected; }));
    EXPECT_EQ(conn.delegate.lastError.code, VZStreamSocketReadTimeoutError);
    EXPECT_EQ(conn.delegate.events,
              (std::vector<std::string>{"connect", "timeout? 10", "timeout? 15",
                                        "will disconnect StreamSocketErrorDomain 4", "disconnected"}));
}

TEST(VZStreamSocketTimeouts, AWriteThePeerDoesNotTakeTimesOutOnTheVirtualClock)
{
    platform::ScopedVirtualClock clock;
    ScriptedServer server(std::vector<Step>{{Step::Stall, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
    // Far more than the socket buffers on both sides can hold while the peer reads nothing.
    conn.socket->writeData(Data(std::vector<std::uint8_t>(64 * 1024 * 1024, 'x')), 5, 11);
    // Part of the data goes into the system buffers during these turns. That alone must neither
    // finish the write nor close the socket.
    turnUntil([] { return false; }, 20);
    EXPECT_FALSE(conn.delegate.disconnected);
    clock->advance(5.1);
    ASSERT_TRUE(turnUntil([&] { return conn.delegate.disconnected; }));
    EXPECT_EQ(conn.delegate.lastError.code, VZStreamSocketWriteTimeoutError);
    // A write cut off by its time-out must not be reported as written, even though some of its
    // bytes have left.
    EXPECT_EQ(std::find(conn.delegate.events.begin(), conn.delegate.events.end(), "wrote 11"),
              conn.delegate.events.end());
}

TEST(VZStreamSocketTimeouts, NegativeTimeOutNeverFiresAndZeroFiresOnTheNextTurn)
{
    platform::ScopedVirtualClock clock;
    ScriptedServer server(std::vector<Step>{{Step::Hold, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    clock->advance(100000);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_FALSE(conn.delegate.disconnected);

    Connection zero;
    ASSERT_TRUE(zero.connect(server.port())); // held in the backlog: connected, never served
    // The clock is not moved after this call, so the time-out has to come from the limit of 0
    // alone. The recorder has no extensions and answers 0, which lets it stand.
    zero.socket->readDataWithTimeout(0, 2);
    ASSERT_TRUE(turnUntil([&] { return zero.delegate.disconnected; }));
    EXPECT_EQ(zero.delegate.lastError.code, VZStreamSocketReadTimeoutError);
}

// startTLS takes its place in the order of the queued work: "hello" before it leaves in the clear,
// and the write after it has to wait for the handshake. The peer answers with plain text, the
// handshake fails, and the waiting write must be dropped with the connection and not sent
// unprotected.
TEST(VZStreamSocketTLS, AFailedHandshakeClosesAndNothingQueuedAfterItGoesOutInTheClear)
{
    ScriptedServer server({{Step::Await, "hello\n"}, {Step::Send, "this is not TLS\n"}, {Step::Hold, {}}});
    Connection conn;
    ASSERT_TRUE(conn.connect(server.port()));
    conn.socket->writeData(Data::fromString("hello\n"), -1, 1);
    conn.socket->startTLS();
    conn.socket->writeData(Data::fromString("secret passcode"), -1, 2);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.disconnected; }, 10));
    EXPECT_EQ(conn.delegate.events.front(), "connect");
    EXPECT_EQ(conn.delegate.events[1], "wrote 1"); // the clear write went first
    EXPECT_NE(std::find(conn.delegate.events.begin(), conn.delegate.events.end(), "not secured"),
              conn.delegate.events.end());
    EXPECT_EQ(std::find(conn.delegate.events.begin(), conn.delegate.events.end(), "wrote 2"),
              conn.delegate.events.end());
    EXPECT_TRUE(conn.delegate.hadError);
    // rfind with position 0 tests for a prefix. Equality would be too strict, because the opening
    // bytes of the handshake may follow "hello" at the peer.
    EXPECT_EQ(server.received().rfind("hello\n", 0), 0u);
    EXPECT_EQ(server.received().find("secret"), std::string::npos);
}
