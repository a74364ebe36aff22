// The local score write on the main thread, CPU time per call of localSetHighScore on a board with
// 0, 1 and 3 levels of aggregate boards above it, against raw SQLite inserts of the same rows (one
// statement prepared once) in the same run, with their ratio; then the longest main-thread write
// (one a frame) while the bootstrap thread stores 1,000 leaderboard definitions with a known score
// each. Then, over a store of 100,000 scores, the collection of the pending scores to send and the
// reads of a stored best score (getHighScoreForUser, getPreviousHighScoreLocal), each against the
// same statements prepared once and run raw in the same run. The store lives on /dev/shm when there
// is one (or in $BD_BENCH_DIR).
//
// Run: build/dev/bench/kit/services/bench_kit_services (on a shared machine, several times: the
// store's and the raw figures of one run are measured back to back, and their ratio is the figure to
// compare across runs).

#include "kit/core/VZUser.h"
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

#include "bench/support/PeerRatio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Whether the store holds the 100,000 scores of the read benchmarks (the write benchmarks empty it).
bool gLargeStore = false;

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
    gLargeStore = false;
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

// The score rows of one write through the store (the score, the best ten kept, the pending mark and
// one row per aggregate above the board) against the same rows through one prepared insert.
void BM_ScoreWriteStore(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    defineChain(levels);
    vz::offline::run(vz::offline::mainHandle(), "DELETE FROM high_scores");
    std::int64_t score = 1000;
    for (auto _ : state)
        if (!VZHighScoreService::localSetHighScore(score++, "1", "7"))
            state.SkipWithError("the score was not stored");
}
BENCHMARK(BM_ScoreWriteStore)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ScoreWriteRaw(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    sqlite3* db = vz::offline::mainHandle();
    vz::offline::run(db, "DELETE FROM high_scores");
    std::vector<std::string> boards{"1"};
    for (int l = 0; l < levels; ++l)
        boards.push_back(std::to_string(100 + l));
    VZSqlQuery insert(db, "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) "
                          "VALUES(:user_id, :leaderboard_id, :score, :server_sync_at)");
    std::int64_t score = 1000;
    for (auto _ : state)
    {
        const std::string text = std::to_string(score++);
        for (int l = 0; l <= levels; ++l)
        {
            insert.bind(":user_id", "7");
            insert.bind(":leaderboard_id", boards[static_cast<std::size_t>(l)]);
            insert.bind(":score", text);
            l == 0 ? insert.bindNull(":server_sync_at") : insert.bind(":server_sync_at", "1");
            insert.execute();
        }
    }
    if (insert.failed())
        state.SkipWithError("a raw insert failed");
}
BENCHMARK(BM_ScoreWriteRaw)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// 100,000 scores: 1,000 players on 100 boards, one score each, every tenth of them pending; the
// boards are defined (ascending and descending alternately) so that the reads find their direction.
void fillLargeStore()
{
    if (gLargeStore)
        return;
    gLargeStore = true;
    sqlite3* db = vz::offline::mainHandle();
    vz::offline::run(db, "DELETE FROM high_scores");
    vz::offline::run(db, "DELETE FROM leaderboards");
    vz::offline::run(db, "DELETE FROM leaderboard_aggregations");
    std::vector<platform::Ref<VZLeaderboard_Sync>> boards;
    for (int b = 1; b <= 100; ++b)
    {
        auto definition = board(std::to_string(b), false);
        definition->setDescendingSortOrder(b % 2 ? "1" : "0");
        boards.push_back(definition);
    }
    VZLeaderboardService::synchLeaderboardsList(boards, {}, std::nullopt, false);
    vz::offline::run(db, "BEGIN");
    {
        VZSqlQuery insert(db, "INSERT INTO high_scores (user_id, leaderboard_id, score, server_sync_at) "
                              "VALUES(:user_id, :leaderboard_id, :score, :server_sync_at)");
        for (int user = 1; user <= 1000; ++user)
            for (int b = 1; b <= 100; ++b)
            {
                insert.bind(":user_id", std::to_string(user));
                insert.bind(":leaderboard_id", std::to_string(b));
                insert.bind(":score", std::to_string(user * 7 + b));
                (user + b) % 10 ? insert.bind(":server_sync_at", "1") : insert.bindNull(":server_sync_at");
                insert.execute();
            }
    }
    vz::offline::run(db, "COMMIT");
}

void BM_PendingCollectStore(benchmark::State& state)
{
    fillLargeStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(VZHighScoreService::collectPendingHighScores("7"));
}
BENCHMARK(BM_PendingCollectStore)->Unit(benchmark::kMicrosecond);

// The peer: the collection's statements (the boards of scores without a user, giving those scores
// the user, the user's pending scores) prepared once and run through SQLite itself.
void BM_PendingCollectRaw(benchmark::State& state)
{
    fillLargeStore();
    sqlite3* db = vz::offline::mainHandle();
    sqlite3_stmt* boards = nullptr;
    sqlite3_stmt* change = nullptr;
    sqlite3_stmt* pending = nullptr;
    sqlite3_prepare_v2(db, "SELECT DISTINCT(leaderboard_id) FROM high_scores WHERE user_id = 0", -1, &boards,
                       nullptr);
    sqlite3_prepare_v2(db, "UPDATE high_scores SET user_id = ?1 WHERE user_id = 0", -1, &change, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT leaderboard_id, score, display_text, custom_data, blob FROM high_scores "
                       "WHERE user_id = ?1 AND server_sync_at IS NULL",
                       -1, &pending, nullptr);
    for (auto _ : state)
    {
        std::vector<std::int64_t> seen;
        while (sqlite3_step(boards) == SQLITE_ROW)
            seen.push_back(sqlite3_column_int64(boards, 0));
        sqlite3_reset(boards);
        sqlite3_bind_int64(change, 1, 7);
        sqlite3_step(change);
        sqlite3_reset(change);
        sqlite3_bind_int64(pending, 1, 7);
        while (sqlite3_step(pending) == SQLITE_ROW)
        {
            seen.push_back(sqlite3_column_int64(pending, 0) + sqlite3_column_int64(pending, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(pending, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(pending, 3));
            benchmark::DoNotOptimize(sqlite3_column_blob(pending, 4));
        }
        sqlite3_reset(pending);
        benchmark::DoNotOptimize(seen);
    }
    sqlite3_finalize(boards);
    sqlite3_finalize(change);
    sqlite3_finalize(pending);
}
BENCHMARK(BM_PendingCollectRaw)->Unit(benchmark::kMicrosecond);

// Player 7's best score on board 3 (descending), and the previous best read with the board's
// direction.
void BM_ScoreReadStore(benchmark::State& state)
{
    fillLargeStore();
    auto user = platform::make<VZUser>();
    user->setResourceId("7");
    for (auto _ : state)
        if (!VZHighScoreService::getHighScoreForUser(*user, "3", true))
            state.SkipWithError("no score read");
}
BENCHMARK(BM_ScoreReadStore)->Unit(benchmark::kMicrosecond);

void BM_PreviousBestStore(benchmark::State& state)
{
    fillLargeStore();
    for (auto _ : state)
    {
        std::int64_t best = 0;
        if (!VZHighScoreService::getPreviousHighScoreLocal(best, "3", "7"))
            state.SkipWithError("no score read");
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PreviousBestStore)->Unit(benchmark::kMicrosecond);

// The peer of both reads: the same SELECT prepared once, its row's columns read.
void BM_ScoreReadRaw(benchmark::State& state)
{
    fillLargeStore();
    sqlite3* db = vz::offline::mainHandle();
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND user_id = "
                       ":user_id ORDER BY score DESC LIMIT 1",
                       -1, &get, nullptr);
    for (auto _ : state)
    {
        sqlite3_bind_text(get, 1, "3", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(get, 2, "7", -1, SQLITE_TRANSIENT);
        if (sqlite3_step(get) != SQLITE_ROW)
            state.SkipWithError("no score read");
        for (int c = 0; c < sqlite3_column_count(get); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(get, c));
        sqlite3_reset(get);
    }
    sqlite3_finalize(get);
}
BENCHMARK(BM_ScoreReadRaw)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char** argv)
{
    // On tmpfs where there is one, so that the figures are the store's CPU cost, not the disk's.
    std::error_code error;
    const std::filesystem::path base = std::getenv("BD_BENCH_DIR") ? std::getenv("BD_BENCH_DIR")
                                       : std::filesystem::is_directory("/dev/shm", error)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    const std::string dir = base / ("bench-offline-" + std::to_string(::getpid()));
    start(dir);
    std::printf("store in %s\n", dir.c_str());
    // Warm-up, so that neither side pays for the log file's first growth to its working size (the
    // first benchmark of the run would otherwise).
    defineChain(0);
    for (int i = 0; i < 2000; ++i)
        (void)VZHighScoreService::localSetHighScore(i, "1", "7");
    std::vector<bdbench::PeerPair> pairs;
    for (const char* levels : {"0", "1", "3"})
        pairs.push_back(
            {std::string("BM_ScoreWriteStore/") + levels, std::string("BM_ScoreWriteRaw/") + levels});
    pairs.push_back({"BM_PendingCollectStore", "BM_PendingCollectRaw"});
    pairs.push_back({"BM_ScoreReadStore", "BM_ScoreReadRaw"});
    pairs.push_back({"BM_PreviousBestStore", "BM_ScoreReadRaw"});
    const int status = bdbench::runWithPeerRatios(argc, argv, pairs);
    if (status == 0)
        bootstrapStall();
    VZOfflineService::shutdownService();
    VadoZidor::shutdown();
    std::filesystem::remove_all(dir);
    return status;
}
