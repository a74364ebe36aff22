// The HTTP client against the scripted loopback peer: keep-alive rules, dropped connections and
// retries, HTTP/1.0 replies, a lying Content-Length, an endless header, and the time-outs under the
// virtual clock.

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "tests/kit/netlib/http/HTTPPeers.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace httptest;
using platform::Ref;

namespace
{

// Each test gets a fixture object of its own and with it a new server process, so the counts that
// stat() reads start afresh. Tests create requests with get(), start them themselves and wait with
// finish().
class FaultyPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes the framework skip the test body, so no test runs against
        // a peer that is not there.
        ASSERT_GT(server.port(), 0) << "the Python peer did not start";
        // The bandwidth limit belongs to the class, not to one request, so it is reset before each
        // test.
        NLHTTPRequest::setMaxBandwidthPerSecond(0);
    }
    // The connection pool outlives the fixture. Emptying it keeps a socket to this test's server
    // from being offered to a later test, whose server may be given the same port.
    void TearDown() override { platform::net::HTTPMessageStream::closeIdleConnections(); }

    // Returns a request that is not started yet. Tests declare the recorder before the request so
    // that it is destroyed after it. Cookie persistence is off so that one request's cookies do
    // not reach the next.
    Ref<NLHTTPRequest> get(const std::string& path, Recorder* rec = nullptr)
    {
        Ref<NLHTTPRequest> r = NLHTTPRequest::requestWithURL(u(server.url(path)));
        r->setDelegate(rec);
        r->setUseCookiePersistence(false);
        return r;
    }

    // "conn=N" of the reply: the server-side connection that served it.
    static std::string conn(const Ref<NLHTTPRequest>& r)
    {
        // Takes the text from "conn=" up to the next space: "conn=3 req=1" gives "conn=3". Without
        // a space the rest of the body is taken, and without the marker the result is empty.
        std::string b = body(r);
        auto at = b.find("conn=");
        return at == std::string::npos ? "" : b.substr(at, b.find(' ', at) - at);
    }

    // Asks the server for one of its counters; a key that is not listed reads as 0. The "=" is
    // part of the prefix, so "path:/drop" does not pick up the line for "/drop-second".
    int stat(const std::string& key)
    {
        Ref<NLHTTPRequest> r = get("/stats");
        // The stats request must neither take a kept connection from the test nor leave one
        // behind. It opens a connection of its own, which the "connections" counter includes.
        r->setShouldAttemptPersistentConnection(false);
        r->startSynchronous();
        for (const auto& line : platform::split(body(r), "\n"))
            if (platform::hasPrefix(line, key + "="))
                return std::atoi(line.c_str() + key.size() + 1);
        return 0;
    }

    FaultServer server;
};

TEST_F(FaultyPeer, KeepAliveHeaderDecidesWhetherTheConnectionIsReused)
{
    struct Case
    {
        std::string query;
        bool reused;
        double timeout; // the request's persistent-connection lifetime afterwards
    };
    // Each query tells the peer which headers to send, percent-escaped: "%3D" is "=", "%2C" a
    // comma and "%20" a space. The row with the timeout second is reusable by its headers but has
    // a lifetime of 0, so the next request still gets a new socket.
    const Case cases[] = {
        {"", true, 60},                                      // HTTP/1.1 without Keep-Alive
        {"ka=timeout%3D15%2C%20max%3D100", true, 15},        // timeout=15, max=100
        {"ka=timeout%3D15%2C%20max%3D5", false, 60},         // max 5 or less: not reusable
        {"ka=max%3D100%2C%20timeout%3D15", true, 0},         // timeout not first: 0
        {"conn=close", false, 60},                           // Connection: close
        {"v=1.0&ka=timeout%3D15%2C%20max%3D100", false, 60}, // HTTP/1.0 without keep-alive
        {"v=1.0&conn=keep-alive", true, 60},                 // HTTP/1.0 with keep-alive
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        Ref<NLHTTPRequest> first = get("/keepalive?" + c.query);
        first->startAsynchronous();
        ASSERT_TRUE(finish(first));
        ASSERT_FALSE(first->error()) << first->error()->localizedDescription();
        EXPECT_EQ(first->connectionCanBeReused(), c.reused);
        // A header that rules out reuse also leaves the lifetime at its default: with "timeout=15,
        // max=5" the value stays 60, not 15.
        EXPECT_DOUBLE_EQ(first->persistentConnectionTimeoutSeconds(), c.timeout);

        // Started only after the first has finished, because a connection still in use cannot be
        // handed on.
        Ref<NLHTTPRequest> second = get("/keepalive?" + c.query);
        second->startAsynchronous();
        ASSERT_TRUE(finish(second));
        ASSERT_FALSE(second->error());
        // The client's own connection record: shared only while reusable and not expired.
        if (c.reused && c.timeout > 0)
        {
            EXPECT_EQ(first->connectionID(), second->connectionID());
        }
        // What the server saw: one socket for both, or a new one.
        if (c.reused && c.timeout > 0)
        {
            EXPECT_EQ(conn(first), conn(second));
        }
        else
        {
            EXPECT_NE(conn(first), conn(second));
        }
    }
}

TEST_F(FaultyPeer, ConcurrentRequestsGetDifferentConnections)
{
    Ref<NLHTTPRequest> a = get("/keepalive");
    Ref<NLHTTPRequest> b = get("/keepalive");
    // Both start before the run loop is run again, so the first still holds its connection when
    // the second needs one. Waiting for the first in between would allow reuse.
    a->startAsynchronous();
    b->startAsynchronous();
    ASSERT_TRUE(finish(a));
    ASSERT_TRUE(finish(b));
    EXPECT_NE(a->connectionID(), b->connectionID());
    EXPECT_NE(conn(a), conn(b));
}

TEST_F(FaultyPeer, ABrokenKeptAliveSocketIsRetriedOnceOnANewConnection)
{
    Recorder rec;
    Ref<NLHTTPRequest> first = get("/drop-second", &rec);
    first->startAsynchronous();
    ASSERT_TRUE(finish(first));
    ASSERT_FALSE(first->error());
    // This count already includes the stats request that fetched it. The second request then adds
    // one connection for its retry and the next stats request another, hence the difference of 2
    // below.
    const int connections = stat("connections");

    // The server drops the kept socket when the second request arrives on it.
    Recorder rec2;
    // A recorder of its own keeps the first request's callbacks out of the count of starts.
    Ref<NLHTTPRequest> second = get("/drop-second", &rec2);
    second->startAsynchronous();
    ASSERT_TRUE(finish(second));
    ASSERT_FALSE(second->error()) << second->error()->localizedDescription();
    EXPECT_EQ(second->retryCount(), 1);
    EXPECT_EQ(rec2.started, 2); // the started callback comes with each attempt
    EXPECT_NE(conn(first), conn(second));
    EXPECT_EQ(body(second).find("req=1") != std::string::npos, true);
    EXPECT_EQ(stat("connections"), connections + 2); // the retry and this stats request
}

TEST_F(FaultyPeer, ADroppedConnectionFailsAfterOneRetryForAGetAndAtOnceForAPostWithABody)
{
    Recorder rec;
    // No kept connection exists yet, so this shows that a GET gets its one retry even when the
    // connection that dropped was new.
    Ref<NLHTTPRequest> r = get("/drop", &rec);
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLConnectionFailureErrorType);
    EXPECT_EQ(r->error()->localizedDescription(), "A connection failure occurred");
    EXPECT_EQ(rec.started, 2);
    // The server's count agrees with the client's two starts: the first attempt and the retry.
    EXPECT_EQ(stat("path:/drop"), 2);

    // A POST whose body went out is never sent twice.
    Recorder recPost;
    Ref<NLHTTPRequest> post = NLHTTPRequest::requestWithURL(u(server.url("/drop?post")));
    post->setDelegate(&recPost);
    // Appending body data is enough to make the request a POST; the method is never set here.
    post->appendPostData(platform::Data::fromString("charge=1"));
    post->startAsynchronous();
    ASSERT_TRUE(finish(post));
    ASSERT_TRUE(post->error());
    EXPECT_EQ(post->error()->code, NLConnectionFailureErrorType);
    EXPECT_EQ(post->requestMethod(), "POST");
    EXPECT_EQ(recPost.started, 1);
    // One more than the GET's two. The counter goes by path alone, so "?post" does not give the
    // POST an entry of its own.
    EXPECT_EQ(stat("path:/drop"), 3);
    // This looks at the GET's recorder again: the failure is the last event its delegate gets, and
    // 1 is the numeric value of the connection failure code.
    EXPECT_EQ(rec.events.back(), "failed:1");
}

TEST_F(FaultyPeer, AnHTTP10ReplyIsReadUntilCloseAndNeverReused)
{
    Ref<NLHTTPRequest> r = get("/http10");
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error());
    EXPECT_EQ(r->responseStatusCode(), 200);
    // The status message is the whole status line, with version and code, not just the reason
    // phrase.
    EXPECT_EQ(r->responseStatusMessage(), "HTTP/1.0 200 OK");
    EXPECT_NE(body(r).find(" until close"), std::string::npos);
    EXPECT_FALSE(r->connectionCanBeReused());
}

// Each broken reply fails with a connection failure whose text says what was wrong with the reply.
TEST_F(FaultyPeer, BrokenRepliesFailWithAConnectionFailureThatSaysWhy)
{
    struct Case
    {
        const char* path;
        // Must be written in lower case, since the error text is lowercased before the search.
        const char* reason;
    };
    const Case cases[] = {
        {"/lying-length", "closed before the response ended"},
        {"/huge-length", "closed before the response ended"},
        {"/endless-header", "header"},
        {"/huge-chunk", "chunk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Recorder rec;
        Ref<NLHTTPRequest> r = get(c.path, &rec);
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error());
        EXPECT_EQ(r->error()->code, NLConnectionFailureErrorType);
        const std::string text = r->error()->localizedDescription();
        EXPECT_TRUE(platform::hasPrefix(text, "A connection failure occurred: ")) << text;
        EXPECT_NE(platform::lowercase(text).find(c.reason), std::string::npos) << text;
        if (std::string(c.path) == "/huge-chunk")
        {
            // A chunked reply is not measured by a Content-Length, so an error about a chunk must
            // not blame that header.
            EXPECT_EQ(platform::lowercase(text).find("content-length"), std::string::npos) << text;
        }
        EXPECT_TRUE(rec.failed);
        EXPECT_FALSE(rec.finished);
    }
}

// A length the peer claims but does not send takes at most 4 MiB ahead of the bytes; a body that
// goes on past that grows with what arrives, never towards the claim (allocation sizes are watched in
// the sanitizer build).
TEST_F(FaultyPeer, ALyingLengthReservesNoMoreThanTheCapAheadOfItsBytes)
{
    // 4 << 20 is 4194304 bytes, or 4 MiB.
    constexpr std::size_t kCap = std::size_t{4} << 20;
    struct Case
    {
        std::string path;
        std::size_t largestAtMost;
    };
    // The first two rows must stay within the cap. For the third, n is 6 MiB and the limit 4 * 6 =
    // 24 MiB, which leaves room for a growing buffer but ties it to n instead of to the claimed
    // length.
    const Case cases[] = {
        {"/huge-length", kCap},
        {"/long-lying-length?n=" + std::to_string(kCap / 2), kCap},
        {"/long-lying-length?n=" + std::to_string(6u << 20), 4 * (6u << 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Recorder rec;
        Ref<NLHTTPRequest> r = get(c.path, &rec);
        bdtest::LargestAllocation largest;
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error());
        EXPECT_NE(r->error()->localizedDescription().find("closed before the response ended"),
                  std::string::npos)
            << r->error()->localizedDescription();
#if defined(__SANITIZE_ADDRESS__)
        // Required only where the address sanitizer is compiled in; there, missing hooks must fail
        // the test instead of letting the size check pass with nothing measured.
        ASSERT_TRUE(largest.available()) << "the sanitizer runtime's allocation hooks are missing";
#endif
        EXPECT_LE(largest.bytes(), c.largestAtMost);
    }
}

// A gzip body that would inflate past the cap fails the request with its own reason; one within the
// cap is inflated once and read back as often as asked.
TEST_F(FaultyPeer, AGzipBodyPastTheInflationCapFailsTheRequest)
{
    // The caps are shared by all requests, so both are saved here and put back at the end.
    const std::uint64_t memory = NLHTTPRequest::maxInflatedMemorySize();
    const std::uint64_t file = NLHTTPRequest::maxInflatedFileSize();
    // Lowers only the memory cap, to 1 MiB. The 8 MiB body below passes it eightfold, while the
    // later one of 1000 bytes stays well under it.
    NLHTTPRequest::setMaxInflatedSize(1 << 20, file);
    Recorder rec;
    Ref<NLHTTPRequest> bomb = get("/gzip-bomb?n=" + std::to_string(8 << 20), &rec);
    bomb->startAsynchronous();
    ASSERT_TRUE(finish(bomb));
    ASSERT_TRUE(bomb->error());
    // Failed inflation is reported as a file management error, not as a connection failure,
    // because the transfer itself went well.
    EXPECT_EQ(bomb->error()->code, NLFileManagementError);
    EXPECT_NE(bomb->error()->localizedDescription().find("Decompression of the response failed"),
              std::string::npos);
    EXPECT_TRUE(rec.failed);
    EXPECT_FALSE(rec.finished);

    Recorder recSmall;
    Ref<NLHTTPRequest> small = get("/gzip-bomb?n=1000", &recSmall);
    small->startAsynchronous();
    ASSERT_TRUE(finish(small));
    EXPECT_FALSE(small->error());
    EXPECT_TRUE(recSmall.finished);
    // The second read must give the full 1000 bytes again, so reading the body must not use it up.
    for (int i = 0; i < 2; ++i)
    {
        auto data = small->responseData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->length(), 1000u);
    }
    NLHTTPRequest::setMaxInflatedSize(memory, file);
}

// A download to a file writes no more than the file cap, inflated or not, and leaves nothing behind
// when it would pass it; the old file at the destination is untouched.
TEST_F(FaultyPeer, ADownloadPastTheFileCapFailsAndLeavesNoFile)
{
    const std::uint64_t memory = NLHTTPRequest::maxInflatedMemorySize();
    const std::uint64_t file = NLHTTPRequest::maxInflatedFileSize();
    EXPECT_LE(file, 64ull << 20); // far below the 1 GiB a gzip bomb could once write
    // Here the memory cap stays and the file cap drops to 1 MiB, since a download to a path is
    // governed by the latter.
    NLHTTPRequest::setMaxInflatedSize(memory, 1 << 20);
    bdtest::TempDir dir;
    struct Case
    {
        std::string path;
        bool fails;
    };
    // Inflated and plain bodies count alike. The "close=1" row must be stopped by counting the
    // bytes as they arrive. The last two rows are exactly 1 MiB and succeed, so the cap itself is
    // still allowed.
    const Case cases[] = {
        {"/gzip-bomb?n=" + std::to_string(8 << 20), true},
        {"/bytes?n=" + std::to_string(2 << 20), true},
        {"/bytes?n=" + std::to_string(2 << 20) + "&close=1", true},
        {"/gzip-bomb?n=" + std::to_string(1 << 20), false},
        {"/bytes?n=" + std::to_string(1 << 20), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string dest = dir.file("download.out");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the request starts. It is written anew for each row, because a
        // successful download replaces it.
        std::ofstream(dest) << "old contents";
        Recorder rec;
        Ref<NLHTTPRequest> r = get(c.path, &rec);
        r->setDownloadDestinationPath(dest);
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        // Holds after success as well as failure: no temporary file stays on record once the
        // request is done.
        EXPECT_TRUE(r->temporaryFileDownloadPath().empty());
        auto written = platform::Data::contentsOfFile(dest);
        ASSERT_TRUE(written);
        if (c.fails)
        {
            ASSERT_TRUE(r->error());
            EXPECT_EQ(r->error()->code, NLFileManagementError);
            EXPECT_TRUE(rec.failed);
            EXPECT_EQ(written->toString(), "old contents");
        }
        else
        {
            EXPECT_FALSE(r->error()) << r->error()->localizedDescription();
            EXPECT_EQ(written->length(), 1u << 20);
        }
    }
    NLHTTPRequest::setMaxInflatedSize(memory, file);
}

TEST_F(FaultyPeer, A401IsAnOrdinaryFinishedResponse)
{
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/status?code=401", &rec);
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error());
    EXPECT_EQ(r->responseStatusCode(), 401);
    EXPECT_TRUE(rec.finished);
    // A single start shows that the client does not answer a 401 with another attempt by itself;
    // the caller gets the status and the body.
    EXPECT_EQ(rec.started, 1);
    EXPECT_NE(body(r).find("conn="), std::string::npos);
}

TEST_F(FaultyPeer, RequestsStartedOnOtherThreadsShareThePool)
{
    Ref<NLHTTPRequest> a = get("/keepalive");
    a->start(); // a thread of its own
    // The first request must be finished before the second starts, or its connection would not yet
    // be back in the pool.
    ASSERT_TRUE(finish(a));
    Ref<NLHTTPRequest> b = get("/keepalive");
    std::thread t([&] { b->startAsynchronous(); }); // returns only when complete
    // Joining first means the thread has ended before the request it captured by reference is
    // examined.
    t.join();
    EXPECT_TRUE(b->complete());
    EXPECT_EQ(a->connectionID(), b->connectionID());
    EXPECT_EQ(conn(a), conn(b));
}

TEST_F(FaultyPeer, GzipIsRecognisedWhateverItsCase)
{
    for (const char* enc : {"gzip", "GZIP", "x-gzip"})
    {
        SCOPED_TRACE(enc);
        Ref<NLHTTPRequest> r = get(std::string("/gzip?enc=") + enc);
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        EXPECT_TRUE(r->isResponseCompressed());
        // The flag above only reflects the header. Readable text at the front of the body shows
        // that it really was inflated.
        EXPECT_TRUE(platform::hasPrefix(body(r), "inflated conn="));
    }
}

TEST_F(FaultyPeer, CredentialsAndCookiesDoNotFollowARedirectToAnotherOrigin)
{
    // 127.0.0.1 and localhost are different origins on the same server.
    struct Case
    {
        std::string to;
        bool sameOrigin;
    };
    // Origins are compared by host name, not by address: both names reach the same server and
    // port, yet only the second row counts as the same origin.
    const Case cases[] = {{server.url("/echo", "localhost"), false}, {server.url("/echo"), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        // Escaped so that the target's own ":" and "/" stay inside the "to" value of the query.
        std::string to = platform::percentEscapeUnreserved(c.to);
        Ref<NLHTTPRequest> r = get("/redirect?code=307&to=" + to);
        r->addRequestHeader("Authorization", "Bearer secret-token");
        r->addRequestHeader("Cookie", "sid=1");
        // The control: this header must arrive in both rows, so a missing credential is due to the
        // origin and not to headers being dropped on every redirect.
        r->addRequestHeader("X-Other", "kept");
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error());
        EXPECT_EQ(r->redirectCount(), 1);
        std::string echoed = body(r);
        EXPECT_NE(echoed.find("x-other: kept"), std::string::npos);
        // Comparing with the flag checks both directions at once: present for the same origin,
        // absent for the other.
        EXPECT_EQ(echoed.find("authorization: Bearer secret-token") != std::string::npos, c.sameOrigin);
        EXPECT_EQ(echoed.find("cookie: sid=1") != std::string::npos, c.sameOrigin);
    }
}

TEST_F(FaultyPeer, HeaderValuesThatWouldSplitTheMessageAreRefused)
{
    Ref<NLHTTPRequest> r = get("/echo");
    // Sent as it stands, the CR LF would end the header line and turn "X-Evil: 1" into a header of
    // its own.
    r->addRequestHeader("X-Injected", "a\r\nX-Evil: 1");
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLInternalErrorWhileBuildingRequestType);
    EXPECT_EQ(r->error()->localizedDescription(), "Unable to start HTTP connection");
    // The server never saw the path, so the request was refused before any of it was sent.
    EXPECT_EQ(stat("path:/echo"), 0);
}

TEST_F(FaultyPeer, ADataDelegateGetsEveryChunkAndNothingIsStored)
{
    Recorder rec;
    // The recorder claims to handle received data only when this is set. The client then hands
    // over each chunk instead of keeping it, which is why the text is read from the recorder and
    // not from the request.
    rec.wantsData = true;
    Ref<NLHTTPRequest> r = get("/echo?data", &rec);
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error());
    EXPECT_TRUE(r->rawResponseData().empty());
    EXPECT_TRUE(platform::hasPrefix(rec.received, "GET /echo?data"));
    EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "data"), rec.events.end());
}

TEST_F(FaultyPeer, ReadsAreSizedByTheAnnouncedLength)
{
    struct Case
    {
        std::string query;
        std::size_t bytes;
        std::size_t largestRead;
    };
    // With a length announced, a read may be as large as the biggest power of two that fits in it:
    // 262144 for 300000 and 65536 for 70000. In the "close=1" row the same 70000 bytes come in
    // reads of at most 16384.
    const Case cases[] = {
        {"n=300000", 300000, 262144}, {"n=70000", 70000, 65536}, {"n=70000&close=1", 70000, 16384}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        Recorder rec;
        rec.wantsData = true;
        Ref<NLHTTPRequest> r = get("/bytes?" + c.query, &rec);
        r->startAsynchronous();
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error());
        EXPECT_EQ(rec.received.size(), c.bytes);
        ASSERT_FALSE(rec.chunkSizes.empty());
        // A read takes what has arrived, up to the size the length allows.
        const std::size_t largest = *std::max_element(rec.chunkSizes.begin(), rec.chunkSizes.end());
        EXPECT_LE(largest, c.largestRead);
        // The upper limit alone would also hold for small reads throughout. Where larger ones are
        // allowed, at least one must really have been larger than 16384.
        if (c.largestRead > 16384)
        {
            EXPECT_GT(largest, 16384u);
        }
    }
}

TEST_F(FaultyPeer, AResumedDownloadAsksForTheRestAndAppendsIt)
{
    bdtest::TempDir dir;
    std::string whole;
    // The pattern repeats every 251 bytes, which does not divide 1024, so a rest appended from the
    // start of the content would not match: byte 1024 has the value 20, not 0.
    for (int i = 0; i < 65536; ++i)
        whole += static_cast<char>(i % 251);
    const std::string partial = dir.file("partial");
    // The first 1024 bytes stand in for an interrupted download, and the request is pointed at
    // them as its temporary file.
    std::ofstream(partial, std::ios::binary) << whole.substr(0, 1024);
    Ref<NLHTTPRequest> r = get("/resumable");
    r->setAllowResumeForFileDownloads(true);
    r->setDownloadDestinationPath(dir.file("done"));
    r->setTemporaryFileDownloadPath(partial);
    r->startAsynchronous();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    EXPECT_EQ(r->responseStatusCode(), 206);
    EXPECT_EQ(r->partialDownloadSize(), 1024u);
    // Only the remaining 64512 bytes cross the network; the total does not include what was
    // already on disk.
    EXPECT_EQ(r->totalBytesRead(), 65536u - 1024u);
    EXPECT_EQ(platform::Data::contentsOfFile(dir.file("done"))->toString(), whole);
    // After success the content is at the destination only, with no partial file left beside it.
    EXPECT_FALSE(platform::FileManager::defaultManager().fileExistsAtPath(partial));
}

TEST_F(FaultyPeer, ASynchronousRequestRunsInItsPrivateMode)
{
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/keepalive", &rec);
    // Blocks until the request is complete, so the checks follow without a wait on the run loop.
    r->startSynchronous();
    EXPECT_TRUE(r->complete());
    EXPECT_FALSE(r->inProgress());
    EXPECT_EQ(r->runLoopMode(), NLHTTPRequestRunLoopMode);
    // The list is compared whole, so an extra callback or another order fails. No "data" entry
    // appears, because the recorder did not ask for data.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"started", "headers", "finished"}));
}

TEST_F(FaultyPeer, CancellingARunningRequestReportsOneFailure)
{
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/stall-silent", &rec);
    r->startAsynchronous();
    // Waits until the server has counted the request, so that the cancel meets one that is truly
    // under way and not one still connecting.
    ASSERT_TRUE(bdtest::runUntil([&] { return stat("path:/stall-silent") == 1; }, 10));
    r->cancel();
    // A second cancel must have no further effect; the count below would otherwise find two
    // failures. In "failed:4", 4 is the numeric value of the cancelled code.
    r->cancel();
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLRequestCancelledErrorType);
    EXPECT_EQ(r->error()->localizedDescription(), "The request was cancelled");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "failed:4"), 1);
    EXPECT_FALSE(rec.finished);
}

TEST_F(FaultyPeer, TheEnvironmentsProxyCarriesPlainHTTP)
{
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    // Names under ".invalid" are reserved never to resolve, so any reply at all must have come
    // through the proxy.
    Ref<NLHTTPRequest> r = NLHTTPRequest::requestWithURL(u("http://proxied.invalid/via-proxy"));
    r->startAsynchronous();
    // The result is kept so that the variable is removed before an assertion can leave the test;
    // later requests would otherwise go through the proxy too.
    bool done = finish(r);
    ::unsetenv("http_proxy");
    ASSERT_TRUE(done);
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    EXPECT_EQ(r->responseStatusCode(), 404); // the peer saw the absolute URL as its path
    EXPECT_EQ(stat("path:http://proxied.invalid/via-proxy"), 1);
}

// ---- time-outs under the virtual clock

class VirtualTimeOut : public FaultyPeer
{
protected:
    // Runs ready work without waiting, as many passes as come within a short real-time bound.
    static void drain(int passes = 50)
    {
        // A wait of 0 handles what is ready and returns at once, so a pass does not block on
        // timers that the halted clock will not fire.
        for (int i = 0; i < passes; ++i)
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    }
    // Waits (real time, bounded) until cond holds, running ready work without waiting.
    static bool pump(const std::function<bool()>& cond)
    {
        // The bound uses the system's steady clock, because the virtual one stands still unless a
        // test advances it and would never end the loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cond())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
            std::this_thread::yield();
        }
        return true;
    }
    // Advances the clock in status-timer steps until the request completes; the seconds it took.
    double advanceUntilComplete(const Ref<NLHTTPRequest>& r, double limit = 60)
    {
        // Returns virtual seconds. A request that never completes gives the limit, so callers must
        // also look at the request's state.
        double elapsed = 0;
        while (!r->complete() && elapsed < limit)
        {
            // The clock moves first and the loop runs after, so timers that just came due fire
            // before completion is tested again. Steps of a quarter second mean the result can be
            // a little later than the true moment.
            clock->advance(0.25);
            elapsed += 0.25;
            drain(3);
        }
        return elapsed;
    }
    // Lives as long as the fixture, so time is virtual throughout the test body while sockets and
    // the server process go on in real time.
    platform::ScopedVirtualClock clock;
};

TEST_F(VirtualTimeOut, ASilentServerTimesOutAfterTheTimeOut)
{
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/stall-headers", &rec);
    r->startAsynchronous();
    // The reply's headers travel in real time. Advancing before they arrive would time a different
    // phase of the request.
    ASSERT_TRUE(pump([&] { return rec.events.size() >= 2; })); // started, headers
    double took = advanceUntilComplete(r);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLRequestTimedOutErrorType);
    EXPECT_EQ(r->error()->localizedDescription(), "The request timed out");
    // The default time-out is 10 seconds and must be exceeded, not just reached; the upper limit
    // leaves room for two clock steps.
    EXPECT_GT(took, 10.0);
    EXPECT_LE(took, 10.5);
}

TEST_F(VirtualTimeOut, AReplyThatDripsWithinTheTimeOutEndsAtTheDeadline)
{
    const double deadline = NLHTTPRequest::loadDeadline();
    // The deadline is shared by all requests, so the old value is kept and put back after the
    // loop.
    NLHTTPRequest::setLoadDeadline(30);
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/drip", &rec);
    r->startAsynchronous();
    ASSERT_TRUE(pump([&] { return r->totalBytesRead() > 0; }));
    // Each step of the clock, well within the 10 s time-out, brings new bytes.
    double elapsed = 0;
    while (!r->complete() && elapsed < 60)
    {
        // Read before the clock moves, so the wait below can tell bytes that arrived since this
        // step began.
        const std::uint64_t before = r->totalBytesRead();
        clock->advance(2);
        elapsed += 2;
        // New bytes in each step keep the idle time-out from running out, which leaves the overall
        // deadline as the only limit. Completion ends the wait as well, since no more bytes come
        // then.
        ASSERT_TRUE(pump([&] { return r->complete() || r->totalBytesRead() > before; }));
    }
    NLHTTPRequest::setLoadDeadline(deadline);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLRequestTimedOutErrorType);
    EXPECT_EQ(r->error()->localizedDescription(),
              "The request timed out: the reply did not end within 30 seconds");
    // In steps of 2 the first moment beyond 30 is 32, and the upper limit allows one step more.
    EXPECT_GT(elapsed, 30.0);
    EXPECT_LE(elapsed, 34.0);
    EXPECT_TRUE(rec.failed);
}

TEST_F(VirtualTimeOut, ZeroTimeOutNeverTimesOut)
{
    Ref<NLHTTPRequest> r = get("/stall-silent");
    // Zero switches the time-out off instead of making it expire at once.
    r->setTimeOutSeconds(0);
    r->startAsynchronous();
    drain();
    // Forty virtual seconds are four times the default time-out, so a limit still in force would
    // have ended the request by now.
    advanceUntilComplete(r, 40);
    EXPECT_FALSE(r->complete());
    r->cancel();
    // The error is there as soon as cancel returns, without another pass of the run loop.
    EXPECT_EQ(r->error()->code, NLRequestCancelledErrorType);
}

TEST_F(VirtualTimeOut, RetriesOnTimeOutThenFails)
{
    Recorder rec;
    Ref<NLHTTPRequest> r = get("/stall-silent", &rec);
    r->setNumberOfTimesToRetryOnTimeout(2);
    r->startAsynchronous();
    drain();
    double took = advanceUntilComplete(r, 60);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLRequestTimedOutErrorType);
    EXPECT_EQ(rec.started, 3);
    EXPECT_EQ(r->retryCount(), 2);
    // Each attempt gets a full time-out: the first and two retries take 3 * 10 seconds, so the
    // total must pass 30.
    EXPECT_GT(took, 30.0);
}

TEST_F(VirtualTimeOut, ABodyStuckInTheSendBufferGetsHalfAsLongAgain)
{
    Ref<NLHTTPRequest> r = get("/stall-body");
    auto big = std::make_shared<platform::Data>();
    // At 8 MiB the body is meant to exceed what the socket buffers can hold, so that some of it
    // stays unsent.
    big->setLength(8 * 1024 * 1024);
    r->setPostBody(big);
    r->setRequestMethod("PUT");
    r->startAsynchronous();
    // The socket takes what its buffers hold, then the server reads nothing more.
    ASSERT_TRUE(pump([&] { return r->streamBytesWritten() > 0; }));
    std::uint64_t before = 0;
    // Runs until a round writes nothing more, which means the buffers are full. The count is
    // already above 0 here, so the loop is entered at least once, and 100 rounds bound it.
    for (int i = 0; i < 100 && r->streamBytesWritten() != before; ++i)
    {
        before = r->streamBytesWritten();
        drain(5);
    }
    // The longer limit is only tested if part of the body is still waiting; had all of it gone
    // out, the request would be waiting for a reply instead.
    ASSERT_LT(r->streamBytesWritten(), big->length());
    double took = advanceUntilComplete(r);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLRequestTimedOutErrorType);
    // Half as long again as the default is 10 * 1.5 = 15 seconds, with the same allowance of two
    // clock steps above it.
    EXPECT_GT(took, 15.0);
    EXPECT_LE(took, 15.5);
}

} // namespace
