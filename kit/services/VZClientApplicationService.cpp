// The client application services and their resources: the application's description, the games
// a player has played, a game's review and favourite, and a game's comparison page.

#include "kit/services/VZClientApplicationService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUsersCredentialService.h"

namespace
{
// Only an absent id falls back to the running application, or to an empty string if that has no
// id. An id that is present but empty is returned as it is, so callers that treat empty as absent
// must convert it first.
std::string gameOrCurrent(const std::optional<std::string>& id)
{
    return id ? *id : VadoZidor::clientApplicationId().value_or("");
}
} // namespace

// --- VZApplicationDescription

void VZApplicationDescription::describeFields(VZResourceDataMap& m)
{
    using T = VZApplicationDescription;
    // Several reply keys differ from the member names, such as description_brief for
    // briefDescription, so renaming a member must leave its key alone.
    vz::bindField<T>(m, "name", &T::name);
    m.addField("icon_url", &T::setIconUrl);
    vz::bindField<T>(m, "price", &T::price);
    vz::bindField<T>(m, "itunes_id", &T::itunesId);
    vz::bindField<T>(m, "current_version", &T::currentVersion);
    vz::bindField<T>(m, "description_brief", &T::briefDescription);
    vz::bindField<T>(m, "description_extended", &T::extendedDescription);
    vz::bindField<T>(m, "client_application_id", &T::applicationId);
}

void VZApplicationDescription::setIconUrl(const std::string& v)
{
    // An empty URL is stored as nullopt, so readers need only one test for a missing icon.
    iconUrl = v.empty() ? std::nullopt : std::optional<std::string>(v);
}

// --- VZGameProfilePageComparisonInfo

void VZGameProfilePageComparisonInfo::describeFields(VZResourceDataMap& m)
{
    using T = VZGameProfilePageComparisonInfo;
    // The page info is a resource within this one, so its class record is passed along for
    // building the object that the setter receives.
    m.addNestedResourceField("game_profile_page_info", &T::setGameProfilePageInfo,
                             VZGameProfilePageInfo::resourceClassRecord());
    // Of the local player's three scores only the achievements one is "local_user_".
    vz::bindField<T>(m, "local_user_achievements_score", &T::localUsersAchievementsScore);
    vz::bindField<T>(m, "compared_users_achievements_score", &T::comparedUsersAchievementsScore);
    vz::bindField<T>(m, "local_users_challenges_score", &T::localUsersChallengesScore);
    vz::bindField<T>(m, "compared_users_challenges_score", &T::comparedUsersChallengesScore);
    vz::bindField<T>(m, "local_users_leaderboards_score", &T::localUsersLeaderboardsScore);
    vz::bindField<T>(m, "compared_users_leaderboards_score", &T::comparedUsersLeaderboardsScore);
}

void VZApplicationDescriptionService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZApplicationDescription::kResourceName, VZApplicationDescription::resourceClassRecord());
}

platform::Ref<VZRequestHandle>
VZApplicationDescriptionService::getShowWithId(const std::string& applicationId, const VZDelegate& onSuccess,
                                               const VZDelegate& onFailure)
{
    return vz::call<VZApplicationDescriptionService, vz::Api::applicationDescription>({applicationId},
                                                                                      onSuccess, onFailure);
}

// --- VZClientApplicationService

void VZClientApplicationService::populateKnownResources(VZResourceNameMap& map)
{
    // Covers the types this service's calls can bring back, including the page info, which is
    // mapped both by itself and as part of the comparison.
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
    map.addResource(VZUserGameStat::kResourceName, VZUserGameStat::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZPlayerReview::kResourceName, VZPlayerReview::resourceClassRecord());
    map.addResource(VZGameProfilePageInfo::kResourceName, VZGameProfilePageInfo::resourceClassRecord());
    map.addResource(VZGameProfilePageComparisonInfo::kResourceName,
                    VZGameProfilePageComparisonInfo::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZClientApplicationService::getPlayedGamesInScope(const std::string& scope,
                                                                                 int page,
                                                                                 const VZDelegate& onSuccess,
                                                                                 const VZDelegate& onFailure)
{
    // The page goes before the scope here, the other way round from this function's parameters.
    return vz::call<VZClientApplicationService, vz::Api::playedGamesInScope>({}, onSuccess, onFailure, page,
                                                                             scope);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::getPlayedGamesForUser(const Id& userId,
                                                                                 bool favoriteGamesOnly,
                                                                                 int page, int countPerPage,
                                                                                 const VZDelegate& onSuccess,
                                                                                 const VZDelegate& onFailure)
{
    // The id is dereferenced below whenever this is true, so the code relies on isLocalUserId
    // accepting an absent id as the local user.
    const bool other = !vz::isLocalUserId(userId);
    VZHttpNestedQueryStringWriter w;
    w.io("page", page);
    w.io("per_page", countPerPage);
    // For user 42 the request is for the games of 42 with compared_to_user_id set to me. For the
    // local user the request itself is for me, and the comparison is left out.
    if (other)
        w.io("compared_to_user_id", std::string("me"));
    // Sent only when true; a request for all games does not carry the parameter at all.
    if (favoriteGamesOnly)
        w.io("only_favorites", true);
    return vz::callWithParameters<VZClientApplicationService, vz::Api::playedGamesOfUser>(
        {other ? *userId : std::string("me")}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::getPlayerReviewForGame(const Id& gameId,
                                                                                  const Id& userId,
                                                                                  const VZDelegate& onSuccess,
                                                                                  const VZDelegate& onFailure)
{
    // Each id has its own default: an absent game means the running application, an absent user
    // the last one logged in. Empty strings are not replaced. The writer is empty because the two
    // ids are all this request needs.
    return vz::callWithParameters<VZClientApplicationService, vz::Api::playerReview>(
        {gameOrCurrent(gameId), userId ? *userId : VadoZidor::lastLoggedInUserId()},
        VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::getGameProfilePageComparisonInfo(
    const Id& gameId, const Id& comparedToUserId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Checked first, so without the service the call is refused even if the local profile info
    // could have answered it.
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    const bool comparing = comparedToUserId && !comparedToUserId->empty();
    // Without a user to compare with, the profile info already held for the running game can
    // answer. An empty user id counts as none.
    if (!comparing)
    {
        auto info = VadoZidor::localGameProfileInfo();
        // If the held info has id 7, then an absent id, an empty id and 7 are all answered here,
        // while 8 goes to the server.
        if (info && (!gameId || gameId->empty() || *gameId == info->resourceId()))
        {
            // The info is wrapped in a series of one, the form in which callers read a result. The
            // success runs before the return, and the null handle means there is no request to
            // cancel.
            onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(info));
            return nullptr;
        }
    }
    VZHttpNestedQueryStringWriter w;
    w.io("game_profile_page_info", true);
    if (comparing)
        w.io("compared_user_id", *comparedToUserId);
    // An empty game id is turned into nullopt first, because gameOrCurrent would otherwise keep
    // the empty string instead of using the running application.
    return vz::callWithParameters<VZClientApplicationService, vz::Api::gameProfileInfo>(
        {gameOrCurrent(gameId && !gameId->empty() ? gameId : std::nullopt)}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::setGameIsFavorite(const Id& gameId, bool favorite,
                                                                             const Id& review,
                                                                             const VZDelegate& onSuccess,
                                                                             const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    {
        VZISerializer::Scope scope(w, "client_application_user");
        // An absent review is left out of the request, while an empty one is still written. The
        // favorite flag is written in both cases, so the same call sets and clears it.
        if (review)
            w.io("review", *review);
        w.io("favorite", favorite);
    }
    return vz::callWithParameters<VZClientApplicationService, vz::Api::gameFavorite>({gameOrCurrent(gameId)},
                                                                                     w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::removeGameFromLocalUsersList(
    const std::string& gameId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The id is a plain string with no fallback to the running application, so the caller must
    // name the game to remove.
    return vz::call<VZClientApplicationService, vz::Api::removeGame>({gameId}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZClientApplicationService::viewedFanClub(const Id& gameId)
{
    // Both delegates are empty, so the outcome is reported to nobody and the caller gets just the
    // handle. An absent id means the running application.
    return vz::call<VZClientApplicationService, vz::Api::fanClubViewed>({}, VZDelegate(), VZDelegate(),
                                                                        gameOrCurrent(gameId));
}
