#pragma once
// What the kernel needs to know of the application and the device it runs on: where the bundles
// and the documents folder are, the main bundle's identity, the locale and the device profile. The
// host application (and each test) sets them at start-up.

#include "platform/foundation/Value.h"

#include <string>

namespace vz
{

struct HostFacts
{
    // The main bundle's resources folder (it holds "vadozidor_internal_settings.plist").
    std::string bundlePath = "assets";
    // The kit's own resources (its images); empty means the main bundle's folder.
    std::string kitBundlePath;
    // The application's documents folder.
    std::string documentsDirectory = "Documents";
    std::string bundleIdentifier;
    std::string bundleVersion;
    std::string localeIdentifier = "en_US";
    std::string deviceModel;
    std::string systemName;
    std::string systemVersion = "4.2.1";
    // The hardware model string of the device profile.
    std::string hardwareMachine;
    // The settings environment to use; empty means the one the settings file names.
    std::string settingsEnvironment;
    // Settings that replace the file's (the loopback port of a server started at run time).
    platform::Dictionary settingsOverrides;
};

// A copy of the current facts (thread-safe).
[[nodiscard]] HostFacts hostFacts();
void setHostFacts(HostFacts facts);

} // namespace vz
