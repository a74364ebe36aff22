/*
 * Gives each caller its own copy of the stored facts and fills the blanks in that copy from the
 * platform. The stored struct keeps its blanks, so a later call asks the platform again.
 * kitBundlePath and settingsEnvironment are returned as stored, even when empty.
 */
#include "kit/kernel/VZHostFacts.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"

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
    HostFacts f;
    {
        // The lock covers only the copy; the platform is asked after it is released.
        std::lock_guard lock(factsMutex());
        f = facts();
    }
    // The answer is a callable, so the platform is queried only for an empty field.
    auto fill = [](std::string& field, auto&& answer)
    {
        if (field.empty())
            field = answer();
    };
    auto bundle = platform::Bundle::mainBundle();
    if (bundle)
    {
        fill(f.bundlePath, [&] { return bundle->bundlePath(); });
        fill(f.bundleIdentifier, [&] { return bundle->bundleIdentifier(); });
        fill(f.bundleVersion,
             [&] { return bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue(); });
    }
    fill(f.documentsDirectory, [] { return platform::FileLocations::documentsDirectory(); });
    fill(f.localeIdentifier, [] { return std::string("en_US"); });
    auto device = platform::Device::currentDevice();
    if (device)
    {
        fill(f.deviceModel, [&] { return device->model(); });
        fill(f.systemName, [&] { return device->systemName(); });
        fill(f.systemVersion, [&] { return device->systemVersion(); });
        fill(f.hardwareMachine, [&] { return device->hardwareModel(); });
    }
    return f;
}

void setHostFacts(HostFacts f)
{
    // Replaces the whole struct: a field left empty in f drops an earlier override.
    std::lock_guard lock(factsMutex());
    facts() = std::move(f);
}

} // namespace vz
