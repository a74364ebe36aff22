#include "kit/app/VZKitStart.h"

#include "kit/core/VadoZidor.h"
#include "kit/facebook/SNKitLogout.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/pages/VZKitPages.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZLocation.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZKitUIScreens.h"

#include "platform/net/URLConnection.h"

#include <optional>
#include <utility>

namespace vz::app
{

namespace
{

// The kit's service layer with what lives above it: the location fix, the web UI cache (which
// lives with the web pages) and the social network's part of the log-out.
class AppServices : public KitServiceLayer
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
    void socialNetworkSessionLogout() override { facebook::logOutSocialNetworkSession(); }
};

// What start() changed outside the kit, for stop() to put back: the CA file trusted before.
// Main thread only.
std::optional<std::string>& trustedBefore()
{
    static std::optional<std::string> path;
    return path;
}

} // namespace

KitSubsystems subsystems()
{
    KitSubsystems subsystems = VadoZidor::subsystems();
    subsystems.services = std::make_shared<AppServices>();
    // The pages first: the screen framework finds them registered by name when it starts.
    pages::registerKitPages();
    subsystems.screens = std::make_shared<VZKitUIScreens>();
    return subsystems;
}

void useResources(const std::string& resourcesDirectory)
{
    HostFacts facts = hostFacts();
    if (facts.kitBundlePath.empty() && !resourcesDirectory.empty())
    {
        facts.kitBundlePath = resourcesDirectory + "/VZResources_Universal.bundle";
        setHostFacts(facts);
    }
    VZControllerLoader::setAssetFileSuffix("Of");
    VZControllerLoader::setClassNamePrefix("VZ");
}

bool isRunning()
{
    return bool(VadoZidor::sharedInstance());
}

bool start(const Settings& settings, const Game& game, std::string& fault)
{
    if (isRunning())
        return true;
    fault = settings.fault();
    if (!fault.empty())
        return false;

    if (settings.extraCAFile)
    {
        trustedBefore() = platform::net::extraCAFile();
        platform::net::setExtraCAFile(*settings.extraCAFile);
    }

    platform::Dictionary overrides;
    for (const auto& [key, value] :
         {std::pair{"server-url", &settings.serverUrl}, std::pair{"presence-host", &settings.presenceHost},
          std::pair{"presence-port", &settings.presencePort}})
        if (*value)
            overrides.set(key, **value);
    VZSettings::setOverrides(std::move(overrides));

    VadoZidor::setSubsystems(subsystems());

    VadoZidor::initializeWithProductKey(settings.productKey, settings.productSecret, game.displayName,
                                        game.options,
                                        game.delegates ? game.delegates : VZDelegatesContainer::container());
    return true;
}

void stop()
{
    if (!isRunning())
        return;
    VadoZidor::shutdown();
    VZSettings::setOverrides({});
    if (auto before = std::exchange(trustedBefore(), std::nullopt))
        platform::net::setExtraCAFile(*before);
}

} // namespace vz::app
