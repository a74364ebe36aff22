#pragma once
// A player's report of another user for abuse in chat or the forums. The reporter keeps itself
// alive from the start of a report until it is finished: sent and answered, cancelled, or refused
// for want of a user or a screen. The confirmation sheet ("Are you sure you want to submit an abuse
// report?", "Cancel", "Yes, Report") is shown by the screens, which answer with the button index.

#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

// What a screen that asks for a report may show while it is sent.
class VZLoadingScreenHost
{
public:
    virtual ~VZLoadingScreenHost() = default;
    virtual void showLoadingScreen() {}
    virtual void hideLoadingScreen() {}
};

class VZAbuseReporter : public platform::Object, public VZCallbackable
{
public:
    enum Type : std::int32_t
    {
        kChat = 0,
        kForum = 1
    };
    static constexpr const char* kSheetTitle = "Are you sure you want to submit an abuse report?";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kReportTitle = "Yes, Report";

    static platform::Ref<VZAbuseReporter> reportAbuseByUser(const std::string& userId,
                                                            platform::Ref<platform::Object> controller);
    static platform::Ref<VZAbuseReporter>
    reportAbuseByUserForumThread(const std::string& userId, const std::string& threadId,
                                 platform::Ref<platform::Object> controller);
    static platform::Ref<VZAbuseReporter>
    reportAbuseByUserForumPost(const std::string& userId, const std::string& postId,
                               platform::Ref<platform::Object> controller);

    [[nodiscard]] bool initWithUserId(const std::string& userId, std::int32_t type,
                                      platform::Ref<platform::Object> controller);
    // Waits for the confirmation; without a user id or a screen it finishes at once, sending nothing.
    void report();
    // The sheet's answer: index 0 ("Yes, Report") sends the report (its request handle is
    // returned), any other finishes.
    platform::Ref<VZRequestHandle> actionSheetClickedButtonAtIndex(int index);

    [[nodiscard]] static const char* abuseTypeText(std::int32_t type);
    [[nodiscard]] std::int32_t abuseType() const noexcept { return m_abuseType; }
    [[nodiscard]] bool reported() const noexcept { return m_reported; }
    [[nodiscard]] bool isWaitingForConfirmation() const noexcept { return static_cast<bool>(m_self); }
    std::optional<std::string> flaggableId;
    std::optional<std::string> flaggableType;

    bool canReceiveCallbacksNow() override { return true; }
    void _finished(platform::Object*);

private:
    void finish();
    std::int32_t m_abuseType = kChat;
    bool m_reported = false;
    std::string m_userId;
    platform::Ref<platform::Object> m_viewController;
    platform::Ref<VZAbuseReporter> m_self; // held from report() to finish()
};
