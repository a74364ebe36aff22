// Reporting and loading the local player's achievements.

#include "GameServicesTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace platform;
using gstest::Answer;

namespace
{

// Sends achievement reports as a signed-in player and reads them back to see what was kept. SetUp
// signs G:1 in first, since a report without a signed-in player fails. The helpers turn
// asynchronous calls into blocking ones: the handler records into an Answer on the stack, and
// wait() drives the main run loop until it has arrived. The tests compare what a load gives after
// accepted, refused and failing reports.
class AchievementsTest : public gstest::GameServicesFixture
{
protected:
    void SetUp() override
    {
        GameServicesFixture::SetUp();
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        Answer a;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    }
    // Returns no value on success, so ASSERT_FALSE(report(...)) means the report was accepted. The
    // checks inside are EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    std::optional<Error> report(const std::string& id, double percent)
    {
        auto ach = make<GameAchievement>(id);
        ach->setPercentComplete(percent);
        Answer a;
        ach->reportAchievementWithCompletionHandler([&](auto e) { a.record(e); });
        EXPECT_TRUE(a.wait());
        return a.error();
    }
    std::map<std::string, double> load()
    {
        Answer a;
        std::map<std::string, double> got;
        GameAchievement::loadAchievementsWithCompletionHandler(
            [&](auto list, auto e)
            {
                // The map is filled before record(), because record() is what lets wait() return
                // and the main thread read the map.
                for (const auto& x : list)
                    got[x->identifier()] = x->percentComplete();
                a.record(e);
            });
        EXPECT_TRUE(a.wait());
        EXPECT_FALSE(a.error());
        return got;
    }
};

class AchievementsClockTest : public AchievementsTest
{
protected:
    ScopedVirtualClock m_clock;
};

} // namespace

TEST_F(AchievementsTest, TheHighestReportedPercentageIsKept)
{
    ASSERT_FALSE(report("dive.deep", 50));
    ASSERT_FALSE(report("dive.deep", 30)); // accepted, but not lower
    ASSERT_FALSE(report("dive.first", 100));
    EXPECT_EQ(load(), (std::map<std::string, double>{{"dive.deep", 50}, {"dive.first", 100}}));
    ASSERT_FALSE(report("dive.deep", 75.5));
    EXPECT_EQ(load()["dive.deep"], 75.5);
}

TEST_F(AchievementsClockTest, LoadedAchievementsCarryCompletionAndReportDate)
{
    ASSERT_FALSE(report("dive.first", 100));
    ASSERT_FALSE(report("dive.deep", 10));
    Answer a;
    std::vector<Ref<GameAchievement>> list;
    GameAchievement::loadAchievementsWithCompletionHandler(
        [&](auto l, auto e)
        {
            list = l;
            a.record(e);
        });
    ASSERT_TRUE(a.wait());
    ASSERT_EQ(list.size(), 2u);
    // Index 0 is dive.first because it was reported first; sorted by name, dive.deep would lead.
    EXPECT_TRUE(list[0]->isCompleted());
    EXPECT_FALSE(list[1]->isCompleted());
    EXPECT_EQ(list[0]->lastReportedDate().secondsSince1970, m_clock->wallTime());
}

TEST_F(AchievementsTest, BadReportsFailAndChangeNothing)
{
    ASSERT_FALSE(report("dive.deep", 40));
    // NaN needs its own case: it compares false against both 0 and 100, so a check for "below 0 or
    // above 100" would let it through.
    const std::vector<std::pair<std::string, double>> cases = {
        {"dive.deep", -1},
        {"dive.deep", 100.5},
        {"dive.deep", std::numeric_limits<double>::quiet_NaN()},
        {"dive.deep", std::numeric_limits<double>::infinity()},
        {"", 50},
    };
    for (const auto& [id, percent] : cases)
    {
        SCOPED_TRACE(id + " " + std::to_string(percent));
        const auto e = report(id, percent);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code, gstest::code(GameServicesErrorCode::InvalidParameter));
    }
    // The accepted 40 survives all five refused reports, and the empty id leaves no entry.
    EXPECT_EQ(load(), (std::map<std::string, double>{{"dive.deep", 40}}));
}

TEST_F(AchievementsTest, AFailedReportStoresNothing)
{
    GameServices::shared().failNextCall(
        GameServiceCall::ReportAchievement,
        gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
    // This report uses up the scripted error; the load that follows is another kind of call and
    // succeeds.
    ASSERT_TRUE(report("dive.first", 100));
    EXPECT_TRUE(load().empty());
}
