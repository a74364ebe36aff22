#pragma once
// The inbox's message lists: the player's subscriptions, kept to the conversations on one page and
// to the starred forum threads on the other, each storing how many of its rows hold unread posts
// as the kit's unread count; conversations open from their rows and are deleted from the row under
// an expanded one. Main thread.

#include "kit/services/VZConversationService.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>

class VZInboxController : public VZTableSequenceControllerHelper
{
public:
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

    [[nodiscard]] platform::ActionSheet* deleteSheet() const { return m_deleteSheet.get(); }
    std::optional<platform::IndexPath> actionIndexPath;

private:
    platform::Ref<platform::ActionSheet> m_deleteSheet;
};

class VZInboxIMConversationsController : public VZInboxController
{
public:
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

class VZInboxCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    platform::Ref<platform::Label> typeLabel, titleLabel, bodyPreviewLabel;
    VZPointer<VZBadgeView> unreadBadge;
    platform::Ref<platform::Button> expandButton;
    [[nodiscard]] const char* className() const override { return "VZInboxCell"; }
};

class VZInboxIMActionCell : public VZTableCellHelperActionCell
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    [[nodiscard]] platform::Button* deleteButton() const { return m_delete.get(); }
    [[nodiscard]] const char* className() const override { return "VZInboxIMActionCell"; }

private:
    platform::Ref<platform::Button> m_delete;
};
