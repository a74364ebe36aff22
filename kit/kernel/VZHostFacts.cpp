#include "kit/kernel/VZHostFacts.h"

#include <mutex>

namespace vz
{

namespace
{
std::mutex& factsMutex()
{
    static std::mutex m;
    return m;
}
HostFacts& facts()
{
    static HostFacts f;
    return f;
}
} // namespace

HostFacts hostFacts()
{
    std::lock_guard lock(factsMutex());
    return facts();
}

void setHostFacts(HostFacts f)
{
    std::lock_guard lock(factsMutex());
    facts() = std::move(f);
}

} // namespace vz
