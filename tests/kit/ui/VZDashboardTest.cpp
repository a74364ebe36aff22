/*
 * Exercises the dashboard from launch to dismissal, along with the common pages, friend picker and
 * choice list that appear in or beside it. The fixture builds a kit on a virtual clock, answers
 * the dashboard's questions from plain member flags, and drives a window through a UI driver. A
 * test sets flags, calls an entry point, advances time past the slide and then inspects the
 * controller tree, the recorded callbacks or the posted notifications. Dashboard, facade answers
 * and loader settings are shared by the process, so SetUp installs them before the kit starts and
 * TearDown resets them. Tests that open several dashboards in a row call reset between them, or
 * dismiss and let the slide finish.
 */
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZUIContext.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/ui/StandInPages.h"

#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Records the dashboard callbacks in the order they arrive, so a test can compare the full
// sequence and notice a callback that comes twice or not at all.
class GameDelegate : public VadoZidorDelegate
{
public:
    std::vector<std::string> heard;
    // The four dashboard selectors are answered with true and every other one with false, so the
    // kit is told that this delegate handles nothing else.
    bool respondsToSelector(Selector s) const override
    {
        return s == Selector::dashboardWillAppear || s == Selector::dashboardDidAppear ||
               s == Selector::dashboardWillDisappear || s == Selector::dashboardDidDisappear;
    }
    void dashboardWillAppear() override { heard.push_back("willAppear"); }
    void dashboardDidAppear() override { heard.push_back("didAppear"); }
    void dashboardWillDisappear() override { heard.push_back("willDisappear"); }
    void dashboardDidDisappear() override { heard.push_back("didDisappear"); }
};

// A content page that records its appearance calls.
class RecordingPage : public ViewController
{
public:
    // The overrides below add to this list without calling the base class, so it holds exactly the
    // appearance calls the page received.
    std::vector<std::string> log;
    void viewWillAppear(bool) override { log.push_back("willAppear"); }
    void viewDidAppear(bool) override { log.push_back("didAppear"); }
    void viewWillDisappear(bool) override { log.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
};

// Builds the kit, its window and the facts the dashboard asks for. The order in SetUp matters:
// subsystems, host facts, window and answers are in place before initializeKit runs.
class Dashboard : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The screen subsystem joins the base fixture's recorder, so calls such as
        // showErrorMessage reach real screens in these tests.
        VadoZidor::setSubsystems({m_recorder, std::make_shared<VZKitUIScreens>()});
        // The current facts are copied, one path is changed and the copy is written back, which
        // leaves the base fixture's other settings as they were.
        vz::HostFacts hostFacts = vz::hostFacts();
        hostFacts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(hostFacts);
        VZImageCache::initializeCache();
        window = Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver.emplace(*window);
        answer(false);
        // The facts read the fixture's flags at the moment they are asked. A test can therefore
        // change approved or online halfway through without installing the facts again.
        facts.hasUserApprovedDedir = [this] { return approved; };
        facts.isOnline = [this] { return online; };
        facts.isGameServerReachable = [this] { return reachable; };
        facts.isProviderAuthenticated = [this] { return authenticated; };
        facts.hasLastLoggedInUser = [] { return true; };
        facts.hasOfflineLeaderboards = [] { return false; };
        VZDashboard::setFacts(facts);
        game = make<GameDelegate>();
        initializeKit({}, VZDelegatesContainer::containerWithVadoZidorDelegate(game));
        // These loader settings are static and may hold values from other tests in the same
        // process, so all four are set here, the two overrides to nothing.
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("");
        VZControllerLoader::setOverrideClassNamePrefix(std::nullopt);
        VZControllerLoader::setOverrideAssetFileSuffix(std::nullopt);
        kittest::defineStandInPages({"GameProfile", "DuDodoz", "GameDiscovery", "UserDedirApproval",
                                     "AchievementList", "ImportFriends", "ChallengeList", "Leaderboard",
                                     "WhosPlaying", "ForumTopicList", "UseNewOrOldAccount",
                                     "SelectInviteType", "Conversation", "ApplicationDescription",
                                     "SelectChatRoomDefinition", "SendSocialNotification"});
    }
    // The dashboard goes first, while its facts and answers still exist. The facts and answers are
    // emptied next because their lambdas point to this fixture, and the base class is torn down
    // last.
    void TearDown() override
    {
        VZDashboard::reset();
        VZDashboard::setFacts({});
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        KitTest::TearDown();
    }
    // One flag sets both facts, so a large screen is also in landscape here and a phone is in
    // portrait. The window and orientation are read on each question, so later changes to those
    // members count without another call.
    void answer(bool large)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [large] { return large; };
        a.topApplicationWindow = [this] { return window.get(); };
        a.dashboardOrientation = [this] { return orientation; };
        a.dashboardBounds = [] { return VZDashboard::getDashboardBounds(); };
        a.resourceBundle = []
        { return Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle"); };
        vz::ui::setFacadeAnswers(a);
    }
    // Gives null when there is no root controller, when no transition runs, or when the animation
    // under that key is of another type.
    [[nodiscard]] Transition* containerTransition()
    {
        VZRootController* root = VZDashboard::getRootController();
        return root ? dynamic_cast<Transition*>(root->containerView()->layer()->animationForKey("transition"))
                    : nullptr;
    }
    // Time moves when a test advances it, so a slide of 0.5 seconds can be checked just before and
    // exactly at its end without real waiting.
    ScopedVirtualClock clock;
    Ref<Window> window;
    std::optional<platform::testing::UIDriver> driver;
    VZDashboardFacts facts;
    Ref<GameDelegate> game;
    bool approved = true, online = false, reachable = true, authenticated = true;
    // Read by the dashboardOrientation answer on each call; changing it turns nothing by itself
    // and posts no notification.
    int orientation = 1;
};

// Follows one full round: the game hears "will" at the start of a slide and "did" at its end, and
// the window holds nothing but the game's view afterwards.
TEST_F(Dashboard, LaunchingSlidesTheDashboardInOverTheGameAndDismissingTakesItAway)
{
    auto gameView = View::viewWithFrame({0, 0, 320, 480});
    window->addSubview(gameView.get());
    VadoZidor::launchDashboard();
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->view()->superview(), window.get());
    EXPECT_EQ(window->subviews().front().get(), gameView.get()); // the game stays below
    EXPECT_EQ(game->heard, std::vector<std::string>{"willAppear"});
    // The slide is a layer transition on the container view, not a change of the root view's
    // frame, so it is looked up by its key.
    Transition* in = containerTransition();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->type(), TransitionType::MoveIn);
    EXPECT_EQ(in->subtype(), TransitionSubtype::FromTop);
    EXPECT_DOUBLE_EQ(in->duration(), 0.5);
    EXPECT_EQ(in->timingFunction()->controlPoints(),
              TimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut)->controlPoints());
    EXPECT_TRUE(VZDashboard::isDashboardHubOpen());
    auto* tabs = dynamic_cast<VZTabBarController*>(root->contentController());
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(tabs->tabBar()->selectedTab());
    EXPECT_EQ(tabs->tabBar()->selectedTab()->viewControllerName(), "GameProfile"); // offline: its tab
    auto* tab = dynamic_cast<NavigationController*>(tabs->tabBar()->selectedViewController());
    ASSERT_TRUE(tab);
    auto* tabPage = dynamic_cast<kittest::StandInPage*>(tab->viewControllers().front().get());
    ASSERT_TRUE(tabPage) << "the tab's own page";
    EXPECT_EQ(tabPage->pageName, "GameProfile");

    // The slide lasts 0.5 seconds. At 0.49 the game has heard one call; the next 0.01 completes it
    // and brings the second.
    driver->advance(0.49);
    EXPECT_EQ(game->heard.size(), 1u);
    driver->advance(0.01);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"willAppear", "didAppear"}));

    VadoZidor::dismissDashboard();
    EXPECT_EQ(game->heard.back(), "willDisappear");
    Transition* out = containerTransition();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->type(), TransitionType::Reveal);
    EXPECT_EQ(out->subtype(), TransitionSubtype::FromBottom);
    // Already false while the slide out still runs, although the root controller stays until its
    // end.
    EXPECT_FALSE(VZDashboard::isShowingFullScreen());
    driver->advance(0.5);
    EXPECT_EQ(game->heard,
              (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_FALSE(VZDashboard::getRootController());
    // A single remaining subview shows that the root view was taken out of the window, not merely
    // hidden.
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front().get(), gameView.get());
}

// Uses a root controller without the dashboard around it, to check its own states: the content
// stays through the hide and is released with its view once the slide ends.
TEST_F(Dashboard, TheEndOfAHideReleasesTheContentControllerAfterItsDisappearance)
{
    auto root = make<VZRootController>();
    window->addSubview(root->view());
    auto page = make<RecordingPage>();
    root->showController(page);
    EXPECT_EQ(root->transitionState(), VZRootController::TransitionState::Showing);
    driver->advance(0.5);
    root->hideController();
    EXPECT_EQ(root->transitionState(), VZRootController::TransitionState::Hiding);
    EXPECT_TRUE(root->containerView()->isHidden());
    EXPECT_FALSE(page->view()->isHidden()); // the container hides, not the page
    driver->advance(0.5);
    EXPECT_EQ(page->log,
              (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_FALSE(root->contentController());
    EXPECT_FALSE(page->isViewLoaded());

    // A hide during the show: the show's transition is replaced and only the hide's end counts.
    auto early = make<RecordingPage>();
    root->showController(early);
    // Only 0.2 of the show's 0.5 seconds pass before the hide, so the page never gets its
    // didAppear; its log goes from willAppear straight to willDisappear.
    driver->advance(0.2);
    root->hideController();
    driver->advance(0.5);
    EXPECT_EQ(early->log, (std::vector<std::string>{"willAppear", "willDisappear", "didDisappear"}));
    EXPECT_FALSE(root->contentController());

    // Nothing shown: a hide starts nothing.
    root->hideController();
    EXPECT_FALSE(root->containerView()->layer()->animationForKey("transition"));
    // A second show replaces the kept controller without a hide.
    auto a = make<RecordingPage>();
    auto b = make<RecordingPage>();
    root->showController(a);
    // The replaced page is not told that it disappears: the last entry in its log is still
    // willAppear.
    root->showController(b);
    EXPECT_EQ(root->contentController(), b.get());
    EXPECT_TRUE(a->log.back() == "willAppear");
}

TEST_F(Dashboard, DismissingWhileItSlidesInTellsTheGameOnceAndLeavesNothing)
{
    VadoZidor::launchDashboard();
    driver->advance(0.2);
    VadoZidor::dismissDashboard();
    driver->advance(0.5);
    // Runs well past both slides, so a late callback from the interrupted slide in would show up
    // as an extra entry.
    driver->advance(1);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"willAppear", "willDisappear", "didDisappear"}));
    EXPECT_FALSE(VZDashboard::getRootController());
}

TEST_F(Dashboard, ADashboardTheKitDroppedAtItsShutdownTellsTheNextKitNothing)
{
    VadoZidor::launchDashboard();
    driver->advance(0.2);
    VadoZidor::shutdown();
    initializeKit({}, VZDelegatesContainer::containerWithVadoZidorDelegate(game));
    // Whatever the game heard from the launch and the shutdown is dropped, so any entry found
    // later must have come after the new kit started.
    game->heard.clear();
    driver->advance(1); // past the end of the dropped dashboard's slide
    EXPECT_TRUE(game->heard.empty()) << ::testing::PrintToString(game->heard);
    EXPECT_FALSE(VZDashboard::getRootController());
}

TEST_F(Dashboard, OpeningWhileTheDashboardSlidesOutWaitsForItToGo)
{
    VadoZidor::launchDashboard();
    driver->advance(0.5);
    VadoZidor::dismissDashboard();
    auto modal = make<RecordingPage>();
    // A root controller is still sliding out, so the modal is kept as the queued one instead of
    // replacing it at once.
    VZDashboard::presentRootControllerWithModal(modal);
    EXPECT_EQ(VZDashboard::queuedRootModal(), modal.get());
    driver->advance(0.5); // the old one is destroyed; the queued one opens at once
    ASSERT_TRUE(VZDashboard::getRootController());
    EXPECT_EQ(VZDashboard::getRootController()->contentController(), modal.get());
    EXPECT_FALSE(VZDashboard::queuedRootModal());
    // The old dashboard's didDisappear must come before the new one's willAppear; opening earlier
    // would mix the two rounds in the game's view.
    EXPECT_EQ(game->heard, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear",
                                                     "didDisappear", "willAppear"}));
}

TEST_F(Dashboard, WithoutApprovalTheApprovalFlowOpensAndWithoutAnAccountOfflineAnAlert)
{
    approved = false;
    VadoZidor::launchDashboard();
    ASSERT_TRUE(VZDashboard::getRootController());
    // The approval page arrives inside a navigation controller, not in the tab bar, which is why
    // isDashboardHubOpen is false although a root controller exists.
    auto* nav = dynamic_cast<NavigationController*>(VZDashboard::getRootController()->contentController());
    ASSERT_TRUE(nav);
    auto* page = dynamic_cast<kittest::StandInPage*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageName, "UserDedirApproval");
    EXPECT_FALSE(VZDashboard::isDashboardHubOpen());
    // The approval flow is removed directly, without a slide, so the next launch starts with no
    // root controller and is not queued.
    VZDashboard::reset();

    approved = true;
    authenticated = false;
    reachable = false;
    VadoZidor::launchDashboard();
    EXPECT_FALSE(VZDashboard::getRootController());
    const std::string dump = driver->dumpTree();
    EXPECT_NE(dump.find("No VadoZidor Account"), std::string::npos);
    EXPECT_NE(dump.find("You must go online once and connect to the VadoZidor server."), std::string::npos);
    // Answers the alert, which both proves that it has an "OK" button and leaves no alert open at
    // the end.
    EXPECT_TRUE(driver->answerAlert("OK"));
}

// Opened while the start's log-in runs, the dashboard would show offline (and its offline alerts)
// and turn online a moment later: it opens once the log-in has ended, once however often it was
// asked for meanwhile, online after a log-in that succeeded and offline after one that failed.
TEST_F(Dashboard, ALaunchDuringALogInOpensOnceTheLogInHasEnded)
{
    VadoZidor::setUserApprovedDedir();
    // Both outcomes run on the same kit, so the second pass also shows that the first one left no
    // state behind.
    for (bool succeeds : {true, false})
    {
        SCOPED_TRACE(succeeds ? "the log-in succeeds" : "the log-in fails");
        online = false;
        VadoZidor::doBootstrapAsUserId("4242", VZDelegate(), VZDelegate());
        ASSERT_TRUE(VadoZidor::isBootstrapInProgress());
        VadoZidor::launchDashboard();
        // Asked for twice on purpose: the two requests must lead to a single dashboard after the
        // log-in.
        VadoZidor::launchDashboard();
        EXPECT_FALSE(VZDashboard::getRootController()) << "nothing opens while the log-in runs";
        // Set before the log-in ends, because the dashboard opens within the calls below and reads
        // this flag then.
        online = succeeds;
        if (succeeds)
            VadoZidor::sharedInstance()->sessionDidLoginUser(nullptr, nullptr);
        else
            VadoZidor::sharedInstance()->sessionFailureWithException(false);
        EXPECT_FALSE(VadoZidor::isBootstrapInProgress());
        ASSERT_TRUE(VZDashboard::getRootController());
        EXPECT_TRUE(VZDashboard::isDashboardHubOpen());
        VZDashboard::reset();
        // Nothing is left waiting for the next log-in.
        VadoZidor::doBootstrapAsUserId("4242", VZDelegate(), VZDelegate());
        VadoZidor::sharedInstance()->sessionFailureWithException(false);
        EXPECT_FALSE(VZDashboard::getRootController());
    }
}

TEST_F(Dashboard, EntryPointsPushTheirScreensOnlineAndOpenNothingWithoutUserContent)
{
    online = true;
    VZDashboard::launchDashboardWithAchievementsPage();
    ASSERT_TRUE(VZDashboard::getRootController());
    NavigationController* nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(dynamic_cast<VZFramedNavigationController*>(nav));
    // The first page is the tab's own and the second is the pushed one, so going back from the
    // achievements leads to the tab and not out of the dashboard.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto* pushed = dynamic_cast<kittest::StandInPage*>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->pageName, "AchievementList");
    VZDashboard::reset();

    // Offline the tab is the offline tab and nothing is pushed.
    online = false;
    VZDashboard::launchDashboardWithFindFriendsPage();
    nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    // One page is left on the stack: the tab's own. Without a connection the friends page is not
    // pushed on it.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    VZDashboard::reset();

    // Without chat the forum entry point does not even open an empty dashboard.
    VadoZidor::setLoggedInUserHasChatEnabled(false);
    VZDashboard::launchDashboardWithForumsPage();
    EXPECT_FALSE(VZDashboard::getRootController());
}

// Each row names an entry point, the tab that has to be selected, the page on top of it and the
// exact parameters. Chat is switched on beforehand because the forum entry opens nothing without
// it.
TEST_F(Dashboard, EveryEntryPointOpensItsPageOnItsTabWithItsArguments)
{
    online = true;
    VadoZidor::setLoggedInUserHasChatEnabled(true);
    struct Case
    {
        const char* entry;
        std::function<void()> open;
        const char* tab;
        const char* page;
        // Compared as a whole, so an additional parameter fails the row as well. An empty
        // dictionary means the page was opened with none.
        platform::Dictionary params;
    };
    const Case cases[] = {
        {"find friends",
         [] { VZDashboard::launchDashboardWithFindFriendsPage(); },
         "DuDodoz",
         "ImportFriends",
         {}},
        {"challenges",
         [] { VZDashboard::launchDashboardWithChallengesPage(); },
         "GameProfile",
         "ChallengeList",
         {}},
        {"leaderboards",
         [] { VZDashboard::launchDashboardWithListLeaderboardsPage(); },
         "GameProfile",
         "Leaderboard",
         {}},
        {"achievements",
         [] { VZDashboard::launchDashboardWithAchievementsPage(); },
         "GameProfile",
         "AchievementList",
         {}},
        {"who's playing",
         [] { VZDashboard::launchDashboardWithWhosPlayingPage(); },
         "GameProfile",
         "WhosPlaying",
         {}},
        {"forums", [] { VZDashboard::launchDashboardWithForumsPage(); }, "GameProfile", "ForumTopicList", {}},
        {"switch user",
         [] { VZDashboard::launchDashboardWithSwitchUserPage(); },
         "DuDodoz",
         "UseNewOrOldAccount",
         {}},
        {"invite",
         [] { VZDashboard::launchDashboardWithInvitePage(); },
         "GameProfile",
         "SelectInviteType",
         {}},
        {"specific invite",
         [] { VZDashboard::launchDashboardWithSpecificInvite("inv-7"); },
         "DuDodoz",
         "SelectInviteType",
         {{"inviteId", "inv-7"}}},
        {"message to a user",
         [] { VZDashboard::launchDashboardWithIMToUser("u-42", "Race you!"); },
         "DuDodoz",
         "Conversation",
         {{"otherUserId", "u-42"}, {"initialText", "Race you!"}}},
        {"purchase",
         [] { VZDashboard::launchDashboardWithiPurchasePage("app-9"); },
         "GameDiscovery",
         "ApplicationDescription",
         {{"applicationId", "app-9"}, {"appBannerPlacement", "directDashboardLaunch"}}},
        {"global chat rooms",
         [] { VZDashboard::launchDashboardWithListGlobalChatRoomsPage(); },
         "GameProfile",
         "SelectChatRoomDefinition",
         {{"includeGlobalRooms", true},
          {"includeDeveloperRooms", false},
          {"includeApplicationRooms", false}}},
        {"social post",
         [] { VZDashboard::launchDashboardWithSocialNotificationWithPrepopulatedText("t", "m", "i", "u"); },
         "GameProfile",
         "SendSocialNotification",
         {{"text", "t"}, {"message", "m"}, {"imageName", "i"}, {"linkedUrl", "u"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        c.open();
        // The root controller may be absent if the entry point opened nothing, so it is checked
        // before its content is read; the row then fails on the assertion instead of crashing.
        auto* tabs = dynamic_cast<VZTabBarController*>(
            VZDashboard::getRootController() ? VZDashboard::getRootController()->contentController()
                                             : nullptr);
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->tabBar()->selectedTab()->viewControllerName(), c.tab);
        NavigationController* nav = VZDashboard::getActiveNavigationController();
        ASSERT_TRUE(nav);
        ASSERT_EQ(nav->viewControllers().size(), 2u) << "the tab's page and the opened page";
        auto* page = dynamic_cast<kittest::StandInPage*>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageName, c.page);
        EXPECT_EQ(page->params, c.params);
        // Without the reset the next row would act on an open dashboard and its tab and stack
        // depth would depend on the row before.
        VZDashboard::reset();
    }
}

TEST_F(Dashboard, ANameThatLoadsNothingIsLoggedAndPushesNothing)
{
    online = true;
    // Collects log lines from here on, so the two failed loads must account for every line
    // compared below.
    platform::LogCapture log;
    EXPECT_FALSE(VZDashboard::loadPage("NoSuchScreen"));
    EXPECT_FALSE(VZDashboard::loadPageWithParams("NoSuchScreen", {{"a", 1}}));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>(2, "VadoZidor: no screen loads for the name \"NoSuchScreen\""));
    // Two names are pushed in order on one tab. The first loads nothing and is passed over, so the
    // stack ends with two pages: the tab's own and the achievements.
    VZDashboard::launchDashboardWithDelegate(nullptr, std::string(VZDashboard::kTabNowPlaying),
                                             {std::string("NoSuchScreen"), std::string("AchievementList")});
    NavigationController* nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the missing screen is skipped, the next one pushed";
    auto* page = dynamic_cast<kittest::StandInPage*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageName, "AchievementList");
}

TEST_F(Dashboard, OnlineAndOfflineSwitchesHappenOnlyOnAChange)
{
    std::vector<std::string> posted;
    auto& center = NotificationCenter::defaultCenter();
    auto on = center.addObserver(VZNSNotificationUserOnline, nullptr,
                                 [&](const Notification& n) { posted.push_back(n.name); });
    auto off = center.addObserver(VZNSNotificationUserOffline, nullptr,
                                  [&](const Notification& n) { posted.push_back(n.name); });
    // Set to a value other than zero so that the check after the switches can show it was cleared
    // on the way.
    VadoZidor::setPendingFriendsCount(4);
    VZDashboard::switchToOfflineDashboard(); // already offline: nothing
    VZDashboard::switchToOnlineDashboard();
    // The repeated call must not post again: four switches are asked for and two notifications
    // come out.
    VZDashboard::switchToOnlineDashboard();
    VZDashboard::switchToOfflineDashboard();
    EXPECT_EQ(posted,
              (std::vector<std::string>{"VZNSNotificationUserOnline", "VZNSNotificationUserOffline"}));
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 0u);
    center.removeObserver(on);
    center.removeObserver(off);
}

// For each orientation a view gets a rotation, swapped bounds for the landscapes and the screen's
// centre. The view starts with an unrelated frame to show that nothing of it is kept.
TEST_F(Dashboard, ViewsTurnToTheDashboardOrientationAboutTheScreensCentre)
{
    struct Case
    {
        int orientation;
        AffineTransform t;
        Rect bounds;
    };
    for (const Case& c : std::vector<Case>{{1, {1, 0, 0, 1, 0, 0}, {0, 0, 320, 480}},
                                           {2, {-1, 0, 0, -1, 0, 0}, {0, 0, 320, 480}},
                                           {3, {0, 1, -1, 0, 0, 0}, {0, 0, 480, 320}},
                                           {4, {0, -1, 1, 0, 0, 0}, {0, 0, 480, 320}}})
    {
        auto v = View::viewWithFrame({10, 10, 50, 50});
        VZDashboard::transformView(*v, c.orientation);
        EXPECT_EQ(v->transform(), c.t) << c.orientation;
        EXPECT_EQ(v->bounds(), c.bounds) << c.orientation;
        EXPECT_EQ(v->center(), (Point{160, 240})) << c.orientation;
        // With orientation 3 the bounds are 480 by 320. Turned a quarter about (160, 240) they
        // cover 320 by 480 from (0, 0), so the frame is the same in all four cases.
        EXPECT_EQ(v->frame(), Rect(0, 0, 320, 480)) << c.orientation;
        auto viaFacade = View::viewWithFrame({10, 10, 50, 50});
        VadoZidor::transformView(*viaFacade, c.orientation);
        EXPECT_EQ(viaFacade->transform(), c.t) << "the facade's name turns it the same way";
        EXPECT_EQ(viaFacade->bounds(), c.bounds);
    }
    EXPECT_EQ(VadoZidor::getTopApplicationWindow(), window.get());
    VadoZidor::setDashboardOrientation(3);
    // With no dashboard up on a phone the new value is stored at once; while one is up it would be
    // ignored.
    EXPECT_EQ(VadoZidor::getDashboardOrientation(), 3);
    EXPECT_EQ(VZDashboard::getDashboardBounds(), Rect(0, 0, 480, 320));
    answer(true);
    // On a large screen the bounds come from a different rule, so the same call no longer follows
    // the phone's sizes.
    EXPECT_EQ(VZDashboard::getDashboardBounds(), Rect(3, 3, 640, 480));
}

TEST_F(Dashboard, OnALargeScreenTheDashboardMovesOutOfTheKeyboardsWay)
{
    answer(true);
    auto root = make<VZRootController>();
    window->addSubview(root->view());
    // The appearance calls are made by hand because no dashboard presents this controller; the
    // matching viewWillDisappear closes the test.
    root->viewWillAppear(false);
    root->showController(make<RecordingPage>());
    auto& center = NotificationCenter::defaultCenter();
    root->adjustForKeyboard(1);
    // The argument is an orientation. In portrait the container's centre goes to 491 and in the
    // landscape below to 373.
    EXPECT_EQ(root->containerView()->center().y, 491);
    root->adjustForKeyboard(3);
    EXPECT_EQ(root->containerView()->center().y, 373);
    orientation = 3;
    center.postNotificationName(KeyboardWillShowNotification);
    EXPECT_TRUE(root->isKeyboardShowing());
    // Half the container's height plus 30 puts its top edge 30 points below the top. For a height
    // of 480 the centre would be at 240 + 30 = 270.
    const float shown = root->containerView()->bounds().size.height / 2 + 30;
    EXPECT_EQ(root->containerView()->center().y, shown);
    // Between the two landscapes nothing moves.
    root->containerView()->setCenter({root->containerView()->center().x, 7});
    center.postNotificationName(
        VZNSNotificationDashboardOrientationChanged, nullptr,
        Dictionary{{std::string(VZNSNotificationInfoNewOrientation), std::int64_t(4)},
                   {std::string(VZNSNotificationInfoOldOrientation), std::int64_t(3)}});
    EXPECT_EQ(root->containerView()->center().y, 7);
    center.postNotificationName(
        VZNSNotificationDashboardOrientationChanged, nullptr,
        Dictionary{{std::string(VZNSNotificationInfoNewOrientation), std::int64_t(1)},
                   {std::string(VZNSNotificationInfoOldOrientation), std::int64_t(3)}});
    // Going from a landscape to portrait with the keyboard still up does move the container, to
    // the same centre as the direct call for portrait gave.
    EXPECT_EQ(root->containerView()->center().y, 491);
    root->viewWillDisappear(false);
}

// Presents the same small overlay on both screen kinds; the backdrop view depends on the screen,
// while the frame and the slide direction do not.
TEST_F(Dashboard, AnOverlayGetsTheBlackBackdropOnAPhoneOnly)
{
    for (bool large : {false, true})
    {
        answer(large);
        auto modal = make<RecordingPage>();
        // Deliberately smaller than the dashboard, so the later frame check shows that the size
        // was replaced.
        modal->view()->setFrame({0, 0, 200, 300});
        VZDashboard::presentModalOverlay(modal);
        VZRootController* root = VZDashboard::getRootController();
        ASSERT_TRUE(root);
        View* backdrop = root->view()->viewWithTag(489);
        // The backdrop has to exist exactly when the screen is not large: present in the first
        // round and absent in the second.
        EXPECT_EQ(bool(backdrop), !large) << large;
        if (backdrop)
        {
            driver->advance(0.5);
            EXPECT_FLOAT_EQ(backdrop->alpha(), 0.85f);
        }
        // The root controller then gives it the dashboard's bounds, as every content controller.
        EXPECT_EQ(modal->view()->frame(), VZDashboard::getDashboardBounds()) << large;
        EXPECT_EQ(root->transitionIn(), TransitionSubtype::FromBottom);
        VZDashboard::reset();
    }
}

} // namespace

#include "kit/kernel/VZReachability.h"
#include "kit/ui/VZCommonScreens.h"
#include "platform/ui/NavigationItem.h"

namespace
{

// Receives a VZDelegate callback through a member function and counts it, which tells a callback
// that came once from one that was repeated or dropped.
class Counter : public Object, public VZCallbackable
{
public:
    int calls = 0;
    void called(const Ref<Object>&) { ++calls; }
    // Says that callbacks are welcome at any time, so a count of zero comes from the caller and
    // not from this receiver.
    bool canReceiveCallbacksNow() override { return true; }
};

using CommonScreens = Dashboard;

// Asks for the disappearance three times: during the appearance, again while that request is
// queued, and once more while it runs. The first delegate alone is called, and only once.
TEST_F(CommonScreens, AHideWhileTheLoadingOverlayAppearsWaitsForTheEndOfTheAppearance)
{
    auto loading = VZLoadingController::loadingControllerWithText("Loading");
    ASSERT_TRUE(loading);
    VZLoadingView* v = loading->loadingView();
    window->addSubview(v);
    loading->showLoadingScreen();
    EXPECT_TRUE(v->isAppearing());
    auto first = make<Counter>();
    auto second = make<Counter>();
    v->playDisappearTransition(VZDelegate(first.get(), &Counter::called));
    EXPECT_TRUE(v->isDisappearQueued());
    // A different receiver is passed so the test can tell which request is honoured; its count
    // must stay at zero.
    v->playDisappearTransition(VZDelegate(second.get(), &Counter::called)); // queued already: ignored
    driver->advance(0.25);                                                  // the appearance ends
    EXPECT_FALSE(v->isAppearing());
    EXPECT_TRUE(v->isDisappearing());
    EXPECT_EQ(v->superview(), window.get());
    v->playDisappearTransition(VZDelegate(second.get(), &Counter::called)); // during the disappearance
    // The disappearance takes 0.5 seconds from the end of the appearance: nothing is called at
    // 0.49, and the last 0.01 brings the callback and takes the view out of the window.
    driver->advance(0.49);
    EXPECT_EQ(first->calls, 0);
    driver->advance(0.01);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0);
    EXPECT_FALSE(v->superview());
    driver->advance(1);
    EXPECT_EQ(first->calls, 1);
    // The edge strips tile whole pattern widths up to the centre image and from its right edge.
    ASSERT_TRUE(v->leftView() && v->leftView()->patternImage());
    const float pw = v->leftView()->patternImage()->size().width;
    const float cx = v->centerImage()->frame().origin.x;
    // Rounding up leaves no gap at the screen's edge. With a centre image at 100 and a pattern 32
    // wide, four widths give 128, so the strip starts at -28 and ends exactly at 100.
    EXPECT_EQ(v->leftView()->frame().size.width, std::ceil(cx / pw) * pw);
    EXPECT_EQ(v->leftView()->frame().origin.x, cx - std::ceil(cx / pw) * pw);
    EXPECT_EQ(v->rightView()->frame().origin.x, cx + v->centerImage()->frame().size.width);
}

// Covers an error page with and without its offline button, and the maintenance page, which takes
// its text from a server reply.
TEST_F(CommonScreens, ErrorPagesTellTheirMessageAndTheMaintenanceNoticeReadsTheReply)
{
    auto plain = VZDeadEndErrorController::deadEndErrorWithMessage("Something broke.");
    ASSERT_TRUE(plain);
    auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
    window->addSubview(nav->view());
    nav->viewDidAppear(false);
    nav->pushViewController(plain, false);
    EXPECT_EQ(plain->title(), "Error");
    EXPECT_EQ(plain->messageView()->text(), "Something broke.");
    EXPECT_TRUE(plain->offlineButton()->isHidden());
    auto offline = VZDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton("Offline?");
    EXPECT_FALSE(offline->offlineButton()->isHidden());

    // The notice text is taken from the server_interruption_notice element and not from the whole
    // reply.
    auto notice = VZServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(Data::fromString(
        "<reply><server_interruption_notice>Back at 6.</server_interruption_notice></reply>"));
    ASSERT_TRUE(notice);
    nav->pushViewController(notice, false);
    EXPECT_EQ(notice->title(), "Maintenance");
    EXPECT_EQ(notice->messageView()->text(), "Back at 6.");
    EXPECT_TRUE(notice->navigationItem()->hidesBackButton());
    auto broken =
        VZServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(Data::fromString("<nope"));
    // A reply that cannot be parsed still gives a page, with an empty message, so the caller has
    // something to show.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->message(), "");
}

TEST_F(CommonScreens, TheMustBeOnlinePageLeavesAsSoonAsTheNetworkReturns)
{
    // The network is set to unreachable before the page is made, so the change below is a real
    // return of the connection.
    VZReachability::Instance()->source()->setStatus(platform::Reachability::NotReachable);
    auto page = VZMustBeOnlineErrorController::mustBeOnlineErrorWithMessage("Go online.");
    ASSERT_TRUE(page);
    auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
    window->addSubview(nav->view());
    nav->viewDidAppear(false);
    nav->pushViewController(page, false);
    EXPECT_EQ(page->title(), "You're Offline");
    EXPECT_TRUE(page->navigationItem()->hidesBackButton());
    EXPECT_TRUE(page->hasReachabilityObserver());
    VZReachability::Instance()->source()->setStatus(platform::Reachability::ReachableViaWWAN);
    // The page removes itself without a tap. The driver keeps running until the root page alone is
    // left on the stack, and gives up after its limit of 10.
    ASSERT_TRUE(driver->runUntil([&] { return nav->viewControllers().size() == 1; }, 10));
}

TEST_F(CommonScreens, ContinueReturnsWhereTheMessagePageWasAskedToReturn)
{
    struct Case
    {
        std::string setting;
        // Counted from a stack of four: root, second, third and the message page. Returning to the
        // second leaves two, returning to the root leaves one, and an invocation leaves all four.
        std::size_t stackAfter;
        int invoked;
    };
    for (const Case& c : std::vector<Case>{{"popTo", 2, 0}, {"invocation", 4, 1}, {"root", 1, 0}})
    {
        auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
        auto second = make<VZViewController>();
        nav->pushViewController(second, false);
        nav->pushViewController(make<VZViewController>(), false);
        auto message = make<VZShowMessageAndReturnController>();
        nav->pushViewController(message, false);
        int invoked = 0;
        // The "root" row sets neither member, which makes it the case where the page falls back to
        // the bottom of the stack.
        if (c.setting == "popTo")
            message->controllerToPopTo = second;
        else if (c.setting == "invocation")
            message->continueInvocation = [&invoked] { ++invoked; };
        message->clickedContinue();
        driver->advance(1);
        EXPECT_EQ(nav->viewControllers().size(), c.stackAfter) << c.setting;
        EXPECT_EQ(invoked, c.invoked) << c.setting;
        // Checked in every row, including the one that set it: after Continue the page no longer
        // holds the controller it returned to.
        EXPECT_FALSE(message->controllerToPopTo) << c.setting;
    }
    // The page asks the framed navigation for the full-screen frame while it shows.
    std::vector<std::string> posted;
    auto& center = NotificationCenter::defaultCenter();
    auto a = center.addObserver(VZNSNotificationFullscreenFrameOn, nullptr,
                                [&](const Notification& n) { posted.push_back(n.name); });
    auto b = center.addObserver(VZNSNotificationFullscreenFrameOff, nullptr,
                                [&](const Notification& n) { posted.push_back(n.name); });
    auto message = make<VZShowMessageAndReturnController>();
    // The two appearance calls are made directly, without a navigation controller, so the
    // notifications must come from the page itself.
    message->viewWillAppear(false);
    message->viewWillDisappear(false);
    EXPECT_EQ(posted, (std::vector<std::string>{"VZNSNotificationFullscreenFrameOn",
                                                "VZNSNotificationFullscreenFrameOff"}));
    center.removeObserver(a);
    center.removeObserver(b);
}

// Notes how the picker ended, as "picked" or "cancelled"; the chosen user is not kept.
class PickerDelegate : public VZFriendPickerDelegate
{
public:
    std::vector<std::string> heard;
    void pickerFinishedWithSelectedUser(const Ref<VZUser>&) override { heard.push_back("picked"); }
    void pickerCancelled() override { heard.push_back("cancelled"); }
};

// Goes through a launch that is refused offline, one with no dashboard open, and one over an open
// dashboard. The delegate is kept throughout, so its list grows from case to case.
TEST_F(CommonScreens, TheFriendPickerOpensInItsPresentationsAndOnlyAUserCellPicks)
{
    PickerDelegate delegate;
    VZFriendPickerController::launchPickerWithDelegate(&delegate); // offline: nothing opens
    EXPECT_FALSE(VZDashboard::getRootController());

    online = true;
    // Without a dashboard: the picker is the root of a framed navigation over the game.
    VZFriendPickerController::launchPickerWithDelegate(&delegate, "Pick one", std::string());
    ASSERT_TRUE(VZDashboard::getRootController());
    auto* nav =
        dynamic_cast<VZFramedNavigationController*>(VZDashboard::getRootController()->contentController());
    ASSERT_TRUE(nav);
    auto* picker = dynamic_cast<VZFriendPickerController*>(nav->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Select Friend");
    EXPECT_EQ(picker->promptText, "Pick one");
    EXPECT_FALSE(picker->scopedByApplicationId); // an empty id: all followed users
    EXPECT_FALSE(nav->isNavigationBarHidden());  // the picker always wants its bar (and close button)
    ASSERT_TRUE(picker->navigationItem()->rightBarButtonItem());
    driver->advance(0.5);
    // The kit's error screens are held back while the picker is up, and the pick below must allow
    // them again.
    EXPECT_FALSE(VadoZidor::areErrorScreensAllowed());
    picker->onCellWasClicked(make<Object>(), true);  // not a user: nothing
    picker->onCellWasClicked(make<VZUser>(), false); // not a user cell (the load-more row): nothing
    EXPECT_TRUE(delegate.heard.empty());
    picker->onCellWasClicked(make<VZUser>(), true);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"picked"});
    EXPECT_TRUE(VadoZidor::areErrorScreensAllowed());
    // The delegate was told at once, but the dashboard still has to slide out, so time passes
    // before the root controller is checked.
    driver->advance(1);
    EXPECT_FALSE(VZDashboard::getRootController()); // the dashboard it opened goes with it

    // Over an open dashboard on a phone: a modal of the root controller; closing cancels.
    VadoZidor::launchDashboard();
    driver->advance(0.5);
    VZFriendPickerController::launchPickerWithDelegate(&delegate, "Pick", std::string("app-1"));
    VZRootController* root = VZDashboard::getRootController();
    // Here the picker does not become the root controller's content: the dashboard stays
    // underneath and the picker lies over it as a modal.
    ASSERT_TRUE(root && root->modalViewController());
    auto* modalNav = dynamic_cast<VZFramedNavigationController*>(root->modalViewController());
    ASSERT_TRUE(modalNav);
    auto* second = dynamic_cast<VZFriendPickerController*>(modalNav->topViewController());
    ASSERT_TRUE(second);
    // A non-empty application id is kept as the scope, in contrast to the first launch.
    EXPECT_EQ(second->scopedByApplicationId, "app-1");
    second->cancel();
    // The first entry stems from the earlier pick, so closing this picker adds exactly one
    // "cancelled".
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"picked", "cancelled"}));
}

// A picker pushed on a page of the open dashboard (a game opens it there by name): picking a friend
// or closing it goes back to that page, and the dashboard stays open.
TEST_F(CommonScreens, APickerPushedOnADashboardPageGoesBackToThatPage)
{
    online = true;
    // Both ways out must lead to the same place, so the whole sequence runs once for a pick and
    // once for a cancel.
    for (const bool pick : {true, false})
    {
        VadoZidor::launchDashboard();
        driver->advance(0.5);
        NavigationController* nav = VZDashboard::getActiveNavigationController();
        ASSERT_TRUE(nav);
        // The depth before the push is remembered because returning to the page means reaching
        // this number again, whatever the tab started with.
        const std::size_t depth = nav->viewControllers().size();
        auto picker =
            platform::ref_cast<VZFriendPickerController>(VZControllerLoader::load("FriendPicker", nullptr));
        ASSERT_TRUE(picker);
        // A new delegate in each round, so its list holds the answer of that round alone.
        PickerDelegate delegate;
        picker->delegate = &delegate;
        nav->pushViewController(picker, false);
        driver->advance(0.5);
        if (pick)
            picker->onCellWasClicked(make<VZUser>(), true);
        else
            picker->cancel();
        driver->advance(1);
        EXPECT_EQ(delegate.heard, std::vector<std::string>{pick ? "picked" : "cancelled"});
        ASSERT_TRUE(VZDashboard::getRootController()) << pick;
        // The same navigation controller must still be active; a dashboard that was closed and
        // opened again would give another one.
        EXPECT_EQ(VZDashboard::getActiveNavigationController(), nav) << pick;
        EXPECT_EQ(nav->viewControllers().size(), depth) << pick;
    }
}

// The page that launched a picker goes while the picker is up (the dashboard opened elsewhere): a
// friend picked afterwards tells no one, instead of calling into the freed page.
TEST_F(CommonScreens, APickerOutlivingItsDelegateTellsNoOne)
{
    online = true;
    // Held by a unique_ptr so that the test can destroy the delegate while the picker is still up.
    auto delegate = std::make_unique<PickerDelegate>();
    VZFriendPickerController::launchPickerWithDelegate(delegate.get(), "Pick one", std::string());
    ASSERT_TRUE(VZDashboard::getRootController());
    auto* nav =
        dynamic_cast<VZFramedNavigationController*>(VZDashboard::getRootController()->contentController());
    ASSERT_TRUE(nav);
    // An owning reference keeps the picker alive through the calls below, even when the dashboard
    // that shows it goes away.
    Ref<VZFriendPickerController> picker(dynamic_cast<VZFriendPickerController*>(nav->topViewController()));
    ASSERT_TRUE(picker);
    driver->advance(0.5);
    delegate.reset();
    // The picker's pointer clears itself when the delegate is destroyed, so nobody has to
    // unregister before going.
    EXPECT_EQ(picker->delegate, nullptr);
    picker->onCellWasClicked(make<VZUser>(), true);
    // Both ways of ending are called after the delegate is gone; passing means that neither
    // reaches for it.
    picker->cancel();
    driver->advance(1);
}

// Goes through the screen subsystem, as the kit does, and expects the error page on top of the
// navigation that is active in the dashboard.
TEST_F(CommonScreens, TheKitsErrorScreensGoOnTheActiveNavigation)
{
    online = true;
    VadoZidor::launchDashboard();
    driver->advance(0.5);
    NavigationController* nav = VZDashboard::getActiveNavigationController();
    ASSERT_TRUE(nav);
    VadoZidor::subsystems().screens->showErrorMessage("No luck.", true);
    driver->advance(1);
    auto* page = dynamic_cast<VZDeadEndErrorController*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->message(), "No luck.");
    EXPECT_TRUE(page->navigationItem()->hidesBackButton());
    // Answers for one given navigation: true while the error page is on it and false again once
    // that page is popped.
    EXPECT_TRUE(VadoZidor::isShowingErrorScreenInNavController(nav));
    (void)nav->popViewControllerAnimated(false);
    EXPECT_FALSE(VadoZidor::isShowingErrorScreenInNavController(nav));
    // Null is an accepted argument and counts as showing no error screen, so callers need not
    // check for an active navigation first.
    EXPECT_FALSE(VadoZidor::isShowingErrorScreenInNavController(nullptr));
}

// After the player's approval the facade's step opens the tabbed dashboard when online, and takes
// the dashboard away when not.
TEST_F(Dashboard, TheStepAfterApprovalOpensTheDashboardOnlyOnline)
{
    online = true;
    VadoZidor::sharedInstance()->_presentRootControllerWithTabbedDashboard();
    driver->advance(0.5);
    EXPECT_TRUE(VZDashboard::isDashboardHubOpen());
    // Taken away again and given time to finish, so the offline half starts without a root
    // controller and cannot pass on leftovers.
    VZDashboard::dismissDashboard();
    driver->advance(1);
    online = false;
    VadoZidor::sharedInstance()->_presentRootControllerWithTabbedDashboard();
    driver->advance(0.5);
    EXPECT_FALSE(VZDashboard::getRootController());
}

} // namespace

#include "kit/ui/VZChoiceList.h"

namespace
{

// Collects the answers in order. A list shown twice therefore shows whether each one answered
// exactly once.
class Chooser : public VZChoiceListDelegate
{
public:
    std::vector<int> answers;
    void userDidChoiceListWithAnswer(int answer) override { answers.push_back(answer); }
};

TEST_F(CommonScreens, TheChoiceListReturnsTheTappedIndexOrMinusOneBesideTheButtons)
{
    auto chooser = make<Chooser>();
    // The list needs an open dashboard to lie on. Without one the call returns with no answer at
    // all, not even the -1 for a tap beside the buttons.
    VZChoiceList::showChoiceListWithDelegate(chooser, {10, 100}, {"a", "b"}); // no dashboard: nothing
    EXPECT_TRUE(chooser->answers.empty());

    VadoZidor::launchDashboard();
    driver->advance(0.5);
    VZChoiceList::showChoiceListWithDelegate(chooser, {10, 100}, {"zero", "one", "two", "three", "four"});
    driver->advance(1);
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root->modalViewController());
    View* last = driver->find("four");
    ASSERT_TRUE(last);
    // The rows are 20 high and stacked from the given point, so index 4 lies at 100 + 4 * 20 =
    // 180.
    EXPECT_EQ(last->frame(), Rect(10, 180, 100, 20));
    ASSERT_TRUE(driver->tap("two"));
    // The answer is the position in the list counted from zero, so "two" gives 2. It arrives with
    // the tap, before the list has gone.
    EXPECT_EQ(chooser->answers, std::vector<int>{2});
    driver->advance(1);
    EXPECT_FALSE(root->modalViewController());

    VZChoiceList::showChoiceListWithDelegate(chooser, {10, 100}, {"only"});
    driver->advance(1);
    // The single button starts at (10, 100), so this point lies far outside it and closes the list
    // with -1.
    ASSERT_TRUE(driver->tapAt({300, 400}));
    EXPECT_EQ(chooser->answers, (std::vector<int>{2, -1}));
}

} // namespace

namespace
{

// On a phone a new orientation is dropped while the dashboard is up. On a tablet it is stored, the
// root view turns with an animation and a notification carries the new and the old value.
TEST_F(Dashboard, OnATabletTheDashboardTurnsAndOnAPhoneItKeepsItsOrientationWhileUp)
{
    // Phone: ignored and not stored while the dashboard is up.
    VadoZidor::launchDashboard();
    driver->advance(0.5);
    VadoZidor::setDashboardOrientation(3);
    EXPECT_EQ(VadoZidor::dashboardOrientation(), 1);
    // Refused although 1 is in the list of allowed orientations: the open dashboard is the reason,
    // and after the reset a listed orientation is accepted.
    EXPECT_FALSE(VadoZidor::shouldAutorotateToInterfaceOrientation(1, {1, 3}));
    VZDashboard::reset();
    EXPECT_TRUE(VadoZidor::shouldAutorotateToInterfaceOrientation(3, {1, 3}));

    // The device profile is shared by the process, so it is kept here and put back at the end.
    const DeviceProfile before = Device::profile();
    Device::setProfile(DeviceProfile::tablet());
    answer(true);
    window = Window::windowWithFrame({0, 0, 768, 1024});
    window->makeKeyAndVisible();
    // The driver is bound to the window it was made with, so it is built again for the tablet's
    // window. The facade answer reads the member and finds the new window by itself.
    driver.emplace(*window);
    std::vector<std::pair<std::int64_t, std::int64_t>> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VZNSNotificationDashboardOrientationChanged, nullptr,
        [&](const Notification& n)
        {
            posted.emplace_back(n.userInfo[VZNSNotificationInfoNewOrientation].integerValue(),
                                n.userInfo[VZNSNotificationInfoOldOrientation].integerValue());
        });
    VadoZidor::launchDashboard();
    driver->advance(0.5);
    struct Case
    {
        int to;
        double seconds;
    };
    // The rows build on each other, starting from orientation 1. From 1 to 3 and from 4 to 1 is a
    // quarter turn of 0.4 seconds; from 3 to 4 is a half turn and takes 0.8.
    for (const Case& c : std::vector<Case>{{3, 0.4}, {4, 0.8}, {1, 0.4}})
    {
        VadoZidor::setDashboardOrientation(c.to);
        EXPECT_EQ(VadoZidor::dashboardOrientation(), c.to);
        Animation* turn = VZDashboard::getRootController()->view()->layer()->animationForKey("transform");
        ASSERT_TRUE(turn) << c.to;
        EXPECT_DOUBLE_EQ(turn->duration(), c.seconds) << c.to;
        // Longer than the longest turn, so each animation has ended before the next one is looked
        // up under the same key.
        driver->advance(1);
    }
    // Each pair holds the new orientation first and the old one second, so the old value always
    // repeats the new one of the pair before.
    EXPECT_EQ(posted, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 1}, {4, 3}, {1, 4}}));
    NotificationCenter::defaultCenter().removeObserver(token);
    VZDashboard::reset();
    Device::setProfile(before);
}

} // namespace

#include "platform/foundation/RunLoop.h"

namespace
{

// The change is announced on a background thread, yet the observers and the framed navigation must
// see it on the main thread, where views may be touched.
TEST_F(Dashboard, AUserChangePostedOnTheBootstrapThreadReachesTheFramedPagesOnTheMainThread)
{
    auto previous = make<VZUser>();
    previous->setResourceId(std::string("11"));
    auto current = make<VZUser>();
    current->setResourceId(std::string("22"));
    auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
    // The page is pushed in the context of user "11", so the navigation has a user to replace when
    // the change to "22" arrives.
    nav->pushViewControllerInContextOfUser(make<VZViewController>(), false, previous);
    // Starts as false, so the test also fails if the notification never reaches the observer.
    bool onMain = false;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VZNSNotificationUserChanged, nullptr, [&](const Notification&) { onMain = RunLoop::isMainThread(); });
    Ref<Thread> bootstrap = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(bootstrap);
    ASSERT_TRUE(kittest::runOn(*bootstrap,
                               [&] { VadoZidor::postUserChangedNotificationFromUser(previous, current); }));
    // The main loop has to run for the notification to be delivered, so the driver keeps it going
    // until the navigation reports the new user, with a limit of 10.
    ASSERT_TRUE(
        driver->runUntil([&] { return nav->currentUser() && nav->currentUser()->resourceId() == "22"; }, 10));
    EXPECT_TRUE(onMain);
    NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
