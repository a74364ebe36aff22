#pragma once
// The bootstrap reply's resource ("bootstrap"): the access token for the device, the logged-in user
// and the state the kit shows. No field has a getter, so the writer writes only its id.

#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"

#include <string>

// The running game's profile as the bootstrap reply nests it ("game_profile_page_info"); read into a
// VZGameProfilePageInfo, which the kit stores as the local game's profile.
class VZBootstrapGameProfileInfo : public VZResource
{
public:
    static constexpr const char* kResourceName = "game_profile_page_info";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    // The info with the reply's id and fields.
    [[nodiscard]] platform::Ref<VZGameProfilePageInfo> profileInfo() const;

    // The fields read so far.
    platform::Ref<VZGameProfilePageInfo> fields = platform::make<VZGameProfilePageInfo>();
};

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
    // The game's profile, when the reply holds one.
    platform::Ref<VZGameProfilePageInfo> gameProfilePageInfo;
    // No reply element feeds it.
    bool loggedInUserHasNonDeviceCredential = false;

    void setUser(platform::Ref<VZUser> u) { user = std::move(u); }
    void setGameProfilePageInfo(const platform::Ref<VZBootstrapGameProfileInfo>& info)
    {
        gameProfilePageInfo = info ? info->profileInfo() : nullptr;
    }
};
