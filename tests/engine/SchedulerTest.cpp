/*
 * Drives the scheduler with hand-picked time steps and checks who is called, in what order and
 * with what time. The targets append their names to one log and keep the times they were given,
 * while their hooks let a test add or remove entries in the middle of a pass. A tick runs the
 * updates by priority first and the interval timers after them, so a single log shows both. The
 * scheduler holds references to its targets, which the tests follow through retain counts and
 * destructor flags. The last test runs frames on a scheduler and an action manager that no
 * reference owns.
 */
#include "EngineTestSupport.h"

#include "engine/base/GXScheduler.h"
#include "engine/core/GXActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Ref;

namespace
{

// A target that records what it was called with in a shared log.
class Probe : public platform::Object
{
public:
    // Keeps only a pointer to the log, so the log has to outlive the probe.
    Probe(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}

    void update(gxTime dt)
    {
        // Logged before the hook runs, so a hook can already see its own call in the log, and
        // entries it causes come after it.
        log->push_back(name);
        lastDt = dt;
        if (onUpdate)
            onUpdate();
    }
    void tickA(gxTime dt)
    {
        log->push_back(name + ".a");
        // Both timer methods add to the same list. update does not, so args counts timer calls
        // alone.
        args.push_back(dt);
        if (onA)
            onA();
    }
    void tickB(gxTime dt)
    {
        log->push_back(name + ".b");
        args.push_back(dt);
        if (onB)
            onB();
    }

    std::string name;
    std::vector<std::string>* log;
    std::vector<float> args;
    // Negative until the first update, which no tick in these tests would pass.
    float lastDt = -1;
    // Run inside the scheduler's pass. An empty one is skipped.
    std::function<void()> onUpdate, onA, onB;
};

class SchedulerTest : public enginetest::EngineTest
{
protected:
    // The returned reference is the only one at first, so a retain count of 1 later means that the
    // scheduler has let go.
    Ref<Probe> probe(const std::string& name) { return platform::make<Probe>(name, &log); }
    GXScheduler* scheduler() { return GXScheduler::sharedScheduler(); }
    std::vector<std::string> log;
};

// The entries are added out of order on purpose. Lower priorities run first, and equal ones keep
// the order in which they were added: "-5" before "-5'", A before B.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenByOrderAdded)
{
    auto neg = probe("-5"), a = probe("A"), b = probe("B"), pos = probe("3"), neg2 = probe("-5'");
    scheduler()->scheduleUpdateForTarget(pos.get(), 3, false);
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(neg.get(), -5, false);
    scheduler()->scheduleUpdateForTarget(b.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(neg2.get(), -5, false);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"-5", "-5'", "A", "B", "3"}));
}

TEST_F(SchedulerTest, TimerFiresWhenStepsAfterTheFirstReachTheInterval)
{
    auto p = probe("p");
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 1.0f, false);
    for (int i = 0; i < 3; ++i)
        scheduler()->tick(0.4f);
    EXPECT_TRUE(p->args.empty()) << "the first tick only starts the clock: 0, 0.4, 0.8";
    // Elapsed time is now 1.2, the first value to reach 1.0. The callback gets the time that
    // really passed, not the interval.
    scheduler()->tick(0.4f);
    ASSERT_EQ(p->args.size(), 1u);
    EXPECT_FLOAT_EQ(p->args[0], 1.2f);
    // Restarted from 0: 0.4, 0.8, then 1.2 again.
    scheduler()->tick(0.4f);
    scheduler()->tick(0.4f);
    EXPECT_EQ(p->args.size(), 1u);
    scheduler()->tick(0.4f);
    EXPECT_EQ(p->args.size(), 2u);
}

// The first tick starts the clock at 0, which already satisfies an interval of 0. So the timer
// fires at once with 0 and only later ticks pass on their own step.
TEST_F(SchedulerTest, IntervalZeroFiresEveryTickFirstWithZero)
{
    auto p = probe("p");
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.f, false);
    scheduler()->tick(0.25f);
    scheduler()->tick(0.5f);
    EXPECT_EQ(p->args, (std::vector<float>{0.f, 0.5f}));
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfFinishesAndTheNextTimerStillRuns)
{
    auto p = probe("p");
    // Removes the timer whose callback is running. That callback must still finish, and the
    // target's next timer must run in the same tick.
    p->onA = [&] { scheduler()->unscheduleSelector(&Probe::tickA, p.get()); };
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.f, false);
    scheduler()->scheduleSelector(&Probe::tickB, p.get(), 0.f, false);
    scheduler()->tick(0.1f);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"p.a", "p.b", "p.b"}));
}

TEST_F(SchedulerTest, UnschedulingAnEarlierTimerNeitherSkipsNorRepeats)
{
    auto p = probe("p");
    // b removes a, which ran before it in this pass; the timer after b must still run once.
    p->onB = [&] { scheduler()->unscheduleSelector(&Probe::tickA, p.get()); };
    auto q = probe("q");
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.f, false);
    scheduler()->scheduleSelector(&Probe::tickB, p.get(), 0.f, false);
    // Registers update as an ordinary timer, to have a third one behind b. It logs the bare name,
    // hence the final "p".
    scheduler()->scheduleSelector(&Probe::update, p.get(), 0.f, false);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"p.a", "p.b", "p"}));
}

TEST_F(SchedulerTest, UnschedulingTheOnlyTimerInsideItReleasesTheTargetAfterThePass)
{
    bool destroyed = false;
    // Reports its destruction through a flag outside the object, which can still be read when the
    // object is gone.
    struct Watched : Probe
    {
        Watched(std::vector<std::string>* log, bool* flag) : Probe("w", log), flag(flag) {}
        ~Watched() override { *flag = true; }
        bool* flag;
    };
    {
        auto w = platform::make<Watched>(&log, &destroyed);
        // The cast makes the target's type match the class of the member pointer.
        scheduler()->scheduleSelector(&Probe::tickA, static_cast<Probe*>(w.get()), 0.f, false);
        // The hook belongs to the object, so capturing a counted reference would make the object
        // keep itself alive for good. A plain pointer avoids that.
        Watched* raw = w.get();
        w->onA = [this, raw]
        {
            scheduler()->unscheduleSelector(&Probe::tickA, static_cast<Probe*>(raw));
            // The block's own reference is gone by now, so the remaining one is the scheduler's.
            // Without it the object would be destroyed inside its own callback.
            EXPECT_EQ(raw->retainCount(), 1) << "still held by the scheduler while its timer runs";
        };
    }
    EXPECT_FALSE(destroyed);
    scheduler()->tick(0.1f);
    EXPECT_TRUE(destroyed);
    scheduler()->tick(0.1f);
    // Just the one call from the first tick: the timer does not run again.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SchedulerTest, ReschedulingChangesTheIntervalAndKeepsElapsedAndPausedState)
{
    auto p = probe("p");
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 10.f, false);
    // Starts the timer's clock without adding any time.
    scheduler()->tick(0.f);
    scheduler()->tick(0.5f); // elapsed 0.5
    // A second registration of the same method changes the interval of the existing timer and does
    // not add another. The 0.5 already elapsed stays.
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.75f, true);
    scheduler()->tick(0.5f); // elapsed 1.0 >= 0.75, and the paused argument was ignored
    ASSERT_EQ(p->args.size(), 1u);
    EXPECT_FLOAT_EQ(p->args[0], 1.0f);
}

TEST_F(SchedulerTest, TimeScaleScalesUpdatesAndTimers)
{
    auto p = probe("p");
    // Steps are halved before anyone sees them: 0.4 arrives as 0.2, and timers count the scaled
    // time.
    scheduler()->setTimeScale(0.5f);
    scheduler()->scheduleUpdateForTarget(p.get(), 0, false);
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.5f, false);
    // Updates get this step right away, but for the timer it only starts the clock.
    scheduler()->tick(0.4f);
    EXPECT_FLOAT_EQ(p->lastDt, 0.2f);
    scheduler()->tick(0.4f); // elapsed 0.2
    scheduler()->tick(0.4f); // 0.4
    EXPECT_TRUE(p->args.empty());
    scheduler()->tick(0.4f); // 0.6
    ASSERT_EQ(p->args.size(), 1u);
    // 0.2 + 0.2 + 0.2, the first sum to reach 0.5.
    EXPECT_FLOAT_EQ(p->args[0], 0.6f);
}

TEST_F(SchedulerTest, PausedTargetIsSkippedAndItsTimersDoNotAdvance)
{
    auto p = probe("p");
    scheduler()->scheduleUpdateForTarget(p.get(), 0, false);
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 1.f, false);
    scheduler()->tick(0.f); // starts the timer's clock
    scheduler()->pauseTarget(p.get());
    for (int i = 0; i < 5; ++i)
        scheduler()->tick(0.5f);
    // The single entry comes from the tick before the pause. Five more ticks have added nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"p"}));
    scheduler()->resumeTarget(p.get());
    scheduler()->tick(0.5f);
    EXPECT_TRUE(p->args.empty()) << "elapsed stood still while paused";
    // Elapsed is 0.5 after the tick above and reaches 1.0 here. Had the pause counted, the timer
    // would have fired earlier.
    scheduler()->tick(0.5f);
    EXPECT_EQ(p->args.size(), 1u);
}

TEST_F(SchedulerTest, TimersRegisteredPausedWaitForResume)
{
    auto p = probe("p");
    scheduler()->scheduleSelector(&Probe::tickA, p.get(), 0.f, true);
    scheduler()->scheduleUpdateForTarget(p.get(), 0, true);
    scheduler()->tick(0.1f);
    EXPECT_TRUE(log.empty());
    scheduler()->resumeTarget(p.get());
    scheduler()->tick(0.1f);
    // One resume releases both entries, and the update runs before the timer although it was
    // registered second.
    EXPECT_EQ(log, (std::vector<std::string>{"p", "p.a"}));
}

// The pass has already taken the link to the next entry when a callback removes that entry: it
// must be skipped, never reached through freed memory (the sanitizer build checks the latter).
TEST_F(SchedulerTest, UpdatePassSurvivesACallbackThatRemovesTheNextEntry)
{
    auto a = probe("A"), b = probe("B"), c = probe("C");
    bool bDestroyed = false;
    struct Watched : Probe
    {
        Watched(std::vector<std::string>* log, bool* flag) : Probe("B", log), flag(flag) {}
        ~Watched() override { *flag = true; }
        bool* flag;
    };
    {
        auto w = platform::make<Watched>(&log, &bDestroyed);
        scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
        scheduler()->scheduleUpdateForTarget(static_cast<Probe*>(w.get()), 0, false);
        scheduler()->scheduleUpdateForTarget(c.get(), 0, false);
        Probe* raw = w.get();
        a->onUpdate = [this, raw] { scheduler()->unscheduleUpdateForTarget(raw); };
    }
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(bDestroyed) << "released once the pass is over";
    log.clear();
    // The hook still holds a plain pointer to the destroyed object, so it must not run again.
    a->onUpdate = nullptr;
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C"}));
}

TEST_F(SchedulerTest, UpdatesCanRemoveThemselvesAndEverythingDuringThePass)
{
    auto a = probe("A"), b = probe("B"), c = probe("C");
    scheduler()->scheduleUpdateForTarget(a.get(), -1, false);
    scheduler()->scheduleUpdateForTarget(b.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(c.get(), 1, false);
    scheduler()->scheduleSelector(&Probe::tickA, c.get(), 0.f, false);
    // Clears everything from the middle of the pass. A has already run, C's update and C's timer
    // are still to come, and neither may be called.
    b->onUpdate = [&] { scheduler()->unscheduleAllSelectors(); };
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    log.clear();
    scheduler()->tick(0.1f);
    EXPECT_TRUE(log.empty());
    // The test's own reference is the last one, so the scheduler has dropped the entries it
    // removed during the pass.
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(c->retainCount(), 1);
}

TEST_F(SchedulerTest, EntryAddedDuringThePassInALaterListRunsInTheSameTick)
{
    auto a = probe("A"), late = probe("late"), after = probe("after");
    scheduler()->scheduleUpdateForTarget(a.get(), -1, false);
    scheduler()->scheduleUpdateForTarget(after.get(), 0, false);
    // Priority 5 belongs to a list walked after those for negative and zero priorities, so an
    // entry added from priority -1 is still reached in this tick.
    a->onUpdate = [&] { scheduler()->scheduleUpdateForTarget(late.get(), 5, false); };
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "after", "late"}));
}

TEST_F(SchedulerTest, TimerAddedToANewTargetDuringThePassRunsInTheSamePass)
{
    auto a = probe("A"), b = probe("B");
    a->onA = [&]
    {
        // Adds b once only: on the first call the log holds just "A.a" and b has not run.
        if (b->args.empty() && log.size() == 1)
            scheduler()->scheduleSelector(&Probe::tickB, b.get(), 0.f, false);
    };
    scheduler()->scheduleSelector(&Probe::tickA, a.get(), 0.f, false);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A.a", "B.b"}));
}

TEST_F(SchedulerTest, UnscheduleAllForTargetInsideItsTimerKeepsThePassSound)
{
    auto a = probe("A"), b = probe("B");
    // Takes away a's update, the running timer and the one after it at once. The pass has to skip
    // the second timer and still move on to b.
    a->onA = [&] { scheduler()->unscheduleAllSelectorsForTarget(a.get()); };
    scheduler()->scheduleSelector(&Probe::tickA, a.get(), 0.f, false);
    scheduler()->scheduleSelector(&Probe::tickB, a.get(), 0.f, false);
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleSelector(&Probe::tickA, b.get(), 0.f, false);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A.a", "B.a"}));
    EXPECT_EQ(a->retainCount(), 1);
}

TEST_F(SchedulerTest, ASecondUpdateEntryForATargetIsIgnored)
{
    auto a = probe("A"), b = probe("B");
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(b.get(), 0, false);
    // The first entry wins, with its priority: had the 5 been taken over, A would run after B.
    scheduler()->scheduleUpdateForTarget(a.get(), 5, false);
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    scheduler()->unscheduleUpdateForTarget(a.get());
    // One call undoes the registration completely, so the ignored second one has left no extra
    // reference.
    EXPECT_EQ(a->retainCount(), 1);
    log.clear();
    scheduler()->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

TEST_F(SchedulerTest, PurgeReleasesEveryTarget)
{
    auto a = probe("A");
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleSelector(&Probe::tickA, a.get(), 1.f, false);
    // The test's own reference, one for the update entry and one for the timers.
    EXPECT_EQ(a->retainCount(), 3);
    GXScheduler::purgeSharedScheduler();
    EXPECT_EQ(a->retainCount(), 1);
}

// Calls for targets that were never registered, or for null, do nothing. In particular they must
// not create an entry that would hold the target.
TEST_F(SchedulerTest, UnknownAndNilTargetsAreIgnored)
{
    auto a = probe("A");
    scheduler()->unscheduleSelector(&Probe::tickA, a.get());
    scheduler()->unscheduleUpdateForTarget(a.get());
    scheduler()->unscheduleAllSelectorsForTarget(nullptr);
    scheduler()->pauseTarget(a.get());
    scheduler()->resumeTarget(nullptr);
    scheduler()->tick(0.1f);
    EXPECT_EQ(a->retainCount(), 1);
}

} // namespace

namespace
{

// A scheduler and an action manager that no Ref owns (on the stack, as tests and embedders make
// them) run a frame and are still there afterwards: keeping themselves alive through the frame
// must not delete them at its end.
TEST_F(SchedulerTest, ASchedulerAndAnActionManagerOnTheStackSurviveTheirFrame)
{
    // Its retain count starts at 0, so a retain and release pair around the frame goes to 1 and
    // back to 0, where a counted object would normally be deleted.
    GXScheduler onStack;
    auto a = probe("A");
    onStack.scheduleUpdateForTarget(a.get(), 0, false);
    onStack.tick(0.1f);
    onStack.tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(onStack.retainCount(), 0);
    // Lets go of the probe explicitly, while both the scheduler and the probe still exist.
    onStack.unscheduleAllSelectors();

    GXActionManager manager;
    // Holds no actions: the point is that the manager survives its own update, and the second call
    // would touch freed memory otherwise.
    manager.update(0.1f);
    manager.update(0.1f);
    EXPECT_EQ(manager.retainCount(), 0);
}

} // namespace
