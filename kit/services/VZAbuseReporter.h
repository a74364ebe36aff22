#pragma once
// A player's report of another user for abuse in chat or the forums. The reporter keeps itself
// alive from the start of a report until it is finished: sent and answered, cancelled, or refused
// for want of a user or a screen. It asks first with a sheet over the kit's root screen ("Are you
// sure you want to submit an abuse report?", "Cancel", "Yes, Report") and acts on the answer.

#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZLoadingScreenHost.h"
#include "platform/foundation/Object.h"
#include "platform/ui/AlertView.h"

#include <cstdint>
#include <optional>
#include <string>

class VZAbuseReporter : public platform::Object, public VZCallbackable, public platform::AlertDelegate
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
    // Shows the confirmation sheet and waits for its answer; without a user id or a screen it
    // finishes at once, sending nothing.
    void report();
    // The confirmation sheet while it is shown (empty before and after).
    [[nodiscard]] platform::ActionSheet* confirmationSheet() const { return m_sheet.get(); }
    void clickedButtonAtIndex(platform::AlertBase& sheet, int index) override;
    void alertCancelled(platform::AlertBase& sheet) override;
    void didDismissWithButtonIndex(platform::AlertBase& sheet, int index) override;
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
    void closeSheet(int answeredIndex);
    std::int32_t m_abuseType = kChat;
    bool m_reported = false;
    std::string m_userId;
    platform::Ref<platform::Object> m_viewController;
    platform::Ref<VZAbuseReporter> m_self; // held from report() to finish()
    platform::Ref<platform::ActionSheet> m_sheet;
};
