/*
 * Runs asynchronous and synchronous loads against a loopback server and checks what reaches the
 * delegate, in which order, on which thread, and when the delegate is let go. An asynchronous load
 * delivers through the run loop of the thread that started it, so nothing arrives until that loop
 * runs. A synchronous load blocks its thread without delivering those callbacks, which several
 * tests use to let the server get on while the callbacks stay queued. The cookie store, redirect
 * limit, reply bound, load deadline and extra CA file belong to the whole process, so a value set
 * in one test must not be left for the next.
 */
#include "platform/net/URLConnection.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/HTTPCookie.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;

namespace
{

using bdtest::runUntil;

// Runs the run loop for a number of passes (to show that nothing more arrives).
void runPasses(int passes)
{
    // Each pass waits at most 0.02 s, so runPasses(20) gives a stray callback up to about 0.4 s to
    // show itself.
    for (int i = 0; i < passes; ++i)
        RunLoop::current().runMode(kDefaultRunLoopMode, 0.02, true);
}

// Delegate that records its callbacks and answers redirects and challenges as its public fields
// say. It is reference counted, and tests read retainCount(): 1 means that only the test's own
// reference is left and the connection has let go.
class Recorder : public Object, public URLConnectionDelegate
{
public:
    enum class Redirects
    {
        Follow,
        // Answers with a null request, which makes the redirect reply itself the final response.
        Refuse
    };
    enum class Challenges
    {
        // Passes the challenge to the base class, as a delegate without its own override would.
        DefaultAnswer,
        // Returns without touching the challenge; the load must then fail and not wait for an
        // answer.
        Ignore,
        Cancel
    };

    Redirects redirects = Redirects::Follow;
    Challenges challenges = Challenges::DefaultAnswer;
    bool cancelOnFirstData = false;

    // One entry for each callback, but data pieces that follow one another share a single "data".
    // The number of pieces is not fixed, so this lets tests compare the whole list.
    std::vector<std::string> events;
    // One entry for each callback, every data piece included, so it can be longer than events.
    std::vector<std::thread::id> threads;
    std::vector<Ref<URLResponse>> redirectResponses;
    // First the URL of the load itself, then the target of each redirect the delegate was asked
    // about.
    std::vector<std::string> requestedURLs;
    Ref<URLResponse> response;
    std::string body;
    std::optional<Error> error;
    bool finished = false;

    // True after a finish or an error. A cancelled load gives neither, so a wait for done() after
    // a cancel would last until its own time-out.
    [[nodiscard]] bool done() const { return finished || error.has_value(); }
    [[nodiscard]] int status() const
    {
        auto http = ref_cast<HTTPURLResponse>(response);
        // -1 stands both for no response yet and for a response that is not an HTTP one.
        return http ? http->statusCode() : -1;
    }

    Ref<URLRequest> willSendRequest(URLConnection&, const Ref<URLRequest>& request,
                                    const Ref<URLResponse>& redirectResponse) override
    {
        // The connection asks here before the first request too, with a null redirectResponse;
        // that is what tells "send" from "redirect".
        note(redirectResponse ? "redirect" : "send");
        requestedURLs.push_back(request->URL()->absoluteString());
        if (!redirectResponse)
            return request;
        redirectResponses.push_back(redirectResponse);
        return redirects == Redirects::Follow ? request : Ref<URLRequest>();
    }
    void didReceiveResponse(URLConnection&, const Ref<URLResponse>& r) override
    {
        note("response");
        response = r;
    }
    void didReceiveData(URLConnection& c, const Data& d) override
    {
        // A piece right after another adds its thread but no event: three pieces in a row give one
        // "data" and three thread ids.
        if (events.empty() || events.back() != "data")
            note("data");
        else
            threads.push_back(std::this_thread::get_id());
        body += d.toString();
        // Cancels from inside the callback and after the piece was added, so body holds exactly
        // what was delivered up to the cancel.
        if (cancelOnFirstData)
            c.cancel();
    }
    void didFinishLoading(URLConnection&) override
    {
        note("finish");
        finished = true;
    }
    void didFailWithError(URLConnection&, const Error& e) override
    {
        note("fail");
        error = e;
    }
    void didReceiveAuthenticationChallenge(URLConnection& c, URLAuthenticationChallenge& ch) override
    {
        note("challenge");
        // With Ignore neither branch runs and the challenge is left unanswered.
        if (challenges == Challenges::DefaultAnswer)
            URLConnectionDelegate::didReceiveAuthenticationChallenge(c, ch);
        else if (challenges == Challenges::Cancel)
            ch.cancel();
    }

private:
    void note(const char* e)
    {
        events.emplace_back(e);
        threads.push_back(std::this_thread::get_id());
    }
};

// The cache policy makes sure that the server's reply is tested and not a stored one. The timeout,
// in seconds, limits idle time: a peer that keeps sending is not ended by it, only by the load
// deadline.
Ref<URLRequest> request(const std::string& url, double timeout = 20)
{
    return URLRequest::requestWithURL(URL::URLWithString(url),
                                      URLRequestCachePolicy::ReloadIgnoringLocalCacheData, timeout);
}

class URLConnectionTest : public ::testing::Test
{
protected:
    // One server process for all tests of a suite. Each fixture derived from this one forms a
    // suite of its own and runs this again; s_server is free by then, since suites run one after
    // the other. The server has to take requests side by side, as some tests keep one open while
    // they make another.
    static void SetUpTestSuite() { s_server = new bdtest::TestServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        if (!bdtest::requireTool("/usr/bin/python3"))
            return;
        ASSERT_TRUE(s_server->ok()) << "the test server did not start";
        // A cookie left by an earlier test would go out with this test's requests.
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    static std::string url(const std::string& path) { return s_server->url(path); }

    // Starts a load on this thread and runs the run loop until it ends.
    static Ref<Recorder> load(const Ref<URLRequest>& req, Ref<Recorder> r = make<Recorder>())
    {
        auto c = URLConnection::connectionWithRequest(req, r.get());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a Ref cannot do.
        EXPECT_TRUE(c);
        EXPECT_TRUE(runUntil([&] { return r->done(); }));
        return r;
    }

    static bdtest::TestServer* s_server;
};

bdtest::TestServer* URLConnectionTest::s_server = nullptr;

TEST_F(URLConnectionTest, CallbacksWaitForTheStartingThreadsRunLoopAndComeInOrder)
{
    auto r = make<Recorder>();
    auto c = URLConnection::connectionWithRequest(request(url("/bytes?n=300000")), r.get());
    ASSERT_TRUE(c);

    // A synchronous load of the same server finishes while this thread's run loop does not run:
    // the asynchronous connection has delivered nothing yet.
    Error error;
    auto data = URLConnection::sendSynchronousRequest(request(url("/hello")), nullptr, &error);
    ASSERT_TRUE(data);
    EXPECT_TRUE(r->events.empty());

    ASSERT_TRUE(runUntil([&] { return r->done(); }));
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "response", "data", "finish"}));
    EXPECT_EQ(r->body.size(), 300000u);
    for (auto id : r->threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->response->expectedContentLength(), 300000);
}

TEST_F(URLConnectionTest, AReplyWaitsForASlowRunLoopWithoutTimingOut)
{
    // More than the connection queues for its run loop: the transfer pauses while this thread
    // is busy elsewhere (here: in a synchronous load longer than the time-out), then goes on.
    const std::size_t size = 24u << 20;
    // The size is 24 * 1048576 = 25165824 bytes. The load's time-out is 1.0 s while the
    // synchronous load below holds this thread for 1.5 s, so a pause counted as idle time would
    // end the load with an error.
    auto r = make<Recorder>();
    auto c =
        URLConnection::connectionWithRequest(request(url("/bytes?n=" + std::to_string(size)), 1.0), r.get());
    // Waits just for the first callback, so the load is under way before this thread turns busy.
    runUntil([&] { return !r->events.empty(); });
    URLConnection::sendSynchronousRequest(request(url("/never"), 1.5), nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return r->done(); }));
    EXPECT_FALSE(r->error) << (r->error ? r->error->localizedDescription() : "");
    EXPECT_EQ(r->body.size(), size);
}

TEST_F(URLConnectionTest, CallbacksGoToTheRunLoopOfAnotherStartingThread)
{
    auto r = make<Recorder>();
    // Atomic because the main thread polls it while the worker runs. The worker's id and the
    // recorder are plain and are read after join().
    std::atomic<bool> finished{false};
    std::thread::id workerId;
    auto worker = make<Thread>(
        [&]
        {
            workerId = std::this_thread::get_id();
            auto c = URLConnection::connectionWithRequest(request(url("/hello")), r.get());
            runUntil([&] { return r->done(); });
            finished = true;
        },
        "loader");
    worker->start();
    // The main thread runs its own run loop meanwhile: nothing of the worker's load arrives here.
    ASSERT_TRUE(runUntil([&] { return finished.load(); }));
    worker->join();
    ASSERT_TRUE(r->finished);
    EXPECT_EQ(r->body, "hello world");
    for (auto id : r->threads)
        EXPECT_EQ(id, workerId);
    EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST_F(URLConnectionTest, AReplyForAThreadThatHasEndedIsDroppedAndTheDelegateLetGo)
{
    // A thread starts a load, runs one pass of its run loop and ends; its Thread object goes
    // with it (and so does its run loop) before the server answers.
    LogCapture log;
    auto r = make<Recorder>();
    Ref<URLConnection> c;
    auto worker = make<Thread>(
        [&]
        {
            c = URLConnection::connectionWithRequest(request(url("/held")), r.get());
            // A pass without waiting: it runs the queued start, which gives "send", and returns.
            // No reply can slip in, as /held is answered only once /release is asked for.
            RunLoop::current().runMode(kDefaultRunLoopMode, 0);
        },
        "short-lived");
    worker->start();
    worker->join();
    worker.reset();
    ASSERT_TRUE(c);

    // Now the reply comes: its delivery finds the run loop gone.
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(request(url("/release")), nullptr, nullptr));
    // The reply is handled in its own time after /release has returned, so the log is polled and
    // not read once.
    ASSERT_TRUE(runUntil([&] { return log.contains("no run loop is left"); }));
    EXPECT_TRUE(log.contains("the run loop posted to has gone"));
    // The connection is still alive through c, so the count falls to 1 only if the connection
    // itself drops its delegate.
    ASSERT_TRUE(runUntil([&] { return r->retainCount() == 1; })) << "the delegate is still held";
    EXPECT_EQ(r->events, std::vector<std::string>{"send"});
}

TEST_F(URLConnectionTest, AThreadThatEndsWithItsStartStillQueuedLetsTheDelegateGo)
{
    // The start is queued on the thread's run loop, which the thread never runs before it ends.
    auto r = make<Recorder>();
    // Keeps the connection alive after its thread has ended. The delegate's count can then fall
    // only because the queued start was discarded, not because the connection was destroyed.
    Ref<URLConnection> c;
    std::thread worker([&] { c = URLConnection::connectionWithRequest(request(url("/hello")), r.get()); });
    worker.join();
    ASSERT_TRUE(c);
    EXPECT_EQ(r->retainCount(), 1) << "the connection still holds its delegate";
    EXPECT_TRUE(r->events.empty());
}

TEST_F(URLConnectionTest, ACancelFromAnotherThreadLetsTheDelegateGoWhenTheLoadsThreadEndsFirst)
{
    // The load's thread has sent its request; the cancel, made elsewhere, is queued on that thread's
    // run loop, and the thread ends without running it again.
    auto r = make<Recorder>();
    Ref<URLConnection> c;
    std::mutex m;
    std::condition_variable cv;
    // Both guarded by m. They fix the order: the request is sent, the cancel is made here, and
    // only then does the thread end.
    bool started = false, cancelled = false;
    std::thread worker(
        [&]
        {
            c = URLConnection::connectionWithRequest(request(url("/held")), r.get());
            RunLoop::current().runMode(kDefaultRunLoopMode, 0);
            std::unique_lock lock(m);
            started = true;
            cv.notify_all();
            // Blocks on the condition variable without running the run loop, so the cancel queued
            // there stays unhandled until the thread ends.
            cv.wait(lock, [&] { return cancelled; });
        });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return started; });
    }
    // The worker wrote c before it set started under the mutex, so reading c here after the wait
    // is ordered.
    c->cancel();
    {
        std::lock_guard lock(m);
        cancelled = true;
        cv.notify_all();
    }
    worker.join();
    EXPECT_EQ(r->retainCount(), 1) << "the connection still holds its delegate";
    // Makes the server answer the held request; even then no event may follow "send".
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(request(url("/release")), nullptr, nullptr));
    EXPECT_EQ(r->events, std::vector<std::string>{"send"});
}

TEST_F(URLConnectionTest, ScheduledInAPrivateModeDeliversOnlyWhenThatModeRuns)
{
    auto r = make<Recorder>();
    // The last argument keeps the load from starting at once. The mode has to be set before
    // start(), or the callbacks would be bound to the default mode.
    auto c = URLConnection::connectionWithRequest(request(url("/hello")), r.get(), false);
    c->scheduleInRunLoop(RunLoop::current(), "PrivateLoadMode");
    c->start();
    // Takes a whole exchange with the same server, so the first load has had time for its reply
    // before the default mode runs below.
    auto data = URLConnection::sendSynchronousRequest(request(url("/hello")), nullptr, nullptr);
    runPasses(10);
    EXPECT_TRUE(r->events.empty());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs the private mode by hand; the deadline of 20 s keeps a lost load from looping here
    // forever.
    while (!r->done() && std::chrono::steady_clock::now() < deadline)
        RunLoop::current().runMode("PrivateLoadMode", 0.05, true);
    EXPECT_TRUE(r->finished);
    EXPECT_EQ(r->body, "hello world");
}

TEST_F(URLConnectionTest, NotFoundIsAResponseNotAFailure)
{
    auto r = load(request(url("/notfound")));
    EXPECT_FALSE(r->error);
    EXPECT_TRUE(r->finished);
    EXPECT_EQ(r->status(), 404);
    EXPECT_EQ(r->body, "missing");
    EXPECT_EQ(r->response->MIMEType(), "text/plain");
}

// What the UI script's log and its settle read: each load's end (synchronous or through a run loop,
// answered or failed) reaches the outcome observer, and no load stays counted in flight after it.
TEST_F(URLConnectionTest, EveryLoadsEndIsHeardAndNoneStaysInFlight)
{
    // Guards heard, which the observer fills and the checks below read, so the observer may run on
    // another thread.
    std::mutex lock;
    std::vector<URLConnection::Outcome> heard;
    URLConnection::setOutcomeObserver(
        [&](const URLConnection::Outcome& o)
        {
            std::lock_guard guard(lock);
            heard.push_back(o);
        });
    // The loads run one after the other, each to its end, so heard[0], heard[1] and heard[2]
    // follow this order.
    EXPECT_TRUE(URLConnection::sendSynchronousRequest(request(url("/hello")), nullptr, nullptr));
    (void)load(request(url("/notfound")));
    (void)load(request("http://127.0.0.1:1/refused"));
    // The observer refers to the locals lock and heard, so it has to go before they do. An outcome
    // must therefore be reported by the time its load has ended for the caller; one reported later
    // would be missed.
    URLConnection::setOutcomeObserver({});
    // Waits instead of checking once, so the count may still drop to 0 shortly after the last
    // callback.
    EXPECT_TRUE(runUntil([] { return URLConnection::loadsInFlight() == 0; }));
    std::lock_guard guard(lock);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].status, 200);
    EXPECT_EQ(heard[0].method, "GET");
    EXPECT_EQ(heard[0].url, url("/hello"));
    EXPECT_EQ(heard[1].status, 404);
    EXPECT_TRUE(heard[1].error.empty());
    // No reply came, so there is no status to report: 0, with the reason in error. The 404 above
    // is the reverse, a status and no error.
    EXPECT_EQ(heard[2].status, 0);
    EXPECT_FALSE(heard[2].error.empty()) << "a refused connection is a failure with its reason";
}

TEST_F(URLConnectionTest, TrailerFieldsAfterAChunkedBodyAreNoSecondResponse)
{
    auto r = load(request(url("/trailer")));
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "response", "data", "finish"}));
    EXPECT_EQ(r->body, "hello");
    // A chunked reply does not announce its length, and -1 stands for an unknown one.
    EXPECT_EQ(r->response->expectedContentLength(), -1);
}

TEST_F(URLConnectionTest, FoldedHeaderLinesJoinTheirFieldAndABlankContinuationChangesNothing)
{
    auto r = load(request(url("/folded")));
    ASSERT_TRUE(r->finished);
    EXPECT_EQ(r->body, "ok");
    auto http = ref_cast<HTTPURLResponse>(r->response);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->valueForHTTPHeaderField("X-Folded").value_or("<none>"), "a b");
    EXPECT_EQ(http->valueForHTTPHeaderField("X-Blank").value_or("<none>"), "c");
}

TEST_F(URLConnectionTest, ResponseCarriesHeadersTypeAndEncoding)
{
    auto r = load(request(url("/hello")));
    auto http = ref_cast<HTTPURLResponse>(r->response);
    ASSERT_TRUE(http);
    // The type and the encoding are the two parts of one field: "text/plain; charset=utf-8" splits
    // into "text/plain" and "utf-8".
    EXPECT_EQ(http->MIMEType(), "text/plain");
    EXPECT_EQ(http->textEncodingName(), "utf-8");
    // Field names have no case in HTTP, so a lower-case name has to find the field too.
    EXPECT_EQ(http->valueForHTTPHeaderField("content-type").value_or(""), "text/plain; charset=utf-8");
    // 11 is the length of "hello world"; header values are kept as strings.
    EXPECT_EQ(http->allHeaderFields()["Content-Length"].stringValue(), "11");
    EXPECT_EQ(http->URL()->absoluteString(), url("/hello"));
}

class ContentDecodingTest : public URLConnectionTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ContentDecodingTest, CompressedRepliesAreDecoded)
{
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "compressed hello ";
    auto r = load(request(url(GetParam())));
    ASSERT_TRUE(r->finished);
    EXPECT_EQ(r->body, expected);
    auto http = ref_cast<HTTPURLResponse>(r->response);
    EXPECT_NE(http->valueForHTTPHeaderField("X-Accept-Encoding").value_or("").find("gzip"),
              std::string::npos);
    // A Content-Length would count the compressed bytes and not the 1700 decoded ones (100 times
    // 17) that the delegate gets, so the length is reported as unknown.
    EXPECT_EQ(http->expectedContentLength(), -1);

    Error error;
    auto data = URLConnection::sendSynchronousRequest(request(url(GetParam())), nullptr, &error);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->toString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ContentDecodingTest, ::testing::Values("/gzip", "/deflate"));

TEST_F(URLConnectionTest, RedirectsAskTheDelegateWhichFollows)
{
    auto r = load(request(url("/redirect?to=/hello")));
    // The redirect reply shows up only as the argument of the "redirect" callback; the "response"
    // and "data" belong to the target.
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "redirect", "response", "data", "finish"}));
    ASSERT_EQ(r->redirectResponses.size(), 1u);
    EXPECT_EQ(ref_cast<HTTPURLResponse>(r->redirectResponses[0])->statusCode(), 302);
    EXPECT_EQ(r->requestedURLs.back(), url("/hello"));
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->body, "hello world");
}

TEST_F(URLConnectionTest, ARefusedRedirectDeliversTheRedirectReplyAsFinal)
{
    auto r = make<Recorder>();
    r->redirects = Recorder::Redirects::Refuse;
    load(request(url("/redirect?to=/hello")), r);
    // The same list as for a followed redirect, so only the status (302, not 200) and the body
    // show that the redirect's own reply was delivered.
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "redirect", "response", "data", "finish"}));
    EXPECT_EQ(r->status(), 302);
    EXPECT_EQ(r->body, "moved");
}

// A redirect status, the method sent, and the method and body that the target should see after it.
struct RedirectMethodCase
{
    int code;
    const char* method;
    const char* expectedMethod;
    bool bodyKept;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const RedirectMethodCase& c, std::ostream* os)
{
    *os << c.method << " redirected by " << c.code << " becomes " << c.expectedMethod
        << (c.bodyKept ? " with its body" : " without a body");
}

class RedirectMethodTest : public URLConnectionTest, public ::testing::WithParamInterface<RedirectMethodCase>
{
};

TEST_P(RedirectMethodTest, MethodAndBodyAfterRedirect)
{
    auto p = GetParam();
    auto req = request(url("/redirect?to=/echo&code=" + std::to_string(p.code)));
    req->setHTTPMethod(p.method);
    req->setHTTPBody(Data::fromString("a=1"));
    req->setValue("application/x-www-form-urlencoded", "Content-Type");
    auto r = load(req);
    ASSERT_TRUE(r->finished);
    // /echo describes the request it received as JSON text, so the check looks for a piece such as
    // "method": "GET" in the reply.
    EXPECT_NE(r->body.find(std::string("\"method\": \"") + p.expectedMethod + "\""), std::string::npos)
        << r->body;
    // Compares "found" with bodyKept, so it fails both when a kept body is missing and when a
    // dropped one is still sent.
    EXPECT_EQ(r->body.find("\"body\": \"a=1\"") != std::string::npos, p.bodyKept) << r->body;
}

// 301, 302 and 303 turn the request into a GET without a body, while 307 and 308 repeat the method
// and the body unchanged.
INSTANTIATE_TEST_SUITE_P(Codes, RedirectMethodTest,
                         ::testing::Values(RedirectMethodCase{302, "POST", "GET", false},
                                           RedirectMethodCase{301, "POST", "GET", false},
                                           RedirectMethodCase{303, "PUT", "GET", false},
                                           RedirectMethodCase{307, "POST", "POST", true},
                                           RedirectMethodCase{308, "PUT", "PUT", true}));

TEST_F(URLConnectionTest, EndlessRedirectsFail)
{
    net::setMaximumRedirects(3);
    auto r = load(request(url("/redirect?to=/redirect%3Fto%3D%2Fhello")));
    EXPECT_TRUE(r->finished); // two hops are within the limit
    // Four redirects stand before /hello, one more than the limit of 3. Each inner level is
    // percent-encoded once more, because each hop decodes its target once: %25253F becomes %253F,
    // then %3F, then a question mark.
    auto loop = load(request(url(
        "/redirect?to=/redirect%3Fto%3D%2Fredirect%253Fto%253D%252Fredirect%25253Fto%25253D%25252Fhello")));
    // Set before the ASSERT, which leaves the test when it fails and would pass the limit of 3 on
    // to later tests.
    net::setMaximumRedirects(16);
    ASSERT_TRUE(loop->error);
    EXPECT_EQ(loop->error->code, kURLErrorHTTPTooManyRedirects);
}

TEST_F(URLConnectionTest, CancelInACallbackStopsEveryLaterCallbackAndReleasesTheDelegate)
{
    auto r = make<Recorder>();
    r->cancelOnFirstData = true;
    auto c = URLConnection::connectionWithRequest(request(url("/bytes?n=4000000")), r.get());
    // The delegate's callback runs to its end within a pass of the loop, so cancel() has already
    // been called when the predicate sees "data".
    ASSERT_TRUE(runUntil([&] { return !r->events.empty() && r->events.back() == "data"; }));
    auto eventsAtCancel = r->events;
    auto bytesAtCancel = r->body.size();
    // Long enough for the rest of the reply to have arrived had the load gone on.
    URLConnection::sendSynchronousRequest(request(url("/bytes?n=4000000")), nullptr, nullptr);
    runPasses(20);
    EXPECT_EQ(r->events, eventsAtCancel);
    EXPECT_EQ(r->body.size(), bytesAtCancel);
    // Less than the full body shows that the cancel came in the middle of the transfer and not
    // after it.
    EXPECT_LT(r->body.size(), 4000000u);
    EXPECT_EQ(r->retainCount(), 1);
}

TEST_F(URLConnectionTest, CancelBeforeTheRunLoopRunsDeliversNothing)
{
    auto r = make<Recorder>();
    auto c = URLConnection::connectionWithRequest(request(url("/hello")), r.get());
    // One reference is the test's, the other the connection's.
    EXPECT_EQ(r->retainCount(), 2);
    c->cancel();
    // A cancel on the load's own thread lets the delegate go at once, without a pass of the run
    // loop.
    EXPECT_EQ(r->retainCount(), 1);
    URLConnection::sendSynchronousRequest(request(url("/hello")), nullptr, nullptr);
    runPasses(20);
    EXPECT_TRUE(r->events.empty());
}

TEST_F(URLConnectionTest, ServerThatNeverAnswersTimesOut)
{
    auto started = std::chrono::steady_clock::now();
    auto r = load(request(url("/never"), 0.5));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain, "NSURLErrorDomain");
    // The number behind kURLErrorTimedOut, checked as a literal here and by name for the
    // synchronous load below.
    EXPECT_EQ(r->error->code, -1001);
    EXPECT_EQ(r->error->userInfo[kURLErrorFailingURLStringErrorKey].stringValue(), url("/never"));
    EXPECT_FALSE(r->response);
    // Far above the 0.5 s asked for, so a slow machine passes, but below the 20 s that request()
    // would give by default.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    Error error;
    Ref<URLResponse> response;
    auto data = URLConnection::sendSynchronousRequest(request(url("/never"), 0.5), &response, &error);
    EXPECT_FALSE(data);
    EXPECT_EQ(error.code, kURLErrorTimedOut);
}

// A peer that sends one byte every 0.3 s is never idle for the request's 10 s time-out: the whole
// exchange's deadline ends it, asynchronously and synchronously, with an error that says so; a
// reply that ends in time is not touched by it.
TEST_F(URLConnectionTest, ASlowDripReplyEndsAtTheLoadDeadline)
{
    struct DeadlineGuard
    {
        // Read when the guard is built, before the deadline is changed, and set back by the
        // destructor, so an ASSERT that returns early restores it as well.
        double saved = net::loadDeadline();
        ~DeadlineGuard() { net::setLoadDeadline(saved); }
    } guard;
    EXPECT_EQ(net::loadDeadline(), 300.0) << "the default bound";
    net::setLoadDeadline(1.5);
    // 100 bytes at 0.3 s each would take about 30 s; with the deadline of 1.5 s about five of them
    // arrive.
    const std::string drip = url("/drip?n=100&every=0.3");

    auto started = std::chrono::steady_clock::now();
    auto r = load(request(drip, 10));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain, kURLErrorDomain);
    EXPECT_EQ(r->error->code, kURLErrorTimedOut);
    EXPECT_EQ(r->error->localizedDescription(),
              "The request timed out: the reply did not end within 1.5 seconds.");
    EXPECT_EQ(r->error->userInfo[kURLErrorFailingURLStringErrorKey].stringValue(), drip);
    EXPECT_TRUE(r->response) << "the reply had begun";
    // What came before the deadline has been delivered, so a delegate can hold a response and part
    // of a body when the error reaches it.
    EXPECT_GT(r->body.size(), 0u);
    EXPECT_LT(r->body.size(), 100u);
    const auto took = std::chrono::steady_clock::now() - started;
    // Slightly under the 1.5 s, to allow for timer rounding. The upper limit of 8 s lies below the
    // request's own 10 s time-out, so that one cannot be what ended the load.
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(8));

    Error error;
    Ref<URLResponse> response;
    auto data = URLConnection::sendSynchronousRequest(request(drip, 10), &response, &error);
    // The synchronous call hands out no partial body: it returns no data although some bytes had
    // arrived.
    EXPECT_FALSE(data);
    EXPECT_EQ(error.code, kURLErrorTimedOut);
    EXPECT_EQ(error.localizedDescription(),
              "The request timed out: the reply did not end within 1.5 seconds.");

    // A short drip ends before the bound, and no bound at all lets a longer one end.
    for (double deadline : {1.5, 0.0})
    {
        SCOPED_TRACE(deadline);
        net::setLoadDeadline(deadline);
        // With 1.5 the 3 bytes need about 0.3 s and fit. A deadline of 0 means no bound: 8 bytes
        // at 0.25 s need about 2 s, more than the 1.5 s that ended the load above.
        auto ok = load(request(url(deadline > 0 ? "/drip?n=3&every=0.1" : "/drip?n=8&every=0.25"), 10));
        EXPECT_FALSE(ok->error);
        EXPECT_EQ(ok->body, std::string(deadline > 0 ? 3 : 8, 'd'));
    }
}

TEST_F(URLConnectionTest, ClosedPortCannotConnect)
{
    // A port this test holds bound but not listening: connections are refused, and no other
    // program can take the port meanwhile.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind() picks a free port, which getsockname() then reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The port is held in network byte order; without ntohs() the URL would name another port on a
    // little-endian machine.
    int port = ntohs(addr.sin_port);
    auto r = load(request("http://127.0.0.1:" + std::to_string(port) + "/"));
    ::close(fd);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, kURLErrorCannotConnectToHost);
}

TEST_F(URLConnectionTest, PostedBodiesArriveWithTheirType)
{
    auto form = request(url("/echo"));
    form->setHTTPMethod("POST");
    form->setHTTPBody(Data::fromString("score=12&name=a%2Bb"));
    auto r = load(form);
    ASSERT_TRUE(r->finished);
    // No type was set on this request: a body without one is sent as a form.
    EXPECT_NE(r->body.find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos)
        << r->body;
    EXPECT_NE(r->body.find("\"body\": \"score=12&name=a%2Bb\""), std::string::npos) << r->body;

    auto json = request(url("/echo"));
    json->setHTTPMethod("PUT");
    json->setValue("application/json", "Content-Type");
    json->setHTTPBody(Data::fromString("{}"));
    auto j = load(json);
    EXPECT_NE(j->body.find("\"method\": \"PUT\""), std::string::npos) << j->body;
    EXPECT_NE(j->body.find("\"Content-Type\": \"application/json\""), std::string::npos) << j->body;
    // An Expect: 100-continue field would hold the body back until the server agrees to take it,
    // so none may be added.
    EXPECT_EQ(j->body.find("\"Expect\""), std::string::npos) << j->body;
}

TEST_F(URLConnectionTest, FieldsAndMethodsThatWouldBreakTheRequestAreNotSent)
{
    auto req = request(url("/echo"));
    // The line break in the value would end this field and begin another one, X-Injected. The
    // field is left out as a whole, not cut at the break, and X-Good still goes out.
    req->setValue("1\r\nX-Injected: yes", "X-Value");
    req->setValue("fine", "X-Good");
    LogCapture capture;
    auto r = load(req);
    ASSERT_TRUE(r->finished);
    EXPECT_EQ(r->body.find("X-Injected"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("X-Value"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find("X-Good"), std::string::npos) << r->body;
    // The dropped field leaves a trace in the log under its name; the load itself succeeds.
    EXPECT_TRUE(capture.contains("X-Value"));

    auto bad = request(url("/echo"));
    // The space and the line break would rewrite the request line. A request cannot go out without
    // its method as it can without a field, so here the whole load fails.
    bad->setHTTPMethod("GET /other HTTP/1.1\r\nX:");
    auto failed = load(bad);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code, kURLErrorBadURL);
}

TEST_F(URLConnectionTest, UnsupportedSchemeFails)
{
    auto r = load(request("ftp://127.0.0.1/file"));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, kURLErrorUnsupportedURL);
}

TEST_F(URLConnectionTest, UnansweredChallengeFailsTheLoadInsteadOfHanging)
{
    auto r = make<Recorder>();
    r->challenges = Recorder::Challenges::Ignore;
    // load() checks that the load ends, so one that hung for want of an answer would fail there.
    load(request(url("/auth")), r);
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "challenge", "fail"}));
    EXPECT_EQ(r->error->code, kURLErrorUserCancelledAuthentication);

    auto cancelled = make<Recorder>();
    cancelled->challenges = Recorder::Challenges::Cancel;
    load(request(url("/auth")), cancelled);
    EXPECT_EQ(cancelled->error->code, kURLErrorUserCancelledAuthentication);
}

TEST_F(URLConnectionTest, ADelegateThatDoesNotAnswerChallengesGetsThe401)
{
    auto r = load(request(url("/auth")));
    // The base class's answer lets the load go on without credentials, so the 401 arrives as an
    // ordinary response with its body and the load finishes.
    EXPECT_EQ(r->events, (std::vector<std::string>{"send", "challenge", "response", "data", "finish"}));
    EXPECT_EQ(r->status(), 401);
    EXPECT_EQ(r->body, "who are you");
}

TEST_F(URLConnectionTest, SynchronousLoadReturnsBodyAndResponseAndFollowsRedirects)
{
    Ref<URLResponse> response;
    Error error;
    auto data = URLConnection::sendSynchronousRequest(request(url("/redirect?to=/hello")), &response, &error);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->toString(), "hello world");
    EXPECT_EQ(ref_cast<HTTPURLResponse>(response)->statusCode(), 200);

    // As with a delegate, a 404 is a reply and gives data. The error is looked at only after a
    // call that returned none.
    data = URLConnection::sendSynchronousRequest(request(url("/notfound")), &response, &error);
    ASSERT_TRUE(data);
    EXPECT_EQ(ref_cast<HTTPURLResponse>(response)->statusCode(), 404);

    // There is no delegate to answer the challenge here, so the load ends in an error, where an
    // asynchronous load with the default answer gets the 401 reply.
    data = URLConnection::sendSynchronousRequest(request(url("/auth")), &response, &error);
    EXPECT_FALSE(data);
    EXPECT_EQ(error.code, kURLErrorUserCancelledAuthentication);
}

TEST_F(URLConnectionTest, SynchronousReplyIsBounded)
{
    // The bound itself is still allowed: 1000 bytes pass with a bound of 1000, 5000 do not.
    net::setMaxSynchronousReplyBytes(1000);
    Error error;
    auto small = URLConnection::sendSynchronousRequest(request(url("/bytes?n=1000")), nullptr, &error);
    auto large = URLConnection::sendSynchronousRequest(request(url("/bytes?n=5000")), nullptr, &error);
    // 64 * 1048576 = 67108864 bytes. Set before the checks, so a failing ASSERT cannot leave the
    // small bound to later tests.
    net::setMaxSynchronousReplyBytes(std::size_t{64} << 20);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->length(), 1000u);
    // A reply that is too long gives no data at all, not its first 1000 bytes.
    EXPECT_FALSE(large);
    EXPECT_EQ(error.code, kURLErrorDataLengthExceedsMaximum);
}

TEST_F(URLConnectionTest, SynchronousLoadOnAWorkerDoesNotHoldUpTheMainThreadsConnections)
{
    std::atomic<bool> syncDone{false};
    auto worker = make<Thread>(
        [&]
        {
            URLConnection::sendSynchronousRequest(request(url("/never"), 1.5), nullptr, nullptr);
            syncDone = true;
        },
        "sync");
    worker->start();
    auto r = load(request(url("/hello")));
    EXPECT_TRUE(r->finished);
    // Holds only if the load above ended within the worker's 1.5 s, which means that it ran beside
    // the blocked load and not after it.
    EXPECT_FALSE(syncDone.load());
    worker->join();
    EXPECT_TRUE(syncDone.load());
}

TEST_F(URLConnectionTest, CookiesAreStoredFromRepliesAndSentWithRequests)
{
    // The two c values decode to "session=abc; Path=/" and "other=1; Path=/nowhere". Only the
    // first path covers /echo, so one cookie is found for it below.
    auto set =
        load(request(url("/set-cookie?c=session%3Dabc%3B%20Path%3D%2F&c=other%3D1%3B%20Path%3D%2Fnowhere")));
    ASSERT_TRUE(set->finished);
    auto stored =
        HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*URL::URLWithString(url("/echo")));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), "session");

    auto echo = load(request(url("/echo")));
    EXPECT_NE(echo->body.find("\"Cookie\": \"session=abc\""), std::string::npos) << echo->body;

    auto noCookies = request(url("/echo"));
    // Applies to this request alone; the session cookie stays in the store and is just not sent.
    noCookies->setHTTPShouldHandleCookies(false);
    auto plain = load(noCookies);
    EXPECT_EQ(plain->body.find("session=abc"), std::string::npos);
}

// TLS: a CA and server certificates made with openssl for the test.
class TLSConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
            return;
        ASSERT_TRUE(bdtest::makeCertificates(m_dir.path())) << "openssl failed";
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    // The setting outlives the fixture unless it is reset here, while the file it names lies in
    // the fixture's own directory.
    void TearDown() override { net::setExtraCAFile(""); }
    bdtest::TempDir m_dir;
};

TEST_F(TLSConnectionTest, UntrustedServerIsRefusedAndAcceptedOnceItsCAIsSet)
{
    bdtest::TestServer server(m_dir.file("server.pem"), m_dir.file("server.key"));
    ASSERT_TRUE(server.ok());
    net::setExtraCAFile("");
    // The server's certificate names both hosts, so the refusal can come only from the unknown CA.
    // The second loop then shows that an address and a DNS name both match.
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        auto r = make<Recorder>();
        auto c = URLConnection::connectionWithRequest(request(server.url("/hello", host, true)), r.get());
        ASSERT_TRUE(runUntil([&] { return r->done(); }));
        ASSERT_TRUE(r->error) << host;
        EXPECT_EQ(r->error->code, kURLErrorServerCertificateUntrusted) << host;
        EXPECT_EQ(r->error->domain, kURLErrorDomain);
        EXPECT_FALSE(r->response);
    }
    Error error;
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request(server.url("/hello", "127.0.0.1", true)),
                                                       nullptr, &error));
    EXPECT_EQ(error.code, kURLErrorServerCertificateUntrusted);

    // Takes effect for the loads that follow in the same process, although the same hosts were
    // refused just before.
    net::setExtraCAFile(m_dir.file("ca.pem"));
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        auto r = make<Recorder>();
        auto c = URLConnection::connectionWithRequest(request(server.url("/hello", host, true)), r.get());
        ASSERT_TRUE(runUntil([&] { return r->done(); }));
        EXPECT_FALSE(r->error) << host << ": " << (r->error ? r->error->localizedDescription() : "");
        EXPECT_EQ(r->body, "hello world");
    }
}

// The CA file named by BD_EXTRA_CA_FILE when the process starts is trusted. The test runs
// itself again in a child process with the variable set, since the variable is read once.
TEST(TLSEnvironment, ExtraCAFileFromTheEnvironment)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    // With the variable set this is the child's run; the code after this block is the parent's.
    if (const char* ca = std::getenv("BD_EXTRA_CA_FILE"))
    {
        std::string dir(ca);
        // The server's files lie beside the CA file, so its name is cut off: "/tmp/x/ca.pem" gives
        // "/tmp/x".
        dir = dir.substr(0, dir.rfind('/'));
        bdtest::TestServer server(dir + "/server.pem", dir + "/server.key");
        ASSERT_TRUE(server.ok());
        Error error;
        auto data = URLConnection::sendSynchronousRequest(request(server.url("/hello", "localhost", true)),
                                                          nullptr, &error);
        ASSERT_TRUE(data) << error.localizedDescription();
        EXPECT_EQ(data->toString(), "hello world");
        // Without this return the child would go on to start a child of its own.
        return;
    }
    bdtest::TempDir dir;
    ASSERT_TRUE(bdtest::makeCertificates(dir.path()));
    // The process id is written out because /proc/self, opened by the shell that system() starts,
    // would name the shell.
    std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
    std::string cmd = "BD_EXTRA_CA_FILE='" + dir.file("ca.pem") + "' '" + self +
                      "' --gtest_filter=TLSEnvironment.ExtraCAFileFromTheEnvironment >/dev/null 2>&1";
    // The child's output is discarded, so its exit status is the only result. Keep the filter in
    // step with the test's name: gtest by default also exits with 0 when a filter matches no test.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(TLSConnectionTest, ATrustedCertificateForAnotherNameIsRefused)
{
    // A certificate from the trusted CA, but for a name that is not the one connected to.
    std::string cmd =
        "cd '" + m_dir.path() +
        "' && printf 'subjectAltName=DNS:other.example\\n' > other.ext && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout other.key "
        "-out other.csr -subj '/CN=other.example' >/dev/null 2>&1 && "
        "openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out other.pem "
        "-days 2 -extfile other.ext >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    bdtest::TestServer server(m_dir.file("other.pem"), m_dir.file("other.key"));
    ASSERT_TRUE(server.ok());
    net::setExtraCAFile(m_dir.file("ca.pem"));
    Error error;
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request(server.url("/hello", "127.0.0.1", true)),
                                                       nullptr, &error));
    // A wrong name gives the same code as an unknown CA, so callers cannot tell the two apart by
    // it.
    EXPECT_EQ(error.code, kURLErrorServerCertificateUntrusted);
}

TEST_F(TLSConnectionTest, SecureCookiesGoOverHTTPSOnly)
{
    bdtest::TestServer tls(m_dir.file("server.pem"), m_dir.file("server.key"));
    bdtest::TestServer plain;
    ASSERT_TRUE(tls.ok());
    ASSERT_TRUE(plain.ok());
    net::setExtraCAFile(m_dir.file("ca.pem"));
    // Cookies do not keep ports apart (RFC 6265), so one cookie reaches both servers' host.
    auto cookie = HTTPCookie::cookieWithProperties(Dictionary{{kHTTPCookieName, "token"},
                                                              {kHTTPCookieValue, "s3cret"},
                                                              {kHTTPCookiePath, "/"},
                                                              {kHTTPCookieDomain, "127.0.0.1"},
                                                              {kHTTPCookieSecure, "TRUE"}});
    ASSERT_TRUE(cookie);
    HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(cookie);

    auto overTLS =
        URLConnection::sendSynchronousRequest(request(tls.url("/echo", "127.0.0.1", true)), nullptr, nullptr);
    auto overPlain = URLConnection::sendSynchronousRequest(request(plain.url("/echo")), nullptr, nullptr);
    ASSERT_TRUE(overTLS);
    ASSERT_TRUE(overPlain);
    EXPECT_NE(overTLS->toString().find("token=s3cret"), std::string::npos);
    // Looks for the name without its value, so the check also fails if the cookie is sent in some
    // altered form.
    EXPECT_EQ(overPlain->toString().find("token"), std::string::npos);
}

} // namespace
