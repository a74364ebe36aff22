#pragma once
// Threads that can be cancelled and joined, each with its own run loop, and performing a call on one.

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <string>

namespace platform
{

class Thread : public Object
{
public:
    // An empty body serves the thread's run loop (default mode) until cancel(). An exception that
    // escapes the body is logged and ends the thread.
    explicit Thread(std::function<void()> body, std::string name = {});
    ~Thread() override;

    // Makes and starts a thread that runs body; the thread object lives until body returns.
    static Ref<Thread> detachNew(std::function<void()> body, std::string name = {});

    void start();
    // Marks the thread cancelled; the body polls isCancelled(). Also stops its run loop.
    void cancel();
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool isExecuting() const;
    [[nodiscard]] bool isFinished() const;
    // Waits for the body to return (no-op from the thread itself or when never started).
    void join();
    [[nodiscard]] const std::string& name() const { return m_name; }

    // The thread's run loop; valid from start() on (blocks until the thread has made it).
    RunLoop& runLoop();

    // The Thread object of the calling thread, or nullptr for threads not made by this class.
    static Thread* current();
    [[nodiscard]] static bool isMainThread() { return RunLoop::isMainThread(); }

    // Runs fn on this thread's run loop: inline when called from this thread and waitUntilDone,
    // else posted (common modes); with waitUntilDone the caller blocks until it has run. A call to a
    // thread not started, or whose body has returned, is dropped and never waited for.
    void perform(std::function<void()> fn, bool waitUntilDone);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
};

} // namespace platform
