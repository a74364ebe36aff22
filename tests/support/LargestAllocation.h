#pragma once
// The largest single heap allocation made while a scope is alive, for tests that check that a
// reader does not allocate what a small file merely claims. It relies on the sanitizer runtime's
// allocation hooks, so it measures only in the sanitizer build; available() says whether it does.

#include <atomic>
#include <cstddef>

extern "C" int
__sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                          void (*free_hook)(const volatile void*)) __attribute__((weak));

namespace bdtest
{

class LargestAllocation
{
public:
    LargestAllocation()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        m_available = installed;
        largest().store(0);
        watching().store(true);
    }
    ~LargestAllocation() { watching().store(false); }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] std::size_t bytes() const { return largest().load(); }

private:
    static std::atomic<std::size_t>& largest()
    {
        static std::atomic<std::size_t> v{0};
        return v;
    }
    static std::atomic<bool>& watching()
    {
        static std::atomic<bool> v{false};
        return v;
    }
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!watching().load(std::memory_order_relaxed))
            return;
        std::size_t seen = largest().load(std::memory_order_relaxed);
        while (size > seen && !largest().compare_exchange_weak(seen, size))
        {
        }
    }
    static void onFree(const volatile void*) {}

    bool m_available = false;
};

} // namespace bdtest
