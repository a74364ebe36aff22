#include "kit/services/VZCurrentUser.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZUsersCredentialService.h"

#include <atomic>

namespace
{

std::atomic<VZCurrentUserDelegate*> sharedDelegate{nullptr};

platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle)
{
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, VZCurrentUser::kModule);
    return handle;
}

// The credentials of a reply: its first section's page, or the reply itself when it has no sections.
const VZPaginatedSeries* credentialsOf(const VZPaginatedSeries& reply)
{
    if (reply.count() == 0)
        return &reply;
    if (auto* section = dynamic_cast<const VZTableSectionDescription*>(reply.objectAtIndex(0).get()))
        return section->page.get();
    return &reply;
}

bool holdsSocialNetworkCredential(platform::Object* reply)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(reply);
    const VZPaginatedSeries* page = series ? credentialsOf(*series) : nullptr;
    if (!page)
        return false;
    for (const auto& object : *page)
        if (auto* credential = dynamic_cast<const VZUsersCredential*>(object.get());
            credential && (credential->isTwitter() || credential->isFacebook()))
            return true;
    return false;
}

} // namespace

platform::Ref<VZCurrentUser> VZCurrentUser::receiver()
{
    static const platform::Ref<VZCurrentUser> r = platform::make<VZCurrentUser>();
    return r;
}

platform::Ref<VZUser> VZCurrentUser::currentUser()
{
    return VadoZidor::localUser();
}

bool VZCurrentUser::hasFriends()
{
    return VadoZidor::lastLoggedInUserHadFriendsOnBootup();
}

unsigned VZCurrentUser::unviewedChallengesCount()
{
    return VadoZidor::unviewedChallengesCount();
}

bool VZCurrentUser::allowsAutoSocialNotifications()
{
    return VadoZidor::userAllowsNotifications();
}

unsigned VZCurrentUser::VadoZidorBadgeCount()
{
    return VadoZidor::unviewedChallengesCount() + VadoZidor::pendingFriendsCount() +
           VadoZidor::unreadInboxTotal();
}

platform::Ref<VZRequestHandle> VZCurrentUser::unfriend(const VZUser& user)
{
    auto r = receiver();
    return registered(VZFriendsService::makeLocalUserStopFollowing(
        user.userId(), VZDelegate(r.get(), &VZCurrentUser::_unfriendSuccess),
        VZDelegate(r.get(), &VZCurrentUser::_unfriendFail)));
}

platform::Ref<VZRequestHandle> VZCurrentUser::sendFriendRequest(const VZUser& user)
{
    auto r = receiver();
    return registered(VZFriendsService::makeLocalUserFollow(
        user.userId(), VZDelegate(r.get(), &VZCurrentUser::_friendRequestSuccess),
        VZDelegate(r.get(), &VZCurrentUser::_friendRequestFail)));
}

platform::Ref<VZRequestHandle> VZCurrentUser::checkConnectedToSocialNetwork()
{
    auto r = receiver();
    return registered(VZUsersCredentialService::getIndexOnSuccess(
        VZDelegate(r.get(), &VZCurrentUser::_checkConnectedSuccess),
        VZDelegate(r.get(), &VZCurrentUser::_checkConnectedFail), true));
}

platform::Ref<VZRequestHandle> VZCurrentUser::favoriteCurrentGame(const std::string& reviewText)
{
    auto r = receiver();
    return registered(VZClientApplicationService::makeGameFavorite(
        VadoZidor::clientApplicationId(), reviewText, VZDelegate(r.get(), &VZCurrentUser::_favoriteSuccess),
        VZDelegate(r.get(), &VZCurrentUser::_favoriteFail)));
}

void VZCurrentUser::setDelegate(VZCurrentUserDelegate* delegate)
{
    sharedDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

void VZCurrentUser::_unfriendSuccess(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didUnfriend();
}

void VZCurrentUser::_unfriendFail(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailUnfriend();
}

void VZCurrentUser::_friendRequestSuccess(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didSendFriendRequest();
}

void VZCurrentUser::_friendRequestFail(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailSendFriendRequest();
}

void VZCurrentUser::_checkConnectedSuccess(platform::Object* reply)
{
    const bool connected = holdsSocialNetworkCredential(reply);
    if (auto* d = sharedDelegate.load())
        d->didCheckConnectedToSocialNetwork(connected);
}

void VZCurrentUser::_checkConnectedFail(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailCheckConnectedToSocialNetwork();
}

void VZCurrentUser::_favoriteSuccess(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFavoriteCurrentGame();
}

void VZCurrentUser::_favoriteFail(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailFavoriteCurrentGame();
}
