#include "kit/services/VZKitServiceLayer.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZBootstrapService.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZTimeStamp.h"
#include "kit/services/VZUserService.h"

namespace vz
{

namespace
{

struct ServiceEntry
{
    std::string_view name;
    void (*initialize)();
    void (*shutdown)();
};

// The facade names every service in its own start-up and shutdown order; these are the ones
// built so far. Without the bootstrap service the kit never logs in, so nothing kept offline
// would ever be sent.
constexpr ServiceEntry kServices[] = {
    {"VZOfflineService", &VZOfflineService::initializeService, &VZOfflineService::shutdownService},
    {"VZBootstrapService", &VZBootstrapService::initializeService, &VZBootstrapService::shutdownService},
    {"VZHighScoreService", &VZHighScoreService::initializeService, &VZHighScoreService::shutdownService},
    {"VZLeaderboardService", &VZLeaderboardService::initializeService,
     &VZLeaderboardService::shutdownService},
    {"VZUserService", &VZUserService::initializeService, &VZUserService::shutdownService},
    {"VZAchievementService", &VZAchievementService::initializeService,
     &VZAchievementService::shutdownService},
    {"VZTimeStampService", &VZTimeStampService::initializeService, &VZTimeStampService::shutdownService},
};

const ServiceEntry* find(std::string_view name)
{
    for (const auto& entry : kServices)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

} // namespace

void KitServiceLayer::initializeService(std::string_view serviceClass)
{
    if (const auto* entry = find(serviceClass))
        entry->initialize();
}

void KitServiceLayer::shutdownService(std::string_view serviceClass)
{
    if (const auto* entry = find(serviceClass))
        entry->shutdown();
}

void KitServiceLayer::offlineServiceSendPendingData(const std::string& userId)
{
    if (auto offline = VZOfflineService::sharedInstance())
        offline->sendPendingData(userId);
}

void KitServiceLayer::offlineServiceShareKnownResources(VZResourceNameMap& map)
{
    VZOfflineService::shareKnownResources(map);
}

void KitServiceLayer::offlineServiceGetBootstrapCallParams(VZHttpNestedQueryStringWriter& params,
                                                           const std::string& userId)
{
    if (VZOfflineService::sharedInstance())
        VZOfflineService::getBootstrapCallParams(params, userId);
}

void KitServiceLayer::offlineServiceSyncOfflineData(platform::Object& offline, const VZBootstrap& bootstrap)
{
    auto* lists = dynamic_cast<VZOffline*>(&offline);
    if (lists && VZOfflineService::sharedInstance())
        VZOfflineService::syncOfflineData(*lists, bootstrap);
}

bool KitServiceLayer::startsService(std::string_view serviceClass)
{
    return find(serviceClass) != nullptr;
}

} // namespace vz
