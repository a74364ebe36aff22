#pragma once
// What the kernel needs to know of the application and the device it runs on: where the bundles
// and the documents folder are, the main bundle's identity, the locale and the device profile.
// Each text left empty is answered by the platform (main bundle, file locations, device profile);
// the host application or a test sets only what it wants to differ.

#include <string>

namespace vz
{

struct HostFacts
{
    // The main bundle's resources folder (it holds "vadozidor_internal_settings.plist").
    std::string bundlePath;
    // The kit's own resources (its images); empty means the main bundle's folder.
    std::string kitBundlePath;
    // The application's documents folder.
    std::string documentsDirectory;
    std::string bundleIdentifier;
    std::string bundleVersion;
    // "en_US" when neither the host nor the platform names one.
    std::string localeIdentifier;
    std::string deviceModel;
    std::string systemName;
    std::string systemVersion;
    // The hardware model string of the device profile.
    std::string hardwareMachine;
    // The settings environment to use; empty means the one the settings file names.
    std::string settingsEnvironment;
};

// The current facts, with the platform's answers in place of empty texts (thread-safe).
[[nodiscard]] HostFacts hostFacts();
void setHostFacts(HostFacts facts);

} // namespace vz
