/*
 * Loads the fan club page by name into a navigation stack of its own, with no dashboard around it,
 * and checks which rows it offers and what a click opens. The page is given its game before it is
 * shown, and the rows are read after viewWillAppear. Clicks go straight to the page's handler as a
 * section and a row. The second test also sets the kit's local game profile, which is shared
 * state, and clears it at the end.
 */
#include "DashboardTestSupport.h"
#include "tests/kit/ui/StandInPages.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/pages/dashboard/VZFanClubController.h"
#include "kit/pages/dashboard/VZFavoriteThisGameController.h"
#include "kit/ui/VZFramedNavigationController.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

class FanClub : public DashboardTest
{
};

TEST_F(FanClub, TheRowsFollowWhatTheGameOffersAndOpenTheirPages)
{
    // Makes only the window and the driver; show() would build a whole dashboard as well.
    makeWindow();
    Ref<platform::ViewController> loaded = VZControllerLoader::load("FanClub", nullptr);
    auto page = platform::ref_cast<VZFanClubController>(loaded);
    ASSERT_TRUE(page);
    auto other = platform::make<VZGameProfilePageInfo>();
    other->setResourceId("another-game");
    page->setPageContextGame(other);
    auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
    window->addSubview(nav->view());
    page->viewWillAppear(false);
    EXPECT_TRUE(page->registeredView()) << "the visit is reported once";
    EXPECT_FALSE(page->isBannerAvailableNow());

    // No kit here: user content is allowed and there is no featured application.
    std::vector<std::string> titles;
    // Collects the titles in row order, since the clicks below pick rows by index. A missing icon
    // is reported with its image name.
    for (const auto& row : page->rows())
    {
        titles.push_back(row->titleLabel->text());
        EXPECT_TRUE(row->iconView->image()) << row->iconView->imageName();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Add Game as Favorite", "Developer Announcements",
                                                "Subscribe to Newsletter", "Suggest a Feature"}));
    // Another game's fan club shows no announcement badge.
    EXPECT_EQ(page->rows()[1]->badgeView->value(), 0);

    // Section 0, row 0 is "Add Game as Favorite", so the favorite page must be pushed.
    page->onCellWasClicked(nullptr, {0, 0});
    driver->advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(dynamic_cast<VZFavoriteThisGameController*>(nav->viewControllers().back().get()));
    nav->popToRootViewControllerAnimated(false);
    // The four rows are 0 to 3 of section 0, so {0, 9} lies past the last row and {1, 0} in a
    // section that does not exist.
    page->onCellWasClicked(nullptr, {0, 9});
    page->onCellWasClicked(nullptr, {1, 0});
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "clicks outside the rows do nothing";
    nav->view()->removeFromSuperview();
}

TEST_F(FanClub, TheInviteRowShowsWhenTheGameSellsInAppAndOpensTheInvitation)
{
    kittest::defineStandInPages({"SelectInviteType"}); // the social area's page
    makeWindow();
    struct Case
    {
        bool inAppPurchase;
        std::vector<std::string> titles;
    };
    // The invite row comes second, not last, so with in-app purchase "Developer Announcements"
    // moves from row 1 to row 2 and there are five rows instead of four.
    const Case cases[] = {
        {false,
         {"Add Game as Favorite", "Developer Announcements", "Subscribe to Newsletter", "Suggest a Feature"}},
        {true,
         {"Add Game as Favorite", "Invite a Friend to Play", "Developer Announcements",
          "Subscribe to Newsletter", "Suggest a Feature"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inAppPurchase ? "in-app purchase" : "none");
        auto local = platform::make<VZGameProfilePageInfo>();
        local->setResourceId("777");
        local->hasiPurchase = c.inAppPurchase;
        // The same object serves as the local game and as the page's game, so this is the fan club
        // of the running game, unlike in the test above.
        VadoZidor::setLocalGameProfileInfo(local);
        auto page = platform::ref_cast<VZFanClubController>(VZControllerLoader::load("FanClub", nullptr));
        ASSERT_TRUE(page);
        page->setPageContextGame(local);
        auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->addSubview(nav->view());
        page->viewWillAppear(false);
        std::vector<std::string> titles;
        for (const auto& row : page->rows())
            titles.push_back(row->titleLabel->text());
        EXPECT_EQ(titles, c.titles);
        if (c.inAppPurchase)
        {
            EXPECT_TRUE(page->rows()[1]->iconView->image());
            // Row 1 is the invitation only in this case; without in-app purchase the same index is
            // "Developer Announcements".
            page->onCellWasClicked(nullptr, {0, 1});
            driver->advance(1);
            ASSERT_EQ(nav->viewControllers().size(), 2u) << "the invitation's first page";
            EXPECT_EQ(nav->viewControllers().back()->title(), "SelectInviteType") << "its stand-in here";
        }
        // Takes this case's page out of the window, which both cases share, before the next one is
        // added.
        nav->view()->removeFromSuperview();
    }
    // The fixture's TearDown does not touch the local game profile, so it is cleared here to keep
    // it from reaching later tests.
    VadoZidor::setLocalGameProfileInfo(nullptr);
}

} // namespace
