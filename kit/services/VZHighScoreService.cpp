// VZHighScoreService's offline store of scores: its statements, the local writes and reads of
// scores and boards, and the blobs kept for pending scores. The service's submission of scores to
// the server is in VZHighScoreServiceSubmission.cpp.

#include "kit/services/VZHighScoreService.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/NumericText.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{

// The boards that score writes read (a board's definition and its active aggregates), kept per
// handle between writes while they are known to be true: any change of the board tables through the
// handle (temporary triggers, which the stored file does not hold), a commit of another connection
// or a schema change empties it. Boards read while the handle's open transaction has changed boards
// itself are not kept, since that transaction may still roll back.
struct BoardCache
{
    struct Entry
    {
        platform::Ref<VZLeaderboard_Sync> definition;
        bool parentsRead = false;
        std::vector<platform::Ref<VZLeaderboard_Sync>> parents;
    };

    std::mutex mutex;
    sqlite3* handle = nullptr;
    // Board rows changed through the handle, and whether its open transaction changed any.
    std::atomic<std::uint64_t> changes{0};
    std::atomic<bool> uncommitted{false};
    bool watching = false;
    VZSqlQuery dataVersionQuery;
    VZSqlQuery schemaVersionQuery;
    std::int64_t dataVersion = -1;
    std::int64_t schemaVersion = -1;
    std::uint64_t seenChanges = 0;
    // Inside a score write's own transaction, once checked: no other connection can commit while it
    // holds the write lock, so only the handle's own changes are looked at again.
    bool inOwnWrite = false;
    bool checkedInWrite = false;
    std::unordered_map<std::string, Entry> entries;

    void attach(sqlite3* to);
    void detach();
    // Installs the triggers when none are and no transaction is open (a trigger made inside one
    // would go with its rollback).
    void watch();
    // Empties the boards when anything may have changed them; true when they may be kept.
    bool check();
    // Around a score write's own transaction (begun, with the write lock held).
    void ownWrite(bool begun);
};

struct HighScoreStatements
{
    vz::offline::QueryPair makeOnlyOneSynch;
    VZSqlQuery pendingHighScores;
    VZSqlQuery changeNullUser;
    VZSqlQuery nullUserLeaderboards;
    // A score write's statements, prepared once per handle: [0] ascending boards or an insert that
    // keeps an existing row, [1] descending boards or a replacing insert.
    vz::offline::QueryPair setHighScore[2];
    vz::offline::QueryPair deleteScores[2];
    vz::offline::QueryPair bestScore[2];
    // The user's kept scores on a board, best first, in either direction (the reads).
    vz::offline::QueryPair keptScores[2];
    // The board's direction with the user's highest and lowest score on it, in one step (the previous
    // best read alone). Prepared on first use on each handle, once the boards' table is there.
    vz::offline::QueryPair previousBestEitherWay;
    // A score write's marking of the user's other pending scores on the board as known, with the
    // last sync time as it is before the write (run before the score is written). Prepared on first
    // use, as the previous best.
    vz::offline::QueryPair markOthersKnown;
    // A score write's reading of the user's rows on the board, best first ([0] ascending, [1]
    // descending), with their rowids and pending marks, and its changes of single rows by rowid: the
    // row taking the new score in place of one that the best ten leave out, and a row left out.
    vz::offline::QueryPair boardRows[2];
    vz::offline::QueryPair replaceRow;
    vz::offline::QueryPair deleteRow;
    // A write's marking of the one other pending score as known, by rowid, with the last sync time
    // as markOthersKnown gives it. Prepared on first use, as the previous best.
    vz::offline::QueryPair markRowKnown;
    // The write's transaction: its own when none is open on the handle, else a savepoint in it.
    vz::offline::QueryPair begin;
    vz::offline::QueryPair commit;
    vz::offline::QueryPair rollback;
    vz::offline::QueryPair savepoint;
    vz::offline::QueryPair release;
    vz::offline::QueryPair rollbackTo;
    BoardCache mainBoards;
    BoardCache bootstrapBoards;
};

HighScoreStatements& statements()
{
    // Never destroyed: at process exit nothing may run statements or close handles in an order
    // that static destruction would choose.
    static auto* s = new HighScoreStatements;
    return *s;
}

void boardsChanged(sqlite3_context* context, int, sqlite3_value**)
{
    auto* cache = static_cast<BoardCache*>(sqlite3_user_data(context));
    ++cache->changes;
    cache->uncommitted = true;
    sqlite3_result_null(context);
}

int boardsCommitted(void* cache)
{
    static_cast<BoardCache*>(cache)->uncommitted = false;
    return 0;
}

void boardsRolledBack(void* cache)
{
    auto* c = static_cast<BoardCache*>(cache);
    ++c->changes;
    c->uncommitted = false;
}

constexpr const char* kWatchedTables[] = {"leaderboards", "leaderboard_aggregations"};
constexpr const char* kWatchedChanges[] = {"INSERT", "UPDATE", "DELETE"};

void BoardCache::attach(sqlite3* to)
{
    std::lock_guard lock(mutex);
    handle = to;
    watching = false;
    entries.clear();
    dataVersion = schemaVersion = -1;
    if (!to)
        return;
    sqlite3_create_function(to, "vz_boards_changed", 0, SQLITE_UTF8, this, &boardsChanged, nullptr, nullptr);
    sqlite3_commit_hook(to, &boardsCommitted, this);
    sqlite3_rollback_hook(to, &boardsRolledBack, this);
    // Two pragmas rather than one select of their table forms, which prepares a statement per run.
    dataVersionQuery.reset(to, "PRAGMA data_version");
    schemaVersionQuery.reset(to, "PRAGMA schema_version");
}

void BoardCache::detach()
{
    std::lock_guard lock(mutex);
    dataVersionQuery.destroyQueryNow();
    schemaVersionQuery.destroyQueryNow();
    entries.clear();
    watching = false;
    handle = nullptr;
}

void BoardCache::watch()
{
    std::lock_guard lock(mutex);
    if (watching || !handle || !sqlite3_get_autocommit(handle))
        return;
    for (const char* table : kWatchedTables)
        if (!vz::offline::hasTable(handle, table))
            return;
    bool all = true;
    for (const char* table : kWatchedTables)
        for (const char* change : kWatchedChanges)
        {
            const std::string name = std::string("vz_watch_") + table + "_" + change;
            all = vz::offline::run(handle, ("DROP TRIGGER IF EXISTS temp." + name).c_str()) && all;
            all = vz::offline::run(handle, ("CREATE TEMP TRIGGER " + name + " AFTER " + change + " ON main." +
                                            table + " BEGIN SELECT vz_boards_changed(); END")
                                               .c_str()) &&
                  all;
        }
    watching = all;
    entries.clear();
    dataVersion = schemaVersion = -1;
}

void BoardCache::ownWrite(bool begun)
{
    std::lock_guard lock(mutex);
    inOwnWrite = begun;
    checkedInWrite = false;
}

bool BoardCache::check()
{
    if (!watching)
        return false;
    const std::uint64_t changed = changes.load();
    if (inOwnWrite && checkedInWrite)
    {
        if (changed != seenChanges)
        {
            entries.clear();
            seenChanges = changed;
        }
        return true;
    }
    auto read = [](VZSqlQuery& query, const char* column)
    {
        const std::int64_t value = query.execute() ? query.getInt64(column) : -1;
        query.resetQuery();
        return value;
    };
    const std::int64_t data = read(dataVersionQuery, "data_version");
    const std::int64_t schema = read(schemaVersionQuery, "schema_version");
    if (data < 0 || schema < 0)
    {
        entries.clear();
        return false;
    }
    if (schema != schemaVersion && schemaVersion >= 0)
    {
        // A table may have been dropped and made again, without its triggers.
        watching = false;
        entries.clear();
        return false;
    }
    if (data != dataVersion || schema != schemaVersion || changed != seenChanges)
    {
        entries.clear();
        dataVersion = data;
        schemaVersion = schema;
        seenChanges = changed;
    }
    checkedInWrite = inOwnWrite;
    return true;
}

BoardCache& boardCache()
{
    return vz::offline::onBootstrapThread() ? statements().bootstrapBoards : statements().mainBoards;
}

// The board's definition (nullptr when it has none) and, when asked, its active aggregates, from the
// handle's kept boards where they are true.
platform::Ref<VZLeaderboard_Sync> boardDefinition(const std::string& id,
                                                  std::vector<platform::Ref<VZLeaderboard_Sync>>* parents)
{
    BoardCache& cache = boardCache();
    std::lock_guard lock(cache.mutex);
    const bool usable = cache.check();
    BoardCache::Entry* entry = nullptr;
    if (usable)
    {
        auto found = cache.entries.find(id);
        if (found != cache.entries.end())
            entry = &found->second;
    }
    BoardCache::Entry read;
    if (!entry)
    {
        read.definition = VZLeaderboardService::getLeaderboardDetails(id);
        entry = &read;
        if (usable && !cache.uncommitted)
            entry = &cache.entries.emplace(id, std::move(read)).first->second;
    }
    if (parents && !entry->parentsRead)
    {
        entry->parents = VZLeaderboardService::getAggregateParents(id);
        // Kept only when no board changed meanwhile (the lookup itself cannot change one).
        entry->parentsRead = true;
    }
    if (parents)
        *parents = entry->parents;
    return entry->definition;
}

constexpr const char* kColumnsAndValues =
    "INTO high_scores (user_id, leaderboard_id, score, display_text, custom_data, blob, server_sync_at) "
    "VALUES(:user_id, :leaderboard_id, :score, :display_text, :custom_data, :blob, :server_sync_at)";

// The statements below are built for the board's direction.
std::string setHighScoreSql(bool overrideExisting)
{
    return std::string(overrideExisting ? "REPLACE " : "INSERT OR IGNORE ") + kColumnsAndValues;
}

// Scores worse than the tenth best go, except the one chosen to stay pending: that score has not
// reached the server yet. The tenth best is read before anything is deleted.
std::string deleteScoresSql(bool descending)
{
    return std::string("DELETE FROM high_scores WHERE user_id = :user_id AND leaderboard_id = "
                       ":leaderboard_id AND score ") +
           (descending ? "<" : ">") + " (SELECT " + (descending ? "min" : "max") +
           "(score) FROM (SELECT score FROM high_scores WHERE user_id = :user_id AND leaderboard_id = "
           ":leaderboard_id ORDER BY score " +
           (descending ? "DESC" : "ASC") + " LIMIT " + std::to_string(VZHighScoreService::kKeptScores) +
           ")) AND score != :pending_score";
}

std::string getHighScoresSql(bool descending, int limit)
{
    return std::string("SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND user_id = "
                       ":user_id ORDER BY score ") +
           (descending ? "DESC" : "ASC") + " LIMIT " + std::to_string(limit);
}

// Every row of the user on the board, best first: the write decides from them, in one read, the
// previous best, the rows that the best ten leave out and the pending rows to mark. The row's flags
// (one column, read once) are kPendingRow and kNotWholeScore.
constexpr std::int64_t kPendingRow = 1;
constexpr std::int64_t kNotWholeScore = 2;
std::string boardRowsSql(bool descending)
{
    return std::string(
               "SELECT rowid AS row_id, score, (server_sync_at IS NULL) | ((typeof(score) != 'integer') "
               "<< 1) AS flags FROM high_scores WHERE leaderboard_id = :leaderboard_id AND user_id = "
               ":user_id ORDER BY score ") +
           (descending ? "DESC" : "ASC");
}

constexpr const char* kReplaceRowSql =
    "UPDATE high_scores SET score = :score, display_text = :display_text, custom_data = :custom_data, blob "
    "= :blob, server_sync_at = :server_sync_at WHERE rowid = :row_id";
constexpr const char* kDeleteRowSql = "DELETE FROM high_scores WHERE rowid = :row_id";

// A kept statement of the calling thread's handle, reset when the write is done with it. Every use
// binds all of its parameters (kept statements keep their bindings between runs).
class KeptQuery
{
public:
    explicit KeptQuery(vz::offline::QueryPair& pair) : m_query(pair.current()) {}
    explicit KeptQuery(VZSqlQuery& query) : m_query(query) {}
    ~KeptQuery() { m_query.resetQuery(); }
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;
    VZSqlQuery* operator->() { return &m_query; }
    VZSqlQuery& operator*() { return m_query; }

private:
    VZSqlQuery& m_query;
};

// Runs a kept statement without parameters (a transaction's step) on the calling thread's handle;
// true when it went through.
bool runKept(vz::offline::QueryPair& pair)
{
    auto& query = pair.current();
    query.execute();
    const bool ok = query.isPrepared() && !query.failed();
    query.resetQuery();
    return ok;
}

// Ends the score write's transaction (or savepoint): commits when every step went through, else rolls
// back. A commit that fails (a full disk, an I/O error) rolls back too, so that nothing is left half
// written for the next write. True only when the write is in the store.
bool finishScoreWrite(sqlite3* handle, bool wentThrough, bool outermost)
{
    auto& s = statements();
    if (!outermost)
    {
        if (wentThrough && runKept(s.release))
            return true;
        runKept(s.rollbackTo);
        runKept(s.release);
        return false;
    }
    if (wentThrough && runKept(s.commit))
        return true;
    if (handle && !sqlite3_get_autocommit(handle))
        runKept(s.rollback);
    return false;
}

bool isBetter(std::int64_t score, std::int64_t than, bool descending)
{
    return descending ? score > than : score < than;
}

void makeOnlyOnePending(const std::string& userId, const std::string& leaderboardId, const std::string& score,
                        const std::string& syncTime)
{
    auto& query = statements().makeOnlyOneSynch.current();
    query.bind(":server_sync_at", syncTime);
    query.bind(":user_id", userId);
    query.bind(":leaderboard_id", leaderboardId);
    query.bind(":score", score);
    query.execute();
    query.resetQuery();
}

// The calling thread's member of a statement prepared on first use on each handle (the statements
// that read the boards' table: the store's set-up makes that table after this one's); nullptr when
// it cannot be prepared (no store, or no boards' table yet).
VZSqlQuery* preparedOnUse(vz::offline::QueryPair& pair, const char* sql)
{
    auto& query = pair.current();
    if (!query.isPrepared() && !query.reset(vz::offline::currentHandle(), sql))
        return nullptr;
    return &query;
}

// Gives the user's pending scores on the board other than `score` the user's last sync time, as
// makeOnlyOnePending does with the time read before, in one statement: run before the score write
// changes the scores, it reads the time as it was, and only when it has a score to mark.
bool markOthersKnown(const std::string& storedUser, const std::string& leaderboardId,
                     const std::string& score)
{
    static const std::string sql =
        std::string("UPDATE high_scores SET server_sync_at = ") +
        VZLeaderboardService::kLastSyncUnixExpression +
        " WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id AND score != "
        ":score AND server_sync_at IS NULL";
    VZSqlQuery* query = preparedOnUse(statements().markOthersKnown, sql.c_str());
    if (!query)
        return false;
    KeptQuery mark(*query);
    const bool bound = mark->bind(":user_id", storedUser) && mark->bind(":leaderboard_id", leaderboardId) &&
                       mark->bind(":score", score);
    mark->execute();
    return bound && !mark->failed();
}

// The user's best stored score on the board (user as stored), in the board's direction.
bool previousBest(std::int64_t& score, const std::string& leaderboardId, const std::string& storedUser,
                  bool descending)
{
    KeptQuery get(statements().bestScore[descending ? 1 : 0]);
    get->bind(":leaderboard_id", leaderboardId);
    get->bind(":user_id", storedUser);
    const bool found = get->execute();
    score = found ? get->getInt64("score") : 0;
    return found;
}

// One of the user's stored rows on a board, as the score write reads them.
struct StoredScore
{
    std::int64_t rowId = 0;
    std::int64_t score = 0;
    bool pending = false;
};

// The user's rows on the board (user as stored), best first in the board's direction. False, with
// the rows left incomplete, when the read fails or when a score is not a whole number or two are
// equal (neither of which the table's unique key and the writes here leave; a file written
// otherwise is handled by the searching statements, which read such rows in SQL's own order).
bool readBoardRows(std::vector<StoredScore>& rows, const std::string& leaderboardId,
                   const std::string& storedUser, bool descending)
{
    KeptQuery get(statements().boardRows[descending ? 1 : 0]);
    if (!get->isPrepared())
        return false;
    if (!get->bind(":leaderboard_id", leaderboardId) || !get->bind(":user_id", storedUser))
        return false;
    rows.reserve(VZHighScoreService::kKeptScores + 1);
    for (bool row = get->execute(); row; row = get->step())
    {
        const std::int64_t flags = get->getInt64("flags");
        if (flags & kNotWholeScore)
            return false;
        const StoredScore stored{get->getInt64("row_id"), get->getInt64("score"), (flags & kPendingRow) != 0};
        if (!rows.empty() && !isBetter(rows.back().score, stored.score, descending))
            return false;
        rows.push_back(stored);
    }
    return !get->failed();
}

// The values of a written score that the insert and the in-place replacement bind alike.
struct ScoreValues
{
    std::string score;
    const std::optional<std::string>& displayText;
    const std::optional<std::string>& customData;
    const std::optional<platform::Data>& blob;
    // The server sync time, or none for a score stored pending.
    std::optional<std::string> syncAt;
};

bool bindScoreValues(VZSqlQuery& query, const ScoreValues& values)
{
    bool bound = query.bind(":score", values.score);
    bound = (values.displayText ? query.bind(":display_text", *values.displayText)
                                : query.bindNull(":display_text")) &&
            bound;
    bound = (values.customData ? query.bind(":custom_data", *values.customData)
                               : query.bindNull(":custom_data")) &&
            bound;
    bound =
        (values.syncAt ? query.bind(":server_sync_at", *values.syncAt) : query.bindNull(":server_sync_at")) &&
        bound;
    bound = (values.blob ? query.bind(":blob", values.blob->bytes(), static_cast<int>(values.blob->length()))
                         : query.bindNull(":blob")) &&
            bound;
    return bound;
}

// Runs a kept statement on one row (by rowid), after the binding of its other values; true when
// it went through.
bool runOnRow(VZSqlQuery& query, std::int64_t rowId, bool bound = true)
{
    KeptQuery run(query);
    if (!bound || !run->bind(":row_id", vz::offline::int64Text(rowId)))
        return false;
    run->execute();
    return run->isPrepared() && !run->failed();
}

// The score write inside its transaction, from the user's rows on the board read before (best
// first): the rows it leaves are those that the insert, the trim to the best ten (never the score
// to stay pending) and the marking of the other pending scores as known would leave, with as few
// row changes as that takes. A score that the ten leave out takes a row that they leave out in
// place (one row change instead of an insert and a delete); rows that go are never marked first;
// the one other pending row is marked by its rowid (several, by the marking statement); a new
// score that the ten leave out is not written. The rowid that a replaced row keeps, and with it
// the order in which rows without an ORDER BY are read, is the only difference. True when every
// change went through.
bool writeOnBoard(const std::vector<StoredScore>& rows, const std::string& storedUser,
                  const std::string& leaderboardId, std::int64_t score, std::int64_t pending, bool markOthers,
                  bool descending, bool overrideExisting, const ScoreValues& values)
{
    auto& s = statements();
    // The new score's place among the rows, and the row that holds that score already.
    const auto at =
        std::find_if(rows.begin(), rows.end(),
                     [&](const StoredScore& row) { return !isBetter(row.score, score, descending); });
    const std::size_t place = static_cast<std::size_t>(at - rows.begin());
    const bool exists = at != rows.end() && at->score == score;
    // What the trim would delete once the score is in: every row after the tenth best but the
    // pending one.
    const std::size_t total = rows.size() + (exists ? 0 : 1);
    bool scoreLeftOut = false;
    std::vector<std::size_t> leftOut;
    for (std::size_t rank = VZHighScoreService::kKeptScores; rank < total; ++rank)
    {
        if (rank == place)
        {
            scoreLeftOut = score != pending;
            continue;
        }
        const std::size_t i = !exists && rank > place ? rank - 1 : rank;
        if (rows[i].score != pending)
            leftOut.push_back(i);
    }
    std::optional<std::size_t> reused;
    if (!exists && !scoreLeftOut && !leftOut.empty())
    {
        reused = leftOut.back();
        leftOut.pop_back();
    }

    bool ok = true;
    if (markOthers)
    {
        // The pending rows other than the one to stay so, that stay with their values.
        std::vector<std::size_t> marked;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const bool goes = std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end() || reused == i ||
                              (exists && i == place && (scoreLeftOut || overrideExisting));
            if (rows[i].pending && rows[i].score != pending && !goes)
                marked.push_back(i);
        }
        if (marked.size() > 1)
            ok = markOthersKnown(storedUser, leaderboardId, vz::offline::int64Text(pending));
        else if (marked.size() == 1)
        {
            static const std::string sql = std::string("UPDATE high_scores SET server_sync_at = ") +
                                           VZLeaderboardService::kLastSyncUnixExpression +
                                           " WHERE rowid = :row_id";
            VZSqlQuery* mark = preparedOnUse(s.markRowKnown, sql.c_str());
            ok = mark && runOnRow(*mark, rows[marked.front()].rowId, mark->bind(":user_id", storedUser));
        }
    }

    if (ok && reused)
    {
        VZSqlQuery& replace = s.replaceRow.current();
        ok = runOnRow(replace, rows[*reused].rowId, bindScoreValues(replace, values));
    }
    else if (ok && exists && scoreLeftOut)
        ok = runOnRow(s.deleteRow.current(), at->rowId);
    else if (ok && !scoreLeftOut)
    {
        KeptQuery set(s.setHighScore[overrideExisting ? 1 : 0]);
        const bool bound = set->bind(":user_id", storedUser) && set->bind(":leaderboard_id", leaderboardId) &&
                           bindScoreValues(*set, values);
        if (bound)
            set->execute();
        ok = bound && set->isPrepared() && !set->failed();
    }
    for (std::size_t i : leftOut)
        ok = ok && runOnRow(s.deleteRow.current(), rows[i].rowId);
    return ok;
}

// Whether the stored table's user column is declared NOT NULL (as the table is made here).
bool userColumnIsNotNull(sqlite3* handle)
{
    int notNull = 0;
    return handle &&
           sqlite3_table_column_metadata(handle, "main", "high_scores", "user_id", nullptr, nullptr, &notNull,
                                         nullptr, nullptr) == SQLITE_OK &&
           notNull != 0;
}

std::string localUserId()
{
    auto user = VadoZidor::localUser();
    return user ? user->resourceId() : std::string();
}

} // namespace

void VZHighScoreService::setupOfflineSupport(bool recreate)
{
    sqlite3* handle = vz::offline::mainHandle();
    if (recreate)
        vz::offline::run(handle, "DROP TABLE IF EXISTS high_scores");
    vz::offline::addColumnIfMissing(handle, "high_scores", "display_text",
                                    "ALTER TABLE high_scores ADD COLUMN display_text TEXT DEFAULT NULL");
    constexpr const char* kAddCustomData = "ALTER TABLE high_scores ADD COLUMN custom_data TEXT DEFAULT NULL";
    constexpr const char* kAddBlob = "ALTER TABLE high_scores ADD COLUMN blob BLOB DEFAULT NULL";
    switch (vz::offline::hasTable(handle, "high_scores") ? VZOfflineService::getTableVersion("high_scores")
                                                         : 0)
    {
    case 1:
        vz::offline::addColumnIfMissing(handle, "high_scores", "custom_data", kAddCustomData);
        vz::offline::addColumnIfMissing(handle, "high_scores", "blob", kAddBlob);
        break;
    case 2:
        vz::offline::addColumnIfMissing(handle, "high_scores", "blob", kAddBlob);
        break;
    default:
        vz::offline::run(handle, kCreateTableSql);
        vz::offline::run(handle, kCreateIndexSql);
        break;
    }
    VZOfflineService::setTableVersion("high_scores", 3);
    // The player's last synced score time is read on every score write (see the leaderboards' own
    // index): a lookup instead of a walk over the player's scores.
    vz::offline::run(
        handle, "CREATE INDEX IF NOT EXISTS high_scores_sync_index ON high_scores (user_id, server_sync_at)");

    auto& s = statements();
    for (int i = 0; i < 2; ++i)
    {
        s.setHighScore[i].prepare(setHighScoreSql(i == 1).c_str());
        s.deleteScores[i].prepare(deleteScoresSql(i == 1).c_str());
        s.bestScore[i].prepare(getHighScoresSql(i == 1, 1).c_str());
        s.keptScores[i].prepare(getHighScoresSql(i == 1, kKeptScores).c_str());
        s.boardRows[i].prepare(boardRowsSql(i == 1).c_str());
    }
    s.replaceRow.prepare(kReplaceRowSql);
    s.deleteRow.prepare(kDeleteRowSql);
    s.begin.prepare("BEGIN IMMEDIATE");
    s.commit.prepare("COMMIT");
    s.rollback.prepare("ROLLBACK");
    s.savepoint.prepare("SAVEPOINT local_set_high_score");
    s.release.prepare("RELEASE local_set_high_score");
    s.rollbackTo.prepare("ROLLBACK TO local_set_high_score");
    s.mainBoards.attach(vz::offline::mainHandle());
    s.bootstrapBoards.attach(vz::offline::bootstrapHandle());
    s.makeOnlyOneSynch.prepare("UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = "
                               ":user_id AND leaderboard_id = "
                               ":leaderboard_id AND score != :score AND server_sync_at IS NULL");
    s.pendingHighScores.reset(handle, "SELECT leaderboard_id, score, display_text, custom_data, blob FROM "
                                      "high_scores WHERE user_id = :user_id AND server_sync_at IS NULL");
    // Scores stored before a user was known. The table's user column takes no NULL, and there the
    // "IS NULL" term, though it matches nothing, keeps SQLite from the index: every collection walked
    // the whole table. A table that does take NULL keeps the full condition.
    const bool userTakesNull = !userColumnIsNotNull(handle);
    s.changeNullUser.reset(handle, userTakesNull
                                       ? "UPDATE high_scores SET user_id = :user_id WHERE user_id "
                                         "IS NULL or user_id = 0"
                                       : "UPDATE high_scores SET user_id = :user_id WHERE user_id = 0");
    s.nullUserLeaderboards.reset(handle, userTakesNull ? "SELECT DISTINCT(leaderboard_id) FROM high_scores "
                                                         "WHERE user_id IS NULL or user_id = 0"
                                                       : "SELECT DISTINCT(leaderboard_id) FROM high_scores "
                                                         "WHERE user_id = 0");
}

void VZHighScoreService::destroyOfflineStatements()
{
    auto& s = statements();
    for (int i = 0; i < 2; ++i)
    {
        s.setHighScore[i].destroy();
        s.deleteScores[i].destroy();
        s.bestScore[i].destroy();
        s.keptScores[i].destroy();
        s.boardRows[i].destroy();
    }
    s.replaceRow.destroy();
    s.deleteRow.destroy();
    s.previousBestEitherWay.destroy();
    s.markOthersKnown.destroy();
    s.markRowKnown.destroy();
    for (auto* pair : {&s.begin, &s.commit, &s.rollback, &s.savepoint, &s.release, &s.rollbackTo})
        pair->destroy();
    s.mainBoards.detach();
    s.bootstrapBoards.detach();
    s.makeOnlyOneSynch.destroy();
    s.pendingHighScores.destroyQueryNow();
    s.changeNullUser.destroyQueryNow();
    s.nullUserLeaderboards.destroyQueryNow();
}

bool VZHighScoreService::localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                           const std::string& userId,
                                           const std::optional<std::string>& displayText,
                                           const std::optional<std::string>& customData,
                                           const std::optional<platform::Data>& blob,
                                           const std::optional<platform::Date>& serverDate,
                                           bool addToExisting, bool* shouldSubmit, bool overrideExisting)
{
    // One commit for the score and everything it changes (best ten, pending mark, aggregates): a
    // commit per statement made every write wait for the disk several times. The write lock is
    // taken first, so that the other handle's writer is waited for before anything is read (a read
    // snapshot that the other side commits past can no longer write and fails after the retries),
    // and the board is read in the same transaction. Inside a transaction already open on this
    // handle (the leaderboard sync, an aggregate's own write) a savepoint nests instead.
    sqlite3* handle = vz::offline::currentHandle();
    const bool outermost = handle && sqlite3_get_autocommit(handle);
    if (outermost)
        boardCache().watch();
    const bool inTransaction = runKept(outermost ? statements().begin : statements().savepoint);
    struct OwnWrite
    {
        BoardCache* cache;
        ~OwnWrite()
        {
            if (cache)
                cache->ownWrite(false);
        }
    } ownWrite{outermost && inTransaction ? &boardCache() : nullptr};
    if (ownWrite.cache)
        ownWrite.cache->ownWrite(true);
    auto definition = boardDefinition(leaderboardId, nullptr);
    if (!definition || (definition->isAggregate() && !addToExisting))
    {
        if (inTransaction)
            finishScoreWrite(handle, false, outermost);
        // Without a definition nothing can be decided here: the server decides.
        if (shouldSubmit)
            *shouldSubmit = true;
        return false;
    }
    const bool descending = definition->descendingSortOrder();
    const bool allowLower = definition->allowPostingLowerScores();
    const std::string user = vz::offline::storedUserId(userId);
    std::optional<std::string> serverDateText;
    if (serverDate)
        serverDateText = vz::offline::secondsText(*serverDate);

    // Inside the write's transaction the user's rows on the board are read once, and the write
    // changes them by rowid (see writeOnBoard); without one, or for rows that cannot be ordered
    // here, searching statements do it as they always have.
    std::vector<StoredScore> rows;
    const bool byRows = inTransaction && readBoardRows(rows, leaderboardId, user, descending);
    std::int64_t previous = 0;
    const bool hasPrevious = byRows ? !rows.empty() : previousBest(previous, leaderboardId, user, descending);
    if (byRows && hasPrevious)
        previous = rows.front().score;
    if (hasPrevious && addToExisting)
        score += previous;

    bool submit = allowLower || !hasPrevious || isBetter(score, previous, descending) ||
                  (score == previous && blob.has_value());

    // The score to stay pending: the new one where lower scores may be posted, else the best stored
    // after this write (the better of the previous best and the new score). The user's other pending
    // scores on the board become known, with the last sync time from before the write; the new score
    // is never among them, as it is stored pending only when it is the one to stay so.
    const std::int64_t pendingScore =
        allowLower || !hasPrevious || isBetter(score, previous, descending) ? score : previous;
    const std::string pending = vz::offline::int64Text(pendingScore);
    const bool markOthers = !allowLower || !serverDate;
    // The score itself. One not worth sending is stored as already known.
    ScoreValues values{vz::offline::int64Text(score), displayText, customData, blob, std::nullopt};
    if (serverDateText)
        values.syncAt = *serverDateText;
    else if (!submit)
        values.syncAt = vz::offline::nowText();

    bool finished = false;
    if (byRows)
        finished = writeOnBoard(rows, user, leaderboardId, score, pendingScore, markOthers, descending,
                                overrideExisting, values);
    else
    {
        // By searching statements. Inside the write's transaction the others are marked first, in one
        // statement that reads the last sync time itself (a failed score write rolls it back); without
        // one the time is read first and they are marked once the score is stored.
        std::string lastSync;
        if (markOthers && inTransaction)
            markOthersKnown(user, leaderboardId, pending);
        else if (markOthers)
            lastSync = VZLeaderboardService::getLastSyncDateUnixForUserId(user);
        {
            KeptQuery set(statements().setHighScore[overrideExisting ? 1 : 0]);
            const bool bound = set->bind(":user_id", user) && set->bind(":leaderboard_id", leaderboardId) &&
                               bindScoreValues(*set, values);
            if (bound)
            {
                set->execute();
                finished = !set->failed();
            }
        }
        // Keeping the best ten never deletes the score to stay pending. Nothing more is written when
        // the score itself was not.
        if (finished)
        {
            KeptQuery remove(statements().deleteScores[descending ? 1 : 0]);
            remove->bind(":user_id", user);
            remove->bind(":leaderboard_id", leaderboardId);
            remove->bind(":pending_score", pending);
            remove->execute();
            if (markOthers && !inTransaction)
                makeOnlyOnePending(user, leaderboardId, pending, lastSync);
        }
    }

    // Aggregates collect the improvement only, in the direction of this board: a worse score adds
    // nothing. They never wait as pending: the server computes them itself.
    std::int64_t improvement = score;
    if (hasPrevious)
        improvement =
            isBetter(score, previous, descending) ? (descending ? score - previous : previous - score) : 0;
    if (improvement != 0)
    {
        std::vector<platform::Ref<VZLeaderboard_Sync>> parents;
        (void)boardDefinition(leaderboardId, &parents);
        for (const auto& parent : parents)
            localSetHighScore(improvement, parent->resourceId(), userId, std::nullopt, std::nullopt,
                              vz::offline::now(), true);
    }

    if (inTransaction)
        finished = finishScoreWrite(handle, finished, outermost);
    if (shouldSubmit)
        *shouldSubmit = submit;
    return finished;
}

bool VZHighScoreService::localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                           const std::string& userId,
                                           const std::optional<std::string>& displayText,
                                           const std::optional<std::string>& customData,
                                           const std::optional<platform::Date>& serverDate,
                                           bool addToExisting, bool* shouldSubmit)
{
    return localSetHighScore(score, leaderboardId, userId, displayText, customData, std::nullopt, serverDate,
                             addToExisting, shouldSubmit, true);
}

bool VZHighScoreService::localSetHighScore(std::int64_t score, const std::string& leaderboardId,
                                           const std::string& userId)
{
    return localSetHighScore(score, leaderboardId, userId, std::nullopt, std::nullopt, std::nullopt, false);
}

bool VZHighScoreService::getPreviousHighScoreLocal(std::int64_t& score, const std::string& leaderboardId,
                                                   const std::string& userId)
{
    // One statement: the board's direction as its definition reads it (none: lower is better) and
    // the best score either way; each score read is the first row of the index in that order (a NULL
    // score, first in ascending order, reads 0), NULL when the user has no score on the board.
    VZSqlQuery* query = preparedOnUse(
        statements().previousBestEitherWay,
        "SELECT (SELECT descending_sort_order FROM leaderboards WHERE id = :leaderboard_id) AS "
        "descending_sort_order, (SELECT coalesce(score, 0) FROM high_scores WHERE leaderboard_id "
        "= :leaderboard_id AND user_id = :user_id ORDER BY score DESC LIMIT 1) AS highest, "
        "(SELECT coalesce(score, 0) FROM high_scores WHERE leaderboard_id = :leaderboard_id AND "
        "user_id = :user_id ORDER BY score ASC LIMIT 1) AS lowest");
    if (!query)
    {
        score = 0;
        return false;
    }
    KeptQuery get(*query);
    get->bind(":leaderboard_id", leaderboardId);
    get->bind(":user_id", vz::offline::storedUserId(userId));
    const bool row = get->execute();
    const char* column = row && get->getBool("descending_sort_order") ? "highest" : "lowest";
    const bool found = row && !get->isNull(column);
    score = found ? get->getInt64(column) : 0;
    return found;
}

bool VZHighScoreService::getPreviousHighScoreLocal(std::int64_t& score, const std::string& leaderboardId)
{
    return getPreviousHighScoreLocal(score, leaderboardId, localUserId());
}

namespace
{

// The user's best score (limit 1) or kept scores (kKeptScores), through the calling thread's kept
// statement.
std::vector<platform::Ref<VZHighScore>> readScores(const std::string& leaderboardId,
                                                   const std::string& userId, bool descending, bool bestOnly)
{
    auto& s = statements();
    KeptQuery get((bestOnly ? s.bestScore : s.keptScores)[descending ? 1 : 0]);
    get->bind(":leaderboard_id", leaderboardId);
    get->bind(":user_id", vz::offline::storedUserId(userId));
    std::vector<platform::Ref<VZHighScore>> scores;
    int rank = 1;
    for (bool row = get->execute(); row; row = get->step())
    {
        auto score = platform::make<VZHighScore>();
        (void)score->initWithLocalSQL(*get, VZUserService::getLocalUser(get->getText("user_id")), rank++);
        scores.push_back(score);
    }
    return scores;
}

} // namespace

std::vector<platform::Ref<VZHighScore>>
VZHighScoreService::getHighScoresLocal(const std::string& leaderboardId)
{
    auto definition = VZLeaderboardService::getLeaderboardDetails(leaderboardId);
    return readScores(leaderboardId, localUserId(), definition && definition->descendingSortOrder(), false);
}

platform::Ref<VZHighScore> VZHighScoreService::getHighScoreForUser(const VZUser& user,
                                                                   const std::string& leaderboardId,
                                                                   bool descendingSortOrder)
{
    auto scores = readScores(leaderboardId, user.resourceId(), descendingSortOrder, true);
    return scores.empty() ? nullptr : scores.front();
}

std::vector<VZHighScoreService::PendingScore>
VZHighScoreService::collectPendingHighScores(const std::string& userId)
{
    if (userId == "Invalid" || platform::integerValue(userId) <= 0)
        return {};
    auto& s = statements();
    std::vector<std::string> boards;
    for (bool row = s.nullUserLeaderboards.execute(); row; row = s.nullUserLeaderboards.step())
        boards.push_back(std::to_string(s.nullUserLeaderboards.getInt("leaderboard_id")));
    s.nullUserLeaderboards.resetQuery();
    // Only adopted scores need it, read before they are adopted (their times count in it): most
    // collections adopt none.
    const std::string lastSync =
        boards.empty() ? std::string() : VZLeaderboardService::getLastSyncDateUnixForUserId(userId);
    s.changeNullUser.bind(":user_id", userId);
    s.changeNullUser.execute();
    s.changeNullUser.resetQuery();
    for (const auto& board : boards)
    {
        std::int64_t best = 0;
        if (getPreviousHighScoreLocal(best, board, userId))
            makeOnlyOnePending(userId, board, vz::offline::int64Text(best), lastSync);
    }

    std::vector<PendingScore> pending;
    auto& query = s.pendingHighScores;
    query.bind(":user_id", userId);
    for (bool row = query.execute(); row; row = query.step())
    {
        PendingScore entry;
        entry.leaderboardId = std::to_string(query.getInt("leaderboard_id"));
        entry.score = query.getInt64("score");
        if (!query.isNull("display_text"))
            entry.displayText.emplace(query.getText("display_text"));
        if (!query.isNull("custom_data"))
            entry.customData.emplace(query.getText("custom_data"));
        platform::Data blob = query.getBlob("blob");
        if (!blob.empty())
            entry.blob = std::move(blob);
        pending.push_back(std::move(entry));
    }
    query.resetQuery();
    return pending;
}

namespace
{

std::vector<platform::Ref<VZPendingBlob>>& pendingBlobs()
{
    static auto* blobs = new std::vector<platform::Ref<VZPendingBlob>>;
    return *blobs;
}

} // namespace

void VZHighScoreService::setPendingBlob(const platform::Data& blob, const std::string& leaderboardId,
                                        std::int64_t score)
{
    removePendingBlobForLeaderboard(leaderboardId);
    auto pending = platform::make<VZPendingBlob>();
    (void)pending->initWithLeaderboardId(leaderboardId, score, blob);
    pendingBlobs().push_back(pending);
}

platform::Ref<VZPendingBlob>
VZHighScoreService::getPendingBlobForLeaderboard(const std::string& leaderboardId, std::int64_t score)
{
    for (const auto& pending : pendingBlobs())
        if (pending->score() == score && pending->leaderboardId() == leaderboardId)
            return pending;
    return nullptr;
}

void VZHighScoreService::removePendingBlobForLeaderboard(const std::string& leaderboardId)
{
    std::erase_if(pendingBlobs(),
                  [&](const auto& pending) { return pending->leaderboardId() == leaderboardId; });
}

std::optional<platform::Data> VZHighScoreService::storedBlob(const std::string& userId,
                                                             const std::string& leaderboardId,
                                                             std::int64_t score)
{
    VZSqlQuery query(
        vz::offline::currentHandle(),
        "SELECT blob FROM high_scores WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id "
        "AND score = :score");
    query.bind(":user_id", vz::offline::storedUserId(userId));
    query.bind(":leaderboard_id", leaderboardId);
    query.bind(":score", vz::offline::int64Text(score));
    if (!query.execute() || query.isNull("blob"))
        return std::nullopt;
    platform::Data blob = query.getBlob("blob");
    if (blob.empty())
        return std::nullopt;
    return blob;
}
