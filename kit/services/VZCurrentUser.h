#pragma once
// The local player's public class: its record, counts the facade keeps (friends at start-up,
// unviewed challenges, the badge), the friend actions, whether a social network is linked and
// making the running game a favourite. There are no instances: results go to
// the one delegate set on the class; handles are registered under "VZCurrentUser" so that clearing
// the delegate drops them.

#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"

class VZCurrentUserDelegate
{
public:
    virtual ~VZCurrentUserDelegate() = default;
    virtual void didUnfriend() {}
    virtual void didFailUnfriend() {}
    virtual void didSendFriendRequest() {}
    virtual void didFailSendFriendRequest() {}
    virtual void didCheckConnectedToSocialNetwork(bool /*connected*/) {}
    virtual void didFailCheckConnectedToSocialNetwork() {}
    virtual void didFavoriteCurrentGame() {}
    virtual void didFailFavoriteCurrentGame() {}
};

class VZCurrentUser : public platform::Object, public VZCallbackable
{
public:
    static constexpr const char* kModule = "VZCurrentUser";

    // The facade's local user.
    [[nodiscard]] static platform::Ref<VZUser> currentUser();
    [[nodiscard]] static bool hasFriends();
    [[nodiscard]] static unsigned unviewedChallengesCount();
    [[nodiscard]] static bool allowsAutoSocialNotifications();
    // Unviewed challenges + pending friends + unread conversations.
    [[nodiscard]] static unsigned VadoZidorBadgeCount();

    // The local player stops following the user, or follows the user. The handle of the request,
    // or nothing (the failure message sent at once) when nothing is sent.
    static platform::Ref<VZRequestHandle> unfriend(const VZUser& user);
    static platform::Ref<VZRequestHandle> sendFriendRequest(const VZUser& user);
    // Lists the player's linked credentials; the delegate hears whether one of them is a social
    // network login (the first or the second network).
    static platform::Ref<VZRequestHandle> checkConnectedToSocialNetwork();
    // Makes the running game one of the player's favourites, with the review text.
    static platform::Ref<VZRequestHandle> favoriteCurrentGame(const std::string& reviewText);

    // Not retained. Clearing it drops the class's request handles without cancelling them.
    static void setDelegate(VZCurrentUserDelegate* delegate);

    bool canReceiveCallbacksNow() override { return true; }
    void _unfriendSuccess(platform::Object* ignored);
    void _unfriendFail(platform::Object* ignored);
    void _friendRequestSuccess(platform::Object* ignored);
    void _friendRequestFail(platform::Object* ignored);
    void _checkConnectedSuccess(platform::Object* reply);
    void _checkConnectedFail(platform::Object* ignored);
    void _favoriteSuccess(platform::Object* ignored);
    void _favoriteFail(platform::Object* ignored);

private:
    static platform::Ref<VZCurrentUser> receiver();
};
