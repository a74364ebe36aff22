/*
 * Drives run loop timers by hand under a virtual clock, so that what fires, when and how often is
 * exact. A test schedules a timer, moves the clock, then runs a pass of the loop; the callbacks
 * run in that pass and leave their marks in locals of the test. The loop is the current one, not a
 * member that dies with the fixture, so timers are invalidated after each fixture test. The last
 * test does without the fixture and waits on the real clock.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

constexpr std::string_view kPrivate = "TestPrivateTimerMode";

// Every test runs under a virtual clock: timers fire only when the test advances it.
class TimerTest : public ::testing::Test
{
protected:
    // Callbacks capture locals of the test by reference and the loop outlives the fixture, so a
    // repeating timer left behind could run in a later test with dangling references. Some timers
    // are already invalid here, so a second invalidate has to do no harm.
    void TearDown() override
    {
        for (auto& t : timers)
            t->invalidate();
    }
    // The first fire date is the clock's time at creation plus the interval. The extra reference
    // kept for TearDown raises the retain count, so the ownership test below does not go through
    // here.
    Ref<Timer> add(double interval, bool repeats, Timer::Callback fn,
                   std::string_view mode = kDefaultRunLoopMode)
    {
        auto t = Timer::timer(interval, repeats, std::move(fn));
        loop.addTimer(t, mode);
        timers.push_back(t);
        return t;
    }
    void pass(std::string_view mode = kDefaultRunLoopMode) { loop.runMode(mode, 0); }

    // Declared first and so destroyed last: the clock stays virtual until the timers are released.
    ScopedVirtualClock vc{1000.0};
    RunLoop& loop = RunLoop::current();
    std::vector<Ref<Timer>> timers;
};

} // namespace

TEST_F(TimerTest, OneShotFiresOnceWhenDueThenIsInvalid)
{
    int fired = 0;
    bool validInside = false;
    auto t = add(2.0, false,
                 [&](Timer& self)
                 {
                     ++fired;
                     validInside = self.isValid();
                 });
    EXPECT_DOUBLE_EQ(t->fireDate(), 1002.0);
    pass();
    vc->advance(1.999);
    pass();
    EXPECT_EQ(fired, 0);
    vc->advance(0.001);
    pass();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(validInside);
    EXPECT_FALSE(t->isValid());
    vc->advance(10);
    pass();
    EXPECT_EQ(fired, 1);
}

struct BeatCase
{
    double advance;      // clock moves by this much before one pass
    int firesAfterPass;  // total fires so far
    double nextFireDate; // fire date after the pass
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const BeatCase& c, std::ostream* os)
{
    *os << "advance " << c.advance << ", " << c.firesAfterPass << " fired, next at " << c.nextFireDate;
}

class RepeatingTimerTest : public TimerTest, public ::testing::WithParamInterface<std::vector<BeatCase>>
{
};

// A repeating timer stays on its beat grid (start + k * interval), fires at most once per pass and
// skips the beats it missed.
TEST_P(RepeatingTimerTest, FiresOncePerPassAndSkipsMissedBeats)
{
    int fired = 0;
    auto t = add(1.0, true, [&](Timer&) { ++fired; });
    for (const BeatCase& c : GetParam())
    {
        vc->advance(c.advance);
        pass();
        EXPECT_EQ(fired, c.firesAfterPass) << "after advancing " << c.advance;
        EXPECT_DOUBLE_EQ(t->fireDate(), c.nextFireDate);
    }
    EXPECT_TRUE(t->isValid());
}

// In the second row the clock jumps to 1003.5, past the beats 1001, 1002 and 1003: one fire, and
// the next date is 1004, not 1004.5. In the third, a pass with no advance finds 1002 still ahead
// and fires nothing; the jump to 1011 lands on a beat, fires once and moves on to 1012.
INSTANTIATE_TEST_SUITE_P(
    Beats, RepeatingTimerTest,
    ::testing::Values(std::vector<BeatCase>{{0.5, 0, 1001.0}, {0.5, 1, 1002.0}, {1.0, 2, 1003.0}},
                      std::vector<BeatCase>{{3.5, 1, 1004.0}, {0.5, 2, 1005.0}},
                      std::vector<BeatCase>{{1.0, 1, 1002.0}, {0.0, 1, 1002.0}, {10.0, 2, 1012.0}}));

TEST_F(TimerTest, TimerInAPrivateModeFiresOnlyWhenThatModeRuns)
{
    int fired = 0;
    add(
        1.0, false, [&](Timer&) { ++fired; }, kPrivate);
    vc->advance(5);
    pass(kDefaultRunLoopMode);
    pass("SomeOtherMode");
    EXPECT_EQ(fired, 0);
    pass(kPrivate);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, TimerInTheCommonModesFiresInEveryMode)
{
    int fired = 0;
    add(
        1.0, true, [&](Timer&) { ++fired; }, kRunLoopCommonModes);
    vc->advance(1);
    pass(kPrivate);
    vc->advance(1);
    pass(kDefaultRunLoopMode);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, TimerAddedInTwoModesFiresInEither)
{
    int fired = 0;
    auto t = add(
        1.0, true, [&](Timer&) { ++fired; }, kPrivate);
    loop.addTimer(t, kDefaultRunLoopMode);
    vc->advance(1);
    pass(kPrivate);
    vc->advance(1);
    pass(kDefaultRunLoopMode);
    vc->advance(1);
    pass("Elsewhere");
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, CallbackInvalidatesItself)
{
    int fired = 0;
    add(1.0, true,
        [&](Timer& self)
        {
            ++fired;
            self.invalidate();
            EXPECT_FALSE(self.isValid());
        });
    for (int i = 0; i < 3; ++i)
    {
        vc->advance(1);
        pass();
    }
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, CallbackInvalidatesAnotherTimerDueInTheSamePass)
{
    std::vector<std::string> fired;
    // Declared ahead of the first callback, which captures it by reference before it is assigned.
    // At 1002 both timers are due, so the pass must look at validity again before it calls the
    // second.
    Ref<Timer> second;
    add(1.0, false,
        [&](Timer&)
        {
            fired.push_back("first");
            second->invalidate();
        });
    second = add(1.5, false, [&](Timer&) { fired.push_back("second"); });
    vc->advance(2);
    pass();
    vc->advance(2);
    pass();
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
}

TEST_F(TimerTest, TimersDueTogetherFireInFireDateOrder)
{
    std::vector<int> fired;
    add(3.0, false, [&](Timer&) { fired.push_back(3); });
    add(1.0, false, [&](Timer&) { fired.push_back(1); });
    add(2.0, false, [&](Timer&) { fired.push_back(2); });
    vc->advance(5);
    pass();
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimerTest, CallbackMayAddTimersThatFireInALaterPass)
{
    int inner = 0;
    // At 1001 the inner timer is due the moment it is added, yet it waits for the next pass.
    // Otherwise callbacks that keep adding timers with no delay could hold a pass forever.
    add(1.0, false, [&](Timer&) { add(0.0, false, [&](Timer&) { ++inner; }); });
    vc->advance(1);
    pass();
    EXPECT_EQ(inner, 0);
    pass();
    EXPECT_EQ(inner, 1);
}

TEST_F(TimerTest, NestedRunInsideACallbackDoesNotRefireIt)
{
    int fired = 0, other = 0;
    // The nested pass runs while this callback is still on the stack; firing the timer again there
    // would recurse without end. The one-shot must run once, whichever pass reaches it.
    add(1.0, true,
        [&](Timer&)
        {
            ++fired;
            loop.runMode(kDefaultRunLoopMode, 0);
        });
    add(1.0, false, [&](Timer&) { ++other; });
    vc->advance(1);
    pass();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(TimerTest, InvalidateReleasesWhatTheCallbackHolds)
{
    auto held = std::make_shared<int>(1);
    auto t = add(1.0, true, [held](Timer&) {});
    // One count is the local, the other the closure's copy. The timer itself is still held after
    // invalidate, so the drop to 1 shows that the callback is let go at once.
    EXPECT_EQ(held.use_count(), 2);
    t->invalidate();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(t->isValid());
}

TEST_F(TimerTest, TheRunLoopHoldsAScheduledTimer)
{
    int fired = 0;
    {
        Ref<Timer> t = Timer::scheduledTimer(1.0, false, [&](Timer&) { ++fired; });
        // One reference is t, the other the loop's, which alone keeps the timer alive after the
        // block.
        EXPECT_EQ(t->retainCount(), 2);
    }
    vc->advance(1);
    pass();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, SetFireDateMovesTheTimer)
{
    int fired = 0;
    auto t = add(1.0, false, [&](Timer&) { ++fired; });
    t->setFireDate(platform::clock().now() + 5);
    vc->advance(2);
    pass();
    EXPECT_EQ(fired, 0);
    vc->advance(3);
    pass();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatingCallbackMayChangeItsOwnFireDate)
{
    int fired = 0;
    add(1.0, true,
        [&](Timer& self)
        {
            ++fired;
            // From 1001 this moves the date to 1011, where the beat grid would give 1002. The loop
            // must not put its own next date over it, so nothing fires at 1006.
            self.setFireDate(platform::clock().now() + 10);
        });
    vc->advance(1);
    pass();
    vc->advance(5);
    pass();
    EXPECT_EQ(fired, 1);
    vc->advance(5);
    pass();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, FireByHandRunsNowAndEndsAOneShot)
{
    int fired = 0;
    auto repeating = add(10.0, true, [&](Timer&) { ++fired; });
    auto once = add(10.0, false, [&](Timer&) { ++fired; });
    repeating->fire();
    once->fire();
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(repeating->isValid());
    EXPECT_DOUBLE_EQ(repeating->fireDate(), 1010.0);
    EXPECT_FALSE(once->isValid());
    once->fire();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, TimerAddedFromAnotherThreadFiresOnThisLoop)
{
    // A default id equals that of no running thread, so the final check also fails if the callback
    // did not run.
    std::thread::id firedOn;
    Ref<Timer> t = Timer::timer(1.0, false, [&](Timer&) { firedOn = std::this_thread::get_id(); });
    timers.push_back(t);
    std::thread([&] { loop.addTimer(t); }).join();
    vc->advance(1);
    pass();
    EXPECT_EQ(firedOn, std::this_thread::get_id());
}

TEST_F(TimerTest, InvalidatedFromAnotherThreadItNeverFiresAgain)
{
    auto held = std::make_shared<int>(0);
    std::atomic<int> fired{0};
    auto t = add(1.0, true, [&fired, held](Timer&) { ++fired; });
    vc->advance(1);
    pass();
    EXPECT_EQ(fired, 1);
    std::thread([&] { t->invalidate(); }).join();
    EXPECT_EQ(held.use_count(), 1);
    vc->advance(5);
    pass();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, AdvanceWakesAWaitingRunToFireTimers)
{
    int fired = 0;
    add(3.0, false,
        [&](Timer&)
        {
            ++fired;
            loop.stop();
        });
    std::thread t;
    // Work queued with perform runs inside the run below, so the clock is moved once the loop is
    // already running.
    loop.perform([&] { t = std::thread([&] { vc->advance(3.0); }); });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 100), RunLoop::RunResult::Stopped);
    EXPECT_EQ(fired, 1);
    t.join();
}

TEST(RealClockTimerTest, ShortTimerFiresOnTheSteadyClock)
{
    // Under a virtual clock nobody would advance time here, and the short timer would not come
    // due.
    ASSERT_FALSE(platform::clock().isVirtual());
    RunLoop& loop = RunLoop::current();
    bool fired = false;
    auto t = Timer::scheduledTimer(0.01, false,
                                   [&](Timer&)
                                   {
                                       fired = true;
                                       loop.stop();
                                   });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 30), RunLoop::RunResult::Stopped);
    EXPECT_TRUE(fired);
}
