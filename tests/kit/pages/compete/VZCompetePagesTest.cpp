/*
 * Drives the pages for high scores, achievements, challenges, profiles and the score map: each
 * test loads a controller or cell, gives it records and reads back its texts, frames and
 * visibility. The CompetePages fixture registers the page classes, installs the
 * vz::compete::Answers callbacks that tell pages who is logged in and which game runs, and opens a
 * window; SendChallenge, MapPage and ChallengeOpeners extend it with answers of their own. Replies
 * are mostly handed straight to the pages, through overridden request methods or direct calls to
 * their load callbacks. Answers, class registry, dashboard and alerts outlive a single page, so
 * each fixture sets up its base first and releases its own pages before the base tears down.
 */
#include "kit/pages/compete/VZCompetePages.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/pages/common/VZCheckableCell.h"
#include "kit/pages/compete/VZAchievementPages.h"
#include "kit/pages/compete/VZChallengePages.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/pages/compete/VZHighScoreMapPage.h"
#include "kit/pages/compete/VZHighScorePages.h"
#include "kit/pages/compete/VZProfileController.h"
#include "kit/pages/compete/VZSendChallengePages.h"
#include "kit/services/VZChallengeService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZSegmentedView.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include "platform/graphics/StringDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using platform::make;
using platform::Ref;

namespace
{

// The id is what tells players apart: several tests answer "4242" as lastLoggedInUserId and give
// that id to the player's own records, while every other id is someone else.
Ref<VZUser> user(const std::string& id, const std::string& name)
{
    auto u = make<VZUser>();
    u->setResourceId(id);
    u->setName(name);
    return u;
}

// A null user is allowed and makes an unregistered player's row. The distance is text, as the
// record holds it, and "0" means there is no distance to show.
Ref<VZHighScore> score(int rank, std::int64_t value, const std::string& display, const std::string& distance,
                       Ref<VZUser> who)
{
    auto s = make<VZHighScore>();
    s->setRank(rank);
    s->setScore(value);
    if (!display.empty())
        s->setDisplayText(display);
    s->setDistance(distance);
    s->setUser(std::move(who));
    return s;
}

// Rank -1 with value 0 reads "Not Ranked" even though a display text is set, while -1 with a value
// reads "99,999+". Kilometres come from the unrounded miles: 1.005 miles is about 1.617 km and
// shows 1.62, where rounding the miles first would give 1.61 or 1.63. Offline or at distance 0 the
// distance text is empty, and a score without a user gets no rank before its name.
TEST(ScoreRows, TextsFollowRankScoreDistanceAndUnit)
{
    struct Case
    {
        int rank;
        std::int64_t value;
        std::string distance;
        bool online, miles, withUser;
        std::string name, score, dist;
    };
    const Case cases[] = {
        {-1, 0, "0", true, true, true, "Ann", "Not Ranked", ""},
        {-1, 75, "0", true, true, true, "99,999+ Ann", "75 pts", ""},
        {0, 75, "0", true, true, true, "0. Ann", "75 pts", ""},
        {3, 75, "10", true, true, true, "3. Ann", "75 pts", "10.00 miles away"},
        {3, 75, "10", true, false, true, "3. Ann", "75 pts", "16.09 kms away"},
        {3, 75, "1.005", true, false, true, "3. Ann", "75 pts", "1.62 kms away"},
        {4, 75, "10", false, true, true, "4. Ann", "75 pts", ""},
        {4, 75, "10", false, true, false, "Unregistered User", "75 pts", ""},
    };
    for (const Case& c : cases)
    {
        auto s = score(c.rank, c.value, "75 pts", c.distance, c.withUser ? user("5", "Ann") : nullptr);
        const auto t = VZHighScoreCell::textsForScore(*s, c.online, c.miles);
        EXPECT_EQ(t.name, c.name) << c.rank << " " << c.value;
        EXPECT_EQ(t.score, c.score) << c.rank << " " << c.value;
        EXPECT_EQ(t.distance, c.dist) << c.distance << " miles " << c.miles;
    }
}

// The argument is not the position in the page's header, which lists All Time first. Here 0 and 1
// give spans of 1 and 7 days, and 2 gives 0, the value for no time limit.
TEST(ScoreRows, TheServiceTimeScopeIsDaysAndAllTimeSendsNone)
{
    EXPECT_EQ(VZHighScoreController::serviceTimeScope(0), 1u);
    EXPECT_EQ(VZHighScoreController::serviceTimeScope(1), 7u);
    EXPECT_EQ(VZHighScoreController::serviceTimeScope(2), 0u);
}

// A count of 0 has a sentence of its own, 1 takes the singular and 2 the plural. The name "Bo" is
// passed in the local cases too, and must then give way to "You".
TEST(ProfileLines, SubjectVerbAndCountWords)
{
    struct Case
    {
        bool local;
        unsigned n;
        std::string friends, games;
    };
    const Case cases[] = {
        {true, 0, "You have not added any friends", "You have not played any games"},
        {true, 1, "You have 1 friend", "You have played 1 game"},
        {false, 1, "Bo has 1 friend", "Bo has played 1 game"},
        {false, 2, "Bo has 2 friends", "Bo has played 2 games"},
        {false, 0, "Bo has not added any friends", "Bo has not played any games"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VZProfileController::friendsLine(c.local, "Bo", c.n), c.friends);
        EXPECT_EQ(VZProfileController::gamesLine(c.local, "Bo", c.n), c.games);
    }
}

// The post page of another area, as this area opens it: by name, with a parameter dictionary.
class PostPage : public VZViewController, public VZCustomLoader
{
public:
    // Keeps the dictionary for the test to inspect and notes the instance, because the opener
    // creates the page by its registered name and does not hand it to the test.
    void customLoader(const platform::Dictionary& p) override
    {
        params = p;
        last = this;
    }
    platform::Dictionary params;
    // Does not own the page: it is good only while the navigation controller holds it. It is
    // cleared before each click and in TearDown, so that a click that opens nothing cannot be
    // mistaken for success by finding the page of an earlier round.
    static inline PostPage* last = nullptr;
};

// A game delegate whose reply can be switched off with the answers flag while it stays installed,
// so one delegate covers both the game's own text and the page's fallback. It fills in
// prepopulatedText alone, and the test then expects no originalMessage or linkedUrl among the post
// page's parameters.
class Bragger : public VZBragDelegate, public VZBragCalls
{
public:
    bool respondsTo(Selector s) const override { return answers && s == Selector::bragAboutHighScore; }
    void bragAboutHighScore(const VZHighScore&, const VZLeaderboard&, VZBragTexts& texts) override
    {
        texts.prepopulatedText = "My own text";
    }
    bool answers = true;
};

// Base fixture for the page tests. Classes have to be registered before the first load by name,
// and the callbacks capture this fixture, so TearDown takes them out before its members go.
class CompetePages : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        vz::ui::registerTableClasses();
        vz::pages::registerCompetePages();
        vz::ClassRegistry::shared().define<PostPage>("VZSendSocialNotificationController");
        // The loader puts this prefix before the short names the tests use: load("HighScore")
        // yields a VZHighScoreController and loadCell("HighScore") a VZHighScoreCell.
        VZControllerLoader::setClassNamePrefix("VZ");
        bragger = make<Bragger>();
        vz::compete::Answers a;
        // Reads the member at each call, so a test can go offline after SetUp just by assigning to
        // online.
        a.isOnline = [this] { return online; };
        // 2 stands for miles; the map's callout test shows 1 giving kilometres.
        a.userDistanceUnit = [] { return std::int64_t{2}; };
        a.applicationDisplayName = [] { return std::string("Rocket Game"); };
        a.bragDelegate = [this] { return Ref<VZBragDelegate>(bragger); };
        a.localGameProfileInfo = []
        {
            auto info = make<VZGameProfilePageInfo>();
            // "12" is the running game in these tests. Pages compare it with the game they show,
            // for instance to decide whether a score's attachment may be downloaded.
            info->setResourceId("12");
            // A loopback address, so asking for the icon does not leave the machine.
            info->iconUrl = "http://127.0.0.1/icon.png";
            return info;
        };
        vz::compete::setAnswers(a);
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    // Emptying the window first lets the pages go while the callbacks still answer. Replacing the
    // answers then drops the lambdas that point at this fixture, before the base class takes its
    // own part down.
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        vz::compete::setAnswers({});
        PostPage::last = nullptr;
        KitScreen::TearDown();
    }
    // Builds a high score page with one single-row section for each pair, setting the sections
    // directly instead of loading them. An empty list gives a page without rows, which some tests
    // need merely as the owner of a cell or of a header.
    Ref<VZHighScoreController> pageWithSections(std::vector<std::pair<std::string, Ref<VZHighScore>>> rows)
    {
        auto page = platform::ref_cast<VZHighScoreController>(VZControllerLoader::load("HighScore", nullptr));
        // ASSERT_TRUE cannot be used here, because it returns void and this function returns a
        // page.
        EXPECT_TRUE(page);
        auto board = make<VZLeaderboard>();
        board->setResourceId("9001");
        board->setName("Distance");
        // The brag text names this board, so the page needs it before its trailing row is clicked.
        page->leaderboard = board;
        VZTableControllerHelper::SectionList sections;
        for (auto& [title, s] : rows)
        {
            auto series = VZPaginatedSeries::paginatedSeries();
            series->addObject(s);
            sections.push_back(VZTableSectionDescription::sectionWithTitle(title, series));
        }
        page->setSections(sections);
        return page;
    }
    Ref<platform::Window> window;
    Ref<Bragger> bragger;
    bool online = true;
};

// The brag row needs both an own score and a rank: rank 4 under "My Score" gets it, another
// player's rank 1 does not, nor does an own score at rank -1.
TEST_F(CompetePages, OnlyARankedOwnScoreGetsTheBragRow)
{
    auto page = pageWithSections({{"My Score", score(4, 10, "", "0", user("4242", "Me"))},
                                  {"Everyone", score(1, 99, "", "0", user("7", "Top"))}});
    EXPECT_EQ(page->getTrailingCellControllerNameForSection(0), "ShareHighScore");
    EXPECT_EQ(page->getTrailingCellControllerNameForSection(1), std::nullopt);
    // There are two sections, so index 2 lies past the end and must give nullopt instead of being
    // looked up.
    EXPECT_EQ(page->getTrailingCellControllerNameForSection(2), std::nullopt);
    auto unranked = pageWithSections({{"My Score", score(-1, 10, "", "0", user("4242", "Me"))}});
    EXPECT_EQ(unranked->getTrailingCellControllerNameForSection(0), std::nullopt);
}

// Clicks the brag row twice, once with the delegate answering and once with it declining, and
// checks the parameters that reach the post page. Apart from the text they must be the same in
// both rounds.
TEST_F(CompetePages, TheBragRowOpensThePostPageWithTheGamesTextOrTheOwnOne)
{
    for (bool gameAnswers : {true, false})
    {
        bragger->answers = gameAnswers;
        auto page = pageWithSections({{"My Score", score(4, 1234, "", "0", user("4242", "Me"))}});
        auto nav = VZNavigationController::controllerWithRootViewController(page);
        // The page opens the post page on its navigation controller, so it has to sit in one
        // before the click.
        window->setRootViewController(nav);
        PostPage::last = nullptr;
        page->onTrailingCellWasClickedForSection(*page->sections()->front());
        ASSERT_TRUE(PostPage::last);
        EXPECT_EQ(nav->topViewController(), PostPage::last);
        const auto& p = PostPage::last->params;
        // Without the game's text the page composes the sentence from the score 1234, the board's
        // name and the application name given by the answers.
        EXPECT_EQ(p["prepopulatedText"].stringValue(),
                  gameAnswers ? "My own text" : "I scored 1234 on the Distance leaderboard in Rocket Game.");
        // The key has to be missing altogether; an empty value under it would fail this check.
        EXPECT_FALSE(p.contains("originalMessage"));
        EXPECT_EQ(p["imageType"].stringValue(), "achievement_definitions");
        EXPECT_EQ(p["imageId"].stringValue(), "game_icon");
        EXPECT_FALSE(p.contains("linkedUrl"));
        // The picture is the icon of the running game, taken from the localGameProfileInfo answer
        // set in the fixture.
        EXPECT_EQ(p["imageUrl"].stringValue(), "http://127.0.0.1/icon.png");
    }
}

// Covers two things that share the right side of the row: the attachment button, shown when the
// page's game is the running one, and the labels, which must make room for whichever control
// stands there. The third case shows that a distance of 0 has no bearing on the button.
TEST_F(CompetePages, AScoreRowLaysOutItsDistanceAndOffersBlobsOnlyOfTheRunningGame)
{
    auto page = pageWithSections({});
    auto withBlob = score(2, 5, "5", "3", user("9", "Cy"));
    withBlob->setBlobUrl("http://127.0.0.1/blob");
    struct Case
    {
        std::string gameId;
        std::string distance;
        bool blobShown;
    };
    for (const Case& c : {Case{"12", "3", true}, Case{"13", "3", false}, Case{"12", "0", true}})
    {
        auto info = make<VZGameProfilePageInfo>();
        info->setResourceId(c.gameId);
        page->gameProfileInfo = info;
        auto cell = platform::ref_cast<VZHighScoreCell>(VZControllerLoader::loadCell("HighScore", nullptr));
        ASSERT_TRUE(cell);
        // The cell learns the page's game through its owning table, so this is set before
        // changeResource decides about the attachment button.
        cell->setOwningTable(page.get());
        withBlob->setDistance(c.distance);
        cell->changeResource(withBlob);
        const float h = cell->bounds().size.height;
        EXPECT_EQ(cell->downloadBlobButton->isHidden(), !c.blobShown) << c.gameId;
        // The score label ends 10 points before the leftmost visible control: the attachment
        // button when it shows, otherwise the disclosure indicator.
        const platform::View& leftOf = c.blobShown ? static_cast<platform::View&>(*cell->downloadBlobButton)
                                                   : static_cast<platform::View&>(*cell->disclosureIndicator);
        const auto sf = cell->scoreLabel->frame();
        EXPECT_FLOAT_EQ(sf.origin.x + sf.size.width, leftOf.frame().origin.x - 10) << c.gameId;
        const auto nf = cell->nameLabel->frame();
        // Neither the name nor the distance runs into the score.
        EXPECT_LE(nf.origin.x + nf.size.width, sf.origin.x);
        EXPECT_LE(cell->distLabel->frame().origin.x + cell->distLabel->frame().size.width, sf.origin.x);
        if (c.distance != "0")
        {
            EXPECT_FALSE(cell->distLabel->isHidden());
            // With a distance the row has two lines, at 1/3 and 2.5/3 of the height left over. In
            // a row 60 high with labels 18 high, 42 is left over, so the name starts at 14 and
            // ends at 32, and the distance starts at 35.
            EXPECT_FLOAT_EQ(nf.origin.y, (h - nf.size.height) / 3);
            const auto df = cell->distLabel->frame();
            EXPECT_FLOAT_EQ(df.origin.y, (h - df.size.height) * 2.5f / 3);
        }
        else
        {
            EXPECT_TRUE(cell->distLabel->isHidden());
            // With no distance the name stands alone and is centred: in the same row of 60 with a
            // label of 18 it starts at 21.
            EXPECT_FLOAT_EQ(nf.origin.y, (h - nf.size.height) * 0.5f);
        }
    }
}

// Being offline takes away the way onward from a row, not its content: rank and name are still
// filled in, while the indicator is hidden and the row cannot be selected.
TEST_F(CompetePages, OfflineTheRowHasNoDisclosureAndIsNotSelectable)
{
    online = false;
    auto page = pageWithSections({});
    auto cell = platform::ref_cast<VZHighScoreCell>(VZControllerLoader::loadCell("HighScore", nullptr));
    ASSERT_TRUE(cell);
    cell->changeResource(score(1, 5, "5", "2", user("9", "Cy")));
    EXPECT_TRUE(cell->disclosureIndicator->isHidden());
    EXPECT_EQ(cell->selectionStyle(), platform::TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->nameLabel->text(), "1. Cy");
}

} // namespace

namespace
{

// The id is worked into the title, description and icon, so one text tells which record a cell
// shows: id "2" gives "Title 2". The percentage runs from 0 to 100, and only 100 counts as
// unlocked.
Ref<VZAchievement> achievement(const std::string& id, double percent, bool secret = false)
{
    auto a = make<VZAchievement>();
    a->setResourceId(id);
    a->title = "Title " + id;
    a->description = "Description " + id;
    a->iconUrl = "icon-" + id; // refused as an address: never requested
    a->percentComplete = percent;
    a->isSecret = secret;
    return a;
}

// The comparison is exact and does not round: 99.5 and 99.999 stay locked, so the first list
// counts 2 of 4.
TEST(Achievements, OnlyExactlyOneHundredPercentCountsAsUnlocked)
{
    EXPECT_EQ(vz::compete::countUnlocked({achievement("1", 100), achievement("2", 99.5),
                                          achievement("3", 100.0), achievement("4", 0)}),
              2);
    EXPECT_EQ(vz::compete::countUnlocked({achievement("1", 99.999)}), 0);
}

// The list gains a leading section with an empty title, for bragging, when the player is online
// and has at least one unlocked achievement. The same three percentages offline lose that section
// but keep the title "1/3 Achievements Unlocked".
TEST_F(CompetePages, TheOwnListCountsUnlocksAndOffersBraggingOnlyOnlineWithOneUnlocked)
{
    struct Case
    {
        bool online;
        std::vector<double> percents;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {true, {100, 99.5, 0}, {"", "1/3 Achievements Unlocked"}},
        {false, {100, 99.5, 0}, {"1/3 Achievements Unlocked"}},
        {true, {99.5, 0}, {"0/2 Achievements Unlocked"}},
    };
    for (const Case& c : cases)
    {
        online = c.online;
        auto page = platform::ref_cast<VZAchievementListController>(
            VZControllerLoader::load("AchievementList", nullptr));
        ASSERT_TRUE(page);
        page->applicationId = "99"; // another game: the page would ask the service
        auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        page->postPushAchievementListController();
        auto series = VZPaginatedSeries::paginatedSeries();
        for (std::size_t i = 0; i < c.percents.size(); ++i)
            series->addObject(achievement(std::to_string(i + 1), c.percents[i]));
        // Hands the list over as a complete load, false meaning that it does not add to an earlier
        // one; the page then builds its sections at once.
        page->_onDataLoadedWrapperIsIncremental(series, false);
        std::vector<std::string> titles;
        for (const auto& s : *page->sections())
            titles.push_back(s->title);
        EXPECT_EQ(titles, c.titles) << c.online;
        EXPECT_EQ(static_cast<bool>(page->achievementProgressionListLeading), c.titles.size() == 2);
        platform::TableView* table = page->tableView();
        // The achievements are the last section: index 1 when the leading section is there, index
        // 0 when it is not.
        const int achievementsSection = static_cast<int>(c.titles.size()) - 1;
        EXPECT_TRUE(dynamic_cast<VZAchievementProgressionList*>(
            table->cellForRowAtIndexPath({achievementsSection, 0})));
    }
}

// In a comparison the first icon shows the other player's state and the second the local player's.
// Compared with nobody, or with the local id "4242", the row has one icon, for the local player. A
// secret keeps its title and icon back until the local player has unlocked it: in the fourth case
// the other player has it, yet the title stays "Secret" and the first icon names just the stock
// unlocked picture.
TEST_F(CompetePages, AComparisonRowShowsBothPlayersUnlocksAndHidesSecretsUntilUnlocked)
{
    struct Case
    {
        std::string comparedTo;
        double percent;
        bool otherUnlocked, secret;
        bool secondShown;
        std::string first, second, title;
    };
    // The cell gives the record's own icon followed by the unlocked picture's name, so a single
    // text proves both. "icon-1" comes from the achievement id "1".
    const std::string icon = "icon-1 VZUnlockedAchievementIconNotSquare.png";
    const Case cases[] = {
        {"", 100, false, false, false, icon, "", "Title 1"},
        {"4242", 0, false, true, false, "VZLockedAchievementIcon.png", "", "Secret"},
        {"77", 100, true, false, true, icon, icon, "Title 1"},
        {"77", 0, true, true, true, "VZUnlockedAchievementIconNotSquare.png", "VZLockedAchievementIcon.png",
         "Secret"},
        {"77", 100, false, true, true, "VZLockedAchievementIcon.png", icon, "Title 1"},
    };
    vz::compete::Answers a;
    // Makes "4242" the local player, which is what turns the second case into a row without a
    // comparison.
    a.lastLoggedInUserId = [] { return std::string("4242"); };
    vz::compete::setAnswers(a);
    for (const Case& c : cases)
    {
        auto cell = platform::ref_cast<VZAchievementCompareListCell>(
            VZControllerLoader::loadCell("AchievementCompareList", nullptr));
        ASSERT_TRUE(cell);
        auto ach = achievement("1", c.percent, c.secret);
        ach->comparedToUserId = c.comparedTo;
        ach->isUnlockedByComparedToUser = c.otherUnlocked;
        cell->changeResource(ach);
        EXPECT_EQ(!cell->secondIconContainer->isHidden(), c.secondShown) << c.comparedTo;
        EXPECT_EQ(cell->firstIconName, c.first) << c.comparedTo << " " << c.percent;
        EXPECT_EQ(cell->secondIconName, c.second) << c.comparedTo << " " << c.percent;
        EXPECT_EQ(cell->titleLabel->text(), c.title);
        // The gamer score ends 5 points before the leftmost visible icon: the second one in a
        // comparison, otherwise the first.
        const auto& beside = c.secondShown ? cell->secondIconContainer : cell->firstIconContainer;
        EXPECT_FLOAT_EQ(cell->gamerScoreContainer->frame().origin.x +
                            cell->gamerScoreContainer->frame().size.width,
                        beside->frame().origin.x - 5);
    }
}

// The bar shows from 1 up to, but not including, 100: 0.5 and 100.0 hide it, while 1.0, 40.0 and
// 99.5 show it. The record is a secret throughout, and even 0.5 percent of progress is enough to
// reveal its title.
TEST_F(CompetePages, AProgressRowShowsItsBarOnlyBetweenOneAndAHundredPercent)
{
    for (double percent : {0.5, 1.0, 40.0, 99.5, 100.0})
    {
        auto cell = platform::ref_cast<VZAchievementProgressionList>(
            VZControllerLoader::loadCell("AchievementProgressionList", nullptr));
        ASSERT_TRUE(cell);
        cell->changeResource(achievement("2", percent, true));
        // Cells made by the loader are in no table here, so the test runs the layout itself before
        // it reads frames.
        cell->layoutSubviews();
        const bool shown = percent >= 1 && percent != 100.0;
        EXPECT_EQ(!cell->progressBar->isHidden(), shown) << percent;
        EXPECT_EQ(cell->titleLabel->text(), "Title 2") << "a secret with progress shows its title";
        if (shown)
        {
            // The percentage is cut, not rounded, so 99.5 reads "99%" and an unfinished
            // achievement does not claim 100%.
            EXPECT_EQ(cell->progressAmountBubbleLabel->text(),
                      std::to_string(static_cast<int>(percent)) + "%");
            // The bar fills its background in proportion: at 40 percent over a background 200 wide
            // it measures 80.
            EXPECT_FLOAT_EQ(cell->progressBar->frame().size.width,
                            static_cast<float>(cell->progressBackground->frame().size.width * percent / 100));
        }
    }
}

// Checks the row height against the real text measure: the description must fit its label, the
// label must fit the row, and a short text must not shrink the row below 82.
TEST_F(CompetePages, AProgressRowIsAsHighAsItsDescriptionNeedsAndNeverLowerThanUsual)
{
    // A secret at 0% (its long fixed text), a short description with its bar, a long description.
    struct Case
    {
        double percent;
        bool secret;
        std::string description;
    };
    const Case cases[] = {
        {0, true, ""},
        {40, false, "Short"},
        {0, false,
         "Dive below four hundred metres three times in one run without surfacing once, "
         "then do it again at night"},
    };
    for (const Case& c : cases)
    {
        auto cell = platform::ref_cast<VZAchievementProgressionList>(
            VZControllerLoader::loadCell("AchievementProgressionList", nullptr));
        ASSERT_TRUE(cell);
        auto a = achievement("3", c.percent, c.secret);
        if (!c.description.empty())
            a->description = c.description;
        cell->changeResource(a);
        // Read before the layout runs, because changeResource has to settle the height on its own;
        // the layout afterwards must stay within it.
        const float rowHeight = cell->frame().size.height;
        cell->layoutSubviews();
        const platform::Rect d = cell->descriptionLabel->frame();
        // A height limit of 1000 is more than these texts can fill, so the result is the full
        // height the text needs when wrapped at the label's width.
        const auto needs = cell->descriptionLabel->sizeThatFits({d.size.width, 1000});
        // Half a point is allowed for rounding between the measured text and the label's frame.
        EXPECT_GE(d.size.height + 0.5f, needs.height) << c.description << ": the description is cut";
        EXPECT_LE(d.origin.y + d.size.height, rowHeight) << c.description << ": it runs past the row";
        EXPECT_GE(rowHeight, 82.0f) << c.description;
    }
}

} // namespace

namespace
{

// With a compared user the text names that user for types 0 and 1, and the game for type 2. For a
// game other than the running "12" it separates pending challenges from the rest. For the running
// game, or no game at all, the text is the same for each type tried.
TEST_F(CompetePages, TheChallengeListsNoDataTextFollowsTheComparedUserTheGameAndTheType)
{
    struct Case
    {
        std::optional<std::string> comparedName;
        std::optional<std::string> game;
        int type;
        std::string text;
    };
    const Case cases[] = {
        {"Bo", std::nullopt, 0, "There are no pending challenges between you and Bo."},
        {"Bo", std::nullopt, 1, "There have not been any challenges between you and Bo."},
        {"Bo", std::nullopt, 2, "There are no available challenge types for Rocket Game at this moment."},
        {std::nullopt, "99", 0, "You have no pending challenges for this game."},
        {std::nullopt, "99", 1, "You have not sent or received any challenges of this type."},
        {std::nullopt, "99", 2, "You have not sent or received any challenges of this type."},
        {std::nullopt, "12", 0, "You don't have any pending challenges for Rocket Game."},
        {std::nullopt, "12", 2, "You don't have any pending challenges for Rocket Game."},
        {std::nullopt, std::nullopt, 1, "You don't have any pending challenges for Rocket Game."},
    };
    vz::compete::Answers a;
    a.applicationDisplayName = [] { return std::string("Rocket Game"); };
    a.clientApplicationId = [] { return std::optional<std::string>("12"); };
    vz::compete::setAnswers(a);
    for (const Case& c : cases)
    {
        auto page =
            platform::ref_cast<VZChallengeListController>(VZControllerLoader::load("ChallengeList", nullptr));
        ASSERT_TRUE(page);
        page->listType = c.type;
        page->clientApplicationId = c.game;
        // An empty page serves as the root, so that the list is pushed on top. The compared user
        // reaches the list through the context of that push, not through a field of the page.
        auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
        if (c.comparedName)
            nav->pushViewControllerInContextOfLocalUserComparedTo(page, false, user("77", *c.comparedName));
        else
            nav->pushViewController(page, false);
        EXPECT_EQ(page->getNoDataFoundMessage(), c.text) << c.type;
    }
}

// Follows the unviewed count through repeated display. It starts at 1; the first record lowers it
// to 0 once, although it is shown three times, because the record itself remembers having been
// counted. The count is unsigned, so lowering it at 0 would wrap round to a huge number.
TEST_F(CompetePages, ANewReceivedChallengeLowersTheUnviewedCountOncePerRecordAndNeverBelowZero)
{
    unsigned unviewed = 1;
    vz::compete::Answers a;
    a.clientApplicationId = [] { return std::optional<std::string>("12"); };
    a.lastLoggedInUserId = [] { return std::string("4242"); };
    a.unviewedChallengesCount = [&] { return unviewed; };
    a.setUnviewedChallengesCount = [&](unsigned n) { unviewed = n; };
    vz::compete::setAnswers(a);
    // A record from "Bo" with neither a result nor completion, which the cell treats as new. The
    // game is set on the definition, and that is what decides whether the record belongs to the
    // running game.
    auto makeRecord = [](const std::string& game)
    {
        auto definition = make<VZChallengeDefinition>();
        definition->setClientApplicationId(game);
        auto challenge = make<VZChallenge>();
        challenge->setChallengeDefinition(definition);
        challenge->setChallenger(user("77", "Bo"));
        auto record = make<VZChallengeToUser>();
        record->setChallenge(challenge);
        return record;
    };
    auto first = makeRecord("12"), second = makeRecord("12"), otherGame = makeRecord("13");
    auto cell =
        platform::ref_cast<VZChallengeToUserCell>(VZControllerLoader::loadCell("ChallengeToUser", nullptr));
    ASSERT_TRUE(cell);
    // Showing the same record again is what a table does when it reloads or reuses cells, and that
    // must not count as another viewing.
    for (int shown = 0; shown < 3; ++shown)
        cell->changeResource(first);
    EXPECT_EQ(cell->statusIconName, "VZChallengeIconNew.png");
    EXPECT_EQ(unviewed, 0u);
    cell->changeResource(second); // already at 0: stays there, the record is marked all the same
    EXPECT_EQ(unviewed, 0u);
    EXPECT_TRUE(second->hasDecrementedChallengeCount());
    // Raised above 0 so that a wrongly counted record of game "13" would be seen as a drop to 4.
    unviewed = 5;
    cell->changeResource(otherGame);
    EXPECT_EQ(unviewed, 5u);
    EXPECT_FALSE(otherGame->hasDecrementedChallengeCount());
    // A completed record shows its result, from the challenger's side when another player received it.
    first->setIsCompleted(true);
    first->setResult(1);
    // Makes the recipient someone other than the local "4242", so the record is read from the
    // challenger's side: result 1 for the recipient becomes 2, and the icon must be the one for 2.
    first->setRecipient(user("31", "Cy"));
    cell->changeResource(first);
    // A missing icon name turns into "?", which makes the comparison fail instead of reading an
    // empty optional.
    EXPECT_EQ(cell->statusIconName, VZChallengeToUser::getChallengeResultIconName(2).value_or("?"));
}

// Statistics of a challenge type from the service's fields ("" leaves a field out).
Ref<VZChallengeDefinitionStats> typeStats(const std::string& localWins, const std::string& localLosses,
                                          const std::string& comparedWins)
{
    // Fills the statistics through the same field descriptions that read a service reply, so the
    // values pass through their text form. A field left out stays unset, which differs from "0":
    // without compared_users_wins the cell shows the player's own figures.
    auto map = make<VZResourceDataMap>();
    VZChallengeDefinitionStats::describeFields(*map);
    auto stats = make<VZChallengeDefinitionStats>();
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the braced pairs after it could not supply one. Ties are fixed at 1.
    for (const auto& [field, value] : {std::pair<const char*, std::string>{"local_users_wins", localWins},
                                       {"local_users_losses", localLosses},
                                       {"local_users_ties", "1"},
                                       {"compared_users_wins", comparedWins}})
        if (!value.empty())
            map->getFieldDescription(field)->textSetter(*stats, value);
    return stats;
}

// Where a label's text is drawn across: its measured width placed by its alignment in its frame.
std::pair<float, float> textSpan(const platform::Label& label)
{
    // For a frame at x 10 and 100 wide with a text of 40, the span is 10 to 50 when aligned left,
    // 40 to 80 when centred and 70 to 110 when aligned right.
    const platform::Rect f = label.frame();
    // A text wider than its label is counted as filling the label, since nothing is drawn beyond
    // the frame.
    const float w = std::min(f.size.width, platform::sizeWithFont(label.text(), *label.font()).width);
    float x = f.origin.x;
    if (label.textAlignment() == platform::TextAlignment::Center)
        x += (f.size.width - w) / 2;
    else if (label.textAlignment() == platform::TextAlignment::Right)
        x += f.size.width - w;
    return {x, x + w};
}

// Without the other player's wins the columns are the player's own wins and losses, with no icon.
// With them the first column is the other player's and the second the local player's, so 1 against
// 3 puts the icon in the first column and 5 against 2 in the second. Equal wins hide it again.
TEST_F(CompetePages, ATypesWinnerIconStandsBesideItsHeaderAndEachHeaderOverItsCount)
{
    struct Case
    {
        const char* what;
        const char *localWins, *localLosses, *comparedWins;
        const char* secondHeader;
        int winner; // 0: no icon, 1: beside the first header, 2: beside the second
    } cases[] = {
        {"own figures", "4", "2", "", "Losses", 0},
        {"the other player won more", "1", "0", "3", "Wins", 1},
        {"the local player won more", "5", "0", "2", "Wins", 2},
        {"as many wins", "2", "0", "2", "Wins", 0},
    };
    // One cell serves all the cases, so anything left over from the previous one, such as an icon
    // that ought to have gone, makes the next case fail.
    auto cell = platform::ref_cast<VZChallengeDefinitionStatsCell>(
        VZControllerLoader::loadCell("ChallengeDefinitionStats", nullptr));
    ASSERT_TRUE(cell);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cell->changeResource(typeStats(c.localWins, c.localLosses, c.comparedWins));
        EXPECT_EQ(cell->winsHeader->text(), "Wins");
        EXPECT_EQ(cell->lossesOrComparisonHeader->text(), c.secondHeader);
        EXPECT_EQ(cell->winnerIcon->isHidden(), c.winner == 0);
        const std::pair<platform::Label*, platform::Label*> columns[] = {
            {cell->winsHeader.get(), cell->winsLabel.get()},
            {cell->lossesOrComparisonHeader.get(), cell->lossesOrComparisonLabel.get()},
            {cell->tiesHeader.get(), cell->tiesLabel.get()}};
        for (const auto& [header, count] : columns)
        {
            // The count's text lies under its header's text, and the columns keep apart.
            const auto [hx, hr] = textSpan(*header);
            const auto [cx, cr] = textSpan(*count);
            // Two spans overlap when each starts before the other ends. A header at 40 to 80 with
            // its count at 55 to 65 passes both checks; a count at 90 to 95 fails the second.
            EXPECT_LT(hx, cr) << header->text();
            EXPECT_GT(hr, cx) << header->text();
        }
        // The icon's position matters only while it shows, so a hidden icon's frame is not
        // examined.
        if (c.winner == 0)
            continue;
        const platform::Label& header = c.winner == 1 ? *cell->winsHeader : *cell->lossesOrComparisonHeader;
        const platform::Rect icon = cell->winnerIcon->frame();
        EXPECT_LE(icon.origin.x + icon.size.width, textSpan(header).first)
            << "the icon covers the header's text";
        // The count label's frame marks the left edge of the column. Together with the check
        // above, this keeps the icon between that edge and the start of the header's text.
        EXPECT_GE(icon.origin.x,
                  (c.winner == 1 ? cell->winsLabel : cell->lossesOrComparisonLabel)->frame().origin.x)
            << "the icon left its column";
        EXPECT_NEAR(icon.origin.y + icon.size.height / 2, header.center().y, 0.5);
    }
}

// The results are 1 for a win, 2 for a loss and 3 for a tie, seen from the recipient. Turning them
// round for the challenger swaps 1 and 2; a tie and 0, no result yet, read the same from both
// sides.
TEST(ChallengeTexts, AttemptsReadTryOrTriesAndResultsSwapForTheChallenger)
{
    EXPECT_EQ(VZChallengeDetailCell::attemptsText(1), "1 try");
    EXPECT_EQ(VZChallengeDetailCell::attemptsText(2), "2 tries");
    EXPECT_EQ(vz::compete::resultSeenByChallenger(0), 0);
    EXPECT_EQ(vz::compete::resultSeenByChallenger(1), 2);
    EXPECT_EQ(vz::compete::resultSeenByChallenger(2), 1);
    EXPECT_EQ(vz::compete::resultSeenByChallenger(3), 3);
}

} // namespace

namespace
{

// The send page with its friends request answered at once by the test.
class AnsweredSendPage : public VZSendChallengeController
{
public:
    // Counts the request and answers it before returning, so the page has its sections as soon as
    // it has asked. The page number and the failure delegate are not used, which means that a
    // request here cannot fail.
    void doIndexActionWithPage(unsigned, const VZDelegate& onSuccess, const VZDelegate&) override
    {
        ++requests;
        auto series = VZPaginatedSeries::paginatedSeries();
        for (const auto& f : friends)
            series->addObject(f);
        onSuccess.invoke(series);
    }
    // Has to be filled before the page is shown, since the first request copies these users into
    // its reply.
    std::vector<Ref<VZUser>> friends;
    int requests = 0;
};

// Another area's selectable user row, as this area sees it: a checkable row.
class CheckableCell : public VZTableCellHelper, public vz::pages::VZCheckableCell
{
public:
    // Remembers the last state the page set, which is how the tests see whether a row shows its
    // check mark.
    void setChecked(bool c) override { checked = c; }
    bool checked = false;
};

// Shows the send page with three friends on a virtual clock. By the time a test body starts, the
// first load has already happened.
class SendChallenge : public CompetePages
{
protected:
    void SetUp() override
    {
        CompetePages::SetUp();
        // The table creates the user rows by this name, so the class must be defined before the
        // page is shown.
        vz::ClassRegistry::shared().define<CheckableCell>("VZSelectableUserCell");
        vz::compete::Answers a;
        a.isOnline = [] { return true; };
        // Read at each call, so a test can cut off the server later by clearing reachable.
        a.isGameServerReachable = [this] { return reachable; };
        a.dismissDashboard = [] {};
        vz::compete::setAnswers(a);
        driver.emplace(*window);
        // Made directly rather than by the loader, because the subclass that answers its own
        // requests is not registered under any name.
        page = make<AnsweredSendPage>();
        page->friends = {user("31", "Ann"), user("32", "Bo"), user("33", "Cy")};
        nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        driver->advance(0.5);
    }
    void TearDown() override
    {
        // Closes alerts one by one until none is on top, since an alert left open would still be
        // topmost in the next test.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        window->setRootViewController(nullptr);
        nav = nullptr;
        page = nullptr;
        // Longer than the five seconds a refresh may wait, so a stall timer still pending runs out
        // while the driver is there.
        driver->advance(6);
        driver.reset();
        CompetePages::TearDown();
    }
    // Gives null when the row's cell is not a CheckableCell, which is why the tests assert the
    // pointers before reading them. Section 0 holds the friends in the order they were listed.
    CheckableCell* rowCell(int row)
    {
        return dynamic_cast<CheckableCell*>(page->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // A member, so it is in place before SetUp creates the page and its timers run on virtual
    // time. Being declared first among these members, it is also destroyed after them.
    platform::ScopedVirtualClock clock;
    std::optional<platform::testing::UIDriver> driver;
    Ref<AnsweredSendPage> page;
    Ref<VZFramedNavigationController> nav;
    bool reachable = true;
};

// The load in SetUp makes one request and marks the next refresh to be held back. Each refresh
// after it starts a timer instead of asking at once.
TEST_F(SendChallenge, TheFirstLoadRunsAtOnceAndEachLaterRefreshWaitsFiveSeconds)
{
    EXPECT_EQ(page->requests, 1);
    EXPECT_TRUE(page->stallNextRefresh);
    ASSERT_TRUE(page->sections());
    EXPECT_EQ(page->sections()->front()->title, "Friends To Challenge");
    for (int refresh = 1; refresh <= 2; ++refresh)
    {
        page->reloadDataFromServer();
        EXPECT_TRUE(page->stallTimer());
        // Stops at 4.9 seconds, where no new request may have gone out; the next step of 0.2
        // passes the five-second mark and the count rises by one.
        driver->advance(VZSendChallengeController::kStallSeconds - 0.1);
        EXPECT_EQ(page->requests, refresh) << "still waiting";
        driver->advance(0.2);
        EXPECT_EQ(page->requests, refresh + 1);
        EXPECT_FALSE(page->stallTimer());
    }
}

// Every call passes a newly made user, so the page has to match its friends by resource id and not
// by object. Choosing 32 and then 31 keeps that order, though the list shows 31 first, and id "99"
// is ignored because it is not listed.
TEST_F(SendChallenge, FriendsAreCheckedInTheOrderChosenAndSendingNeedsOneAndTheServer)
{
    page->toggleSelectionOfUser(user("32", "Bo"));
    page->toggleSelectionOfUser(user("31", "Ann"));
    page->toggleSelectionOfUser(user("99", "Nobody")); // not listed: nothing
    ASSERT_EQ(page->mSelectedUsers.size(), 2u);
    EXPECT_EQ(page->mSelectedUsers[0]->resourceId(), "32");
    EXPECT_EQ(page->mSelectedUsers[1]->resourceId(), "31");
    ASSERT_TRUE(rowCell(0) && rowCell(1) && rowCell(2));
    EXPECT_TRUE(rowCell(0)->checked);
    EXPECT_TRUE(rowCell(1)->checked);
    EXPECT_FALSE(rowCell(2)->checked);
    // A second toggle of the same friend takes the choice back, leaving 31 as the one friend
    // selected.
    page->toggleSelectionOfUser(user("32", "Bo"));
    EXPECT_FALSE(rowCell(1)->checked);
    ASSERT_EQ(page->mSelectedUsers.size(), 1u);

    reachable = false;
    // One friend is selected here, so it is the unreachable server that stops the sending.
    page->submitChallenge();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "No internet connection");
    EXPECT_EQ(platform::AlertBase::topmost()->message(),
              "You must have an internet connection to submit challenges.");
    // The alert is closed so that the topmost one checked further down can only be the next.
    platform::AlertBase::topmost()->pressButtonAtIndex(0);

    page->toggleSelectionOfUser(user("31", "Ann"));
    EXPECT_TRUE(page->mSelectedUsers.empty());
    // The server is still unreachable, yet the alert is about the missing selection: the page
    // checks for a chosen friend before it checks the connection.
    page->submitChallenge();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "No Friends Selected");
    EXPECT_EQ(platform::AlertBase::topmost()->message(), "You must select at least one friend to challenge.");
}

// The placeholder doubles as the default message, so a player who types nothing still sends "Beat
// this!".
TEST(SendChallengeTexts, AnEmptyMessageSendsThePlaceholder)
{
    auto field = VZDefaultTextField::fieldWithFrame({0, 0, 100, 30});
    field->setPlaceholder("Beat this!");
    EXPECT_EQ(VZSendChallengeController::getUserMessage(field.get()), "Beat this!");
    field->setText("My words");
    EXPECT_EQ(VZSendChallengeController::getUserMessage(field.get()), "My words");
}

} // namespace

namespace
{

// Latitude and longitude both 0 mean a score without a location. The value is 100 times the rank
// and no display text is set.
Ref<VZHighScore> placedScore(const std::string& userId, int rank, double lat, double lng)
{
    auto s = score(rank, 100 * rank, "", "0", user(userId, "Player " + userId));
    s->setLatitude(vz::compete::fixed(lat, 6));
    s->setLongitude(vz::compete::fixed(lng, 6));
    return s;
}

// The map page with its requests noted instead of sent.
class NotedMapPage : public VZHighScoreMapViewController
{
public:
    // Notes each request's centre, radius and mode, and passes it on only when sendForReal is set.
    // A missing location is noted as a default coordinate, so a request without one can still be
    // recorded.
    void doIndexAction(const Ref<platform::Location>& location, int radius, const std::string& mode) override
    {
        requests.push_back(
            {location ? location->coordinate() : platform::LocationCoordinate2D{}, radius, mode});
        if (sendForReal)
            VZHighScoreMapViewController::doIndexAction(location, radius, mode);
    }
    struct Request
    {
        platform::LocationCoordinate2D at;
        int radius;
        std::string mode;
    };
    std::vector<Request> requests;
    bool sendForReal = false;
};

// Shows the map page for a player at 10, 20 who is logged in as "4242". The page's first request
// has been made when a test starts, but is left unanswered until the test calls answer.
class MapPage : public CompetePages
{
protected:
    void SetUp() override
    {
        CompetePages::SetUp();
        vz::compete::Answers a;
        a.isOnline = [] { return true; };
        a.lastLoggedInUserId = [] { return std::string("4242"); };
        a.lastLoggedInUserName = [] { return std::string("Me"); };
        // The unit and the location below are read from the fixture at each call, so a test can
        // switch units or move the player while a pin is in use.
        a.userDistanceUnit = [this] { return unit; };
        a.userLocation = [this]
        { return platform::Location::locationWithLatitude(player.latitude, player.longitude); };
        vz::compete::setAnswers(a);
        driver.emplace(*window);
        page = make<NotedMapPage>();
        // The leaderboard has to be set before getScores, which sends the first request for it.
        page->setLeaderboard("9001");
        page->getScores();
        nav = VZNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        driver->advance(0.5);
    }
    void TearDown() override
    {
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        window->setRootViewController(nullptr);
        nav = nullptr;
        page = nullptr;
        driver->advance(1);
        driver.reset();
        CompetePages::TearDown();
    }
    // Acts as the service's reply: it hands the scores to the page as a series, then advances the
    // virtual clock by a second before the test reads the map's region.
    void answer(std::vector<Ref<VZHighScore>> scores)
    {
        auto series = VZPaginatedSeries::paginatedSeries();
        for (auto& s : scores)
            series->addObject(s);
        page->loadAnnotationsFromHighScores(series);
        driver->advance(1);
    }
    platform::ScopedVirtualClock clock;
    std::optional<platform::testing::UIDriver> driver;
    Ref<NotedMapPage> page;
    Ref<VZNavigationController> nav;
    platform::LocationCoordinate2D player{10, 20};
    std::int64_t unit = 2;
};

// The badge has room for one digit: ranks 1 to 9 show as they are, 0 and 10 as "-". The own
// score's pin is red and stands at the player's 10, 20 although its record says 12, 22.
TEST_F(MapPage, BadgesShowRanksOneToNineAndTheOwnPinIsRedAtThePlayer)
{
    struct Case
    {
        std::string userId;
        int rank;
        std::string badge;
        bool red;
    };
    for (const Case& c : {Case{"7", 1, "1", false}, Case{"7", 9, "9", false}, Case{"7", 10, "-", false},
                          Case{"7", 0, "-", false}, Case{"4242", 3, "3", true}})
    {
        auto pin = make<VZHighScoreAnnotation>();
        ASSERT_TRUE(pin->initWithHighScore(placedScore(c.userId, c.rank, 12, 22), nullptr));
        EXPECT_EQ(pin->rankBadge->label()->text(), c.badge) << c.rank;
        EXPECT_EQ(pin->isRed(), c.red);
        const auto at = pin->coordinate();
        EXPECT_DOUBLE_EQ(at.latitude, c.red ? 10 : 12);
        EXPECT_DOUBLE_EQ(at.longitude, c.red ? 20 : 22);
    }
    auto own = make<VZHighScoreAnnotation>();
    // Without a score the pin stands for the local player, with the name taken from the answers
    // and "No Score" below it.
    ASSERT_TRUE(own->initWithHighScore(nullptr, nullptr));
    EXPECT_EQ(own->rankBadge->label()->text(), "-");
    EXPECT_EQ(own->title(), "Me");
    EXPECT_EQ(own->subtitle(), "No Score");
    // The own score keeps the player's location for a zero latitude.
    own->setScore(placedScore("4242", 12, 0, 25), true);
    // Rank 12 is past nine and shows "-". Latitude and longitude are judged separately: the 0 is
    // ignored and the player's 10 stays, while 25 is taken over.
    EXPECT_EQ(own->rankBadge->label()->text(), "-");
    EXPECT_DOUBLE_EQ(own->coordinate().latitude, 10);
    EXPECT_DOUBLE_EQ(own->coordinate().longitude, 25);
}

// The title is worked out at each call from the player's present location and unit, which is why
// the same pin reads 69.2 miles and then, after the unit changes, 111.3 kms.
TEST_F(MapPage, CalloutsGiveTheDistanceInMilesOrKilometresAndTheRankInTheArea)
{
    // Moves the player onto the equator before the pin is made, one degree of longitude away from
    // the score.
    player = {0, 0};
    auto pin = make<VZHighScoreAnnotation>();
    auto s = placedScore("7", 4, 0, 1);
    s->setDisplayText("4 laps");
    ASSERT_TRUE(pin->initWithHighScore(s, nullptr));
    // One degree of longitude on the equator is 111 319.49 m.
    EXPECT_EQ(pin->title(), "Player 7 [69.2 miles]");
    unit = 1;
    EXPECT_EQ(pin->title(), "Player 7 [111.3 kms]");
    EXPECT_EQ(pin->subtitle(), "Rank in area 4. 4 laps");
}

// A point on the edge is outside. When the western longitude is greater than the eastern one, the
// area crosses the antimeridian: from 179 to -179 it holds 179.5 and -179.5, but neither 0 nor
// 178. The latitude is tested the same way in either case.
TEST(MapArea, InsideIsStrictAndAnAreaMayCrossTheAntimeridian)
{
    using C = platform::LocationCoordinate2D;
    struct Case
    {
        C point, sw, ne;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, {-1, -1}, {1, 1}, true},          {{1, 0}, {-1, -1}, {1, 1}, false},
        {{0, 1}, {-1, -1}, {1, 1}, false},         {{0, 179.5}, {-1, 179}, {1, -179}, true},
        {{0, -179.5}, {-1, 179}, {1, -179}, true}, {{0, 0}, {-1, 179}, {1, -179}, false},
        {{0, 178}, {-1, 179}, {1, -179}, false},   {{2, 179.5}, {-1, 179}, {1, -179}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VZHighScoreMapViewController::isInside(c.point, c.sw, c.ne), c.inside)
            << c.point.latitude << "," << c.point.longitude;
}

// Compares the page's distances with GeographicLib's command line tool, to within a millimetre.
// The pairs include one across the antimeridian and one of two identical points, whose distance is
// 0. Without the tool installed the test ends early.
TEST(MapArea, DistancesAreTheGeodesicsGeodSolveGives)
{
    if (!bdtest::requireTool("/usr/bin/GeodSolve"))
        return;
    using C = platform::LocationCoordinate2D;
    const std::pair<C, C> pairs[] = {
        {{0, 0}, {0, 1}},          {{10, 20}, {10.5, 21}},          {{51.5, -0.12}, {40.71, -74.0}},
        {{0, 179.5}, {0, -179.5}}, {{-33.9, 151.2}, {35.7, 139.7}}, {{60, 5}, {60, 5}},
    };
    bdtest::TempDir dir;
    const std::string input = dir.file("pairs.txt");
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // tool opens it.
        std::ofstream out(input);
        out.precision(10);
        for (const auto& [a, b] : pairs)
            out << a.latitude << " " << a.longitude << " " << b.latitude << " " << b.longitude << "\n";
    }
    // The option -i asks for the inverse problem, two points in and the distance between them out.
    FILE* p = ::popen(("/usr/bin/GeodSolve -i -p 6 < " + input).c_str(), "r");
    ASSERT_TRUE(p);
    for (const auto& [a, b] : pairs)
    {
        double azi1 = 0, azi2 = 0, s12 = -1;
        // The tool prints one line for each pair, in the order of the input: the azimuths at both
        // ends, then the distance. Reading all three keeps the two loops in step.
        ASSERT_EQ(std::fscanf(p, "%lf %lf %lf", &azi1, &azi2, &s12), 3);
        EXPECT_NEAR(VZHighScoreMapViewController::distanceInMetres(a, b), s12, 1e-3)
            << a.latitude << "," << a.longitude << " to " << b.latitude << "," << b.longitude;
    }
    // The exit status is known only after closing the pipe, and a value other than 0 means that
    // the tool rejected some input.
    EXPECT_EQ(::pclose(p), 0);
}

// Sets the page's frame to two sizes in turn on one loaded page, so the map and its buttons have
// to follow a change of size and not just fit the size they were created with.
TEST_F(MapPage, TheMapFillsThePageAndItsButtonsStayOnIt)
{
    auto inside = [](platform::Rect r, platform::Size in)
    {
        return r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.width <= in.width &&
               r.origin.y + r.size.height <= in.height;
    };
    // The page as a navigation controller shows it, and inside the dashboard's content frame.
    for (const platform::Size size : {page->view()->bounds().size, platform::Size{308, 360}})
    {
        page->view()->setFrame({{0, 0}, size});
        EXPECT_EQ(page->mapView->frame(), (platform::Rect{{0, 0}, size})) << size.width << "x" << size.height;
        // The close button is measured against the page, but the refresh button against the map's
        // bounds, since each frame is in the coordinates of the view that holds it.
        EXPECT_TRUE(inside(page->closeButton->frame(), size)) << size.width << "x" << size.height;
        EXPECT_TRUE(inside(page->refreshButton->frame(), page->mapView->bounds().size))
            << size.width << "x" << size.height;
    }
}

// The request made in SetUp asks around the player with a radius of 100. Of the three scores in
// the reply, the one at 0, 0 gets no pin, so two remain, and the second of them is the player's
// own.
TEST_F(MapPage, TheFirstReplyZoomsAroundThePlayerAndScoresWithoutALocationGetNoPin)
{
    ASSERT_EQ(page->requests.size(), 1u);
    EXPECT_EQ(page->requests[0].mode, "location");
    EXPECT_EQ(page->requests[0].radius, 100);
    EXPECT_EQ(page->title(), "Near Me");
    answer({placedScore("7", 1, 10.5, 21), placedScore("4242", 2, 10, 20), placedScore("8", 3, 0, 0)});
    ASSERT_EQ(page->annotations.size(), 2u);
    EXPECT_EQ(page->annotations[1], page->annotationForUser);
    for (const auto& a : page->mapView->annotations())
        EXPECT_FALSE(a->coordinate().latitude == 0 && a->coordinate().longitude == 0);
    // Twice the farthest difference from the first score plus 0.001 degrees, about the player's pin.
    const auto expected = page->mapView->regionThatFits({{10, 20}, {2 * 0.5 + 0.001, 2 * 1 + 0.001}});
    // The first score at 10.5, 21 differs from the player's 10, 20 by 0.5 and 1 degrees, which
    // gives spans of 1.001 and 2.001. The expected region went through regionThatFits because the
    // map widens a region to its own proportions.
    const auto shown = page->mapView->region();
    EXPECT_NEAR(shown.center.latitude, expected.center.latitude, 1e-9);
    EXPECT_NEAR(shown.span.latitudeDelta, expected.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(shown.span.longitudeDelta, expected.span.longitudeDelta, 1e-9);
    EXPECT_TRUE(page->receivedScores);
    EXPECT_TRUE(page->refreshButton->isHidden());
    EXPECT_LE(page->dontShowit, 3);

    // Every score on the centre's latitude and longitude: spans of 0.5.
    page->zoomToLocation = true;
    // With the zoom flag set again and no centre kept, the next reply zooms anew as a first one
    // does.
    page->locationOfCenter = nullptr;
    // Both scores lie on the same point, so the differences are 0 and the page falls back to its
    // fixed span.
    answer({placedScore("4242", 2, 10, 20), placedScore("7", 1, 10, 20)});
    const auto half = page->mapView->regionThatFits({{10, 20}, {0.5, 0.5}});
    EXPECT_NEAR(page->mapView->region().span.latitudeDelta, half.span.latitudeDelta, 1e-9);
}

// The mode follows what the map shows: "location" with the own pin at the centre, where the player
// is too, "score" with the pin elsewhere in view, and "no" when the map has been moved away from
// it.
TEST_F(MapPage, TheRefreshAsksByLocationScoreOrNeitherWithARadiusOfAtLeastOne)
{
    // The own pin moved in each case below comes from a reply, so one must be given first.
    answer({placedScore("4242", 2, 10, 20), placedScore("7", 1, 10.2, 20.2)});
    struct Case
    {
        platform::CoordinateRegion region;
        platform::LocationCoordinate2D ownPin;
        std::string mode;
    };
    const Case cases[] = {
        {{{10, 20}, {1, 1}}, {10, 20}, "location"},
        {{{10, 20}, {1, 1}}, {10.1, 20.1}, "score"},
        {{{40, 60}, {1, 1}}, {10.1, 20.1}, "no"},
        {{{10, 20}, {0.001, 0.001}}, {10, 20}, "location"},
    };
    for (const Case& c : cases)
    {
        page->annotationForUser->setCoordinate(c.ownPin);
        page->mapView->setRegion(c.region, false);
        // Drops the request noted in SetUp, so the one counted after the click is the refresh.
        page->requests.clear();
        page->_clickedRefresh();
        ASSERT_EQ(page->requests.size(), 1u);
        EXPECT_EQ(page->requests[0].mode, c.mode);
        // Read back from the map instead of taken from the case, because the map may adjust the
        // region it was given.
        const auto r = page->mapView->region();
        EXPECT_NEAR(page->requests[0].at.latitude, r.center.latitude, 1e-9);
        // The radius is the smallest distance to the border with a quarter added, rounded and kept
        // at 1 or more: 40 gives 50, while 0.1 gives 0.125, which rounds to 0 and is raised to 1.
        const int expected = std::max(1, static_cast<int>(std::lround(page->smallestBoarderDistance * 1.25)));
        EXPECT_EQ(page->requests[0].radius, expected);
        EXPECT_GE(page->requests[0].radius, 1);
    }
}

// Builds its own stack in place of the fixture's, with the map above another page, since closing
// has to have something to go back to.
TEST_F(MapPage, CloseTakesThePlayerBackToThePageTheMapWasOpenedFrom)
{
    auto scores = make<VZViewController>();
    auto map = make<NotedMapPage>();
    map->setLeaderboard("9001");
    nav = VZNavigationController::controllerWithRootViewController(scores);
    window->setRootViewController(nav);
    nav->pushViewController(map, false);
    driver->advance(0.5);
    ASSERT_EQ(nav->topViewController(), map.get());
    // Taps by the visible text, so the test also fails if the button is missing or cannot be
    // reached.
    const auto tapped = driver->tap("Close");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    driver->advance(1);
    EXPECT_EQ(nav->topViewController(), scores.get());
}

TEST_F(MapPage, AFailedScoreRequestLeavesNoLoadingScreenAndShowsAnAlert)
{
    page->sendForReal = true; // the score service is not running here: the request fails
    // The failure is handled within this call: the checks follow with no advance of the clock.
    page->findMe();
    EXPECT_FALSE(nav->loadingView());
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error");
}

} // namespace

namespace
{

// The connection is set before the page builds its header, because the tabs depend on it: online
// the header has three time scopes, offline a single "My Scores".
TEST_F(CompetePages, OnlineTheHeaderHasTheThreeScopesAndOfflineOnlyMyScores)
{
    for (bool isOnline : {true, false})
    {
        online = isOnline;
        auto page = pageWithSections({});
        auto header = make<VZTabbedPageHeaderController>();
        // Called by hand with a new header; the page fills its tab bar with the scopes.
        page->onTableHeaderCreated(*header);
        std::vector<std::string> names;
        for (const auto& item : header->tabBar()->items())
            names.push_back(item->name());
        const std::vector<std::string> expected =
            isOnline ? std::vector<std::string>{"All Time", "Today", "This week"}
                     : std::vector<std::string>{"My Scores"};
        EXPECT_EQ(names, expected);
        // At the width of a phone's page, each scope's title shows whole over its own segment.
        header->view()->setFrame({0, 0, 308, header->view()->frame().size.height});
        // The bar has to share out its new width before the items are laid out, and the labels can
        // be measured only after both.
        header->tabBar()->layoutIfNeeded();
        for (const auto& item : header->tabBar()->items())
        {
            SCOPED_TRACE(item->name());
            item->layoutIfNeeded();
            const platform::Label& label = *item->nameLabel();
            const float text = platform::sizeWithFont(label.text(), *label.font()).width;
            EXPECT_LE(text, label.bounds().size.width) << "not cut";
            // The text starts at the label's left edge unless it is centred. A label 100 wide at x
            // 0 with a centred text of 60 draws it from 20 to 80.
            float x = label.frame().origin.x;
            if (label.textAlignment() == platform::TextAlignment::Center)
                x += (label.bounds().size.width - text) / 2;
            EXPECT_GE(x, 0);
            EXPECT_LE(x + text, item->bounds().size.width) << "inside its segment";
        }
    }
}

// The game's kit delegate, handed score attachments.
class BlobGame : public VadoZidorDelegate, public VZBlobCalls
{
public:
    // Tells the page that the game wants attachments, so that a blob within the size limit is
    // handed over.
    bool respondsToUserDownloadedBlob() const override { return true; }
    void userDownloadedBlob(const platform::Data& blob, VZHighScore&) override
    {
        received.push_back(blob.toString());
    }
    std::vector<std::string> received;
};

// Goes through the three outcomes of a download: a blob within the limit reaches the game, one
// above it shows the alert and is not handed over, and a score without a blob does nothing at all.
TEST_F(CompetePages, AnAttachmentReachesTheGameOnlyWithinTheCapAndAFailureShowsTheAlert)
{
    auto game = make<BlobGame>();
    vz::compete::Answers a;
    a.isOnline = [] { return true; };
    // The lambda holds its own reference to the game, which keeps the delegate alive for as long
    // as these answers are installed.
    a.kitDelegate = [game] { return Ref<VadoZidorDelegate>(game); };
    vz::compete::setAnswers(a);
    auto page = pageWithSections({});
    auto nav = VZNavigationController::controllerWithRootViewController(page);
    window->setRootViewController(nav);

    auto held = score(1, 5, "", "0", user("7", "Bo"));
    held->setBlob(platform::Data::fromString("ghost"));
    page->downloadBlobForHighScore(held); // a blob in hand succeeds at once
    EXPECT_EQ(game->received, std::vector<std::string>{"ghost"});
    EXPECT_FALSE(nav->loadingView());

    auto huge = score(1, 5, "", "0", user("7", "Bo"));
    // One byte above the limit, the smallest size that has to be refused.
    huge->setBlob(platform::Data::fromString(std::string(vz::compete::kMaxUntrustedDataLength + 1, 'x')));
    page->downloadBlobForHighScore(huge);
    EXPECT_EQ(game->received.size(), 1u);
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error!");
    EXPECT_EQ(platform::AlertBase::topmost()->message(),
              "There was a problem downloading the data for this high score. Please try again later.");
    // Closed so that the check for no alert after the last call speaks about that call alone.
    platform::AlertBase::topmost()->pressButtonAtIndex(0);

    page->downloadBlobForHighScore(score(1, 5, "", "0", user("7", "Bo"))); // no blob: nothing at all
    EXPECT_EQ(platform::AlertBase::topmost(), nullptr);
    EXPECT_EQ(game->received.size(), 1u);
}

} // namespace

namespace
{

// Builds a record sent by "Bo", where the recipient decides whether it is the local player's.
// Despite the name it may still be open: completed is set as passed in, and a result of 0 means
// that none exists yet.
Ref<VZChallengeToUser> finishedRecord(bool multiAttempt, int result, const std::string& game,
                                      Ref<VZUser> recipient, bool completed)
{
    auto definition = make<VZChallengeDefinition>();
    definition->setMultiAttempt(multiAttempt);
    definition->setClientApplicationId(game);
    auto challenge = make<VZChallenge>();
    challenge->setChallengeDefinition(definition);
    challenge->setChallenger(user("77", "Bo"));
    auto record = make<VZChallengeToUser>();
    record->setChallenge(challenge);
    record->setResult(result);
    record->setRecipient(std::move(recipient));
    record->setIsCompleted(completed);
    return record;
}

// A multi-attempt win can be sent on as a new challenge, so it shows the message field. A
// multi-attempt loss or tie offers another try, and a single attempt leaves just "OK", even when
// won.
TEST_F(CompetePages, TheResultHeaderOffersSendingBackTryingAgainOrOK)
{
    struct Case
    {
        bool multi;
        int result;
        std::string button;
        bool messageShown;
    };
    for (const Case& c : {Case{true, 1, "Send Result As Challenge", true}, Case{true, 2, "Try Again", false},
                          Case{true, 3, "Try Again", false}, Case{false, 1, "OK", false}})
    {
        auto header = make<VZCompletedChallengeHeaderController>();
        header->setChallenge(finishedRecord(c.multi, c.result, "12", user("4242", "Me"), true));
        EXPECT_EQ(header->actionButton->titleForState(platform::ControlStateNormal), c.button) << c.result;
        EXPECT_EQ(!header->userMessageTextField->isHidden(), c.messageShown);
        EXPECT_EQ(!header->personalMessageLabel->isHidden(), c.messageShown);
        if (!c.messageShown)
        {
            // When the message field is hidden the button moves up and stands 20 points below the
            // speech bubble, closing the gap.
            const auto bubble = header->challengeDescriptionContainer->speechBubble->frame();
            EXPECT_FLOAT_EQ(header->actionButton->frame().origin.y,
                            bubble.origin.y + bubble.size.height + 20);
        }
    }
}

// The game's openers of the send page and the result screen, as the challenge service and its
// records offer them: each presents its screen over the game with what it was given.
class ChallengeOpeners : public CompetePages
{
protected:
    // Adds what the dashboard needs to present a screen: the game's window and the bounds to fill.
    // Closing is counted in dismissed instead of being carried out, so a test can tell that a
    // button asked for it.
    void SetUp() override
    {
        CompetePages::SetUp();
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.topApplicationWindow = [this] { return window.get(); };
        a.dashboardBounds = [] { return platform::Rect{0, 0, 320, 480}; };
        vz::ui::setFacadeAnswers(a);
        vz::compete::Answers answers;
        answers.isOnline = [] { return true; };
        answers.dismissDashboard = [this] { ++dismissed; };
        vz::compete::setAnswers(answers);
    }
    void TearDown() override
    {
        // The dashboard's root controller is not part of this fixture, so it has to be taken down
        // before the base releases the window.
        VZDashboard::reset();
        CompetePages::TearDown();
    }
    // The root of the framed navigation controller presented over the game, with its close button.
    platform::ViewController* presented()
    {
        // Gives null when nothing is presented, when the content is not a framed navigation
        // controller or when its stack is empty. The first controller of the stack is the page
        // that was opened.
        VZRootController* root = VZDashboard::getRootController();
        auto* nav = root ? dynamic_cast<VZFramedNavigationController*>(root->contentController()) : nullptr;
        if (!nav || nav->viewControllers().empty())
            return nullptr;
        platform::ViewController* screen = nav->viewControllers().front().get();
        EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem()) << "a close button";
        return screen;
    }
    int dismissed = 0;
};

// Opens the send page in two ways, through the service with loose values and through a challenge
// object, and expects the type id and the text to arrive in both.
TEST_F(ChallengeOpeners, ANewChallengeOpensTheSendPageWithItsTypeTextAndData)
{
    VZChallengeService::displaySendChallengeModal("def-5", "Dive past 40 m",
                                                  platform::Data::fromString("blob"));
    auto* page = dynamic_cast<VZSendChallengeController*>(presented());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Challenge Friends");
    EXPECT_EQ(page->challengeDefinitionId, std::optional<std::string>("def-5"));
    EXPECT_EQ(page->challengeText, "Dive past 40 m");
    ASSERT_TRUE(page->challengeData);
    EXPECT_EQ(page->challengeData->toString(), "blob");
    EXPECT_FALSE(page->isCompleted);
    page->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_EQ(dismissed, 1) << "the close button cancels the page";
    // Takes the first page down, so the page found next can only come from the second opening.
    VZDashboard::reset();

    // The game's challenge object opens the same page with its own fields.
    auto definition = make<VZChallengeDefinition>();
    definition->setResourceId("def-8");
    auto challenge = make<VZChallenge>();
    ASSERT_TRUE(
        challenge->initWithDefinition(definition, "Beat my reef run", platform::Data::fromString("d")));
    challenge->displayAndSendChallenge();
    page = dynamic_cast<VZSendChallengeController*>(presented());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->challengeDefinitionId, std::optional<std::string>("def-8"));
    EXPECT_EQ(page->challengeText, "Beat my reef run");
}

// The send page opens only for a multi-attempt win; each other outcome gets the plain result
// screen. Completion follows a different rule: a multi-attempt loss or tie leaves the record open
// for another try, while any single attempt closes it.
TEST_F(ChallengeOpeners, AFinishedAttemptOpensTheResultOnTheSendPageOnlyForAMultiAttemptWin)
{
    struct Case
    {
        const char* what;
        bool multi;
        int result;
        bool sendPage, completed;
    };
    for (const Case& c :
         {Case{"multi-attempt win", true, 1, true, true}, Case{"multi-attempt loss", true, 2, false, false},
          Case{"multi-attempt tie", true, 3, false, false},
          Case{"single-attempt loss", false, 2, false, true},
          Case{"single-attempt win", false, 1, false, true}})
    {
        SCOPED_TRACE(c.what);
        // The record starts out not completed, so a true value afterwards has been set by the
        // opening call.
        auto record = finishedRecord(c.multi, c.result, "12", user("4242", "Me"), false);
        record->challenge()->challengeDefinition()->setResourceId("def-3");
        record->setResultDescription("old");
        VZChallengeService::displayChallengeCompletedModal(record, platform::Data::fromString("result"),
                                                           "%@ dived 41 m", "Can you beat 41 m?");
        EXPECT_EQ(record->isCompleted(), c.completed);
        // The new description replaces "old" and is stored with its %@ still in place, not yet
        // filled with a name.
        EXPECT_EQ(record->resultDescription(), "%@ dived 41 m");
        platform::ViewController* screen = presented();
        ASSERT_TRUE(screen);
        if (c.sendPage)
        {
            auto* page = dynamic_cast<VZSendChallengeController*>(screen);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->title(), "Challenge Result");
            EXPECT_EQ(page->challengeDefinitionId, std::optional<std::string>("def-3"));
            EXPECT_EQ(page->challengeText, "Can you beat 41 m?");
            ASSERT_TRUE(page->resultData);
            EXPECT_EQ(page->resultData->toString(), "result");
            EXPECT_EQ(page->userChallenge, record);
            EXPECT_TRUE(page->isCompleted);
        }
        else
        {
            auto* header = dynamic_cast<VZCompletedChallengeHeaderController*>(screen);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->sendChallengeController, nullptr);
            EXPECT_EQ(header->actionButton->titleForState(platform::ControlStateNormal),
                      c.multi ? "Try Again" : "OK");
        }
        VZDashboard::reset();
    }

    // The record's own opener needs a result first.
    auto open = finishedRecord(true, 0, "12", user("4242", "Me"), false);
    open->displayCompletionWithData(std::nullopt, "again?");
    EXPECT_FALSE(VZDashboard::getRootController());
    // At result 0 the same call above opened nothing; with the result set to 1, a win, it presents
    // the send page.
    open->setResult(1);
    open->displayCompletionWithData(std::nullopt, "again?");
    EXPECT_TRUE(dynamic_cast<VZSendChallengeController*>(presented()));
}

TEST_F(CompetePages, TheSendHeaderHoldsItsFieldAndSendButtonAtThePagesWidth)
{
    // A phone's and a tablet's framed page; no game that asks for a stronger challenge, so the send
    // button is the header's last control.
    for (float width : {308.0f, 628.0f})
    {
        auto header = make<VZSendChallengeHeaderController>();
        header->loadView(); // the layout alone: viewDidLoad would ask for the challenge's type
        auto pageView = platform::View::viewWithFrame({0, 0, width, 400});
        // Takes the width from the page's view. The header keeps a height of its own, so the
        // controls are checked against the header's bounds and not against the page's 400.
        header->resizeView(*pageView);
        const platform::Rect bounds = header->view()->bounds();
        EXPECT_FLOAT_EQ(bounds.size.width, width);
        // The casts give the three different control types one element type, which the list needs
        // for the loop.
        for (platform::View* v : {static_cast<platform::View*>(header->titleLabel.get()),
                                  static_cast<platform::View*>(header->userMessageTextField.get()),
                                  static_cast<platform::View*>(header->sendChallengeButton.get())})
        {
            const platform::Rect f = v->frame();
            EXPECT_GE(f.origin.x, 0) << width;
            EXPECT_LE(f.origin.x + f.size.width, bounds.size.width) << width;
            EXPECT_LE(f.origin.y + f.size.height, bounds.size.height) << width;
        }
        EXPECT_TRUE(header->challengeIconImageView->image()) << "the icon shows before the type arrives";
    }
}

// Three conditions must all hold: the recipient is the local player, the record is not completed
// and its game is the running "12". Each of the last three cases breaks just one of them.
TEST_F(CompetePages, TheStartButtonShowsOnlyForTheLocalPlayersOpenChallengeOfTheRunningGame)
{
    vz::compete::Answers a;
    a.clientApplicationId = [] { return std::optional<std::string>("12"); };
    vz::compete::setAnswers(a);
    auto me = make<VZUser>(); // the invalid user "0" is the local player before any login
    me->setResourceId("0");
    ASSERT_TRUE(me->isLocalUser());
    struct Case
    {
        Ref<VZUser> recipient;
        bool completed;
        std::string game;
        bool shown;
    };
    for (const Case& c : {Case{me, false, "12", true}, Case{me, true, "12", false},
                          Case{me, false, "13", false}, Case{user("31", "Cy"), false, "12", false}})
    {
        auto header = make<VZChallengeDetailHeaderController>();
        header->setChallengeToUser(*finishedRecord(true, 0, c.game, c.recipient, c.completed));
        EXPECT_EQ(!header->startChallengeButton->isHidden(), c.shown) << c.game << " " << c.completed;
        // The header ends 20 points below its last visible control, so without the button it
        // closes up under the description.
        const platform::View& last =
            c.shown ? static_cast<platform::View&>(*header->startChallengeButton)
                    : static_cast<platform::View&>(*header->challengeDescriptionContainer);
        EXPECT_FLOAT_EQ(header->view()->frame().size.height,
                        last.frame().origin.y + last.frame().size.height + 20);
    }
}

} // namespace

namespace
{

// Makes a section that reports a total but holds no rows, because the profile takes its counts
// from the series header and not from the objects loaded. The identifier is how the profile tells
// friends from games.
Ref<VZTableSectionDescription> countedSection(const std::string& identifier, unsigned total)
{
    auto page = VZPaginatedSeries::paginatedSeries();
    auto header = make<VZPaginatedSeriesHeader>();
    header->totalObjects = total;
    page->setHeader(header);
    auto section = VZTableSectionDescription::sectionWithTitle(identifier, page);
    section->identifier = identifier;
    return section;
}

// Runs the same steps for the local player and for a followed one. The wording changes between
// "You" and the name, and the panel of actions is hidden on the player's own profile.
TEST_F(CompetePages, TheLocalPlayersProfileHidesTheActionsAndSpeaksOfYou)
{
    vz::ClassRegistry::shared().define<VZViewController>("VZFriendsController"); // another area's page
    for (bool local : {true, false})
    {
        auto shown = make<VZUser>();
        shown->setResourceId(local ? "0" : "31"); // "0": the local player before any login
        shown->setName("Cy");
        shown->setFollowedByLocalUser(!local);
        auto page = platform::ref_cast<VZProfileController>(VZControllerLoader::load("Profile", nullptr));
        ASSERT_TRUE(page);
        auto nav = VZFramedNavigationController::controllerWithRootViewController(make<VZViewController>());
        // The profile learns whom it shows from the context of this push, so the user is not set
        // on the page itself.
        nav->pushViewControllerInContextOfUser(page, false, shown);
        auto sections = VZPaginatedSeries::paginatedSeries();
        sections->addObject(countedSection("friends", local ? 0 : 2));
        sections->addObject(countedSection("games", 1));
        // A section the profile has no row for; its 9 must not turn up in the friends or games
        // line.
        sections->addObject(countedSection("badges", 9));
        page->_profileDownloadSucceeded(sections);
        EXPECT_EQ(page->actionPanelView->isHidden(), local);
        EXPECT_EQ(page->friendsSubtextLabel->text(),
                  local ? "You have not added any friends" : "Cy has 2 friends");
        EXPECT_EQ(page->gamesSubtextLabel->text(), local ? "You have played 1 game" : "Cy has played 1 game");
        EXPECT_EQ(page->toggleFriendButton->titleForState(platform::ControlStateNormal),
                  local ? "Add Friend" : "Remove Friend");
        // A row whose total is 0 opens nothing.
        const std::size_t depth = nav->viewControllers().size();
        // The local player has 0 friends, so the stack keeps its depth. The other has 2, and the
        // friends page registered above is pushed.
        page->onFriendsClicked();
        EXPECT_EQ(nav->viewControllers().size(), depth + (local ? 0 : 1));
    }
}

// The friends and games rows take taps only while the profile counts something in them: before
// the profile comes, and with a count of 0, a row is disabled (it would open nothing).
TEST_F(CompetePages, AProfilesListRowsTakeTapsOnlyWhenTheyCountSomething)
{
    auto page = platform::ref_cast<VZProfileController>(VZControllerLoader::load("Profile", nullptr));
    ASSERT_TRUE(page);
    (void)page->view();
    // The view has been loaded just before, so the buttons exist, but no profile has arrived and
    // neither row may take a tap.
    EXPECT_FALSE(page->friendsButton->isEnabled()) << "before the profile comes";
    EXPECT_FALSE(page->gamesButton->isEnabled()) << "before the profile comes";
    struct Case
    {
        unsigned friends, games;
    };
    // One page receives all the replies in turn, so a row has to switch off as well as on: from 2
    // friends and 0 games to 0 friends and 1 game both rows change.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{0, 1}, Case{3, 4}})
    {
        auto sections = VZPaginatedSeries::paginatedSeries();
        sections->addObject(countedSection("friends", c.friends));
        sections->addObject(countedSection("games", c.games));
        page->_profileDownloadSucceeded(sections);
        EXPECT_EQ(page->friendsButton->isEnabled(), c.friends != 0) << c.friends << " friends";
        EXPECT_EQ(page->gamesButton->isEnabled(), c.games != 0) << c.games << " games";
    }
    // A reply without the sections counts nothing.
    page->_profileDownloadSucceeded(VZPaginatedSeries::paginatedSeries());
    // The reply before this one had 3 friends and 4 games, so both rows were enabled and must have
    // been switched off by the empty reply.
    EXPECT_FALSE(page->friendsButton->isEnabled());
    EXPECT_FALSE(page->gamesButton->isEnabled());
}

// The page opened by a row has to receive the very board clicked and the list's own game object,
// not merely equal ones, since references are compared.
TEST_F(CompetePages, ALeaderboardRowOpensItsHighScoresWithTheListsGame)
{
    auto list = platform::ref_cast<VZLeaderboardController>(VZControllerLoader::load("Leaderboard", nullptr));
    ASSERT_TRUE(list);
    auto game = make<VZGameProfilePageInfo>();
    game->setResourceId("12");
    game->name = "Rocket";
    list->gameProfileInfo = game;
    // The name comes from the list's game, "Rocket", and not from the application name "Rocket
    // Game" that the answers give.
    EXPECT_EQ(list->getNoDataFoundMessage(), "There are no leaderboards for Rocket");
    auto nav = VZNavigationController::controllerWithRootViewController(list);
    window->setRootViewController(nav);
    auto board = make<VZLeaderboard>();
    board->setResourceId("9001");
    board->setName("Distance");
    list->onCellWasClicked(board, {0, 0});
    auto* scores = dynamic_cast<VZHighScoreController*>(nav->topViewController());
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->leaderboard, board);
    EXPECT_EQ(scores->gameProfileInfo, game);
}

} // namespace
