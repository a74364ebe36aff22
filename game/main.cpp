#include "game/BrinedashAppDelegate.h"
#include "game/DataDirectory.h"
#include "game/HostOptions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef BD_DEFAULT_RESOURCES
#define BD_DEFAULT_RESOURCES "assets"
#endif

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = host::parseHostOptions(args, error);
    if (!options)
    {
        std::fprintf(stderr, "brinedash: %s\n%s", error.c_str(), host::usage());
        return 2;
    }
    if (options->help)
    {
        std::fputs(host::usage(), stdout);
        return 0;
    }
    if (options->resourcesDirectory.empty())
        options->resourcesDirectory = BD_DEFAULT_RESOURCES;
    std::error_code ec;
    if (!std::filesystem::is_directory(options->resourcesDirectory, ec))
    {
        std::fprintf(stderr, "brinedash: the resources folder %s does not exist\n",
                     options->resourcesDirectory.c_str());
        return 2;
    }
    if (options->dataDirectory.empty())
    {
        // The application's own folder under the user's data home.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg == '/')
            options->dataDirectory = std::string(xdg) + "/brinedash";
        else
            options->dataDirectory = std::string(home && *home ? home : "/tmp") + "/.local/share/brinedash";
    }
    if (!host::prepareDataDirectory(options->dataDirectory, error) ||
        !host::useDataDirectoryKeychain(options->dataDirectory, error))
    {
        std::fprintf(stderr, "brinedash: %s\n", error.c_str());
        return 2;
    }
    platform::FileLocations::setDataDirectory(options->dataDirectory);
    platform::Bundle::setMainBundlePath(options->resourcesDirectory);
    float scale = float(options->scale);
    platform::Device::setProfile(options->device == host::DeviceFamily::Tablet
                                     ? platform::DeviceProfile::tablet(scale)
                                     : platform::DeviceProfile::phone(scale));
    host::applyLocationOption(*options);

    platform::log("brinedash: starting");
    platform::logf("brinedash: resources %s, data %s", options->resourcesDirectory.c_str(),
                   platform::FileLocations::dataDirectory().c_str());

    // Under a virtual clock, time moves only by the UI script's waits. Its wall time starts at the
    // real one (and moves with the clock): the service refuses a signed request whose timestamp
    // is years off.
    std::optional<platform::ScopedVirtualClock> virtualClock;
    if (options->virtualClock)
    {
        const double wall = platform::clock().wallTime();
        virtualClock.emplace();
        (*virtualClock)->setWallTime(wall);
    }

    BrinedashAppDelegate delegate(*options);
    platform::Application& application = platform::Application::sharedApplication();
    application.run(delegate);
    return delegate.exitCode();
}
