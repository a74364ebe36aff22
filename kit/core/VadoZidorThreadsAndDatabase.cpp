// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The facade's threads (the HTTP and bootstrap threads' run loops) and the offline database
// handles each of them uses: opening the store's file, setting a damaged one aside, closing.

#include "kit/core/VadoZidor.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VZPresenceService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSystem.h"
#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

using platform::logf;

namespace
{

// A run-loop pass with no other limit (the loop also returns when the thread is cancelled).
constexpr double kDistantFuture = 1e9;

bool isDamageCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// Why the open file is not a sound database ("file is not a database", "database disk image is
// malformed", or what the quick check finds), or nothing when it is sound or cannot be read for
// another reason (an I/O error is not damage).
std::optional<std::string> damageOf(sqlite3* db)
{
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::optional<std::string> damage;
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!text || std::string_view(text) != "ok")
            {
                // The check's findings, on the one line that reports them.
                damage = text ? text : "the quick check failed";
                std::replace(damage->begin(), damage->end(), '\n', ' ');
            }
        }
        else if (isDamageCode(sqlite3_extended_errcode(db)))
            damage = sqlite3_errmsg(db);
    }
    else if (isDamageCode(sqlite3_extended_errcode(db)))
        damage = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    return damage;
}

// Moves the damaged file (and its write-ahead log and index) aside, to a name of today's date and
// time beside it; the path moved to, or nothing when it could not be moved.
std::optional<std::string> setAside(const std::string& path)
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string target = path + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(target); ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error)
        return std::nullopt;
    for (const char* suffix : {"-wal", "-shm"})
    {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}

// A file name as an SQLite URI ("file:" and the path, its "%", "?" and "#" escaped).
std::string fileURI(const std::string& path)
{
    std::string uri = "file:";
    for (char c : path)
    {
        if (c == '%' || c == '?' || c == '#')
        {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
        else
        {
            uri += c;
        }
    }
    return uri;
}

// How an open of the store's file went.
struct StoreOpening
{
    sqlite3* db = nullptr;
    bool readOnly = false;
    std::optional<std::string> damage; // the file is there but not a sound database
    std::string failure;               // why it could not be opened for writing (or at all)
};

// The two connections share the file from two threads: a writer waits for the other instead of
// failing at once, and readers do not block the writer. False with why when that cannot be set.
bool setUpConnection(sqlite3* db, std::string& why)
{
    char* error = nullptr;
    int rc = sqlite3_busy_timeout(db, VadoZidor::kOfflineDatabaseBusyTimeoutMs);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// Opens the store's file for reading and writing; where only reading is allowed (a read-only file
// or folder), for reading only, so that the scores it keeps can still be read and sent. A file that
// is not a sound database is not opened (its damage says why). Logs nothing.
StoreOpening openOfflineDatabase(const std::string& path, bool checkDamage)
{
    StoreOpening result;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK && checkDamage)
    {
        result.damage = damageOf(db);
        if (result.damage)
        {
            sqlite3_close(db);
            return result;
        }
    }
    if (rc == SQLITE_OK && !sqlite3_db_readonly(db, "main") && setUpConnection(db, result.failure))
    {
        result.db = db;
        return result;
    }
    if (result.failure.empty())
        result.failure = rc != SQLITE_OK && !db ? sqlite3_errstr(rc)
                         : rc != SQLITE_OK      ? sqlite3_errmsg(db)
                                                : "the file can only be read";
    sqlite3_close(db);
    db = nullptr;
    // Read-only; a store in write-ahead mode in a folder that takes no new files cannot make its
    // shared-memory file, and is read as a file that does not change (nothing can write it there).
    for (const char* mode : {"?mode=ro", "?immutable=1"})
    {
        rc = sqlite3_open_v2((fileURI(path) + mode).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        // A folder at the path opens, but cannot be read: a first read tells.
        if (rc == SQLITE_OK &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        {
            if (checkDamage)
                result.damage = damageOf(db);
            if (result.damage)
                break;
            sqlite3_busy_timeout(db, VadoZidor::kOfflineDatabaseBusyTimeoutMs);
            result.db = db;
            result.readOnly = true;
            return result;
        }
        sqlite3_close(db);
        db = nullptr;
    }
    sqlite3_close(db);
    return result;
}

void closeOfflineDatabase(sqlite3*& db, const char* which)
{
    if (!db)
        return;
    if (sqlite3_close(db) != SQLITE_OK)
    {
        // A statement left unfinalized: close when it goes, rather than leak the connection.
        logf("VadoZidor: the offline database (%s connection) closes late: %s", which, sqlite3_errmsg(db));
        sqlite3_close_v2(db);
    }
    db = nullptr;
}

} // namespace

// --- Threads and database handles.

void VadoZidor::_mainDefault()
{
    platform::Thread* thread = platform::Thread::current();
    while (thread && !thread->isCancelled())
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, kDistantFuture);
}

platform::Ref<platform::Thread> VadoZidor::getHttpThread()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mHttpThread;
}

platform::Ref<platform::Thread> VadoZidor::getBootstrapThread()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    std::lock_guard lock(self->m_mutex);
    return self->mBootstrapThread;
}

void VadoZidor::setupOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return;
    const std::string path = VZTransactionalSaveFile::getSavePathForFile("dedir_offline");
    {
        // The connections of an earlier set-up go first, so that a damaged file can be moved aside.
        std::lock_guard lock(self->m_mutex);
        closeOfflineDatabase(self->mOfflineDatabaseHandle, "main");
        closeOfflineDatabase(self->mBootstrapThreadOfflineDatabaseHandle, "bootstrap");
    }
    StoreOpening opened = openOfflineDatabase(path, true);
    std::optional<std::string> movedTo;
    // Whatever keeps the kit from keeping scores is said once here and told to the game.
    std::optional<std::string> notice;
    if (opened.damage)
    {
        movedTo = setAside(path);
        if (movedTo)
        {
            logf("VadoZidor: the offline database %s was damaged (%s); it was moved to %s and a new one "
                 "was started",
                 path.c_str(), opened.damage->c_str(), movedTo->c_str());
            opened = openOfflineDatabase(path, false);
            notice = movedTo;
        }
        else
        {
            logf("VadoZidor: the offline database %s is damaged (%s) and could not be moved aside; the "
                 "kit runs without it",
                 path.c_str(), opened.damage->c_str());
            notice = std::string();
        }
    }
    if (!opened.db && !notice)
    {
        logf("VadoZidor: the offline database %s cannot be opened (%s); the kit runs without it",
             path.c_str(), opened.failure.c_str());
        notice = std::string();
    }
    else if (opened.readOnly)
    {
        logf("VadoZidor: the offline database %s can only be read (%s); it is opened read-only: the scores "
             "it keeps can still be sent, nothing new is kept",
             path.c_str(), opened.failure.c_str());
        if (!notice)
            notice = std::string();
    }
    sqlite3* main = opened.db;
    sqlite3* boot = nullptr;
    if (main)
    {
        StoreOpening second = openOfflineDatabase(path, false);
        boot = second.db;
        if (!boot)
            logf("VadoZidor: cannot open the offline database (bootstrap connection): %s",
                 second.failure.c_str());
    }
    {
        std::lock_guard lock(self->m_mutex);
        self->mOfflineDatabaseHandle = main;
        self->mBootstrapThreadOfflineDatabaseHandle = boot;
        // A file moved aside stays there for the store to carry over, even across a second set-up.
        if (movedTo)
            self->m_setAsideOfflineDatabase = movedTo;
        if (notice)
            self->m_offlineStoreResetNotice = notice;
    }
    tellOfflineStoreReset();
}

void VadoZidor::tellOfflineStoreReset()
{
    auto self = sharedInstance();
    if (!self)
        return;
    // The store starts with the services, before the game's delegates are set: the notice waits
    // for them.
    std::optional<std::string> movedTo;
    {
        std::lock_guard lock(self->m_mutex);
        if (!self->mDelegatesContainer)
            return;
        movedTo = std::exchange(self->m_offlineStoreResetNotice, std::nullopt);
    }
    if (!movedTo)
        return;
    auto delegate = getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::offlineStoreWasReset))
        delegate->offlineStoreWasReset(*movedTo);
}

std::optional<std::string> VadoZidor::takeSetAsideOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    std::lock_guard lock(self->m_mutex);
    return std::exchange(self->m_setAsideOfflineDatabase, std::nullopt);
}

void VadoZidor::teardownOfflineDatabase()
{
    auto self = sharedInstance();
    if (!self)
        return;
    std::lock_guard lock(self->m_mutex);
    closeOfflineDatabase(self->mOfflineDatabaseHandle, "main");
    closeOfflineDatabase(self->mBootstrapThreadOfflineDatabaseHandle, "bootstrap");
}

sqlite3* VadoZidor::getOfflineDatabaseHandle()
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    std::lock_guard lock(self->m_mutex);
    return self->mOfflineDatabaseHandle;
}

sqlite3* VadoZidor::getBootstrapThreadOfflineDatabaseHandle()
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    std::lock_guard lock(self->m_mutex);
    return self->mBootstrapThreadOfflineDatabaseHandle;
}
