/*
 * Passes a social post on to a launcher or, when none is set, to the dashboard, and relays the
 * outcome to one delegate. The launcher and the custom link share one mutex, while the delegate is
 * an atomic pointer that is not owned.
 */
#include "kit/ui/VZSocialNotificationApi.h"

#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/ui/VZDashboard.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<VZSocialNotificationApiDelegate*> sharedDelegate{nullptr};

std::mutex& stateMutex()
{
    // A local static is built on first use, so callers do not depend on the initialisation order
    // of other files.
    static std::mutex m;
    return m;
}

std::string& storedUrl()
{
    static std::string url;
    return url;
}

vz::ui::SocialNotificationLauncher& launcher()
{
    static vz::ui::SocialNotificationLauncher l;
    return l;
}

} // namespace

void vz::ui::setSocialNotificationLauncher(SocialNotificationLauncher l)
{
    std::lock_guard lock(stateMutex());
    launcher() = std::move(l);
}

void VZSocialNotificationApi::sendWithPrepopulatedText(const std::string& text,
                                                       const std::string& originalMessage,
                                                       const std::string& imageName)
{
    // Both values are copied under the lock and used after it is released. The launcher may
    // therefore call setCustomUrl itself, which would otherwise block on this non-recursive mutex.
    vz::ui::SocialNotificationLauncher launch;
    std::string url;
    {
        std::lock_guard lock(stateMutex());
        launch = launcher();
        url = storedUrl();
    }
    if (launch)
        launch(text, originalMessage, imageName, url);
    else
        VZDashboard::launchDashboardWithSocialNotificationWithPrepopulatedText(text, originalMessage,
                                                                               imageName, url);
}

void VZSocialNotificationApi::setCustomUrl(const std::string& url)
{
    std::lock_guard lock(stateMutex());
    storedUrl() = url;
}

std::string VZSocialNotificationApi::customUrl()
{
    std::lock_guard lock(stateMutex());
    return storedUrl();
}

void VZSocialNotificationApi::setDelegate(VZSocialNotificationApiDelegate* delegate)
{
    sharedDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

void VZSocialNotificationApi::sendSuccess()
{
    // One load serves both the test and the call, so a change in between cannot turn the tested
    // pointer into null.
    if (auto* d = sharedDelegate.load())
        d->didSendSocialNotification();
}

void VZSocialNotificationApi::sendFailure()
{
    if (auto* d = sharedDelegate.load())
        d->didFailSendSocialNotification();
}
