// Game Center scores (the game-services stand-in) merged into the kit's leaderboard pages: board
// order on descending and ascending boards, the same score sent to both shown once, ties to the kit
// score, a merged section cut to 25, the player's own rank from the merged list, the "Friends"
// section, and a board without a Game Center category.

#include "OfflineTestSupport.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZGameCenterScores.h"
#include "kit/services/VZHighScore.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using platform::GameServices;
using platform::Ref;

// The wait in loadGameCenter and the merges in the tests use this same scope. If they differed, a
// test could merge a scope whose scores have not arrived yet.
constexpr int kAllTime = 2;

// Answers the bridge's questions with fixed values. Two members matter to the tests: mapping, the
// path of the board-to-category file written in SetUp, and loginChecks, the signal loadGameCenter
// waits for before it asks for scores.
class Host : public VZGameCenterHost
{
public:
    std::string mapping;
    int loginChecks = 0;
    bool isUsingGameCenter() override { return true; }
    bool isSuccessfullyBootstrapped() override { return false; }
    void loginShowNotifications() override {}
    void loginGameCenterCheck() override { ++loginChecks; }
    void userLoggedInToGameCenter() override {}
    std::string systemVersion() override { return "4.2.1"; }
    std::optional<std::string> mappingFilePath() override { return mapping; }
};

// A kit score: its server id, value, and the second Game Center stamped on it (0: none).
struct Kit
{
    std::string id;
    std::int64_t value;
    // Counted back from m_now, not an absolute time: 100 means 100 seconds before the test's
    // "now".
    std::uint32_t gameCenterSecond = 0;
};
// A Game Center score: its player, value and second.
struct Gc
{
    std::string player;
    std::int64_t value;
    // Counted back from m_now as in Kit, so 100 in both names the same moment.
    double second;
};

class GameCenterScoresTest : public offlinetest::OfflineStoreTest
{
protected:
    void SetUp() override
    {
        OfflineStoreTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the store is touched.
        if (IsSkipped())
            return;
        startStore();
        // The flag is the board's direction: true puts higher scores first, and board 2 is the one
        // where the smaller score wins. Board 3 gets no entry in the mapping below, which makes it
        // the board without a category.
        define({{"1", true}, {"2", false}, {"3", true}, {"4", true}, {"5", true}, {"6", true}});
        GameServices::shared().reset();
        m_host = std::make_shared<Host>();
        m_host->mapping = platform::FileLocations::dataDirectory() + "/VZGameCenter.plist";
        ASSERT_TRUE(platform::writePropertyList(
            platform::Dictionary{
                {"Leaderboards",
                 platform::Dictionary{
                     {"1", "gc.down"}, {"2", "gc.up"}, {"4", "gc.four"}, {"5", "gc.five"}, {"6", "gc.six"}}}},
            m_host->mapping));
        VadoZidorGameCenter::setHost(m_host);
        // Whole seconds, because kitScore cuts m_now to an integer while loadGameCenter subtracts
        // from the double. With 1000.7, an offset of 100 would give 900 on one side and 900.7 on
        // the other, and the two stamps of one score would differ.
        m_now = std::floor(platform::clock().wallTime());
    }
    // The bridge is released first, while the services and the host it works with are still in
    // place. GoogleTest also runs this after a skipped SetUp, when m_host was not made.
    void TearDown() override
    {
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        VadoZidorGameCenter::setHost(nullptr);
        OfflineStoreTest::TearDown();
    }
    // Game Center holds these scores on the category; the bridge loads the board's three scopes.
    void loadGameCenter(const std::string& board, const std::string& category, const std::vector<Gc>& scores)
    {
        auto& services = GameServices::shared();
        // Set on each call rather than once in SetUp, since the merge test resets the services
        // before every case.
        services.setAscending("gc.up", true);
        for (const auto& s : scores)
        {
            services.addPlayer(s.player, "Player " + s.player);
            services.addStoredScore(s.player, category, s.value, m_now - s.second);
        }
        services.setSignedInPlayer("G:me", "Me");
        VadoZidorGameCenter::initializeGameCenter();
        // The login finishes on the run loop, so the scores are requested only after the host has
        // seen a login check. A failed ASSERT here leaves this helper but not the calling test,
        // which goes on and reports its own failures too.
        ASSERT_TRUE(bdtest::runUntil([&] { return m_host->loginChecks > 0; }, 10));
        VadoZidorGameCenter::loadGameCenterScores(board);
        ASSERT_TRUE(bdtest::runUntil(
            [&] { return VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId(board, kAllTime); },
            10));
    }
    Ref<VZHighScore> kitScore(const Kit& k) const
    {
        auto s = platform::make<VZHighScore>();
        s->setResourceId(k.id);
        s->setScore(k.value);
        // 0 leaves the score without a stamp, so a kit score stamped exactly at m_now cannot be
        // written with this helper.
        if (k.gameCenterSecond)
            s->setGameCenterSeconds(std::to_string(static_cast<std::int64_t>(m_now) - k.gameCenterSecond));
        return s;
    }
    Ref<VZPaginatedSeries> page(const std::vector<Kit>& scores) const
    {
        VZObjectList objects;
        for (const auto& k : scores)
            objects.push_back(kitScore(k));
        return VZPaginatedSeries::paginatedSeriesFromArray(objects);
    }
    // Each section holds the page it was given, not a copy. That lets a test look at its own page
    // afterwards and see whether combining changed it.
    static Ref<VZPaginatedSeries> sections(std::vector<std::pair<std::string, Ref<VZPaginatedSeries>>> list)
    {
        VZObjectList objects;
        for (auto& [title, p] : list)
        {
            auto s = VZTableSectionDescription::create();
            s->title = title;
            s->page = p;
            objects.push_back(s);
        }
        return VZPaginatedSeries::paginatedSeriesFromArray(objects);
    }
    // "value:kit id or gc player@rank" for each merged entry.
    static std::string describe(const Ref<VZPaginatedSeries>& merged)
    {
        std::string out;
        for (const auto& o : merged->objects())
        {
            // An entry with a kit id prints that id, even if it also carries a Game Center stamp;
            // the others print the Game Center player. Each entry ends in a space, so the expected
            // strings do too.
            auto s = platform::ref_cast<VZHighScore>(o);
            out += std::to_string(s->score()) + ":" +
                   (s->hasResourceId() ? s->resourceId() : s->gameCenterId()) + "@" +
                   std::to_string(s->rank()) + " ";
        }
        return out;
    }

    std::shared_ptr<Host> m_host;
    double m_now = 0;
};

// In the shared-score case, k1 and G:me agree in value (80) and second (100) and collapse into the
// kit entry. k2 and G:b agree in value (60) but not in second (300 and 200), so both stay, the kit
// score first. Ranks count the entries left after that: 1, 2, 3.
TEST_F(GameCenterScoresTest, AScopeMergesIntoAKitPageInBoardOrder)
{
    const struct
    {
        const char* what;
        const char* board;
        const char* category;
        std::vector<Kit> kit;
        std::vector<Gc> gc;
        const char* merged;
    } cases[] = {
        {"descending: the better first",
         "1",
         "gc.down",
         {{"k1", 90}, {"k2", 50}},
         {{"G:a", 70, 100}, {"G:b", 95, 200}},
         "95:G:b@1 90:k1@2 70:G:a@3 50:k2@4 "},
        {"equal values: the kit score first",
         "4",
         "gc.four",
         {{"k1", 80}},
         {{"G:a", 80, 100}},
         "80:k1@1 80:G:a@2 "},
        {"the same score sent to both appears once",
         "5",
         "gc.five",
         {{"k1", 80, 100}, {"k2", 60, 300}},
         {{"G:me", 80, 100}, {"G:b", 60, 200}},
         "80:k1@1 60:k2@2 60:G:b@3 "},
        {"ascending: the smaller first",
         "2",
         "gc.up",
         {{"k1", 30}, {"k2", 50}},
         {{"G:a", 40, 100}, {"G:b", 10, 200}},
         "10:G:b@1 30:k1@2 40:G:a@3 50:k2@4 "},
        {"no kit page", "6", "gc.six", {}, {{"G:a", 5, 100}, {"G:b", 7, 200}}, "7:G:b@1 5:G:a@2 "},
    };
    // Each case has a board of its own: Game Center keeps what it was given.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        // Without this the count of the previous case would end the login wait at once, before the
        // new bridge has logged in.
        m_host->loginChecks = 0;
        loadGameCenter(c.board, c.category, c.gc);
        // A case without kit scores passes a null page rather than an empty one; the result is
        // then Game Center's scores alone, 7 before 5.
        auto merged = VadoZidorGameCenterScores::_combineGameCenterScope(
            kAllTime, c.kit.empty() ? Ref<VZPaginatedSeries>() : page(c.kit));
        EXPECT_EQ(describe(merged), c.merged);
    }
}

// The two lists interleave without equal values: Game Center holds the even scores 1000 to 1038,
// the kit the odd ones 1001 to 1039. No entry is dropped as a duplicate, so the 40 merged scores
// run down from 1039 in steps of 1.
TEST_F(GameCenterScoresTest, TheCombinedPageCutsTheMergedSectionToTwentyFiveAndRanksThePlayer)
{
    std::vector<Gc> gc;
    for (int i = 0; i < 20; ++i)
        gc.push_back({"G:p" + std::to_string(i), 1000 + 2 * i, 100.0 + i}); // even values 1000..1038
    loadGameCenter("1", "gc.down", gc);
    std::vector<Kit> global;
    for (int i = 0; i < 20; ++i)
        global.push_back({"k" + std::to_string(i), 1039 - 2 * i}); // odd values 1039..1001
    // The same score as k5 in the global list: 1039 - 2 * 5 = 1029.
    auto own = page({{"k5", 1029}});
    auto friends = page({{"f1", 12}});
    auto globals = sections({{"You", own}, {"Everyone", page(global)}});

    auto combined =
        VadoZidorGameCenterScores::combinedGameCenterForLeaderboardId("1", kAllTime, globals, friends);
    // Friends is put between the two sections that were passed in, so Everyone moves from index 1
    // to index 2.
    ASSERT_EQ(combined->count(), 3u);
    auto you = platform::ref_cast<VZTableSectionDescription>(combined->objectAtIndex(0));
    auto friendsSection = platform::ref_cast<VZTableSectionDescription>(combined->objectAtIndex(1));
    auto everyone = platform::ref_cast<VZTableSectionDescription>(combined->objectAtIndex(2));
    ASSERT_TRUE(you && friendsSection && everyone);
    EXPECT_EQ(friendsSection->title, "Friends");
    // Still one score: Game Center's entries go into Everyone, not into this section.
    EXPECT_EQ(friendsSection->page->count(), 1u);
    EXPECT_NE(friendsSection->page, friends) << "a copy";
    EXPECT_EQ(everyone->title, "Everyone");
    ASSERT_EQ(everyone->page->count(), 25u) << "40 merged, cut to 25";
    auto first = platform::ref_cast<VZHighScore>(everyone->page->objectAtIndex(0));
    auto last = platform::ref_cast<VZHighScore>(everyone->page->objectAtIndex(24));
    EXPECT_EQ(first->score(), 1039);
    // Rank 25 is the entry with 1039 - 24 = 1015; the 15 scores from 1014 down to 1000 are cut.
    EXPECT_EQ(last->rank(), 25);
    // The player's own score takes its place in the merged list: 1039, 1038, ... 1029 is 11th.
    auto mine = platform::ref_cast<VZHighScore>(you->page->objectAtIndex(0));
    EXPECT_EQ(mine->rank(), 11);
    // The caller's global page keeps its 20 scores.
    auto callerEveryone = platform::ref_cast<VZTableSectionDescription>(globals->objectAtIndex(1));
    EXPECT_EQ(callerEveryone->page->count(), 20u);
    // Friends was added to a new series, so the caller's still has its two sections.
    EXPECT_EQ(globals->count(), 2u);
}

// Friends goes after the first section, or stands alone if there is none. When Game Center's
// scores are merged into an empty list, Everyone is made first, so Friends follows it.
TEST_F(GameCenterScoresTest, PagesWithoutAMergeOrWithoutSectionsStillGetTheirFriends)
{
    // Only board 1 is loaded, with one score. The cases on board 1 therefore gain one entry in
    // Everyone, for example 9 from the kit plus 5 from Game Center gives a count of 2, and those
    // on board 3 gain none.
    loadGameCenter("1", "gc.down", {{"G:a", 5, 100}});
    auto friends = page({{"f1", 12}});
    struct Case
    {
        const char* what;
        const char* board;
        Ref<VZPaginatedSeries> globals;
        std::vector<std::string> titles;
        // 0 when the result has no Everyone section; the titles tell that apart from an empty one.
        std::size_t everyoneCount;
    } cases[] = {
        {"a board without a Game Center category: the global copy and Friends",
         "3",
         sections({{"You", page({})}, {"Everyone", page({{"k1", 9}})}}),
         {"You", "Friends", "Everyone"},
         1},
        {"one section: Everyone is appended with Game Center's scores",
         "1",
         sections({{"You", page({})}}),
         {"You", "Friends", "Everyone"},
         1},
        {"no section at all: nothing to insert after", "3", sections({}), {"Friends"}, 0},
        {"no section, merged", "1", sections({}), {"Everyone", "Friends"}, 1},
        {"a plain page of scores: they are Everyone's",
         "3",
         page({{"k1", 9}, {"k2", 8}}),
         {"Everyone", "Friends"},
         2},
        {"a plain page of scores, merged with Game Center's",
         "1",
         page({{"k1", 9}}),
         {"Everyone", "Friends"},
         2},
    };
    // The cases share one load and one friends page, so a call that changed either would show up
    // in the cases after it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto combined = VadoZidorGameCenterScores::combinedGameCenterForLeaderboardId(c.board, kAllTime,
                                                                                      c.globals, friends);
        std::vector<std::string> titles;
        std::size_t everyone = 0;
        for (const auto& o : combined->objects())
        {
            auto s = platform::ref_cast<VZTableSectionDescription>(o);
            titles.push_back(s->title);
            if (s->title == "Everyone")
                everyone = s->page->count();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(everyone, c.everyoneCount);
    }
}

} // namespace
