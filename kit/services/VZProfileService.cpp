// The profile service and its resources: played games with their players' stats, gamerscores
// and profiles.

#include "kit/services/VZProfileService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/graphics/PlatformImage.h"

#include <atomic>

namespace
{
// One slot shared by every VZPlayedGame. It is atomic, so a load on one thread cannot see a
// half-written pointer, but it does not keep the delegate alive.
std::atomic<VZPlayedGameDelegate*> sPlayedGameDelegate{nullptr};

// getFeaturedGames is static and has no game of its own to receive the answer, so its delegates
// target this one instance, made on the first call and held until the program ends.
platform::Ref<VZPlayedGame> playedGameReceiver()
{
    static const platform::Ref<VZPlayedGame> r = platform::make<VZPlayedGame>();
    return r;
}
} // namespace

// --- Played games and profiles

void VZUserGameStat::describeFields(VZResourceDataMap& m)
{
    using T = VZUserGameStat;
    // Values arrive as text, so the flags and the score go through converting setters. The user id
    // stays a string because getLocalUsersGameStat compares it as text.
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
    m.addNestedResourceArrayField("user_game_stats", &T::setUserGameStats);
    vz::bindField<T>(m, "i_tunes_app_store_url", &T::iTunesAppStoreUrl);
    vz::bindField<T>(m, "favorite", &T::favorite);
    vz::bindField<T>(m, "review", &T::review);
}

void VZPlayedGame::setUserGameStats(const VZObjectList& list)
{
    // Cleared first, so that setting the list again replaces the old stats instead of adding to
    // them. The dynamic_cast leaves out null entries and objects of another class: a list of two
    // stats and one other object gives two entries.
    userGameStats.clear();
    for (const auto& o : list)
        if (auto* s = dynamic_cast<VZUserGameStat*>(o.get()))
            userGameStats.emplace_back(s);
}

platform::Ref<VZUserGameStat> VZPlayedGame::getLocalUsersGameStat() const
{
    const std::string local = VadoZidor::lastLoggedInUserId();
    for (const auto& s : userGameStats)
        if (s->userId == local)
            return s;
    return nullptr;
}

bool VZPlayedGame::isOwnedByCurrentUser() const
{
    // A game without a stat for the local user counts as not owned, the same as a stat whose
    // userHasGame is false.
    auto stat = getLocalUsersGameStat();
    return stat && stat->userHasGame;
}

void VZPlayedGame::setDelegate(VZPlayedGameDelegate* delegate)
{
    // The pointer is replaced before the handles are dropped. Requests already running go on, and
    // an answer that finds a null delegate does nothing.
    sPlayedGameDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZPlayedGame::getFeaturedGames()
{
    auto r = playedGameReceiver();
    auto h = VZGameDiscoveryService::getDiscoveryPageNamed(
        std::string("developers_picks"), 1, VZDelegate(r.get(), &VZPlayedGame::_getFeaturedGamesSuccess),
        VZDelegate(r.get(), &VZPlayedGame::_getFeaturedGamesFailure));
    // This method registers its handle itself, unlike getGameIcon, where downloadPicture does it.
    // A null handle is passed back unregistered.
    if (h)
        VZRequestHandlesForModule::addHandle(h, kModule);
    return h;
}

platform::Ref<VZRequestHandle> VZPlayedGame::getGameIcon()
{
    VZPlayedGame* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZPlayedGame>(this), m_imageDownload, iconUrl, kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   // Loaded when the answer comes, not when the download starts,
                                   // so a delegate set or cleared in between is honoured. With no
                                   // delegate neither branch runs.
                                   auto* d = sPlayedGameDelegate.load();
                                   if (d && icon)
                                       d->didGetGameIcon(*icon, self);
                                   else if (d)
                                       d->didFailGetGameIconVZPlayedGame(self);
                               });
}

void VZPlayedGame::_getFeaturedGamesSuccess(platform::Object* page)
{
    std::vector<platform::Ref<platform::Object>> games;
    // A page of another type leaves the list empty and is still reported as a success, with no
    // games.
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
    // Kept as a number here, while VZUserGameStat keeps its userId as text, so comparing the two
    // needs a conversion.
    userId = static_cast<std::uint32_t>(platform::integerValue(v));
}

void VZGamerscore::setGamerscore(const std::string& v)
{
    gamerscore = static_cast<std::uint32_t>(platform::integerValue(v));
}

void VZProfileService::populateKnownResources(VZResourceNameMap& map)
{
    // For a class declared through ResourceDeclaration, the first call of resourceClassRecord also
    // defines it in the class registry.
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
    map.addResource(VZGamerscore::kResourceName, VZGamerscore::resourceClassRecord());
    map.addResource(VZUserGameStat::kResourceName, VZUserGameStat::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZUsersCredential::kResourceName, VZUsersCredential::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZProfileService::getProfileForUser(const Id& userId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    // Another user's profile is asked for with a comparison to the local one: id "42" gives the
    // segment "42" and compared_to_user_id=me, while the local user gives "me" and no parameter.
    // Reading *userId below relies on isLocalUserId being true for an absent id, which
    // getLocalPlayerProfile passes.
    const bool other = !vz::isLocalUserId(userId);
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
    // Only an absent id becomes "me" here. The local user's own id, when given, is sent as it is,
    // without the check that getProfileForUser makes.
    return vz::callWithParameters<VZProfileService, vz::Api::gamerscore>(
        {userId ? *userId : std::string("me")}, VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZProfileService::viewedOwnProfilePage()
{
    return vz::call<VZProfileService, vz::Api::ownProfileViewed>({}, VZDelegate(), VZDelegate());
}
