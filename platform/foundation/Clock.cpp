/*
 * Serves the process clock through one atomic pointer, where null selects the built-in steady
 * clock. Replacing the clock or advancing a virtual one wakes the run loops.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

namespace detail
{
void wakeAllRunLoops(); // RunLoop.cpp
}

namespace
{

class SteadyClock final : public Clock
{
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    double wallTime() const override
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
};

SteadyClock g_steady;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

Clock& clock()
{
    // Acquire pairs with the release in setClock, so a thread that sees the new pointer also sees
    // the constructed clock.
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_steady;
}

void setClock(Clock* c)
{
    g_clock.store(c, std::memory_order_release);
    // Loops waiting under the old clock re-compute their waits under the new one.
    detail::wakeAllRunLoops();
}

VirtualClock& detail::lastingVirtualClock(double start)
{
    // Allocated and never deleted, so no static destructor frees clocks at exit; unique_ptr keeps
    // addresses stable as the vector grows.
    static std::mutex* m = new std::mutex;
    static auto* clocks = new std::vector<std::unique_ptr<VirtualClock>>;
    std::lock_guard lock(*m);
    clocks->push_back(std::make_unique<VirtualClock>(start));
    return *clocks->back();
}

// Start 1000 with wallStart 5000 stores offset 4000; after advance(10) the readings are 1010 and
// 5010.
VirtualClock::VirtualClock(double start, double wallStart) : m_now(start), m_wallOffset(wallStart - start) {}

double VirtualClock::now() const
{
    return m_now.load(std::memory_order_acquire);
}

double VirtualClock::wallTime() const
{
    return m_now.load(std::memory_order_acquire) + m_wallOffset.load(std::memory_order_acquire);
}

void VirtualClock::advance(double seconds)
{
    if (seconds > 0)
    {
        double t = m_now.load(std::memory_order_relaxed);
        // A failed exchange reloads t, so concurrent advances add up.
        while (!m_now.compare_exchange_weak(t, t + seconds, std::memory_order_acq_rel))
        {
        }
    }
    // Runs even for advance(0).
    detail::wakeAllRunLoops();
}

void VirtualClock::setWallTime(double secondsSince1970)
{
    m_wallOffset.store(secondsSince1970 - m_now.load(std::memory_order_acquire), std::memory_order_release);
}

} // namespace platform
