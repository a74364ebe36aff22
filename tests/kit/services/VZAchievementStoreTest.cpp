#include "OfflineTestSupport.h"

#include "kit/services/VZAchievementService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"

#include "tests/support/RunLoopWait.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

namespace
{

class AchievementStoreTest : public offlinetest::OfflineStoreTest
{
protected:
    static platform::Ref<VZAchievement> definition(const std::string& id, int position = 0,
                                                   std::string start = "0001.00.00",
                                                   std::string end = "0002.00.00",
                                                   std::uint32_t gamerscore = 10)
    {
        auto a = platform::make<VZAchievement>();
        a->setResourceId(id);
        a->title = "Title " + id;
        a->description = "About " + id;
        a->gamerscore = gamerscore;
        a->position = position;
        a->startVersion = std::move(start);
        a->endVersion = std::move(end);
        a->iconUrl = "http://127.0.0.1/icon/" + id + ".png";
        return a;
    }
    static std::string ids(const std::vector<platform::Ref<VZAchievement>>& list)
    {
        std::string out;
        for (const auto& a : list)
            out += a->resourceId() + (a->isUnlocked() ? "*" : "") + " ";
        return out;
    }
};

TEST_F(AchievementStoreTest, NewStoreHasTheThreeTablesAtVersionThree)
{
    startStore();
    stopStore();
    EXPECT_EQ(sqlite("SELECT name, version FROM table_versions WHERE name IN ('unlocked_achievements', "
                     "'achievement_definitions') ORDER BY name"),
              "achievement_definitions|3\nunlocked_achievements|3\n");
    const std::pair<const char*, const char*> tables[] = {
        {"unlocked_achievements_synch_date", VZAchievementService::kCreateSynchDateSql},
        {"achievement_definitions", VZAchievementService::kCreateDefinitionsSql},
        {"unlocked_achievements_index", VZAchievementService::kCreateUnlockedIndexSql},
        {"unlocked_achievements_synch_date_index", VZAchievementService::kCreateSynchDateIndexSql},
        {"achievement_definitions_index", VZAchievementService::kCreateDefinitionsIndexSql},
    };
    for (const auto& [name, sql] : tables)
    {
        std::string created(sql);
        created.replace(created.find(" IF NOT EXISTS"), 14, "");
        EXPECT_EQ(sqlite(std::string("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"),
                  created + "\n")
            << name;
    }
    EXPECT_NE(sqlite("PRAGMA table_info(unlocked_achievements)").find("percent_complete|DOUBLE|0|100|0"),
              std::string::npos);
    // A second start changes nothing.
    startStore();
    stopStore();
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM pragma_table_info('unlocked_achievements')"), "6\n");
}

TEST_F(AchievementStoreTest, VersionOneStoreKeepsItsUnlocksAsPendingAndRecreatesWhatItDrops)
{
    loadFixture("achievements_v1.sql");
    auto before = static_cast<long long>(vz::offline::now().secondsSince1970);
    startStore();
    setLocalUser("7");
    // The unlocks are back, every one at 100 %, created now and pending again.
    auto pending = VZAchievementService::pendingUnlocks("7");
    EXPECT_EQ(pending, (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(VZAchievementService::pendingUnlocks("0"), (std::vector<std::string>{"13"}));
    EXPECT_DOUBLE_EQ(VZAchievementService::getPercentComplete("11", "7"), 100);
    // The definitions table was dropped and is there again with every column, so writes work.
    VZAchievementService::synchAchievementsList({definition("21", 1)}, "7");
    EXPECT_TRUE(VZAchievementService::hasAchievements());
    ASSERT_TRUE(VZAchievementService::getAchievement("21"));
    stopStore();

    EXPECT_EQ(sqlite("SELECT user_id, achievement_definition_id, percent_complete, server_sync_at IS NULL, "
                     "created_at >= " +
                     std::to_string(before) +
                     " FROM unlocked_achievements ORDER BY achievement_definition_id"),
              "7|11|100.0|1|1\n7|12|100.0|1|1\n0|13|100.0|1|1\n");
    EXPECT_EQ(sqlite("SELECT name, version FROM table_versions WHERE name IN ('unlocked_achievements', "
                     "'achievement_definitions', 'offline_config_file_date') ORDER BY name"),
              "achievement_definitions|3\nunlocked_achievements|3\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM sqlite_master WHERE name = 'unlocked_achievements_save'"), "0\n");
    EXPECT_EQ(sqlite("SELECT id, start_version, end_version, position FROM achievement_definitions"),
              "21|0001.00.00|0002.00.00|1\n");
}

struct DefinitionsMigration
{
    int version;
    const char* columns; // what pragma table_info lists after the migration, in order
};

TEST_F(AchievementStoreTest, DefinitionsOfOlderVersionsGainTheirColumns)
{
    const DefinitionsMigration cases[] = {
        {1,
         "id,title,description,gamerscore,is_secret,icon_file_name,server_sync_at,start_version,end_version,"
         "position"},
        {2,
         "id,title,description,gamerscore,is_secret,icon_file_name,server_sync_at,start_version,end_version,"
         "position"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::filesystem::remove(storePath());
        std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
        std::string columns = "id INTEGER NOT NULL,title TEXT,description TEXT,gamerscore INTEGER DEFAULT 0,"
                              "is_secret INTEGER DEFAULT 0,icon_file_name TEXT,server_sync_at INTEGER";
        if (c.version == 2)
            columns += ",start_version TEXT,end_version TEXT";
        sqlite("CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name));"
               "INSERT INTO table_versions VALUES('unlocked_achievements',3);"
               "INSERT INTO table_versions VALUES('achievement_definitions'," +
               std::to_string(c.version) + ");CREATE TABLE achievement_definitions(" + columns +
               ");INSERT INTO achievement_definitions (id, title) VALUES (5, 'kept');");
        startStore();
        stopStore();
        EXPECT_EQ(sqlite("SELECT group_concat(name) FROM pragma_table_info('achievement_definitions')"),
                  std::string(c.columns) + "\n");
        EXPECT_EQ(sqlite("SELECT id, title FROM achievement_definitions"), "5|kept\n");
        VadoZidor::shutdown();
    }
}

struct PercentCase
{
    double given;
    bool stored;
    const char* text; // the stored column, as the shell prints it
};

TEST_F(AchievementStoreTest, PercentagesAreHeldWithinZeroAndHundred)
{
    const PercentCase cases[] = {
        {150, true, "100.0"},
        {100.5, true, "100.0"},
        {-5, true, "0.0"},
        {-std::numeric_limits<double>::infinity(), true, "0.0"},
        {std::numeric_limits<double>::infinity(), true, "100.0"},
        {42.5, true, "42.5"},
        {0, true, "0.0"},
        {100, true, "100.0"},
        {std::nan(""), false, ""},
    };
    startStore();
    VZAchievementService::synchAchievementsList({definition("1")}, "7");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        sqlite("DELETE FROM unlocked_achievements");
        EXPECT_EQ(VZAchievementService::localUpdateAchievement("1", "7", c.given), c.stored);
        EXPECT_EQ(sqlite("SELECT percent_complete FROM unlocked_achievements WHERE user_id = 7 AND "
                         "server_sync_at IS NULL"),
                  c.stored ? std::string(c.text) + "\n" : std::string());
        sqlite("DELETE FROM unlocked_achievements");
        EXPECT_EQ(VZAchievementService::synchUnlockedAchievement("1", "7", "10", platform::Date{1293840000.0},
                                                                 c.given),
                  c.stored);
        EXPECT_EQ(
            sqlite("SELECT percent_complete, server_sync_at FROM unlocked_achievements WHERE user_id = 7"),
            c.stored ? std::string(c.text) + "|1293840000\n" : std::string());
    }
}

TEST_F(AchievementStoreTest, CompletingADefinitionRaisesTheLocalPlayersGamerScoreOnce)
{
    struct Step
    {
        const char* what;
        const char* id;
        double percent;
        std::uint32_t gamerScore; // the local player's, after the step
    };
    const Step steps[] = {
        {"partly done", "1", 50, 0},
        {"completed", "1", 100, 10},
        {"completed again", "1", 100, 10},
        {"worth no points", "2", 100, 10},
        {"nearly", "3", 99.9, 10},
        {"above 100 is held at 100", "3", 150, 35},
        {"completed on the server before", "4", 100, 35},
        {"no such definition", "99", 100, 35},
    };
    startStore();
    const auto anyVersion = [](const std::string& id, std::uint32_t points)
    { return definition(id, 0, "0000.00.00", "9999.99.99", points); };
    VZAchievementService::synchAchievementsList(
        {anyVersion("1", 10), anyVersion("2", 0), anyVersion("3", 25), anyVersion("4", 40)}, "7");
    ASSERT_TRUE(
        VZAchievementService::synchUnlockedAchievement("4", "7", "40", platform::Date{1293840000.0}, 100));
    setLocalUser("7");
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(VZAchievementService::localUpdateAchievement(step.id, "7", step.percent));
        ASSERT_TRUE(VadoZidor::localUser());
        EXPECT_EQ(VadoZidor::localUser()->gamerScore(), step.gamerScore);
    }
    EXPECT_EQ(VZUser::unarchive(VadoZidor::localUser()->archive())->gamerScore(), 35u)
        << "kept with the user";
}

TEST_F(AchievementStoreTest, AMainThreadUnlockDoesNotWaitForALongBootstrapSync)
{
    startStore();
    auto thread = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(thread);
    VZAchievementService::synchAchievementsList({definition("1")}, "7");
    // Long enough for the main thread to meet it: every definition carries the player's progress.
    constexpr int kDefinitions = 30000;
    std::vector<platform::Ref<VZAchievement>> many;
    for (int i = 0; i < kDefinitions; ++i)
    {
        auto a = definition(std::to_string(1000 + i), i);
        a->percentComplete = 50;
        a->unlockDate = platform::Date{1293840000.0};
        many.push_back(a);
    }
    std::atomic<bool> syncDone{false};
    thread->perform(
        [&]
        {
            VZAchievementService::synchAchievementsList(many, "7");
            syncDone = true;
        },
        false);
    // Once the sync holds the write lock, the main thread unlocks.
    sqlite3* boot = VadoZidor::getBootstrapThreadOfflineDatabaseHandle();
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return sqlite3_txn_state(boot, nullptr) == SQLITE_TXN_WRITE || syncDone; }, 20));
    ASSERT_FALSE(syncDone) << "the sync ended before the main thread could write; make it longer";
    EXPECT_TRUE(VZAchievementService::localUpdateAchievement("1", "7", 100));
    // What the sync has committed when the unlock is through: not yet the whole list.
    int committed = -1;
    sqlite3_exec(
        VadoZidor::getOfflineDatabaseHandle(),
        "SELECT COUNT(*) FROM achievement_definitions WHERE id >= 1000",
        [](void* out, int, char** values, char**)
        {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &committed, nullptr);
    EXPECT_GE(committed, 0);
    EXPECT_LT(committed, kDefinitions) << "the main thread's unlock waited for the whole sync";
    ASSERT_TRUE(bdtest::runUntil([&] { return syncDone.load(); }, 60));

    // Nothing of either side is lost.
    EXPECT_EQ(VZAchievementService::pendingUnlocks("7"), std::vector<std::string>{"1"});
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM achievement_definitions WHERE id >= 1000"),
              std::to_string(kDefinitions) + "\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM unlocked_achievements WHERE user_id = 7 AND "
                     "achievement_definition_id >= 1000 AND server_sync_at = 1293840000"),
              std::to_string(kDefinitions) + "\n");
}

TEST_F(AchievementStoreTest, PendingUnlocksTurnSynchedAndBackWithEachWrite)
{
    startStore();
    VZAchievementService::synchAchievementsList({definition("1"), definition("2")}, "7");
    struct Step
    {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> pending;
    };
    const Step steps[] = {
        {"nothing yet", [] {}, {}},
        {"local unlock", [] { VZAchievementService::localUpdateAchievement("1", "7", 100); }, {"1"}},
        {"partial local", [] { VZAchievementService::localUpdateAchievement("2", "7", 30); }, {"1", "2"}},
        {"service knows 1",
         [] { VZAchievementService::synchUnlockedAchievement("1", "7", "10", std::nullopt, 100); },
         {"2"}},
        {"local again", [] { VZAchievementService::localUpdateAchievement("1", "7", 100); }, {"2", "1"}},
    };
    for (const auto& step : steps)
    {
        step.run();
        auto pending = VZAchievementService::pendingUnlocks("7");
        std::sort(pending.begin(), pending.end());
        auto expected = step.pending;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pending, expected) << step.what;
    }
    EXPECT_EQ(sqlite("SELECT gamerscore FROM unlocked_achievements WHERE achievement_definition_id = 1"),
              "0\n");
    // Percentages read back at single precision; no row reads 0.
    VZAchievementService::localUpdateAchievement("2", "7", 33.3);
    EXPECT_DOUBLE_EQ(VZAchievementService::getPercentComplete("2", "7"), static_cast<double>(33.3f));
    EXPECT_EQ(VZAchievementService::getPercentComplete("9", "7"), 0);
    // Unlocks stored without a user go to the next user.
    VZAchievementService::localUpdateAchievement("2", "", 100);
    VZAchievementService::adoptUnlocksWithoutUser("8");
    EXPECT_EQ(VZAchievementService::pendingUnlocks("8"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(VZAchievementService::pendingUnlocks("0").empty());
}

TEST_F(AchievementStoreTest, LocalListsFollowVersionsAndUnlockOrder)
{
    startStore("1.5");
    setLocalUser("7");
    auto noStart = definition("5", 0, "", "0002.00.00");
    VZAchievementService::synchAchievementsList({definition("1", 3), definition("2", 1), definition("3", 1),
                                                 definition("4", 0, "0001.06.00", "0002.00.00"), noStart},
                                                "7");
    // A definition the service sent without a start version.
    sqlite("UPDATE achievement_definitions SET start_version = NULL WHERE id = 5");
    sqlite("UPDATE unlocked_achievements SET created_at = 1000");
    EXPECT_EQ(ids(VZAchievementService::getAchievementsLocal()), "2 3 1 ");
    VZAchievementService::synchUnlockedAchievement("1", "7", "10", platform::Date{2000.0}, 100);
    VZAchievementService::synchUnlockedAchievement("3", "7", "10", platform::Date{3000.0}, 100);
    VZAchievementService::synchUnlockedAchievement("3", "8", "10", platform::Date{4000.0}, 100);
    auto list = VZAchievementService::getAchievementsLocal();
    EXPECT_EQ(ids(list), "3* 1* 2 ");
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(list[0]->unlockDate);
    EXPECT_EQ(list[0]->unlockDate->secondsSince1970, 3000.0);
    EXPECT_FALSE(list[2]->unlockDate);
    EXPECT_EQ(list[0]->title, "Title 3");
    EXPECT_EQ(list[0]->iconUrl, "http://127.0.0.1/icon/3.png");
    EXPECT_EQ(list[0]->gamerscore, 10u);

    const std::pair<const char*, bool> withInfo[] = {{"1", true}, {"4", false}, {"5", false}, {"9", false}};
    for (const auto& [id, found] : withInfo)
        EXPECT_EQ(static_cast<bool>(VZAchievementService::getAchievementLocalWithUnlockInfo(id)), found)
            << id;
    // Without a version filter and without an unlock date.
    for (const char* id : {"1", "4", "5"})
    {
        auto a = VZAchievementService::getAchievement(id);
        ASSERT_TRUE(a) << id;
        EXPECT_FALSE(a->unlockDate) << id;
    }
    EXPECT_FALSE(VZAchievementService::getAchievement("9"));
}

TEST_F(AchievementStoreTest, LastSyncDateIsTheEarlierOfUserAndDefinitions)
{
    startStore();
    EXPECT_FALSE(VZAchievementService::hasAchievements());
    EXPECT_EQ(VZAchievementService::getLastSyncDateForUserId("7"), "1970-01-01 00:00:00");
    VZAchievementService::synchAchievementsList({definition("1")}, "7");
    EXPECT_TRUE(VZAchievementService::hasAchievements());
    const struct
    {
        const char* sql;
        const char* user;
        const char* date;
    } cases[] = {
        {"UPDATE achievement_definitions SET server_sync_at = 2000; UPDATE unlocked_achievements_synch_date "
         "SET "
         "synch_date = 1000",
         "7", "1970-01-01 00:16:40"},
        {"UPDATE unlocked_achievements_synch_date SET synch_date = 5000", "7", "1970-01-01 00:33:20"},
        {"", "8", "1970-01-01 00:00:00"},
    };
    for (const auto& c : cases)
    {
        if (*c.sql)
            sqlite(c.sql);
        EXPECT_EQ(VZAchievementService::getLastSyncDateForUserId(c.user), c.date) << c.sql;
    }
}

TEST(VZAchievementText, UnlockDateTable)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2011-01-01 00:00:00", 1293840000.0},
        {"2011-01-01 01:00:00 GMT", 1293843600.0},
        {"2011-01-01 01:00:00 +0100", 1293840000.0},
        {"", std::nullopt},
        {"not a date", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
    {
        VZAchievement a;
        a.unlockDate = platform::Date{1.0};
        a.setUnlockDate(text);
        ASSERT_EQ(a.unlockDate.has_value(), seconds.has_value()) << text;
        if (seconds)
        {
            EXPECT_EQ(a.unlockDate->secondsSince1970, *seconds) << text;
        }
    }
}

} // namespace
