#include "game/KitStartup.h"

#include "game/SampleVZDelegate.h"
#include "game/SampleVZNotificationDelegate.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VadoZidor.h"
#include "kit/facebook/SNKitLogout.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/pages/VZKitPages.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZLocation.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZKitUIScreens.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{
// The kit's service layer, with the location fix and the web UI cache (which lives with the web
// pages, above the service layer).
class HostKitServices : public vz::KitServiceLayer
{
public:
    platform::Ref<platform::Object> startLocation() override { return VZLocation::create(); }
    void initializeService(std::string_view serviceClass) override
    {
        if (serviceClass == "VZWebViewManifestService")
            VZWebViewManifestService::initializeService();
        else
            KitServiceLayer::initializeService(serviceClass);
    }
    void shutdownService(std::string_view serviceClass) override
    {
        if (serviceClass == "VZWebViewManifestService")
            VZWebViewManifestService::shutdownService();
        else
            KitServiceLayer::shutdownService(serviceClass);
    }
    void webViewManifestUpdateToManifest() override { VZWebViewManifestService::updateToManifest(); }
    void socialNetworkSessionLogout() override { vz::facebook::logOutSocialNetworkSession(); }
};
} // namespace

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

std::optional<KitSettings> readKitSettings(const std::string& path, std::string& error)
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
    auto text = [&](const char* key) -> std::optional<std::string>
    {
        const platform::Value* v = dictionary->find(key);
        if (!v || !v->isString() || v->string().empty())
            return std::nullopt;
        return v->string();
    };
    KitSettings settings;
    auto key = text("product-key");
    auto secret = text("product-secret");
    if (!key || !secret)
    {
        error = path + " lacks \"product-key\" or \"product-secret\"";
        return std::nullopt;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        platform::logf("brinedash: warning: %s holds the kit's secret and is open to other users (chmod 600)",
                       path.c_str());
    settings.productKey = *key;
    settings.productSecret = *secret;
    settings.serverUrl = text("server-url");
    if (settings.serverUrl)
    {
        const std::string& url = *settings.serverUrl;
        auto scheme = platform::URL::URLWithString(url);
        const std::string lower = scheme ? platform::lowercase(scheme->scheme()) : std::string();
        if (!scheme || (lower != "http" && lower != "https") || scheme->host().empty())
        {
            error = path + ": the \"server-url\" " + url + " is not an http:// or https:// URL";
            return std::nullopt;
        }
        // The kit appends its paths to the base URL as they are: without the final "/" every
        // request would go to a path that does not exist.
        if (url.back() != '/')
        {
            platform::logf("brinedash: the \"server-url\" %s in %s lacks its final \"/\"; the kit uses %s/",
                           url.c_str(), path.c_str(), url.c_str());
            settings.serverUrl = url + "/";
        }
    }
    settings.presenceHost = text("presence-host");
    settings.presencePort = text("presence-port");
    settings.extraCAFile = text(vz::kExtraCASetting);
    if (settings.extraCAFile && ::access(settings.extraCAFile->c_str(), R_OK) != 0)
    {
        error = path + ": the \"" + std::string(vz::kExtraCASetting) + "\" file " + *settings.extraCAFile +
                " cannot be read";
        return std::nullopt;
    }
    return settings;
}

vz::KitSubsystems kitSubsystems()
{
    // The request path (provider and poller), the Game Center bridge, the services built so far and
    // the location fix are real, and so are the screens (dashboard, notices, the loader's names); the
    // other subsystems keep their defaults.
    vz::KitSubsystems subsystems = VadoZidor::subsystems();
    subsystems.services = std::make_shared<HostKitServices>();
    // The pages first: they take the place of the screen framework's placeholders.
    vz::pages::registerKitPages();
    subsystems.screens = std::make_shared<VZKitUIScreens>();
    return subsystems;
}

void useKitResources(const std::string& resourcesDirectory)
{
    vz::HostFacts facts = vz::hostFacts();
    if (facts.kitBundlePath.empty() && !resourcesDirectory.empty())
    {
        facts.kitBundlePath = resourcesDirectory + "/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
    }
    // The kit's interface files carry the names its start gives the loader; the notices that show
    // without the kit find theirs under the same names.
    VZControllerLoader::setAssetFileSuffix("Of");
    VZControllerLoader::setClassNamePrefix("VZ");
}

bool startKit(const HostOptions& options)
{
    const std::string path = options.kitSettings.empty() ? defaultKitSettingsPath() : options.kitSettings;
    std::string error;
    auto settings = readKitSettings(path, error);
    if (!settings)
    {
        platform::logf("brinedash: the social kit is not started: %s (see the README's options)",
                       error.c_str());
        return false;
    }
    // The CA that the settings name is trusted on every https path of the kit (its HTTP client, the
    // URL connection, the web view and the social-network client), besides the system's.
    if (settings->extraCAFile)
        platform::net::setExtraCAFile(*settings->extraCAFile);
    vz::HostFacts facts = vz::hostFacts();
    for (const auto& [name, value] :
         {std::pair{"server-url", &settings->serverUrl}, std::pair{"presence-host", &settings->presenceHost},
          std::pair{"presence-port", &settings->presencePort}})
        if (*value)
            facts.settingsOverrides.set(name, **value);
    vz::setHostFacts(facts);
    VadoZidor::setSubsystems(kitSubsystems());
    auto delegates = VZDelegatesContainer::container();
    delegates->vadoZidorDelegate = platform::make<SampleVZDelegate>();
    delegates->notificationDelegate = platform::make<SampleVZNotificationDelegate>();
    VadoZidor::initializeWithProductKey(settings->productKey, settings->productSecret, "Brinedash",
                                        {{std::string(VadoZidorSettingDashboardOrientation), 1}}, delegates);
    return true;
}

void stopKit()
{
    VadoZidor::shutdown();
}

} // namespace host
