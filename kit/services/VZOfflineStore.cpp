#include "kit/services/VZOfflineStore.h"

#include "kit/core/VadoZidor.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Thread.h"

#include <cinttypes>
#include <cstdio>

namespace vz::offline
{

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
