#pragma once
// The game's entry for posting a message about itself to the player's social networks: it opens
// the dashboard on the posting screen with the text, the original message, the image and the
// game's custom link. The posting screen reports the outcome through sendSuccess / sendFailure,
// which the class passes on to its one delegate. There are no instances.

#include <functional>
#include <string>

class VZSocialNotificationApiDelegate
{
public:
    virtual ~VZSocialNotificationApiDelegate() = default;
    virtual void didSendSocialNotification() {}
    virtual void didFailSendSocialNotification() {}
};

class VZSocialNotificationApi
{
public:
    static constexpr const char* kModule = "VZSocialNotificationApi";

    VZSocialNotificationApi() = delete;

    // Opens the dashboard's posting screen; the link is the stored custom URL (empty when none).
    static void sendWithPrepopulatedText(const std::string& text, const std::string& originalMessage,
                                         const std::string& imageName);
    // Replaces the link every later post carries.
    static void setCustomUrl(const std::string& url);
    [[nodiscard]] static std::string customUrl();

    // Not retained. Clearing it drops the module's request handles without cancelling them.
    static void setDelegate(VZSocialNotificationApiDelegate* delegate);
    // The posting screen's outcome, passed on to the delegate when there is one.
    static void sendSuccess();
    static void sendFailure();

    [[nodiscard]] static bool canReceiveCallbacksNow() { return true; }
};

namespace vz::ui
{
// How the posting screen is opened: the dashboard's entry unless a test replaces it (an empty
// function restores the dashboard's).
using SocialNotificationLauncher =
    std::function<void(const std::string& text, const std::string& message, const std::string& imageName,
                       const std::string& linkedUrl)>;
void setSocialNotificationLauncher(SocialNotificationLauncher launcher);
} // namespace vz::ui
