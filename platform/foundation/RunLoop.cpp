/*
 * Runs a thread's timers, posted calls and file descriptor callbacks in turn, sleeping in ppoll
 * between passes. Other threads reach a loop by changing its queue, timers or stop flag under its
 * mutex and then writing to its eventfd, which ends the sleep. runMode does the work: due timers
 * first, then the calls queued before the pass, then ready descriptors, with stop requests looked
 * at in between. Handles go through a small shared link that the loop's destructor clears, and a
 * process-wide registry knows the live loops and the main one. Delayed and main-thread performs
 * are built from these timers and posts.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform
{

namespace detail
{
struct LoopCore;
void wakeAllRunLoops();
std::shared_ptr<RunLoop> currentRunLoopShared();
void closeRunLoop(RunLoop& loop);
} // namespace detail

// Shared between a timer and the run loop it is on. `m` guards loop, firing and callback; modes are
// guarded by the loop's mutex. Lock order: timer state, then loop.
struct Timer::State
{
    std::mutex m;
    // The loop the timer is on, or null. Both invalidate and the loop's destructor clear it, so a
    // non-null value can be used while `m` is held.
    detail::LoopCore* loop = nullptr;
    std::vector<std::string> modes;
    // A moment in clock() time. It is atomic because a pass reads it under the loop's mutex
    // without taking this state's `m`, which the lock order forbids there.
    std::atomic<double> fireDate{0};
    std::atomic<bool> valid{true};
    // Calls of the callback now in progress; fire() can nest inside one. The callback must not be
    // released while this is above 0.
    int firing = 0;
    Callback callback;
};

namespace
{

pid_t currentTid()
{
    thread_local pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    return tid;
}

// A call, timer or source registered for the common modes matches whatever mode is running. The
// reverse does not hold: a run in the common mode does not pick up what is registered for another
// mode.
bool modeMatches(std::string_view registered, std::string_view running)
{
    return registered == running || registered == kRunLoopCommonModes;
}

// Runs f when the scope is left, also when a callback throws, so counters such as firing and
// modeDepth are put back.
template <class F> struct ScopeExit
{
    F f;
    ~ScopeExit() { f(); }
};
template <class F> ScopeExit(F) -> ScopeExit<F>;

} // namespace

namespace detail
{

// seq is handed out under the loop's mutex as calls are appended, so the queue is sorted by it. A
// pass uses that to leave calls posted during the pass for the next one.
struct Posted
{
    std::uint64_t seq;
    std::function<void()> fn;
    std::string mode;
};

struct Source
{
    RunLoop::SourceId id;
    int fd;
    unsigned events;
    std::function<void(unsigned)> callback;
    std::string mode;
    // A pass keeps its own references to the sources it polled, so an erased source can still turn
    // up there; this flag tells the pass to skip it.
    bool removed = false;
};

// Links a delayed perform to its target so that it can be cancelled. target is only compared, not
// followed.
struct Delayed
{
    const void* target;
    std::string tag;
    Ref<Timer> timer;
};

// Buffers one pass needs, kept per nesting depth so that an idle pass allocates nothing and a
// nested run inside a callback does not disturb the pass around it.
struct PassScratch
{
    // Entry 0 is the wake descriptor, so fds[i] belongs to sources[i - 1].
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Source>> sources;
    std::vector<Ref<Timer>> due;
};

struct LoopLink;

// The working state of one loop, used by timers and handles without going through RunLoop. Fields
// under `m` may be reached from other threads; the last group belongs to the loop's own thread and
// has no lock.
struct LoopCore
{
    RunLoop* owner = nullptr;
    int wakeFd = -1;
    std::shared_ptr<LoopLink> link;
    std::atomic<bool> bound{false}; // some thread uses it as its current loop

    mutable std::mutex m;
    std::deque<Posted> posted;
    std::uint64_t nextSeq = 0;
    std::vector<Ref<Timer>> timers;
    // Stays set until a run takes it, so a stop requested while nothing runs makes the next run
    // return at once.
    bool stopRequested = false;
    // Set once no more calls will run; posts are refused from then on.
    bool closed = false;
    // Modes of the runs in progress, innermost last: the first modeDepth entries. Entries beyond
    // stay allocated so that entering a run does not allocate.
    std::vector<std::string> modeStack;
    std::size_t modeDepth = 0;

    // Only touched from the loop's own thread.
    std::vector<std::shared_ptr<Source>> sources;
    RunLoop::SourceId nextSourceId = 1;
    std::vector<Delayed> delayed;
    // A deque, because growing it at the end leaves references to earlier entries valid. An outer
    // pass keeps such a reference while a nested run adds an entry.
    std::deque<PassScratch> scratch;

    void wake() const
    {
        const std::uint64_t one = 1;
        // EAGAIN means the counter is already non-zero, which is all a wake-up needs.
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void drainWake() const
    {
        // One read sets the counter back to zero however many wake-ups were written. The
        // descriptor is non-blocking, so an empty counter does not stall the thread.
        std::uint64_t value;
        [[maybe_unused]] ssize_t n = ::read(wakeFd, &value, sizeof value);
    }

    // Queues fn unless the loop is closed; fn is left as it was when refused, so that the caller
    // can destroy it outside any lock.
    bool tryPost(std::function<void()>& fn, std::string_view mode)
    {
        {
            std::lock_guard lock(m);
            if (closed)
                return false;
            posted.push_back({nextSeq++, std::move(fn), std::string(mode)});
        }
        // After the unlock, so that the woken thread does not run straight into a mutex still held
        // here.
        wake();
        return true;
    }

    bool takeStop()
    {
        // Reads and clears in one step, so one request ends one run. With nested runs the
        // innermost one takes it.
        std::lock_guard lock(m);
        return std::exchange(stopRequested, false);
    }

    // Looks without clearing, for places that must break off early and leave the request for
    // takeStop.
    bool stopPending() const
    {
        std::lock_guard lock(m);
        return stopRequested;
    }

    Ref<Timer> removeTimer(const Timer::State* state)
    {
        std::lock_guard lock(m);
        for (auto it = timers.begin(); it != timers.end(); ++it)
        {
            if ((*it)->m_state.get() == state)
            {
                // Handed to the caller rather than dropped here: if this is the last reference,
                // the timer's destruction must not happen under the loop's mutex.
                Ref<Timer> t = std::move(*it);
                timers.erase(it);
                return t;
            }
        }
        return {};
    }

    static bool timerInMode(const Timer::State& s, std::string_view mode)
    {
        return std::any_of(s.modes.begin(), s.modes.end(),
                           [&](const std::string& m) { return modeMatches(m, mode); });
    }

    // Earliest fire date of a valid timer in mode, or +inf.
    double nextTimerDate(std::string_view mode) const
    {
        // With no timer in this mode the answer is infinity, so the caller's minimum falls back to
        // its own deadline.
        double next = INFINITY;
        std::lock_guard lock(m);
        for (const auto& t : timers)
        {
            const Timer::State& s = *t->m_state;
            if (s.valid.load(std::memory_order_acquire) && timerInMode(s, mode))
                next = std::min(next, s.fireDate.load(std::memory_order_acquire));
        }
        return next;
    }

    bool hasAnythingIn(std::string_view mode) const
    {
        {
            std::lock_guard lock(m);
            for (const auto& p : posted)
                if (modeMatches(p.mode, mode))
                    return true;
            for (const auto& t : timers)
                if (t->m_state->valid.load() && timerInMode(*t->m_state, mode))
                    return true;
        }
        // Sources have no lock, so this must be called on the loop's own thread.
        return std::any_of(sources.begin(), sources.end(),
                           [&](const auto& s) { return !s->removed && modeMatches(s->mode, mode); });
    }

    // Collects the due timers under the lock and fires them without it, since callbacks may add or
    // invalidate timers. Returns whether at least one fired.
    bool fireTimers(std::string_view mode, PassScratch& s)
    {
        s.due.clear();
        const double now = clock().now();
        {
            std::lock_guard lock(m);
            for (const auto& t : timers)
            {
                const Timer::State& st = *t->m_state;
                if (st.valid.load(std::memory_order_acquire) &&
                    st.fireDate.load(std::memory_order_acquire) <= now && timerInMode(st, mode))
                    s.due.push_back(t);
            }
        }
        if (s.due.empty())
            return false;
        // Earliest date first; timers with equal dates keep the order in which they were added.
        std::stable_sort(s.due.begin(), s.due.end(),
                         [](const Ref<Timer>& a, const Ref<Timer>& b)
                         { return a->m_state->fireDate.load() < b->m_state->fireDate.load(); });
        bool fired = false;
        // Index loop: a callback may run a nested pass, which uses its own scratch, never this one.
        for (std::size_t i = 0; i < s.due.size(); ++i)
        {
            Ref<Timer> t = s.due[i];
            fired |= fireScheduled(t, now);
            // Timers not reached keep their past date, so they are still due in the next pass.
            if (stopPending())
                break;
        }
        s.due.clear();
        return fired;
    }

    static bool fireScheduled(const Ref<Timer>& t, double passNow);
};

// What a handle holds: the loop's core while the loop exists, cleared (under m) by its destructor.
struct LoopLink
{
    std::mutex m;
    LoopCore* core = nullptr;
};

struct Registry
{
    std::mutex m;
    // Plain pointers: a loop enters at the end of its constructor and is erased in its destructor,
    // both under `m`, so entries are alive while `m` is held.
    std::vector<LoopCore*> loops;
    std::shared_ptr<RunLoop> mainLoop;
    std::atomic<pid_t> mainTid{0}; // 0: the process's initial thread
};

Registry& registry()
{
    // Never destroyed: threads may post to the main loop while the process exits.
    static Registry* r = new Registry;
    return *r;
}

thread_local std::shared_ptr<RunLoop> t_loop;

// Fires one due timer and settles its future: a repeating one is re-armed, a one-shot is
// invalidated, and one invalidated by its own callback lets go of that callback. The callback runs
// with no lock held. Returns false when the timer was not fired.
bool LoopCore::fireScheduled(const Ref<Timer>& t, double passNow)
{
    std::shared_ptr<Timer::State> st = t->m_state;
    double scheduledFor;
    {
        std::lock_guard lock(st->m);
        // A timer whose callback is running (a nested pass inside it) does not fire again.
        if (!st->valid.load() || st->firing > 0 || st->fireDate.load() > passNow)
            return false;
        ++st->firing;
        scheduledFor = st->fireDate.load();
    }
    bool invalidateAfter = false;
    // Declared outside the block so that the callback and its captures are destroyed after the
    // state's lock is released; their destructors may use the timer again.
    Timer::Callback dead;
    {
        ScopeExit done{[&]
                       {
                           std::lock_guard lock(st->m);
                           --st->firing;
                           if (st->valid.load())
                           {
                               if (!t->repeats())
                               {
                                   invalidateAfter = true;
                               }
                               else if (st->fireDate.load() == scheduledFor)
                               {
                                   // Re-arm on the beat grid, skipping the beats that were missed.
                                   const double interval = t->interval();
                                   const double now = clock().now();
                                   // With scheduledFor 10, interval 2 and now 15, the next beat 12
                                   // has passed. floor(5 / 2) + 1 = 3 beats lead to 16, still on
                                   // the grid of even dates.
                                   double next = scheduledFor + interval;
                                   if (next <= now)
                                       next = scheduledFor +
                                              interval * (std::floor((now - scheduledFor) / interval) + 1.0);
                                   // Rounding can leave the computed beat at or before now, which
                                   // would make the timer due again at once.
                                   if (next <= now)
                                       next = now + interval;
                                   st->fireDate.store(next);
                               }
                           }
                           else if (st->firing == 0)
                           {
                               dead = std::move(st->callback);
                           }
                       }};
        if (st->callback)
            st->callback(*t);
    }
    // invalidate locks the same state, so it has to wait until the block above has let go of it.
    if (invalidateAfter)
        t->invalidate();
    return true;
}

void wakeAllRunLoops()
{
    Registry& r = registry();
    // Holding the registry lock keeps a loop from leaving the list, and so from closing its wake
    // descriptor, while it is written to.
    std::lock_guard lock(r.m);
    for (LoopCore* c : r.loops)
        c->wake();
}

std::shared_ptr<RunLoop> currentRunLoopShared()
{
    // Called for its side effect: it fills t_loop if this thread has no loop yet.
    RunLoop::current();
    return t_loop;
}

// Called when a thread's body has returned: what is still queued will never run, so it is dropped
// (which also releases callers waiting on it), and later posts are dropped at once.
void closeRunLoop(RunLoop& loop)
{
    std::deque<Posted> dropped;
    Registry& r = registry();
    std::lock_guard rlock(r.m);
    for (LoopCore* c : r.loops)
    {
        if (c->owner == &loop)
        {
            std::lock_guard lock(c->m);
            // Set in the same locked step that empties the queue, so no post can land between the
            // two and be left waiting.
            c->closed = true;
            dropped.swap(c->posted);
        }
    }
    // dropped is destroyed after the locks are released (declared first).
}

} // namespace detail

struct RunLoop::Impl : detail::LoopCore
{
};

using detail::LoopCore;
using detail::registry;
using detail::t_loop;

// ---------------------------------------------------------------------------------------------
// Timer

Timer::Timer(double interval, bool repeats, Callback fire)
    : m_state(std::make_shared<State>()), m_interval(repeats && interval <= 0 ? 0.0001 : interval),
      m_repeats(repeats)
{
    m_state->callback = std::move(fire);
    // The first date uses the interval as given, with a negative one counting as 0. A repeating
    // timer with interval 0 is due at once and then every 0.0001 seconds, a step that re-arming
    // can divide by.
    m_state->fireDate.store(clock().now() + std::max(0.0, interval));
}

Timer::~Timer() = default;

Ref<Timer> Timer::timer(double interval, bool repeats, Callback fire)
{
    return make<Timer>(interval, repeats, std::move(fire));
}

// The timer goes on the calling thread's loop, which is created if there is none yet, and fires
// only while that loop is run.
Ref<Timer> Timer::scheduledTimer(double interval, bool repeats, Callback fire)
{
    Ref<Timer> t = timer(interval, repeats, std::move(fire));
    RunLoop::current().addTimer(t);
    return t;
}

// Takes the timer off its loop for good; calling it again does no harm. It may be called from the
// timer's own callback.
void Timer::invalidate()
{
    std::shared_ptr<State> st = m_state; // outlives this object if the loop held its last reference
    // removed and dead are declared before the lock so that they are destroyed after it is
    // released. What the callback captured may run code that locks this same state.
    Ref<Timer> removed;
    Callback dead;
    {
        std::lock_guard lock(st->m);
        st->valid.store(false);
        if (st->loop)
        {
            // Takes the loop's mutex inside the state's, which is the agreed lock order.
            removed = st->loop->removeTimer(st.get());
            st->loop = nullptr;
        }
        // The callback (and what it captured) goes now, unless it is running: then after it returns.
        if (st->firing == 0)
            dead = std::move(st->callback);
    }
}

bool Timer::isValid() const
{
    return m_state->valid.load();
}

double Timer::fireDate() const
{
    return m_state->fireDate.load();
}

void Timer::setFireDate(double date)
{
    std::lock_guard lock(m_state->m);
    m_state->fireDate.store(date);
    // The loop may be asleep with a timeout worked out from the old date; waking it makes it
    // compute a new one.
    if (m_state->loop)
        m_state->loop->wake();
}

// Calls the callback now, whatever the fire date. A repeating timer keeps its schedule, and a
// one-shot is used up. Unlike a scheduled firing, this also runs when the callback is already in
// progress.
void Timer::fire()
{
    std::shared_ptr<State> st = m_state;
    {
        std::lock_guard lock(st->m);
        if (!st->valid.load())
            return;
        ++st->firing;
    }
    Callback dead;
    {
        ScopeExit done{[&]
                       {
                           std::lock_guard lock(st->m);
                           // If the callback invalidated the timer, invalidate left the callback
                           // alone because it was running; the last call to finish releases it.
                           if (--st->firing == 0 && !st->valid.load())
                               dead = std::move(st->callback);
                       }};
        if (st->callback)
            st->callback(*this);
    }
    if (!m_repeats)
        invalidate();
}

// ---------------------------------------------------------------------------------------------
// RunLoop

RunLoop::RunLoop() : m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
    m_impl->link = std::make_shared<detail::LoopLink>();
    m_impl->link->core = m_impl.get();
    m_impl->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Thrown before the loop is registered, so the registry never holds a half-made loop.
    if (m_impl->wakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "RunLoop: eventfd");
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.loops.push_back(m_impl.get());
}

RunLoop::~RunLoop()
{
    {
        // From here on, handles drop what they are given.
        std::lock_guard lock(m_impl->link->m);
        // A handle keeps this lock while it posts, so once it has been taken here no post through
        // a handle is still in progress.
        m_impl->link->core = nullptr;
    }
    {
        auto& r = registry();
        std::lock_guard lock(r.m);
        // From here wakeAllRunLoops no longer finds this loop, so the wake descriptor can be
        // closed later.
        std::erase(r.loops, m_impl.get());
    }
    // Moved out under the lock and dealt with outside it. Clearing a timer's loop needs the
    // timer's lock, which must not be taken inside the loop's, and dropped calls may run
    // destructors that post again.
    std::vector<Ref<Timer>> timers;
    std::deque<detail::Posted> posted;
    {
        std::lock_guard lock(m_impl->m);
        timers.swap(m_impl->timers);
        posted.swap(m_impl->posted);
        m_impl->closed = true;
    }
    for (auto& t : timers)
    {
        std::lock_guard lock(t->m_state->m);
        // Timers can outlive the loop; without this a later invalidate or setFireDate would use a
        // loop that is gone.
        t->m_state->loop = nullptr;
    }
    posted.clear();
    m_impl->delayed.clear();
    m_impl->sources.clear();
    ::close(m_impl->wakeFd);
}

// Loops are made outside the registry lock (their constructor registers them under it).
RunLoop& RunLoop::current()
{
    if (!t_loop)
    {
        if (isMainThread())
        {
            // Another thread may already have made the main loop and posted to it; taking that one
            // over keeps those calls.
            t_loop = sharedMain();
        }
        else
        {
            t_loop = std::shared_ptr<RunLoop>(new RunLoop());
        }
        // Marks the loop as in use by a thread, so that setMainThread does not give it to another.
        t_loop->m_impl->bound.store(true);
    }
    return *t_loop;
}

std::shared_ptr<RunLoop> RunLoop::sharedMain()
{
    auto& r = registry();
    {
        std::lock_guard lock(r.m);
        if (r.mainLoop)
            return r.mainLoop;
    }
    // Declared before the lock, so a loop that lost the race is destroyed after the unlock. Its
    // destructor takes the registry lock too and would otherwise deadlock.
    std::shared_ptr<RunLoop> fresh(new RunLoop());
    std::lock_guard lock(r.m);
    // Made here also when another thread asks first; the main thread takes it over on its first
    // current(). If two threads raced, the loser's loop is dropped unused.
    if (!r.mainLoop)
        r.mainLoop = fresh;
    return r.mainLoop;
}

RunLoop& RunLoop::main()
{
    // The main thread goes through current() so that the loop also becomes its own; other threads
    // only get a reference to it.
    if (isMainThread())
        return current();
    return *sharedMain();
}

// Makes the calling thread the main one. If it has no loop yet, it adopts a main loop that no
// thread uses so far, along with the calls already queued there, or else takes a new one.
void RunLoop::setMainThread()
{
    auto& r = registry();
    std::shared_ptr<RunLoop> fresh;
    // Made before locking because the constructor takes the registry lock. If it turns out not to
    // be needed, it is dropped after the unlock.
    if (!t_loop)
        fresh = std::shared_ptr<RunLoop>(new RunLoop());
    std::lock_guard lock(r.m);
    r.mainTid.store(currentTid());
    if (!t_loop)
    {
        if (r.mainLoop && !r.mainLoop->m_impl->bound.load())
            t_loop = r.mainLoop;
        else
            t_loop = fresh;
        t_loop->m_impl->bound.store(true);
    }
    r.mainLoop = t_loop;
}

bool RunLoop::isMainThread()
{
    const pid_t named = registry().mainTid.load();
    const pid_t tid = currentTid();
    // With no thread named, this relies on Linux giving the initial thread an id equal to the
    // process id.
    return named ? tid == named : tid == ::getpid();
}

void RunLoop::perform(std::function<void()> fn, std::string_view mode)
{
    if (!fn)
        return;
    m_impl->tryPost(fn, mode); // a refused fn is destroyed here, outside the lock
}

RunLoopHandle RunLoop::handle() const
{
    return RunLoopHandle(m_impl->link);
}

// ---------------------------------------------------------------------------------------------
// RunLoopHandle

bool RunLoopHandle::perform(std::function<void()> fn, std::string_view mode) const
{
    if (!fn || !m_link)
        return false;
    bool queued = false;
    {
        // Held across tryPost: the loop's destructor must take this lock first, so core stays
        // valid until the call is queued.
        std::lock_guard lock(m_link->m);
        if (m_link->core)
            queued = m_link->core->tryPost(fn, mode);
    }
    if (!queued)
        log("RunLoop: the run loop posted to has gone; the call is dropped");
    return queued; // a dropped fn is destroyed here, outside the locks
}

bool RunLoopHandle::addTimer(const Ref<Timer>& timer, std::string_view mode) const
{
    if (!timer || !m_link)
        return false;
    bool added = false;
    {
        std::lock_guard lock(m_link->m);
        if (m_link->core)
        {
            // Read in a block of its own because addTimer locks the same mutex, which must be free
            // again by then.
            bool closed;
            {
                std::lock_guard coreLock(m_link->core->m);
                closed = m_link->core->closed;
            }
            if (!closed)
            {
                m_link->core->owner->addTimer(timer, mode);
                added = true;
            }
        }
    }
    if (!added)
        log("RunLoop: the run loop for the timer has gone; the timer is not scheduled");
    return added;
}

void RunLoopHandle::wakeUp() const
{
    if (!m_link)
        return;
    std::lock_guard lock(m_link->m);
    if (m_link->core)
        m_link->core->wake();
}

bool RunLoopHandle::isAlive() const
{
    if (!m_link)
        return false;
    std::lock_guard lock(m_link->m);
    if (!m_link->core)
        return false;
    std::lock_guard coreLock(m_link->core->m);
    // Describes this moment only: a loop reported alive may close right after, so callers must
    // still be ready for perform to return false.
    return !m_link->core->closed;
}

bool RunLoopHandle::refersTo(const RunLoop& loop) const
{
    // Compares links, not loop addresses. The handle keeps its link alive, so a new loop placed at
    // a dead loop's address is not mistaken for it.
    return m_link && m_link == loop.m_impl->link;
}

bool RunLoopHandle::isCurrent() const
{
    // current() creates a loop if the calling thread has none, so asking has that effect too.
    return refersTo(RunLoop::current());
}

void RunLoop::addTimer(const Ref<Timer>& timer, std::string_view mode)
{
    if (!timer)
        return;
    Timer::State& st = *timer->m_state;
    {
        std::lock_guard tlock(st.m);
        if (!st.valid.load())
            return;
        if (st.loop && st.loop != m_impl.get())
        {
            log("RunLoop: a timer can be on one run loop only; addTimer ignored");
            return;
        }
        st.loop = m_impl.get();
        std::lock_guard lock(m_impl->m);
        // Adding a timer again in another mode only adds the mode. The timer stays in the list
        // once and so fires once per date.
        if (std::none_of(m_impl->timers.begin(), m_impl->timers.end(),
                         [&](const Ref<Timer>& t) { return t == timer; }))
            m_impl->timers.push_back(timer);
        if (std::find(st.modes.begin(), st.modes.end(), mode) == st.modes.end())
            st.modes.emplace_back(mode);
    }
    // The new timer may be due before the moment the loop is sleeping until.
    m_impl->wake();
}

// To be called on the loop's own thread, since the source list has no lock. The source is first
// polled when a pass next builds its descriptor list. The descriptor is not closed on removal.
RunLoop::SourceId RunLoop::addFileSource(int fd, unsigned events,
                                         std::function<void(unsigned ready)> callback, std::string_view mode)
{
    auto s = std::make_shared<detail::Source>();
    s->id = m_impl->nextSourceId++;
    s->fd = fd;
    s->events = events;
    s->callback = std::move(callback);
    s->mode = std::string(mode);
    m_impl->sources.push_back(std::move(s));
    return m_impl->sources.back()->id;
}

void RunLoop::removeSource(SourceId id)
{
    auto& v = m_impl->sources;
    for (auto it = v.begin(); it != v.end(); ++it)
    {
        if ((*it)->id == id)
        {
            (*it)->removed = true;
            // Erasing drops only the list's reference; a pass that is calling this source holds
            // another, so a callback may remove its own source.
            v.erase(it);
            return;
        }
    }
}

// Runs passes in one mode until a stop, the deadline or, when returnAfterSourceHandled is set, the
// first posted call or source callback. Timers do not end the run. With seconds at 0 or below it
// makes a single pass without sleeping. May be called again from inside a callback.
RunLoop::RunResult RunLoop::runMode(std::string_view mode, double seconds, bool returnAfterSourceHandled)
{
    Impl& d = *m_impl;
    const double deadline = clock().now() + std::max(0.0, seconds);
    std::size_t depth;
    {
        std::lock_guard lock(d.m);
        // The outermost run has depth 0; a run started from one of its callbacks has depth 1 and
        // uses its own mode entry and scratch.
        depth = d.modeDepth++;
        if (d.modeStack.size() <= depth)
            d.modeStack.emplace_back(mode);
        else
            d.modeStack[depth].assign(mode);
    }
    ScopeExit popMode{[&]
                      {
                          std::lock_guard lock(d.m);
                          --d.modeDepth;
                      }};
    while (d.scratch.size() <= depth)
        d.scratch.emplace_back();
    detail::PassScratch& s = d.scratch[depth];

    for (;;)
    {
        if (d.takeStop())
            return RunResult::Stopped;

        bool didSomething = d.fireTimers(mode, s);
        if (d.takeStop())
            return RunResult::Stopped;

        // Posted calls: those queued before this pass began, one at a time, so that a nested run
        // inside one of them still sees the rest in order.
        std::uint64_t limit;
        {
            std::lock_guard lock(d.m);
            // Calls posted from here on get a seq of limit or more and wait for the next pass;
            // otherwise a call that posts itself again would keep timers and descriptors from ever
            // being served.
            limit = d.nextSeq;
        }
        for (;;)
        {
            std::function<void()> fn;
            {
                std::lock_guard lock(d.m);
                if (d.stopRequested)
                    break;
                // Stops at the first call that is too new or fits the mode. With limit 7 and the
                // queue 3 (another mode), 4 (fits), 7, it finds 4, and on the next search 7, which
                // ends the loop. Call 3 stays queued for its own mode.
                auto it = std::find_if(d.posted.begin(), d.posted.end(),
                                       [&](const detail::Posted& p)
                                       { return p.seq >= limit || modeMatches(p.mode, mode); });
                if (it == d.posted.end() || it->seq >= limit)
                    break;
                // Taken out of the queue before it runs, so that a nested run does not run it
                // again, and called unlocked so that it can post.
                fn = std::move(it->fn);
                d.posted.erase(it);
            }
            fn();
            fn = nullptr; // releases what the call captured (and any caller waiting on it) now
            didSomething = true;
            if (returnAfterSourceHandled)
                return RunResult::HandledSource;
        }
        if (d.takeStop())
            return RunResult::Stopped;

        // Wait for descriptors, posts and wake-ups; in clock time under a virtual clock.
        const double now = clock().now();
        // After some work the poll only looks and does not sleep, because that work may have added
        // timers or calls that need another pass.
        bool block = !didSomething && now < deadline;
        timespec ts{0, 0};
        timespec* timeout = &ts;
        if (block)
        {
            const double next = std::min(deadline, d.nextTimerDate(mode));
            // A timer came due since the timers were fired; the poll returns at once and the next
            // pass fires it.
            if (next <= now)
            {
                block = false;
            }
            else if (clock().isVirtual())
            {
                timeout = nullptr; // VirtualClock::advance wakes us
            }
            else
            {
                // Sleeps last a day at most, which also keeps a far deadline within what timespec
                // can hold. Waking early is harmless: the loop goes round and works out the rest.
                const double wait = std::min(next - now, 86400.0);
                ts.tv_sec = static_cast<time_t>(wait);
                // A wait of 2.25 gives tv_sec 2 and tv_nsec 250000000.
                ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
            }
        }

        s.fds.clear();
        s.sources.clear();
        s.fds.push_back({d.wakeFd, POLLIN, 0});
        for (const auto& src : d.sources)
        {
            if (src->removed || !modeMatches(src->mode, mode))
                continue;
            short ev = 0;
            if (src->events & Readable)
                ev |= POLLIN;
            if (src->events & Writable)
                ev |= POLLOUT;
            s.fds.push_back({src->fd, ev, 0});
            s.sources.push_back(src);
        }
        int n = ::ppoll(s.fds.data(), s.fds.size(), timeout, nullptr);
        // An interrupted poll counts as nothing ready; the next pass polls again.
        if (n < 0 && errno != EINTR)
            logf("RunLoop: poll failed: %s", std::strerror(errno));
        if (n > 0)
        {
            if (s.fds[0].revents)
                d.drainWake();
            for (std::size_t i = 1; i < s.fds.size(); ++i)
            {
                const short rev = s.fds[i].revents;
                if (!rev)
                    continue;
                std::shared_ptr<detail::Source> src = s.sources[i - 1];
                // A callback earlier in this pass may have removed this source after the poll
                // reported it.
                if (src->removed)
                    continue;
                if (rev & POLLNVAL)
                {
                    // A descriptor closed without removing its source would make every pass return at
                    // once; the source is dropped instead.
                    logf("RunLoop: descriptor %d is not open; its source is removed", src->fd);
                    removeSource(src->id);
                    continue;
                }
                unsigned ready = 0;
                // A hang-up or error counts as ready for whatever the source watches, so that its
                // callback gets to see it on its next read or write.
                if ((src->events & Readable) && (rev & (POLLIN | POLLPRI | POLLHUP | POLLERR)))
                    ready |= Readable;
                if ((src->events & Writable) && (rev & (POLLOUT | POLLHUP | POLLERR)))
                    ready |= Writable;
                if (!ready)
                    continue;
                src->callback(ready);
                if (returnAfterSourceHandled)
                {
                    s.sources.clear();
                    return RunResult::HandledSource;
                }
                // Leaves the request set; takeStop picks it up on the way out or at the top of the
                // next pass.
                if (d.stopPending())
                    break;
            }
        }
        // Lets go of removed sources, and of what their callbacks captured, before the next sleep.
        s.sources.clear();

        if (seconds <= 0)
        {
            if (d.takeStop())
                return RunResult::Stopped;
            // Finished means that nothing ran and nothing is registered for this mode. A run with
            // a positive time does not report it but waits out its deadline.
            return (didSomething || d.hasAnythingIn(mode)) ? RunResult::TimedOut : RunResult::Finished;
        }
        if (clock().now() >= deadline)
            return d.takeStop() ? RunResult::Stopped : RunResult::TimedOut;
    }
}

void RunLoop::run()
{
    // Reaching the far deadline only starts another run; a stop is the one result that ends this.
    while (runMode(kDefaultRunLoopMode, 1e9) != RunResult::Stopped)
    {
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_impl->m);
        m_impl->stopRequested = true;
    }
    // The loop may be asleep in its poll and would otherwise notice the request only when
    // something else woke it.
    m_impl->wake();
}

void RunLoop::wakeUp()
{
    m_impl->wake();
}

std::string RunLoop::currentMode() const
{
    std::lock_guard lock(m_impl->m);
    // The innermost run's mode, or an empty string when none is in progress. Entries past
    // modeDepth are left over from earlier runs.
    return m_impl->modeDepth == 0 ? std::string() : m_impl->modeStack[m_impl->modeDepth - 1];
}

// ---------------------------------------------------------------------------------------------
// Performs

namespace
{

// Signals a waiting caller when the last copy of the posted call is gone: after it ran, or when it
// was dropped unrun (its run loop went away), so that the caller never waits forever.
struct DoneSignal
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;

    void wait()
    {
        std::unique_lock lock(m);
        // Testing done covers both a call that finished before the wait began and a wake-up
        // without cause.
        cv.wait(lock, [&] { return done; });
    }
};

struct DoneNotifier
{
    explicit DoneNotifier(std::shared_ptr<DoneSignal> s) : signal(std::move(s)) {}
    // Not copyable: its destructor is the signal, and a copy would give it too early.
    DoneNotifier(const DoneNotifier&) = delete;
    DoneNotifier& operator=(const DoneNotifier&) = delete;
    std::shared_ptr<DoneSignal> signal;
    ~DoneNotifier()
    {
        std::lock_guard lock(signal->m);
        signal->done = true;
        signal->cv.notify_all();
    }
};

} // namespace

namespace detail
{

// Posts fn to loop and, when wait, blocks until it ran or was dropped.
void performOn(RunLoop& loop, std::function<void()> fn, bool wait, std::string_view mode)
{
    if (!wait)
    {
        loop.perform(std::move(fn), mode);
        return;
    }
    auto signal = std::make_shared<DoneSignal>();
    auto notifier = std::make_shared<DoneNotifier>(signal);
    // std::function needs a copyable callable, so the notifier is shared. The posted call holds
    // the only reference once it is moved in, so the signal comes when that call is destroyed. If
    // the loop is closed, this happens inside perform and the wait below returns at once.
    loop.perform([fn = std::move(fn), notifier = std::move(notifier)]() { fn(); }, mode);
    signal->wait();
}

} // namespace detail

void performOnMainThread(std::function<void()> fn, bool waitUntilDone)
{
    if (!fn)
        return;
    // Run directly, since a main thread waiting for its own loop to run the call would wait
    // forever.
    if (waitUntilDone && RunLoop::isMainThread())
    {
        fn();
        return;
    }
    // Posted for the common modes, so the main loop runs it in whichever mode it is in.
    detail::performOn(RunLoop::main(), std::move(fn), waitUntilDone, kRunLoopCommonModes);
}

void performAfterDelay(const void* target, std::function<void()> fn, double delay)
{
    performAfterDelay(target, std::move(fn), delay, {std::string(kDefaultRunLoopMode)});
}

void performAfterDelay(const void* target, std::function<void()> fn, double delay,
                       const std::vector<std::string>& modes)
{
    performAfterDelay(target, std::string_view(), std::move(fn), delay, modes);
}

void performAfterDelay(const void* target, std::string_view tag, std::function<void()> fn, double delay,
                       const std::vector<std::string>& modes)
{
    if (!fn)
        return;
    RunLoop& loop = RunLoop::current();
    LoopCore* core = loop.m_impl.get();
    Ref<Timer> t = Timer::timer(delay, false,
                                [core, fn = std::move(fn)](Timer& self)
                                {
                                    // The entry goes before fn runs, so that fn can schedule or
                                    // cancel performs for the same target without meeting its own
                                    // finished request.
                                    std::erase_if(core->delayed, [&](const detail::Delayed& d)
                                                  { return d.timer.get() == &self; });
                                    fn();
                                });
    core->delayed.push_back({target, std::string(tag), t});
    // The same timer is added for every mode, so fn runs once, in whichever mode comes round
    // first.
    for (const auto& mode : modes)
        loop.addTimer(t, mode);
}

namespace
{

template <class Pred> void cancelDelayed(LoopCore* core, Pred pred)
{
    // Matching timers are moved out of the list first and invalidated afterwards. Invalidating
    // destroys the stored calls, and what they captured may change the same list, which must not
    // happen while erase_if walks it.
    std::vector<Ref<Timer>> cancelled;
    std::erase_if(core->delayed,
                  [&](detail::Delayed& d)
                  {
                      if (!pred(d))
                          return false;
                      cancelled.push_back(std::move(d.timer));
                      return true;
                  });
    for (auto& t : cancelled)
        t->invalidate();
}

} // namespace

void cancelPreviousPerformRequests(const void* target)
{
    // Only the calling thread's loop is searched, so a request must be cancelled on the thread
    // that made it.
    cancelDelayed(RunLoop::current().m_impl.get(),
                  [&](const detail::Delayed& d) { return d.target == target; });
}

void cancelPreviousPerformRequests(const void* target, std::string_view tag)
{
    // Both must match; requests made without a tag carry an empty one.
    cancelDelayed(RunLoop::current().m_impl.get(),
                  [&](const detail::Delayed& d) { return d.target == target && d.tag == tag; });
}

} // namespace platform
