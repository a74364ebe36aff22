#pragma once
// The host application's part of the social kit's start: the game's product key and secret come
// from a settings file of the host (a property list, mode 0600), never from code:
//
//   product-key     the game's key on the service
//   product-secret  its secret
//   server-url      optional: the service's base URL (ending in "/"), replacing the one of the
//                   kit's settings file in the bundle (the local service emulator by default);
//                   an http or https URL, anything else is refused
//   presence-host,  optional: where the presence server listens
//   presence-port
//   extra-ca-file   optional: a CA certificate file (PEM) that the kit trusts in addition to the
//                   system's CAs on every https path (the local service emulator's own CA)
//
// The default file is $XDG_CONFIG_HOME/brinedash/kit-settings.plist ($HOME/.config/... when
// XDG_CONFIG_HOME is not set); the local service emulator writes one with a new key and secret
// when it is started with --host-settings on a missing file. The kit itself checks the settings and
// starts (kit/app/VZKitStart.h).

#include "game/HostOptions.h"
#include "kit/app/VZKitSettings.h"

#include <optional>
#include <string>

namespace host
{

[[nodiscard]] std::string defaultKitSettingsPath();

// The settings in the file, unchecked, or nothing (error says why: missing, not a property list
// dictionary). A "server-url" without its final "/" gets it, and the log says so.
[[nodiscard]] std::optional<vz::app::Settings> readKitSettings(const std::string& path, std::string& error);

// Starts the kit with the game's delegates; false (logged, in one line) when the settings cannot be
// read or are wrong, and the game then runs without the kit.
bool startKit(const HostOptions& options);
// Shuts the kit down (nothing when it was not started).
void stopKit();

} // namespace host
