#pragma once
// The game's notification delegate: keeps unlocked-achievement notices off the screen and tells the
// player of them in an alert of its own instead.

#include "kit/core/VZDelegatesContainer.h"

#include <functional>
#include <string>

class SampleVZNotificationDelegate : public VZNotificationDelegate
{
public:
    // Shows an alert (title, message); called on the main thread. The default logs it.
    using AlertSink = std::function<void(const std::string& title, const std::string& message)>;
    explicit SampleVZNotificationDelegate(AlertSink alert = {});

    [[nodiscard]] bool respondsToSelector(Selector selector) const override;
    // Refuses exactly the unlocked-achievement notices (category 6, type 4).
    [[nodiscard]] bool isVadoZidorNotificationAllowed(const VZNotificationData& notice) override;
    // May be called on any thread that raises a notice; the alert is shown on the main thread.
    void handleDisallowedNotification(const VZNotificationData& notice) override;
    void notificationWillShow(const VZNotificationData& /*notice*/) override {}

private:
    AlertSink m_alert;
};
