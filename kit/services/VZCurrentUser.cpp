#include "kit/services/VZCurrentUser.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZRequestHandle.h"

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
