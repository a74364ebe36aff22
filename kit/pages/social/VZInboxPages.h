#pragma once
// The inbox: a top page of three rows with unread badges (invitations, conversations, starred
// threads), and its message lists: the player's subscriptions, kept to the conversations on one page
// and to the starred forum threads on the other, each storing how many of its rows hold unread posts
// as the kit's unread count; conversations open from their rows, are deleted from the row under an
// expanded one and are started with a friend picked from the compose button. Main thread.

#include "kit/pages/common/VZIconBadgeCell.h"
#include "kit/services/VZConversationService.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One row of the inbox's top page: an icon, a title, an unread badge and the page the row opens.
class VZInboxTopLevelCell : public vz::pages::VZIconBadgeCell
{
public:
    std::function<platform::Ref<platform::ViewController>()> createControllerSelector;
    [[nodiscard]] const char* className() const override { return "VZInboxTopLevelCell"; }
};

class VZInboxTopLevelController : public VZTableStaticControllerHelper
{
public:
    // The rows in their order; the unread-count notifications name them by these.
    enum Row : int
    {
        kInvitationsRow = 0,
        kConversationsRow = 1,
        kStarredThreadsRow = 2
    };
    ~VZInboxTopLevelController() override;
    void viewDidLoad() override;
    std::optional<SectionList> buildTableSectionDescriptions() override;
    void createCell(const std::string& title, const std::string& iconName, unsigned badgeValue,
                    std::function<platform::Ref<platform::ViewController>()> createSelector);
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    // An unread count changed: the badge of its row follows.
    void _somethingHappened(const platform::Notification& notification);

    [[nodiscard]] const std::vector<platform::Ref<VZInboxTopLevelCell>>& rows() const { return m_rows; }

private:
    std::vector<platform::Ref<VZInboxTopLevelCell>> m_rows;
    bool m_observing = false;
};

class VZInboxController : public VZTableSequenceControllerHelper, public VZFriendPickerDelegate
{
public:
    // An inbox page that starts a conversation with user when it comes on screen.
    [[nodiscard]] static platform::Ref<VZInboxController>
    initAndBeginConversationWith(platform::Ref<VZUser> user);
    void beginConversationWith(platform::Ref<VZUser> user) { pendingConversationUser = std::move(user); }

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    bool allowPagination() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string getNoDataFoundMessage() override { return "Your inbox is empty."; }
    std::optional<std::string> getTableHeaderViewName() override { return std::nullopt; }
    std::optional<std::string> actionCellClassName() override { return "InboxAction"; }
    // While a conversation is being started the list waits for it.
    bool autoLoadData() override { return !pendingConversationUser; }
    void viewDidAppear(bool animated) override;

    // Which subscriptions the page lists (all of them here).
    [[nodiscard]] virtual bool keepsSubscription(const VZSubscription&) const { return true; }
    // Stores the number of listed subscriptions with unread posts (nothing here).
    virtual void storeUnreadCount(unsigned) {}

    // Drops the subscriptions the page does not list, before the rows are made.
    void onBeforeResourcesProcessed(const platform::Ref<VZPaginatedSeries>& series) override;
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    // Tag 1 (delete) of an expanded conversation's row asks for confirmation.
    void actionPressedForTag(int tag, const platform::IndexPath& indexPath) override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;
    void deletionWasSuccessful() { reloadDataFromServer(); }
    void _deletionFailed() {}

    // ---- Starting a conversation
    // The compose button: the friend picker chooses whom to write to.
    void _newMessagePressed();
    void pickerFinishedWithSelectedUser(const platform::Ref<VZUser>& user) override;
    void pickerCancelled() override;
    platform::BarButtonItem* rightBarButtonItem() override { return composeButton.get(); }
    void _conversationStarted(platform::Ref<VZPaginatedSeries> page);
    void _conversationError();

    [[nodiscard]] platform::ActionSheet* deleteSheet() const { return m_deleteSheet.get(); }
    std::optional<platform::IndexPath> actionIndexPath;
    platform::Ref<VZUser> pendingConversationUser;
    // Set on the conversations page only.
    platform::Ref<platform::BarButtonItem> composeButton;

private:
    void startPendingConversation();
    platform::Ref<platform::ActionSheet> m_deleteSheet;
};

class VZInboxIMConversationsController : public VZInboxController
{
public:
    // Puts the compose button on the right of the navigation bar.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool keepsSubscription(const VZSubscription& s) const override { return s.isConversation(); }
    void storeUnreadCount(unsigned count) override;
    std::string getNoDataFoundMessage() override
    {
        return "You don't have any active IM conversations. Send a message to a friend by pressing the "
               "compose button.";
    }
};

class VZInboxSubscribedForumThreadsController : public VZInboxController
{
public:
    void viewWillAppear(bool animated) override;
    bool keepsSubscription(const VZSubscription& s) const override { return s.isForumThread(); }
    void storeUnreadCount(unsigned count) override;
    std::string getNoDataFoundMessage() override { return "You haven't starred any forum threads."; }
};

// One subscription: a forum thread (its lock icon, no expansion) or a conversation (the other
// player's picture and an arrow that expands the row into its action row). The title and the body
// preview take the lines their texts need up to their limits; the row is at least 54 points high.
class VZInboxCell : public VZTableCellHelper
{
public:
    static constexpr float kMinimumHeight = 54.0f;
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void layoutSubviews() override;
    // The arrow's action: at most one visible row is expanded, so another expanded row collapses.
    void toggleExpansion();
    // The arrow points up while the row is expanded, down otherwise.
    void fixupExpandIcon();

    platform::Ref<platform::Label> typeLabel, titleLabel, bodyPreviewLabel;
    platform::Ref<platform::ImageView> iconView;
    VZPointer<VZImageView> profilePictureView;
    VZPointer<VZBadgeView> unreadBadge;
    platform::Ref<platform::Button> expandButton;
    // Each label's laid-out height times its lines (at least one): the most its text may take.
    float cachedTitleMaxHeight = 0, cachedBodyMaxHeight = 0;
    [[nodiscard]] const char* className() const override { return "VZInboxCell"; }

private:
    float m_iconHeight = 0;
};

class VZInboxIMActionCell : public VZTableCellHelperActionCell
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    [[nodiscard]] platform::Button* deleteButton() const { return m_delete.get(); }
    // The action row's background, behind everything else in the cell, stretched to it.
    platform::Ref<platform::ImageView> inlayView;
    [[nodiscard]] const char* className() const override { return "VZInboxIMActionCell"; }

private:
    platform::Ref<platform::Button> m_delete;
};
