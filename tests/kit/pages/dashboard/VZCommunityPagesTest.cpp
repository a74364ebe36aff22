/*
 * Drives the dashboard's community pages on the shared fixture, with web pages loading in its fake
 * engine. One test builds a whole dashboard, posts two count notifications and checks the badges,
 * then taps five buttons and goes back to the tab's first page after each. The other makes web
 * page controllers without showing them and reads the action, title and parameters of their
 * requests.
 */
#include "DashboardTestSupport.h"
#include "tests/kit/ui/StandInPages.h"

#include "kit/core/VadoZidorNames.h"
#include "kit/pages/dashboard/VZCommunityPages.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/foundation/NotificationCenter.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

class CommunityPages : public DashboardTest
{
};

TEST_F(CommunityPages, ThePlayersTabOpensItsPagesByNameAndSumsItsBadgesOnTheTab)
{
    // The social area's pages, which this area reaches by name only.
    kittest::defineStandInPages({"Friends", "InboxTopLevel", "UserSetting"});
    // show() also makes the window and fills `driver`, an empty optional until then, which the
    // taps below dereference.
    VZTabbedDashboardController& d = show();
    d.showTabViewControllerNamed("DuDodoz");
    auto* stack = dynamic_cast<VZFramedNavigationController*>(d.tabBar()->selectedViewController());
    ASSERT_TRUE(stack);
    auto* tab = dynamic_cast<VZDuDodozController*>(stack->viewControllers().front().get());
    ASSERT_TRUE(tab) << "the player's tab is its own page, not a placeholder";
    EXPECT_TRUE(tab->isBannerAvailableNow());
    EXPECT_EQ(tab->bannerCellControllerName(), "PlayerBanner");

    // The badges are read straight after the two posts with no clock step between, so the page has
    // to update them while each notification is being delivered.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationPendingFriendCountChanged, nullptr,
        platform::Dictionary{{std::string(VZNSNotificationInfoPendingFriendCount), 2}});
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationUnreadInboxCountChanged, nullptr,
        platform::Dictionary{{std::string(VZNSNotificationInfoUnreadInboxCount), 3}});
    EXPECT_EQ(tab->friendsBadge()->value(), 2);
    EXPECT_EQ(tab->inboxBadge()->value(), 3);
    // The tab's badge shows the sum of the page's two badges as text: 2 friends and 3 inbox
    // messages give "5".
    EXPECT_EQ(d.tabBarItems()[1]->badgeView()->label()->text(), "5");

    struct Case
    {
        const char* button;
        const char* title; // of the pushed page (the stand-ins carry their name)
    };
    for (const Case c :
         {Case{"My Friends", "Friends"}, Case{"Message Center", "InboxTopLevel"},
          Case{"Settings", "UserSetting"}, Case{"Help", "Help"}, Case{"My Games", "Dedir Games"}})
    {
        SCOPED_TRACE(c.button);
        const auto tapped = driver->tap(c.button);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        // Time is virtual here, so the push moves on only when the test advances the clock.
        driver->advance(1);
        ASSERT_EQ(stack->viewControllers().size(), 2u);
        platform::ViewController* top = stack->viewControllers().back().get();
        EXPECT_EQ(top->navigationItem()->title(), c.title);
        // The std::string makes this compare the text; two `const char*` would compare addresses.
        if (std::string(c.button) == "Help")
        {
            EXPECT_TRUE(dynamic_cast<VZHelpController*>(top));
        }
        // Without going back, the next case would find three pages on the stack instead of two.
        stack->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
}

TEST_F(CommunityPages, TheWebPagesAskForTheirServerPages)
{
    // The id becomes part of the action's path, while the optional placement becomes the value of
    // the single parameter.
    auto description =
        VZApplicationDescriptionController::applicationDescriptionForId("812", std::string("banner_3"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->getAction(), "client_applications/812/application_descriptions.iphone");
    auto params = description->getParameters();
    ASSERT_TRUE(params);
    ASSERT_EQ(params->size(), 1u);
    EXPECT_EQ((*params)[0]->name(), "app_banner_placement");
    EXPECT_EQ((*params)[0]->value(), "banner_3");
    EXPECT_EQ(description->getTitle(), "Info");
    EXPECT_EQ(description->notificationString(), "Downloaded Application Description");
    EXPECT_FALSE(
        VZApplicationDescriptionController::applicationDescriptionForId("812", std::nullopt)->getParameters())
        << "no placement, no parameter";

    VZFeaturedGamesController featured;
    EXPECT_EQ(featured.getAction(), "featured_apps_by_dev.iphone");
    EXPECT_EQ(featured.getTitle(), "Featured Games");
    ASSERT_TRUE(featured.getParameters());
    EXPECT_EQ((*featured.getParameters())[0]->name(), "client_application_id");
    VZHelpController help;
    EXPECT_EQ(help.getAction(), "help.iphone");
    EXPECT_EQ(help.getTitle(), "Help");
    EXPECT_FALSE(help.getParameters());
}

} // namespace
