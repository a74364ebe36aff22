#pragma once
// The in-game notices: the value that describes one (VZNotificationData, shared by the whole
// kit and handed to the game's notification delegate) and the dispatcher that decides whether a
// notice may be shown, asks the delegate, picks the window and hands the notice to its view.

#include "kit/kernel/VZSmartObject.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>

class VZNotificationData : public platform::Object
{
public:
    // Categories.
    static constexpr int kCategoryForeground = 1, kCategoryLogin = 2, kCategoryChallenge = 3,
                         kCategoryHighScore = 4, kCategoryLeaderboard = 5, kCategoryAchievement = 6,
                         kCategoryPresence = 8;
    // Types.
    static constexpr int kTypeNone = 0, kTypeSubmitted = 1, kTypeDownloaded = 2, kTypeError = 3,
                         kTypeDone = 4, kTypeNewItem = 5, kTypeUserOnline = 6, kTypeNewMessage = 8;

    static VZPointer<VZNotificationData> dataWithText(std::string text, int category, int type);
    static VZPointer<VZNotificationData> dataWithText(std::string text, int category)
    {
        return dataWithText(std::move(text), category, 0);
    }
    static VZPointer<VZNotificationData> foreGroundDataWithText(std::string text)
    {
        return dataWithText(std::move(text), 1, 0);
    }

    [[nodiscard]] const std::string& notificationText() const { return m_text; }
    void setNotificationText(std::string t) { m_text = std::move(t); }
    // A kit image's file name; empty for none.
    [[nodiscard]] const std::string& imageName() const { return m_imageName; }
    void setImageName(std::string n) { m_imageName = std::move(n); }
    [[nodiscard]] int notificationCategory() const { return m_category; }
    void setNotificationCategory(int c) { m_category = c; }
    [[nodiscard]] int notificationType() const { return m_type; }
    void setNotificationType(int t) { m_type = t; }
    [[nodiscard]] const platform::Ref<platform::Object>& notificationUserData() const { return m_userData; }
    void setNotificationUserData(platform::Ref<platform::Object> d) { m_userData = std::move(d); }

private:
    std::string m_text;
    std::string m_imageName;
    int m_category = 0;
    int m_type = 0;
    platform::Ref<platform::Object> m_userData;
};

// An unlocked achievement's notice: "Achievement Unlocked!", category 6, type 4.
class VZUnlockedAchievementNotificationData : public VZNotificationData
{
public:
    // The achievement is a resource that answers vz::ui::AchievementFacts.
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
    // The challenge is a resource that answers vz::ui::ChallengeFacts.
    static VZPointer<VZReceivedChallengeNotificationData>
    dataWithChallengeToUser(platform::Ref<platform::Object> challenge);
    [[nodiscard]] const platform::Ref<platform::Object>& receivedChallengeToUser() const
    {
        return m_challenge;
    }

private:
    platform::Ref<platform::Object> m_challenge;
};

// The status a notice is shown with: the file name of a small status icon, or none.
inline const std::string VZNotificationStatusSuccess;
inline const std::string VZNotificationStatusFailure = "VadoZidorStatusIconNotificationFailure.png";

// The game's notification delegate; every method is optional.
class VZNotificationDelegate
{
public:
    virtual ~VZNotificationDelegate() = default;
    // Nothing: the delegate does not answer (the notice is allowed).
    virtual std::optional<bool> isVadoZidorNotificationAllowed(VZNotificationData& notice)
    {
        return std::nullopt;
    }
    virtual void handleDisallowedNotification(VZNotificationData& notice) {}
    virtual void notificationWillShow(VZNotificationData& notice) {}
};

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
    void showChallengeNotice(platform::Ref<platform::Object> challengeToUser);
    // A notification pushed by the server (a resource that answers vz::ui::ServerNoticeFacts): the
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
    VZPointer<VZNotificationData> m_defaultNotice;
    std::string m_defaultStatus;
};
