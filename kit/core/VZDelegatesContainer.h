#pragma once
// The game's delegates, handed to the kit at initialisation: the kit delegate (dashboard
// appearance, login, the approval screen), the notification delegate (which in-game notices may
// show), and the challenge and brag delegates.
//
// Every method of the two protocols is optional: the kit sends one only when
// respondsToSelector() answers true for it. The defaults answer false and do nothing.

#include "kit/core/VZNotificationData.h"

#include "platform/foundation/Object.h"

#include <string>

class VZUser;

class VadoZidorDelegate : public platform::Object
{
public:
    enum class Selector
    {
        dashboardWillAppear,
        dashboardDidAppear,
        dashboardWillDisappear,
        dashboardDidDisappear,
        userLoggedIn,
        offlineUserLoggedIn,
        userLoggedOut,
        showCustomVadoZidorApprovalScreen,
        privateIgnoreSocialNetworks,
        userAttemptingToLogin,
        userLoggedInToGameCenter,
        offlineStoreWasReset,
    };

    [[nodiscard]] virtual bool respondsToSelector(Selector) const { return false; }

    virtual void dashboardWillAppear() {}
    virtual void dashboardDidAppear() {}
    virtual void dashboardWillDisappear() {}
    virtual void dashboardDidDisappear() {}
    virtual void userLoggedIn(const std::string& /*userId*/) {}
    virtual void offlineUserLoggedIn(const std::string& /*userId*/) {}
    virtual void userLoggedOut(const std::string& /*userId*/) {}
    // True when the game shows an approval screen of its own.
    [[nodiscard]] virtual bool showCustomVadoZidorApprovalScreen() { return false; }
    [[nodiscard]] virtual bool privateIgnoreSocialNetworks() { return false; }
    // Asked during a bootstrap that must check the user: false refuses the login.
    [[nodiscard]] virtual bool userAttemptingToLogin(const VZUser& /*user*/) { return true; }
    virtual void userLoggedInToGameCenter() {}
    // The offline store was damaged: it was moved to movedTo and a new one started (what could still
    // be read of the pending scores and unlocks was carried over). movedTo is empty when the store
    // could not be opened for writing at all (a folder in its place, a read-only data folder, a
    // damaged file that could not be moved): the kit then keeps nothing new, and sends what a
    // read-only store still holds.
    virtual void offlineStoreWasReset(const std::string& /*movedTo*/) {}
};

// Called by the notice dispatcher on the thread that raises the notice (not only the main thread).
class VZNotificationDelegate : public platform::Object
{
public:
    enum class Selector
    {
        isVadoZidorNotificationAllowed,
        handleDisallowedNotification,
        notificationWillShow,
    };

    [[nodiscard]] virtual bool respondsToSelector(Selector) const { return false; }

    [[nodiscard]] virtual bool isVadoZidorNotificationAllowed(const VZNotificationData& /*notice*/)
    {
        return true;
    }
    virtual void handleDisallowedNotification(const VZNotificationData& /*notice*/) {}
    virtual void notificationWillShow(const VZNotificationData& /*notice*/) {}
};

// The challenge and brag protocols belong to the pages that call them; here they are opaque.
class VZChallengeDelegate : public platform::Object
{
};
class VZBragDelegate : public platform::Object
{
};

// Holds each delegate retained; a new container holds none.
class VZDelegatesContainer : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZDelegatesContainer> container()
    {
        return platform::make<VZDelegatesContainer>();
    }
    // Only the kit delegate set.
    [[nodiscard]] static platform::Ref<VZDelegatesContainer>
    containerWithVadoZidorDelegate(platform::Ref<VadoZidorDelegate> delegate)
    {
        auto c = container();
        c->vadoZidorDelegate = std::move(delegate);
        return c;
    }
    // The first three set; the brag delegate only through its member.
    [[nodiscard]] static platform::Ref<VZDelegatesContainer>
    containerWithVadoZidorDelegate(platform::Ref<VadoZidorDelegate> delegate,
                                   platform::Ref<VZChallengeDelegate> challengeDelegate,
                                   platform::Ref<VZNotificationDelegate> notificationDelegate)
    {
        auto c = containerWithVadoZidorDelegate(std::move(delegate));
        c->challengeDelegate = std::move(challengeDelegate);
        c->notificationDelegate = std::move(notificationDelegate);
        return c;
    }

    platform::Ref<VadoZidorDelegate> vadoZidorDelegate;
    platform::Ref<VZNotificationDelegate> notificationDelegate;
    platform::Ref<VZChallengeDelegate> challengeDelegate;
    platform::Ref<VZBragDelegate> bragDelegate;
};
