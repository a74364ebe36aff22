#include "platform/foundation/Thread.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>

namespace platform
{

namespace detail
{
std::shared_ptr<RunLoop> currentRunLoopShared();
void closeRunLoop(RunLoop& loop);
void performOn(RunLoop& loop, std::function<void()> fn, bool wait, std::string_view mode);
} // namespace detail

namespace
{
thread_local Thread* t_thread = nullptr;

// Threads whose object went away on the thread itself cannot join themselves. Instead of being
// detached, each is joined by the next one to end this way, and the last by the process's exit, so
// no thread of ours is still winding down while the process exits. The thread handed over is past
// its body and its object: only its thread-local clean-up remains, which takes none of our locks.
class EndedThreads
{
public:
    static EndedThreads& shared()
    {
        // Never destroyed: threads may still hand themselves over while statics are torn down.
        static EndedThreads* threads = []
        {
            auto* made = new EndedThreads;
            std::atexit([] { shared().joinLast(); });
            return made;
        }();
        return *threads;
    }

    void handOver(std::thread thread)
    {
        std::thread previous;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed)
            {
                thread.detach();
                return;
            }
            previous = std::exchange(m_last, std::move(thread));
        }
        if (previous.joinable())
            previous.join();
    }

private:
    void joinLast()
    {
        std::thread last;
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            last = std::move(m_last);
        }
        if (last.joinable() && last.get_id() != std::this_thread::get_id())
            last.join();
        else if (last.joinable())
            last.detach();
    }

    std::mutex m_mutex;
    std::thread m_last;
    bool m_closed = false;
};
} // namespace

struct Thread::Impl
{
    std::function<void()> body;
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    std::shared_ptr<RunLoop> loop; // kept for the Thread's lifetime so runLoop() stays valid
    bool started = false;
    bool loopReady = false;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> executing{false};
    std::atomic<bool> finished{false};
};

Thread::Thread(std::function<void()> body, std::string name)
    : m_impl(std::make_unique<Impl>()), m_name(std::move(name))
{
    m_impl->body = std::move(body);
}

Thread::~Thread()
{
    if (m_impl->thread.joinable())
    {
        if (m_impl->thread.get_id() == std::this_thread::get_id())
            EndedThreads::shared().handOver(
                std::move(m_impl->thread)); // the last reference went away on the thread itself
        else
            m_impl->thread.join();
    }
}

Ref<Thread> Thread::detachNew(std::function<void()> body, std::string name)
{
    Ref<Thread> t = make<Thread>(std::move(body), std::move(name));
    t->start();
    return t;
}

void Thread::start()
{
    // The system thread is made under the lock, so a join() that sees it started also sees it.
    std::lock_guard lock(m_impl->m);
    if (m_impl->started)
        return;
    m_impl->started = true;
    // A thread made with make<>() keeps itself alive while its body runs.
    Ref<Thread> keep = retainIfOwned(this);
    m_impl->thread = std::thread(
        [this, keep = std::move(keep)]() mutable
        {
            if (!m_name.empty())
                pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
            t_thread = this;
            {
                std::lock_guard lock(m_impl->m);
                m_impl->loop = detail::currentRunLoopShared();
                m_impl->loopReady = true;
            }
            m_impl->cv.notify_all();
            m_impl->executing.store(true);
            try
            {
                if (m_impl->body)
                {
                    m_impl->body();
                }
                else
                {
                    // Without a body the thread serves its run loop until cancelled.
                    while (!isCancelled())
                        RunLoop::current().runMode(kDefaultRunLoopMode, 1e9);
                }
            }
            catch (const std::exception& e)
            {
                logf("Thread %s: uncaught exception: %s", m_name.c_str(), e.what());
            }
            catch (...)
            {
                logf("Thread %s: uncaught exception", m_name.c_str());
            }
            m_impl->executing.store(false);
            detail::closeRunLoop(*m_impl->loop);
            // The body's captures go outside the thread's lock: they may be the last hold on an
            // object whose destructor takes locks of its own.
            std::function<void()> body;
            {
                std::lock_guard lock(m_impl->m);
                m_impl->finished.store(true);
                body.swap(m_impl->body);
            }
            body = nullptr;
            m_impl->cv.notify_all();
            t_thread = nullptr;
            keep.reset(); // may destroy this Thread; nothing of it is used after
        });
}

void Thread::cancel()
{
    m_impl->cancelled.store(true);
    std::lock_guard lock(m_impl->m);
    if (m_impl->loop)
        m_impl->loop->stop();
}

bool Thread::isCancelled() const
{
    return m_impl->cancelled.load();
}

bool Thread::isExecuting() const
{
    return m_impl->executing.load();
}

bool Thread::isFinished() const
{
    return m_impl->finished.load();
}

void Thread::join()
{
    if (t_thread == this)
        return;
    std::unique_lock lock(m_impl->m);
    if (!m_impl->started)
        return;
    m_impl->cv.wait(lock, [&] { return m_impl->finished.load(); });
    // The body is over; wait for the system thread too, so that a joined thread is gone however
    // long something else keeps this object.
    if (m_impl->thread.joinable() && m_impl->thread.get_id() != std::this_thread::get_id())
        m_impl->thread.join();
}

RunLoop& Thread::runLoop()
{
    std::unique_lock lock(m_impl->m);
    if (!m_impl->started && !m_impl->loop)
        log("Thread::runLoop: thread not started; waiting for start()");
    m_impl->cv.wait(lock, [&] { return m_impl->loopReady; });
    return *m_impl->loop;
}

Thread* Thread::current()
{
    return t_thread;
}

void Thread::perform(std::function<void()> fn, bool waitUntilDone)
{
    if (!fn)
        return;
    if (waitUntilDone && t_thread == this)
    {
        fn();
        return;
    }
    std::shared_ptr<RunLoop> loop;
    {
        std::unique_lock lock(m_impl->m);
        if (!m_impl->started)
        {
            logf("Thread %s: perform on a thread that was not started; call dropped", m_name.c_str());
            return;
        }
        m_impl->cv.wait(lock, [&] { return m_impl->loopReady; });
        if (m_impl->finished.load())
            return; // the thread is gone; its run loop will never run again
        loop = m_impl->loop;
    }
    detail::performOn(*loop, std::move(fn), waitUntilDone, kRunLoopCommonModes);
}

} // namespace platform
