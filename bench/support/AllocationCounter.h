#pragma once
// Counts the program's calls of the global operator new while counting is on, so a benchmark can
// report the allocations of a hot path. Link the bd_bench_allocation_counter object library to use it.

namespace bdbench
{

// The address sanitizer keeps its own allocation functions: there nothing is counted.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

void countAllocations(bool on);
void resetAllocationCount();
[[nodiscard]] long long allocationCount();

} // namespace bdbench
