/*
 * Shows the inbox's top page with its unread badges, the lists of conversations and starred
 * threads below it, and the rows of those lists. The top page reads the shared unread counts when
 * it builds its rows and afterwards follows them through notifications. VZInboxController does the
 * work common to both lists: it filters each reply with keepsSubscription, counts the unread
 * entries and hands the number to storeUnreadCount, which each list overrides to update its own
 * shared count. Rows expand to an action row, whose Delete button leads to a confirmation sheet
 * and then to the request.
 */
#include "kit/pages/social/VZInboxPages.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZForumPages.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using platform::Ref;

// ---- The top page

VZInboxTopLevelController::~VZInboxTopLevelController()
{
    // Observers are added in viewDidLoad, so a page whose view was never loaded has none to
    // remove.
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void VZInboxTopLevelController::viewDidLoad()
{
    VZTableStaticControllerHelper::viewDidLoad();
    setTitle("Inbox");
    // The view can be loaded more than once in a page's life. Without this check each load would
    // add the same observers again.
    if (m_observing)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (std::string_view name :
         {VZNSNotificationUnreadIMCountChanged, VZNSNotificationUnreadPostCountChanged,
          VZNSNotificationUnreadInviteCountChanged})
        center.addObserver(this, &VZInboxTopLevelController::_somethingHappened, name);
    m_observing = true;
}

void VZInboxTopLevelController::createCell(const std::string& title, const std::string& iconName,
                                           unsigned badgeValue,
                                           std::function<Ref<platform::ViewController>()> createSelector)
{
    // The cell comes from a loaded layout, so its labels already exist and only need filling.
    auto cell = platform::ref_cast<VZInboxTopLevelCell>(VZControllerLoader::loadCell("InboxTopLevel", this));
    if (!cell)
        return;
    cell->titleLabel->setText(title);
    // The row keeps a function that makes its page instead of the page itself, so nothing is
    // created until the row is tapped.
    cell->createControllerSelector = std::move(createSelector);
    // An empty name clears whatever image the layout came with.
    if (iconName.empty())
        cell->iconView->setImage({});
    else
        cell->iconView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(iconName).get()),
                                 iconName);
    // The badge is optional in the layout, so it is checked here and again when a count changes.
    if (cell->badgeView)
        cell->badgeView->setValue(static_cast<int>(badgeValue));
    // The position in m_rows is the row number used by taps and by _somethingHappened.
    m_rows.push_back(cell);
}

std::optional<VZTableControllerHelper::SectionList> VZInboxTopLevelController::buildTableSectionDescriptions()
{
    // A rebuild starts from nothing; otherwise the old cells would stay in front and every row
    // number would be off.
    m_rows.clear();
    // The lambda keeps only the pointer to the name. Pass string literals, which still exist when
    // the row is tapped long after this method has returned.
    auto byName = [this](const char* name)
    { return [this, name] { return VZControllerLoader::load(name, this); }; };
    // The order of these three calls fixes the row numbers. It has to agree with kInvitationsRow,
    // kConversationsRow and kStarredThreadsRow, or a changed count would land on the wrong badge.
    createCell("Invitations", "VZInboxAcceptInviteIcon.png", VadoZidor::unreadInviteCount(),
               byName("Invitations"));
    createCell("IM Conversations", "VZInboxIMIcon.png", VadoZidor::unreadIMCount(),
               byName("InboxIMConversations"));
    createCell("Starred Forum Posts", "VZInboxForumsIcon.png", VadoZidor::unreadPostCount(),
               byName("InboxSubscribedForumThreads"));
    std::vector<Ref<platform::Object>> cells(m_rows.begin(), m_rows.end());
    return SectionList{VZTableSectionDescription::sectionWithTitleAndStaticCells("", cells)};
}

void VZInboxTopLevelController::onCellWasClicked(const Ref<platform::Object>&,
                                                 const platform::IndexPath& path)
{
    // The sign is tested before the cast to size_t, since a negative row would turn into a very
    // large number.
    if (path.section != 0 || path.row < 0 || std::size_t(path.row) >= m_rows.size())
        return;
    VZInboxTopLevelCell& cell = *m_rows[std::size_t(path.row)];
    if (cell.createControllerSelector)
        if (Ref<platform::ViewController> page = cell.createControllerSelector())
            if (platform::NavigationController* nav = navigationController())
                nav->pushViewController(page, true);
    // Reached even when no page could be made, so the row does not stay highlighted.
    if (platform::TableView* table = tableView())
        table->deselectRowAtIndexPath(path, true);
}

void VZInboxTopLevelController::_somethingHappened(const platform::Notification& n)
{
    // Stays -1 for a notification of another name, which the check below then drops.
    int row = -1;
    std::string_view key;
    if (n.name == VZNSNotificationUnreadIMCountChanged)
        row = kConversationsRow, key = VZNSNotificationInfoUnreadIMCount;
    else if (n.name == VZNSNotificationUnreadPostCountChanged)
        row = kStarredThreadsRow, key = VZNSNotificationInfoUnreadPostCount;
    else if (n.name == VZNSNotificationUnreadInviteCountChanged)
        row = kInvitationsRow, key = VZNSNotificationInfoUnreadInviteCount;
    // Before the rows are built m_rows is empty and the change is ignored; nothing is lost, as the
    // rows read the current counts when they are made.
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return;
    // The new number travels in the notification, so only the one badge changes and the table is
    // not reloaded. Without the entry the badge keeps its value.
    const platform::Value* count = n.userInfo.find(key);
    if (count && m_rows[std::size_t(row)]->badgeView)
        m_rows[std::size_t(row)]->badgeView->setValue(count->intValue());
}

// ---- The lists

Ref<VZInboxController> VZInboxController::initAndBeginConversationWith(Ref<VZUser> user)
{
    auto page = platform::make<VZInboxController>();
    // Only notes the user. The request goes out in viewDidAppear, when the page is on screen and
    // can show its loading screen and push the conversation.
    page->beginConversationWith(std::move(user));
    return page;
}

void VZInboxController::viewDidAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidAppear(animated);
    if (pendingConversationUser)
        startPendingConversation();
}

void VZInboxController::startPendingConversation()
{
    // Needs pendingConversationUser to be set. Both replies clear it again.
    showLoadingScreen();
    VZConversationService::startConversationWithUser(
        pendingConversationUser->resourceId(), VZDelegate(this, &VZInboxController::_conversationStarted),
        VZDelegate(this, &VZInboxController::_conversationError));
}

void VZInboxController::_newMessagePressed()
{
    // The button stays off while the picker is open so that a second tap cannot open another. Both
    // ways out of the picker turn it back on. A list without a compose button leaves the pointer
    // null.
    if (composeButton)
        composeButton->setEnabled(false);
    VZFriendPickerController::launchPickerWithDelegate(this, "Select a friend to message");
}

void VZInboxController::pickerFinishedWithSelectedUser(const Ref<VZUser>& user)
{
    if (composeButton)
        composeButton->setEnabled(true);
    if (!user)
        return;
    // Kept beyond the request because _conversationStarted uses it when the reply does not name
    // the other user.
    pendingConversationUser = user;
    startPendingConversation();
}

void VZInboxController::pickerCancelled()
{
    if (composeButton)
        composeButton->setEnabled(true);
}

void VZInboxController::_conversationStarted(Ref<VZPaginatedSeries> page)
{
    // Without a pending user there is no request left to answer, so the reply is dropped.
    if (!pendingConversationUser)
        return;
    hideLoadingScreen();
    // Exactly one conversation is expected. With none or several nothing is opened, but the
    // loading screen is gone and the pending user is still cleared below.
    if (page && page->count() == 1)
        if (auto conversation = platform::ref_cast<VZResource>(page->objectAtIndex(0)))
        {
            // The reply's own user is preferred; the one the player picked stands in when the
            // reply has none or is not a VZConversation.
            Ref<VZUser> other;
            if (auto c = platform::ref_cast<VZConversation>(conversation))
                other = c->otherUser();
            if (platform::NavigationController* nav = navigationController())
                nav->pushViewController(
                    VZConversationController::conversationWithId(conversation->resourceId(),
                                                                 other ? other : pendingConversationUser),
                    true);
        }
    // Must be cleared even after success: viewDidAppear runs again when the player comes back from
    // the conversation and would otherwise start it once more.
    pendingConversationUser = nullptr;
}

void VZInboxController::_conversationError()
{
    // Cleared so that the next viewDidAppear does not repeat the failed request by itself.
    pendingConversationUser = nullptr;
    hideLoadingScreen();
    platform::AlertView::alertWithTitle("Error", "An error occurred. Please try again later.", nullptr, "Ok",
                                        {})
        ->show();
}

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
    // The base class handles the reply first, and the filter then works on what it left in the
    // series.
    VZTableSequenceControllerHelper::onBeforeResourcesProcessed(series);
    if (!series)
        return;
    VZObjectList kept;
    for (const auto& o : series->objects())
    {
        auto subscription = platform::ref_cast<VZSubscription>(o);
        // Objects that are not subscriptions pass through unfiltered; only subscriptions are put
        // to keepsSubscription.
        if (!subscription || keepsSubscription(*subscription))
            kept.push_back(o);
    }
    // The header is read before the objects are replaced and set again after, so the reply keeps
    // its paging data whatever setObjects does to it.
    auto header = series->header();
    series->setObjects(std::move(kept));
    series->setHeader(header);
}

void VZInboxController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    // Counts entries with something unread and not the messages in them: unread counts of 3, 0 and
    // 1 give 2. A null reply stores 0.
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
    // An expanded entry has an action row beneath it. Taps on rows of that kind must not open the
    // entry.
    if (cellTypeAtIndexPath(path) != vz::TableSectionRows::kItemRow)
        return;
    auto subscription = platform::ref_cast<VZSubscription>(resource);
    platform::NavigationController* nav = navigationController();
    if (!subscription || !nav)
        return;
    // The discussion id names the conversation here and the thread further down; the
    // subscription's type decides which page it belongs to.
    if (subscription->isConversation())
    {
        nav->pushViewController(VZConversationController::conversationWithId(subscription->discussionId(),
                                                                             subscription->otherUser()),
                                true);
        return;
    }
    if (!subscription->isForumThread())
        return;
    // A starred thread opens in its topic, marked as subscribed; a reply without the thread's own
    // element still names it by the subscription's discussion.
    Ref<VZForumThread> thread = subscription->discussion();
    if (!thread)
    {
        thread = platform::make<VZForumThread>();
        thread->setResourceId(subscription->discussionId());
        thread->setTitle(subscription->title());
    }
    thread->setSubscribedFromString("true");
    // The topic is likewise made from its id alone.
    auto topic = platform::make<VZForumTopic>();
    (void)topic->initWithId(subscription->topicId());
    if (auto page = VZForumThreadViewController::threadView(thread, topic))
        nav->pushViewController(page, true);
    else
        platform::log("Inbox: no forum thread page to open for discussion " + subscription->discussionId());
}

void VZInboxController::actionPressedForTag(int tag, const platform::IndexPath& indexPath)
{
    // 1 is the tag of the Delete button in VZInboxIMActionCell; other tags are ignored.
    if (tag != 1)
        return;
    // The sheet answers later and does not know the row, so the path is kept until
    // clickedButtonAtIndex needs it.
    actionIndexPath = indexPath;
    // An earlier sheet may still be held. Its delegate is cleared first so that it can no longer
    // report to this page after being replaced.
    if (m_deleteSheet)
        m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = platform::ActionSheet::sheetWithTitle("Deleting IM", this, "Cancel", "Delete", {});
    m_deleteSheet->showInView(tableView());
}

void VZInboxController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    // The base class shows alerts of its own and shares this callback, so answers from other
    // alerts are passed on to it.
    if (&alert != m_deleteSheet.get())
    {
        VZTableSequenceControllerHelper::clickedButtonAtIndex(alert, index);
        return;
    }
    // Worked out before the sheet is let go, because the cancel index is read from it. The alert
    // argument is that same sheet and must not be used after the release.
    const bool cancelled = index == m_deleteSheet->cancelButtonIndex();
    m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = nullptr;
    if (cancelled || !actionIndexPath)
        return;
    // The path is turned into a subscription only now, after the player has confirmed. If the row
    // no longer holds one, nothing is deleted.
    auto subscription = platform::ref_cast<VZSubscription>(getCellAtIndexPath(*actionIndexPath));
    if (!subscription)
        return;
    VZConversationService::deleteConversation(subscription->discussionId(),
                                              VZDelegate(this, &VZInboxController::deletionWasSuccessful),
                                              VZDelegate(this, &VZInboxController::_deletionFailed));
}

void VZInboxIMConversationsController::loadView()
{
    VZInboxController::loadView();
    // Kept in a member so that the base class can switch it off while the friend picker is open.
    composeButton = platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Compose, [this](platform::BarButtonItem&) { _newMessagePressed(); });
    navigationItem()->setRightBarButtonItem(composeButton);
}

void VZInboxIMConversationsController::viewWillAppear(bool animated)
{
    setTitle("IM Conversations");
    VZInboxController::viewWillAppear(animated);
}

void VZInboxIMConversationsController::storeUnreadCount(unsigned count)
{
    // This is the count the inbox's top page shows on its conversations row.
    VadoZidor::setUnreadIMCount(count);
}

void VZInboxSubscribedForumThreadsController::viewWillAppear(bool animated)
{
    setTitle("Starred Threads");
    VZInboxController::viewWillAppear(animated);
}

void VZInboxSubscribedForumThreadsController::storeUnreadCount(unsigned count)
{
    // Goes to the count behind the starred posts row, so the two lists do not overwrite each
    // other's number.
    VadoZidor::setUnreadPostCount(count);
}

// ---- The rows

void VZInboxCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kMinimumHeight});
    iconView = platform::make<platform::ImageView>();
    (void)iconView->initWithFrame({3, 3, 65, 48});
    // Same as the icon's height above. onResourceChanged changes the icon's width by type but
    // always puts this height back.
    m_iconHeight = 48;
    profilePictureView = platform::make<VZImageView>();
    // Lies within the icon's frame, which serves as the border for a conversation. The order of
    // the subviews below puts the picture on top.
    profilePictureView->setFrame({10, 6, 42, 42});
    typeLabel = platform::Label::labelWithFrame({72, 2, 180, 14});
    typeLabel->setFont(platform::Font::systemFontOfSize(11));
    titleLabel = platform::Label::labelWithFrame({72, 16, 200, 18});
    titleLabel->setFont(platform::Font::boldSystemFontOfSize(15));
    bodyPreviewLabel = platform::Label::labelWithFrame({72, 34, 200, 16});
    bodyPreviewLabel->setFont(platform::Font::systemFontOfSize(13));
    bodyPreviewLabel->setNumberOfLines(2);
    // The limits are taken now, from the untouched frames, because onResourceChanged shrinks or
    // grows the labels to fit their text. Measured later, a short text in one entry would limit
    // the next one shown in the same cell. The body gets 16 * 2 lines = 32.
    cachedTitleMaxHeight = titleLabel->frame().size.height * float(std::max(1, titleLabel->numberOfLines()));
    cachedBodyMaxHeight =
        bodyPreviewLabel->frame().size.height * float(std::max(1, bodyPreviewLabel->numberOfLines()));
    // The badge may be null, hence the checks here, in the loop below and in onResourceChanged.
    unreadBadge = VZBadgeView::redBadge();
    if (unreadBadge)
        unreadBadge->setFrame({250, 2, VZBadgeView::minimumSize().width, VZBadgeView::minimumSize().height});
    expandButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    expandButton->setFrame({280, 12, 30, 30});
    expandButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { toggleExpansion(); },
        platform::ControlEventTouchUpInside);
    // A wider row (a tablet's) gives the texts the room and keeps the badge and the button at its end.
    for (platform::View* v :
         {static_cast<platform::View*>(typeLabel.get()), static_cast<platform::View*>(titleLabel.get()),
          static_cast<platform::View*>(bodyPreviewLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    if (unreadBadge)
        unreadBadge->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    expandButton->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    // Later views lie above earlier ones, so the icon comes first and the picture after it.
    for (platform::View* v :
         {static_cast<platform::View*>(iconView.get()),
          static_cast<platform::View*>(profilePictureView.get()),
          static_cast<platform::View*>(typeLabel.get()), static_cast<platform::View*>(titleLabel.get()),
          static_cast<platform::View*>(bodyPreviewLabel.get()),
          static_cast<platform::View*>(unreadBadge.get()), static_cast<platform::View*>(expandButton.get())})
        if (v)
            contentView()->addSubview(v);
}

void VZInboxCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    // Cells are reused for other entries, so each type sets the visibility of the picture and the
    // button itself; relying on the last state would show a player's picture beside a thread.
    auto subscription = platform::ref_cast<VZSubscription>(resource);
    if (!subscription)
        return;
    // An entry of neither type keeps the present width; a thread sets 48 and a conversation 65.
    float iconWidth = iconView->frame().size.width;
    std::string title;
    if (subscription->isForumThread())
    {
        // The thread's own element can be absent from the subscription, in which case the normal
        // icon is used.
        const bool locked = subscription->discussion() && subscription->discussion()->isLocked();
        const char* icon = locked ? "VZForumThreadLockedIcon.png" : "VZForumThreadNormalIcon.png";
        iconView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(icon).get()), icon);
        typeLabel->setText("Forum Posting");
        title = subscription->title();
        profilePictureView->setHidden(true);
        // Without the arrow a thread's row cannot be expanded, so the action row with Delete is
        // reached only from conversations.
        expandButton->setHidden(true);
        iconWidth = 48;
    }
    else if (subscription->isConversation())
    {
        iconView->setImage(
            Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZPlayerFrameIM.png").get()),
            "VZPlayerFrameIM.png");
        typeLabel->setText("IM Conversation");
        const Ref<VZUser>& other = subscription->otherUser();
        // A conversation without a known user gets an empty title.
        title = other ? other->name() : std::string();
        profilePictureView->useProfilePictureFromUser(other.get());
        profilePictureView->setUnframed(true);
        profilePictureView->setHidden(false);
        expandButton->setHidden(false);
        iconWidth = 65;
    }
    const platform::Rect icon = iconView->frame();
    iconView->setFrame({icon.origin.x, icon.origin.y, iconWidth, m_iconHeight});

    // The title is measured first because the body starts where it ends. A title 18 high at 16
    // ends at 34, and a full body of 32 then ends at 66.
    platform::Rect t = titleLabel->frame();
    t.size.height =
        platform::sizeWithFont(title, *titleLabel->font(), {t.size.width, cachedTitleMaxHeight}).height;
    titleLabel->setFrame(t);
    platform::Rect b = bodyPreviewLabel->frame();
    b.origin.y = t.maxY();
    b.size.height = platform::sizeWithFont(subscription->summary(), *bodyPreviewLabel->font(),
                                           {b.size.width, cachedBodyMaxHeight})
                        .height;
    bodyPreviewLabel->setFrame(b);

    titleLabel->setText(title);
    bodyPreviewLabel->setText(subscription->summary());
    if (unreadBadge)
    {
        unreadBadge->setHidden(subscription->unreadCount() == 0);
        unreadBadge->setValue(subscription->unreadCount());
    }
    // With the body ending at 66 the row asks for 66 + 5 = 71. A short entry never goes below
    // kMinimumHeight, which leaves room for the icon.
    platform::Rect own = frame();
    own.size.height = std::max(b.maxY() + 5.0f, kMinimumHeight);
    setFrame(own);
}

void VZInboxCell::layoutSubviews()
{
    VZTableCellHelper::layoutSubviews();
    // The arrow depends on the row's place in the table, which can change while the entry stays
    // the same, so it is set at each layout and not only in onResourceChanged.
    fixupExpandIcon();
}

void VZInboxCell::fixupExpandIcon()
{
    VZTableControllerHelper* owner = owningTable();
    platform::TableView* table = owner ? owner->tableView() : nullptr;
    // A cell that is not in a table has no path and counts as collapsed, so it gets the down
    // arrow.
    std::optional<platform::IndexPath> path = table ? table->indexPathForCell(this) : std::nullopt;
    const bool expanded = path && owner->isExpandedAtIndexPath(*path);
    const char* arrow = expanded ? "VZButtonArrowUp.png" : "VZButtonArrowDown.png";
    expandButton->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(arrow).get()),
                           platform::ControlStateNormal);
}

void VZInboxCell::toggleExpansion()
{
    VZTableControllerHelper* owner = owningTable();
    platform::TableView* table = owner ? owner->tableView() : nullptr;
    std::optional<platform::IndexPath> mine = table ? table->indexPathForCell(this) : std::nullopt;
    // Without a path of its own the cell has nothing to expand, and no other row should be
    // collapsed for it.
    if (!mine)
        return;
    // The rows move as action rows come and go, and the table may hand its cells to other rows:
    // everything is done by path, and every visible arrow is set again at the end.
    for (platform::TableViewCell* cell : table->visibleCells())
    {
        // Skips this cell and cells of other classes, such as action rows; the next test also
        // skips rows that are not expanded.
        if (cell == this || !dynamic_cast<VZInboxCell*>(cell))
            continue;
        std::optional<platform::IndexPath> other = table->indexPathForCell(cell);
        if (!other || owner->cellTypeAtIndexPath(*other) != vz::TableSectionRows::kItemRow ||
            !owner->isExpandedAtIndexPath(*other))
            continue;
        owner->toggleExpansionAtIndexPath(*other);
        // Say row 2 is open with its action row at 3 and the tapped entry is at 5. Collapsing row
        // 2 removes row 3, so the tapped entry is now at 4. An open row below, or in another
        // section, does not move it.
        if (other->section == mine->section && other->row < mine->row)
            --mine->row; // the collapsed row's action row was above this one
        // Stops after one, since the visible cells being walked were collected before the rows
        // moved.
        break;
    }
    // Uses the corrected path. It opens a closed row and closes an open one, so a second tap on
    // the same arrow folds the entry up again.
    owner->toggleExpansionAtIndexPath(*mine);
    for (platform::TableViewCell* cell : table->visibleCells())
        if (auto* inbox = dynamic_cast<VZInboxCell*>(cell))
            inbox->fixupExpandIcon();
}

void VZInboxIMActionCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelperActionCell::initVZTableCellHelper(name);
    // An inlay that already exists is kept, so the background is not added twice.
    if (!inlayView)
    {
        inlayView = platform::make<platform::ImageView>();
        (void)inlayView->initWithFrame({0, 0, frame().size.width, frame().size.height});
        // The caps of 15 from the left and 35 from the top keep the image's edges undistorted when
        // it is stretched to the row's size.
        if (auto image = VZImageLoader::loadImage("VZIMActionInlay.png"))
            inlayView->setImage(image->stretchableImageWithLeftCapWidth(15, 35), "VZIMActionInlay.png");
        inlayView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
        contentView()->addSubview(inlayView.get());
        // Sent to the back so that it does not cover the buttons or take their place in front.
        contentView()->sendSubviewToBack(inlayView.get());
    }
    m_delete = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    m_delete->setFrame({10, 5, 100, 34});
    m_delete->setTitleForAllStates("Delete");
    // Has to match the tag that VZInboxController::actionPressedForTag tests for.
    m_delete->setTag(1);
    m_delete->addTarget(
        this, [this](platform::Control& sender, platform::Event*) { buttonPressed(sender); },
        platform::ControlEventTouchUpInside);
    contentView()->addSubview(m_delete.get());
}
