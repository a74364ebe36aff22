/*
 * Decides whether an in-game notice may appear and hands the permitted ones to the banner views.
 * Notices that show at once pass through windowForNotice, which asks the delegate, reports a
 * refusal, and otherwise finds a window and announces the notice; a null window ends the call. A
 * notice tied to a request makes the same checks in its own method, because the request has to go
 * out with or without a banner. The shared instance also holds one default notice and its status
 * until they are shown, replaced or cleared, and a server notification borrows that notice's
 * category and type.
 */
#include "kit/ui/VZNotification.h"

#include "kit/core/VZServerNotification.h"
#include "kit/ui/VZNotificationView.h"
#include "kit/ui/VZUIContext.h"

VZPointer<VZUnlockedAchievementNotificationData>
VZUnlockedAchievementNotificationData::dataWithAchievement(platform::Ref<platform::Object> achievement,
                                                           double percent)
{
    auto d = platform::make<VZUnlockedAchievementNotificationData>();
    d->setNotificationText("Achievement Unlocked!");
    d->setNotificationCategory(kCategoryAchievement);
    d->setNotificationType(kTypeDone);
    d->m_achievement = std::move(achievement);
    d->m_percentComplete = percent;
    return d;
}

VZPointer<VZReceivedChallengeNotificationData>
VZReceivedChallengeNotificationData::dataWithChallengeToUser(platform::Ref<VZChallengeToUser> challenge)
{
    auto d = platform::make<VZReceivedChallengeNotificationData>();
    d->setNotificationText("New Challenge!");
    d->setNotificationCategory(kCategoryChallenge);
    d->setNotificationType(kTypeNewItem);
    d->m_challenge = std::move(challenge);
    return d;
}

VZNotification& VZNotification::sharedInstance()
{
    static VZNotification* instance = new VZNotification; // lives for the process
    return *instance;
}

bool VZNotification::allowNotice(VZNotificationData& notice) const
{
    // Tested before the delegate is fetched, so a disabled kit refuses a notice without asking the
    // game.
    if (vz::ui::isDisabled())
        return false;
    platform::Ref<VZNotificationDelegate> d = vz::ui::notificationDelegate();
    if (d && d->respondsToSelector(VZNotificationDelegate::Selector::isVadoZidorNotificationAllowed))
        return d->isVadoZidorNotificationAllowed(notice);
    // No delegate, or one that does not answer this selector, counts as consent.
    return true;
}

void VZNotification::onNotificationWillShow(VZNotificationData& notice) const
{
    platform::Ref<VZNotificationDelegate> d = vz::ui::notificationDelegate();
    if (d && d->respondsToSelector(VZNotificationDelegate::Selector::notificationWillShow))
        d->notificationWillShow(notice);
}

void VZNotification::handleDisallowedNotification(VZNotificationData& notice) const
{
    platform::Ref<VZNotificationDelegate> d = vz::ui::notificationDelegate();
    if (d && d->respondsToSelector(VZNotificationDelegate::Selector::handleDisallowedNotification))
        d->handleDisallowedNotification(notice);
}

platform::Window* VZNotification::windowForNotice(VZNotificationData& notice) const
{
    if (!allowNotice(notice))
    {
        handleDisallowedNotification(notice);
        return nullptr;
    }
    platform::Window* window = vz::ui::topApplicationWindow();
    // Announced only with a window in hand; an allowed notice that has nowhere to appear is
    // dropped without a word to the delegate.
    if (window)
        onNotificationWillShow(notice);
    return window;
}

void VZNotification::showBackgroundNotice(const VZPointer<VZNotificationData>& notice,
                                          const std::string& status)
{
    // This test stands ahead of windowForNotice, so a notice dropped for the open dashboard
    // reaches neither the refusal callback nor the announcement.
    if (!notice || vz::ui::isDashboardHubOpen())
        return;
    platform::Window* window = windowForNotice(*notice);
    if (!window)
        return;
    VZNotificationView::showNotificationWithText(notice->notificationText(), notice->imageName(), status,
                                                 window);
}

void VZNotification::showBackgroundNoticeForLoader(const platform::Ref<OAuthAPIRequestLoader>& loader,
                                                   const VZPointer<VZNotificationData>& notice)
{
    if (!loader)
        return;
    // The null test comes first because allowNotice needs a notice to refer to.
    if (!notice || !allowNotice(*notice))
    {
        loader->loadSynchronously(false);
        if (notice)
            handleDisallowedNotification(*notice);
        return;
    }
    platform::Window* window = vz::ui::topApplicationWindow();
    if (!window)
    {
        loader->loadSynchronously(false);
        return;
    }
    onNotificationWillShow(*notice);
    // The loader has not been started on this path: the banner starts it once its own handlers are
    // attached, and a start here as well would send the request twice.
    VZNotificationView::showNotificationWithRequest(loader, notice->notificationText(), window);
}

void VZNotification::showAchievementNotice(platform::Ref<platform::Object> achievement,
                                           double percentComplete)
{
    auto notice =
        VZUnlockedAchievementNotificationData::dataWithAchievement(std::move(achievement), percentComplete);
    platform::Window* window = windowForNotice(*notice);
    if (!window)
        return;
    VZAchievementNotificationView::showAchievementNotice(notice, window);
}

void VZNotification::showChallengeNotice(platform::Ref<VZChallengeToUser> challengeToUser)
{
    auto notice = VZReceivedChallengeNotificationData::dataWithChallengeToUser(std::move(challengeToUser));
    platform::Window* window = windowForNotice(*notice);
    if (!window)
        return;
    VZChallengeNotificationView::showChallengeNotice(notice, window);
}

void VZNotification::showServerNotification(platform::Ref<platform::Object> serverNotification)
{
    // A null argument and an object of another class both give nullptr here.
    const auto* facts = dynamic_cast<const VZServerNotification*>(serverNotification.get());
    if (!facts)
        return;
    auto notice = VZNotificationData::dataWithText(facts->text(), VZNotificationData::kCategoryPresence, 0);
    // The pending notice lends its category and type; its text and status are not used.
    if (m_defaultNotice)
    {
        notice->setNotificationCategory(m_defaultNotice->notificationCategory());
        notice->setNotificationType(m_defaultNotice->notificationType());
    }
    platform::Window* window = windowForNotice(*notice);
    if (!window)
        return;
    // The view clears the pending default notice, so a refusal or a missing window above leaves
    // that notice stored.
    VZServerNotificationView::showServerNotification(std::move(serverNotification), window);
}

void VZNotification::setDefaultBackgroundNotice(VZPointer<VZNotificationData> notice, std::string status)
{
    m_defaultNotice = std::move(notice);
    m_defaultStatus = std::move(status);
}

void VZNotification::showDefaultNotice()
{
    // Taken out and cleared before showing, because the delegate's callbacks run inside
    // showBackgroundNotice: a new default notice set there survives, and this one cannot be shown
    // twice.
    VZPointer<VZNotificationData> notice = std::move(m_defaultNotice);
    std::string status = std::move(m_defaultStatus);
    clearDefaultNotice();
    if (notice)
        showBackgroundNotice(notice, status);
}

void VZNotification::clearDefaultNotice()
{
    // Needed after showDefaultNotice's moves too, since a moved-from string may hold any value.
    m_defaultNotice = {};
    m_defaultStatus.clear();
}
