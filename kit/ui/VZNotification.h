#pragma once
// The in-game notices: the dispatcher that decides whether a notice (VZNotificationData, shared by
// the whole kit) may be shown, asks the game's notification delegate (the facade's), picks the
// window and hands the notice to its view; and the notices of an unlocked achievement and a
// received challenge.

#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VZNotificationData.h"
#include "kit/kernel/VZSmartObject.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/services/VZChallenge.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>

namespace platform
{
class Window;
}

// An unlocked achievement's notice: "Achievement Unlocked!", category 6, type 4.
class VZUnlockedAchievementNotificationData : public VZNotificationData
{
public:
    // The achievement is a VZAchievement.
    static VZPointer<VZUnlockedAchievementNotificationData>
    dataWithAchievement(platform::Ref<platform::Object> achievement, double percentComplete);
    [[nodiscard]] const platform::Ref<platform::Object>& unlockedAchievement() const { return m_achievement; }
    [[nodiscard]] double percentComplete() const { return m_percentComplete; }

private:
    platform::Ref<platform::Object> m_achievement;
    double m_percentComplete = 0;
};

// A received challenge's notice: "New Challenge!", category 3, type 5.
class VZReceivedChallengeNotificationData : public VZNotificationData
{
public:
    static VZPointer<VZReceivedChallengeNotificationData>
    dataWithChallengeToUser(platform::Ref<VZChallengeToUser> challenge);
    [[nodiscard]] const platform::Ref<VZChallengeToUser>& receivedChallengeToUser() const
    {
        return m_challenge;
    }

private:
    platform::Ref<VZChallengeToUser> m_challenge;
};

// The status a notice is shown with: the file name of a small status icon, or none.
inline const std::string VZNotificationStatusSuccess;
inline const std::string VZNotificationStatusFailure = "VadoZidorStatusIconNotificationFailure.png";

class VZNotification
{
public:
    static VZNotification& sharedInstance();

    // Shows a plain notice now (dropped while the tabbed dashboard is open full screen).
    void showBackgroundNotice(const VZPointer<VZNotificationData>& notice, const std::string& status);
    // A notice that follows a request: the banner starts the loader and shows the outcome. A
    // refused notice (or no window) still sends the request, without a banner.
    void showBackgroundNoticeForLoader(const platform::Ref<OAuthAPIRequestLoader>& loader,
                                       const VZPointer<VZNotificationData>& notice);
    // The unlocked-achievement notice (shown over the dashboard too).
    void showAchievementNotice(platform::Ref<platform::Object> achievement, double percentComplete);
    // The received-challenge notice (shown over the dashboard too).
    void showChallengeNotice(platform::Ref<VZChallengeToUser> challengeToUser);
    // A notification pushed by the server (a VZServerNotification; anything else is ignored): the
    // delegate sees its text with the pending default notice's category and type (or 8 and 0);
    // shown, it replaces the pending default notice.
    void showServerNotification(platform::Ref<platform::Object> serverNotification);
    void setDefaultBackgroundNotice(VZPointer<VZNotificationData> notice, std::string status);
    // Shows the stored notice (by the plain path's rules), then clears it.
    void showDefaultNotice();
    void clearDefaultNotice();
    [[nodiscard]] const VZPointer<VZNotificationData>& defaultBackgroundNotice() const
    {
        return m_defaultNotice;
    }
    [[nodiscard]] const std::string& defaultStatus() const { return m_defaultStatus; }

    [[nodiscard]] bool allowNotice(VZNotificationData& notice) const;
    void onNotificationWillShow(VZNotificationData& notice) const;
    void handleDisallowedNotification(VZNotificationData& notice) const;

private:
    VZNotification() = default;
    // The shared rule of the notices that show at once: a refused one is handed to the delegate's
    // handleDisallowedNotification; an allowed one, when there is a window to show it in, is
    // announced with notificationWillShow. The window, or nullptr when nothing is to be shown.
    platform::Window* windowForNotice(VZNotificationData& notice) const;
    VZPointer<VZNotificationData> m_defaultNotice;
    std::string m_defaultStatus;
};
