#include "kit/pages/social/VZInboxPages.h"

#include "kit/core/VadoZidor.h"
#include "kit/pages/social/VZConversationPages.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

using platform::Ref;

// ---- The lists

Ref<VZService> VZInboxController::getService()
{
    return VZSubscriptionService::sharedInstance();
}

void VZInboxController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZSubscription::resourceClassRecord(), "Inbox");
}

void VZInboxController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZInboxController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                              const VZDelegate& onFailure)
{
    VZSubscriptionService::getSubscriptionsPage(page, onSuccess, onFailure);
}

void VZInboxController::onBeforeResourcesProcessed(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onBeforeResourcesProcessed(series);
    if (!series)
        return;
    VZObjectList kept;
    for (const auto& o : series->objects())
    {
        auto subscription = platform::ref_cast<VZSubscription>(o);
        if (!subscription || keepsSubscription(*subscription))
            kept.push_back(o);
    }
    auto header = series->header();
    series->setObjects(std::move(kept));
    series->setHeader(header);
}

void VZInboxController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    unsigned unread = 0;
    if (series)
        for (const auto& o : series->objects())
            if (auto subscription = platform::ref_cast<VZSubscription>(o);
                subscription && subscription->unreadCount() > 0)
                ++unread;
    storeUnreadCount(unread);
}

void VZInboxController::onCellWasClicked(const Ref<platform::Object>& resource,
                                         const platform::IndexPath& path)
{
    if (cellTypeAtIndexPath(path) != vz::TableSectionRows::kItemRow)
        return;
    auto subscription = platform::ref_cast<VZSubscription>(resource);
    platform::NavigationController* nav = navigationController();
    if (!subscription || !nav)
        return;
    if (subscription->isConversation())
    {
        nav->pushViewController(VZConversationController::conversationWithId(subscription->discussionId(),
                                                                             subscription->otherUser()),
                                true);
        return;
    }
    // The forum thread page belongs to the forums, which this build does not have yet.
    platform::log("Inbox: no forum thread page to open for discussion " + subscription->discussionId());
}

void VZInboxController::actionPressedForTag(int tag, const platform::IndexPath& indexPath)
{
    if (tag != 1)
        return;
    actionIndexPath = indexPath;
    if (m_deleteSheet)
        m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = platform::ActionSheet::sheetWithTitle("Deleting IM", this, "Cancel", "Delete", {});
    m_deleteSheet->showInView(tableView());
}

void VZInboxController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (&alert != m_deleteSheet.get())
    {
        VZTableSequenceControllerHelper::clickedButtonAtIndex(alert, index);
        return;
    }
    const bool cancelled = index == m_deleteSheet->cancelButtonIndex();
    m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = nullptr;
    if (cancelled || !actionIndexPath)
        return;
    auto subscription = platform::ref_cast<VZSubscription>(getCellAtIndexPath(*actionIndexPath));
    if (!subscription)
        return;
    VZConversationService::deleteConversation(subscription->discussionId(),
                                              VZDelegate(this, &VZInboxController::deletionWasSuccessful),
                                              VZDelegate(this, &VZInboxController::_deletionFailed));
}

void VZInboxIMConversationsController::viewWillAppear(bool animated)
{
    setTitle("IM Conversations");
    VZInboxController::viewWillAppear(animated);
}

void VZInboxIMConversationsController::storeUnreadCount(unsigned count)
{
    VadoZidor::setUnreadIMCount(count);
}

void VZInboxSubscribedForumThreadsController::viewWillAppear(bool animated)
{
    setTitle("Starred Threads");
    VZInboxController::viewWillAppear(animated);
}

void VZInboxSubscribedForumThreadsController::storeUnreadCount(unsigned count)
{
    VadoZidor::setUnreadPostCount(count);
}

// ---- The rows

void VZInboxCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    typeLabel = platform::Label::labelWithFrame({70, 2, 200, 14});
    titleLabel = platform::Label::labelWithFrame({70, 16, 200, 18});
    bodyPreviewLabel = platform::Label::labelWithFrame({70, 34, 200, 16});
    unreadBadge = VZBadgeView::redBadge();
    expandButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    expandButton->setFrame({280, 10, 30, 30});
    for (platform::View* v :
         {static_cast<platform::View*>(typeLabel.get()), static_cast<platform::View*>(titleLabel.get()),
          static_cast<platform::View*>(bodyPreviewLabel.get()),
          static_cast<platform::View*>(unreadBadge.get()), static_cast<platform::View*>(expandButton.get())})
        contentView()->addSubview(v);
}

void VZInboxCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto subscription = platform::ref_cast<VZSubscription>(resource);
    if (!subscription)
        return;
    if (subscription->isForumThread())
    {
        typeLabel->setText("Forum Posting");
        titleLabel->setText(subscription->title());
        expandButton->setHidden(true);
    }
    else if (subscription->isConversation())
    {
        typeLabel->setText("IM Conversation");
        titleLabel->setText(subscription->otherUser() ? subscription->otherUser()->name() : std::string());
        expandButton->setHidden(false);
    }
    else
        titleLabel->setText("");
    bodyPreviewLabel->setText(subscription->summary());
    unreadBadge->setHidden(subscription->unreadCount() == 0);
    unreadBadge->setValue(subscription->unreadCount());
}

void VZInboxIMActionCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelperActionCell::initVZTableCellHelper(name);
    m_delete = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    m_delete->setFrame({10, 5, 100, 34});
    m_delete->setTitleForAllStates("Delete");
    m_delete->setTag(1);
    m_delete->addTarget(
        this, [this](platform::Control& sender, platform::Event*) { buttonPressed(sender); },
        platform::ControlEventTouchUpInside);
    contentView()->addSubview(m_delete.get());
}
