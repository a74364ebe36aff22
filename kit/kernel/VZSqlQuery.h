#pragma once
// A prepared SQLite statement owned by value. Values enter only through named bindings (":name"):
// no SQL text is ever built from values. Every SQLite call is checked; failures are logged and kept
// as the last result, never raised. A busy database is retried 20 times, 0.1 s apart, and then
// reported as a failure.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class VZSqlQuery
{
public:
    static constexpr int kRetries = 20;
    static constexpr double kRetryInterval = 0.1;

    // How many times, in this process, a statement waited out a busy database to try again.
    [[nodiscard]] static std::uint64_t busyRetries();

    VZSqlQuery() = default;
    // A one-shot statement: the same as reset(handle, text).
    VZSqlQuery(sqlite3* handle, const char* text);
    ~VZSqlQuery();
    VZSqlQuery(const VZSqlQuery&) = delete;
    VZSqlQuery& operator=(const VZSqlQuery&) = delete;
    VZSqlQuery(VZSqlQuery&& other) noexcept;
    VZSqlQuery& operator=(VZSqlQuery&& other) noexcept;

    // Destroys any previous statement, then prepares text on handle (retrying while the result is
    // above SQLITE_ERROR) and records the result columns. False when it could not be prepared. A
    // null handle (a store that is not open) fails this and every later call without a log line.
    bool reset(sqlite3* handle, const char* text);

    // Binds a named parameter (":name"); the value is copied. False (and logged) when the statement
    // is missing, the name unknown or SQLite refuses.
    bool bind(const char* name, const std::string& text);
    bool bind(const char* name, const void* bytes, int size);
    // Binds SQL NULL, so that a statement kept for reuse does not carry an earlier value.
    bool bindNull(const char* name);

    // Steps the statement (busy: retried). On done it resets at once and the kept result is 0; true
    // when a row is available (kept result 100).
    bool execute();
    // Advances to the next row; true when one is available. At the end the kept result is 101.
    bool step();
    // The last step gave no row (done, reset, or failed).
    [[nodiscard]] bool hasReachedEnd() const { return m_lastResult != kRow; }
    // The kept result: 0 after a reset or a finished execute, 100 with a row, 101 at the end of a
    // stepped result, else the SQLite error code of the failing call.
    [[nodiscard]] int lastResult() const { return m_lastResult; }
    // The last call failed (prepare, bind or step).
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool isPrepared() const { return m_statement != nullptr; }

    // Columns of the current row, by result column name. Unknown names and missing rows read 0 / "".
    [[nodiscard]] int getInt(const char* column) const;
    [[nodiscard]] std::int64_t getInt64(const char* column) const;
    [[nodiscard]] double getDouble(const char* column) const;
    [[nodiscard]] bool getBool(const char* column) const;
    [[nodiscard]] std::string getText(const char* column) const;
    [[nodiscard]] bool isNull(const char* column) const;
    [[nodiscard]] platform::Data getBlob(const char* column) const;

    // Resets the statement for another run, keeping its bindings; clears the kept result.
    void resetQuery();
    // Finalises the statement now.
    void destroyQueryNow();

private:
    static constexpr int kRow = 100;
    static constexpr int kDone = 101;
    int columnIndex(const char* column) const;
    int stepWithRetry();
    void fail(const char* what, int rc);

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<std::string> m_columns;
    int m_lastResult = 0;
    bool m_failed = false;
    bool m_withoutDatabase = false; // prepared for a store that is not open
};

namespace vz
{

// Opens (creating) a database file for one side of the offline store: a busy timeout so that two
// connections wait for each other instead of failing at once, and write-ahead logging so that a
// reader never blocks the writer. nullptr (logged) when it cannot be opened.
[[nodiscard]] sqlite3* openDatabase(const std::string& path);
void closeDatabase(sqlite3* handle);

} // namespace vz
