/*
 * Calls a link's callback at the pace of a 60-per-second screen. Each link keeps its state in a
 * shared Impl, which timers, posted calls and a global list refer to weakly. Under timed pacing
 * each run loop the link is on gets a repeating timer; under manual pacing refresh() walks the
 * list, counts refreshes and fires links directly or through their own loops. Both ways end in
 * fireLink(), which copies what it needs under the link's mutex and calls back outside it.
 */
#include "platform/gl/DisplayLink.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform
{
namespace
{
// Timers of a link fire this much before the beat, so that a virtual clock advanced in steps of
// 1/60 s meets every beat exactly although the sums of the two are rounded differently.
constexpr double kBeatTolerance = 1e-6;

// Atomic because armTimers() and refresh() read it without a common lock.
std::atomic<DisplayLink::Pacing> g_pacing{DisplayLink::Pacing::Timed};
} // namespace

// Kept apart from the link so that a timer or posted call can outlive it and find through a weak
// pointer that it is gone.
struct DisplayLink::Impl
{
    // One entry per run loop, however many modes the link has there.
    struct Registration
    {
        RunLoopHandle runLoop; // by handle: the loop's thread may end while the link is on it
        std::vector<std::string> modes;
        Ref<Timer> timer; // timed pacing only
    };

    std::mutex mutex;
    // Shared so that a call in progress keeps the callback alive while invalidate() drops this
    // reference.
    std::shared_ptr<Callback> fire;
    int frameInterval = 1;
    bool valid = true;
    bool paused = false;
    double timestamp = 0;
    // Stays below frameInterval between refreshes, going back to 0 when a frame is due.
    int refreshesSinceFrame = 0; // manual pacing
    std::vector<Registration> registrations;
    // The run loops' hold on the link while it is on one: cleared by invalidate().
    Ref<DisplayLink> self;

    static void fireLink(const std::shared_ptr<Impl>& impl);
    static void armTimers(const std::shared_ptr<Impl>& impl);
    static std::vector<std::shared_ptr<Impl>> liveLinks();
    static void registerLink(const std::shared_ptr<Impl>& impl);
};

namespace
{
std::mutex g_linksMutex;
// Impl is private to DisplayLink, so the list holds untyped pointers that liveLinks() casts back.
// Use it with g_linksMutex held.
std::vector<std::weak_ptr<void>>& allLinks()
{
    static std::vector<std::weak_ptr<void>> links;
    return links;
}
} // namespace

void DisplayLink::Impl::registerLink(const std::shared_ptr<Impl>& impl)
{
    std::lock_guard lock(g_linksMutex);
    auto& links = allLinks();
    // Destroyed links do not remove themselves; their entries go when the next link is made.
    std::erase_if(links, [](auto& w) { return w.expired(); });
    links.push_back(impl);
}

std::vector<std::shared_ptr<DisplayLink::Impl>> DisplayLink::Impl::liveLinks()
{
    // Strong pointers, so callers can go through the links after g_linksMutex is released without
    // one vanishing midway.
    std::vector<std::shared_ptr<Impl>> links;
    std::lock_guard lock(g_linksMutex);
    for (auto& w : allLinks())
        if (auto l = w.lock())
            links.push_back(std::static_pointer_cast<Impl>(l));
    return links;
}

// Fires the link once on the calling thread (which runs the loop it was added to).
void DisplayLink::Impl::fireLink(const std::shared_ptr<Impl>& impl)
{
    Ref<DisplayLink> link;
    std::shared_ptr<DisplayLink::Callback> fire;
    {
        std::lock_guard lock(impl->mutex);
        // A link without self is on no run loop, so a call posted before its removal ends here.
        if (!impl->valid || impl->paused || !impl->self)
            return;
        // Holds the link through the callback, even if the callback invalidates it and drops the
        // last other reference.
        link = impl->self;
        fire = impl->fire;
        impl->timestamp = clock().now();
    }
    // Called without the mutex, since the callback may use the link's own methods, which lock it.
    if (fire && *fire)
        (*fire)(*link);
}

// Builds the timers for timed pacing (called with the link's mutex held).
void DisplayLink::Impl::armTimers(const std::shared_ptr<Impl>& impl)
{
    for (auto& r : impl->registrations)
    {
        // Timers are replaced, not adjusted, so each call starts the beat anew from the present
        // time on all of the link's loops.
        if (r.timer)
            r.timer->invalidate();
        r.timer.reset();
        // Under manual pacing the registration stays without a timer, ready for a later switch to
        // timed.
        if (g_pacing.load() != DisplayLink::Pacing::Timed || r.modes.empty())
            continue;
        // A frame interval of 2 gives 2 / 60, about 0.0333 seconds.
        double interval = impl->frameInterval / DisplayLink::kRefreshRate;
        // A strong pointer would close a cycle from Impl through its registration and timer back
        // to Impl.
        std::weak_ptr<Impl> weak = impl;
        r.timer = Timer::timer(interval, true,
                               [weak](Timer&)
                               {
                                   if (auto strong = weak.lock())
                                       fireLink(strong);
                               });
        r.timer->setFireDate(clock().now() + interval - kBeatTolerance);
        // The same timer serves all modes of the loop, so a beat fires once whichever of them is
        // running.
        for (const auto& mode : r.modes)
            r.runLoop.addTimer(r.timer, mode);
    }
}

Ref<DisplayLink> DisplayLink::displayLink(Callback fire)
{
    return make<DisplayLink>(std::move(fire));
}

DisplayLink::DisplayLink(Callback fire) : m_impl(std::make_shared<Impl>())
{
    m_impl->fire = std::make_shared<Callback>(std::move(fire));
    Impl::registerLink(m_impl);
}

DisplayLink::~DisplayLink()
{
    std::vector<Ref<Timer>> timers;
    {
        std::lock_guard lock(m_impl->mutex);
        for (auto& r : m_impl->registrations)
            if (r.timer)
                timers.push_back(r.timer);
        m_impl->registrations.clear();
    }
    for (auto& t : timers)
        t->invalidate();
}

int DisplayLink::frameInterval() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->frameInterval;
}

void DisplayLink::setFrameInterval(int interval)
{
    if (interval < 1)
        return;
    std::lock_guard lock(m_impl->mutex);
    if (interval == m_impl->frameInterval)
        return;
    m_impl->frameInterval = interval;
    // The count starts over: going from 3 to 2 after two counted refreshes still takes two more
    // before the next frame.
    m_impl->refreshesSinceFrame = 0;
    if (m_impl->valid)
        Impl::armTimers(m_impl);
}

void DisplayLink::addToRunLoop(RunLoop& runLoop, std::string_view mode)
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->valid)
        return;
    auto it = std::find_if(m_impl->registrations.begin(), m_impl->registrations.end(),
                           [&](const Impl::Registration& r) { return r.runLoop.refersTo(runLoop); });
    if (it == m_impl->registrations.end())
    {
        m_impl->registrations.push_back({runLoop.handle(), {}, {}});
        it = m_impl->registrations.end() - 1;
    }
    // Adding the same loop and mode twice changes nothing and leaves the running beat undisturbed.
    if (std::find(it->modes.begin(), it->modes.end(), mode) != it->modes.end())
        return;
    it->modes.emplace_back(mode);
    // The link now owns itself through its Impl, so it lives on without outside references until
    // invalidate() or removal from its last loop breaks the cycle.
    m_impl->self = Ref<DisplayLink>(this);
    Impl::armTimers(m_impl);
}

void DisplayLink::removeFromRunLoop(RunLoop& runLoop, std::string_view mode)
{
    // Declared before the lock so that it is destroyed after it: dropping the last reference
    // destroys the link and may take the mutex along.
    Ref<DisplayLink> released;
    std::lock_guard lock(m_impl->mutex);
    for (auto& r : m_impl->registrations)
        if (r.runLoop.refersTo(runLoop))
            std::erase(r.modes, std::string(mode));
    // Timers of emptied registrations are stopped here, because armTimers() sees only those that
    // remain after the erase.
    for (auto& r : m_impl->registrations)
        if (r.modes.empty() && r.timer)
        {
            r.timer->invalidate();
            r.timer.reset();
        }
    std::erase_if(m_impl->registrations, [](const Impl::Registration& r) { return r.modes.empty(); });
    // The remaining timers must be rebuilt, since a loop that keeps some modes still has its timer
    // in the removed one.
    Impl::armTimers(m_impl);
    if (m_impl->registrations.empty())
        released = std::move(m_impl->self);
}

void DisplayLink::invalidate()
{
    Ref<DisplayLink> released;
    std::shared_ptr<Callback> fire;
    std::vector<Ref<Timer>> timers;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->valid)
            return;
        // Makes a second call return early and stops fireLink(). A callback already under way
        // finishes on the references it holds.
        m_impl->valid = false;
        for (auto& r : m_impl->registrations)
            if (r.timer)
                timers.push_back(r.timer);
        m_impl->registrations.clear();
        fire = std::move(m_impl->fire);
        released = std::move(m_impl->self);
    }
    for (auto& t : timers)
        t->invalidate();
    // The callback (and the target it holds) and the run loops' reference go last, outside the lock:
    // releasing either may destroy this link.
    fire.reset();
    released.reset();
}

bool DisplayLink::isValid() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->valid;
}

bool DisplayLink::isPaused() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->paused;
}

void DisplayLink::setPaused(bool paused)
{
    std::lock_guard lock(m_impl->mutex);
    // Timers keep running while paused and fireLink() turns them away, so the beat keeps its
    // phase. Manual refreshes during a pause are not counted.
    m_impl->paused = paused;
}

double DisplayLink::timestamp() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->timestamp;
}

void DisplayLink::setPacing(Pacing pacing)
{
    // The new pacing is stored before the links are visited, because armTimers() reads it to
    // decide whether to make timers.
    if (g_pacing.exchange(pacing) == pacing)
        return;
    std::vector<std::shared_ptr<Impl>> links = Impl::liveLinks();
    for (auto& l : links)
    {
        std::lock_guard lock(l->mutex);
        l->refreshesSinceFrame = 0;
        if (l->valid)
            Impl::armTimers(l);
    }
}

DisplayLink::Pacing DisplayLink::pacing()
{
    return g_pacing.load();
}

int DisplayLink::refresh()
{
    if (g_pacing.load() != Pacing::Manual)
        return 0;
    std::vector<std::shared_ptr<Impl>> links = Impl::liveLinks();
    RunLoopHandle here = RunLoop::current().handle();
    int firedHere = 0;
    for (auto& l : links)
    {
        // Collected under the lock and posted after it, so no other run loop is called with the
        // link's mutex held.
        std::vector<std::pair<RunLoopHandle, std::string>> elsewhere;
        bool fireHere = false;
        {
            std::lock_guard lock(l->mutex);
            if (!l->valid || l->paused || l->registrations.empty())
                continue;
            // With an interval of 2, the first refresh counts 1 and is skipped; the second reaches
            // 2, resets the count and fires.
            if (++l->refreshesSinceFrame < l->frameInterval)
                continue;
            l->refreshesSinceFrame = 0;
            for (auto& r : l->registrations)
            {
                if (r.runLoop == here)
                    fireHere = true;
                else if (!r.modes.empty())
                    elsewhere.emplace_back(r.runLoop, r.modes.front());
            }
        }
        if (fireHere)
        {
            Impl::fireLink(l);
            ++firedHere;
        }
        for (auto& [loop, mode] : elsewhere)
        {
            // The posted call does not keep the state alive; if the link is gone by then, it does
            // nothing.
            std::weak_ptr<Impl> weak = l;
            loop.perform(
                [weak]
                {
                    if (auto strong = weak.lock())
                        Impl::fireLink(strong);
                },
                mode);
        }
    }
    return firedHere;
}

} // namespace platform
