#pragma once
// A player's profile: the games they play with per-user statistics, their gamer score, and the
// featured games a game can fetch with a delegate.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VZPlayedGame;

namespace platform
{
class PlatformImage;
}

class VZPlayedGameDelegate
{
public:
    virtual ~VZPlayedGameDelegate() = default;
    virtual void didGetFeaturedGames(const std::vector<platform::Ref<platform::Object>>& /*games*/) {}
    virtual void didFailGetFeaturedGames() {}
    virtual void didGetGameIcon(platform::PlatformImage& /*icon*/, VZPlayedGame* /*game*/) {}
    virtual void didFailGetGameIconVZPlayedGame(VZPlayedGame* /*game*/) {}
};

class VZUserGameStat : public vz::ResourceDeclaration<VZUserGameStat, "VZUserGameStat">
{
public:
    static constexpr const char* kResourceName = "user_game_stat";
    static constexpr const char* kDiscoveredNotification = "vadozidor_user_game_stat_discovered";
    static void describeFields(VZResourceDataMap& m);

    bool userHasGame = false;
    std::string userId;
    std::uint32_t userGamerScore = 0;
    bool userFavoritedGame = false;
    void setUserHasGame(const std::string& v);
    void setUserId(const std::string& v) { userId = v; }
    void setUserGamerScore(const std::string& v);
    void setUserFavoritedGame(const std::string& v);
};

class VZPlayedGame : public vz::ResourceDeclaration<VZPlayedGame, "VZPlayedGame">, public VZCallbackable
{
public:
    static constexpr const char* kResourceName = "played_game";
    static constexpr const char* kDiscoveredNotification = "vadozidor_played_game_discovered";
    static constexpr const char* kModule = "VZPlayedGame";
    static void describeFields(VZResourceDataMap& m);

    std::string name, iconUrl, clientApplicationId, iTunesAppStoreUrl, review;
    std::uint32_t totalGamerscore = 0, friendsWithApp = 0;
    bool favorite = false;
    std::vector<platform::Ref<VZUserGameStat>> userGameStats;
    void setUserGameStats(const VZObjectList& list);

    // The first stat of the local user, or none.
    [[nodiscard]] platform::Ref<VZUserGameStat> getLocalUsersGameStat() const;
    [[nodiscard]] bool isOwnedByCurrentUser() const;

    // Not retained; clearing it drops the class's handles without cancelling them.
    static void setDelegate(VZPlayedGameDelegate* delegate);
    // The "developers_picks" discovery page.
    static platform::Ref<VZRequestHandle> getFeaturedGames();
    // The game's icon (iconUrl), through the facade's image loader (see VZPictureDownload.h): a
    // cached icon reaches the delegate during the call (no handle); else it is downloaded, cached
    // under its URL and given to the delegate; anything that is not a picture of at most 1024
    // pixels a side fails. The download's handle is registered for the module.
    platform::Ref<VZRequestHandle> getGameIcon();

    bool canReceiveCallbacksNow() override { return true; }
    void _getFeaturedGamesSuccess(platform::Object* page);
    void _getFeaturedGamesFailure(platform::Object*);

private:
    // Destroyed with the game: its download is cancelled.
    vz::ImageDownloadHolders m_imageDownload;
};

class VZGamerscore : public vz::ResourceDeclaration<VZGamerscore, "VZGamerscore">
{
public:
    static constexpr const char* kResourceName = "gamerscore";
    static constexpr const char* kDiscoveredNotification = "vadozidor_gamerscore_discovered";
    static void describeFields(VZResourceDataMap& m);
    std::uint32_t userId = 0, gamerscore = 0;
    void setUserId(const std::string& v);
    void setGamerscore(const std::string& v);
};

class VZProfileService : public VZService, public vz::ServiceSingleton<VZProfileService>
{
public:
    using Id = std::optional<std::string>;

    static platform::Ref<VZRequestHandle> getProfileForUser(const Id& userId, const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getLocalPlayerProfile(const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure)
    {
        return getProfileForUser(std::nullopt, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getGamerscoreForUser(const Id& userId, const VZDelegate& onSuccess,
                                                               const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> viewedOwnProfilePage();

    void populateKnownResources(VZResourceNameMap& map) override;
};
