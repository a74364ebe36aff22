#pragma once
// Time. Everything that waits or schedules reads the process clock, which tests replace with a
// VirtualClock that only moves when advanced by hand: timers, delays, display-link ticks and
// time-outs are then deterministic, and no test sleeps.

#include <atomic>

namespace platform
{

class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin.
    [[nodiscard]] virtual double now() const = 0;
    // Wall-clock seconds since 1970-01-01 UTC.
    [[nodiscard]] virtual double wallTime() const = 0;
    [[nodiscard]] virtual bool isVirtual() const { return false; }
};

// The process clock: a steady clock unless a test installed another.
[[nodiscard]] Clock& clock();
// Installs a clock for the whole process (nullptr restores the real one). Not for use while
// other threads wait on the clock.
void setClock(Clock* c);

class VirtualClock : public Clock
{
public:
    explicit VirtualClock(double start = 1000.0, double wallStart = 1293840000.0 /* 2011-01-01 */);
    [[nodiscard]] double now() const override;
    [[nodiscard]] double wallTime() const override;
    [[nodiscard]] bool isVirtual() const override { return true; }
    // Moves time forward (negative amounts are ignored: the clock is monotonic) and wakes every run
    // loop so that it can fire what became due.
    void advance(double seconds);
    // Sets the wall-clock reading only (for "the clock went backwards" cases); monotonic time is kept.
    void setWallTime(double secondsSince1970);

private:
    // Atomic: other threads read the clock while a test advances it.
    std::atomic<double> m_now;
    std::atomic<double> m_wallOffset;
};

namespace detail
{
// A virtual clock that is never freed: threads of the process (the URL loader, run loops) may have
// read the clock a moment before it is replaced and still use it.
VirtualClock& lastingVirtualClock(double start);
} // namespace detail

// Installs a VirtualClock for the lifetime of this object.
class ScopedVirtualClock
{
public:
    explicit ScopedVirtualClock(double start = 1000.0) : m_clock(detail::lastingVirtualClock(start))
    {
        setClock(&m_clock);
    }
    ~ScopedVirtualClock() { setClock(nullptr); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& operator*() { return m_clock; }
    VirtualClock* operator->() { return &m_clock; }

private:
    VirtualClock& m_clock;
};

} // namespace platform
