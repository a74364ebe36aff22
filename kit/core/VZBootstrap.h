#pragma once
// The bootstrap reply's resource ("bootstrap"): the access token for the device, the logged-in user
// and the state the kit shows. No field has a getter, so the writer writes only its id.

#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"

#include <string>

class VZBootstrap : public VZResource
{
public:
    static constexpr const char* kResourceName = "bootstrap";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    unsigned minimumVadoZidorVersionSupported = 0;
    unsigned pollingFrequencyInChat = 0;
    unsigned pollingFrequencyDefault = 0;
    platform::Ref<VZUser> user;
    platform::Ref<VZGameProfilePageInfo> gameProfilePageInfo;
    bool loggedInUserHasSetName = false;
    bool loggedInUserHadFriendsOnBootup = false;
    bool loggedInUserIsNewUser = false;
    bool loggedInUserHasChatEnabled = false;
    std::string accessToken;
    std::string accessTokenSecret;
    bool loggedInUserHasHttpBasicCredential = false;
    bool loggedInUserHasSnclientCredential = false;
    bool loggedInUserHasTwitterCredential = false;
    std::string clientApplicationId;
    std::string clientApplicationIconUrl;
    unsigned unviewedChallengesCount = 0;
    unsigned pendingFriendsCount = 0;
    unsigned imsUnreadCount = 0;
    unsigned subscribedThreadsUnreadCount = 0;
    unsigned invitesUnreadCount = 0;
    unsigned unfulfilledInvitesCount = 0;
    std::string suggestionsForumId;
    std::string initialDashboardScreen;
    std::string initialDashboardModalContentURL;
    bool initializePresenceService = false;
    bool pipeHttpOverPresenceService = false;
    std::string presenceQueue;
    bool loggedInUserHasShareLocationEnabled = false;
    // No reply element feeds it.
    bool loggedInUserHasNonDeviceCredential = false;

    void setUser(platform::Ref<VZUser> u) { user = std::move(u); }
    void setGameProfilePageInfo(platform::Ref<VZGameProfilePageInfo> info)
    {
        gameProfilePageInfo = std::move(info);
    }
};
