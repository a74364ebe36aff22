#include "kit/services/VZOfflineStore.h"

#include "kit/core/VadoZidor.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

namespace vz::offline
{

namespace
{

using Steady = std::chrono::steady_clock;

// One step of a wait for the other handle's lock. SQLite's own busy timeout sleeps in steps that
// grow to 100 ms, so a main-thread write could wait far longer than a frame after the lock was free.
constexpr auto kBusyStep = std::chrono::microseconds(100);
// The main handle counts as waiting while its last step is this recent.
constexpr auto kWaitingWindow = std::chrono::milliseconds(1);
// How long a long writer stands aside for the main handle at most.
constexpr auto kStandAsideBound = std::chrono::milliseconds(100);

std::atomic<Steady::rep> gMainLastWait{0};

struct BusyWait
{
    bool isMain;
    Steady::time_point started;
};

thread_local BusyWait tBusy{false, {}};

int busyStep(void* isMain, int count)
{
    const auto now = Steady::now();
    if (count == 0)
        tBusy.started = now;
    if (isMain)
        gMainLastWait.store(now.time_since_epoch().count());
    if (now - tBusy.started > std::chrono::milliseconds(VadoZidor::kOfflineDatabaseBusyTimeoutMs))
        return 0;
    std::this_thread::sleep_for(kBusyStep);
    return 1;
}

} // namespace

void installBusyHandlers()
{
    static int mainMark = 1;
    if (sqlite3* main = mainHandle())
        sqlite3_busy_handler(main, &busyStep, &mainMark);
    if (sqlite3* boot = bootstrapHandle())
        sqlite3_busy_handler(boot, &busyStep, nullptr);
}

bool mainHandleWaiting()
{
    const Steady::time_point last{Steady::duration(gMainLastWait.load())};
    return Steady::now() - last < kWaitingWindow;
}

void letMainHandleThrough()
{
    const auto deadline = Steady::now() + kStandAsideBound;
    while (mainHandleWaiting() && Steady::now() < deadline)
        std::this_thread::sleep_for(kBusyStep / 2);
}

sqlite3* mainHandle()
{
    return VadoZidor::getOfflineDatabaseHandle();
}

sqlite3* bootstrapHandle()
{
    return VadoZidor::getBootstrapThreadOfflineDatabaseHandle();
}

bool onBootstrapThread()
{
    auto thread = VadoZidor::getBootstrapThread();
    return thread && platform::Thread::current() == thread.get();
}

sqlite3* currentHandle()
{
    return onBootstrapThread() ? bootstrapHandle() : mainHandle();
}

bool run(sqlite3* handle, const char* sql)
{
    VZSqlQuery query(handle, sql);
    if (query.failed())
        return false;
    query.execute();
    return !query.failed();
}

bool hasTable(sqlite3* handle, const char* table)
{
    return handle && sqlite3_table_column_metadata(handle, "main", table, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr) == SQLITE_OK;
}

bool hasColumn(sqlite3* handle, const char* table, const char* column)
{
    return handle && sqlite3_table_column_metadata(handle, "main", table, column, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr) == SQLITE_OK;
}

void addColumnIfMissing(sqlite3* handle, const char* table, const char* column, const char* alterSql)
{
    if (hasTable(handle, table) && !hasColumn(handle, table, column))
        run(handle, alterSql);
}

namespace
{
// Copies the rows of one query on the damaged file into the store, column for column, until the
// first row that cannot be read; the number copied.
int copyRows(sqlite3* from, const char* select, sqlite3* to, const char* insert, int columns)
{
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    int copied = 0;
    if (sqlite3_prepare_v2(from, select, -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(to, insert, -1, &write, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(read) == SQLITE_ROW)
        {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            if (sqlite3_step(write) == SQLITE_DONE)
                ++copied;
            sqlite3_reset(write);
            sqlite3_clear_bindings(write);
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return copied;
}
} // namespace

void carryOverPendingRows(const std::string& damagedPath)
{
    sqlite3* to = mainHandle();
    if (!to)
        return;
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(damagedPath.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(from);
        return;
    }
    int scores = copyRows(from,
                          "SELECT user_id, leaderboard_id, score, display_text, custom_data, blob FROM "
                          "high_scores WHERE server_sync_at IS NULL",
                          to,
                          "INSERT OR IGNORE INTO high_scores (user_id, leaderboard_id, score, display_text, "
                          "custom_data, blob) VALUES (?, ?, ?, ?, ?, ?)",
                          6);
    if (scores == 0)
        // A store of an older schema, without the later columns.
        scores = copyRows(
            from, "SELECT user_id, leaderboard_id, score FROM high_scores WHERE server_sync_at IS NULL", to,
            "INSERT OR IGNORE INTO high_scores (user_id, leaderboard_id, score) VALUES (?, ?, ?)", 3);
    int unlocks =
        copyRows(from,
                 "SELECT user_id, achievement_definition_id, gamerscore, percent_complete, created_at "
                 "FROM unlocked_achievements WHERE server_sync_at IS NULL",
                 to,
                 "INSERT OR IGNORE INTO unlocked_achievements (user_id, achievement_definition_id, "
                 "gamerscore, percent_complete, created_at) VALUES (?, ?, ?, ?, ?)",
                 5);
    sqlite3_close(from);
    if (scores > 0 || unlocks > 0)
        platform::logf("VadoZidor: %d pending scores and %d pending unlocks were carried over from %s",
                       scores, unlocks, damagedPath.c_str());
}

bool finishWrite(sqlite3* handle, bool wentThrough, const char* savepoint)
{
    if (!handle)
        return false;
    if (savepoint)
    {
        const std::string name(savepoint);
        if (wentThrough && run(handle, ("RELEASE " + name).c_str()))
            return true;
        run(handle, ("ROLLBACK TO " + name).c_str());
        run(handle, ("RELEASE " + name).c_str());
        return false;
    }
    if (wentThrough && run(handle, "COMMIT"))
        return true;
    // A failed COMMIT may leave the transaction open: it is rolled back, not left for the next write.
    if (!sqlite3_get_autocommit(handle))
        run(handle, "ROLLBACK");
    return false;
}

void QueryPair::prepare(const char* sql)
{
    main.reset(mainHandle(), sql);
    bootstrap.reset(bootstrapHandle(), sql);
}

VZSqlQuery& QueryPair::current()
{
    return onBootstrapThread() ? bootstrap : main;
}

void QueryPair::destroy()
{
    main.destroyQueryNow();
    bootstrap.destroyQueryNow();
}

std::string int64Text(std::int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

std::string secondsText(const platform::Date& date)
{
    // Converted as the store has always held them: whole seconds in a signed 32-bit integer.
    auto seconds = static_cast<std::int32_t>(static_cast<std::int64_t>(date.secondsSince1970));
    return std::to_string(seconds);
}

platform::Date now()
{
    return platform::Date{platform::clock().wallTime()};
}

std::string nowText()
{
    return secondsText(now());
}

std::string storedUserId(const std::string& userId)
{
    return userId.empty() ? std::string("0") : userId;
}

} // namespace vz::offline
