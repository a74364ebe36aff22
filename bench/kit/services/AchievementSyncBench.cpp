// The bootstrap sync of 1,000 achievement definitions (each carrying the player's progress on every
// other one) on the bootstrap thread, while the main thread unlocks an achievement at 10 Hz (the
// store's part of an unlock: the stored percentage read, then the pending row written). Reports the
// main thread's longest unlock, with and without the sync running, and how many times a statement
// had to wait out a busy database (VZSqlQuery's busy retries, 0.1 s each).
//
// Run: build/dev/bench/kit/services/bench_achievement_sync [rounds]

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZOfflineService.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"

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
constexpr const char* kUser = "7";
constexpr int kDefinitions = 1000;
constexpr auto kUnlockPeriod = std::chrono::milliseconds(100); // 10 Hz

double millis(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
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

std::vector<platform::Ref<VZAchievement>> definitions(int round)
{
    std::vector<platform::Ref<VZAchievement>> list;
    list.reserve(kDefinitions);
    for (int i = 1; i <= kDefinitions; ++i)
    {
        auto a = platform::make<VZAchievement>();
        a->setResourceId(std::to_string(i));
        a->title = "Achievement " + std::to_string(i);
        a->description = "Round " + std::to_string(round);
        a->gamerscore = 5;
        a->position = i;
        a->startVersion = "0001.00.00";
        a->endVersion = "0002.00.00";
        a->percentComplete = i % 2 ? 100 : 0;
        list.push_back(a);
    }
    return list;
}

struct Unlocks
{
    int count = 0;
    double longest = 0;
};

// Unlocks at 10 Hz on this (the main) thread until done() holds, or for `for` when no sync runs.
template <class Done> Unlocks unlockUntil(Done done, int& next)
{
    Unlocks u;
    auto tick = Clock::now();
    while (!done())
    {
        std::this_thread::sleep_until(tick);
        tick += kUnlockPeriod;
        const std::string id = std::to_string(2 * (next++ % (kDefinitions / 2)) + 2); // even ids: locked
        auto a = Clock::now();
        const double stored = VZAchievementService::getPercentComplete(id, kUser);
        VZAchievementService::localUpdateAchievement(id, kUser, std::min(100.0, stored + 10));
        u.longest = std::max(u.longest, millis(a, Clock::now()));
        ++u.count;
    }
    return u;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir =
        std::filesystem::temp_directory_path() / ("bench-achievements-" + std::to_string(::getpid()));
    start(dir);
    VZAchievementService::synchAchievementsList(definitions(0), kUser);
    int next = 0;

    // Without a sync: 20 unlocks.
    int quiet = 0;
    auto baseline = unlockUntil([&] { return quiet++ >= 20; }, next);

    std::printf("%-6s %12s %10s %16s %14s\n", "round", "sync", "unlocks", "longest unlock", "busy retries");
    auto thread = VadoZidor::getBootstrapThread();
    double worst = 0;
    for (int round = 1; round <= rounds; ++round)
    {
        auto list = definitions(round);
        std::atomic<bool> started{false}, done{false};
        Clock::time_point syncStart, syncEnd;
        const auto retriesBefore = VZSqlQuery::busyRetries();
        thread->perform(
            [&]
            {
                started = true;
                syncStart = Clock::now();
                VZAchievementService::synchAchievementsList(list, kUser);
                syncEnd = Clock::now();
                done = true;
            },
            false);
        while (!started.load())
            std::this_thread::yield();
        // At least one unlock lands inside every sync.
        int during = 0;
        auto u = unlockUntil([&] { return during++ > 0 && done.load(); }, next);
        worst = std::max(worst, u.longest);
        std::printf("%-6d %10.1fms %10d %14.2fms %14llu\n", round, millis(syncStart, syncEnd), u.count,
                    u.longest, static_cast<unsigned long long>(VZSqlQuery::busyRetries() - retriesBefore));
    }
    std::printf("\nunlocks without a sync: %d, longest %.2f ms; with the sync running: longest %.2f ms "
                "(one frame: 16.7 ms); busy retries in all: %llu\n",
                baseline.count, baseline.longest, worst,
                static_cast<unsigned long long>(VZSqlQuery::busyRetries()));
    VZOfflineService::shutdownService();
    VadoZidor::shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
