#pragma once
// The kit's player record: read from service replies through its data map, and kept as the local
// player in the user options through a keyed archive (a binary property list of one dictionary).
// It is also the game's public class for other players: their picture, their friends and a user by
// id, answered to one class-wide delegate.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZResource.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VZPaginatedSeries;
class VZUser;

namespace platform
{
class PlatformImage;
}

// The messages of VZUser's public calls; each default does nothing.
class VZUserDelegate
{
public:
    virtual ~VZUserDelegate() = default;
    virtual void didGetProfilePicture(platform::PlatformImage& /*picture*/, VZUser& /*user*/) {}
    virtual void didFailGetProfilePictureVZUser(VZUser& /*user*/) {}
    virtual void didGetFriends(const std::vector<platform::Ref<VZUser>>& /*friends*/, VZUser& /*user*/) {}
    virtual void didFailGetFriendsVZUser(VZUser& /*user*/) {}
    virtual void didGetFriendsWithThisApplication(const std::vector<platform::Ref<VZUser>>& /*friends*/,
                                                  VZUser& /*user*/)
    {
    }
    virtual void didFailGetFriendsWithThisApplicationVZUser(VZUser& /*user*/) {}
    virtual void didGetUser(VZUser& /*user*/) {}
    virtual void didFailGetUser() {}
};

class VZUser : public VZResource
{
public:
    static constexpr const char* kModule = "VZUser";
    static constexpr const char* kResourceName = "user";
    static constexpr const char* kDiscoveredNotification = "user_discovered";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    // Every field under its element name; each is written back in its text form (flags and the
    // gamer score "%u", coordinates "%f").
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    // A new user standing for no logged-in user: id "0", name "Not Logged In", last played game
    // "VadoZidor Game".
    [[nodiscard]] static platform::Ref<VZUser> invalidUser();

    // The keyed archive of every field; empty when it cannot be written.
    [[nodiscard]] platform::Data archive() const;
    // Empty when the data is not an archive of a user. Archives written before the keyed names
    // ("id", "name", "last_played_game_name", "profile_picture_url", "uses_facebook_profile_picture",
    // "online") still read.
    [[nodiscard]] static platform::Ref<VZUser> unarchive(const platform::Data& data);

    // The user id text (also the presence login): the resource id.
    [[nodiscard]] std::string userId() const { return resourceId(); }
    // The last logged-in user, or the invalid user (id "0").
    [[nodiscard]] bool isLocalUser() const;

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Empty is nil: an empty text stores nothing.
    [[nodiscard]] const std::string& profilePictureUrl() const noexcept { return m_profilePictureUrl; }
    void setProfilePictureUrl(std::string url) { m_profilePictureUrl = std::move(url); }
    [[nodiscard]] const std::string& profilePictureSource() const noexcept { return m_profilePictureSource; }
    void setProfilePictureSource(std::string source) { m_profilePictureSource = std::move(source); }
    [[nodiscard]] bool usesFacebookProfilePicture() const noexcept { return m_usesFacebookProfilePicture; }
    void setUsesFacebookProfilePicture(bool uses) { m_usesFacebookProfilePicture = uses; }
    void setUsesFacebookProfilePictureText(const std::string& text);
    [[nodiscard]] std::string getUsesFacebookProfilePictureAsString() const;
    [[nodiscard]] const std::string& lastPlayedGameId() const noexcept { return m_lastPlayedGameId; }
    void setLastPlayedGameId(std::string id) { m_lastPlayedGameId = std::move(id); }
    [[nodiscard]] const std::string& lastPlayedGameName() const noexcept { return m_lastPlayedGameName; }
    void setLastPlayedGameName(std::string name) { m_lastPlayedGameName = std::move(name); }

    [[nodiscard]] std::uint32_t gamerScore() const noexcept { return m_gamerScore; }
    void setGamerScore(std::uint32_t score) { m_gamerScore = score; }
    // The text's integer value.
    void setGamerScoreText(const std::string& text);
    [[nodiscard]] std::string getGamerScoreAsString() const;
    // Adds a signed amount.
    void adjustGamerscore(int amount);

    [[nodiscard]] bool followsLocalUser() const noexcept { return m_followsLocalUser; }
    void setFollowsLocalUser(bool follows) { m_followsLocalUser = follows; }
    void setFollowsLocalUserAsString(const std::string& text);
    [[nodiscard]] std::string getFollowsLocalUserAsString() const;
    [[nodiscard]] bool followedByLocalUser() const noexcept { return m_followedByLocalUser; }
    void setFollowedByLocalUser(bool followed) { m_followedByLocalUser = followed; }
    void setFollowedByLocalUserAsString(const std::string& text);
    [[nodiscard]] std::string getFollowedByLocalUserAsString() const;

    // For the local user whether the kit is online; otherwise the stored flag.
    [[nodiscard]] bool online() const;
    // The flag as the reply or the archive gave it.
    [[nodiscard]] bool storedOnline() const noexcept { return m_online; }
    void setOnline(bool online) { m_online = online; }
    void setOnlineAsString(const std::string& text);
    [[nodiscard]] std::string getOnlineAsString() const;

    [[nodiscard]] double latitude() const noexcept { return m_latitude; }
    void setLatitude(double latitude) { m_latitude = latitude; }
    void setLatitudeText(const std::string& text);
    [[nodiscard]] std::string getLatitudeAsString() const;
    [[nodiscard]] double longitude() const noexcept { return m_longitude; }
    void setLongitude(double longitude) { m_longitude = longitude; }
    void setLongitudeText(const std::string& text);
    [[nodiscard]] std::string getLongitudeAsString() const;

    // A new picture: the Facebook flag as given; the source "SnclientCredential" for Facebook, else
    // "TwitterCredential" for Twitter, else "Upload" when uploaded, else none.
    void changeProfilePictureUrl(std::string url, bool facebook, bool twitter, bool uploaded);

    // --- The game's calls (main thread). They reach the friends and user services, so they are
    // defined with them, in kit/services (VZUserCalls.cpp): a program that calls them links
    // kit_services. Each request's handle is registered for the module "VZUser"; a call that sends
    // nothing (the service not started, a user without an id) tells the failure message at once.
    // Not retained; setting none also drops the module's handles (their requests run on).
    static void setDelegate(VZUserDelegate* delegate);
    [[nodiscard]] static VZUserDelegate* delegate();
    // The player's picture (profilePictureUrl), through the facade's image loader: from the image
    // cache during the call (no handle), else downloaded, cached under its URL and given to the
    // delegate; anything that is not a picture of at most 1024 pixels a side fails, after the call.
    platform::Ref<VZRequestHandle> getProfilePicture();
    // Everyone this user follows, in alphabetical order.
    platform::Ref<VZRequestHandle> getFriends();
    // Those of them who play this game (the facade's clientApplicationId).
    platform::Ref<VZRequestHandle> getFriendsWithThisApplication();
    // The user of that id (the local user for an empty id or the local user's own); a reply without
    // a user counts as a failure.
    static platform::Ref<VZRequestHandle> getUser(const std::string& userId);
    // The users of a friends reply, in order: the pages of its table sections, except the section
    // titled "Online Now" (its users are in the other sections too); users that stand in the reply
    // itself (a reply that is not sectioned) are taken as they are.
    [[nodiscard]] static std::vector<platform::Ref<VZUser>>
    _extractUsersFromPaginatedSeries(const VZPaginatedSeries* series);

private:
    vz::ImageDownloadHolders m_imageDownload;
    std::string m_name;
    std::string m_profilePictureUrl;
    std::string m_profilePictureSource;
    bool m_usesFacebookProfilePicture = false;
    std::string m_lastPlayedGameId;
    std::string m_lastPlayedGameName;
    std::uint32_t m_gamerScore = 0;
    bool m_followsLocalUser = false;
    bool m_followedByLocalUser = false;
    bool m_online = false;
    double m_latitude = 0;
    double m_longitude = 0;
};

// The game's profile record ("game_profile_page_info"): a resource of the service's replies (the
// bootstrap's, the game pages', the offline configuration's), kept by the user options in its keyed
// archive.
class VZGameProfilePageInfo : public VZResource
{
public:
    static constexpr const char* kResourceName = "game_profile_page_info";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    // The game's display and short display names from the facade, no icon URL, every "has" flag
    // false except that the game is owned by the local player, suggestions forum id "0".
    [[nodiscard]] static platform::Ref<VZGameProfilePageInfo> defaultInfo();
    // This is the running game's info: its id is that of the facade's current game info.
    [[nodiscard]] bool isLocalGameInfo() const;

    [[nodiscard]] platform::Data archive() const;
    [[nodiscard]] static platform::Ref<VZGameProfilePageInfo> unarchive(const platform::Data& data);

    std::string name;
    std::string shortName;
    std::string iconUrl;
    std::string suggestionsForumId;
    bool hasChatRooms = false;
    bool hasiPurchase = false;
    bool hasFeaturedApplication = false;
    bool hasLeaderboards = false;
    bool hasChallenges = false;
    bool hasAchievements = false;
    bool ownedByLocalPlayer = false;
};
