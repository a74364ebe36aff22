#pragma once
// Shared pieces of the offline store's table owners: the two database handles of the facade, the
// choice of handle by the calling thread, statements kept once per handle, one-shot statements and
// the text forms in which values are bound.

#include "kit/kernel/VZSqlQuery.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace vz::offline
{

// The facade's handles; nullptr when the store is not open.
[[nodiscard]] sqlite3* mainHandle();
[[nodiscard]] sqlite3* bootstrapHandle();
// True on the facade's bootstrap thread.
[[nodiscard]] bool onBootstrapThread();
// The handle of the calling thread.
[[nodiscard]] sqlite3* currentHandle();

// Both handles wait for the other's lock in short steps (at most the facade's busy timeout in all),
// and the main handle's waits are noted, so that a long writer on the bootstrap handle can commit
// and let the main thread through within a frame.
void installBusyHandlers();
// True when the main handle is waiting for a lock now.
[[nodiscard]] bool mainHandleWaiting();
// For a long writer between two of its transactions: returns once the main handle has stopped
// waiting (it took the lock or gave up), or after a short bound.
void letMainHandleThrough();

// Runs a one-shot statement; true when it ran to its end. A failure is logged by the query and
// otherwise ignored, as the store's set-up steps expect.
bool run(sqlite3* handle, const char* sql);

// Whether the store has the table (and, when a column is named, that column), asked without a
// statement, so that a missing one logs nothing.
[[nodiscard]] bool hasTable(sqlite3* handle, const char* table);
[[nodiscard]] bool hasColumn(sqlite3* handle, const char* table, const char* column);
// Runs an "ALTER TABLE ... ADD COLUMN" only when the table exists without that column.
void addColumnIfMissing(sqlite3* handle, const char* table, const char* column, const char* alterSql);

// Copies what can still be read of the pending scores and unlocks of a damaged store file (moved
// aside) into the current store; rows that cannot be read are left behind, and nothing is changed in
// the damaged file.
void carryOverPendingRows(const std::string& damagedPath);

// Ends a write begun with "BEGIN ..." (or, nested, with "SAVEPOINT name"): commits (releases) when
// every step went through, otherwise rolls back. A commit that fails (a full disk, an I/O error)
// rolls back too. True only when the write is in the store.
bool finishWrite(sqlite3* handle, bool wentThrough, const char* savepoint = nullptr);

// A statement prepared on each handle; the member of the calling thread is used.
struct QueryPair
{
    VZSqlQuery main;
    VZSqlQuery bootstrap;

    void prepare(const char* sql);
    [[nodiscard]] VZSqlQuery& current();
    void destroy();
};

// Text forms of bound values: 64-bit scores ("%lld"), counts and times ("%d").
[[nodiscard]] std::string int64Text(std::int64_t value);
// Whole seconds since 1970 of a date, truncated to 32 bits as the store's columns hold them.
[[nodiscard]] std::string secondsText(const platform::Date& date);
// The current wall-clock time in whole seconds, as text.
[[nodiscard]] std::string nowText();
[[nodiscard]] platform::Date now();

// A user id as it is stored: an empty id (no user known yet) is stored as 0, never as NULL, since
// the column does not take NULL.
[[nodiscard]] std::string storedUserId(const std::string& userId);

} // namespace vz::offline
