// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The facade's bootstrap (as a user or a new one, its delegates, abort and state) and the
// session it starts: the log-in and log-out reactions, a lost connection, the notices after a log-in.

#include "kit/core/VadoZidor.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VZPresenceService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSystem.h"
#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

namespace
{

// Set when a bootstrap's login succeeds; kept across shutdown.
std::atomic<bool> s_BootstrapCompleted{false};

} // namespace

// --- Bootstrap and session.

void VadoZidor::doBootstrapAsUserId(const std::optional<std::string>& userId, const VZDelegate& onSuccess,
                                    const VZDelegate& onFailure)
{
    doBootstrapAsUserId(userId, false, onSuccess, onFailure);
}

// No user id is passed, because the new-user branch of the full overload never reads it.
void VadoZidor::doBootstrapAsNewUserOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doBootstrapAsUserId(std::nullopt, true, onSuccess, onFailure);
}

// Starts a login and returns before its outcome is handled here: sessionDidLoginUser or
// sessionFailureWithException later runs the queued delegates and lowers m_bootstrapInProgress.
// While that flag is up, a further call returns at once and its delegates are not queued. Without
// the user's approval no login starts; the call leads to Game Center or to the approval modal
// instead.
void VadoZidor::doBootstrapAsUserId(const std::optional<std::string>& userId, bool newUser,
                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (self && self->m_bootstrapInProgress.load())
        return;
    const vz::KitSubsystems sub = subsystems();
    if (hasUserApprovedDedir())
    {
        addBootstrapDelegates(onSuccess, onFailure);
        if (!self)
            return;
        // Must be raised before the session is asked to log in: both login reactions return early
        // while it is down, so an answer given from inside the call would be dropped.
        self->m_bootstrapInProgress.store(true);
        // The notice at the end of this attempt tells only of what fails in it.
        (void)vz::takeLoginFailure();
        // The session is copied under the lock and used after it is released, because the login
        // reactions take m_mutex themselves.
        platform::Ref<platform::Object> session;
        {
            std::lock_guard lock(self->m_mutex);
            session = self->mSession;
        }
        if (newUser)
            sub.services->sessionLoginNewUser(session.get());
        else
            sub.services->sessionLoginUserId(session.get(), userId.value_or(""));
        return;
    }
    // Reached only without approval: a user whose access setting exists goes on to Game Center
    // alone, and one without it is shown the approval modal.
    setMForceUserCheckOnBootstrap(false);
    if (hasUserSetDedirAccess())
        sub.services->initializeGameCenter();
    else
        sub.screens->presentUserDedirApprovalModal();
}

void VadoZidor::addBootstrapDelegates(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return;
    // Both delegates are added under one lock, so another thread cannot take the lists with only
    // half of a pair in them.
    std::lock_guard lock(self->m_mutex);
    self->mBootstrapSuccessDelegates.push_back(onSuccess);
    self->mBootstrapFailureDelegates.push_back(onFailure);
}

// Runs the delegates of one outcome and drops those of the other. With two pairs queued, a success
// invokes the two success delegates and discards the two failure ones.
void VadoZidor::invokeAndClearBootstrapDelegates(bool success)
{
    // The list is taken out under the lock and invoked without it, so a delegate may call back
    // into methods that lock m_mutex, or queue new delegates, without changing the vector being
    // walked.
    std::vector<VZDelegate> list;
    {
        std::lock_guard lock(m_mutex);
        list = success ? std::move(mBootstrapSuccessDelegates) : std::move(mBootstrapFailureDelegates);
        // A moved-from vector is valid but its contents are unspecified, so the chosen list is
        // cleared as well as the other one.
        mBootstrapSuccessDelegates.clear();
        mBootstrapFailureDelegates.clear();
    }
    for (const VZDelegate& d : list)
        d.invoke(nullptr);
}

// Lowering the flag does not stop a request already made; it makes both login reactions ignore its
// result when it arrives, and lets a new bootstrap start.
void VadoZidor::abortBootstrap()
{
    if (auto self = sharedInstance())
        self->m_bootstrapInProgress.store(false);
}

bool VadoZidor::isBootstrapInProgress()
{
    auto self = sharedInstance();
    return self && self->m_bootstrapInProgress.load();
}

// Tells whether this instance has a live session. A lost connection lowers this flag but leaves
// the one behind hasBootstrapCompleted() up; a log-out lowers both.
bool VadoZidor::isSuccessfullyBootstrapped()
{
    auto self = sharedInstance();
    if (!self)
        return false;
    std::lock_guard lock(self->m_mutex);
    return self->mSuccessfullyBootstrapped;
}

bool VadoZidor::hasBootstrapCompleted()
{
    return s_BootstrapCompleted.load();
}

void VadoZidor::invalidateBootstrap()
{
    s_BootstrapCompleted.store(false);
}

bool VadoZidor::mForceUserCheckOnBootstrap()
{
    auto self = sharedInstance();
    return self && self->m_forceUserCheckOnBootstrap.load();
}

void VadoZidor::setMForceUserCheckOnBootstrap(bool force)
{
    if (auto self = sharedInstance())
        self->m_forceUserCheckOnBootstrap.store(force);
}

std::string VadoZidor::sessionId()
{
    auto self = sharedInstance();
    if (!self)
        return "0";
    std::lock_guard lock(self->m_mutex);
    return self->mSessionId;
}

// Without an instance the current time is returned, so a session length computed from it comes out
// near zero.
double VadoZidor::sessionStartDate()
{
    auto self = sharedInstance();
    if (!self)
        return platform::clock().wallTime();
    std::lock_guard lock(self->m_mutex);
    return self->mSessionStartDate;
}

platform::Ref<platform::Object> VadoZidor::session()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mSession;
}

platform::Ref<platform::Object> VadoZidor::provider()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mProvider;
}

platform::Ref<platform::Object> VadoZidor::poller()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mPoller;
}

std::optional<std::string> VadoZidor::mProductKey()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    std::lock_guard lock(self->m_mutex);
    return self->m_productKey;
}

// Needs both a logged-in session and a reachable server. After a lost connection it stays false
// even once the server can be reached again, until mSuccessfullyBootstrapped is set anew.
bool VadoZidor::isOnline()
{
    if (!isSuccessfullyBootstrapped())
        return false;
    VZReachability* r = VZReachability::Instance();
    return r && r->isGameServerReachable();
}

// Handles a successful login in a fixed order: state first, then the bootstrap delegates, the
// dashboard, push registration, the social networks screen and the logged-in delegate. The
// in-progress flag falls last, so a bootstrap requested by one of these callbacks returns without
// starting.
void VadoZidor::sessionDidLoginUser(const platform::Ref<VZUser>&, const platform::Ref<VZUser>&)
{
    if (!m_bootstrapInProgress.load())
        return;
    const vz::KitSubsystems sub = subsystems();
    bool pushEnabled;
    {
        // Set before any delegate runs, so that one asking isSuccessfullyBootstrapped() or
        // isOnline() already sees the new session.
        std::lock_guard lock(m_mutex);
        mSuccessfullyBootstrapped = true;
        pushEnabled = mPushNotificationsEnabled;
    }
    s_BootstrapCompleted.store(true);
    vz::clearLoginFailure();
    invokeAndClearBootstrapDelegates(true);
    sub.screens->switchToOnlineDashboard();
    if (pushEnabled && isTargetAndSystemVersionThreeOh())
        platform::Application::sharedApplication().registerForRemoteNotificationTypes(
            platform::Application::RemoteNotificationTypeBadge |
            platform::Application::RemoteNotificationTypeSound |
            platform::Application::RemoteNotificationTypeAlert);
    auto delegate = getDelegate();
    const bool ignoreSocial =
        delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::privateIgnoreSocialNetworks) &&
        delegate->privateIgnoreSocialNetworks();
    if (ignoreSocial || isDisabled())
    {
        _invokeLoggedInDelegate();
        if (isConfirmAccountFlowActive)
            sub.screens->dismissRootControllerOrItsModal();
    }
    else
    {
        if (!doneWithGetTheMost() && !sub.screens->hasSessionSeenLinkSocialNetworksScreen() &&
            !sub.screens->isShowingFullScreen())
        {
            // Raised before the screen is presented, so that _invokeLoggedInDelegate defers its
            // call while the flow is open. If nothing was presented it is taken back, and the
            // delegate is told right below.
            isConfirmAccountFlowActive = true;
            if (!sub.screens->presentLinkSocialNetworks())
                isConfirmAccountFlowActive = false;
        }
        _invokeLoggedInDelegate();
    }
    m_bootstrapInProgress.store(false);
}

// The notice comes first, then the failure delegates, then the logged-in delegate, which is called
// after a failed login too: isOnline() decides there whether the game hears of an online or an
// offline user.
void VadoZidor::sessionFailureWithException(bool isSslFailure)
{
    if (!m_bootstrapInProgress.load())
        return;
    loginWasAborted(isSslFailure);
    invokeAndClearBootstrapDelegates(false);
    _invokeLoggedInDelegate();
    m_bootstrapInProgress.store(false);
}

void VadoZidor::sessionDidLogoutUser(const platform::Ref<VZUser>&)
{
    // Read before the local user is replaced and the credentials are destroyed, so the delegate at
    // the end can be told who logged out.
    const std::string lastUserId = lastLoggedInUserId();
    const vz::KitSubsystems sub = subsystems();
    setLocalUser(VZUser::invalidUser());
    sub.services->providerDestroyLocalCredentials(provider().get());
    setUserDeniedDedir();
    sub.screens->switchToOfflineDashboard();
    {
        std::lock_guard lock(m_mutex);
        mSuccessfullyBootstrapped = false;
    }
    invalidateBootstrap();
    setDoneWithGetTheMost(false);
    sub.screens->invalidateSessionSeenLinkSocialNetworksScreen();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userLoggedOut))
        delegate->userLoggedOut(lastUserId);
}

// Tells the game and the add-ons who is logged in, online or offline. The choice follows
// isOnline(), so a login that succeeded is still reported as offline if the server is unreachable
// at this moment.
void VadoZidor::_invokeLoggedInDelegate()
{
    if (isConfirmAccountFlowActive)
    {
        // Records that the call is still owed, since nobody is told while the confirm-account flow
        // is open.
        hasDeferredLoginDelegate = true;
        return;
    }
    const vz::KitSubsystems sub = subsystems();
    sub.services->initializeGameCenter();
    auto delegate = getDelegate();
    const std::string userId = lastLoggedInUserId();
    if (isOnline())
    {
        if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userLoggedIn))
            delegate->userLoggedIn(userId);
        sub.services->notifyAddOnsUserLoggedInPostIntro();
    }
    else
    {
        if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::offlineUserLoggedIn))
            delegate->offlineUserLoggedIn(userId);
        sub.services->notifyAddOnsOfflineUserLoggedInPostIntro();
    }
}

// Shows at most one notice at once: none with Game Center, else the known cause, else a general
// text. An SSL failure adds its own notice about three seconds later.
void VadoZidor::loginWasAborted(bool sslFailure)
{
    const vz::KitSubsystems sub = subsystems();
    if (sslFailure)
    {
        // Copied out of sub so that the delayed lambda holds its own value; sub is gone by the
        // time it runs.
        auto screens = sub.screens;
        auto schedule = [screens]
        {
            platform::performAfterDelay(
                nullptr, [screens] { screens->showNotice("Check your date & time settings.", 2, 4, false); },
                3.0);
        };
        if (platform::RunLoop::isMainThread())
            schedule();
        else
            platform::performOnMainThread(schedule, false);
    }
    incrementNumberOfGameSessions();
    if (isUsingGameCenter())
    {
        sub.services->initializeGameCenter();
        return;
    }
    // A failure of which the cause is known says so (it was logged when it happened).
    if (auto failure = vz::takeLoginFailure())
    {
        sub.screens->showNotice(vz::loginFailureNotice(*failure), 2, 4, false);
        return;
    }
    // Id "7" with name "Ana" gives "Welcome back, Ana, you are OFFLINE"; id "0" or an empty name
    // gives the not-logged-in text.
    const std::string name = lastLoggedInUserName();
    if (lastLoggedInUserId() == "0" || name.empty())
        sub.screens->showNotice("Not Logged In To VadoZidor", 2, 4, false);
    else
        sub.screens->showNotice("Welcome back, " + name + ", you are OFFLINE", 2, 4, false);
}

// Takes the session offline for two causes only, a dropped connection or an unreachable server;
// any other error leaves it as it is.
void VadoZidor::connectionLostDuringSession(const std::optional<platform::Error>& error)
{
    auto failure = vz::loginFailureFor(error, 0, vz::serverURLSetting());
    if (!failure || (failure->cause != vz::LoginFailureCause::ConnectionDropped &&
                     failure->cause != vz::LoginFailureCause::ServerUnreachable))
        return;
    // A server that stopped answering in the middle of a session: its connection is gone.
    failure->cause = vz::LoginFailureCause::ConnectionDropped;
    // Holds a copy of the failure and looks up the instance again, because it may run on the main
    // thread after this method has returned.
    auto goOffline = [failure = *failure]
    {
        auto self = sharedInstance();
        if (!self)
            return;
        {
            // The flag is tested and lowered under one lock, so when three requests fail together,
            // the first to get here logs and shows the notice and the other two return.
            std::lock_guard lock(self->m_mutex);
            if (!self->mSuccessfullyBootstrapped)
                return;
            self->mSuccessfullyBootstrapped = false;
        }
        platform::log(vz::loginFailureLogLine(failure));
        const vz::KitSubsystems sub = subsystems();
        sub.screens->switchToOfflineDashboard();
        sub.screens->showNotice(vz::loginFailureNotice(failure), 2, 4, false);
    };
    if (platform::RunLoop::isMainThread())
        goOffline();
    else
        platform::performOnMainThread(goOffline, false);
}

// Shows one notice, for the first count that is not zero, in the order tested below. Three
// challenges and two invitations give "Hi Ana! You have 3 new challenges." and the invitations go
// unmentioned.
void VadoZidor::loginShowNotifications()
{
    const vz::KitSubsystems sub = subsystems();
    if (sub.screens->isShowingFullScreen())
        return;
    const std::string name = lastLoggedInUserName();
    // The plural only appends an "s", so each phrase passed in must form its plural that way; a
    // count of 1 ends in a plain full stop.
    auto line = [&](unsigned count, const char* what)
    { return "Hi " + name + "! You have " + std::to_string(count) + " " + what + (count > 1 ? "s." : "."); };
    std::string text;
    if (unsigned n = unviewedChallengesCount())
        text = line(n, "new challenge");
    else if (unsigned n = unreadInviteCount())
        text = line(n, "new invitation");
    else if (unsigned n = unreadInboxTotal())
        text = line(n, "unread conversation");
    else if (unsigned n = pendingFriendsCount())
        text = line(n, "pending friend");
    else
        text = "Welcome back, " + name;
    sub.screens->showNoticeWithImage(text, 2, 4, "VadoZidorLogoNotificationIcon.png", true);
}

// Counts the session both as online and in the total, whereas a failed login adds to the total
// only. Pending data and announcements are handled whether or not a notice was shown.
void VadoZidor::loginGameCenterCheck()
{
    incrementNumberOfOnlineGameSessions();
    incrementNumberOfGameSessions();
    if (!isUsingGameCenter() && isSuccessfullyBootstrapped())
        loginShowNotifications();
    const vz::KitSubsystems sub = subsystems();
    sub.services->offlineServiceSendPendingData(lastLoggedInUserId());
    sub.services->announcementsDownload();
}
