// VZUser's public calls (declared in kit/core/VZUser.h): they reach the friends and user services and
// the request-handle registry, which live here, above the user record.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZUserService.h"

#include "platform/graphics/PlatformImage.h"

#include <atomic>

namespace
{

std::atomic<VZUserDelegate*> sharedDelegate{nullptr};

constexpr const char* kOnlineNowSection = "Online Now";

platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle)
{
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, VZUser::kModule);
    return handle;
}

// The answers of one user's friends request; the delegate is read when the answer arrives.
class FriendsAnswer : public platform::Object, public VZCallbackable
{
public:
    FriendsAnswer(platform::Ref<VZUser> user, bool withThisApplication)
        : m_user(std::move(user)), m_withThisApplication(withThisApplication)
    {
    }
    bool canReceiveCallbacksNow() override { return true; }

    void succeeded(VZPaginatedSeries* series)
    {
        auto* d = sharedDelegate.load();
        if (!d)
            return;
        const auto friends = VZUser::_extractUsersFromPaginatedSeries(series);
        if (m_withThisApplication)
            d->didGetFriendsWithThisApplication(friends, *m_user);
        else
            d->didGetFriends(friends, *m_user);
    }
    void failed(platform::Object*)
    {
        auto* d = sharedDelegate.load();
        if (!d)
            return;
        if (m_withThisApplication)
            d->didFailGetFriendsWithThisApplicationVZUser(*m_user);
        else
            d->didFailGetFriendsVZUser(*m_user);
    }

private:
    platform::Ref<VZUser> m_user;
    bool m_withThisApplication;
};

class UserAnswer : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }

    void succeeded(VZPaginatedSeries* series)
    {
        platform::Ref<VZUser> user;
        if (series && series->count() > 0)
            user = platform::ref_cast<VZUser>(series->objectAtIndex(0));
        if (!user)
        {
            failed(nullptr); // no user in the reply
            return;
        }
        if (auto* d = sharedDelegate.load())
            d->didGetUser(*user);
    }
    void failed(platform::Object*)
    {
        if (auto* d = sharedDelegate.load())
            d->didFailGetUser();
    }
};

platform::Ref<VZRequestHandle> friendsOf(VZUser& user, bool withThisApplication)
{
    auto answer = platform::make<FriendsAnswer>(platform::Ref<VZUser>(&user), withThisApplication);
    const VZDelegate onSuccess(answer.get(), &FriendsAnswer::succeeded);
    const VZDelegate onFailure(answer.get(), &FriendsAnswer::failed);
    // Nothing can be sent without the service or for a user without an id (the service would ask for
    // the local player's friends instead): the failure is told at once.
    if (!VZFriendsService::sharedInstance() || user.userId().empty())
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    if (withThisApplication)
        return registered(VZFriendsService::getAllUsersWithApp(VadoZidor::clientApplicationId().value_or(""),
                                                               user.userId(), onSuccess, onFailure));
    return registered(
        VZFriendsService::getAllUsersFollowedByUserAlphabetical(user.userId(), onSuccess, onFailure));
}

} // namespace

void VZUser::setDelegate(VZUserDelegate* delegate)
{
    sharedDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

VZUserDelegate* VZUser::delegate()
{
    return sharedDelegate.load();
}

platform::Ref<VZRequestHandle> VZUser::getProfilePicture()
{
    VZUser* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZUser>(this), m_imageDownload, m_profilePictureUrl, kModule,
                               [self](platform::PlatformImage* picture)
                               {
                                   auto* d = sharedDelegate.load();
                                   if (d && picture)
                                       d->didGetProfilePicture(*picture, *self);
                                   else if (d)
                                       d->didFailGetProfilePictureVZUser(*self);
                               });
}

platform::Ref<VZRequestHandle> VZUser::getFriends()
{
    return friendsOf(*this, false);
}

platform::Ref<VZRequestHandle> VZUser::getFriendsWithThisApplication()
{
    return friendsOf(*this, true);
}

platform::Ref<VZRequestHandle> VZUser::getUser(const std::string& userId)
{
    static const platform::Ref<UserAnswer> answer = platform::make<UserAnswer>();
    const VZDelegate onSuccess(answer.get(), &UserAnswer::succeeded);
    const VZDelegate onFailure(answer.get(), &UserAnswer::failed);
    // The service answers the local user itself and tells the failure when it sends nothing.
    return registered(VZUserService::getUser(userId, onSuccess, onFailure));
}

std::vector<platform::Ref<VZUser>> VZUser::_extractUsersFromPaginatedSeries(const VZPaginatedSeries* series)
{
    std::vector<platform::Ref<VZUser>> users;
    if (!series)
        return users;
    for (const auto& object : *series)
    {
        if (auto user = platform::ref_cast<VZUser>(object))
        {
            users.push_back(user);
            continue;
        }
        auto section = platform::ref_cast<VZTableSectionDescription>(object);
        if (!section || section->title == kOnlineNowSection || !section->page)
            continue;
        for (const auto& item : *section->page)
            if (auto user = platform::ref_cast<VZUser>(item))
                users.push_back(user);
    }
    return users;
}
