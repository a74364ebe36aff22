/*
 * Declares two records filled from server replies and the two services that fetch them. The
 * service calls are static, and those that report back take a success and a failure delegate and
 * give a request handle. Several inline calls hold no logic of their own: they fix one or two
 * arguments and pass the rest to a more general call, so a change to getPlayedGamesInScope,
 * getPlayedGamesForUser, getGameProfilePageComparisonInfo or setGameIsFavorite reaches its
 * shortcuts too.
 */
#pragma once
// What the kit knows of a game (a client application) rather than a player: its store
// description, its profile page and the head-to-head comparison on it, and the calls that list,
// favourite, review and remove games.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>

// The class hands itself and its own name to the base template, and offers kResourceName and
// describeFields as static members, so both can be reached without an instance.
class VZApplicationDescription
    : public vz::ResourceDeclaration<VZApplicationDescription, "VZApplicationDescription">
{
public:
    static constexpr const char* kResourceName = "application_description";
    static void describeFields(VZResourceDataMap& m);

    // Plain strings, so a field that was never set reads as empty. The price is text as well and
    // cannot be compared or added up as a number.
    std::string name, price, itunesId, currentVersion, briefDescription, extendedDescription, applicationId;
    // None for an empty text.
    std::optional<std::string> iconUrl;
    // Set the icon through this method. Assigning iconUrl directly would let an empty string in as
    // a value, and code that tests only for none would take it for a URL.
    void setIconUrl(const std::string& v);
};

// The game's profile record with how the local player and the compared player stand in it.
class VZGameProfilePageComparisonInfo
    : public vz::ResourceDeclaration<VZGameProfilePageComparisonInfo, "VZGameProfilePageComparisonInfo">
{
public:
    static constexpr const char* kResourceName = "game_profile_page_comparison_info";
    static void describeFields(VZResourceDataMap& m);
    void setGameProfilePageInfo(platform::Ref<VZGameProfilePageInfo> info)
    {
        // The Ref came in by value, so moving it hands over the reference already held instead of
        // taking another.
        gameProfilePageInfo = std::move(info);
    }

    // Holds nothing until the setter has run, so test it before reading through it.
    platform::Ref<VZGameProfilePageInfo> gameProfilePageInfo;
    // The scores come in pairs, local player and compared player, and start at 0. A 0 therefore
    // does not tell a score that was never set from a real score of zero.
    std::int32_t localUsersAchievementsScore = 0;
    std::int32_t comparedUsersAchievementsScore = 0;
    std::int32_t localUsersChallengesScore = 0;
    std::int32_t comparedUsersChallengesScore = 0;
    std::int32_t localUsersLeaderboardsScore = 0;
    std::int32_t comparedUsersLeaderboardsScore = 0;
};

class VZApplicationDescriptionService : public VZService,
                                        public vz::ServiceSingleton<VZApplicationDescriptionService>
{
public:
    static platform::Ref<VZRequestHandle>
    getShowWithId(const std::string& applicationId, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

// The Id alias is an optional string, so a caller can leave an id out instead of passing an empty
// text.
class VZClientApplicationService : public VZService, public vz::ServiceSingleton<VZClientApplicationService>
{
public:
    using Id = std::optional<std::string>;

    // There is no count per page here, unlike getPlayedGamesForUser, so the caller picks the page
    // but not its size.
    static platform::Ref<VZRequestHandle> getPlayedGamesInScope(const std::string& scope, int page,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getPlayedGamesForLocalUsersFriends(int page, const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        // Friends are not a separate request, only this fixed scope name.
        return getPlayedGamesInScope("people-of-interest", page, onSuccess, onFailure);
    }
    // "me" in the path for no user or the local user; another user's id there with
    // "compared_to_user_id" = "me".
    static platform::Ref<VZRequestHandle> getPlayedGamesForUser(const Id& userId, bool favoriteGamesOnly,
                                                                int page, int countPerPage,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    // Told apart from the call above by its argument count: (user, 2, 25, ok, fail) becomes (user,
    // false, 2, 25, ok, fail), page 2 with 25 games to a page and no favourites filter.
    static platform::Ref<VZRequestHandle> getPlayedGamesForUser(const Id& userId, int page, int countPerPage,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure)
    {
        return getPlayedGamesForUser(userId, false, page, countPerPage, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getFavoriteGamesForUser(const Id& userId, int page,
                                                                  int countPerPage,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
    {
        // Only the flag differs from the unfiltered list, so the rules for "me" and for another
        // user's id hold here as well.
        return getPlayedGamesForUser(userId, true, page, countPerPage, onSuccess, onFailure);
    }
    // The game comes first, then the user. Both have the same type, so swapped arguments still
    // compile.
    static platform::Ref<VZRequestHandle> getPlayerReviewForGame(const Id& gameId, const Id& userId,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure);
    // For this game and no one to compare with (no user or an empty id), the stored profile info at
    // once, nothing sent; otherwise the game's record, compared with the user when one is given.
    static platform::Ref<VZRequestHandle> getGameProfilePageComparisonInfo(const Id& gameId,
                                                                           const Id& comparedToUserId,
                                                                           const VZDelegate& onSuccess,
                                                                           const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getGameProfilePageInfo(const Id& gameId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        // No user is given, so a request for this game is the case answered from the stored
        // profile. The success delegate may then run before the caller has the return value.
        return getGameProfilePageComparisonInfo(gameId, std::nullopt, onSuccess, onFailure);
    }
    // The review has type Id only because that is an optional string; it carries review text, not
    // an id.
    static platform::Ref<VZRequestHandle> setGameIsFavorite(const Id& gameId, bool favorite, const Id& review,
                                                            const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> makeGameFavorite(const Id& gameId, const Id& reviewText,
                                                           const VZDelegate& onSuccess,
                                                           const VZDelegate& onFailure)
    {
        return setGameIsFavorite(gameId, true, reviewText, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> unfavoriteGame(const Id& gameId, const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure)
    {
        // A game that stops being a favourite is sent without a review.
        return setGameIsFavorite(gameId, false, std::nullopt, onSuccess, onFailure);
    }
    // Takes a plain string, not an Id, so the caller has to name the game to remove.
    static platform::Ref<VZRequestHandle> removeGameFromLocalUsersList(const std::string& gameId,
                                                                       const VZDelegate& onSuccess,
                                                                       const VZDelegate& onFailure);
    // Takes no delegates, so the caller is not told how the request ended.
    static platform::Ref<VZRequestHandle> viewedFanClub(const Id& gameId);

    void populateKnownResources(VZResourceNameMap& map) override;
};
