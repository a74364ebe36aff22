#pragma once
// An instant-message conversation with one other player: the history read once, then the
// conversation's own poller on its posts at the chat interval, presence rows for the other player,
// the message box at the bottom, and the bubbles. Main thread.

#include "kit/core/VZPoller.h"
#include "kit/services/VZForumService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZTextFields.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <optional>
#include <string>

class VZConversationMessageBoxController : public VZFormControllerHelper,
                                           public VZExpandableSinglelineTextFieldDelegate
{
public:
    void loadView() override;
    std::string singularResourceName() override { return VZForumPost::kResourceName; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    std::string getFormSubmissionUrl() override;
    [[nodiscard]] std::string getLoadingScreenText() const override { return {}; }
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    bool canReceiveCallbacksNow() override { return true; }
    // The send button: an empty field only drops the keyboard; otherwise the message is sent.
    void send();
    // The field empties as the message leaves.
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override { m_unsent.clear(); }
    // A message that could not be sent goes back into the field, before anything typed since.
    void onPresentingErrorDialog() override;
    void multilineTextFieldDidResize(VZExpandableSinglelineTextField& field) override;

    [[nodiscard]] VZExpandableSinglelineTextField* messageField()
    {
        return (void)view(), m_messageField.get();
    }
    [[nodiscard]] platform::Button* sendButton() { return (void)view(), m_sendButton.get(); }
    std::optional<std::string> conversationId;
    std::string initialText;
    // Told when the field grows or shrinks.
    std::function<void(float grownBy)> onResize;

private:
    platform::Ref<VZExpandableSinglelineTextField> m_messageField;
    platform::Ref<platform::Button> m_sendButton;
    std::string m_unsent;
};

class VZConversationController : public VZTableSequenceControllerHelper,
                                 public VZCustomBottomView,
                                 public VZKeyboardAdjustment,
                                 public VZCustomLoader
{
public:
    // Opened by name from another area's page (a player's profile): "conversationId", and the
    // other player as "otherUserId" and "otherUserName".
    void customLoader(const platform::Dictionary& params) override;
    // How far a large screen moves the conversation up while the keyboard shows.
    float _keyboardAdjustment() override { return 85.0f; }
    // The keyboard comes up: the newest posts stay in view above it (and above the box).
    void keyboardWillShow(const platform::Notification& n);
    void keyboardWillHide(const platform::Notification& n);
    // Failures in a row of the page's own poller after which the conversation closes.
    static constexpr unsigned kFailedPollsBeforeClosing = 3;

    [[nodiscard]] static platform::Ref<VZConversationController>
    conversationWithId(const std::optional<std::string>& conversationId, platform::Ref<VZUser> user,
                       const std::string& initialText = {});
    void initWithConversationId(const std::optional<std::string>& conversationId, platform::Ref<VZUser> user,
                                const std::string& initialText);
    ~VZConversationController() override;

    // The largest id of the posts, read as signed 64-bit numbers (0 for none).
    [[nodiscard]] static std::int64_t largestPostId(const VZObjectList& objects);

    // ---- Table hooks
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    std::string getNoDataFoundMessage() override
    {
        return "Start the conversation by typing a message and sending it below!";
    }
    bool allowPagination() override { return false; }
    bool isNewContentShownAtBottom() override { return true; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string getNotificationToRefreshAfter() override { return VZForumPost::kDiscoveredNotification; }
    bool isNotificationResourceValid(const platform::Ref<platform::Object>& resource) override;
    bool shouldAlwaysRefreshWhenShown() override { return !hasCompletedInitialIndex; }
    void configureCell(platform::TableViewCell*, bool, bool, bool) override {}
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    platform::Ref<platform::View> getBottomView() override;

    // ---- Steps
    void _startedConversation(platform::Ref<VZPaginatedSeries> page);
    void _errorStartingConversation();
    void _initialIndexComplete(platform::Ref<VZPaginatedSeries> page, VZDelegateChained* nextCall);
    void _updateOnlineStatusWithUser(const platform::Ref<VZUser>& user, bool online);
    void _userDidChangePresence(const platform::Notification& notification);
    // Closes the conversation only after several failures in a row of this page's own poller.
    void _pollingFailed(const platform::Notification& notification);
    void _adjustTableOffsetY(float dy, bool animated);
    void setConversationId(const std::optional<std::string>& id);

    // ---- Controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    std::optional<std::string> conversationId;
    platform::Ref<VZUser> conversationUser;
    platform::Ref<VZConversationMessageBoxController> messageBox;
    platform::Ref<VZPoller> poller;
    bool hasCompletedInitialIndex = false;
    bool isKeyboardShown = false;

private:
    void observe();
    void stopObserving();
    std::vector<platform::NotificationCenter::Token> m_tokens;
};

class VZConversationCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void clickedAuthorProfileView();

    VZPointer<VZImageView> authorPictureView;
    platform::Ref<platform::Label> authorLabel, bodyLabel, dateLabel;
    platform::Ref<platform::View> greenBubbleView, greyBubbleView, arrowView;
    platform::View* bubbleView = nullptr; // the bubble in use (not retained)
    VZUser* author = nullptr;             // not retained; the post holds it
    [[nodiscard]] const char* className() const override { return "VZConversationCell"; }
};

class VZOnlineStatusCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] static std::string statusText(const VZOnlineStatus& status);

    platform::Ref<VZOnlineStatus> status;
    platform::Ref<platform::Label> label;
    [[nodiscard]] const char* className() const override { return "VZOnlineStatusCell"; }
};
