#pragma once
// Waiting for work delivered through the run loop, bounded in real time.

#include <functional>

namespace bdtest
{

// Runs the current thread's run loop in the default mode, in passes of at most 0.05 s, until
// done() holds or `seconds` of real time have passed; true when done() held.
bool runUntil(const std::function<bool()>& done, double seconds = 20);

// Yields the calling thread (which runs no run loop: a worker held in place, a thread waiting for
// another's flag) until done() holds or `seconds` of real time have passed; true when done() held.
bool yieldUntil(const std::function<bool()>& done, double seconds = 20);

} // namespace bdtest
