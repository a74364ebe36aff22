// The per-player store under the application's data: kept across restarts, written atomically,
// and a damaged file moved aside rather than read half or overwritten.

#include "GameServicesTestSupport.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameScore.h"

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace platform;
using gstest::Answer;

namespace
{

// The service calls answer later through a handler; these helpers pair such a call with an Answer
// and wait for it. A failed ASSERT inside signIn or reportAchievement leaves only that helper: the
// failure is recorded and the test body runs on.
class StoreTest : public gstest::GameServicesFixture
{
protected:
    void signIn()
    {
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        Answer a;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    }
    void reportAchievement(const std::string& id, double percent)
    {
        auto ach = make<GameAchievement>(id);
        ach->setPercentComplete(percent);
        Answer a;
        ach->reportAchievementWithCompletionHandler([&](auto e) { a.record(e); });
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a.error());
    }
    // Keeps the order in which the service lists them. EXPECT stands here because ASSERT needs a
    // function returning void, and the wait must stay: the handler writes to locals of this call.
    std::vector<std::string> achievementIds()
    {
        Answer a;
        std::vector<std::string> ids;
        GameAchievement::loadAchievementsWithCompletionHandler(
            [&](auto list, auto e)
            {
                for (const auto& x : list)
                    ids.push_back(x->identifier());
                a.record(e);
            });
        EXPECT_TRUE(a.wait());
        return ids;
    }
};

} // namespace

TEST_F(StoreTest, WhatWasReportedIsThereAfterARestart)
{
    signIn();
    reportAchievement("dive.first", 100);
    auto s = make<GameScore>("depth");
    s->setValue(321);
    Answer a;
    s->reportScoreWithCompletionHandler([&](auto e) { a.record(e); });
    ASSERT_TRUE(a.wait());

    GameServices::shared().reset(); // the thread is joined and the local player signed out
    EXPECT_FALSE(LocalGamePlayer::localPlayer()->isAuthenticated());
    signIn();
    EXPECT_EQ(achievementIds(), (std::vector<std::string>{"dive.first"}));
    // Read straight from the store, past the service, so the score is known to have reached the
    // file.
    const auto record = GamePlayerStore::load("G:1");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->scores.size(), 1u);
    EXPECT_EQ(record->scores[0].value, 321);
}

TEST_F(StoreTest, TheFileIsPrivateBinaryAndWrittenWithoutLeftovers)
{
    signIn();
    // Five reports, from 20 to 100 percent, give the store several writes into one folder; a
    // leftover from any of them would show in the listing at the end.
    for (int i = 1; i <= 5; ++i)
        reportAchievement("dive." + std::to_string(i), 20.0 * i);
    const std::string path = GamePlayerStore::pathForPlayer("G:1");
    EXPECT_EQ(path, FileLocations::libraryDirectory() + "/GameServices/G:1.plist");
    // The keyword struct is needed: stat is also the name of the function called below.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Starts as the wrong answer, so Binary can only come from the call that reads the file.
    PropertyListFormat format = PropertyListFormat::XML;
    ASSERT_TRUE(propertyListFromFile(path, &format));
    EXPECT_EQ(format, PropertyListFormat::Binary);
    EXPECT_EQ(FileManager::defaultManager().contentsOfDirectoryAtPath(GamePlayerStore::folder()),
              (std::vector<std::string>{"G:1.plist"}));
}

TEST_F(StoreTest, ADamagedFileIsMovedAsideAndThePlayerStartsAfresh)
{
    const auto xml = [](const Value& v) { return *dataFromPropertyList(v, PropertyListFormat::XML); };
    // The last four cases are copies of this record with one field replaced.
    const Dictionary good{{"playerID", "G:1"},
                          {"alias", "Ada"},
                          {"friends", Array{}},
                          {"scores", Array{}},
                          {"achievements", Array{}}};
    auto withField = [&](const char* key, Value v)
    {
        Dictionary d = good;
        d.set(key, std::move(v));
        return xml(d);
    };
    struct Case
    {
        const char* name;
        Data contents;
    };
    // The list goes from bytes that are no property list to ones that parse but break a rule of
    // the record. In the first, the escape \x02 ends at the g because g is no hex digit; a letter
    // from a to f there would become part of it.
    const std::vector<Case> cases = {
        {"not a property list", Data::fromString("\x01\x02garbage")},
        {"an array at the top", xml(Array{"G:1"})},
        {"another player's record", withField("playerID", "G:2")},
        {"scores of the wrong kind", withField("scores", "many")},
        {"a score without a value",
         withField("scores", Array{Dictionary{{"category", "depth"}, {"date", 1.0}}})},
        {"a percentage above 100", withField("achievements", Array{Dictionary{{"identifier", "x"},
                                                                              {"percentComplete", 250.0},
                                                                              {"lastReportedDate", 1.0}}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset comes before the removal: it joins the services' thread, so nothing from the round
        // before is still writing when the folder goes. Removing the folder also clears that
        // round's .damaged copy.
        GameServices::shared().reset();
        FileManager::defaultManager().removeItemAtPath(GamePlayerStore::folder());
        ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(GamePlayerStore::folder()));
        const std::string path = GamePlayerStore::pathForPlayer("G:1");
        ASSERT_TRUE(writeFileAtomically(path, c.contents));

        // Opened before the sign-in, because that is the step that reads the file and logs the
        // move.
        LogCapture log;
        signIn();
        EXPECT_TRUE(log.contains("GameServices: the store of player G:1 cannot be read; moved aside to " +
                                 path + ".damaged"));
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), c.contents);
        EXPECT_TRUE(achievementIds().empty());
        reportAchievement("dive.first", 100);
        EXPECT_EQ(achievementIds(), (std::vector<std::string>{"dive.first"}));
        // The damaged copy is kept as it was.
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), c.contents);
    }
}

TEST_F(StoreTest, TheValidRecordRoundTrips)
{
    GamePlayerRecord r;
    r.playerID = "G:7";
    r.alias = "Zed";
    r.friends = {"G:1", "G:2"};
    // The lowest 64-bit value is written as a subtraction since 9223372036854775808 alone does not
    // fit a long long. The half second in the first date checks that fractions are kept.
    r.scores = {{"depth", -9223372036854775807LL - 1, Date{1293840000.5}}, {"time", 42, Date{1}}};
    r.achievements = {{"dive.first", 100, Date{2}}, {"dive.deep", 12.5, Date{3}}};
    ASSERT_TRUE(GamePlayerStore::save(r));
    const auto back = GamePlayerStore::load("G:7");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->alias, "Zed");
    EXPECT_EQ(back->friends, r.friends);
    ASSERT_EQ(back->scores.size(), 2u);
    EXPECT_EQ(back->scores[0].value, r.scores[0].value);
    EXPECT_EQ(back->scores[0].date, r.scores[0].date);
    ASSERT_EQ(back->achievements.size(), 2u);
    EXPECT_EQ(back->achievements[1].percentComplete, 12.5);
    // Differs from the good record in its ID only. Put into the path as it stands, that ID would
    // give GameServices/../G:7.plist, a file outside the store's folder, so save has to refuse it.
    GamePlayerRecord bad = r;
    bad.playerID = "../G:7";
    EXPECT_FALSE(GamePlayerStore::save(bad));
}
