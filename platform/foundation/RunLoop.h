#pragma once
// A run loop per thread: posted calls, timers and file-descriptor sources, each registered in one or
// more modes, run one pass at a time. A run in a mode handles only what is registered in that mode
// (or in the common modes). Every thread that receives callbacks owns one; the main thread's is
// driven by the application loop.

#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

inline constexpr std::string_view kDefaultRunLoopMode = "kCFRunLoopDefaultMode";
// Registering in the common modes means: handled in every mode.
inline constexpr std::string_view kRunLoopCommonModes = "kCFRunLoopCommonModes";

class RunLoop;
class Timer;
namespace detail
{
struct LoopCore;
struct LoopLink;
} // namespace detail

// A handle to a run loop that may be kept, copied and used from any thread after the loop's thread
// has ended: a post or a timer through it to a loop that has gone (or whose thread's body has
// returned) is dropped and logged, never delivered to freed memory. Handles compare equal when they
// name the same loop. An empty handle names no loop.
class RunLoopHandle
{
public:
    RunLoopHandle() = default;

    // Queues a call on the loop; false (and a log line) when the loop has gone.
    bool perform(std::function<void()> fn, std::string_view mode = kRunLoopCommonModes) const;
    // Adds a timer to the loop; false (and a log line) when the loop has gone.
    bool addTimer(const Ref<Timer>& timer, std::string_view mode = kDefaultRunLoopMode) const;
    void wakeUp() const;
    // The loop still exists and takes posts.
    [[nodiscard]] bool isAlive() const;
    [[nodiscard]] bool refersTo(const RunLoop& loop) const;
    // This handle names the calling thread's current run loop.
    [[nodiscard]] bool isCurrent() const;
    explicit operator bool() const noexcept { return m_link != nullptr; }

    friend bool operator==(const RunLoopHandle& a, const RunLoopHandle& b) noexcept
    {
        return a.m_link == b.m_link;
    }

private:
    friend class RunLoop;
    explicit RunLoopHandle(std::shared_ptr<detail::LoopLink> link) : m_link(std::move(link)) {}
    std::shared_ptr<detail::LoopLink> m_link;
};

// A one-shot or repeating timer. It fires on the run loop it was added to, in the modes it was added
// in; a repeating timer is re-armed at fireDate + interval (skipping missed beats, never firing twice
// for one pass). invalidate() stops it for good and removes it from its run loop.
class Timer : public Object
{
public:
    using Callback = std::function<void(Timer&)>;

    // A timer not yet on any run loop; it first fires interval seconds from now.
    static Ref<Timer> timer(double interval, bool repeats, Callback fire);
    // The same, added to the current thread's run loop in the default mode.
    static Ref<Timer> scheduledTimer(double interval, bool repeats, Callback fire);

    void invalidate();
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] double interval() const { return m_interval; }
    [[nodiscard]] bool repeats() const { return m_repeats; }
    // In clock time (Clock::now()).
    [[nodiscard]] double fireDate() const;
    void setFireDate(double date);
    // Fires now, out of schedule; a one-shot timer is invalidated by it.
    void fire();

    Timer(double interval, bool repeats, Callback fire);
    ~Timer() override;

private:
    friend class RunLoop;
    friend struct detail::LoopCore;
    struct State;
    std::shared_ptr<State> m_state;
    double m_interval;
    bool m_repeats;
};

class RunLoop
{
public:
    enum class RunResult
    {
        Finished,     // nothing is registered in the mode
        Stopped,      // stop() was called
        TimedOut,     // the time limit passed
        HandledSource // returnAfterSourceHandled and one posted call or source was handled
    };
    enum FileEvents : unsigned
    {
        Readable = 1,
        Writable = 2
    };
    using SourceId = std::uint64_t;

    // The current thread's run loop, made on first use.
    static RunLoop& current();
    // The main thread's run loop. The main thread is the process's initial thread, unless
    // setMainThread() named another (the application loop does that at start).
    static RunLoop& main();
    static void setMainThread();
    [[nodiscard]] static bool isMainThread();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // A handle to this loop, for threads that post to it later (see RunLoopHandle).
    [[nodiscard]] RunLoopHandle handle() const;

    // Queues a call (thread-safe). Calls run in the order posted, once, in any mode listed.
    void perform(std::function<void()> fn, std::string_view mode = kRunLoopCommonModes);

    void addTimer(const Ref<Timer>& timer, std::string_view mode = kDefaultRunLoopMode);

    // Watches a descriptor (only from the loop's own thread). The callback gets the ready events.
    SourceId addFileSource(int fd, unsigned events, std::function<void(unsigned ready)> callback,
                           std::string_view mode = kRunLoopCommonModes);
    void removeSource(SourceId id);

    // Runs passes in mode until the time limit (clock seconds from now) passes, stop() is called,
    // or - with returnAfterSourceHandled - one posted call or source was handled. A limit of 0 runs
    // one pass over what is ready now and returns without waiting (Finished when nothing at all is
    // registered in the mode, else TimedOut). With a limit above 0 a loop with nothing registered
    // waits for posts rather than returning at once, so callers that loop on runMode never spin.
    // Timers never count as sources. Under a VirtualClock the limit and the timers are in clock
    // time: a waiting pass wakes for posts, descriptors, wakeUp() and VirtualClock::advance().
    RunResult runMode(std::string_view mode, double seconds, bool returnAfterSourceHandled = false);
    // Runs the default mode until stop().
    void run();
    // Thread-safe: makes the current (or next) runMode return Stopped.
    void stop();
    // Thread-safe: wakes a waiting pass so it re-checks its timers and queues.
    void wakeUp();

    // The mode of the innermost runMode in progress, or "" when not running.
    [[nodiscard]] std::string currentMode() const;

    ~RunLoop();

private:
    RunLoop();
    friend class Timer;
    friend class RunLoopHandle;
    friend class VirtualClock;
    friend struct detail::LoopCore;
    friend void performAfterDelay(const void*, std::function<void()>, double,
                                  const std::vector<std::string>&);
    friend void performAfterDelay(const void*, std::string_view, std::function<void()>, double,
                                  const std::vector<std::string>&);
    friend void cancelPreviousPerformRequests(const void* target);
    friend void cancelPreviousPerformRequests(const void* target, std::string_view tag);
    static std::shared_ptr<RunLoop> sharedMain();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Runs fn on the main thread: inline when already there and waitUntilDone, else posted to the main
// run loop (common modes); with waitUntilDone the caller blocks until it has run.
void performOnMainThread(std::function<void()> fn, bool waitUntilDone);

// Runs fn on the current thread's run loop after delay seconds (default mode), tagged with target so
// that cancelPreviousPerformRequests(target) can drop every pending one of that target.
void performAfterDelay(const void* target, std::function<void()> fn, double delay);
// The same, handled in each of the given modes.
void performAfterDelay(const void* target, std::function<void()> fn, double delay,
                       const std::vector<std::string>& modes);
// The same, also tagged (a selector name, with its argument when that matters) so that only the
// pending performs of that target and tag can be dropped.
void performAfterDelay(const void* target, std::string_view tag, std::function<void()> fn, double delay,
                       const std::vector<std::string>& modes = {std::string(kDefaultRunLoopMode)});
// Drops the delayed performs of target still pending on the current thread's run loop.
void cancelPreviousPerformRequests(const void* target);
// Drops only those of target that were given this tag.
void cancelPreviousPerformRequests(const void* target, std::string_view tag);

} // namespace platform
