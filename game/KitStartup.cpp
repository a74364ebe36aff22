/*
 * Finds the kit's settings file, reads it and hands the result to the kit with the game's own
 * delegates. startKit picks the path, readKitSettings turns the file into settings, and
 * vz::app::start has the last word on them. Both of those report failure through one error string,
 * which startKit logs in a single line before it returns false.
 */
#include "game/KitStartup.h"

#include "game/SampleVZDelegate.h"
#include "game/SampleVZNotificationDelegate.h"

#include "kit/app/VZKitStart.h"
#include "kit/core/VadoZidorNames.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <sys/stat.h>

namespace host
{

// Only an absolute XDG_CONFIG_HOME counts; a relative or empty one is passed over as if unset.
// With neither that nor HOME, the path is /tmp/.config/brinedash/kit-settings.plist.
std::string defaultKitSettingsPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string config;
    if (xdg && *xdg == '/')
        config = xdg;
    else
        config = std::string(home && *home ? home : "/tmp") + "/.config";
    return config + "/brinedash/kit-settings.plist";
}

std::optional<vz::app::Settings> readKitSettings(const std::string& path, std::string& error)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        error = "there is no file " + path;
        return std::nullopt;
    }
    auto dictionary = platform::dictionaryWithContentsOfFile(path);
    if (!dictionary)
    {
        error = path + " is not a property list dictionary";
        return std::nullopt;
    }
    vz::app::Settings settings = vz::app::Settings::fromDictionary(*dictionary);
    // The mask keeps the group and other permission bits: mode 0640 leaves 040 and warns, 0600
    // leaves 0. It is only a warning, and the settings are still used.
    if (!settings.productSecret.empty() && (st.st_mode & (S_IRWXG | S_IRWXO)))
        platform::logf("brinedash: warning: %s holds the kit's secret and is open to other users (chmod 600)",
                       path.c_str());
    // The file may leave out the base URL's final "/"; the kit is given it with the "/".
    if (settings.serverUrl && settings.serverUrl->back() != '/')
    {
        // url refers to the string inside settings, so it is logged before the assignment below
        // changes that string.
        const std::string& url = *settings.serverUrl;
        platform::logf("brinedash: the \"server-url\" %s in %s lacks its final \"/\"; the kit uses %s/",
                       url.c_str(), path.c_str(), url.c_str());
        settings.serverUrl = url + "/";
    }
    return settings;
}

bool startKit(const HostOptions& options)
{
    const std::string path = options.kitSettings.empty() ? defaultKitSettingsPath() : options.kitSettings;
    std::string error;
    if (auto settings = readKitSettings(path, error))
    {
        vz::app::Game game;
        game.displayName = "Brinedash";
        game.options = {{std::string(VadoZidorSettingDashboardOrientation), 1}};
        game.delegates = VZDelegatesContainer::container();
        game.delegates->vadoZidorDelegate = platform::make<SampleVZDelegate>();
        game.delegates->notificationDelegate = platform::make<SampleVZNotificationDelegate>();
        if (vz::app::start(*settings, game, error))
            return true;
        // readKitSettings already names the path in its errors, so only a failure of the start
        // itself gets the prefix.
        error = path + ": " + error;
    }
    platform::logf("brinedash: the social kit is not started: %s (see the README's options)", error.c_str());
    return false;
}

void stopKit()
{
    vz::app::stop();
}

} // namespace host
