/*
 * Turns one kind of kit notice away and shows its text through the game's alert function instead.
 * The refusal and the alert are separate calls, and the alert is queued for the main thread.
 */
#include "game/SampleVZNotificationDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

SampleVZNotificationDelegate::SampleVZNotificationDelegate(AlertSink alert) : m_alert(std::move(alert))
{
    // Tests the member, as the parameter has been moved from. Calling an empty std::function would
    // throw.
    if (!m_alert)
        m_alert = [](const std::string& title, const std::string& message)
        { platform::logf("brinedash: alert: %s: %s", title.c_str(), message.c_str()); };
}

bool SampleVZNotificationDelegate::respondsToSelector(Selector selector) const
{
    switch (selector)
    {
    case Selector::isVadoZidorNotificationAllowed:
    case Selector::handleDisallowedNotification:
    case Selector::notificationWillShow:
        return true;
    }
    return false;
}

bool SampleVZNotificationDelegate::isVadoZidorNotificationAllowed(const VZNotificationData& notice)
{
    return !(notice.notificationCategory() == 6 && notice.notificationType() == 4);
}

// The queued block holds its own copies of the alert function and the text, so neither this
// delegate nor the notice has to outlive the call.
void SampleVZNotificationDelegate::handleDisallowedNotification(const VZNotificationData& notice)
{
    // The notice may come from the kit's HTTP thread; alerts belong to the main thread.
    platform::performOnMainThread(
        [alert = m_alert, text = notice.notificationText()] { alert("Brinedash", text); }, false);
}
