/*
 * Wraps one SQLite statement: prepare it, bind values by parameter name, run it, and read the
 * current row by column name. m_lastResult ties the steps together: the getters give values only
 * while it is kRow, and a busy step is retried only while it is not. Failures are recorded and
 * logged, not thrown, so a false from execute() or step() means either the end or an error, and
 * m_failed tells which. The functions at the end open and close the connection that queries use
 * but do not own.
 */
#include "kit/kernel/VZSqlQuery.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace
{

// Counts the pauses of all queries in the process; a plain tally that orders no other memory, so
// relaxed access is enough.
std::atomic<std::uint64_t> retries{0};

void retryPause()
{
    retries.fetch_add(1, std::memory_order_relaxed);
    // kRetryInterval is in seconds; the cast drops any fraction of a millisecond.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<int>(VZSqlQuery::kRetryInterval * 1000)));
}

bool isBusy(int rc)
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

std::uint64_t VZSqlQuery::busyRetries()
{
    return retries.load(std::memory_order_relaxed);
}

VZSqlQuery::VZSqlQuery(sqlite3* handle, const char* text)
{
    reset(handle, text);
}

VZSqlQuery::~VZSqlQuery()
{
    destroyQueryNow();
}

// The source is left without a statement, so its destructor finalizes nothing and the statement
// keeps a single owner.
VZSqlQuery::VZSqlQuery(VZSqlQuery&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)), m_columns(std::move(other.m_columns)),
      m_lastResult(std::exchange(other.m_lastResult, 0)), m_failed(std::exchange(other.m_failed, false)),
      m_withoutDatabase(std::exchange(other.m_withoutDatabase, false))
{
}

VZSqlQuery& VZSqlQuery::operator=(VZSqlQuery&& other) noexcept
{
    if (this != &other)
    {
        // Finalizes the statement held so far, which would leak once m_statement is overwritten.
        destroyQueryNow();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_columns = std::move(other.m_columns);
        m_lastResult = std::exchange(other.m_lastResult, 0);
        m_failed = std::exchange(other.m_failed, false);
        m_withoutDatabase = std::exchange(other.m_withoutDatabase, false);
    }
    return *this;
}

void VZSqlQuery::fail(const char* what, int rc)
{
    m_failed = true;
    m_lastResult = rc;
    // A statement for a store that is not open fails quietly: the store's opening said why, once.
    if (!m_handle && m_withoutDatabase)
        return;
    platform::logf("VZSqlQuery: %s failed: %s (%d)%s%s", what, sqlite3_errstr(rc), rc, m_handle ? ": " : "",
                   m_handle ? sqlite3_errmsg(m_handle) : "");
}

// Makes the object ready for a new statement, dropping the old one with its bindings and column
// names. True means that it can be bound and run.
bool VZSqlQuery::reset(sqlite3* handle, const char* text)
{
    destroyQueryNow();
    m_handle = handle;
    m_failed = false;
    m_lastResult = 0;
    // Set only when the text is there but the database is not; a missing text is still logged by
    // fail().
    m_withoutDatabase = !handle && text;
    if (!handle || !text)
    {
        fail("prepare without a database or statement text", SQLITE_MISUSE);
        return false;
    }
    int rc = SQLITE_OK;
    for (int attempt = 0;; ++attempt)
    {
        rc = sqlite3_prepare_v2(handle, text, -1, &m_statement, nullptr);
        // SQLITE_OK (0) and SQLITE_ERROR (1), such as a syntax error, are final; any higher code
        // is tried again, up to kRetries attempts in all.
        if (rc <= SQLITE_ERROR || attempt + 1 >= kRetries)
            break;
        if (m_statement)
        {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
        retryPause();
    }
    // SQLite answers SQLITE_OK with no statement for text that is blank or only a comment. That is
    // recorded as SQLITE_MISUSE, so that the failure does not carry a success code.
    if (rc != SQLITE_OK || !m_statement)
    {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(rc == SQLITE_OK ? "prepare (empty statement)" : "prepare", rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        return false;
    }
    // The names are copied because SQLite's pointers last no longer than the statement. A
    // statement that returns no rows has no columns, and the list stays empty.
    int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i)
    {
        const char* name = sqlite3_column_name(m_statement, i);
        m_columns.emplace_back(name ? name : "");
    }
    return true;
}

// The name includes its prefix character, as in ":id". SQLite refuses to bind a statement that has
// been stepped and not reset, so call resetQuery() before binding again after step().
bool VZSqlQuery::bind(const char* name, const std::string& text)
{
    if (!m_statement)
    {
        fail("bind without a statement", SQLITE_MISUSE);
        return false;
    }
    int index = sqlite3_bind_parameter_index(m_statement, name);
    if (index == 0)
    {
        platform::logf("VZSqlQuery: no parameter named %s", name);
        // Sets the same state as fail() but leaves out the connection's message, which would
        // belong to some earlier call.
        m_failed = true;
        m_lastResult = SQLITE_RANGE;
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before the
    // statement runs.
    int rc =
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
    {
        fail("bind", rc);
        return false;
    }
    return true;
}

// Needed to clear a parameter that had a value, since bindings survive a reset.
bool VZSqlQuery::bindNull(const char* name)
{
    if (!m_statement)
    {
        fail("bind without a statement", SQLITE_MISUSE);
        return false;
    }
    int index = sqlite3_bind_parameter_index(m_statement, name);
    if (index == 0)
    {
        platform::logf("VZSqlQuery: no parameter named %s", name);
        m_failed = true;
        m_lastResult = SQLITE_RANGE;
        return false;
    }
    int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK)
    {
        fail("bind", rc);
        return false;
    }
    return true;
}

bool VZSqlQuery::bind(const char* name, const void* bytes, int size)
{
    if (!m_statement)
    {
        fail("bind without a statement", SQLITE_MISUSE);
        return false;
    }
    int index = sqlite3_bind_parameter_index(m_statement, name);
    if (index == 0)
    {
        platform::logf("VZSqlQuery: no parameter named %s", name);
        m_failed = true;
        m_lastResult = SQLITE_RANGE;
        return false;
    }
    // A null pointer given to sqlite3_bind_blob would store NULL; the zero-length blob keeps empty
    // data distinct from NULL, so isNull() answers false for it.
    int rc = (bytes && size > 0) ? sqlite3_bind_blob(m_statement, index, bytes, size, SQLITE_TRANSIENT)
                                 : sqlite3_bind_zeroblob(m_statement, index, 0);
    if (rc != SQLITE_OK)
    {
        fail("bind", rc);
        return false;
    }
    return true;
}

int VZSqlQuery::stepWithRetry()
{
    // Once a row of this result has been read, a reset would start the result again and hand the
    // caller rows it has already had: a busy step there fails instead of being retried.
    const bool midResult = m_lastResult == kRow;
    // Makes at most kRetries attempts with a pause between them, and leaves m_lastResult alone, so
    // that the callers can still see what came before this step.
    int rc = SQLITE_OK;
    for (int attempt = 0;; ++attempt)
    {
        rc = sqlite3_step(m_statement);
        if (!isBusy(rc) || midResult || attempt + 1 >= kRetries)
            break;
        // A busy step must be reset before it is tried again.
        sqlite3_reset(m_statement);
        retryPause();
    }
    return rc;
}

// Returns true only when there is a row to read. The statement then stays open, and the caller
// goes on stepping or resets it.
bool VZSqlQuery::execute()
{
    if (!m_statement)
    {
        fail("execute without a statement", SQLITE_MISUSE);
        return false;
    }
    m_failed = false;
    int rc = stepWithRetry();
    if (rc == SQLITE_ROW)
    {
        m_lastResult = kRow;
        return true;
    }
    if (rc == SQLITE_DONE)
    {
        // A finished statement is reset at once, so it can be bound and run again without
        // resetQuery().
        int resetRc = sqlite3_reset(m_statement);
        if (resetRc != SQLITE_OK)
        {
            fail("reset", resetRc);
            return false;
        }
        m_lastResult = 0;
        return false;
    }
    // Reported before the reset, while the connection's message still belongs to the failed step.
    fail(isBusy(rc) ? "execute (database busy after retries)" : "execute", rc);
    sqlite3_reset(m_statement);
    return false;
}

// Moves to the next row. Unlike execute(), it does not reset at the end, so a loop has to stop at
// the first false: SQLite would start a finished statement over on the next step.
bool VZSqlQuery::step()
{
    if (!m_statement)
    {
        fail("step without a statement", SQLITE_MISUSE);
        return false;
    }
    m_failed = false;
    int rc = stepWithRetry();
    if (rc == SQLITE_ROW)
    {
        m_lastResult = kRow;
        return true;
    }
    if (rc == SQLITE_DONE)
    {
        m_lastResult = kDone;
        return false;
    }
    // Has to be read before fail(), which overwrites m_lastResult with the error code.
    const bool midResult = m_lastResult == kRow;
    fail(!isBusy(rc) ? "step"
         : midResult ? "step (database busy in the middle of a result; not retried)"
                     : "step (database busy after retries)",
         rc);
    sqlite3_reset(m_statement);
    return false;
}

// Gives -1 without a current row, which the getters turn into their default value. The comparison
// is exact and the first of two equal names wins; an AS alias in the statement gives an expression
// a dependable name.
int VZSqlQuery::columnIndex(const char* column) const
{
    if (!m_statement || m_lastResult != kRow || !column)
        return -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == column)
            return static_cast<int>(i);
    platform::logf("VZSqlQuery: no result column named %s", column);
    return -1;
}

int VZSqlQuery::getInt(const char* column) const
{
    int i = columnIndex(column);
    // SQLite keeps the low 32 bits of a larger value, so 4294967297 reads as 1; getInt64() reads
    // it whole.
    return i < 0 ? 0 : sqlite3_column_int(m_statement, i);
}

std::int64_t VZSqlQuery::getInt64(const char* column) const
{
    int i = columnIndex(column);
    return i < 0 ? 0 : sqlite3_column_int64(m_statement, i);
}

double VZSqlQuery::getDouble(const char* column) const
{
    int i = columnIndex(column);
    return i < 0 ? 0.0 : sqlite3_column_double(m_statement, i);
}

bool VZSqlQuery::getBool(const char* column) const
{
    int i = columnIndex(column);
    if (i < 0)
        return false;
    if (sqlite3_column_type(m_statement, i) == SQLITE_TEXT)
        return platform::boolValue(getText(column));
    // The conversion to an integer cuts fractions, so a stored 0.5 is false; NULL reads as 0 and
    // is false too.
    return sqlite3_column_int64(m_statement, i) != 0;
}

std::string VZSqlQuery::getText(const char* column) const
{
    int i = columnIndex(column);
    if (i < 0)
        return {};
    // The text is fetched before its size, because fetching may convert the value and the size has
    // to be that of the converted text. Using the size keeps embedded NULs.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i));
    int size = sqlite3_column_bytes(m_statement, i);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool VZSqlQuery::isNull(const char* column) const
{
    int i = columnIndex(column);
    // Also true when there is no current row or no such column, so true does not prove a stored
    // NULL.
    return i < 0 || sqlite3_column_type(m_statement, i) == SQLITE_NULL;
}

platform::Data VZSqlQuery::getBlob(const char* column) const
{
    int i = columnIndex(column);
    if (i < 0)
        return {};
    const void* bytes = sqlite3_column_blob(m_statement, i);
    int size = sqlite3_column_bytes(m_statement, i);
    return bytes && size > 0 ? platform::Data(bytes, static_cast<std::size_t>(size)) : platform::Data();
}

// Makes the statement ready to run again with its bindings kept. Clearing kRow also lets the next
// step be retried when busy.
void VZSqlQuery::resetQuery()
{
    m_lastResult = 0;
    m_failed = false;
    if (!m_statement)
        return;
    // sqlite3_reset repeats the error of the last step; that step was already reported.
    sqlite3_reset(m_statement);
}

void VZSqlQuery::destroyQueryNow()
{
    if (m_statement)
    {
        // Finalizing repeats the error of the last step, so it is logged only if no failure was
        // recorded before.
        int rc = sqlite3_finalize(m_statement);
        if (rc != SQLITE_OK && !m_failed)
            platform::logf("VZSqlQuery: finalize reported %s (%d)", sqlite3_errstr(rc), rc);
    }
    // Cleared so that a second call, such as the destructor's, does nothing.
    m_statement = nullptr;
    m_columns.clear();
    m_lastResult = 0;
}

namespace vz
{

namespace
{
// Short, because the query's own 20 busy retries come on top of it.
constexpr int kBusyTimeoutMilliseconds = 500;
} // namespace

// The caller owns the returned handle and gives it to closeDatabase(); null means that opening
// failed.
sqlite3* openDatabase(const std::string& path)
{
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK)
    {
        platform::logf("VZSqlQuery: cannot open database %s: %s (%d)", path.c_str(),
                       handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc), rc);
        // SQLite usually provides a handle even when opening fails, and it has to be closed after
        // its message has been read.
        if (handle)
            sqlite3_close_v2(handle);
        return nullptr;
    }
    // This wait happens inside SQLite on each attempt, so a blocked step can take many times this
    // long in stepWithRetry().
    rc = sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
    if (rc != SQLITE_OK)
        platform::logf("VZSqlQuery: busy timeout not set: %s (%d)", sqlite3_errmsg(handle), rc);
    // journal_mode answers the mode in force as a row.
    VZSqlQuery wal(handle, "PRAGMA journal_mode=WAL");
    // Another mode is only logged, and the database is still used.
    if (!wal.step() || wal.getText("journal_mode") != "wal")
        platform::logf("VZSqlQuery: write-ahead logging not in force for %s", path.c_str());
    wal.destroyQueryNow();
    return handle;
}

void closeDatabase(sqlite3* handle)
{
    if (!handle)
        return;
    // With statements still open, sqlite3_close_v2 succeeds and puts off the real closing until
    // the last of them is finalized.
    int rc = sqlite3_close_v2(handle);
    if (rc != SQLITE_OK)
        platform::logf("VZSqlQuery: close failed: %s (%d)", sqlite3_errstr(rc), rc);
}

} // namespace vz
