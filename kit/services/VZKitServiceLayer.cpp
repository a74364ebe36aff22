/*
 * Starts, stops and feeds the kit's services by class name, so the caller needs no knowledge of
 * the service types. A name is looked up in a fixed table, and the entry found supplies the
 * function to call. The order of start-up and shutdown lies with the caller, because each call
 * handles one name. The remaining functions pass work on to the polled services and to the offline
 * service, mostly after checking that the service exists.
 */
#include "kit/services/VZKitServiceLayer.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VZPresenceService.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZKitPresence.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZTimeStamp.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"

namespace vz
{

namespace
{

// One service as plain data: its name and its two static functions. The name is a view, so it must
// refer to text that lasts as long as the entry, as the literals used here do.
struct ServiceEntry
{
    std::string_view name;
    void (*initialize)();
    void (*shutdown)();
};

// Works at compile time, so the table needs no start-up code, and a class that lacks either static
// function, or whose functions take arguments, fails to compile here.
template <class Service> constexpr ServiceEntry entry(std::string_view name)
{
    return {name, &Service::initializeService, &Service::shutdownService};
}

// The facade names every service in its own start-up and shutdown order; these are the ones
// built so far. Without the bootstrap service the kit never logs in, so nothing kept offline
// would ever be sent.
constexpr ServiceEntry kServices[] = {
    entry<VZOfflineService>("VZOfflineService"),
    entry<VZBootstrapService>("VZBootstrapService"),
    entry<VZUserSettingService>("VZUserSettingService"),
    entry<VZHighScoreService>("VZHighScoreService"),
    entry<VZSocialNotificationService>("VZSocialNotificationService"),
    entry<VZPushNotificationService>("VZPushNotificationService"),
    entry<VZLeaderboardService>("VZLeaderboardService"),
    entry<VZApplicationDescriptionService>("VZApplicationDescriptionService"),
    entry<VZChatRoomDefinitionService>("VZChatRoomDefinitionService"),
    entry<VZChatRoomInstanceService>("VZChatRoomInstanceService"),
    entry<VZChatMessageService>("VZChatMessageService"),
    entry<VZProfileService>("VZProfileService"),
    entry<VZClientApplicationService>("VZClientApplicationService"),
    entry<VZUserService>("VZUserService"),
    entry<VZAchievementService>("VZAchievementService"),
    entry<VZChallengeService>("VZChallengeService"),
    entry<VZChallengeDefinitionService>("VZChallengeDefinitionService"),
    entry<VZUsersCredentialService>("VZUsersCredentialService"),
    entry<VZFriendsService>("VZFriendsService"),
    entry<VZForumService>("VZForumService"),
    entry<VZAnnouncementService>("VZAnnouncementService"),
    entry<VZGameDiscoveryService>("VZGameDiscoveryService"),
    entry<VZSubscriptionService>("VZSubscriptionService"),
    entry<VZConversationService>("VZConversationService"),
    entry<VZTickerService>("VZTickerService"),
    entry<VZCloudStorageService>("VZCloudStorageService"),
    entry<VZInviteService>("VZInviteService"),
    entry<VZTimeStampService>("VZTimeStampService"),
};

// Presence needs the running kit (its provider, settings and notices), which it reaches through
// this adapter.
void initializePresence()
{
    // Each start gets a fresh adapter, shared with the presence service.
    VZPresenceService::initializeService(std::make_shared<KitPresence>());
}

// Presence stands outside the table because its initializeService takes the adapter as an argument
// and so does not fit the entry template; the function above supplies that argument.
constexpr ServiceEntry kPresence{"VZPresenceService", &initializePresence,
                                 &VZPresenceService::shutdownService};

// Names must match exactly, including case. The result points to a constant that lives as long as
// the program, so it can be kept; null means that the name has no service here.
const ServiceEntry* find(std::string_view name)
{
    if (name == kPresence.name)
        return &kPresence;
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

void KitServiceLayer::registerPolledResources(std::string_view serviceClass, platform::Object* poller)
{
    auto* polling = dynamic_cast<VZPoller*>(poller);
    if (!polling)
        return;
    // Only the two services named below take part in polling through this function. Any other
    // name, or a service whose shared instance is null, leaves this reference empty and nothing is
    // registered. A further polled service needs its own branch here, as the table has no entry
    // for polling.
    platform::Ref<VZService> service;
    if (serviceClass == "VZChatMessageService")
        service = VZChatMessageService::sharedInstance();
    else if (serviceClass == "VZHighScoreService")
        service = VZHighScoreService::sharedInstance();
    if (service)
        service->registerPolledResources(*polling);
}

void KitServiceLayer::shutdownService(std::string_view serviceClass)
{
    if (const auto* entry = find(serviceClass))
        entry->shutdown();
}

void KitServiceLayer::offlineServiceSendPendingData(const std::string& userId)
{
    // The reference taken in the condition keeps the service alive until the send call has
    // returned.
    if (auto offline = VZOfflineService::sharedInstance())
        offline->sendPendingData(userId);
}

void KitServiceLayer::offlineServiceShareKnownResources(VZResourceNameMap& map)
{
    // This call is made without asking for the instance, unlike the ones around it, so the
    // resource names are shared whether or not the offline service has started.
    VZOfflineService::shareKnownResources(map);
}

void KitServiceLayer::offlineServiceGetBootstrapCallParams(VZHttpNestedQueryStringWriter& params,
                                                           const std::string& userId)
{
    // The instance serves only as a test here, since the function called is static. When there is
    // none, the parameters stay as they came and the request goes out without the sync dates.
    if (VZOfflineService::sharedInstance())
        VZOfflineService::getBootstrapCallParams(params, userId);
}

void KitServiceLayer::offlineServiceSyncOfflineData(platform::Object& offline, const VZBootstrap& bootstrap)
{
    // Casting the address gives null for an object of another type, where casting the reference
    // would throw. Such an object is ignored.
    auto* lists = dynamic_cast<VZOffline*>(&offline);
    if (lists && VZOfflineService::sharedInstance())
        VZOfflineService::syncOfflineData(*lists, bootstrap);
}

bool KitServiceLayer::startsService(std::string_view serviceClass)
{
    // Says that the name is known, presence included, and not that the service is running.
    return find(serviceClass) != nullptr;
}

} // namespace vz
