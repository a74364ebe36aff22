/*
 * Two polling waits that differ in what they do between checks: one drives the run loop, the other
 * gives up the processor. The condition is tested before the clock, so one that already holds
 * succeeds even with zero seconds.
 */
#include "tests/support/RunLoopWait.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <thread>

namespace bdtest
{

bool runUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The deadline is checked between passes, so a slow handler can overrun it.
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, true);
    }
    return true;
}

bool yieldUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace bdtest
