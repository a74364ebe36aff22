// A service call against the service emulator over real HTTP, thread by thread: made on a worker,
// dispatched on the main thread, loaded and parsed on the kit's HTTP thread, delivered to each
// callback on its own thread; the pending list, discarded and abandoned requests, unreadable replies.

#include "RequestPathSupport.h"

#include "kit/core/VZActionRequest.h"
#include "kit/kernel/VZReachability.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace kittest
{
namespace
{

using platform::Ref;

// Drives a score service against the emulator. Each test starts a call through m_service, waits
// until a Receiver has counted a success or a failure, and then compares what the receiver, the
// recorded path and the emulator's log say about the same request.
class ServiceEmulatorTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked here before the service is built on a setup that isn't there.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_service = platform::make<TestScoreService>();
        ASSERT_TRUE(m_service->init());
    }

    Ref<TestScoreService> m_service;
};

TEST_F(ServiceEmulatorTest, CallFromAWorkerTravelsMainThenHttpThenEachCallbackThread)
{
    // The login has to come first: a call that needs it would otherwise be abandoned, as
    // RequestHeldForLoginIsAbandonedAndForgotten shows.
    ASSERT_TRUE(authenticate());
    auto worker = platform::make<platform::Thread>(nullptr, "caller");
    auto callbacks = platform::make<platform::Thread>(nullptr, "callbacks");
    worker->start();
    callbacks->start();
    const auto mainId = std::this_thread::get_id();
    const auto httpId = idOf(*VadoZidor::getHttpThread());
    const auto callbackId = idOf(*callbacks);
    // If both ids were equal, the thread checks below could not tell main-thread work from
    // HTTP-thread work.
    ASSERT_NE(httpId, mainId);

    auto receiver = platform::make<Receiver>();
    // Set by the worker after it has assigned handle, so a load that sees true also makes the
    // plain handle visible to this thread.
    std::atomic<bool> returned{false};
    Ref<VZRequestHandle> handle;
    worker->perform(
        [&]
        {
            // The success delegate names the callbacks thread and the failure delegate names none;
            // a delegate without a thread is called on the test's own thread, as the tests below
            // check.
            handle = m_service->getAction("resources/scores.xml", nullptr,
                                          VZDelegate(receiver.get(), &Receiver::onSeries, callbacks.get()),
                                          VZDelegate(receiver.get(), &Receiver::onLoader), 1,
                                          VZNotificationData::dataWithText("Loading scores", 2, 0));
            returned = true;
        },
        false);
    // Counting both outcomes ends the wait on a failure too, instead of running into the time
    // limit. Dispatch needs this very thread, so the wait has to let main-thread work run
    // meanwhile.
    ASSERT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }));
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(handle);
    ASSERT_EQ(receiver->successes.load(), 1);
    EXPECT_EQ(receiver->failures.load(), 0);
    EXPECT_EQ(m_path->noticeThread.load(), mainId) << "dispatch runs on the main thread";
    EXPECT_EQ(lastParseThread(), httpId) << "the reply is parsed on the HTTP thread";
    EXPECT_EQ(m_path->serverNotificationThread.load(), httpId);
    EXPECT_EQ(receiver->successThread.load(), callbackId) << "the callback runs on its own thread";

    auto series = receiver->series;
    ASSERT_TRUE(series);
    EXPECT_EQ(series->httpResponseStatusCode(), 200);
    ASSERT_EQ(series->count(), 2u) << "the server notice is not an object";
    auto first = platform::ref_cast<TestScore>(series->objectAtIndex(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resourceId(), "11");
    EXPECT_EQ(first->displayText(), "Nine & hundred");
    ASSERT_TRUE(first->user());
    EXPECT_EQ(first->user()->name(), "Emulated Player");
    ASSERT_TRUE(series->header());
    EXPECT_EQ(series->header()->totalObjects, 3u);
    // Two objects have arrived and the header counts three in all, so there is more to load.
    EXPECT_FALSE(series->header()->isLastPageLoaded());

    // Taken once, so that begin and end belong to the same list. The searches accept the entries
    // in any order.
    const auto calls = m_path->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showBackgroundNoticeForLoader Loading scores"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showServerNotification New high score!"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showDefaultNotice"), calls.end());
    EXPECT_EQ(VZProvider::shared()->pendingRequestCount(), 0u) << "a finished loader leaves the pending list";
    auto logged = loggedRequests("resources/scores.xml");
    // Exactly one logged request shows that the call was neither repeated nor sent twice on its
    // way through the threads.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"method\": \"GET\""), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("\"status\": 200"), std::string::npos) << logged[0];

    // Both threads are told to stop before either is joined, because join waits for a thread to
    // end.
    worker->cancel();
    callbacks->cancel();
    worker->join();
    callbacks->join();
}

TEST_F(ServiceEmulatorTest, CreatedStatusReachesTheSeries)
{
    ASSERT_TRUE(authenticate());
    auto receiver = platform::make<Receiver>();
    VZHttpNestedQueryStringWriter params;
    // Must reach the emulator as the pair "score", "10", which is looked for in its log at the
    // end.
    params.io("score", std::string("10"));
    ASSERT_TRUE(m_service->postAction("resources/created.xml", &params,
                                      VZDelegate(receiver.get(), &Receiver::onSeries),
                                      VZDelegate(receiver.get(), &Receiver::onLoader), 0, nullptr));
    ASSERT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }));
    ASSERT_EQ(receiver->successes.load(), 1);
    EXPECT_EQ(receiver->successThread.load(), std::this_thread::get_id());
    // The status is passed on as received: 201 is a success and is not evened out to 200.
    EXPECT_EQ(receiver->series->httpResponseStatusCode(), 201);
    EXPECT_EQ(receiver->series->count(), 1u);
    auto logged = loggedRequests("resources/created.xml");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("[\"score\", \"10\"]"), std::string::npos) << logged[0];
}

TEST_F(ServiceEmulatorTest, UnreadableRepliesFailTheRequestAndDeliverNoSeries)
{
    ASSERT_TRUE(authenticate());
    // Not well-formed (cut short), and nested deeper than the XML reader allows.
    for (const char* name : {"broken", "deep"})
    {
        // A new receiver for each reply starts its counts at zero, so the second round can't pass
        // on the first one's failure.
        auto receiver = platform::make<Receiver>();
        ASSERT_TRUE(m_service->getAction(std::string("resources/") + name + ".xml", nullptr,
                                         VZDelegate(receiver.get(), &Receiver::onSeries),
                                         VZDelegate(receiver.get(), &Receiver::onLoader), 0, nullptr))
            << name;
        ASSERT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }))
            << name;
        EXPECT_EQ(receiver->successes.load(), 0) << name;
        ASSERT_EQ(receiver->failures.load(), 1) << name;
        EXPECT_EQ(receiver->failureThread.load(), std::this_thread::get_id()) << name;
        ASSERT_TRUE(receiver->failed.present) << name;
        // The transfer itself went well, so the status is 200 although the request failed; the
        // fault lies in the body. Code that handles failures can't rely on the status alone.
        EXPECT_EQ(receiver->failed.status, 200) << name;
        EXPECT_EQ(VZProvider::shared()->pendingRequestCount(), 0u) << name;
    }
}

TEST_F(ServiceEmulatorTest, DiscardedCallReturnsNothingAndSendsNothing)
{
    // From here on a call that needs authentication is discarded at once: it returns a null handle
    // and neither enters the pending list nor reaches the emulator.
    VadoZidor::setUserDeniedDedir();
    auto receiver = platform::make<Receiver>();
    EXPECT_FALSE(m_service->getAction("resources/scores.xml", nullptr,
                                      VZDelegate(receiver.get(), &Receiver::onSeries),
                                      VZDelegate(receiver.get(), &Receiver::onLoader), 0, nullptr));
    EXPECT_EQ(VZProvider::shared()->pendingRequestCount(), 0u);
    // Without authentication required the call is sent.
    EXPECT_TRUE(m_service->getAction("status/404.xml", nullptr,
                                     VZDelegate(receiver.get(), &Receiver::onSeries),
                                     VZDelegate(receiver.get(), &Receiver::onLoader), 3, nullptr, false));
    // The 404 has to come back first. It proves that the emulator was answering, which gives the
    // empty log for scores.xml below its meaning.
    ASSERT_TRUE(waitUntil([&] { return receiver->failures.load() > 0; }));
    EXPECT_EQ(receiver->successes.load(), 0);
    EXPECT_TRUE(loggedRequests("resources/scores.xml").empty());
}

TEST_F(ServiceEmulatorTest, RequestHeldForLoginIsAbandonedAndForgotten)
{
    // Both conditions are needed to reach the login path: the server can be reached, so the
    // request isn't turned away for that, and nobody is logged in, so it has to wait.
    ASSERT_TRUE(VZReachability::Instance() && VZReachability::Instance()->isGameServerReachable());
    ASSERT_FALSE(VZProvider::shared()->isAuthenticated());
    auto receiver = platform::make<Receiver>();
    m_path->clear();
    // Unlike a discarded call, a held one still returns a handle, so a handle does not promise
    // that a callback will follow.
    EXPECT_TRUE(m_service->getAction("resources/scores.xml", nullptr,
                                     VZDelegate(receiver.get(), &Receiver::onSeries),
                                     VZDelegate(receiver.get(), &Receiver::onLoader), 0, nullptr));
    EXPECT_EQ(VZProvider::shared()->pendingRequestCount(), 0u) << "the abandoned loader is not kept";
    // Neither callback has run when getAction returns, so the caller is not told through them that
    // the request was given up.
    EXPECT_EQ(receiver->successes.load() + receiver->failures.load(), 0);
    EXPECT_TRUE(loggedRequests("resources/scores.xml").empty());
}

TEST_F(ServiceEmulatorTest, CancelOfALoaderNotPendingDoesNothing)
{
    // This loader was never handed to the provider, so it is not in the pending list. Cancelling
    // must leave such a loader untouched and not mark it cancelled.
    auto stray = platform::make<OAuthAPIRequestLoader>();
    VZProvider::shared()->cancelRequest(stray.get());
    EXPECT_FALSE(stray->isCancelled());
}

} // namespace
} // namespace kittest
