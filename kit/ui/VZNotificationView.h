#pragma once
// The notice banner: a strip at most 480 points wide that slides in at one of the four corner
// positions (0.25 s), stays (2.0 s for plain notices), slides out (0.5 s) and removes itself. It
// copes with a landscape dashboard in a portrait-shaped window (it then turns itself) and with
// the dashboard upside down.
//
// Each kind of banner is laid out by its interface file ("NotificationView",
// "AchievementNotificationView", ...; the tablet's under the loader's large-screen name), which
// connects the outlets below. When the file is missing, damaged or leaves an outlet unconnected, a
// log line says so and the banner is laid out in code, so the notice still shows its text.

#include "kit/kernel/VZDelegate.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/services/VZChallenge.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZNibLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{
class Window;
}

namespace vz::ui
{
// Registers the banner classes (and VZImageView) under their interface-file names. Idempotent.
void registerNotificationViewClasses();
} // namespace vz::ui

class VZNotificationView : public platform::View,
                           public VZCallbackable,
                           public platform::AnimationDelegate,
                           public VZNibParticipant
{
public:
    static constexpr float kMaxWidth = 480;
    static constexpr double kSlideIn = 0.25, kSlideOut = 0.5, kPlainDuration = 2.0;

    // Builds, configures and shows a plain notice on the main run loop's next pass.
    static void showNotificationWithText(const std::string& text, const std::string& imageName,
                                         const std::string& status, platform::Window* view);
    // A notice that follows a request: the view starts the loader and slides in with the outcome
    // (the failure icon, or none) when the request ends; then the loader's own callback runs.
    static void showNotificationWithRequest(platform::Ref<OAuthAPIRequestLoader> loader,
                                            const std::string& text, platform::Window* view);
    // The banner as its interface file gives it (the code's layout when the file is unusable).
    static VZPointer<VZNotificationView> loadNotificationView();
    // The logical name of the class's interface file.
    static const char* notificationViewName() { return "NotificationView"; }

    bool setOutlet(const std::string& name, platform::Object* object) override;
    // The outlets unconnected or not in the banner's own tree, comma-separated ("" when none).
    [[nodiscard]] virtual std::string missingOutlets() const;

    bool canReceiveCallbacksNow() override { return true; }

    void configureWithText(const std::string& text, const std::string& imageName, const std::string& status,
                           platform::View* view);

    void configureWithRequest(OAuthAPIRequestLoader& loader, const std::string& text, platform::View* view);

    // --- placement ---
    struct Placement
    {
        platform::Rect frame;
        platform::AffineTransform transform;
        float nudge = 0;
        bool rotatedInternally = false;
    };
    // For a window of bounds `window`, a banner h high, a status bar frame of that size (zero
    // when hidden), dashboard orientation o (1–4), position p (0–3), on a large screen or not;
    // `current` is the banner's transform before.
    [[nodiscard]] static Placement placementFor(platform::Size window, float h, platform::Size statusBar,
                                                int o, int p, bool large,
                                                const platform::AffineTransform& current);
    [[nodiscard]] static bool isParentViewRotatedInternally(platform::Size window, int o);
    // Where the banner waits off screen, from its position on screen.
    [[nodiscard]] static platform::Point offScreenPosition(platform::Point onScreen, float h,
                                                           bool rotatedInternally, int o, int p);
    [[nodiscard]] static std::string backgroundImageName(int p, bool large);

    [[nodiscard]] bool isPresenting() const { return m_presenting; }
    [[nodiscard]] platform::Label* notice() const { return m_notice.get(); }
    [[nodiscard]] VZImageView* statusIndicator() const { return m_statusIndicator.get(); }
    [[nodiscard]] VZImageView* backgroundImage() const { return m_backgroundImage.get(); }
    [[nodiscard]] VZImageView* notificationImage() const { return m_notificationImage.get(); }
    [[nodiscard]] platform::View* viewToMove() const { return m_viewToMove.get(); }
    [[nodiscard]] const char* className() const override { return "VZNotificationView"; }

    void animationDidStop(platform::Animation& animation, bool finished) override;

    // Lays the banner out in code, as its interface file would (44 high, or 60 on a large screen).
    virtual void buildContent(float width, float height, bool large);

protected:
    // The outlet is connected to a view inside the banner.
    [[nodiscard]] bool inBanner(const platform::View* outlet) const;
    void requestSucceeded(OAuthAPIRequestLoader* loader, VZDelegateChained* next);
    void requestFailed(OAuthAPIRequestLoader* loader, VZDelegateChained* next);
    void setupDefaultImages();
    void setPresentationView(platform::View* view);
    void buildViewWithText(const std::string& text);
    void makeStatusIconActiveAndDismiss(const std::string& status);
    void presentForDuration(double seconds);
    void dismiss();
    void calcFrameAndTransform();
    void animateFromPosition(platform::Point from, platform::Point to, double seconds,
                             bool removeOnCompletion, platform::FillMode fillMode);
    // One ease-out animation of the layer's key path, with the banner as its delegate.
    void animateKeypath(const char* keyPath, float from, float to, double seconds, bool removeOnCompletion,
                        platform::FillMode fillMode);
    // Where the banner waits off screen for the layer position `at`, as it is placed now.
    [[nodiscard]] platform::Point calcOffScreenPosition(platform::Point at) const;

    VZPointer<platform::Label> m_notice;
    VZPointer<VZImageView> m_statusIndicator, m_backgroundImage, m_notificationImage;
    VZPointer<platform::View> m_viewToMove;
    bool m_parentViewIsRotatedInternally = false;
    bool m_presenting = false;
    bool m_dismissing = false;
    double m_notificationDuration = 0;
    platform::Ref<platform::View> m_presentationView;
};

class VZUnlockedAchievementNotificationData;

// The unlocked-achievement banner: the achievement's title, its value (gamer score at 100 %, else
// the percentage) with an icon, and its picture (from the bundle, or downloaded first); it stays
// 4.0 s.
class VZAchievementNotificationView : public VZNotificationView
{
public:
    static constexpr double kDuration = 4.0;
    static void showAchievementNotice(VZPointer<VZUnlockedAchievementNotificationData> notice,
                                      platform::Window* view);
    static VZPointer<VZAchievementNotificationView> loadAchievementNotificationView();
    static const char* notificationViewName() { return "AchievementNotificationView"; }
    bool setOutlet(const std::string& name, platform::Object* object) override;
    [[nodiscard]] std::string missingOutlets() const override;
    void buildContent(float width, float height, bool large) override;
    void configureWithNotificationData(const VZUnlockedAchievementNotificationData& notice,
                                       platform::View* view);
    [[nodiscard]] platform::Label* achievementValueText() const { return m_valueText.get(); }
    [[nodiscard]] const platform::Ref<platform::Object>& achievement() const { return m_achievement; }
    [[nodiscard]] const char* className() const override { return "VZAchievementNotificationView"; }

private:
    void iconFinishedDownloading();
    VZPointer<platform::Label> m_valueText;
    platform::Ref<platform::Object> m_achievement;
};

class VZReceivedChallengeNotificationData;
class VZServerNotification;

// The received-challenge banner: the challenge's icon (downloaded first when it has one), the
// challenger's picture and "NAME has challenged you!"; it stays 4.0 s.
class VZChallengeNotificationView : public VZNotificationView
{
public:
    static constexpr double kDuration = 4.0;
    static void showChallengeNotice(VZPointer<VZReceivedChallengeNotificationData> notice,
                                    platform::Window* view);
    static VZPointer<VZChallengeNotificationView> loadChallengeNotificationView();
    static const char* notificationViewName() { return "ChallengeNotificationView"; }
    bool setOutlet(const std::string& name, platform::Object* object) override;
    [[nodiscard]] std::string missingOutlets() const override;
    void buildContent(float width, float height, bool large) override;
    void configureWithNotificationData(const VZReceivedChallengeNotificationData& notice,
                                       platform::View* view);
    [[nodiscard]] VZImageView* challengeIcon() const { return m_notificationImage.get(); }
    [[nodiscard]] VZImageView* challengerProfileImage() const { return m_challengerProfileImage.get(); }
    [[nodiscard]] platform::Label* challengerText() const { return m_challengerText.get(); }
    [[nodiscard]] const platform::Ref<VZChallengeToUser>& challengeToUser() const { return m_challenge; }
    [[nodiscard]] const char* className() const override { return "VZChallengeNotificationView"; }

private:
    void iconFinishedDownloading();
    VZPointer<VZImageView> m_challengerProfileImage;
    VZPointer<platform::Label> m_challengerText;
    platform::Ref<VZChallengeToUser> m_challenge;
};

// The banner of a notification pushed by the server: its pictures (bundle defaults, downloads
// waited for), one or two lines of text and an optional score; it stays 4.0 s. Showing one clears
// the pending default notice.
class VZServerNotificationView : public VZNotificationView
{
public:
    static constexpr double kDuration = 4.0;
    // Nothing for an empty notification.
    static void showServerNotification(platform::Ref<platform::Object> serverNotification,
                                       platform::Window* view);
    static VZPointer<VZServerNotificationView> loadServerNotificationView();
    static const char* notificationViewName() { return "ServerNotificationView"; }
    bool setOutlet(const std::string& name, platform::Object* object) override;
    [[nodiscard]] std::string missingOutlets() const override;
    void buildContent(float width, float height, bool large) override;
    void awakeFromNib() override;
    void configureServerNotification(const platform::Object& serverNotification, platform::View* view);

    [[nodiscard]] VZImageView* icon() const { return m_notificationImage.get(); }
    [[nodiscard]] platform::Label* twoLineTopLabel() const { return m_top.get(); }
    [[nodiscard]] platform::Label* twoLineBottomLabel() const { return m_bottom.get(); }
    [[nodiscard]] platform::Label* numberLabel() const { return m_number.get(); }
    [[nodiscard]] platform::ImageView* smallDedirIconForNumber() const { return m_smallDedirIcon.get(); }
    [[nodiscard]] int downloadsNeeded() const { return m_downloadsNeeded; }
    [[nodiscard]] int downloadsDone() const { return m_downloadsDone; }
    [[nodiscard]] const char* className() const override { return "VZServerNotificationView"; }

private:
    void setImageViewImage(VZImageView& view, const std::string& fallback, const std::string& defaultName,
                           const std::string& url);
    void imageFinishedDownloading();
    // The steps of configureServerNotification: the three pictures, the text lines, the score.
    void loadImagesWithNotification(const VZServerNotification& notification);
    void updateText(const VZServerNotification& notification);
    void updateNumber(const VZServerNotification& notification);
    VZPointer<platform::Label> m_top, m_bottom, m_number;
    VZPointer<platform::ImageView> m_smallDedirIcon;
    bool m_settingUpView = false;
    int m_downloadsNeeded = 0, m_downloadsDone = 0;
};

// The dashboard's one-line strip (built in code; no kit code shows it yet): a stretched background
// 21 points high across the screen (its height in landscape), the text and a disclosure arrow
// centred together.
class VZDashboardNotificationView : public platform::View
{
public:
    static VZPointer<VZDashboardNotificationView> notificationWithText(const std::string& text);
    [[nodiscard]] bool initWithText(const std::string& text);
    [[nodiscard]] platform::Label* label() const { return m_label.get(); }
    [[nodiscard]] platform::ImageView* arrow() const { return m_arrow.get(); }
    [[nodiscard]] platform::ImageView* background() const { return m_background.get(); }
    [[nodiscard]] const char* className() const override { return "VZDashboardNotificationView"; }

private:
    VZPointer<platform::Label> m_label;
    VZPointer<platform::ImageView> m_arrow, m_background;
};
