#pragma once
// The local player's public class: its record, counts the facade keeps (friends at start-up,
// unviewed challenges, the badge), and the friend actions. There are no instances: results go to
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

    // Not retained. Clearing it drops the class's request handles without cancelling them.
    static void setDelegate(VZCurrentUserDelegate* delegate);

    bool canReceiveCallbacksNow() override { return true; }
    void _unfriendSuccess(platform::Object* ignored);
    void _unfriendFail(platform::Object* ignored);
    void _friendRequestSuccess(platform::Object* ignored);
    void _friendRequestFail(platform::Object* ignored);

private:
    static platform::Ref<VZCurrentUser> receiver();
};
