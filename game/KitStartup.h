#pragma once
// Starting and stopping the social kit for the host application. The game's product key and
// secret come from a settings file of the host (a property list, mode 0600), never from code:
//
//   product-key     the game's key on the service
//   product-secret  its secret
//   server-url      optional: the service's base URL (ending in "/"), replacing the one of the
//                   kit's settings file in the bundle (the local service emulator by default);
//                   an http or https URL, anything else is refused
//   extra-ca-file   optional: a CA certificate file (PEM) that the kit trusts in addition to the
//                   system's CAs on every https path (the local service emulator's own CA)
//
// The default file is $XDG_CONFIG_HOME/brinedash/kit-settings.plist ($HOME/.config/... when
// XDG_CONFIG_HOME is not set); the local service emulator writes one with a new key and secret
// when it is started with --host-settings on a missing file.

#include "game/HostOptions.h"
#include "kit/core/VZKitSubsystems.h"

#include <optional>
#include <string>

namespace host
{

struct KitSettings
{
    std::string productKey;
    std::string productSecret;
    std::optional<std::string> serverUrl;
    std::optional<std::string> extraCAFile;
    // Where the presence server listens ("presence-host", "presence-port"), handed to the kit.
    std::optional<std::string> presenceHost;
    std::optional<std::string> presencePort;
};

[[nodiscard]] std::string defaultKitSettingsPath();

// The settings in the file, or nothing (error says why: missing, unreadable, a key absent or empty,
// a "server-url" that is not http or https, an "extra-ca-file" that cannot be read).
[[nodiscard]] std::optional<KitSettings> readKitSettings(const std::string& path, std::string& error);

// The kit's subsystems as the host runs them: the real request path and the screen framework.
[[nodiscard]] vz::KitSubsystems kitSubsystems();

// Initialises the kit with the game's delegates; false (logged) when the settings cannot be read,
// and the game then runs without the kit.
// The kit's pictures and interface files are in the resources folder's kit bundle: names it for the
// kit's image loader (unless a bundle is named already), whether the kit starts or only its notices show.
void useKitResources(const std::string& resourcesDirectory);
bool startKit(const HostOptions& options);
// Shuts the kit down (nothing when it was not started).
void stopKit();

} // namespace host
