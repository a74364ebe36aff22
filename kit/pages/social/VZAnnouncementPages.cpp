/*
 * Lists a game's announcements and shows a chosen one as a forum thread with a header of its own.
 * The browser asks for the recent announcements of the game whose pages it was opened in or, for
 * the running game, loads the index and then marks the announcements as read. Tapping a row loads
 * the detail page with its topic and thread already set. That page keeps the first post as the
 * header's message and lays the header out again after each download; a locked thread loses the
 * toolbar and the reply button.
 */
#include "kit/pages/social/VZAnnouncementPages.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <limits>

using platform::Ref;

// ---- The browser

Ref<VZAnnouncementBrowserController> VZAnnouncementBrowserController::announcementBrowser()
{
    return platform::ref_cast<VZAnnouncementBrowserController>(
        VZControllerLoader::load("AnnouncementBrowser", nullptr));
}

Ref<VZService> VZAnnouncementBrowserController::getService()
{
    return VZAnnouncementService::sharedInstance();
}

void VZAnnouncementBrowserController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZAnnouncement::resourceClassRecord(), "ForumThread");
}

void VZAnnouncementBrowserController::viewWillAppear(bool animated)
{
    setTitle("Announcements");
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

// Gives an id only when the page sits in a framed navigation controller whose current game is not
// the running one. In the other cases the answer is nullopt, which the callers take to mean the
// running game.
std::optional<std::string> VZAnnouncementBrowserController::otherGameId() const
{
    auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController());
    VZGameProfilePageInfo* context = framed ? framed->currentGameContext() : nullptr;
    if (!context || context->resourceId() == VadoZidor::clientApplicationId().value_or(""))
        return std::nullopt;
    return context->resourceId();
}

void VZAnnouncementBrowserController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure)
{
    if (auto other = otherGameId())
        VZAnnouncementService::recentAnnouncementsForApplication(*other, onSuccess, onFailure);
    else
        VZAnnouncementService::getIndexDownloadingFirstOnSuccess(onSuccess, onFailure);
}

void VZAnnouncementBrowserController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    // Another game's announcements leave the running game's last date and read marks alone.
    if (otherGameId())
        return;
    // The newest date is searched for rather than taken from the first row, so the series may come
    // in any order: seconds 100, 300 and 200 give 300. Undated announcements are passed over, and
    // with no date at all the stored one stays, while the marking as read below still takes place.
    std::optional<platform::Date> latest;
    if (series)
        for (const auto& o : series->objects())
            if (auto a = platform::ref_cast<VZAnnouncement>(o); a && a->date())
                if (!latest || a->date()->secondsSince1970 > latest->secondsSince1970)
                    latest = a->date();
    if (latest)
        VadoZidor::setLastAnnouncementDateForLocalUser(*latest);
    VZAnnouncementService::markAllAnnouncementsAsRead();
}

void VZAnnouncementBrowserController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                       const platform::IndexPath&)
{
    auto announcement = platform::ref_cast<VZAnnouncement>(resource);
    if (!announcement || !navigationController())
        return;
    if (auto detail = VZAnnouncementDetailController::announcementDetail(announcement))
        navigationController()->pushViewController(detail, true);
}

// ---- The detail

Ref<VZAnnouncementDetailController>
VZAnnouncementDetailController::announcementDetail(Ref<VZAnnouncement> announcement)
{
    auto page = platform::ref_cast<VZAnnouncementDetailController>(
        VZControllerLoader::load("AnnouncementDetail", nullptr));
    if (!page)
        return page;
    // Topic and thread are set before the page is handed out, since its requests and its header
    // read the thread.
    page->topic = VZForumTopic::announcementsTopic();
    page->setThread(std::move(announcement));
    return page;
}

// The part above the toolbar is at least 124 high, and an open thread adds the toolbar less 1
// point. With the wrapper at y 30, a 20-point body gives 62, raised to 124, and a 31-point toolbar
// makes it 154; a 200-point body gives 242, or 272 with the toolbar.
float VZAnnouncementDetailController::headerHeight(float bodyHeight, float bodyWrapperY, bool locked,
                                                   float toolbarHeight)
{
    const float d = std::max(bodyHeight + 12 + bodyWrapperY, 124.0f);
    return locked ? d : d + toolbarHeight - 1;
}

Ref<VZService> VZAnnouncementDetailController::getService()
{
    return VZAnnouncementService::sharedInstance();
}

void VZAnnouncementDetailController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZForumPost::resourceClassRecord(), "ForumPost");
}

void VZAnnouncementDetailController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                           const VZDelegate& onFailure)
{
    VZAnnouncementService::getPostsForAnnouncement(thread ? thread->resourceId() : std::string(),
                                                   static_cast<int>(page), onSuccess, onFailure);
}

void VZAnnouncementDetailController::onHeaderResourceDownloaded(const Ref<platform::Object>& resource)
{
    // Only the first post is kept, so header resources that arrive later do not replace the
    // message. If the cast fails the field stays null and the next resource gets its turn.
    if (!firstPost)
        firstPost = platform::ref_cast<VZForumPost>(resource);
}

Ref<platform::ViewController> VZAnnouncementDetailController::getNoDataFoundViewController()
{
    if (!thread || !thread->isLocked())
        return {};
    // Nothing below the header of a closed announcement.
    auto blank = platform::make<platform::ViewController>();
    blank->setView(platform::View::viewWithFrame({0, 0, 0, 0}));
    return blank;
}

void VZAnnouncementDetailController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZForumThreadViewController::onResourcesDownloaded(series);
    // The framework's header step follows this one and clears a header it did not make; the
    // announcement's is laid out on the next turn of the loop.
    Ref<VZAnnouncementDetailController> self(this);
    // The captured reference keeps the page alive until the layout has run, even if it is popped
    // in the meantime.
    platform::performOnMainThread([self] { self->layoutHeader(); }, false);
}

void VZAnnouncementDetailController::layoutHeader()
{
    platform::TableView* table = tableView();
    if (!table || !thread)
        return;
    // The views are made once. Later calls only set texts, visibility and frames, so the sizes
    // given here are starting values that the code below fits to the page.
    if (!headerView)
    {
        headerView = platform::View::viewWithFrame({0, 0, 320, 124});
        detailWrapperView = platform::View::viewWithFrame({0, 0, 320, 124});
        titleLabel = platform::Label::labelWithFrame({12, 6, 296, 20});
        bodyWrapperView = platform::View::viewWithFrame({0, 30, 320, 90});
        bodyLabel = platform::Label::labelWithFrame({12, 0, 296, 20});
        bodyLabel->setNumberOfLines(0);
        buyButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
        buyButton->setFrame({230, 4, 80, 24});
        buyButton->setTitleForAllStates("Buy");
        buyButton->addTarget(
            this, [this](platform::Control&, platform::Event*) { pressedBuy(); },
            platform::ControlEventTouchUpInside);
        headerToolbarView = platform::View::viewWithFrame({0, 124, 320, 31});
        bodyWrapperView->addSubview(bodyLabel.get());
        detailWrapperView->addSubview(titleLabel.get());
        detailWrapperView->addSubview(bodyWrapperView.get());
        detailWrapperView->addSubview(buyButton.get());
        headerView->addSubview(detailWrapperView.get());
        headerView->addSubview(headerToolbarView.get());
    }
    // When the page's view is a framed wrapper, the width is taken from the view inside it, which
    // may differ from the wrapper's own.
    platform::View* page = view();
    if (auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(page); wrapper && wrapper->wrappedView())
        page = wrapper->wrappedView();
    const float width = page->frame().size.width;
    titleLabel->setText(thread->title());
    const std::string body = firstPost ? firstPost->body() : std::string();
    bodyLabel->setText(body);
    // The message is measured at the width it will get, 296 on a page 320 wide, with no limit on
    // its height. This counts wrapped lines because the label's number of lines is 0.
    const float bodyHeight = bodyLabel->sizeThatFits({width - 24, std::numeric_limits<float>::max()}).height;
    const bool locked = thread->isLocked();
    headerToolbarView->setHidden(locked);
    // The same sum as in headerHeight before the toolbar is added. The two have to change
    // together, or the detail part and the header no longer fit each other.
    const float d = std::max(bodyHeight + 12 + bodyWrapperView->frame().origin.y, 124.0f);
    const platform::Rect h = headerView->frame();
    headerView->setFrame({h.origin.x, h.origin.y, width,
                          headerHeight(bodyHeight, bodyWrapperView->frame().origin.y, locked,
                                       headerToolbarView->frame().size.height)});
    // Everything in the header takes the page's width (the title and the message with their 12-point
    // margins, the Buy button at the right end), as the header itself does.
    const platform::Rect b = bodyLabel->frame();
    bodyLabel->setFrame({b.origin.x, b.origin.y, std::max(width - 24, 0.0f), bodyHeight});
    const platform::Rect t = titleLabel->frame();
    titleLabel->setFrame({t.origin.x, t.origin.y, std::max(width - 24, 0.0f), t.size.height});
    const platform::Rect bw = bodyWrapperView->frame();
    // The wrapper does not shrink: it starts 90 high, stays so for a 40-point message and grows to
    // 200 for one of 200.
    bodyWrapperView->setFrame({bw.origin.x, bw.origin.y, width, std::max(bodyHeight, bw.size.height)});
    const platform::Rect buy = buyButton->frame();
    // On a page 320 wide, 320 - 10 - 80 puts the button at 230, where it was first made.
    buyButton->setFrame({width - 10 - buy.size.width, buy.origin.y, buy.size.width, buy.size.height});
    const platform::Rect w = detailWrapperView->frame();
    detailWrapperView->setFrame({w.origin.x, w.origin.y, width, d});
    const platform::Rect bar = headerToolbarView->frame();
    headerToolbarView->setFrame({bar.origin.x, bar.origin.y, width, bar.size.height});
    auto* announcement = dynamic_cast<VZAnnouncement*>(thread.get());
    buyButton->setHidden(!announcement || announcement->linkedClientApplicationId().empty());
    // The table gets the header last, when its frame is final, because a table view in the manner
    // of UIKit's takes the header's height when the header is assigned.
    table->setTableHeaderView(headerView);
}

void VZAnnouncementDetailController::viewWillAppear(bool animated)
{
    // Set ahead of the base's viewWillAppear so that it already holds when that runs; the code
    // below fills the bar with this page's own items.
    hideSubscribeAndReplyButtons = true;
    VZForumThreadViewController::viewWillAppear(animated);
    // An open thread puts the reply item at 0 and Close, if wanted, at 1; a locked one can have
    // just Close, at 0. segmentTapped relies on this order.
    std::vector<platform::SegmentedControl::Item> items;
    if (thread && !thread->isLocked())
        items.emplace_back(
            Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZButtonReplyToThread.png")));
    if (showCloseButton)
        items.emplace_back(std::string("Close"));
    if (items.empty())
    {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    segments = platform::SegmentedControl::controlWithItems(std::move(items));
    // Momentary, so no segment stays selected and a second tap on the same one is reported again.
    segments->setMomentary(true);
    segments->setSegmentedControlStyle(platform::SegmentedControlStyle::Bar);
    segments->addTarget(
        this,
        [this](platform::Control&, platform::Event*) { segmentTapped(segments->selectedSegmentIndex()); },
        platform::ControlEventValueChanged);
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithCustomView(segments));
}

void VZAnnouncementDetailController::pressedBuy()
{
    auto* announcement = dynamic_cast<VZAnnouncement*>(thread.get());
    platform::NavigationController* nav = navigationController();
    // The same test that hides the button in layoutHeader, made again here together with the
    // navigation controller that the store page is pushed on.
    if (!announcement || announcement->linkedClientApplicationId().empty() || !nav)
        return;
    // The game's store page is opened by name, with the game and where the player came from.
    platform::Dictionary params;
    params.set("applicationId", announcement->linkedClientApplicationId());
    params.set("appBannerPlacement", std::string("announcementDetailBuy"));
    if (auto page = VZControllerLoader::loadWithParamsDictionary("ApplicationDescription", params, nullptr))
        nav->pushViewController(page, true);
}

void VZAnnouncementDetailController::segmentTapped(int segment)
{
    // The lock is looked at before the index, because index 0 means Close on a locked thread and
    // reply on an open one.
    if ((thread && thread->isLocked()) || segment != 0)
    {
        VZDashboard::dismissRootControllerOrItsModal();
        return;
    }
    _reply();
}
