/*
 * Runs the score, achievement, profile and challenge pages against a local emulated server and
 * compares what they show, and what they asked for, with fixed expectations. The fixture signs in,
 * starts the services, registers the page classes and installs the answer functions; a page is
 * then loaded by name, given its inputs and placed in a window, which starts its requests. Replies
 * arrive later, so tests wait on page state before reading labels or sections. The server's
 * request log is the second witness: its lines are split into parameters and checked by name.
 * Teardown undoes the shared, process-wide settings for the next test.
 */
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/kernel/VZClass.h"
#include "kit/pages/compete/VZAchievementPages.h"
#include "kit/pages/compete/VZChallengePages.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/pages/compete/VZCompetePages.h"
#include "kit/pages/compete/VZHighScoreMapPage.h"
#include "kit/pages/compete/VZHighScorePages.h"
#include "kit/pages/compete/VZProfileController.h"
#include "kit/pages/compete/VZSendChallengePages.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include "tests/kit/core/RequestPathSupport.h"
#include <filesystem>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using platform::make;
using platform::Ref;

namespace
{

// The decoded query parameters of a request-log line (["name", "value"] pairs under "params").
std::multimap<std::string, std::string> paramsOf(const std::string& line)
{
    // A line holding "params": [["page", "1"], ["uses_gc", "0"]] gives page=1 and uses_gc=0.
    // Repeated names are all kept, in the order of the line, which the check of the challenge's
    // receivers relies on. A line without the list gives an empty map.
    std::multimap<std::string, std::string> out;
    const auto at = line.find("\"params\": [");
    if (at == std::string::npos)
        return out;
    std::size_t i = at;
    while ((i = line.find("[\"", i)) != std::string::npos)
    {
        const auto nameEnd = line.find("\", \"", i + 2);
        const auto valueEnd = line.find("\"]", nameEnd + 4);
        // Both ends are checked before any text is cut out. If the name's end is missing, npos + 4
        // wraps round to 3, so the search for the value's end is still well defined and its result
        // is simply dropped here.
        if (nameEnd == std::string::npos || valueEnd == std::string::npos)
            break;
        out.emplace(line.substr(i + 2, nameEnd - i - 2), line.substr(nameEnd + 4, valueEnd - nameEnd - 4));
        i = valueEnd;
        // A second bracket right after a pair closes the whole list. Without this stop the search
        // would run on and could take later arrays of the same line for parameters.
        if (line.compare(valueEnd + 2, 1, "]") == 0)
            break;
    }
    return out;
}

std::optional<std::string> valueOf(const std::multimap<std::string, std::string>& params,
                                   const std::string& name)
{
    // An absent parameter gives nullopt, which keeps it apart from one sent with an empty value.
    // For a name that occurs more than once a multimap's find promises no particular entry, so
    // such names need equal_range instead.
    auto it = params.find(name);
    return it == params.end() ? std::nullopt : std::optional(it->second);
}

// Common ground for the tests: a signed-in player, the score, profile and friends services, and a
// window for the page under test. Tests assign the navigation controller themselves, and the
// fixture's callbacks read it through this object.
class CompeteAgainstTheEmulator : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal failure or skip in the base only leaves the base's own SetUp, so it has to be
        // looked for here. Otherwise the services would be started without a usable server.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        VZHighScoreService::initializeService();
        VZProfileService::initializeService();
        VZFriendsService::initializeService();
        vz::ui::registerTableClasses();
        vz::ui::registerDashboardClasses();
        vz::pages::registerCompetePages();
        VZControllerLoader::setClassNamePrefix("VZ");
        // The pages ask the surrounding kit through these functions. A test that needs other
        // answers installs its own set before it loads its page.
        vz::compete::Answers a;
        a.isOnline = [] { return true; };
        a.userDistanceUnit = [] { return std::int64_t{2}; };
        vz::compete::setAnswers(a);
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        // The lambda reads the member at each call, so a test may create or replace the navigation
        // controller after this point and the profile page still finds the current one.
        VZProfileController::setActiveNavigationControllerSource([this] { return nav.get(); });
    }
    void TearDown() override
    {
        // Alerts belong to the process, not to a window, so one left open would be the topmost
        // alert of the next test. The loop ends because cancelling removes the top alert and
        // uncovers the one below it.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        // GoogleTest calls TearDown even when SetUp stopped early, so there may be no window yet.
        // The page leaves the window before the last reference to its navigation controller is
        // dropped.
        if (window)
            window->setRootViewController(nullptr);
        nav = nullptr;
        // The installed source captures this fixture, so it has to be cleared before the fixture
        // is destroyed. The services then stop in the reverse of the order in which they were
        // started.
        VZProfileController::setActiveNavigationControllerSource({});
        vz::compete::setAnswers({});
        VZFriendsService::shutdownService();
        VZProfileService::shutdownService();
        VZHighScoreService::shutdownService();
        RequestPathTest::TearDown();
    }
    // Shows the scores page for a leaderboard with id "9001" and the name "Distance"; tests look
    // for both again in requests, titles and messages. The leaderboard is set before the page
    // enters the window, because that is when loading starts and the requests carry its id.
    Ref<VZHighScoreController> showHighScores()
    {
        auto page = platform::ref_cast<VZHighScoreController>(VZControllerLoader::load("HighScore", nullptr));
        auto board = make<VZLeaderboard>();
        board->setResourceId("9001");
        board->setName("Distance");
        page->leaderboard = board;
        nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        return page;
    }
    // Section title, then each row's name and score texts ("+" for the brag row).
    static std::vector<std::string> shownRows(VZHighScoreController& page)
    {
        std::vector<std::string> out;
        platform::TableView* table = page.tableView();
        for (int s = 0; s < table->numberOfSections(); ++s)
        {
            // The title comes from the page's section list and the rows from the table's real
            // cells, both under the same index, so the two have to agree on the number of
            // sections.
            out.push_back("# " + (*page.sections())[static_cast<std::size_t>(s)]->title);
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
            {
                platform::TableViewCell* cell = table->cellForRowAtIndexPath({s, r});
                // The cell's class decides what is written down. A cell of some other class
                // becomes "?", so it shows up as a difference in the compared list and is not
                // passed over.
                if (auto* row = dynamic_cast<VZHighScoreCell*>(cell))
                    out.push_back(row->nameLabel->text() + " | " + row->scoreLabel->text());
                else if (dynamic_cast<VZShareHighScoreCell*>(cell))
                    out.push_back("+");
                else
                    out.push_back("?");
            }
        }
        return out;
    }
    // Waits until the page has settled after a known number of score requests. One load sends two,
    // so a test that causes two loads passes 4. The count matters because a page can be idle with
    // sections on show between one load and the next; the idle check matters because a request is
    // logged before its reply has been taken in.
    bool loaded(VZHighScoreController& page, std::size_t requests)
    {
        return waitUntil(
            [&]
            {
                return loggedRequests("high_scores.xml").size() >= requests && !page.loadingInProcess &&
                       page.sections() && !page.sections()->empty();
            });
    }

    Ref<platform::Window> window;
    // Held here so that the page stays alive for the whole test and the profile page's source can
    // reach it.
    Ref<VZFramedNavigationController> nav;
};

TEST_F(CompeteAgainstTheEmulator, OneLoadIsTheFriendsAndTheEveryoneRequestMergedIntoSections)
{
    auto page = showHighScores();
    // Loading is already under way when the page has just been placed in the window; no further
    // call is needed to start it.
    ASSERT_TRUE(page->loadingInProcess);
    ASSERT_TRUE(loaded(*page, 2));
    const auto lines = loggedRequests("high_scores.xml");
    ASSERT_EQ(lines.size(), 2u);
    struct Expect
    {
        const char* name;
        // A value of nullopt means that the request must not carry the parameter at all. The
        // interval, for example, is missing from both requests when all scores are asked for.
        std::optional<std::string> friends, global;
    };
    const Expect table[] = {
        {"leaderboard_id", "9001", "9001"},
        {"page", "1", "1"},
        {"page_size", "25", "25"},
        {"friends_leaderboard", "true", std::nullopt},
        {"follower_id", "me", std::nullopt},
        {"interval", std::nullopt, std::nullopt},
        {"compared_user_id", std::nullopt, std::nullopt},
        {"uses_gc", "0", "0"},
    };
    // The two go out together: the log may hold them in either order.
    auto friends = paramsOf(lines[0]), global = paramsOf(lines[1]);
    // Only the friends request carries this parameter, so finding it in the second line means the
    // log holds the pair the other way round.
    if (global.count("friends_leaderboard"))
        std::swap(friends, global);
    for (const Expect& e : table)
    {
        auto f = friends.find(e.name), g = global.find(e.name);
        EXPECT_EQ(f == friends.end() ? std::nullopt : std::optional(f->second), e.friends) << e.name;
        EXPECT_EQ(g == global.end() ? std::nullopt : std::optional(g->second), e.global) << e.name;
    }
    // The player's own score appears twice, once under its own heading with the brag row below it
    // and once at its rank among everyone. The friends section comes from the other reply.
    const std::vector<std::string> rows = {
        "# My Score",
        "2. Emulated Player | All time own",
        "+",
        "# Friends",
        "1. All time Friend | All time friend",
        "# Everyone",
        "1. All time Leader | All time best",
        "2. Emulated Player | All time own",
    };
    EXPECT_EQ(shownRows(*page), rows);
}

TEST_F(CompeteAgainstTheEmulator, BothRepliesWaitForTheGameCenterScoresOfTheShownScope)
{
    std::vector<std::pair<std::string, int>> asked;
    bool gameCenterIn = false;
    vz::compete::Answers a;
    a.isOnline = [] { return true; };
    // Every question is recorded, and the reply is read from the flag at the time of asking. The
    // test can therefore hold the page back and let it go on by changing one variable.
    a.isGameCenterScoreLoaded = [&](const std::string& board, int scope)
    {
        asked.emplace_back(board, scope);
        return gameCenterIn;
    };
    vz::compete::setAnswers(a);
    auto page = showHighScores();
    ASSERT_TRUE(
        waitUntil([&] { return loggedRequests("high_scores.xml").size() >= 2 && asked.size() >= 1; }));
    // Both replies have to be in before the next checks mean anything: from here on the Game
    // Center answer is the one thing the page still lacks.
    ASSERT_TRUE(waitUntil([&] { return page->friendResources && page->globalResources; }));
    EXPECT_TRUE(page->loadingInProcess) << "still waiting for Game Center";
    EXPECT_FALSE(page->sections() && !page->sections()->empty());
    for (const auto& [board, scope] : asked)
    {
        EXPECT_EQ(board, "9001");
        EXPECT_EQ(scope, 2) << "the page's own scope, not the service's";
    }
    // The flag changes before the notice is posted, so that a page asking again while it handles
    // the notice already gets true.
    gameCenterIn = true;
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationGameCenterScoresLoaded,
                                                                       nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return !page->loadingInProcess && page->sections() && !page->sections()->empty(); }));
    EXPECT_EQ(page->sections()->front()->title, "My Score");
}

TEST_F(CompeteAgainstTheEmulator, AScopeChangedWhileALoadIsOutShowsOnlyTheNewScopesScores)
{
    auto page = showHighScores();
    ASSERT_TRUE(page->loadingInProcess);
    page->setTimeScopingDay(); // the all-time pair is still out: nothing new starts yet
    // The scope and the message for an empty list change at once, although the scores of the
    // former scope are still on their way.
    EXPECT_EQ(page->timeScope, 0u);
    EXPECT_EQ(page->noDataFoundMessage, "No one has posted high scores for Distance yet.");
    // Four requests are two full loads: the first pair is not called off, and the second follows
    // it.
    ASSERT_TRUE(loaded(*page, 4));
    const auto lines = loggedRequests("high_scores.xml");
    ASSERT_EQ(lines.size(), 4u);
    // The all-time pair, then the pair of today; the log may interleave the two pairs.
    std::multiset<std::string> intervals;
    // A multiset ignores the order of the lines but keeps their number. Scope 0 is sent as
    // interval 1, while the all-time scope sends no interval, so two lines of each kind are
    // expected.
    for (const auto& line : lines)
    {
        auto p = paramsOf(line);
        auto interval = p.find("interval");
        intervals.insert(interval == p.end() ? std::string("none") : interval->second);
    }
    EXPECT_EQ(intervals, (std::multiset<std::string>{"1", "1", "none", "none"}));
    // The player has no score today, so the row has no rank in front of the name and no brag row
    // follows. A text starting with "All time" here would mean that the first pair's reply had
    // been shown.
    const std::vector<std::string> rows = {
        "# My Score",
        "Emulated Player | Not Ranked",
        "# Friends",
        "1. Today Friend | Today friend",
        "# Everyone",
        "1. Today Leader | Today best",
        "Emulated Player | Not Ranked",
    };
    EXPECT_EQ(shownRows(*page), rows);
}

TEST_F(CompeteAgainstTheEmulator, AnotherPlayersProfileShowsTheirCountsAndTheFriendButtonFollows)
{
    // A plain page lies at the bottom of the stack, so that one opened profile makes exactly two
    // controllers and a second copy would make three.
    auto root = make<VZViewController>();
    nav = VZFramedNavigationController::controllerWithRootViewController(root);
    window->setRootViewController(nav);
    auto other = make<VZUser>();
    other->setResourceId("5001");
    other->setName("Bo");
    // Bo follows the player but is not followed back, and one friend request is pending. That is
    // the starting point for the counter below: adding Bo takes it from 1 to 0, and removing him
    // takes it back to 1.
    other->setFollowsLocalUser(true);
    VadoZidor::setPendingFriendsCount(1);
    VZProfileController::showProfileForUser(other);
    auto* page = dynamic_cast<VZProfileController*>(nav->topViewController());
    ASSERT_TRUE(page);
    VZProfileController::showProfileForUser(other); // already on top: nothing more
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // The labels for friends and for games draw on two separate results, so both must be in before
    // either text is read. The numbers also cover both word forms, "1 friend" and "3 games".
    ASSERT_TRUE(waitUntil([&] { return page->friendsInfo && page->gamesInfo; }));
    EXPECT_EQ(page->title(), "Bo's Profile");
    EXPECT_EQ(page->friendsSubtextLabel->text(), "Bo has 1 friend");
    EXPECT_EQ(page->gamesSubtextLabel->text(), "Bo has played 3 games");
    EXPECT_FALSE(page->actionPanelView->isHidden());
    EXPECT_EQ(page->toggleFriendButton->titleForState(platform::ControlStateNormal), "Add Friend");
    const auto profile = loggedRequests("profiles/5001/");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(valueOf(paramsOf(profile[0]), "compared_to_user_id"), "me");

    page->onToggleFollowing();
    // The page works on the very player object passed in above, so its flag can be watched from
    // here. It tells when the server's reply has been taken in; the button and the counter are
    // read after that.
    ASSERT_TRUE(waitUntil([&] { return other->followedByLocalUser(); }));
    EXPECT_EQ(page->toggleFriendButton->titleForState(platform::ControlStateNormal), "Remove Friend");
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 0u);
    const auto follow = loggedRequests("users/5001/following.xml");
    ASSERT_EQ(follow.size(), 1u);
    EXPECT_NE(follow[0].find("\"method\": \"POST\""), std::string::npos);

    page->onToggleFollowing();
    ASSERT_TRUE(waitUntil([&] { return !other->followedByLocalUser(); }));
    EXPECT_EQ(page->toggleFriendButton->titleForState(platform::ControlStateNormal), "Add Friend");
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 1u);
    // The log keeps the earlier POST as its first entry for this path, so the DELETE is looked for
    // in the second.
    ASSERT_EQ(loggedRequests("users/5001/following.xml").size(), 2u);
    EXPECT_NE(loggedRequests("users/5001/following.xml")[1].find("\"method\": \"DELETE\""),
              std::string::npos);
}

TEST_F(CompeteAgainstTheEmulator, TheRunningGamesOwnAchievementsComeFromTheLocalStoreWithoutARequest)
{
    VZAchievementService::initializeService();
    // The fixture starts neither of these two services, so this test starts them and also stops
    // them at its end.
    VZOfflineService::initializeService(); // the offline store
    std::vector<Ref<VZAchievement>> stored;
    for (const char* id : {"1", "2", "3"})
    {
        auto a = make<VZAchievement>();
        a->setResourceId(id);
        a->title = std::string("Stored ") + id;
        // The widest range of versions that this format can express, so that the running game's
        // version plays no part in which of the three are listed.
        a->setStartVersion("0000.00.00");
        a->setEndVersion("9999.99.99");
        stored.push_back(a);
    }
    auto player = make<VZUser>();
    player->setResourceId("4242");
    player->setName("Emulated Player");
    VadoZidor::setLocalUser(player);
    // The id is read after the local player is set, and the same id is used to fill the store and
    // to record progress, so both concern one player's achievements.
    const std::string me = VadoZidor::lastLoggedInUserId();
    VZAchievementService::synchAchievementsList(stored, me);
    // Progress decides the count in the heading: "1" has none, "2" has 100 and "3" has 99.5. Only
    // the full 100 counts as unlocked, which gives 1/3; a value rounded up from 99.5 would give
    // 2/3.
    ASSERT_TRUE(VZAchievementService::localUpdateAchievement("2", me, 100));
    ASSERT_TRUE(VZAchievementService::localUpdateAchievement("3", me, 99.5));
    ASSERT_EQ(VZAchievement::achievements().size(), 3u);
    for (bool online : {false, true})
    {
        vz::compete::Answers a;
        a.isOnline = [online] { return online; };
        // The running game is given the id "12", the same as the page's application id below. That
        // match is what makes the list the running game's own.
        a.localGameProfileInfo = []
        {
            auto info = make<VZGameProfilePageInfo>();
            info->setResourceId("12");
            return info;
        };
        vz::compete::setAnswers(a);
        auto page = platform::ref_cast<VZAchievementListController>(
            VZControllerLoader::load("AchievementList", nullptr));
        ASSERT_TRUE(page);
        page->applicationId = "12";
        nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        page->postPushAchievementListController();
        ASSERT_TRUE(waitUntil([&] { return page->sections() && !page->sections()->empty(); }));
        std::vector<std::string> titles;
        for (const auto& s : *page->sections())
            titles.push_back(s->title);
        // The count of unlocked achievements is the same in both rounds. Being online only puts
        // one more section in front of it.
        const std::vector<std::string> expected =
            online ? std::vector<std::string>{"", "1/3 Achievements Unlocked"}
                   : std::vector<std::string>{"1/3 Achievements Unlocked"};
        EXPECT_EQ(titles, expected);
        window->setRootViewController(nullptr);
    }
    // The log covers both rounds, so even the round that was online asked the server for no
    // definitions.
    EXPECT_TRUE(loggedRequests("achievement_definitions.xml").empty());
    VZAchievementService::shutdownService();
    VZOfflineService::shutdownService();
}

// The game's challenge delegate: what it was handed, and how often the dashboard was closed for it.
class ChallengeGame : public VZChallengeDelegate, public VZChallengeCalls
{
public:
    // The game takes part in launches alone and answers false for every other notice.
    bool respondsTo(Selector s) const override { return s == Selector::userLaunchedChallenge; }
    void userLaunchedChallenge(VZChallengeToUser&, const std::optional<platform::Data>& data) override
    {
        ++launches;
        // Keeps its own copy, which stays readable after the page has let go of its data. It is
        // empty when the challenge came without data.
        launchedData = data;
    }
    int launches = 0;
    std::optional<platform::Data> launchedData;
};

// Adds to the parent's set-up the challenge and storage services, a game that receives launched
// challenges, and a count of how often the dashboard was told to close.
class ChallengesAgainstTheEmulator : public CompeteAgainstTheEmulator
{
protected:
    void SetUp() override
    {
        CompeteAgainstTheEmulator::SetUp();
        // The parent's SetUp may have returned early as well, and that does not stop this one, so
        // the same check is made again.
        if (HasFatalFailure() || IsSkipped())
            return;
        VZCloudStorageService::initializeService();
        // The emulator's storage is reached over plain HTTP on this machine. The setting is static
        // and would outlast the test, so TearDown turns it off again.
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
        VZChallengeService::initializeService();
        VZChallengeDefinitionService::initializeService();
        game = make<ChallengeGame>();
        vz::compete::Answers a;
        a.isOnline = [] { return true; };
        // The game is looked up through the fixture at each call, and closing the dashboard is
        // only counted, so a test can tell a launch from a launch that also closed the dashboard.
        a.challengeDelegate = [this] { return Ref<VZChallengeDelegate>(game); };
        a.dismissDashboard = [this] { ++dismissals; };
        vz::compete::setAnswers(a);
    }
    void TearDown() override
    {
        VZChallengeDefinitionService::shutdownService();
        VZChallengeService::shutdownService();
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
        VZCloudStorageService::shutdownService();
        CompeteAgainstTheEmulator::TearDown();
    }
    // Keeps the bytes in the emulator's storage under key.
    void store(const std::string& key, const platform::Data& blob)
    {
        // The receiver is handed over as a bare pointer, so this local reference has to keep it
        // alive until one of the two callbacks has been counted. Returning earlier could also let
        // a test ask for a blob that is not stored yet.
        auto done = make<kittest::Receiver>();
        VZS3UploadParameters p;
        p.action = m_serverURL + "storage/upload";
        p.key = key;
        p.AWSAccessKeyId = "id";
        p.acl = "private";
        p.policy = "cG9saWN5";
        p.signature = "c2ln";
        VZCloudStorageService::uploadS3Blob(blob, p, nullptr,
                                            VZDelegate(done.get(), &kittest::Receiver::onSeries),
                                            VZDelegate(done.get(), &kittest::Receiver::onLoader));
        ASSERT_TRUE(waitUntil([&] { return done->successes.load() + done->failures.load() > 0; }));
    }
    // The challenge list of a tab (0 received, 1 a type's history, 2 the types), shown as the root
    // of a framed navigation in the test's window.
    Ref<VZChallengeListController> showList(int listType, std::optional<std::string> clientApplicationId = {})
    {
        auto page =
            platform::ref_cast<VZChallengeListController>(VZControllerLoader::load("ChallengeList", nullptr));
        // GoogleTest's fatal assertions need a function that returns void, so a page that did not
        // load is handed back as null and the calling test reports it.
        if (!page)
            return page;
        // The type and the application id go in before the page enters the window, since they
        // decide which request the page sends when it starts to load.
        page->listType = listType;
        if (clientApplicationId)
            page->clientApplicationId = clientApplicationId;
        nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        return page;
    }
    // A detail page on a challenge the local player received, with or without data.
    Ref<VZChallengeDetailController> detailFor(bool multiAttempt, const std::string& dataKey)
    {
        // The page reads its challenge through three nested objects: the received record holds the
        // challenge, and the challenge holds its definition. Allowing one attempt is what brings
        // up the one-shot alert.
        auto definition = make<VZChallengeDefinition>();
        definition->setMultiAttempt(multiAttempt);
        definition->setClientApplicationId("12");
        auto challenge = make<VZChallenge>();
        challenge->setChallengeDefinition(definition);
        // The path matches a key given to the store helper. With no key the challenge has no data
        // address, and accepting it has nothing to download.
        if (!dataKey.empty())
            challenge->setChallengeDataUrl("/storage/blob/" + dataKey);
        auto record = make<VZChallengeToUser>();
        record->setChallenge(challenge);
        auto page = platform::ref_cast<VZChallengeDetailController>(
            VZControllerLoader::load("ChallengeDetail", nullptr));
        page->userChallenge = record;
        return page;
    }
    static platform::AlertBase* alertTitled(const std::string& title)
    {
        // Only the topmost alert is looked at. One with the right title that lies under another
        // gives null, as does the absence of alerts.
        platform::AlertBase* top = platform::AlertBase::topmost();
        return top && top->title() == title ? top : nullptr;
    }
    Ref<ChallengeGame> game;
    int dismissals = 0;
};

TEST_F(ChallengesAgainstTheEmulator, EachListTypeAsksItsOwnRequest)
{
    struct Case
    {
        int type;
        const char* path;
        // The name of a parameter that tells the request of this list type from the others. The
        // first two types share a path, so the path alone would not do.
        const char* marker;
    };
    const Case cases[] = {
        {0, "challenges_users.xml", "incomplete"},
        {1, "challenges_users.xml", "history"},
        {2, "challenge_definitions.xml", "challenge_definition_stats"},
    };
    for (const Case& c : cases)
    {
        // The log grows through all three rounds. Because types 0 and 1 use the same path, the
        // second round would otherwise be satisfied at once by the request of the first.
        const std::size_t before = loggedRequests(c.path).size();
        auto page =
            platform::ref_cast<VZChallengeListController>(VZControllerLoader::load("ChallengeList", nullptr));
        ASSERT_TRUE(page);
        page->listType = c.type;
        page->clientApplicationId = std::string("12");
        // A history belongs to one type of challenge, so the page needs that type's statistics
        // record before it can ask.
        if (c.type == 1)
        {
            auto stats = make<VZChallengeDefinitionStats>();
            stats->setResourceId("5");
            page->challengeDefinitionStats = stats;
        }
        nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        ASSERT_TRUE(waitUntil([&] { return loggedRequests(c.path).size() > before && page->sections(); }))
            << c.type;
        const auto params = paramsOf(loggedRequests(c.path).back());
        EXPECT_EQ(params.count(c.marker), 1u) << c.type;
        EXPECT_EQ(valueOf(params, "client_application_id"), "12");
        // A header of tabs for the lists of pending challenges and of types, none for a type's history.
        EXPECT_EQ(page->tableHeaderController() != nullptr, c.type != 1) << c.type;
        window->setRootViewController(nullptr);
    }
}

TEST_F(ChallengesAgainstTheEmulator, EveryRowOfTheTypesTabOpensThatTypesHistory)
{
    auto page = showList(2, std::string("12"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->sections() && page->getNumCellsInTable() > 0; }));
    const std::size_t rows = page->getNumCellsInSection(0);
    ASSERT_EQ(rows, 2u);
    for (std::size_t row = 0; row < rows; ++row)
    {
        const platform::IndexPath path{0, int(row)};
        auto stats = platform::ref_cast<VZChallengeDefinitionStats>(page->getCellAtIndexPath(path));
        ASSERT_TRUE(stats) << "row " << row << " is a type with the player's statistics";
        page->onCellWasClicked(stats, path);
        auto* history = dynamic_cast<VZChallengeListController*>(nav->topViewController());
        ASSERT_TRUE(history) << "row " << row;
        EXPECT_EQ(history->listType, 1);
        EXPECT_EQ(history->challengeDefinitionStats.get(), stats.get());
        // The push has to finish before the page is popped again. Going back to the root makes the
        // next row start from the list, so the history found on top is the one that this row
        // opened.
        ASSERT_TRUE(waitUntil([&] { return !nav->isTransitioning(); }));
        nav->popToRootViewControllerAnimated(false);
    }
    window->setRootViewController(nullptr);
}

TEST_F(ChallengesAgainstTheEmulator, EachReceivedChallengeRowNamesItsChallengerAndItsChallenge)
{
    auto page = showList(0);
    ASSERT_TRUE(page);
    std::vector<std::string> rows;
    // Runs once per poll and starts from an empty list each time, so the rows seen at the last
    // poll are what gets compared. It succeeds at exactly two challenge rows; cells of other
    // classes are passed over.
    auto collect = [&]
    {
        rows.clear();
        for (platform::TableViewCell* cell : page->tableView()->visibleCells())
            if (dynamic_cast<VZChallengeToUserCell*>(cell))
            {
                // The labels are found by their tags, 8 for the challenger and 2 for the
                // challenge. A missing label is written as "?", so the comparison fails with a
                // readable text and no null pointer is followed.
                auto* who = dynamic_cast<platform::Label*>(cell->viewWithTag(8));
                auto* what = dynamic_cast<platform::Label*>(cell->viewWithTag(2));
                rows.push_back((who ? who->text() : "?") + " | " + (what ? what->text() : "?"));
            }
        return rows.size() == 2;
    };
    ASSERT_TRUE(waitUntil(collect)) << rows.size();
    EXPECT_EQ(rows, (std::vector<std::string>{"From Second Player | Reef Sprint",
                                              "From Alpha Player | Deep Dare"}));
    window->setRootViewController(nullptr);
}

// A tapped row opens its challenge's page, whose header (made once the recipients have come) shows
// the challenger, the challenge and the player's result, and knows its page for the start button.
TEST_F(ChallengesAgainstTheEmulator, AReceivedChallengesPageNamesItsChallengerAndChallengeInItsHeader)
{
    auto page = showList(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->sections() && page->getNumCellsInTable() > 0; }));
    const platform::IndexPath first{0, 0};
    page->onCellWasClicked(page->getCellAtIndexPath(first), first);
    auto* detail = dynamic_cast<VZChallengeDetailController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    VZChallengeDetailHeaderController* header = nullptr;
    ASSERT_TRUE(waitUntil(
        [&]
        {
            // Asked for anew at each poll: the controller is null until the page has made its
            // header, and a pointer taken once before the wait would stay null.
            header = dynamic_cast<VZChallengeDetailHeaderController*>(detail->tableHeaderController());
            return header && detail->userChallenge;
        }));
    // The link back has to name this very page, since the start button in the header acts on it.
    EXPECT_EQ(header->challengeDetailController, detail);
    const VZChallengeDetailFrame& frame = *header->challengeDescriptionContainer;
    EXPECT_EQ(frame.challengerNameLabel->text(), "Second Player");
    EXPECT_EQ(frame.titleLabel->text(), "Reef Sprint");
    EXPECT_EQ(frame.descriptionLabel->text(), "Reach the reef in under a minute");
    EXPECT_FALSE(frame.resultLabel->isHidden());
    window->setRootViewController(nullptr);
}

TEST_F(ChallengesAgainstTheEmulator, AOneShotChallengeWithDataStartsOnlyOnceTheAlertIsGoneAndTheDataIsIn)
{
    // 300 letters and the 9 of "ghost run" make 309 bytes, and the ending makes a cut-off download
    // differ from the original.
    const platform::Data data = platform::Data::fromString(std::string(300, 'G') + "ghost run");
    store("compete-ghost", data);
    // Two things must happen before the launch, closing the alert and receiving the data. Each
    // round lets the other one come first.
    for (bool alertFirst : {true, false})
    {
        // Both rounds share one game object, so the count starts again here. The count of
        // dashboard closings is not reset and reaches 2 at the end.
        game->launches = 0;
        auto page = detailFor(false, "compete-ghost");
        page->acceptChallenge();
        platform::AlertBase* alert = alertTitled("One Shot Challenge");
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "You only have one attempt to beat this challenge!");
        EXPECT_TRUE(page->isWaitingForData());
        if (alertFirst)
        {
            // Nothing has waited since the challenge was accepted, so the download has had no
            // chance to be delivered. Pressing the button now closes the alert with the data still
            // out.
            alert->pressButtonAtIndex(0);
            EXPECT_EQ(game->launches, 0) << "the data is not in yet";
            ASSERT_TRUE(waitUntil([&] { return game->launches > 0; }));
        }
        else
        {
            // The end of the download is awaited while the alert is left open; the launch then has
            // to come from the button press itself, with no further wait.
            ASSERT_TRUE(waitUntil([&] { return !page->isWaitingForData(); }));
            EXPECT_EQ(game->launches, 0) << "the alert is still up";
            alert->pressButtonAtIndex(0);
        }
        EXPECT_EQ(game->launches, 1) << alertFirst;
        ASSERT_TRUE(game->launchedData);
        EXPECT_EQ(*game->launchedData, data);
        EXPECT_FALSE(page->challengeData) << "released once handed over";
    }
    EXPECT_EQ(dismissals, 2);
}

TEST_F(ChallengesAgainstTheEmulator,
       AChallengeWithoutDataOrAlertStartsAtOnceAndOversizedDataNeverReachesTheGame)
{
    // Several attempts are allowed and there is no data, so neither an alert nor a download stands
    // in the way. The launch happens inside the accepting call, which is why no wait follows.
    auto plain = detailFor(true, "");
    plain->acceptChallenge();
    EXPECT_EQ(game->launches, 1);
    EXPECT_FALSE(game->launchedData);
    EXPECT_EQ(platform::AlertBase::topmost(), nullptr);

    // One byte more than the limit, the smallest size that has to be turned down.
    store("compete-huge",
          platform::Data::fromString(std::string(vz::compete::kMaxUntrustedDataLength + 1, 'X')));
    auto huge = detailFor(true, "compete-huge");
    huge->acceptChallenge();
    ASSERT_TRUE(waitUntil([&] { return alertTitled("Error downloading data") != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "Please try again.");
    // The count is still the 1 from the challenge without data above, so the oversized one was not
    // launched.
    EXPECT_EQ(game->launches, 1);
    EXPECT_FALSE(huge->isWaitingForData());
}

// A game that hears the send page's notices.
class SendingGame : public VZChallengeDelegate, public VZChallengeCalls
{
public:
    bool respondsTo(Selector s) const override
    {
        return s == Selector::userSentChallenges || s == Selector::sendChallengeScreenClosed;
    }
    void userSentChallenges() override { heard.push_back("sent"); }
    void sendChallengeScreenClosed() override { heard.push_back("closed"); }
    // One list for both notices, so that their order can be checked as well as their arrival.
    std::vector<std::string> heard;
};

TEST_F(ChallengesAgainstTheEmulator, SendingPostsTheChosenFriendsInOrderWithThePlaceholderAsMessage)
{
    auto sender = make<SendingGame>();
    vz::compete::Answers a;
    a.isOnline = [] { return true; };
    a.isGameServerReachable = [] { return true; };
    // The lambda holds its own reference to the sender, so the delegate lives as long as the
    // installed answers do, and the fixture's own game is left out of this test.
    a.challengeDelegate = [sender] { return Ref<VZChallengeDelegate>(sender); };
    a.dismissDashboard = [this] { ++dismissals; };
    vz::compete::setAnswers(a);
    auto page =
        platform::ref_cast<VZSendChallengeController>(VZControllerLoader::load("SendChallenge", nullptr));
    ASSERT_TRUE(page);
    page->challengeDefinitionId = std::string("5");
    page->challengeText = "Beat 300 m";
    page->challengeData = platform::Data::fromString("level 3");
    nav = VZFramedNavigationController::controllerWithRootViewController(page);
    window->setRootViewController(nav);
    ASSERT_TRUE(waitUntil([&] { return page->sections() && !page->sections()->empty(); }));
    auto* header = dynamic_cast<VZSendChallengeHeaderController*>(page->tableHeaderController());
    ASSERT_TRUE(header);
    // The list of friends and the header's challenge load separately. Both have to be in before
    // the message field is used and the challenge is sent.
    ASSERT_TRUE(waitUntil([&] { return header->finishedDownloadingChallenge; }));
    const auto& friends = page->sections()->front()->page->objects();
    ASSERT_GE(friends.size(), 2u);
    auto first = platform::ref_cast<VZUser>(friends[0]), second = platform::ref_cast<VZUser>(friends[1]);
    // The second friend is picked first on purpose. If the page sent the receivers in the order of
    // the list, the comparison below would fail.
    page->toggleSelectionOfUser(second);
    page->toggleSelectionOfUser(first);
    header->userMessageTextField->setText("");
    page->submitChallenge();
    ASSERT_TRUE(waitUntil([&] { return !sender->heard.empty(); }));
    EXPECT_EQ(sender->heard, (std::vector<std::string>{"sent", "closed"}));
    EXPECT_EQ(dismissals, 1);
    const auto posts = loggedRequests("/challenges.xml");
    ASSERT_EQ(posts.size(), 1u);
    // The challenge's data makes the body multipart: the fields below are the emulator's multipart
    // parser's reading of it, and the data is a file part of its own.
    EXPECT_NE(posts[0].find("\"kind\": \"multipart\""), std::string::npos) << posts[0];
    EXPECT_NE(posts[0].find("\"length\": 7, \"name\": \"challenge_user_data\""), std::string::npos)
        << "the 7 bytes of \"level 3\": " << posts[0];
    std::vector<std::string> receivers;
    const auto params = paramsOf(posts[0]);
    // Entries with equal names keep the order in which they were added, so the range gives the
    // receivers as they stand in the request body.
    for (auto [it, end] = params.equal_range("challenge_user_ids[]"); it != end; ++it)
        receivers.push_back(it->second);
    EXPECT_EQ(receivers, (std::vector<std::string>{second->resourceId(), first->resourceId()})) << posts[0];
    // Compared with the header's own placeholder and not with a fixed text, so a change of wording
    // does not break the test.
    EXPECT_EQ(valueOf(params, "challenge_user_message"), header->userMessageTextField->placeholder());
    EXPECT_EQ(valueOf(params, "challenge_definition_id"), "5");
    EXPECT_EQ(valueOf(params, "challenge_description"), "Beat 300 m");
}

TEST_F(CompeteAgainstTheEmulator, TheScoresPageOpensTheMapWithAPinPerPlacedScore)
{
    vz::compete::Answers a;
    a.isOnline = [] { return true; };
    a.userDistanceUnit = [] { return std::int64_t{2}; };
    // The player's position serves two purposes: it makes the map button appear on the scores
    // page, and it is the point from which the distance in the pin's title is measured.
    a.userLocation = [] { return platform::Location::locationWithLatitude(10, 20); };
    a.lastLoggedInUserId = [] { return std::string("4242"); };
    vz::compete::setAnswers(a);
    platform::testing::UIDriver driver(*window);
    // The leaderboard list reads the service's list only once the kit has bootstrapped; the page a
    // row of it opens starts here.
    Ref<VZHighScoreController> scores = showHighScores();
    ASSERT_TRUE(waitUntil(
        [&] { return scores->sections() && !scores->sections()->empty() && !scores->loadingInProcess; }));
    EXPECT_EQ(scores->title(), "Distance");
    // The order of sections is the player's own score, friends, everyone, so index 2 is the list
    // of everyone.
    EXPECT_EQ((*scores->sections())[2]->title, "Everyone");
    ASSERT_TRUE(scores->navigationItem()->rightBarButtonItem()) << "the map button with a known location";
    EXPECT_TRUE(driver.snapshot(m_dir.file("scores.png")));

    scores->clickedMap();
    auto* map = dynamic_cast<VZHighScoreMapViewController*>(nav->topViewController());
    ASSERT_TRUE(map);
    ASSERT_TRUE(waitUntil([&] { return map->receivedScores; }));
    ASSERT_EQ(map->annotations.size(), 2u) << "the score without a location has no pin";
    // The expected distance is worked out with the page's own function and factor. From (10, 20)
    // to (10.2, 20.3) is roughly 39.7 km, which comes to about 24.6 miles with one decimal.
    EXPECT_EQ(map->annotations[0]->title(),
              "Near Leader [" +
                  vz::compete::fixed(VZHighScoreMapViewController::distanceInMetres({10, 20}, {10.2, 20.3}) *
                                         VZHighScoreAnnotation::kMilesPerMetre,
                                     1) +
                  " miles]");
    // The player's own pin comes last and is the same object that the page also keeps under a name
    // of its own.
    EXPECT_EQ(map->annotations[1], map->annotationForUser);
    // Lets the window run on for a moment, so that the map has made the views for its pins before
    // they are asked for.
    driver.advance(1);
    for (const auto& pin : map->annotations)
        EXPECT_TRUE(map->mapView->viewForAnnotation(pin)) << pin->title();
    // The scores page had finished its two requests before the map was opened, so the last entry
    // is the map's. It names the location as its centre in words and sends no latitude.
    const auto request = paramsOf(loggedRequests("high_scores.xml").back());
    EXPECT_EQ(valueOf(request, "geolocation"), "true");
    EXPECT_EQ(valueOf(request, "map_me"), "location");
    EXPECT_EQ(valueOf(request, "radius"), "100");
    EXPECT_EQ(valueOf(request, "lat"), std::nullopt);
    EXPECT_TRUE(driver.snapshot(m_dir.file("map.png")));
    EXPECT_GT(std::filesystem::file_size(m_dir.file("map.png")), 0u);
}

} // namespace
