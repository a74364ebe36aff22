/*
 * Counts the ticks of display links while a virtual clock is moved by hand, so the timing is exact
 * and no test waits for a real screen. In the timed tests runRefreshes advances the clock and then
 * runs the current loop, which calls the links that have come due. The ManualPacing tests switch
 * that off and fire the links through DisplayLink::refresh instead. Callbacks write to locals of
 * the test, so a link has to be invalidated before those locals go, because the run loop keeps it
 * alive.
 */
#include "platform/gl/DisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;

namespace
{

constexpr double kRefresh = 1.0 / 60.0;

// Advances the virtual clock one screen refresh at a time, running the current loop after each.
void runRefreshes(VirtualClock& clock, int refreshes, std::string_view mode = kDefaultRunLoopMode)
{
    for (int i = 0; i < refreshes; ++i)
    {
        // Time moves first, so the beat is already due when the loop runs; the limit of 0 lets the
        // loop handle it and return.
        clock.advance(kRefresh);
        RunLoop::current().runMode(mode, 0);
    }
}

class DisplayLinkTicks : public testing::TestWithParam<int>
{
};

TEST_P(DisplayLinkTicks, FireOncePerFrameIntervalOfRefreshesUnderTheVirtualClock)
{
    ScopedVirtualClock clock;
    const int interval = GetParam();
    std::vector<double> stamps;
    auto link = DisplayLink::displayLink([&](DisplayLink& l) { stamps.push_back(l.timestamp()); });
    link->setFrameInterval(interval);
    // Read before the link is added, since the stamps are measured from that moment.
    const double start = clock->now();
    link->addToRunLoop(RunLoop::current(), kDefaultRunLoopMode);

    runRefreshes(*clock, 120);
    ASSERT_EQ(stamps.size(), std::size_t(120 / interval));
    // The first tick comes a whole interval after the start, not at once: with an interval of 15
    // the stamps are start + 0.25, start + 0.5 and so on. The tolerance takes up the rounding from
    // adding 1/60 many times over.
    for (std::size_t i = 0; i < stamps.size(); ++i)
        EXPECT_NEAR(stamps[i], start + double(i + 1) * interval * kRefresh, 1e-9) << i;

    // Nothing fires between two beats.
    clock->advance(kRefresh * interval * 0.5);
    RunLoop::current().runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(stamps.size(), std::size_t(120 / interval));
    link->invalidate();
}

// 120 refreshes divide evenly by all four intervals, giving 120, 60, 40 and 8 ticks; a value that
// does not divide 120 would leave the clock between two beats when the half-interval check begins.
INSTANTIATE_TEST_SUITE_P(FrameIntervals, DisplayLinkTicks, testing::Values(1, 2, 3, 15));

TEST(DisplayLink, ChangingTheIntervalWhileRunningTakesEffectAtOnce)
{
    ScopedVirtualClock clock;
    int ticks = 0;
    auto link = DisplayLink::displayLink([&](DisplayLink&) { ++ticks; });
    link->addToRunLoop(RunLoop::current());
    runRefreshes(*clock, 10);
    EXPECT_EQ(ticks, 10);
    link->setFrameInterval(2);
    // Ten refreshes at an interval of 2 add 5 ticks to the 10 already counted.
    runRefreshes(*clock, 10);
    EXPECT_EQ(ticks, 15);
    link->setFrameInterval(0); // ignored
    link->setFrameInterval(-3);
    EXPECT_EQ(link->frameInterval(), 2);
    link->invalidate();
}

TEST(DisplayLink, PausedAndInvalidatedLinksDoNotFire)
{
    ScopedVirtualClock clock;
    int ticks = 0;
    auto link = DisplayLink::displayLink([&](DisplayLink&) { ++ticks; });
    link->addToRunLoop(RunLoop::current());
    link->setPaused(true);
    runRefreshes(*clock, 5);
    EXPECT_EQ(ticks, 0);
    link->setPaused(false);
    // Beats missed during the pause are not made up: five refreshes give 5 ticks, not 10.
    runRefreshes(*clock, 5);
    EXPECT_EQ(ticks, 5);
    link->invalidate();
    EXPECT_FALSE(link->isValid());
    runRefreshes(*clock, 5);
    EXPECT_EQ(ticks, 5);
    // Adding after invalidate does nothing.
    link->addToRunLoop(RunLoop::current());
    runRefreshes(*clock, 5);
    EXPECT_EQ(ticks, 5);
}

TEST(DisplayLink, FiresOnlyInTheModesItWasAddedTo)
{
    ScopedVirtualClock clock;
    int ticks = 0;
    auto link = DisplayLink::displayLink([&](DisplayLink&) { ++ticks; });
    link->addToRunLoop(RunLoop::current(), "TrackingMode");
    runRefreshes(*clock, 3, kDefaultRunLoopMode);
    EXPECT_EQ(ticks, 0);
    // Only these three refreshes count; the three that passed in the default mode are not
    // delivered late.
    runRefreshes(*clock, 3, "TrackingMode");
    EXPECT_EQ(ticks, 3);
    link->addToRunLoop(RunLoop::current(), kDefaultRunLoopMode);
    runRefreshes(*clock, 3, kDefaultRunLoopMode);
    EXPECT_EQ(ticks, 6);
    link->removeFromRunLoop(RunLoop::current(), kDefaultRunLoopMode);
    runRefreshes(*clock, 3, kDefaultRunLoopMode);
    EXPECT_EQ(ticks, 6);
    link->invalidate();
}

// Derives from Object so that its retain count can show whether the link holds it. The pointer in
// seen is kept for comparison only and owns nothing.
struct Target : Object
{
    int ticks = 0;
    DisplayLink* seen = nullptr;
    void mainLoop(DisplayLink* link)
    {
        ++ticks;
        seen = link;
    }
};

TEST(DisplayLink, TheRunLoopKeepsTheLinkAndTheLinkKeepsItsTargetUntilInvalidated)
{
    ScopedVirtualClock clock;
    auto target = make<Target>();
    // Outlives the only local reference to the link, which ends with the block below. From there
    // the run loop's reference keeps the pointer valid, up to the call to invalidate and no
    // further.
    DisplayLink* raw = nullptr;
    {
        auto link = DisplayLink::displayLink(target.get(), &Target::mainLoop);
        raw = link.get();
        link->addToRunLoop(RunLoop::current());
        // One reference is the test's own, the other the link's.
        EXPECT_EQ(target->retainCount(), 2);
    }
    runRefreshes(*clock, 2);
    EXPECT_EQ(target->ticks, 2);
    EXPECT_EQ(target->seen, raw);
    raw->invalidate(); // releases the link, and with it the target
    EXPECT_EQ(target->retainCount(), 1);
    runRefreshes(*clock, 2);
    EXPECT_EQ(target->ticks, 2);
}

TEST(DisplayLink, InvalidateFromInsideItsOwnCallbackIsSafe)
{
    ScopedVirtualClock clock;
    int ticks = 0;
    {
        auto link = DisplayLink::displayLink(
            [&](DisplayLink& l)
            {
                ++ticks;
                l.invalidate();
            });
        // The block then drops the test's reference, so the link is held by the loop alone and
        // gives up that hold in the middle of its own callback.
        link->addToRunLoop(RunLoop::current());
    }
    runRefreshes(*clock, 3);
    EXPECT_EQ(ticks, 1);
}

// Pacing is one setting for all links, so it must be put back: with Manual left on, later timed
// tests would see no ticks. TearDown runs even when an assertion has ended the test early.
class ManualPacing : public testing::Test
{
protected:
    void SetUp() override { DisplayLink::setPacing(DisplayLink::Pacing::Manual); }
    void TearDown() override { DisplayLink::setPacing(DisplayLink::Pacing::Timed); }
};

TEST_F(ManualPacing, RefreshStepsTheLinksByHand)
{
    ScopedVirtualClock clock;
    int every = 0, second = 0;
    auto a = DisplayLink::displayLink([&](DisplayLink&) { ++every; });
    auto b = DisplayLink::displayLink([&](DisplayLink&) { ++second; });
    b->setFrameInterval(2);
    a->addToRunLoop(RunLoop::current());
    b->addToRunLoop(RunLoop::current());
    // Time alone does nothing.
    runRefreshes(*clock, 10);
    EXPECT_EQ(every, 0);
    int fired = 0;
    // The return value counts the links fired on the spot: 10 from the first and 5 from the
    // second, which fires at every other refresh, make 15.
    for (int i = 0; i < 10; ++i)
        fired += DisplayLink::refresh();
    EXPECT_EQ(every, 10);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(fired, 15);
    a->invalidate();
    b->invalidate();
    EXPECT_EQ(DisplayLink::refresh(), 0);
}

TEST_F(ManualPacing, ALinkOnAnotherThreadsLoopIsPostedThere)
{
    // Atomic because the callback writes them on the worker while the test reads them here.
    std::atomic<int> ticks{0};
    std::atomic<bool> onWorker{false};
    auto worker = make<Thread>([] { RunLoop::current().run(); }, "display-link-test");
    worker->start();
    auto link = DisplayLink::displayLink(
        [&](DisplayLink&)
        {
            ++ticks;
            onWorker = Thread::current() == worker.get();
        });
    link->addToRunLoop(worker->runLoop());
    EXPECT_EQ(DisplayLink::refresh(), 0); // not fired here
    // Passing true makes the call wait for the worker.
    worker->perform([] {}, true);         // runs after the posted frame
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_TRUE(onWorker.load());
    link->invalidate();
    // The worker must have ended before the test returns, as its callback refers to locals of this
    // function.
    worker->cancel();
    worker->join();
}

// The link stays on the loop of a thread that has ended (its Thread released): a refresh then
// finds the loop gone and drops the frame with a log line, instead of posting to freed memory.
TEST_F(ManualPacing, ALinkOnTheLoopOfAThreadThatHasEndedDropsItsFrames)
{
    std::atomic<int> ticks{0};
    auto link = DisplayLink::displayLink([&](DisplayLink&) { ++ticks; });
    auto worker = make<Thread>([&] { link->addToRunLoop(RunLoop::current()); }, "short-lived");
    worker->start();
    // Also makes sure the link has been added, since that is all the thread's body does.
    worker->join();
    worker.reset();

    LogCapture log;
    EXPECT_EQ(DisplayLink::refresh(), 0);
    EXPECT_EQ(ticks.load(), 0);
    EXPECT_TRUE(log.contains("the run loop posted to has gone"));
    link->invalidate();
}

} // namespace
