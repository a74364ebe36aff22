/*
 * Tests two ways of deferring work through run loops: handing a closure to the main thread, and
 * running one after a delay with the option to cancel it. The first group expects the test body
 * itself to be on the main thread and runs the main loop by hand, since queued closures wait until
 * it does. The second group replaces real time with a virtual clock: advancing it makes calls due,
 * and a zero-length pass of the current loop then runs them.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

// Runs the main loop in slices of 0.05 s and checks pred before each one. The limit is real time
// from steady_clock, so a closure that never arrives gives false instead of hanging the test run.
template <class Pred> bool runMainUntil(Pred pred, double limit = 10.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        RunLoop::main().runMode(kDefaultRunLoopMode, 0.05, true);
    }
    return true;
}

} // namespace

TEST(PerformOnMainThreadTest, FromAWorkerRunsOnTheMainThreadAndWaits)
{
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> workerDone{false};
    std::thread::id ranOn;
    bool ranBeforeReturn = false;
    std::thread worker(
        [&]
        {
            bool ran = false;
            performOnMainThread(
                [&]
                {
                    ranOn = std::this_thread::get_id();
                    ran = true;
                },
                true);
            // The closure writes to a local variable of this thread, which is sound only because
            // the call waits for it to finish.
            ranBeforeReturn = ran;
            workerDone = true;
        });
    // The main loop must run before the join. Joining first would deadlock, with the worker
    // waiting for the main thread and the main thread for the worker.
    EXPECT_TRUE(runMainUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(PerformOnMainThreadTest, FromTheMainThreadWaitingRunsInline)
{
    bool ran = false;
    // Queueing and then waiting would block the very thread that has to run the closure, so it
    // runs inside the call.
    performOnMainThread([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
}

TEST(PerformOnMainThreadTest, FromTheMainThreadNotWaitingIsQueued)
{
    bool ran = false;
    performOnMainThread([&] { ran = true; }, false);
    EXPECT_FALSE(ran);
    RunLoop::main().runMode("AnyMode", 0); // posted in the common modes
    EXPECT_TRUE(ran);
}

TEST(PerformOnMainThreadTest, NotWaitingFromAWorkerReturnsAtOnce)
{
    std::atomic<int> ran{0};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                performOnMainThread([&] { ++ran; }, false);
        });
    // The join succeeds without the main loop having run, which shows that the worker never
    // waited. The count is still 0 because the closures are only queued.
    worker.join();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(runMainUntil([&] { return ran == 3; }));
}

class PerformAfterDelayTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Calls still pending hold references into the fixture, so they are dropped before it is
        // destroyed.
        cancelPreviousPerformRequests(&a);
        cancelPreviousPerformRequests(&b);
    }
    void pass(std::string_view mode = kDefaultRunLoopMode) { RunLoop::current().runMode(mode, 0); }
    ScopedVirtualClock vc;
    // Only the addresses matter: they serve as the targets that calls are filed under and
    // cancelled by.
    int a = 0, b = 0;
    std::vector<std::string> ran;
};

TEST_F(PerformAfterDelayTest, RunsAfterTheDelayInClockTime)
{
    performAfterDelay(
        &a, [&] { ran.push_back("a"); }, 0.5);
    pass();
    EXPECT_TRUE(ran.empty());
    vc->advance(0.49);
    pass();
    EXPECT_TRUE(ran.empty());
    // Brings the clock to 0.5 exactly; a call is due when its time is reached, not only once it
    // has passed.
    vc->advance(0.01);
    pass();
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    vc->advance(1);
    pass();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(PerformAfterDelayTest, ZeroDelayRunsInTheNextPassNotInline)
{
    performAfterDelay(
        &a, [&] { ran.push_back("a"); }, 0);
    EXPECT_TRUE(ran.empty());
    pass();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(PerformAfterDelayTest, CancelDropsOnlyThatTargetsCalls)
{
    performAfterDelay(
        &a, [&] { ran.push_back("a1"); }, 1);
    performAfterDelay(
        &b, [&] { ran.push_back("b"); }, 1);
    performAfterDelay(
        &a, [&] { ran.push_back("a2"); }, 2);
    // Removes a1 and a2, which are pending now. It leaves no lasting block on the target, so a3 is
    // accepted afterwards.
    cancelPreviousPerformRequests(&a);
    performAfterDelay(
        &a, [&] { ran.push_back("a3"); }, 3); // after the cancel: kept
    vc->advance(5);
    pass();
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "a3"}));
}

TEST_F(PerformAfterDelayTest, CancelWithATagDropsOnlyThatTagOfThatTarget)
{
    performAfterDelay(
        &a, "flush", [&] { ran.push_back("a-flush"); }, 1);
    performAfterDelay(
        &a, "close", [&] { ran.push_back("a-close"); }, 1);
    performAfterDelay(
        &b, "flush", [&] { ran.push_back("b-flush"); }, 1);
    performAfterDelay(
        &a, [&] { ran.push_back("a-untagged"); }, 1);
    cancelPreviousPerformRequests(&a, "flush");
    vc->advance(1);
    pass();
    // The untagged call survives as well, since a tag must match to be dropped. Calls due at the
    // same time run in the order they were scheduled.
    EXPECT_EQ(ran, (std::vector<std::string>{"a-close", "b-flush", "a-untagged"}));
}

TEST_F(PerformAfterDelayTest, CancelFromInsideADelayedCall)
{
    performAfterDelay(
        &a,
        [&]
        {
            ran.push_back("first");
            cancelPreviousPerformRequests(&a);
        },
        1);
    performAfterDelay(
        &a, [&] { ran.push_back("second"); }, 1);
    // Both calls fall due in the same pass, so the cancel must also reach a call that is already
    // due but has not run yet.
    vc->advance(1);
    pass();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST_F(PerformAfterDelayTest, DefaultModeOnlyUnlessModesAreGiven)
{
    performAfterDelay(
        &a, [&] { ran.push_back("default"); }, 1);
    performAfterDelay(&b, [&] { ran.push_back("private"); }, 1, {"PrivateMode"});
    vc->advance(1);
    // The default-mode call is due as well, but a pass in another mode leaves it pending, and the
    // next default pass runs it.
    pass("PrivateMode");
    EXPECT_EQ(ran, std::vector<std::string>{"private"});
    pass();
    EXPECT_EQ(ran, (std::vector<std::string>{"private", "default"}));
}

TEST_F(PerformAfterDelayTest, CancelOnAnotherThreadDoesNotTouchThisLoop)
{
    performAfterDelay(
        &a, [&] { ran.push_back("a"); }, 1);
    // Cancelling works on the calling thread's own loop, so the same target address on another
    // thread does not reach the call scheduled here.
    std::thread([&] { cancelPreviousPerformRequests(&a); }).join();
    vc->advance(1);
    pass();
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
}
