#pragma once
// The local player as the facade keeps it in the user options: the user fields the kit's start-up,
// login and options read, and a keyed archive of them (a binary property list of one dictionary).
// The resource layer grows this class with the rest of the user resource.

#include "kit/core/VZResource.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>

class VZUser : public VZResource
{
public:
    static constexpr const char* kResourceName = "user";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    // "name", "last_played_game_name", "profile_picture_url", "uses_facebook_profile_picture",
    // "online"; the texts are written back, the flags only read.
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;
    void setUsesFacebookProfilePictureText(const std::string& text);
    void setOnlineText(const std::string& text);

    // A new user standing for no logged-in user: id "0", name "Not Logged In", last played game
    // "VadoZidor Game".
    [[nodiscard]] static platform::Ref<VZUser> invalidUser();

    // The archive of every field; empty when it cannot be written.
    [[nodiscard]] platform::Data archive() const;
    // Empty when the data is not an archive of a user.
    [[nodiscard]] static platform::Ref<VZUser> unarchive(const platform::Data& data);

    // The user id text (also the presence login): the resource id.
    [[nodiscard]] std::string userId() const { return resourceId(); }
    [[nodiscard]] const std::string& name() const noexcept { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    [[nodiscard]] const std::string& lastPlayedGameName() const noexcept { return mLastPlayedGameName; }
    void setLastPlayedGameName(std::string name) { mLastPlayedGameName = std::move(name); }
    [[nodiscard]] const std::string& profilePictureUrl() const noexcept { return mProfilePictureUrl; }
    void setProfilePictureUrl(std::string url) { mProfilePictureUrl = std::move(url); }
    [[nodiscard]] bool usesFacebookProfilePicture() const noexcept { return mUsesFacebookProfilePicture; }
    void setUsesFacebookProfilePicture(bool uses) { mUsesFacebookProfilePicture = uses; }
    [[nodiscard]] bool online() const noexcept { return mOnline; }
    void setOnline(bool online) { mOnline = online; }

private:
    std::string mName;
    std::string mLastPlayedGameName;
    std::string mProfilePictureUrl;
    bool mUsesFacebookProfilePicture = false;
    bool mOnline = false;
};

// The game's profile record as the user options keep it, with its keyed archive.
class VZGameProfilePageInfo : public platform::Object
{
public:
    // The game's display and short display names from the facade, no icon URL, every "has" flag
    // false except that the game is owned by the local player, suggestions forum id "0".
    [[nodiscard]] static platform::Ref<VZGameProfilePageInfo> defaultInfo();

    [[nodiscard]] platform::Data archive() const;
    [[nodiscard]] static platform::Ref<VZGameProfilePageInfo> unarchive(const platform::Data& data);

    std::string resourceId;
    std::string name;
    std::string shortName;
    std::string iconUrl;
    std::string suggestionsForumId;
    bool hasFeaturedApplication = false;
    bool hasLeaderboards = false;
    bool hasChallenges = false;
    bool hasAchievements = false;
    bool ownedByLocalPlayer = false;
};
