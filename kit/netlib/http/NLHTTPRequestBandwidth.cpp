// NLHTTPRequest's class-wide bandwidth: measuring what every request uses and throttling reads
// and writes to the limit (or to the limit over a mobile network only).

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLHTTPRequestInternal.h"

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

namespace
{

// Counts the bytes that requests report in one shared window of about a second and, when a limit
// applies, pauses or resumes a request's read stream to keep near it. Transfers add bytes to the
// running count; measuring closes a window once its end has passed, keeps a short history for the
// average, and sets a wake-up time when the count exceeds the limit. Throttling then compares that
// time with the clock to decide whether the stream stays scheduled. The state is shared by all
// requests and guarded by one non-recursive lock, so helpers ending in Locked expect the caller to
// hold it, while the public methods take it themselves.
bool throttledLocked(const Globals& s)
{
    return s.isBandwidthThrottled || (!s.shouldThrottleBandwidthForWWANOnly && s.maxBandwidthPerSecond > 0);
}

} // namespace

// ---------------------------------------------------------------- bandwidth

void NLHTTPRequest::setMaxBandwidthPerSecond(std::uint32_t bytes)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().maxBandwidthPerSecond = bytes;
}

std::uint32_t NLHTTPRequest::maxBandwidthPerSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().maxBandwidthPerSecond;
}

void NLHTTPRequest::throttleBandwidthForWWANUsingLimit(std::uint32_t limit)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    // Rule and limit change under one lock, so throttledLocked can't see the new limit with the
    // old rule and throttle on every network for a moment.
    g().shouldThrottleBandwidthForWWANOnly = true;
    g().maxBandwidthPerSecond = limit;
    // No reachability source of its own: the mobile-network rule never switches throttling on.
}

void NLHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    if (throttle)
    {
        throttleBandwidthForWWANUsingLimit(14800);
        return;
    }
    // This must come before the lock below: it takes the same non-recursive mutex and would
    // deadlock if called while it is held. It also discards a limit set earlier through
    // setMaxBandwidthPerSecond.
    setMaxBandwidthPerSecond(0);
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().isBandwidthThrottled = false;
    g().shouldThrottleBandwidthForWWANOnly = false;
}

bool NLHTTPRequest::isBandwidthThrottled()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return throttledLocked(g());
}

// Only adds to the running window; nothing is slowed until measureBandwidthUsage compares the
// count with the limit.
void NLHTTPRequest::incrementBandwidthUsedInLastSecond(std::uint32_t bytes)
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    g().bandwidthUsedInLastSecond += bytes;
}

std::uint32_t NLHTTPRequest::averageBandwidthUsedPerSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().averageBandwidthUsedPerSecond;
}

std::uint32_t NLHTTPRequest::bandwidthUsedInLastSecond()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().bandwidthUsedInLastSecond;
}

// Returns a copy, oldest sample first. The window still being counted is not in it.
std::vector<std::uint32_t> NLHTTPRequest::bandwidthUsageSamples()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return {g().bandwidthUsageTracker.begin(), g().bandwidthUsageTracker.end()};
}

std::optional<double> NLHTTPRequest::throttleWakeUpTime()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    return g().throttleWakeUpTime;
}

// Forgets the measurements but keeps the limit and the throttling flags. With the date cleared,
// the next measureBandwidthUsage records at once and starts a new window.
void NLHTTPRequest::resetBandwidthMeasurement()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    s.bandwidthUsedInLastSecond = 0;
    s.bandwidthMeasurementDate.reset();
    s.bandwidthUsageTracker.clear();
    s.averageBandwidthUsedPerSecond = 0;
    s.throttleWakeUpTime.reset();
}

namespace
{
void recordBandwidthUsageLocked(Globals& s)
{
    const double t = now();
    // A window without traffic wipes the history, so the average falls to 0 at once instead of
    // fading out over several samples.
    if (s.bandwidthUsedInLastSecond == 0)
    {
        s.bandwidthUsageTracker.clear();
    }
    else
    {
        // The lag is negative when the window ended before now. Each started second of delay costs
        // one old sample: a window that ended at 100.0 and is recorded at 102.5 gives -2.5 and
        // drops three. The size test leaves at most five, so six remain after the push.
        double lag = s.bandwidthMeasurementDate ? *s.bandwidthMeasurementDate - t : 0;
        while ((lag < 0 || s.bandwidthUsageTracker.size() > 5) && !s.bandwidthUsageTracker.empty())
        {
            s.bandwidthUsageTracker.pop_front();
            lag += 1;
        }
    }
    s.bandwidthUsageTracker.push_back(s.bandwidthUsedInLastSecond);
    s.bandwidthMeasurementDate = t + 1.0;
    s.bandwidthUsedInLastSecond = 0;
    // The sum needs 64 bits because several 32-bit samples can overflow 32. The push above
    // guarantees a divisor of at least 1.
    std::uint64_t sum = 0;
    for (auto v : s.bandwidthUsageTracker)
        sum += v;
    s.averageBandwidthUsedPerSecond = static_cast<std::uint32_t>(sum / s.bandwidthUsageTracker.size());
}
} // namespace

void NLHTTPRequest::measureBandwidthUsage()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    if (!s.bandwidthMeasurementDate || *s.bandwidthMeasurementDate <= now())
        recordBandwidthUsageLocked(s);
    // The wake-up time lies past the window's end by the excess divided by the limit: with a limit
    // of 10000, 15000 bytes used and an end at 100.0, it is 100.5. Recording has just set the
    // count to 0 if it ran, so this only applies inside a running window, whose date is therefore
    // set. The tests also keep the unsigned difference from wrapping and the divisor from being 0.
    if (throttledLocked(s) && s.maxBandwidthPerSecond > 0 &&
        s.bandwidthUsedInLastSecond > s.maxBandwidthPerSecond)
    {
        s.throttleWakeUpTime = *s.bandwidthMeasurementDate +
                               static_cast<double>(s.bandwidthUsedInLastSecond - s.maxBandwidthPerSecond) /
                                   static_cast<double>(s.maxBandwidthPerSecond);
    }
}

void NLHTTPRequest::recordBandwidthUsage()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    recordBandwidthUsageLocked(g());
}

std::uint32_t NLHTTPRequest::maxUploadReadLength()
{
    std::lock_guard lock(g().bandwidthThrottlingLock);
    Globals& s = g();
    // One read may take a quarter of the limit, cut to what the window has left. With a limit of
    // 14800 the quarter is 3700; after 12000 bytes only 2800 are allowed, and after 14800 none. A
    // limit of 0 gives 0 too, so the result doesn't tell "no limit" from "used up".
    std::uint32_t size = s.maxBandwidthPerSecond / 4;
    if (s.maxBandwidthPerSecond > 0 && s.bandwidthUsedInLastSecond + size > s.maxBandwidthPerSecond)
        size = s.bandwidthUsedInLastSecond >= s.maxBandwidthPerSecond
                   ? 0
                   : s.maxBandwidthPerSecond - s.bandwidthUsedInLastSecond;
    if (size == 0 || !s.bandwidthMeasurementDate || *s.bandwidthMeasurementDate <= now())
        s.throttleWakeUpTime = s.bandwidthMeasurementDate;
    return size;
}

void NLHTTPRequest::performThrottling()
{
    if (!m_readStream)
        return;
    // The lock is not held here, since each of these calls takes it itself. Measuring comes first
    // so that the wake-up time read below is current.
    measureBandwidthUsage();
    if (isBandwidthThrottled())
    {
        // While throttled with no wake-up time set, the stream is left as it is. A time in the
        // past stays stored and lets the stream be scheduled again.
        std::optional<double> wake = throttleWakeUpTime();
        if (wake && *wake > now())
            unscheduleReadStream();
        else if (wake)
            scheduleReadStream();
    }
    else
    {
        scheduleReadStream();
    }
}
