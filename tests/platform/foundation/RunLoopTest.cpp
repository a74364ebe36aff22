/*
 * Drives the run loop of the thread that runs the tests. Tests queue work with perform or
 * addFileSource, run it with runMode, where a limit of 0 means one pass without waiting, then
 * check the result code and what the callbacks recorded. Where a run has to wait, another thread
 * posts, stops, writes or advances the virtual clock to end it. The fixture's tests share one
 * loop, so whatever stays registered or queued would reach the next test.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;

// Counting allocations of one thread, for the idle-pass test. Left out under the sanitizers, which
// bring their own operator new.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define BD_COUNT_ALLOCATIONS 1
namespace
{
thread_local bool t_countAllocations = false;
thread_local std::size_t t_allocations = 0;
} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global operator new for the whole test program. A size of 0 is asked for as 1,
// because malloc(0) may return null and new must return a pointer or throw. The default array form
// calls this one, so arrays are counted too.
void* operator new(std::size_t n)
{
    if (t_countAllocations)
        ++t_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete are replaced to give
// it back with free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace
{

constexpr std::string_view kPrivate = "TestPrivateRunLoopMode";

// Runs the current loop in mode until pred holds, for at most limit real seconds.
template <class Pred>
bool runUntil(Pred pred, std::string_view mode = kDefaultRunLoopMode, double limit = 10.0)
{
    // Measured on the steady clock, so a virtual clock set by a test cannot freeze the limit.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        RunLoop::current().runMode(mode, 0.05, true);
    }
    return true;
}

// A pipe with its read end in fds[0] and its write end in fds[1]. The destructor closes both, so a
// test that closes an end itself must set that entry to -1, or the same number would be closed
// twice.
struct Pipe
{
    int fds[2]{-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void put(char c) { ASSERT_EQ(::write(fds[1], &c, 1), 1); }
    // Blocks while the pipe is empty, so call it only once a byte has been written.
    char get()
    {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        return c;
    }
};

class RunLoopTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Leave nothing queued for the next test.
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
        // A call posted for a private mode stays queued until that mode runs, so each mode needs a
        // pass of its own.
        RunLoop::current().runMode(kPrivate, 0);
    }
    RunLoop& loop = RunLoop::current();
};

} // namespace

TEST_F(RunLoopTest, TheTestThreadIsTheMainThread)
{
    EXPECT_TRUE(RunLoop::isMainThread());
    EXPECT_EQ(&RunLoop::main(), &RunLoop::current());
    RunLoop* other = nullptr;
    bool otherIsMain = true;
    std::thread(
        [&]
        {
            other = &RunLoop::current();
            otherIsMain = RunLoop::isMainThread();
        })
        .join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_NE(other, &RunLoop::main());
}

TEST_F(RunLoopTest, PostedCallsRunOnceInOrder)
{
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        loop.perform([&seen, i] { seen.push_back(i); });
    // Without the return after a handled source, one pass runs all five calls and then reports
    // that the limit of 0 is up, not that it handled something.
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0), RunLoop::RunResult::TimedOut);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(RunLoopTest, OnePassWithNothingRegisteredIsFinished)
{
    EXPECT_EQ(loop.runMode("EmptyMode", 0), RunLoop::RunResult::Finished);
}

TEST_F(RunLoopTest, CallPostedDuringAPassRunsInTheNextPass)
{
    int second = 0;
    // The outer call queues the inner one in mid-pass. The pass takes only what was queued when it
    // began, so a call that posts itself again cannot keep it going forever.
    loop.perform([&] { loop.perform([&] { ++second; }); });
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(second, 0);
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(RunLoopTest, PostsInAPrivateModeWaitForThatMode)
{
    std::vector<std::string> seen;
    loop.perform([&] { seen.push_back("private"); }, kPrivate);
    loop.perform([&] { seen.push_back("default"); }, kDefaultRunLoopMode);
    loop.perform([&] { seen.push_back("common"); });
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"default", "common"}));
    loop.runMode(kPrivate, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"default", "common", "private"}));
}

TEST_F(RunLoopTest, ReturnAfterSourceHandledRunsOneCall)
{
    int n = 0;
    loop.perform([&] { ++n; });
    loop.perform([&] { ++n; });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0, true), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0, true), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(n, 2);
}

TEST_F(RunLoopTest, NestedRunInAnotherModeHandlesOnlyThatMode)
{
    std::vector<std::string> seen;
    loop.perform(
        [&]
        {
            seen.push_back("outer:" + loop.currentMode());
            // Queued after the outer pass began, so it waits for the next pass, while
            // default-second, queued before the run, still belongs to this one.
            loop.perform([&] { seen.push_back("default-later"); }, kDefaultRunLoopMode);
            loop.perform([&] { seen.push_back("private:" + loop.currentMode()); }, kPrivate);
            loop.runMode(kPrivate, 0);
            seen.push_back("back:" + loop.currentMode());
        });
    loop.perform([&] { seen.push_back("default-second"); }, kDefaultRunLoopMode);
    EXPECT_EQ(loop.currentMode(), "");
    loop.runMode(kDefaultRunLoopMode, 0);
    std::vector<std::string> expected{"outer:" + std::string(kDefaultRunLoopMode),
                                      "private:" + std::string(kPrivate),
                                      "back:" + std::string(kDefaultRunLoopMode), "default-second"};
    EXPECT_EQ(seen, expected);
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(seen.back(), "default-later");
    EXPECT_EQ(loop.currentMode(), "");
}

TEST_F(RunLoopTest, NestedRunInTheSameModeKeepsPostOrder)
{
    std::vector<int> seen;
    loop.perform(
        [&]
        {
            seen.push_back(1);
            // The nested pass runs 2 and 3 while the first call is still on the stack. The outer
            // pass must then find them gone and not run them again.
            loop.runMode(kDefaultRunLoopMode, 0);
        });
    loop.perform([&] { seen.push_back(2); });
    loop.perform([&] { seen.push_back(3); });
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, StopEndsTheRunAndLeavesTheRestQueued)
{
    int after = 0;
    loop.perform([&] { loop.stop(); });
    loop.perform([&] { ++after; });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 100), RunLoop::RunResult::Stopped);
    EXPECT_EQ(after, 0);
    // The stop was used up by the first run, so this one makes its pass and runs the call left
    // behind.
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0), RunLoop::RunResult::TimedOut);
    EXPECT_EQ(after, 1);
}

TEST_F(RunLoopTest, StopBeforeRunStopsTheNextRun)
{
    // A stop made while no run is active is remembered and ends one later run, long before its
    // limit of 100.
    loop.stop();
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 100), RunLoop::RunResult::Stopped);
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0), RunLoop::RunResult::Finished);
}

TEST_F(RunLoopTest, StopFromAnotherThreadWakesAWaitingRun)
{
    // The stop may land before the wait or during it. Both end the run, since an early stop is
    // kept for the next one, and the limit of 1e6 seconds is far too long to do so.
    std::thread t([&] { loop.stop(); });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 1e6), RunLoop::RunResult::Stopped);
    t.join();
}

TEST_F(RunLoopTest, RunStopsOnStop)
{
    int n = 0;
    loop.perform([&] { ++n; });
    loop.perform([&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(n, 1);
}

TEST_F(RunLoopTest, PostsFromSeveralThreadsAllArriveInOrderPerPoster)
{
    constexpr int kThreads = 6, kPosts = 400;
    // Filled only by the posted calls, which run on the loop's thread, so the vectors need no
    // lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPosts; ++i)
                    loop.perform(
                        [&, t, i]
                        {
                            seen[t].push_back(i);
                            ++total;
                        });
            });
    // An EXPECT, so that a time-out still reaches the joins: destroying a std::thread that is
    // still joinable ends the program. The goal is 6 * 400 = 2400 calls.
    EXPECT_TRUE(runUntil([&] { return total == kThreads * kPosts; }));
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(seen[t][i], i) << "poster " << t;
    }
}

TEST_F(RunLoopTest, WaitingRunUnderVirtualClockWakesForAPostNotForTime)
{
    ScopedVirtualClock vc;
    std::atomic<bool> ran{false};
    std::thread t([&] { loop.perform([&] { ran = true; }); });
    // Nothing advances the virtual clock here, so the limit of 5 is not reached and only the post
    // can end the wait.
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 5, true), RunLoop::RunResult::HandledSource);
    EXPECT_TRUE(ran);
    t.join();
}

TEST_F(RunLoopTest, RunLimitIsInVirtualTime)
{
    ScopedVirtualClock vc;
    std::thread t;
    // Started from inside the run, so the advance comes after the limit was set.
    loop.perform([&] { t = std::thread([&] { vc->advance(5.0); }); });
    // The advance of 5.0 takes the clock exactly to the limit, and it must also wake the waiting
    // run.
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 5.0), RunLoop::RunResult::TimedOut);
    t.join();
    EXPECT_GE(platform::clock().now(), 1005.0);
}

TEST_F(RunLoopTest, FileSourceReportsReadableInItsModes)
{
    Pipe p;
    std::vector<char> got;
    auto id = loop.addFileSource(
        p.fds[0], RunLoop::Readable,
        [&](unsigned ready)
        {
            EXPECT_EQ(ready, RunLoop::Readable);
            got.push_back(p.get());
        },
        kPrivate);
    p.put('a');
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(loop.runMode(kPrivate, 0, true), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(got, std::vector<char>{'a'});
    loop.runMode(kPrivate, 0);
    EXPECT_EQ(got.size(), 1u); // nothing more to read
    loop.removeSource(id);
    p.put('b');
    // With its only source removed the mode has nothing registered, so the run is Finished
    // although a byte is still in the pipe.
    EXPECT_EQ(loop.runMode(kPrivate, 0), RunLoop::RunResult::Finished);
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(RunLoopTest, FileSourceWakesAWaitingRun)
{
    ScopedVirtualClock vc;
    Pipe p;
    int hits = 0;
    auto id = loop.addFileSource(p.fds[0], RunLoop::Readable,
                                 [&](unsigned)
                                 {
                                     p.get();
                                     ++hits;
                                 });
    std::thread t([&] { p.put('x'); });
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 10, true), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(hits, 1);
    t.join();
    loop.removeSource(id);
}

TEST_F(RunLoopTest, SourceCallbackMayRemoveItselfAndOthers)
{
    Pipe a, b;
    int hitsA = 0, hitsB = 0;
    // Declared ahead of both callbacks because the first captures them by reference; idB gets its
    // value only after that callback is made.
    RunLoop::SourceId idA = 0, idB = 0;
    idA = loop.addFileSource(a.fds[0], RunLoop::Readable,
                             [&](unsigned)
                             {
                                 ++hitsA;
                                 loop.removeSource(idA);
                                 loop.removeSource(idB);
                             });
    idB = loop.addFileSource(b.fds[0], RunLoop::Readable, [&](unsigned) { ++hitsB; });
    a.put('1');
    b.put('2');
    // Both pipes are readable before the first pass, so B must be skipped even if it was found
    // ready together with A. A's byte is not read, so the second pass would call A again if it
    // were still registered.
    loop.runMode(kDefaultRunLoopMode, 0);
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(hitsA, 1);
    EXPECT_EQ(hitsB, 0);
}

TEST_F(RunLoopTest, WritableAndHangUpAreReported)
{
    Pipe p;
    unsigned readyW = 0, readyR = 0;
    auto w = loop.addFileSource(p.fds[1], RunLoop::Writable, [&](unsigned r) { readyW = r; });
    auto r = loop.addFileSource(p.fds[0], RunLoop::Readable, [&](unsigned r) { readyR = r; });
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(readyW, RunLoop::Writable);
    EXPECT_EQ(readyR, 0u);
    // Removed before the close, so that the loop does not go on watching a closed descriptor.
    loop.removeSource(w);
    ::close(p.fds[1]);
    p.fds[1] = -1;
    loop.runMode(kDefaultRunLoopMode, 0); // end of file reads as readable
    EXPECT_EQ(readyR, RunLoop::Readable);
    loop.removeSource(r);
}

TEST_F(RunLoopTest, SourceOfAClosedDescriptorIsDroppedNotSpun)
{
    LogCapture capture;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int hits = 0;
    loop.addFileSource(fds[0], RunLoop::Readable, [&](unsigned) { ++hits; });
    ::close(fds[0]);
    ::close(fds[1]);
    loop.runMode(kDefaultRunLoopMode, 0);
    EXPECT_TRUE(capture.contains("is not open"));
    // Finished, not TimedOut, shows that the dead source is no longer registered.
    EXPECT_EQ(loop.runMode(kDefaultRunLoopMode, 0), RunLoop::RunResult::Finished);
    EXPECT_EQ(hits, 0);
}

TEST_F(RunLoopTest, IdlePassesDoNotAllocate)
{
#ifndef BD_COUNT_ALLOCATIONS
    GTEST_SKIP() << "not applicable: allocation counting is off under the sanitizers";
#else
    // Neither the source nor the timer comes due, as no byte is written and the interval is 1000.
    // They give the idle passes something to check.
    Pipe p;
    auto id = loop.addFileSource(p.fds[0], RunLoop::Readable, [](unsigned) {});
    auto timer = Timer::timer(1000, true, [](Timer&) {});
    loop.addTimer(timer, kDefaultRunLoopMode);
    loop.perform([&] { loop.runMode(kPrivate, 0); }); // warm up the nested level too
    loop.runMode(kDefaultRunLoopMode, 0);
    loop.runMode(kPrivate, 0); // a longer mode name grows the stack's string once
    t_allocations = 0;
    t_countAllocations = true;
    for (int i = 0; i < 100; ++i)
    {
        loop.runMode(kDefaultRunLoopMode, 0);
        loop.runMode(kPrivate, 0);
    }
    t_countAllocations = false;
    EXPECT_EQ(t_allocations, 0u);
    timer->invalidate();
    loop.removeSource(id);
#endif
}

// A handle kept after the loop's thread has ended: posts and timers through it are dropped and
// logged, never run on freed memory, and whatever they captured is released.
TEST(RunLoopHandleTest, PostsToALoopWhoseThreadHasEndedAreDroppedAndLogged)
{
    RunLoopHandle handle;
    // The thread is joined within this statement, so it has ended before the handle is used.
    std::thread([&] { handle = RunLoop::current().handle(); }).join();
    // A handle that once named a loop still tests true; isAlive tells whether that loop is still
    // there.
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle.isAlive());
    EXPECT_FALSE(handle.isCurrent());

    LogCapture log;
    auto captured = std::make_shared<int>(1);
    std::weak_ptr<int> weak = captured;
    bool ran = false;
    EXPECT_FALSE(handle.perform([&ran, captured] { ran = true; }));
    // Gives up the test's own reference, so the weak pointer expires only if the refused call was
    // destroyed along with its copy.
    captured.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("the run loop posted to has gone"));

    EXPECT_FALSE(handle.addTimer(Timer::timer(0, false, [&](Timer&) { ran = true; })));
    EXPECT_TRUE(log.contains("the timer is not scheduled"));
    handle.wakeUp(); // harmless
}

TEST(RunLoopHandleTest, ALiveLoopTakesPostsAndHandlesNameTheirLoop)
{
    RunLoopHandle here = RunLoop::current().handle();
    EXPECT_TRUE(here.isAlive());
    EXPECT_TRUE(here.isCurrent());
    EXPECT_TRUE(here.refersTo(RunLoop::current()));
    EXPECT_EQ(here, RunLoop::current().handle());
    EXPECT_FALSE(RunLoopHandle().isAlive());
    EXPECT_FALSE(RunLoopHandle().perform([] {}));

    int ran = 0;
    EXPECT_TRUE(here.perform([&] { ++ran; }));
    RunLoop::current().runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(ran, 1);

    // From another thread, to this one.
    std::thread([&] { EXPECT_TRUE(here.perform([&] { ++ran; })); }).join();
    // The poster was joined above, so its call is already queued and one pass without waiting is
    // enough.
    RunLoop::current().runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(ran, 2);
}
