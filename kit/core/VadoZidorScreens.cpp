// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The facade's delegates and screens: the game's delegates, the options read from the settings,
// the dashboard's orientation and appearance, the player's location, the badge and the
// upgrade-required message.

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

// --- Delegates, screens and utilities.

platform::Ref<VadoZidorDelegate> VadoZidor::getDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    // A launch delegate takes precedence over the one in the container for as long as it is set.
    // The result is a counted reference taken under the lock, so the caller can use the delegate
    // after the lock is released.
    if (self->mLaunchDelegate)
        return platform::Ref<VadoZidorDelegate>(self->mLaunchDelegate);
    return self->mDelegatesContainer ? self->mDelegatesContainer->vadoZidorDelegate : nullptr;
}

platform::Ref<VZNotificationDelegate> VadoZidor::getNotificationDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    // Null both before a container is set and when the container has no such delegate, so callers
    // check just once.
    return self->mDelegatesContainer ? self->mDelegatesContainer->notificationDelegate : nullptr;
}

platform::Ref<VZChallengeDelegate> VadoZidor::getChallengeDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mDelegatesContainer ? self->mDelegatesContainer->challengeDelegate : nullptr;
}

platform::Ref<VZBragDelegate> VadoZidor::getBragDelegate()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mDelegatesContainer ? self->mDelegatesContainer->bragDelegate : nullptr;
}

int VadoZidor::notificationPosition()
{
    auto self = sharedInstance();
    // Without an instance the answer is 1, a position that invertNotifications does not count as
    // inverted.
    if (!self)
        return 1;
    std::lock_guard lock(self->m_mutex);
    return self->mNotificationPosition;
}

bool VadoZidor::invertNotifications()
{
    if (!sharedInstance())
        return false;
    // Positions 0 and 2 are inverted, others such as 1 and 3 are not. The position is read through
    // its getter, which takes the lock itself, so none is held here.
    const int p = notificationPosition();
    return p == 0 || p == 2;
}

bool VadoZidor::allowUserGeneratedContent()
{
    auto self = sharedInstance();
    // With no instance, content is allowed; once there is one, both the game's setting and the
    // user's chat permission have to agree.
    if (!self)
        return true;
    bool disabled;
    {
        std::lock_guard lock(self->m_mutex);
        // Copied out so that the user's permission is looked up after the lock is released.
        disabled = self->mDisableUGC;
    }
    return !disabled && loggedInUserHasChatEnabled();
}

// Generates a getter for one flag, read under the lock. The third argument is the answer while
// there is no instance.
#define VZ_FIELD_GETTER(method, field, absent)                                                               \
    bool VadoZidor::method()                                                                                 \
    {                                                                                                        \
        auto self = sharedInstance();                                                                        \
        if (!self)                                                                                           \
            return absent;                                                                                   \
        std::lock_guard lock(self->m_mutex);                                                                 \
        return self->field;                                                                                  \
    }
VZ_FIELD_GETTER(isUsingGameCenter, mIsUsingGameCenter, false)
VZ_FIELD_GETTER(pushNotificationsEnabled, mPushNotificationsEnabled, false)
VZ_FIELD_GETTER(requireOnlineStatus, mRequireOnlineStatus, false)
VZ_FIELD_GETTER(disableLocationServices, mDisableLocationServices, false)
VZ_FIELD_GETTER(snapDashboardRotation, mSnapDashboardRotation, false)
VZ_FIELD_GETTER(areErrorScreensAllowed, mAllowErrorScreens, false)
VZ_FIELD_GETTER(dashboardVisible, mDashboardVisable, false)
#undef VZ_FIELD_GETTER

int VadoZidor::dashboardOrientation()
{
    auto self = sharedInstance();
    if (!self)
        return 1;
    std::lock_guard lock(self->m_mutex);
    return self->mDashboardOrientation;
}

void VadoZidor::setDashboardOrientation(int orientation)
{
    auto self = sharedInstance();
    if (!self)
        return;
    // Three outcomes for a change from 1 to 3: with the dashboard up on a large screen, the status
    // bar and the dashboard rotate and 3 is stored; with it up on a small screen, 1 stays; with it
    // down, 3 is only stored and used at the next appearance.
    int old;
    {
        std::lock_guard lock(self->m_mutex);
        old = self->mDashboardOrientation;
    }
    // Returning here spares the dashboard a rotation to the orientation it already has.
    if (old == orientation)
        return;
    const vz::KitSubsystems sub = subsystems();
    const bool fullScreen = sub.screens->isShowingFullScreen();
    // On a small screen the dashboard keeps its orientation while it is up, and so does the value.
    if (fullScreen && !isLargeScreen())
        return;
    if (fullScreen)
    {
        platform::Application::sharedApplication().setStatusBarOrientation(orientation, true);
        // Called without the lock, since the screens may ask for the orientation while rotating.
        // They would still be given the old value, because the new one is stored only afterwards.
        self->_rotateDashboardFromOrientation(old, orientation);
    }
    std::lock_guard lock(self->m_mutex);
    self->mDashboardOrientation = orientation;
}

bool VadoZidor::shouldAutorotateToInterfaceOrientation(int orientation, const std::vector<int>& supported)
{
    // While the dashboard covers a small screen the answer is no, even for a supported
    // orientation. Otherwise the list decides, and an empty list allows none.
    if (subsystems().screens->isShowingFullScreen() && !isLargeScreen())
        return false;
    return std::find(supported.begin(), supported.end(), orientation) != supported.end();
}

void VadoZidor::allowErrorScreens(bool allow)
{
    auto self = sharedInstance();
    if (!self)
        return;
    std::lock_guard lock(self->m_mutex);
    self->mAllowErrorScreens = allow;
}

void VadoZidor::setUserLocation(platform::Ref<platform::Object> location)
{
    if (auto self = sharedInstance())
    {
        std::lock_guard lock(self->m_mutex);
        // Replaces the former location; a null one clears it.
        self->mLocation = std::move(location);
    }
}

platform::Ref<platform::Object> VadoZidor::getUserLocation()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mLocation;
}

void VadoZidor::startLocationManagerIfAllowed()
{
    auto self = sharedInstance();
    const std::int64_t unit = userDistanceUnit();
    // A distance unit of 0 or 1 stops this before the location service is started, and so does a
    // missing approval.
    if (!self || unit == 0 || unit == 1 || !_hasUserApprovedDedir())
        return;
    // Started before the lock is taken, so other readers of the instance do not wait for the
    // service.
    auto location = subsystems().services->startLocation();
    std::lock_guard lock(self->m_mutex);
    self->mLocation = std::move(location);
}

void VadoZidor::updateApplicationBadge()
{
    // The badge is set to the present count of unviewed challenges, not increased, so calling this
    // repeatedly does no harm.
    platform::Application::sharedApplication().setApplicationIconBadgeNumber(unviewedChallengesCount());
}

bool VadoZidor::isLargeScreen()
{
    const platform::Rect bounds = platform::Screen::mainScreen()->bounds();
    // Judged by the right edge of the main screen's bounds: 320 counts as small, 768 as large. The
    // dashboard's rotation and status bar rules depend on this answer.
    return bounds.origin.x + bounds.size.width >= 768;
}

bool VadoZidor::isTargetAndSystemVersionThreeOh()
{
    return is3PointOhSystemVersion();
}

std::string VadoZidor::upgradeRequiredMessage(const std::string& errorMessage, const std::string& displayName)
{
    // Puts the name in place of each "%@" by plain search, so other percent signs in the server's
    // text are kept as they are. "Update %@ now" with the name "Chess" gives "Update Chess now".
    std::string out;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t at = errorMessage.find("%@", from);
        if (at == std::string::npos)
            break;
        out.append(errorMessage, from, at - from).append(displayName);
        // Steps over the two characters of the placeholder. The search goes on in the original
        // message, so a "%@" inside the name is not replaced again and cannot loop.
        from = at + 2;
    }
    // Adds what follows the last placeholder, or the whole message when there was none.
    out.append(errorMessage, from, std::string::npos);
    return out;
}

void VadoZidor::displayUpgradeRequiredErrorMessage(const std::string& replyXml)
{
    const vz::KitSubsystems sub = subsystems();
    if (!sub.screens->isShowingFullScreen())
        return;
    auto doc = VZXmlDocument::xmlDocumentWithString(replyXml);
    std::string message;
    // A reply that cannot be parsed, or one without this element, leaves the message empty; the
    // error screen is shown all the same.
    if (doc)
        message = doc->getElementValue("error_message").value_or("");
    sub.screens->showErrorMessage(upgradeRequiredMessage(message, applicationDisplayName().value_or("")),
                                  true);
}

void VadoZidor::dashboardWillAppear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    auto& app = platform::Application::sharedApplication();
    int orientation;
    {
        std::lock_guard lock(self->m_mutex);
        // Saved before the status bar is touched below, because dashboardWillDisappear puts these
        // values back. Saving later would record the dashboard's own state instead of the game's.
        self->mPreviousOrientation = app.statusBarOrientation();
        self->mPreviousStatusBarHidden = app.isStatusBarHidden();
        orientation = self->mDashboardOrientation;
    }
    // The dashboard covers a phone's whole screen; on a tablet the status bar stays.
    app.setStatusBarHidden(!isLargeScreen(), true);
    app.setStatusBarOrientation(orientation);
    // The memory held in reserve is given up for the dashboard, and taken again in
    // dashboardDidDisappear.
    releaseReservedMemory();
    // The delegate is asked for and called outside the lock, as getDelegate takes it and the game
    // may call the kit back. A method the delegate does not implement is skipped.
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardWillAppear))
        delegate->dashboardWillAppear();
}

void VadoZidor::dashboardDidAppear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    {
        std::lock_guard lock(self->m_mutex);
        // Set before the delegate is told, so a game that asks dashboardVisible() from its
        // callback gets true.
        self->mDashboardVisable = true;
    }
    dashboardLaunched();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardDidAppear))
        delegate->dashboardDidAppear();
}

void VadoZidor::dashboardWillDisappear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    auto& app = platform::Application::sharedApplication();
    int previousOrientation;
    bool previousHidden;
    {
        // Copies what dashboardWillAppear saved; the two calls have to come in pairs for the game
        // to get its own state back.
        std::lock_guard lock(self->m_mutex);
        previousOrientation = self->mPreviousOrientation;
        previousHidden = self->mPreviousStatusBarHidden;
    }
    // On a large screen only the hidden state is restored, and the status bar's orientation is
    // left alone.
    if (!isLargeScreen())
        app.setStatusBarOrientation(previousOrientation, true);
    app.setStatusBarHidden(previousHidden, true);
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardWillDisappear))
        delegate->dashboardWillDisappear();
}

platform::Ref<platform::Bundle> VadoZidor::getResourceBundle()
{
    // Found once per process: the first of the kit's resource bundles inside the main bundle that
    // opens, else the main bundle itself.
    static const platform::Ref<platform::Bundle> bundle = []
    {
        auto main = platform::Bundle::mainBundle();
        // The order is the preference: a universal bundle wins over one for a single device or
        // orientation. If the first two are missing and "VZResources_iPad" opens, that one is used
        // on a phone too, since the device is not consulted.
        for (const char* name : {"VZResources_Universal", "VZResources_iPhone_Universal", "VZResources_iPad",
                                 "VZResources_iPhone_Portrait", "VZResources_iPhone_Landscape"})
        {
            if (!main)
                break;
            // A bundle whose path exists but which does not open is passed over, and the next name
            // is tried.
            if (auto path = main->pathForResource(name, "bundle"))
                if (auto found = platform::Bundle::bundleWithPath(*path))
                    return found;
        }
        // With no main bundle this is null, and the null is kept for the rest of the process like
        // any other result.
        return main;
    }();
    return bundle;
}

void VadoZidor::dashboardDidDisappear()
{
    auto self = sharedInstance();
    if (!self)
        return;
    {
        std::lock_guard lock(self->m_mutex);
        // Cleared before the delegate is called, so dashboardVisible() already answers false in
        // its callback.
        self->mDashboardVisable = false;
    }
    dashboardClosed();
    // Takes back the reserve released in dashboardWillAppear, before the game's delegate hears
    // that the dashboard is gone.
    reserveMemory();
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::dashboardDidDisappear))
        delegate->dashboardDidDisappear();
}
