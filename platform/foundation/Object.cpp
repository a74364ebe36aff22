#include "platform/foundation/Object.h"

#include <cstdio>
#include <cstdlib>

namespace platform::detail
{

namespace
{

struct PendingBlock
{
    const char* begin = nullptr;
    std::size_t size = 0;
};

// Blocks handed out by Object's operator new whose object has not been constructed yet. A few
// are enough: they are taken as soon as the object's constructor runs. When full, the oldest note
// goes (that object is then taken for one not made with new; it is never deleted wrongly).
constexpr std::size_t kPendingBlocks = 16;
thread_local PendingBlock t_pending[kPendingBlocks];
thread_local std::size_t t_next = 0;

} // namespace

void noteHeapBlock(const void* begin, std::size_t size) noexcept
{
    t_pending[t_next] = {static_cast<const char*>(begin), size};
    t_next = (t_next + 1) % kPendingBlocks;
}

bool takeHeapBlock(const void* object) noexcept
{
    const auto* p = static_cast<const char*>(object);
    for (auto& block : t_pending)
    {
        if (block.begin && p >= block.begin && p < block.begin + block.size)
        {
            block = {};
            return true;
        }
    }
    return false;
}

void forgetHeapBlock(const void* begin) noexcept
{
    for (auto& block : t_pending)
        if (block.begin == begin)
            block = {};
}

void refToObjectNotOnTheHeap(const void* object) noexcept
{
    std::fprintf(stderr,
                 "Ref: the object at %p was not made with new (it is on the stack or inside another "
                 "object); a Ref would delete it\n",
                 object);
    std::fflush(stderr);
    std::abort();
}

} // namespace platform::detail
