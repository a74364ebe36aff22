/*
 * Replaces the global operator new and delete with malloc-backed ones that add to an atomic tally
 * while a flag is on, and gives benchmarks the switch, the reset and the reading. Relaxed order
 * suffices because the tally guards no other data.
 */
#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
} // namespace

namespace bdbench
{
void countAllocations(bool on)
{
    g_counting.store(on, std::memory_order_relaxed);
}
void resetAllocationCount()
{
    g_allocations.store(0, std::memory_order_relaxed);
}
long long allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace bdbench

#if !defined(__SANITIZE_ADDRESS__)
// Counting replacements of the global allocation functions (malloc underneath, as the defaults).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here for no reason, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
