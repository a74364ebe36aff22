#include "platform/foundation/Thread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

// A one-time gate between threads.
class Gate
{
public:
    void open()
    {
        std::lock_guard lock(m_m);
        m_open = true;
        m_cv.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_m);
        m_cv.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_open = false;
};

} // namespace

TEST(ThreadTest, StartRunsTheBodyOnANewThreadAndJoinWaitsForIt)
{
    std::thread::id bodyId;
    Thread* seenCurrent = nullptr;
    bool bodyIsMain = true;
    auto t = make<Thread>(
        [&]
        {
            bodyId = std::this_thread::get_id();
            seenCurrent = Thread::current();
            bodyIsMain = Thread::isMainThread();
        },
        "worker");
    EXPECT_FALSE(t->isFinished());
    t->start();
    t->join();
    EXPECT_TRUE(t->isFinished());
    EXPECT_FALSE(t->isExecuting());
    EXPECT_NE(bodyId, std::this_thread::get_id());
    EXPECT_EQ(seenCurrent, t.get());
    EXPECT_FALSE(bodyIsMain);
    EXPECT_EQ(Thread::current(), nullptr);
    EXPECT_EQ(t->name(), "worker");
}

// Set when the thread's own thread-local objects are destroyed, the last thing a system thread does.
std::atomic<bool> g_threadLocalsGone{false};
struct ThreadLocalWatch
{
    ~ThreadLocalWatch() { g_threadLocalsGone.store(true); }
};

TEST(ThreadTest, JoinWaitsForTheSystemThreadItselfWhileTheObjectLivesOn)
{
    g_threadLocalsGone.store(false);
    auto thread = platform::make<platform::Thread>(
        []
        {
            static thread_local ThreadLocalWatch watch;
            (void)&watch;
        },
        "joined");
    platform::Ref<platform::Thread> other = thread; // someone else keeps the object
    thread->start();
    thread->join();
    EXPECT_TRUE(g_threadLocalsGone.load()) << "join returned before the system thread ended";
    thread->join(); // a second join returns at once
    EXPECT_TRUE(thread->isFinished());
}

TEST(ThreadTest, CancelIsSeenByAPollingBody)
{
    Gate running;
    std::atomic<int> loops{0};
    auto t = Thread::detachNew(
        [&]
        {
            running.open();
            bdtest::yieldUntil(
                [&]
                {
                    ++loops;
                    return Thread::current()->isCancelled();
                });
        });
    running.wait();
    EXPECT_TRUE(t->isExecuting());
    EXPECT_FALSE(t->isCancelled());
    t->cancel();
    EXPECT_TRUE(t->isCancelled());
    t->join();
    EXPECT_TRUE(t->isFinished());
}

TEST(ThreadTest, CancelStopsItsRunLoop)
{
    Gate running;
    RunLoop::RunResult result{};
    auto t = make<Thread>(
        [&]
        {
            running.open();
            // Nothing registered, no limit to speak of: only cancel() can end this run.
            result = RunLoop::current().runMode(kDefaultRunLoopMode, 1e9);
        });
    t->start();
    running.wait();
    t->cancel();
    t->join();
    EXPECT_EQ(result, RunLoop::RunResult::Stopped);
}

TEST(ThreadTest, JoinWithoutStartAndFromTheThreadItselfReturn)
{
    auto never = make<Thread>([] {});
    never->join();
    auto self = make<Thread>([&] { Thread::current()->join(); });
    self->start();
    self->join();
    EXPECT_TRUE(self->isFinished());
}

TEST(ThreadTest, DetachedThreadKeepsItselfAliveUntilItsBodyReturns)
{
    Gate release, done;
    Thread* raw = nullptr;
    {
        Ref<Thread> t = Thread::detachNew(
            [&]
            {
                release.wait();
                raw = Thread::current();
                done.open();
            });
    }
    release.open();
    done.wait();
    EXPECT_NE(raw, nullptr);
}

// A thread-local whose clean-up is slow, as a thread's last steps after its body can be.
struct SlowCleanUp
{
    std::string path;
    Gate* started = nullptr;
    ~SlowCleanUp()
    {
        if (path.empty())
            return;
        started->open(); // the thread's object is gone by now: thread-locals go last
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ofstream(path) << "cleaned up";
    }
};
thread_local SlowCleanUp t_slowCleanUp;

TEST(ThreadExitTest, AThreadWhoseObjectEndedOnItselfFinishesBeforeTheProcessExits)
{
    // The child runs this test again from its start: it finds the parent's file by the environment.
    std::optional<bdtest::TempDir> dir;
    std::string path;
    if (const char* inherited = std::getenv("BD_THREAD_EXIT_MARK"))
        path = inherited;
    else
    {
        dir.emplace();
        path = dir->file("mark");
        ::setenv("BD_THREAD_EXIT_MARK", path.c_str(), 1);
    }
    // In a child process: a detached thread ends (its object goes away on the thread itself), then
    // the process exits while the thread's clean-up still runs. The exit waits for it. The child
    // starts afresh rather than as a fork of this threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Gate cleaningUp;
            Thread::detachNew(
                [&]
                {
                    t_slowCleanUp.path = path;
                    t_slowCleanUp.started = &cleaningUp;
                });
            cleaningUp.wait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("BD_THREAD_EXIT_MARK");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "cleaned up");
}

class ServingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { worker->start(); }
    void TearDown() override
    {
        worker->cancel();
        worker->join();
    }
    // No body: the thread serves its run loop until cancelled.
    Ref<Thread> worker = make<Thread>(nullptr, "serving");
};

TEST_F(ServingThreadTest, PerformRunsOnThatThreadInOrder)
{
    std::vector<int> seen;
    std::vector<Thread*> on;
    for (int i = 0; i < 20; ++i)
        worker->perform(
            [&, i]
            {
                seen.push_back(i);
                on.push_back(Thread::current());
            },
            false);
    worker->perform([] {}, true); // everything before it has run
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(seen[i], i);
        EXPECT_EQ(on[i], worker.get());
    }
}

TEST_F(ServingThreadTest, WaitingPerformFromTheThreadItselfRunsInline)
{
    std::vector<std::string> order;
    worker->perform(
        [&]
        {
            worker->perform([&] { order.push_back("inner"); }, true);
            order.push_back("after");
        },
        true);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "after"}));
}

TEST_F(ServingThreadTest, NotWaitingPerformFromTheThreadItselfIsQueued)
{
    std::vector<std::string> order;
    Gate done;
    worker->perform(
        [&]
        {
            worker->perform(
                [&]
                {
                    order.push_back("inner");
                    done.open();
                },
                false);
            order.push_back("after");
        },
        false);
    done.wait();
    EXPECT_EQ(order, (std::vector<std::string>{"after", "inner"}));
}

TEST_F(ServingThreadTest, RunLoopIsTheThreadsOwn)
{
    RunLoop* inside = nullptr;
    worker->perform([&] { inside = &RunLoop::current(); }, true);
    EXPECT_EQ(inside, &worker->runLoop());
    EXPECT_NE(inside, &RunLoop::current());
}

TEST_F(ServingThreadTest, ServesTimersUnderAVirtualClock)
{
    // The clock goes in before the thread waits on it, so restart the worker under it.
    worker->cancel();
    worker->join();
    ScopedVirtualClock vc;
    worker = make<Thread>(nullptr, "serving");
    worker->start();
    Gate fired;
    std::atomic<int> count{0};
    Ref<Timer> timer;
    worker->perform(
        [&]
        {
            timer = Timer::scheduledTimer(2.0, false,
                                          [&](Timer&)
                                          {
                                              ++count;
                                              fired.open();
                                          });
        },
        true);
    vc->advance(2.0);
    fired.wait();
    EXPECT_EQ(count, 1);
    worker->cancel();
    worker->join();
}

TEST_F(ServingThreadTest, WaitingPerformsFromSeveralThreadsAllRunInOrderPerCaller)
{
    constexpr int kCallers = 4, kCalls = 100;
    std::vector<std::vector<int>> seen(kCallers); // touched only on the worker
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back(
            [&, c]
            {
                for (int i = 0; i < kCalls; ++i)
                    worker->perform([&, c, i] { seen[c].push_back(i); }, i % 3 == 0);
                worker->perform([] {}, true);
            });
    for (auto& t : callers)
        t.join();
    for (int c = 0; c < kCallers; ++c)
    {
        ASSERT_EQ(seen[c].size(), static_cast<std::size_t>(kCalls));
        for (int i = 0; i < kCalls; ++i)
            ASSERT_EQ(seen[c][i], i);
    }
}

TEST(ThreadPerformTest, PerformOnAFinishedThreadIsDroppedEvenWhenWaiting)
{
    auto t = make<Thread>([] {});
    t->start();
    t->join();
    bool ran = false;
    t->perform([&] { ran = true; }, true);
    t->perform([&] { ran = true; }, false);
    EXPECT_FALSE(ran);
}

TEST(ThreadPerformTest, WaiterIsReleasedWhenTheThreadEndsWithoutRunningTheCall)
{
    Gate posted;
    auto t = make<Thread>([&] { posted.wait(); }); // never runs its loop
    t->start();
    t->runLoop(); // made
    std::atomic<bool> returned{false};
    bool ran = false;
    std::thread caller(
        [&]
        {
            t->perform([&] { ran = true; }, true);
            returned = true;
        });
    // Whether the call is queued before the thread ends (then dropped with the queue) or after
    // (then refused at once), the caller must come back without it having run.
    posted.open();
    caller.join();
    t->join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
}
