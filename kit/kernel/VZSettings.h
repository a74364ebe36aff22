#pragma once
// The kit's settings: texts by key, read at start-up from the main bundle's settings file
// "vadozidor_internal_settings" (a property list, see SETTINGS.md), one dictionary per environment.
// It also records start-up facts: the main bundle's identifier and version, the locale, the device
// model, the system name and version.

#include "kit/kernel/VZHostFacts.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class VZSettings
{
public:
    static constexpr const char* kSettingsFileName = "vadozidor_internal_settings";

    // Creates the singleton and reads the settings file (a missing or unreadable file leaves every
    // setting absent, logged), then the overrides in place of the file's settings. Replaces an
    // existing singleton.
    static void Initialize();
    // The singleton; null before Initialize() and after Shutdown().
    static VZSettings* Instance();
    // Ends the singleton and drops the overrides.
    static void Shutdown();
    // Settings that replace the file's from the next Initialize() on, until Shutdown(): the kit's
    // start gives the host's "server-url", "presence-host" and "presence-port" here (vz::app::start);
    // tests give the loopback address of a server they started.
    static void setOverrides(platform::Dictionary overrides);

    // The setting's text, or nothing when the file does not hold it. "facebook-callback-url"
    // defaults to "server-url".
    [[nodiscard]] std::optional<std::string> getSetting(const std::string& key) const;
    [[nodiscard]] const std::string& environment() const noexcept { return m_environment; }
    [[nodiscard]] const platform::Dictionary& settings() const noexcept { return m_settings; }

    // Recorded at start-up.
    [[nodiscard]] const std::string& clientBundleIdentifier() const noexcept
    {
        return m_facts.bundleIdentifier;
    }
    [[nodiscard]] const std::string& clientBundleVersion() const noexcept { return m_facts.bundleVersion; }
    [[nodiscard]] const std::string& localeIdentifier() const noexcept { return m_facts.localeIdentifier; }
    [[nodiscard]] const std::string& deviceModel() const noexcept { return m_facts.deviceModel; }
    [[nodiscard]] const std::string& systemName() const noexcept { return m_facts.systemName; }
    // Sent as "device_os_version".
    [[nodiscard]] const std::string& systemVersion() const noexcept { return m_facts.systemVersion; }

    // Reads a settings file: the environment's dictionary, or nothing when the file cannot be read
    // or holds no such environment (error says why).
    static std::optional<platform::Dictionary> readSettingsFile(const std::string& path,
                                                                std::string& environment, std::string* error);

private:
    VZSettings() = default;
    vz::HostFacts m_facts;
    std::string m_environment;
    platform::Dictionary m_settings;
};
