// The local score write on the main thread: p50/p99 per call of localSetHighScore for 1, 100 and
// 1,000 submissions on one board with 0, 1 and 3 levels of aggregate boards above it, against raw
// SQLite inserts of the same rows (prepared once) in the same run; and the longest main-thread
// write (one a frame) while the bootstrap thread stores 1,000 leaderboard definitions with a known
// score each.
//
// Run: build/dev/bench/kit/services/bench_kit_services

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double micros(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

platform::Ref<VZLeaderboard_Sync> board(const std::string& id, bool aggregate)
{
    auto b = platform::make<VZLeaderboard_Sync>();
    b->setResourceId(id);
    b->setName("Board " + id);
    b->setActive("1");
    b->setVisible("1");
    b->setDescendingSortOrder("1");
    b->setIsAggregate(aggregate ? "1" : "0");
    b->setStartVersion("0001.00.00");
    b->setEndVersion("0002.00.00");
    return b;
}

// Boards "1" and its chain of aggregates "100", "101", ... `levels` high.
void defineChain(int levels)
{
    sqlite3* db = vz::offline::mainHandle();
    vz::offline::run(db, "DELETE FROM leaderboards");
    vz::offline::run(db, "DELETE FROM leaderboard_aggregations");
    std::vector<platform::Ref<VZLeaderboard_Sync>> boards{board("1", false)};
    std::vector<platform::Ref<VZLeaderboardAggregation>> links;
    std::string child = "1";
    for (int l = 0; l < levels; ++l)
    {
        std::string id = std::to_string(100 + l);
        boards.push_back(board(id, true));
        auto a = platform::make<VZLeaderboardAggregation>();
        a->setAggregateLeaderboardId(id);
        a->setLeaderboardPushingChangesId(child);
        links.push_back(a);
        child = id;
    }
    VZLeaderboardService::synchLeaderboardsList(boards, links, std::nullopt, false);
}

void start(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/bundle");
    std::filesystem::create_directories(dir + "/Documents");
    platform::FileLocations::setDataDirectory(dir);
    platform::UserDefaults::resetStandardUserDefaults();
    platform::Dictionary environment{{"server-url", std::string("http://127.0.0.1:9/")}};
    platform::Dictionary root{{"environment", std::string("bench")},
                              {"environments", platform::Dictionary{{"bench", std::move(environment)}}}};
    (void)platform::writePropertyList(platform::Value(std::move(root)),
                                      dir + "/bundle/" + VZSettings::kSettingsFileName + ".plist");
    vz::HostFacts facts;
    facts.bundlePath = dir + "/bundle";
    facts.documentsDirectory = dir + "/Documents";
    facts.bundleVersion = "1.5";
    vz::setHostFacts(facts);
    VadoZidor::initializeWithProductKey("bench-key", "bench-secret", "Bench", {}, nullptr);
    VZOfflineService::initializeService();
}

void scoreWrites()
{
    std::printf("%-6s %-7s %12s %12s %12s %12s %8s\n", "levels", "writes", "store p50", "store p99",
                "raw p50", "raw p99", "raw/store");
    sqlite3* db = vz::offline::mainHandle();
    for (int levels : {0, 1, 3})
    {
        defineChain(levels);
        for (int n : {1, 100, 1000})
        {
            vz::offline::run(db, "DELETE FROM high_scores");
            std::vector<double> store;
            for (int i = 0; i < n; ++i)
            {
                auto a = Clock::now();
                VZHighScoreService::localSetHighScore(1000 + i, "1", "7");
                store.push_back(micros(a, Clock::now()));
            }
            // The same rows (the score and one row per aggregate) through one prepared insert.
            vz::offline::run(db, "DELETE FROM high_scores");
            std::vector<double> raw;
            {
                VZSqlQuery insert(db,
                                  "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) "
                                  "VALUES(:user_id, :leaderboard_id, :score, :server_sync_at)");
                for (int i = 0; i < n; ++i)
                {
                    auto a = Clock::now();
                    for (int l = 0; l <= levels; ++l)
                    {
                        insert.bind(":user_id", "7");
                        insert.bind(":leaderboard_id", l == 0 ? std::string("1") : std::to_string(99 + l));
                        insert.bind(":score", std::to_string(1000 + i));
                        l == 0 ? insert.bindNull(":server_sync_at") : insert.bind(":server_sync_at", "1");
                        insert.execute();
                    }
                    raw.push_back(micros(a, Clock::now()));
                }
            }
            double sp50 = percentile(store, 0.5), sp99 = percentile(store, 0.99);
            double rp50 = percentile(raw, 0.5), rp99 = percentile(raw, 0.99);
            std::printf("%-6d %-7d %10.1fus %10.1fus %10.1fus %10.1fus %7.2fx\n", levels, n, sp50, sp99, rp50,
                        rp99, rp50 / sp50);
        }
    }
}

void bootstrapStall()
{
    defineChain(0);
    std::vector<platform::Ref<VZLeaderboard_Sync>> many;
    for (int i = 0; i < 1000; ++i)
    {
        auto b = board(std::to_string(1000 + i), false);
        b->setScore("500");
        many.push_back(b);
    }
    std::atomic<bool> started{false}, done{false};
    auto thread = VadoZidor::getBootstrapThread();
    Clock::time_point syncStart, syncEnd;
    thread->perform(
        [&]
        {
            started = true;
            syncStart = Clock::now();
            VZLeaderboardService::synchLeaderboardsList(many, {}, std::string("7"), true);
            syncEnd = Clock::now();
            done = true;
        },
        false);
    while (!started.load())
        std::this_thread::yield();
    std::vector<double> waits;
    // One score per frame of 16.7 ms on the main thread while the sync runs.
    auto frame = Clock::now();
    for (int i = 0; !done.load(); ++i)
    {
        std::this_thread::sleep_until(frame);
        frame += std::chrono::microseconds(16667);
        auto a = Clock::now();
        VZHighScoreService::localSetHighScore(5000 + i, "1", "7");
        waits.push_back(micros(a, Clock::now()));
    }
    const double longest = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    std::printf("\nbootstrap sync of 1000 leaderboards: %.1f ms; %zu main-thread score writes (one a frame) "
                "meanwhile: p50 %.2f ms, p99 %.2f ms, longest %.2f ms (one frame: 16.7 ms)\n",
                micros(syncStart, syncEnd) / 1000.0, waits.size(),
                waits.empty() ? 0 : percentile(waits, 0.5) / 1000.0,
                waits.empty() ? 0 : percentile(waits, 0.99) / 1000.0, longest / 1000.0);
}

} // namespace

int main()
{
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench-offline-" + std::to_string(::getpid()));
    start(dir);
    scoreWrites();
    bootstrapStall();
    VZOfflineService::shutdownService();
    VadoZidor::shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
