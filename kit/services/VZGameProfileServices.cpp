// The client application, discovery and profile services and their resources.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"

#include "kit/services/VZUsersCredentialService.h"
#include "platform/graphics/PlatformImage.h"

#include <atomic>

namespace
{
// Only a missing id is replaced by the current application. An id that is present but empty is
// returned as it is, so callers that treat empty as missing must turn it into nullopt first. With
// neither an id nor a current application the result is an empty string.
std::string gameOrCurrent(const std::optional<std::string>& id)
{
    return id ? *id : VadoZidor::clientApplicationId().value_or("");
}

// No id means the local user. A false result therefore proves that the id holds a value, and the
// callers below rely on this when they dereference it.
bool isLocalUserId(const std::optional<std::string>& id)
{
    return !id || *id == VadoZidor::lastLoggedInUserId();
}

// One delegate serves all played games and is not owned here, so its owner has to clear it through
// setDelegate before destroying it. Callbacks load the pointer once into a local, so that the null
// test and the call use the same value even if it is replaced in between.
std::atomic<VZPlayedGameDelegate*> sPlayedGameDelegate{nullptr};

// getFeaturedGames is reached without any particular game, yet its callbacks are member functions
// and need an object. This one is made on first use and held by the static reference until the
// process ends, so it outlives every request that points to it.
platform::Ref<VZPlayedGame> playedGameReceiver()
{
    static const platform::Ref<VZPlayedGame> r = platform::make<VZPlayedGame>();
    return r;
}
} // namespace

// --- VZApplicationDescription

void VZApplicationDescription::describeFields(VZResourceDataMap& m)
{
    using T = VZApplicationDescription;
    vz::bindField<T>(m, "name", &T::name);
    // Goes through a setter, unlike the directly bound texts, so that an empty value can be stored
    // as no icon.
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
    // An empty value also clears an address stored earlier; for example "" after "a.png" leaves
    // nullopt, not "a.png".
    iconUrl = v.empty() ? std::nullopt : std::optional<std::string>(v);
}

// --- VZGameProfilePageComparisonInfo

void VZGameProfilePageComparisonInfo::describeFields(VZResourceDataMap& m)
{
    using T = VZGameProfilePageComparisonInfo;
    // The class record names the type to build for the nested element, which then reaches the
    // setter as a finished object.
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
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
    map.addResource(VZUserGameStat::kResourceName, VZUserGameStat::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZPlayerReview::kResourceName, VZPlayerReview::resourceClassRecord());
    // The page info is listed in its own right although the comparison info also nests it, since
    // both can be the subject of a reply.
    map.addResource(VZGameProfilePageInfo::kResourceName, VZGameProfilePageInfo::resourceClassRecord());
    map.addResource(VZGameProfilePageComparisonInfo::kResourceName,
                    VZGameProfilePageComparisonInfo::resourceClassRecord());
}

// There are no path values, hence the empty braces. Page and scope follow the delegates by
// position, so their order has to match what the endpoint expects.
platform::Ref<VZRequestHandle> VZClientApplicationService::getPlayedGamesInScope(const std::string& scope,
                                                                                 int page,
                                                                                 const VZDelegate& onSuccess,
                                                                                 const VZDelegate& onFailure)
{
    return vz::call<VZClientApplicationService, vz::Api::playedGamesInScope>({}, onSuccess, onFailure, page,
                                                                             scope);
}

// The path names whose games are listed, and the query says whom to compare them with. If user 7
// is logged in, asking for user 42 gives the path value "42" with compared_to_user_id set to "me";
// asking for 7, or for nobody, gives the path value "me" and no comparison.
platform::Ref<VZRequestHandle> VZClientApplicationService::getPlayedGamesForUser(const Id& userId,
                                                                                 bool favoriteGamesOnly,
                                                                                 int page, int countPerPage,
                                                                                 const VZDelegate& onSuccess,
                                                                                 const VZDelegate& onFailure)
{
    const bool other = !isLocalUserId(userId);
    VZHttpNestedQueryStringWriter w;
    w.io("page", page);
    w.io("per_page", countPerPage);
    if (other)
        w.io("compared_to_user_id", std::string("me"));
    // Sent only when it is wanted; otherwise the parameter is left out rather than sent as false.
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
    // A missing user becomes the last logged in id here and not the word "me" that the played
    // games and profile requests use.
    return vz::callWithParameters<VZClientApplicationService, vz::Api::playerReview>(
        {gameOrCurrent(gameId), userId ? *userId : VadoZidor::lastLoggedInUserId()},
        VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

// Answers from the locally held profile info when it can, and asks the server otherwise. In the
// local case onSuccess runs before this method returns, so a caller must have its state ready
// before calling.
platform::Ref<VZRequestHandle> VZClientApplicationService::getGameProfilePageComparisonInfo(
    const Id& gameId, const Id& comparedToUserId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The instance is only tested for being there. The test comes before the local lookup, so
    // without a service even info that is already held is not delivered.
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    // An empty id counts as no comparison, the same as a missing one.
    const bool comparing = comparedToUserId && !comparedToUserId->empty();
    if (!comparing)
    {
        // The held info describes one game, so it serves only a request for that game or for no
        // particular one. If its id is "123", then nullopt, "" and "123" are answered from it,
        // while "456" goes on to the server.
        auto info = VadoZidor::localGameProfileInfo();
        if (info && (!gameId || gameId->empty() || *gameId == info->resourceId()))
        {
            // The info is wrapped in a series of one object, so the receiver must unpack a series
            // and not expect the bare object.
            onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(info));
            // No request was started, so there is no handle. Null here goes with a success that
            // has already been reported and must not be read as an error.
            return nullptr;
        }
    }
    VZHttpNestedQueryStringWriter w;
    w.io("game_profile_page_info", true);
    if (comparing)
        w.io("compared_user_id", *comparedToUserId);
    // An empty game id is turned into nullopt first, because gameOrCurrent would otherwise keep
    // the empty string instead of choosing the current application.
    return vz::callWithParameters<VZClientApplicationService, vz::Api::gameProfileInfo>(
        {gameOrCurrent(gameId && !gameId->empty() ? gameId : std::nullopt)}, w, onSuccess, onFailure);
}

// The review is written only if the caller supplies one. An empty review that is present is still
// sent, which is different from leaving the field out. The favorite flag is written in both
// states, so the same call sets and clears it.
platform::Ref<VZRequestHandle> VZClientApplicationService::setGameIsFavorite(const Id& gameId, bool favorite,
                                                                             const Id& review,
                                                                             const VZDelegate& onSuccess,
                                                                             const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    {
        // Groups the fields under this name for as long as the object lives. The inner block ends
        // the group before the writer is handed to the call.
        VZISerializer::Scope scope(w, "client_application_user");
        if (review)
            w.io("review", *review);
        w.io("favorite", favorite);
    }
    return vz::callWithParameters<VZClientApplicationService, vz::Api::gameFavorite>({gameOrCurrent(gameId)},
                                                                                     w, onSuccess, onFailure);
}

// The id is a required string with no fallback to the current application, so a game is removed
// only when it is named outright.
platform::Ref<VZRequestHandle> VZClientApplicationService::removeGameFromLocalUsersList(
    const std::string& gameId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return vz::call<VZClientApplicationService, vz::Api::removeGame>({gameId}, onSuccess, onFailure);
}

// A notice to the server with empty delegates: the caller learns the outcome neither way and has
// only the handle.
platform::Ref<VZRequestHandle> VZClientApplicationService::viewedFanClub(const Id& gameId)
{
    return vz::call<VZClientApplicationService, vz::Api::fanClubViewed>({}, VZDelegate(), VZDelegate(),
                                                                        gameOrCurrent(gameId));
}

// --- Discovery

void VZGameDiscoveryCategory::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryCategory;
    vz::bindField<T>(m, "icon_url", &T::iconUrl);
    vz::bindField<T>(m, "name", &T::name);
    vz::bindField<T>(m, "subtext", &T::subtext);
    vz::bindField<T>(m, "secondary_text", &T::secondaryText);
    vz::bindField<T>(m, "target_discovery_action_name", &T::targetDiscoveryActionName);
    vz::bindField<T>(m, "target_discovery_page_title", &T::targetDiscoveryPageTitle);
}

void VZGameDiscoveryImageHyperlink::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryImageHyperlink;
    // The display time arrives as text and has to be converted, so it needs a setter while the
    // string fields are bound directly.
    m.addField("seconds_to_display", &T::setSecondsToDisplayFromString);
    vz::bindField<T>(m, "image_url", &T::imageUrl);
    vz::bindField<T>(m, "target_application_ipurchase_id", &T::targetApplicationIPurchaseId);
    vz::bindField<T>(m, "target_discovery_page_title", &T::targetDiscoveryPageTitle);
    vz::bindField<T>(m, "target_discovery_action_name", &T::targetDiscoveryActionName);
    vz::bindField<T>(m, "app_banner_placement", &T::appBannerPlacement);
}

void VZGameDiscoveryImageHyperlink::setSecondsToDisplayFromString(const std::string& v)
{
    secondsToDisplay = platform::floatValue(v);
}

void VZGameDiscoveryNewsItem::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryNewsItem;
    vz::bindField<T>(m, "icon_url", &T::iconUrl);
    vz::bindField<T>(m, "title", &T::title);
    vz::bindField<T>(m, "subtitle", &T::subtitle);
}

void VZGameDiscoveryService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZGameDiscoveryImageHyperlink::kResourceName,
                    VZGameDiscoveryImageHyperlink::resourceClassRecord());
    map.addResource(VZGameDiscoveryNewsItem::kResourceName, VZGameDiscoveryNewsItem::resourceClassRecord());
    map.addResource(VZGameDiscoveryCategory::kResourceName, VZGameDiscoveryCategory::resourceClassRecord());
    // Pages can list games as well as discovery items; getFeaturedGames obtains its games through
    // this service.
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
}

std::string VZGameDiscoveryService::orientationText()
{
    // The screen size is tested first, so on a large screen the orientation plays no part.
    if (VadoZidor::isLargeScreen())
        return "ipad";
    const int o = VadoZidor::dashboardOrientation();
    // Values 3 and 4 give "landscape" and every other value gives "portrait", including any that
    // the dashboard may report before it has a real orientation.
    return o == 3 || o == 4 ? "landscape" : "portrait";
}

// Both branches send the page number, the orientation text and the current application id, which
// is empty if none is set. They differ only in the endpoint and in the name as a path value. The
// choice depends on whether a name is present, not on its content.
platform::Ref<VZRequestHandle>
VZGameDiscoveryService::getDiscoveryPageNamed(const std::optional<std::string>& pageName, int page,
                                              const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The name may come from a server reply: one segment, escaped.
    if (pageName)
        return vz::call<VZGameDiscoveryService, vz::Api::discoveryCategory>(
            {*pageName}, onSuccess, onFailure, page, orientationText(),
            VadoZidor::clientApplicationId().value_or(""));
    return vz::call<VZGameDiscoveryService, vz::Api::discoveryCategories>(
        {}, onSuccess, onFailure, page, orientationText(), VadoZidor::clientApplicationId().value_or(""));
}

// --- Played games and profiles

void VZUserGameStat::describeFields(VZResourceDataMap& m)
{
    using T = VZUserGameStat;
    m.addField("user_has_game", &T::setUserHasGame);
    m.addField("user_id", &T::setUserId);
    m.addField("user_gamerscore", &T::setUserGamerScore);
    m.addField("user_favorited_game", &T::setUserFavoritedGame);
}

void VZUserGameStat::setUserHasGame(const std::string& v)
{
    userHasGame = platform::boolValue(v);
}

void VZUserGameStat::setUserGamerScore(const std::string& v)
{
    // The cast keeps the low 32 bits, so a converted value of -1 would be stored as 4294967295.
    userGamerScore = static_cast<std::uint32_t>(platform::integerValue(v));
}

void VZUserGameStat::setUserFavoritedGame(const std::string& v)
{
    userFavoritedGame = platform::boolValue(v);
}

void VZPlayedGame::describeFields(VZResourceDataMap& m)
{
    using T = VZPlayedGame;
    vz::bindField<T>(m, "name", &T::name);
    vz::bindField<T>(m, "icon_url", &T::iconUrl);
    vz::bindField<T>(m, "client_application_id", &T::clientApplicationId);
    vz::bindField<T>(m, "total_gamerscore", &T::totalGamerscore);
    vz::bindField<T>(m, "friends_with_app", &T::friendsWithApp);
    // The whole array is handed over as a list of general objects, and the setter picks out the
    // stats.
    m.addNestedResourceArrayField("user_game_stats", &T::setUserGameStats);
    vz::bindField<T>(m, "i_tunes_app_store_url", &T::iTunesAppStoreUrl);
    vz::bindField<T>(m, "favorite", &T::favorite);
    vz::bindField<T>(m, "review", &T::review);
}

void VZPlayedGame::setUserGameStats(const VZObjectList& list)
{
    // Clearing first makes a second call replace the stats instead of adding to them. Objects of
    // another type are then skipped without notice, so the result can be shorter than the list.
    userGameStats.clear();
    for (const auto& o : list)
        if (auto* s = dynamic_cast<VZUserGameStat*>(o.get()))
            userGameStats.emplace_back(s);
}

// Searches by the last logged in id and returns the first match. Null means that the reply carried
// no stat for that user, so callers have to test the result.
platform::Ref<VZUserGameStat> VZPlayedGame::getLocalUsersGameStat() const
{
    const std::string local = VadoZidor::lastLoggedInUserId();
    for (const auto& s : userGameStats)
        if (s->userId == local)
            return s;
    return nullptr;
}

// False covers two cases: the stat says that the user lacks the game, or there is no stat for the
// user at all.
bool VZPlayedGame::isOwnedByCurrentUser() const
{
    auto stat = getLocalUsersGameStat();
    return stat && stat->userHasGame;
}

void VZPlayedGame::setDelegate(VZPlayedGameDelegate* delegate)
{
    // The pointer is cleared before the requests are cancelled, so a callback raised by the
    // cancelling finds no delegate. A change to another delegate cancels nothing, and answers
    // still pending go to the new one.
    sPlayedGameDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

// Asks the discovery service for one fixed page and files the handle under this module, which is
// what lets setDelegate(nullptr) cancel it. A null handle is returned to the caller but not filed.
platform::Ref<VZRequestHandle> VZPlayedGame::getFeaturedGames()
{
    auto r = playedGameReceiver();
    auto h = VZGameDiscoveryService::getDiscoveryPageNamed(
        std::string("developers_picks"), 1, VZDelegate(r.get(), &VZPlayedGame::_getFeaturedGamesSuccess),
        VZDelegate(r.get(), &VZPlayedGame::_getFeaturedGamesFailure));
    if (h)
        VZRequestHandlesForModule::addHandle(h, kModule);
    return h;
}

platform::Ref<VZRequestHandle> VZPlayedGame::getGameIcon()
{
    VZPlayedGame* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZPlayedGame>(this), mImageDownload, iconUrl, kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   // Read when the picture arrives and not when it was asked for,
                                   // so the delegate set at that moment is told. A null icon means
                                   // failure, and without a delegate the result is dropped.
                                   auto* d = sPlayedGameDelegate.load();
                                   if (d && icon)
                                       d->didGetGameIcon(*icon, self);
                                   else if (d)
                                       d->didFailGetGameIconVZPlayedGame(self);
                               });
}

void VZPlayedGame::_getFeaturedGamesSuccess(platform::Object* page)
{
    // Stays empty if the page is not a series. The delegate then gets a success with no games
    // rather than a failure.
    std::vector<platform::Ref<platform::Object>> games;
    if (auto* series = dynamic_cast<VZPaginatedSeries*>(page))
        games.assign(series->begin(), series->end());
    if (auto* d = sPlayedGameDelegate.load())
        d->didGetFeaturedGames(games);
}

void VZPlayedGame::_getFeaturedGamesFailure(platform::Object*)
{
    if (auto* d = sPlayedGameDelegate.load())
        d->didFailGetFeaturedGames();
}

void VZGamerscore::describeFields(VZResourceDataMap& m)
{
    m.addField("user_id", &VZGamerscore::setUserId);
    m.addField("gamerscore", &VZGamerscore::setGamerscore);
}

void VZGamerscore::setUserId(const std::string& v)
{
    // This type keeps the user id as a 32-bit number, so it cannot be compared directly with the
    // text ids used elsewhere in these services.
    userId = static_cast<std::uint32_t>(platform::integerValue(v));
}

void VZGamerscore::setGamerscore(const std::string& v)
{
    gamerscore = static_cast<std::uint32_t>(platform::integerValue(v));
}

void VZProfileService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
    map.addResource(VZGamerscore::kResourceName, VZGamerscore::resourceClassRecord());
    map.addResource(VZUserGameStat::kResourceName, VZUserGameStat::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZUsersCredential::kResourceName, VZUsersCredential::resourceClassRecord());
}

// Follows the same rule as getPlayedGamesForUser: another user's id goes in the path with a
// comparison to "me", while the local user is simply "me" with no query.
platform::Ref<VZRequestHandle> VZProfileService::getProfileForUser(const Id& userId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    const bool other = !isLocalUserId(userId);
    VZHttpNestedQueryStringWriter w;
    if (other)
        w.io("compared_to_user_id", std::string("me"));
    return vz::callWithParameters<VZProfileService, vz::Api::profile>({other ? *userId : std::string("me")},
                                                                      w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZProfileService::getGamerscoreForUser(const Id& userId,
                                                                      const VZDelegate& onSuccess,
                                                                      const VZDelegate& onFailure)
{
    // Only a missing id becomes "me". An id that is given goes out unchanged, even if it belongs
    // to the local user, because no comparison parameter depends on the difference here.
    return vz::callWithParameters<VZProfileService, vz::Api::gamerscore>(
        {userId ? *userId : std::string("me")}, VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

// Like viewedFanClub, this only tells the server something; empty delegates mean that no result is
// reported back.
platform::Ref<VZRequestHandle> VZProfileService::viewedOwnProfilePage()
{
    return vz::call<VZProfileService, vz::Api::ownProfileViewed>({}, VZDelegate(), VZDelegate());
}
