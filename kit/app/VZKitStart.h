#pragma once
// The kit's own start and stop, in one place and one order. The host application calls start()
// once, after its window and first scene are up, and stop() when it ends. start() does, in order:
//
//   1. checks the settings (Settings::fault); when they are wrong nothing is started, and the
//      fault is the one message the host shows;
//   2. trusts the CA file that "extra-ca-file" names on every https path of the kit (its HTTP
//      client, the URL connection, the web view, the social-network client), besides the system's;
//   3. gives "server-url", "presence-host" and "presence-port" to the kit's settings (VZSettings,
//      where the kit's code reads them by key) in place of the bundle settings file's;
//   4. installs the kit's subsystems: the real request path with the location fix, the web UI
//      cache and the social network's log-out; the pages, then the screen framework over them;
//   5. initialises the facade (VadoZidor) with the game's name, options and delegates, which
//      starts the kit's services, threads and log-in.
//
// stop() shuts the facade down and takes back what start() gave, in the reverse order.
// Both run on the main thread.

#include "kit/app/VZKitSettings.h"
#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VZKitSubsystems.h"

#include "platform/foundation/Value.h"

#include <string>

namespace vz::app
{

// What the game tells the kit of itself.
struct Game
{
    std::string displayName;                       //!< the game's name, as the kit's screens show it
    platform::Dictionary options;                  //!< the facade's settings (VadoZidorSetting… keys)
    platform::Ref<VZDelegatesContainer> delegates; //!< the game's delegates; empty: none
};

// Starts the kit; false, with the settings' fault in words, when they are wrong (nothing is
// started then). While the kit runs, a second start does nothing and answers true.
[[nodiscard]] bool start(const Settings& settings, const Game& game, std::string& fault);
// Stops the kit (nothing when it does not run).
void stop();
[[nodiscard]] bool isRunning();

// The kit's subsystems as start() installs them: the real request path, the services' location
// fix, web UI cache and social-network log-out, and the screen framework with every page
// registered.
[[nodiscard]] KitSubsystems subsystems();

// Names the kit's bundle in the resources folder ("VZResources_Universal.bundle") for the kit's
// image loader, unless a bundle is named already, and gives the controller loader the names of
// the kit's interface files. Before start(), and also when the kit does not start: its notices
// show without it and find their files under the same names.
void useResources(const std::string& resourcesDirectory);

} // namespace vz::app
