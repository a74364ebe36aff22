/*
 * The tests check which feature buttons a game's profile page offers, how they are arranged, and
 * how the page reacts to going offline and to count notices. game() describes a game by its three
 * score features; make() puts a new page for it in the window and refreshes it, so the connection
 * and orientation must be chosen first. shown() and rowOf() then turn the button panel into titles
 * and row names that can be compared. The page is replaced by each make(), which means a reference
 * from an earlier call must not be used afterwards.
 */
#include "DashboardTestSupport.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/dashboard/VZGameProfileController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// The three flags decide which score buttons the page offers. The full and the short name differ,
// so a test can tell which of them a text uses.
Ref<VZGameProfilePageInfo> game(bool leaderboards, bool achievements, bool challenges,
                                const std::string& id = "other-game")
{
    auto info = platform::make<VZGameProfilePageInfo>();
    info->setResourceId(id);
    info->name = "Brine Dash";
    info->shortName = "Brine";
    info->hasLeaderboards = leaderboards;
    info->hasAchievements = achievements;
    info->hasChallenges = challenges;
    return info;
}

class GameProfile : public DashboardTest
{
protected:
    void SetUp() override
    {
        DashboardTest::SetUp();
        // The record that the forums warning was shown outlives a page, so it is reset here.
        // Otherwise the result would depend on which tests ran before.
        VZGameProfileController::resetForumWarning();
    }
    void TearDown() override
    {
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        page = nullptr;
        DashboardTest::TearDown();
    }
    VZGameProfileController& make(Ref<VZGameProfilePageInfo> info)
    {
        makeWindow();
        page = platform::make<VZGameProfileController>();
        window->addSubview(page->view());
        // The info is set and then refreshView() is called, so the page is fully built when make()
        // returns. A null info is allowed and stands for a failed download.
        page->setGameProfileInfo(std::move(info));
        page->refreshView();
        return *page;
    }
    // The buttons the panel shows, by title, in position order.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> titles;
        // Slots that hold no entry, or an entry whose content isn't a button, are left out, so
        // only real buttons reach the list.
        for (const auto& slot : page->buttonPanel()->buttons())
            if (auto* entry = dynamic_cast<VZButtonPanelEntry*>(slot.get()))
                if (auto* b = dynamic_cast<platform::Button*>(entry->button()))
                    titles.push_back(b->titleForState(platform::ControlStateNormal));
        return titles;
    }
    // The row word of a button's background ("Top", "Middle", "Bottom"), by the picture it shares.
    static std::string rowOf(platform::Button& b)
    {
        Ref<platform::PlatformImage> bg = b.backgroundImageForState(platform::ControlStateNormal);
        // A button without a background gives "none", and one with some other picture gives
        // "other", so a mismatch says what kind it is.
        if (!bg)
            return "none";
        for (const char* word : {"Top", "Middle", "Bottom"})
        {
            auto image = VZImageLoader::loadImage(std::string("VZGameProfileButton") + word + ".png");
            // Two image objects can share the same underlying picture, so the CGImage is compared,
            // not the image object.
            if (image && image->CGImage() == bg->CGImage())
                return word;
        }
        return "other";
    }
    Ref<VZGameProfileController> page;
};

TEST_F(GameProfile, TheGridShowsTheGamesFeaturesInOrderWithTheirRowBackgrounds)
{
    struct Case
    {
        bool landscape;
        std::vector<std::string> rows;
        platform::Size size;
    };
    // Leaderboards and challenges, no achievements, forums allowed.
    const Case cases[] = {
        {false, {"Top", "Top", "Middle", "Middle", "Bottom"}, {154, 118}},
        {true, {"Top", "Top", "Top", "Bottom", "Bottom"}, {156, 97}},
    };
    // The row words follow from five buttons in a fixed number of columns. Two columns give rows
    // of 2, 2 and 1, so top, middle and bottom; three columns give rows of 3 and 2, so a top and a
    // bottom with no middle.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
        landscape = c.landscape;
        answer();
        VZGameProfileController& p = make(game(true, false, true));
        EXPECT_FALSE(p.usingLongButtons());
        EXPECT_EQ(shown(), (std::vector<std::string>{"Leaderboards", "Challenges", "Forums", "Fan Club",
                                                     "Who's Playing"}));
        EXPECT_EQ(p.buttonPanel()->fixedNumColumns(), c.landscape ? 3 : 2);
        EXPECT_TRUE(p.buttonPanel()->centeredVertically());
        std::vector<std::string> rows;
        // The buttons are listed in the order the panel shows them, so that rows lines up with the
        // expected words. The casts bring the badge-carrying buttons to the common base type that
        // the list needs.
        for (platform::Button* b :
             {p.leaderboardsButton.get(), static_cast<platform::Button*>(p.challengesButton.get()),
              p.discussionsButton.get(), static_cast<platform::Button*>(p.fanClubButton.get()),
              p.whosPlayingButton.get()})
        {
            rows.push_back(rowOf(*b));
            EXPECT_EQ(b->frame().size, c.size);
            EXPECT_TRUE(b->isEnabled());
        }
        EXPECT_EQ(rows, c.rows);
        // A feature the game lacks may be either hidden or taken off the panel; both count as not
        // offered.
        EXPECT_TRUE(p.achievementsButton->isHidden() || !p.achievementsButton->superview());
        // The fixture is rebuilt by hand so that the second orientation starts from a new window
        // and page.
        TearDown();
        SetUp();
    }
}

TEST_F(GameProfile, AGameWithoutScoreFeaturesGetsTheLongButtonsInOneColumn)
{
    // Forums are allowed while no kit forbids user content.
    {
        // The inner scope ends p before the next make() replaces the page it refers to.
        VZGameProfileController& p = make(game(false, false, false));
        EXPECT_TRUE(p.usingLongButtons());
        EXPECT_EQ(shown(), (std::vector<std::string>{"Forums", "Fan Club", "Who's Playing"}));
        // The long buttons are 308 wide, as wide as two of the 154-wide grid buttons, so they are
        // stacked in a single column.
        EXPECT_EQ(p.buttonPanel()->fixedNumColumns(), 1);
        EXPECT_FALSE(p.buttonPanel()->centeredVertically());
        EXPECT_EQ(p.fanClubLongButton->frame().size, (platform::Size{308, 65}));
        auto bevel = VZImageLoader::loadImage("VZButtonBevel.png");
        ASSERT_TRUE(p.fanClubLongButton->backgroundImageForState(platform::ControlStateNormal));
        EXPECT_EQ(p.fanClubLongButton->backgroundImageForState(platform::ControlStateNormal)->CGImage(),
                  bevel->CGImage());
    }
    // A failed download (no data) offers the same always-there features.
    make(nullptr);
    // Without data the page can't know of any score feature, so the list must match that of a game
    // with none.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Forums", "Fan Club", "Who's Playing"}));
}

TEST_F(GameProfile, OfflineGreysOutTheServerFeaturesAndSaysSoWhenNothingIsLeft)
{
    // The connection goes first, because make() already refreshes the page and decides there which
    // buttons are enabled.
    online = false;
    VZGameProfileController& p = make(game(true, true, true));
    EXPECT_TRUE(p.wasOfflineLastRefresh());
    for (platform::Button* b :
         {static_cast<platform::Button*>(p.challengesButton.get()), p.discussionsButton.get(),
          p.whosPlayingButton.get(), static_cast<platform::Button*>(p.fanClubButton.get())})
        EXPECT_FALSE(b->isEnabled()) << b->titleForState(platform::ControlStateNormal);
    // The offline store here holds neither achievements nor leaderboards.
    EXPECT_FALSE(p.achievementsButton->isEnabled());
    EXPECT_FALSE(p.leaderboardsButton->isEnabled());
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert);
    // The message uses the short name "Brine", not the full "Brine Dash".
    EXPECT_EQ(alert->title(), "No offline support");
    EXPECT_EQ(alert->message(), "No offline functionality has been enabled for Brine");
    alert->cancelBySystem();

    // The long layout's buttons stand for the same server features: greyed out offline too.
    make(game(false, false, false));
    EXPECT_TRUE(page->usingLongButtons());
    EXPECT_FALSE(page->discussionsLongButton->isEnabled());
    EXPECT_FALSE(page->fanClubLongButton->isEnabled());
    EXPECT_FALSE(page->whosPlayingLongButton->isEnabled());

    // Back online, a refresh of the same page must enable the buttons again; nothing is rebuilt.
    online = true;
    page->refreshView();
    EXPECT_FALSE(page->wasOfflineLastRefresh());
    EXPECT_TRUE(page->fanClubLongButton->isEnabled());
}

// The page refreshes more than once while it stays offline (its download, the dashboard's switch
// to offline): the alert is said once as it goes offline, and again only after it was online.
TEST_F(GameProfile, TheNoOfflineSupportAlertShowsOnceAsThePageGoesOffline)
{
    online = false;
    VZGameProfileController& p = make(game(true, true, true));
    // Counts the alerts now on screen, so a repeated alert shows up as 2 and a dismissed one as 0.
    auto alerts = [] { return platform::AlertBase::shown().size(); };
    EXPECT_EQ(alerts(), 1u);
    p.refreshView();
    p.setOnlineStatus(false);
    EXPECT_EQ(alerts(), 1u);
    // Dismissing the alert doesn't allow it again: the page is still offline, so the next refresh
    // must leave the count at 0.
    platform::AlertBase::topmost()->cancelBySystem();
    p.refreshView();
    EXPECT_EQ(alerts(), 0u);
    // The refresh while online is what allows the alert again. Changing the flag there and back
    // without it would give the page nothing to notice.
    online = true;
    p.refreshView();
    online = false;
    p.refreshView();
    EXPECT_EQ(alerts(), 1u);
    platform::AlertBase::topmost()->cancelBySystem();
}

// A page no longer on screen (one a late reply still refreshes) tells the player nothing.
TEST_F(GameProfile, APageOffTheScreenSaysNothingAsItGoesOffline)
{
    VZGameProfileController& p = make(game(true, true, true));
    // The page is built on screen first and then detached. It goes offline only after that, so the
    // missing alert is due to its being off screen.
    p.view()->removeFromSuperview();
    online = false;
    p.refreshView();
    EXPECT_TRUE(platform::AlertBase::shown().empty());
}

TEST_F(GameProfile, TheForumsWarningShowsOnceAProcessWhateverThePage)
{
    const std::string warning =
        "We will never ask for your password or contact information in forums or chat. "
        "Posting of profanity, hateful, or threatening material may result in account "
        "suspension or removal.";
    // (Only the warning counts: a page of an earlier case may still say it is offline.)
    const auto warns = [&warning]
    {
        for (const auto& a : platform::AlertBase::shown())
            if (a->message() == warning)
                return true;
        return false;
    };
    // The first press must warn. The alert is cancelled before the next press, so a warning found
    // later could only be a new one.
    make(game(true, false, false));
    page->pressedDiscussions();
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), warning);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
    alert->cancelBySystem();
    page->pressedDiscussions();
    EXPECT_FALSE(warns());
    // A new page with another game id shows that the record isn't kept per page or per game.
    make(game(true, false, false, "another"));
    page->pressedDiscussions();
    EXPECT_FALSE(warns()) << "a second game page does not warn again";
    EXPECT_TRUE(VZGameProfileController::forumWarningShown());
}

TEST_F(GameProfile, BadgesCountOnlyForTheOwnGameAndFollowTheNotices)
{
    make(game(true, false, true, "other"));
    EXPECT_EQ(page->challengesButton->badgeNumber(), 0);
    // Once the page is a tab's root it follows the counts.
    VZTabbedDashboardController& d = show();
    // The page is handed the dashboard's first tab, whose badge then has to show the page's
    // counts.
    VZTabBarItem* tab = d.tabBarItems()[0].get();
    page->setOwningTabBarItem(tab);
    // The count travels in the notice's dictionary, and the test posts it directly, without a
    // server reply.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationUnviewedChallengeCountChanged, nullptr,
        platform::Dictionary{{std::string(VZNSNotificationInfoUnviewedChallengeCount), 4}});
    EXPECT_EQ(page->challengesButton->badgeNumber(), 4);
    EXPECT_EQ(tab->badgeView()->label()->text(), "4");
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationUnreadAnnouncementCountChanged, nullptr,
        platform::Dictionary{{std::string(VZNSNotificationInfoUnreadAnnouncementCount), 2}});
    EXPECT_EQ(page->fanClubButton->badgeNumber(), 2);
    // The tab shows the sum over the page's buttons: 4 challenges and 2 announcements make 6.
    EXPECT_EQ(tab->badgeView()->label()->text(), "6");
    // The page lets go of the tab before make() replaces it.
    page->setOwningTabBarItem(nullptr);

    // A game without challenges ignores the challenge count.
    make(game(true, false, false));
    page->setOwningTabBarItem(tab);
    // The count of 9 reaches the page, but with no challenges in this game the button's badge
    // stays at 0.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationUnviewedChallengeCountChanged, nullptr,
        platform::Dictionary{{std::string(VZNSNotificationInfoUnviewedChallengeCount), 9}});
    EXPECT_EQ(page->challengesButton->badgeNumber(), 0);
    page->setOwningTabBarItem(nullptr);
}

TEST_F(GameProfile, TheBannerIsOfferedOnlyAtTheRootOfItsStack)
{
    make(game(true, true, true));
    // The page needs a navigation stack around it, as the banner depends on its place there.
    // Pushing any other page on top is enough to withdraw it.
    auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
    EXPECT_TRUE(page->isBannerAvailableNow());
    EXPECT_EQ(page->bannerCellControllerName(), "FeaturedGame");
    nav->pushViewController(platform::make<platform::ViewController>(), false);
    EXPECT_FALSE(page->isBannerAvailableNow());
}

TEST_F(GameProfile, ButtonSizesFollowTheScreenAndTheButtonCount)
{
    struct Case
    {
        bool large, landscape;
        platform::Size many, few;
    };
    // On the small screen a long button is as wide as a full row of the grid: 3 x 156 = 468 in
    // landscape and 2 x 154 = 308 in portrait.
    for (const Case c : {Case{true, true, {210, 149}, {628, 99}}, Case{false, true, {156, 97}, {468, 65}},
                         Case{false, false, {154, 118}, {308, 65}}})
    {
        large = c.large;
        landscape = c.landscape;
        answer();
        EXPECT_EQ(VZGameProfileController::_buttonSizeForMaxButtons(6), c.many);
        // Four and three are the two sides of the limit: from four buttons on the small size is
        // used, up to three the long one.
        EXPECT_EQ(VZGameProfileController::_buttonSizeForMaxButtons(4), c.many);
        EXPECT_EQ(VZGameProfileController::_buttonSizeForMaxButtons(3), c.few);
    }
}

} // namespace
