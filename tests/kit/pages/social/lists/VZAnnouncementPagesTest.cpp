#include "SocialListsSupport.h"

#include <algorithm>
#include <map>

#include "kit/pages/social/VZAnnouncementPages.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZForumService.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;

namespace
{

TEST(AnnouncementHeader, IsAtLeast124PointsHighPlusTheToolbarWhenOpen)
{
    const struct
    {
        float body, bodyY;
        bool locked;
        float expected;
    } cases[] = {
        {10, 30, true, 124},   {10, 30, false, 124 + 31 - 1}, {200, 30, true, 242},
        {200, 30, false, 272}, {82, 30, true, 124},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VZAnnouncementDetailController::headerHeight(c.body, c.bodyY, c.locked, 31), c.expected)
            << c.body << (c.locked ? " locked" : " open");
}

class Announcements : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZForumService::initializeService();
        VZAnnouncementService::initializeService();
    }
    void stopServices() override
    {
        VZAnnouncementService::shutdownService();
        VZForumService::shutdownService();
    }
    void SetUp() override
    {
        SocialPagesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The first page of the discussion: the announcement's own post, then the replies.
        reply("forum-posts.xml",
              "<?xml version=\"1.0\"?><resources><post><id>900</id><body>The announcement itself</body>"
              "<user><id>1</id><name>Studio</name></user></post><post><id>901</id><body>First "
              "reply</body></post>"
              "<pagination_header><current_page>1</current_page><total_pages>1</total_pages><per_page>25"
              "</per_page><total_entries>2</total_entries></pagination_header></resources>");
    }
    Ref<VZAnnouncement> announcement(bool locked)
    {
        auto a = platform::make<VZAnnouncement>();
        a->setResourceId("300");
        a->setTitle("New level");
        a->setLockedFromString(locked ? "true" : "false");
        return a;
    }
    Ref<VZViewController> root_;
};

TEST_F(Announcements, TheRunningGamesListMarksEverythingReadAndKeepsTheNewestDate)
{
    VadoZidor::setClientApplicationId("5");
    VZAnnouncementService::downloadAnnouncements();
    ASSERT_TRUE(waitUntil([&] { return VZAnnouncementService::unreadAnnouncements() > 0; }));
    auto browser = VZAnnouncementBrowserController::announcementBrowser();
    ASSERT_TRUE(browser);
    show(browser);
    ASSERT_TRUE(waitUntil([&] { return !shown(*browser).empty(); }));
    EXPECT_EQ(browser->title(), "Announcements");
    EXPECT_EQ(VZAnnouncementService::unreadAnnouncements(), 0u);
    double newest = 0;
    for (const auto& o : shown(*browser))
        if (auto a = platform::ref_cast<VZAnnouncement>(o); a && a->date())
            newest = std::max(newest, a->date()->secondsSince1970);
    EXPECT_GT(newest, 0);
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser().secondsSince1970, newest);
}

TEST_F(Announcements, TheDetailShowsTheFirstPostAsItsHeaderAndOffersReplyOrClose)
{
    root_ = platform::make<VZViewController>();
    show(root_);
    auto detail = VZAnnouncementDetailController::announcementDetail(announcement(false));
    ASSERT_TRUE(detail);
    detail->showCloseButton = true;
    nav->pushViewController(detail, false);
    ASSERT_TRUE(waitUntil([&] { return detail->firstPost && !nav->loadingView(); }));
    EXPECT_EQ(detail->firstPost->body(), "The announcement itself");
    const auto rows = shown(*detail);
    ASSERT_EQ(rows.size(), 1u) << "the first post is the header, not a row";
    EXPECT_EQ(platform::ref_cast<VZForumPost>(rows[0])->body(), "First reply");
    ASSERT_TRUE(waitUntil(
        [&] {
            return detail->headerView && detail->tableView()->tableHeaderView() == detail->headerView.get();
        }));
    EXPECT_GE(detail->headerView->frame().size.height, 124 + 31 - 1);
    EXPECT_TRUE(detail->buyButton->isHidden()) << "no linked game";
    EXPECT_EQ(detail->bodyLabel->text(), "The announcement itself");
    ASSERT_TRUE(detail->segments);
    EXPECT_EQ(detail->segments->numberOfSegments(), 2);
    EXPECT_EQ(detail->segments->titleForSegmentAtIndex(1), "Close");

    // The first segment replies.
    detail->segmentTapped(0);
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    EXPECT_TRUE(platform::ref_cast<VZPostNewMessage>(nav->viewControllers().back()));
}

// The header's parts take the page's width, however wide the page is: none reaches past the header.
TEST_F(Announcements, TheDetailsHeaderKeepsItsPartsInsideThePagesWidth)
{
    root_ = platform::make<VZViewController>();
    show(root_);
    auto detail = VZAnnouncementDetailController::announcementDetail(announcement(false));
    ASSERT_TRUE(detail);
    nav->pushViewController(detail, false);
    ASSERT_TRUE(waitUntil(
        [&] {
            return detail->headerView && detail->tableView()->tableHeaderView() == detail->headerView.get();
        }));
    // A phone's framed page, a plain phone page and a large screen's framed page.
    for (const float width : {308.0f, 320.0f, 628.0f})
    {
        SCOPED_TRACE(width);
        platform::Rect page = detail->view()->frame();
        page.size.width = width;
        detail->view()->setFrame(page);
        detail->layoutHeader();
        EXPECT_EQ(detail->headerView->frame().size.width, width);
        EXPECT_EQ(detail->detailWrapperView->frame().size.width, width);
        EXPECT_EQ(detail->headerToolbarView->frame().size.width, width);
        EXPECT_EQ(detail->bodyWrapperView->frame().size.width, width);
        for (const platform::View* v : {static_cast<const platform::View*>(detail->titleLabel.get()),
                                        static_cast<const platform::View*>(detail->bodyLabel.get()),
                                        static_cast<const platform::View*>(detail->buyButton.get())})
        {
            EXPECT_GE(v->frame().origin.x, 0);
            EXPECT_LE(v->frame().maxX(), width - 10) << v->className() << " reaches into the header's margin";
        }
    }
}

TEST_F(Announcements, ALockedAnnouncementOffersOnlyCloseAndWithoutItNothing)
{
    root_ = platform::make<VZViewController>();
    show(root_);
    auto locked = VZAnnouncementDetailController::announcementDetail(announcement(true));
    nav->pushViewController(locked, false);
    ASSERT_TRUE(
        waitUntil([&] { return locked->firstPost && locked->headerToolbarView && !nav->loadingView(); }));
    EXPECT_FALSE(locked->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(locked->headerToolbarView->isHidden());

    locked->showCloseButton = true;
    locked->viewWillAppear(false);
    ASSERT_TRUE(locked->segments);
    EXPECT_EQ(locked->segments->numberOfSegments(), 1);
    EXPECT_EQ(locked->segments->titleForSegmentAtIndex(0), "Close");
}

TEST_F(Announcements, TheRunningGamesListAsksTheServiceWhenTheKitHoldsNoneYet)
{
    VadoZidor::setClientApplicationId("5");
    auto browser = VZAnnouncementBrowserController::announcementBrowser();
    ASSERT_TRUE(browser);
    show(browser);
    ASSERT_TRUE(waitUntil([&] { return shown(*browser).size() == 4u && !nav->loadingView(); }))
        << "the four announcements of the service, not \"There are no announcements\"";
    EXPECT_EQ(requestCount("client_applications/5/forums/announcements.xml"), 1u);
    auto first = platform::ref_cast<VZAnnouncement>(shown(*browser).front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "Pinned rules") << "sticky first, as the kit keeps them";

    // Shown again: what the kit now holds, without asking again.
    browser->viewWillAppear(false);
    browser->viewDidAppear(false);
    ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
    EXPECT_EQ(shown(*browser).size(), 4u);
    EXPECT_EQ(requestCount("client_applications/5/forums/announcements.xml"), 1u);
}

// The game pages belong to another area; this one notes what it was opened with.
class StorePage : public VZViewController, public VZCustomLoader
{
public:
    void customLoader(const platform::Dictionary& params) override
    {
        for (const auto& [key, value] : params)
            heard[key] = value.stringValue();
    }
    std::map<std::string, std::string> heard;
};

TEST_F(Announcements, BuyOpensTheLinkedGamesStorePage)
{
    vz::ClassRegistry::shared().define<StorePage>("VZApplicationDescriptionController");
    root_ = platform::make<VZViewController>();
    show(root_);
    auto linked = announcement(false);
    linked->setLinkedClientApplicationId("app-9");
    auto detail = VZAnnouncementDetailController::announcementDetail(linked);
    ASSERT_TRUE(detail);
    nav->pushViewController(detail, false);
    ASSERT_TRUE(
        waitUntil([&] { return detail->headerView && !nav->loadingView() && !nav->isTransitioning(); }));
    ASSERT_TRUE(waitUntil([&] { return loadingScreenGone(); }));
    ASSERT_FALSE(detail->buyButton->isHidden());
    platform::testing::UIDriver driver(*window);
    const auto tapped = driver.tap("Buy");
    ASSERT_TRUE(tapped) << tapped.message;
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto store = platform::ref_cast<StorePage>(nav->viewControllers().back());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->heard["applicationId"], "app-9");
    EXPECT_EQ(store->heard["appBannerPlacement"], "announcementDetailBuy");
}

} // namespace
