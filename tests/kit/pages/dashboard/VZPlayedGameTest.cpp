/*
 * The tests cover the page that lists played games and the rows in it, starting with the shake
 * detector on its own. The page tests follow its life on screen: while a shuffle page is shown it
 * takes over the shared accelerometer, and on leaving it hands back the earlier delegate and
 * interval. Others check how the scope, tab, player and discovery name choose the texts, the
 * header and the edit button. The row tests fill a cell with friends, scores and an icon, then
 * read which parts it shows and where its cart leads.
 */
#include "DashboardTestSupport.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/pages/dashboard/VZCommunityPages.h"
#include "kit/pages/dashboard/VZPlayedGameController.h"
#include "kit/services/VZProfileService.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/foundation/Application.h"
#include "platform/input/Accelerometer.h"

#include <cmath>

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// A shake needs a value above +1 and one below -1 on the same axis, both among the last ten
// readings. The limits are strict, so 1.01 counts where exactly 1 doesn't.
TEST(ShakeDetector, NeedsOneReadingAboveAndOneBelowOneGOnTheSameAxisWithinTen)
{
    struct Case
    {
        const char* what;
        std::vector<std::array<float, 3>> readings;
        bool shake; // after the last reading
    };
    const Case cases[] = {
        {"resting", {{0, 0, -1}, {0, 0, -1}}, false},
        {"x swings past both edges", {{1.2f, 0, -1}, {-1.3f, 0, -1}}, true},
        {"y swings", {{0, 1.01f, -1}, {0, -1.01f, -1}}, true},
        {"z swings", {{0, 0, 1.5f}, {0, 0, -1.5f}}, true},
        {"exactly one g does not count", {{1, 0, -1}, {-1, 0, -1}}, false},
        {"exactly one g on one side", {{1.5f, 0, -1}, {-1, 0, -1}}, false},
        {"edges on different axes", {{1.5f, 0, -1}, {0, -1.5f, -1}}, false},
        {"only one side", {{2, 0, -1}, {3, 0, -1}, {1.5f, 0, -1}}, false},
        // The +1.5 falls out of the window before the -1.5 comes: eleven readings apart.
        {"too far apart",
         {{1.5f, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {-1.5f, 0, 0}},
         false},
        {"ten apart is still inside",
         {{1.5f, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {0, 0, 0},
          {-1.5f, 0, 0}},
         true},
    };
    // Each case gets a new detector, so no reading carries over from the case before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VZShakeDetector d;
        bool seen = false;
        // Each answer overwrites the one before, so only the answer to the last reading is judged.
        // The earlier readings just fill the window.
        for (const auto& r : c.readings)
            seen = d.addReading(r[0], r[1], r[2]);
        EXPECT_EQ(seen, c.shake);
    }
    VZShakeDetector d;
    // The comma operator runs both readings in order and keeps only the second answer, the one
    // that completes the swing.
    EXPECT_TRUE((d.addReading(2, 0, 0), d.addReading(-2, 0, 0)));
    d.clear();
    // Without clear() the +2 and -2 would still be in the window, and this resting reading would
    // report a shake again.
    EXPECT_FALSE(d.addReading(0, 0, 0)) << "clearing empties every window";
    for (float v : d.previousX())
        EXPECT_EQ(v, 0);
}

// Stands for the delegate a game had installed, and counts the readings that reach it.
class RecordingAccelerometerDelegate : public platform::AccelerometerDelegate
{
public:
    int readings = 0;
    void accelerometer(platform::Accelerometer*, platform::Acceleration*) override { ++readings; }
};

class PlayedGames : public DashboardTest
{
protected:
    void TearDown() override
    {
        // The accelerometer is one shared object and the delegates are locals of the tests, so
        // neither a delegate nor an interval may stay behind for the next test.
        platform::Accelerometer::sharedAccelerometer()->setDelegate(nullptr);
        platform::Accelerometer::sharedAccelerometer()->setUpdateInterval(0.1);
        page = nullptr;
        DashboardTest::TearDown();
    }
    Ref<VZPlayedGameController> page;
};

TEST_F(PlayedGames, TheShufflePageOwnsTheAccelerometerWhileShownAndAShakeWaitsForTheReload)
{
    online = false; // the reloads fail at once: nothing is asked of a server
    platform::Accelerometer* acc = platform::Accelerometer::sharedAccelerometer();
    RecordingAccelerometerDelegate game;
    acc->setDelegate(&game);
    // The interval differs from the page's own 0.1, so the test can tell a restored value from one
    // that was left alone.
    acc->setUpdateInterval(0.5);

    makeWindow();
    page = platform::make<VZPlayedGameController>();
    // This name is what makes the page a shuffle page, and it also moves it to scope 2. It has to
    // be set before the page appears.
    page->setTargetDiscoveryPageName("dedir_five");
    EXPECT_EQ(page->scope(), 2);
    (void)page->view();
    page->viewDidAppear(false);
    // Appearing swaps the delegate and interval; the page must remember the earlier ones to give
    // them back later.
    EXPECT_EQ(acc->delegate(), page.get());
    EXPECT_DOUBLE_EQ(acc->updateInterval(), 0.1);
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Shuffle");
    EXPECT_TRUE(page->enableShake());

    // The shake also starts a reload. Watching stops until that is over, so one long shake can't
    // start several.
    acc->shake();
    EXPECT_FALSE(page->enableShake()) << "a shake is seen and the page stops watching";
    EXPECT_EQ(game.readings, 0) << "the game's delegate hears nothing while the page owns the sensor";
    // The reload's loading screen goes; one second later shakes count again.
    page->hideLoadingScreen();
    // Hiding the loading screen starts the wait of one second: at 0.9 s shakes are still ignored,
    // at 1.1 s they count again.
    driver->advance(0.9);
    EXPECT_FALSE(page->enableShake());
    driver->advance(0.2);
    EXPECT_TRUE(page->enableShake());

    page->viewDidDisappear(false);
    EXPECT_EQ(acc->delegate(), &game) << "the previous delegate and interval come back";
    EXPECT_DOUBLE_EQ(acc->updateInterval(), 0.5);
    // One reading after the page has gone shows that the restored delegate is really in use: its
    // count goes from 0 to 1.
    acc->deliverReading(0, 0, -1);
    EXPECT_EQ(game.readings, 1);
}

TEST_F(PlayedGames, OtherPagesLeaveTheAccelerometerAlone)
{
    platform::Accelerometer* acc = platform::Accelerometer::sharedAccelerometer();
    RecordingAccelerometerDelegate game;
    acc->setDelegate(&game);
    makeWindow();
    page = platform::make<VZPlayedGameController>();
    // A discovery page of another name gets neither the sensor nor the shuffle button, so
    // appearing and disappearing must both leave the game's delegate in place.
    page->setTargetDiscoveryPageName("developers_picks");
    (void)page->view();
    page->viewDidAppear(false);
    EXPECT_EQ(acc->delegate(), &game);
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    page->viewDidDisappear(false);
    EXPECT_EQ(acc->delegate(), &game);
}

TEST_F(PlayedGames, TextsFollowTheScopeTabAndPlayer)
{
    page = platform::make<VZPlayedGameController>();
    auto other = platform::make<VZUser>();
    other->setResourceId("77");
    other->setName("Ann");
    struct Case
    {
        int scope;
        bool favorites;
        bool otherPlayer;
        const char* message;
    };
    // The favourites tab has its own messages, one for the local player and one naming the other
    // player. On the other tab the scope decides: scope 1 speaks of friends, while 0 and 2 share
    // the failure text.
    const Case cases[] = {
        {1, false, false, "You have not added any VadoZidor friends yet. Find friends on the friends tab."},
        {0, false, false, "Failed to download games list"},
        {2, false, false, "Failed to download games list"},
        {0, true, false,
         "You don't have any favorite games. To favorite this game go to the game tab and press the Fan Club "
         "button."},
        {0, true, true, "Ann has not added any favorite games yet."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        page->setScope(c.scope);
        page->setContextUser(c.otherPlayer ? other : nullptr);
        // One page serves all the cases, so the tab is switched only when it differs from the one
        // the case needs.
        if (c.favorites != page->inFavoriteTab())
            c.favorites ? page->onFavoriteGamesSelected() : page->onAllGamesSelected();
        EXPECT_EQ(page->getNoDataFoundMessage(), c.message);
        // A null context user stands for the local player, whose list can be edited in each of
        // these cases.
        EXPECT_EQ(page->allowEditing(), !c.otherPlayer) << "only the local player's own list is editable";
    }
    auto game = platform::make<VZPlayedGame>();
    game->name = "Reef Run";
    EXPECT_EQ(page->getResourceDeletePromptText(game), "Reef Run will be removed from your games list but it "
                                                       "will be added again the next time you play it.");
    // A resource that isn't a played game has no name to put in the prompt, so the general
    // question is used.
    EXPECT_EQ(page->getResourceDeletePromptText(platform::make<VZUser>()), "Are you sure?");
    EXPECT_EQ(page->getResourceDeleteConfirmText(), "OK");
    EXPECT_EQ(page->getResourceDeleteCancelText(), "Cancel");
    EXPECT_TRUE(page->shouldConfirmResourceDeletion());
    // In scope 0 with no discovery name the page has its tabs and a leading cell. Setting a name,
    // even one like "x", takes both away.
    page->setScope(0);
    EXPECT_EQ(page->getTableHeaderControllerName(), "TabbedPageHeader");
    EXPECT_EQ(page->getLeadingCellControllerNameForSection(0), "DefaultLeading");
    page->setTargetDiscoveryPageName("x");
    EXPECT_EQ(page->getTableHeaderControllerName(), std::nullopt);
    EXPECT_EQ(page->getLeadingCellControllerNameForSection(0), std::nullopt);
}

TEST_F(PlayedGames, TheEditButtonShowsOnlyOnTheLocalPlayersAllGamesTab)
{
    // Offline, the page asks nothing of a server, and the button can be checked as soon as
    // viewWillAppear() returns.
    online = false;
    makeWindow();
    page = platform::make<VZPlayedGameController>();
    (void)page->view();
    page->viewWillAppear(false);
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Edit");
    // The button's title follows the table's editing state, so each toggle must change both.
    page->_toggleEditing();
    EXPECT_TRUE(page->tableView()->isEditing());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Done");
    page->_toggleEditing();
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Edit");
    page->onFavoriteGamesSelected();
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << "not in the favourites tab";
    page->onAllGamesSelected();
    EXPECT_TRUE(page->navigationItem()->rightBarButtonItem());

    auto other = platform::make<VZUser>();
    other->setResourceId("77");
    page->setContextUser(other);
    // The button is decided again as the page appears, so a changed context user is followed by
    // another viewWillAppear().
    page->viewWillAppear(false);
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << "not on another player's list";
    // The local player is restored first, so the discovery name is the only reason left for the
    // button to be missing.
    page->setContextUser(nullptr);
    page->setTargetDiscoveryPageName("developers_picks");
    page->viewWillAppear(false);
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << "not on a discovery page";
}

// Describes one player's part in a game: whether they have it, their score, and whether it is a
// favourite.
Ref<VZUserGameStat> stat(const std::string& user, bool has, std::uint32_t score, bool favorite)
{
    auto s = platform::make<VZUserGameStat>();
    s->userId = user;
    s->userHasGame = has;
    s->userGamerScore = score;
    s->userFavoritedGame = favorite;
    return s;
}

TEST_F(PlayedGames, TheCartOpensTheGamesPurchasePageOrItsStorePage)
{
    auto owner = platform::make<VZViewController>();
    // The cell opens pages through its owner, so the owner must sit in a navigation stack for the
    // push to have an effect.
    auto nav = VZFramedNavigationController::controllerWithRootViewController(owner);
    auto cell = platform::make<VZPlayedGameCell>();
    cell->initVZTableCellHelper("PlayedGame");
    cell->setOwner(owner.get());
    auto game = platform::make<VZPlayedGame>();
    game->name = "Reef Run";
    game->clientApplicationId = "55";
    game->iconUrl = "http://i/x.png";
    game->iTunesAppStoreUrl = "https://store.example/reef-run";
    // Another player has the game and the local one doesn't. Together with the icon this is what
    // turns the cart on.
    game->userGameStats = {stat("9", true, 50, true), stat(VadoZidor::lastLoggedInUserId(), false, 0, false)};
    cell->onResourceChanged(game);
    ASSERT_TRUE(cell->cartIsOn());
    // The press is simulated by sending the button's own event, so its connection to the cell is
    // tested too.
    cell->shoppingCartButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    auto* page = dynamic_cast<VZApplicationDescriptionController*>(nav->topViewController());
    ASSERT_TRUE(page) << "the game's purchase page";
    EXPECT_EQ(page->resourceId, "55");
    EXPECT_EQ(page->appBannerPlacement, std::optional<std::string>("playedGameCell"));

    // A game the service does not name by id: its store page, outside the kit.
    platform::Application::sharedApplication().clearOpenedURLs();
    // The same game object is changed and handed in again; the cell must go by the empty id now
    // and not by the one it showed before.
    game->clientApplicationId.clear();
    cell->onResourceChanged(game);
    cell->shoppingCartButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_EQ(platform::Application::sharedApplication().openedURLs(),
              std::vector<std::string>{"https://store.example/reef-run"});
    // The two pages are the owner and the purchase page from the first press, so the second press
    // pushed nothing.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(PlayedGames, AGameRowShowsFriendsScoresFavouritesAndTheCart)
{
    // The cell tells the local player's stat from the others by user id, so the test's stats must
    // carry the id that is logged in.
    const std::string me = VadoZidor::lastLoggedInUserId();
    struct Case
    {
        const char* what;
        std::uint32_t friends;
        std::string icon;
        std::vector<Ref<VZUserGameStat>> stats;
        const char* friendsText; // nullptr: hidden
        bool cart;
        const char* first;  // first score label
        const char* second; // second score label; nullptr: its stat view is hidden
        const char* winner; // "first", "second" or "neither"
        bool disclosure;
    };
    // The stats fill the labels in their order, and the higher score wins; equal scores have no
    // winner. When the local player lacks the game, the cart takes the place of the second score,
    // so no winner is marked. Without an icon there is no cart, and the missing score shows as 0:
    // 50 against 0 makes the first the winner.
    const Case cases[] = {
        {"one friend, no stats",
         1,
         "http://i/x.png",
         {},
         "1 friend has this game",
         false,
         nullptr,
         nullptr,
         "neither",
         true},
        {"two friends, no icon",
         2,
         "",
         {},
         "2 friends have this game",
         false,
         nullptr,
         nullptr,
         "neither",
         false},
        {"mine only",
         0,
         "http://i/x.png",
         {stat(me, true, 40, true)},
         nullptr,
         false,
         "40",
         nullptr,
         "neither",
         false},
        {"compared, I win",
         0,
         "http://i/x.png",
         {stat("9", true, 10, false), stat(me, true, 30, true)},
         nullptr,
         false,
         "10",
         "30",
         "second",
         false},
        {"compared, equal",
         0,
         "http://i/x.png",
         {stat("9", true, 30, false), stat(me, true, 30, false)},
         nullptr,
         false,
         "30",
         "30",
         "neither",
         false},
        {"compared, not mine: cart",
         0,
         "http://i/x.png",
         {stat("9", true, 50, true), stat(me, false, 0, false)},
         nullptr,
         true,
         "50",
         nullptr,
         "neither",
         false},
        {"not mine, no icon: no cart",
         0,
         "",
         {stat("9", true, 50, true), stat(me, false, 0, false)},
         nullptr,
         false,
         "50",
         "0",
         "first",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new cell for each case keeps labels and hidden flags of the previous one from passing
        // as results.
        auto cell = platform::make<VZPlayedGameCell>();
        cell->initVZTableCellHelper("PlayedGame");
        auto game = platform::make<VZPlayedGame>();
        game->name = "Reef Run";
        game->clientApplicationId = "55";
        game->friendsWithApp = c.friends;
        game->iconUrl = c.icon;
        game->userGameStats = c.stats;
        cell->onResourceChanged(game);
        EXPECT_EQ(cell->clientApplicationId(), "55");
        EXPECT_EQ(cell->nameLabel->text(), "Reef Run");
        EXPECT_EQ(cell->friendsWithAppLabel->isHidden(), c.friendsText == nullptr);
        // A text is compared only where the part is shown; for a hidden part the case has no text
        // to compare with.
        if (c.friendsText)
        {
            EXPECT_EQ(cell->friendsWithAppLabel->text(), c.friendsText);
        }
        EXPECT_EQ(cell->cartIsOn(), c.cart);
        EXPECT_EQ(cell->shoppingCartButton->isHidden(), !c.cart);
        EXPECT_EQ(cell->firstStatView->isHidden(), c.first == nullptr);
        if (c.first)
        {
            EXPECT_EQ(cell->firstGamerScoreLabel->text(), c.first);
        }
        EXPECT_EQ(cell->secondStatView->isHidden(), c.second == nullptr);
        if (c.second)
        {
            EXPECT_EQ(cell->secondGamerScoreLabel->text(), c.second);
        }
        // The winner is recognised by the picture of its score icon, so both icons are read and
        // "neither" requires that neither has it.
        const bool firstWins = cell->firstGamerScoreIcon->imageName() == "VZTableDedirPointsWin.png";
        const bool secondWins = cell->secondGamerScoreIcon->imageName() == "VZTableDedirPointsWin.png";
        EXPECT_EQ(firstWins, std::string(c.winner) == "first");
        EXPECT_EQ(secondWins, std::string(c.winner) == "second");
        // The arrow is expected in the first case only. The second also has friends and no stats
        // but lacks an icon, and gets none.
        EXPECT_EQ(cell->accessoryType() == platform::TableViewCellAccessoryType::DisclosureIndicator,
                  c.disclosure);
        EXPECT_EQ(cell->frame().size.height, 56);
        EXPECT_TRUE(cell->miniScreenshotOneView->isHidden());
    }
}

} // namespace
