// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The kit's usage counters, kept in the user defaults and sent with every bootstrap.

#include "kit/core/VadoZidor.h"

#include "kit/kernel/VZSerializer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

namespace
{

platform::Ref<platform::UserDefaults> defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

constexpr const char* kGameSessionsKey = "VadoZidorUserStatNumberOfGameSessions";
constexpr const char* kOnlineGameSessionsKey = "VadoZidorUserStatNumberOfOnlineGameSessions";
constexpr const char* kGameSessionsDurationKey = "VadoZidorUserStatTotalGameSessionsDuration";
constexpr const char* kDashboardLaunchesKey = "VadoZidorUserStatNumberOfDashboardLaunches";
constexpr const char* kDashboardDurationKey = "VadoZidorUserStatTotalDashboardDuration";

// The start of the run and the moment the dashboard appeared, in clock seconds (main thread only).
std::optional<double> appStartedAt;
// Empty while no dashboard is being timed, which is how dashboardClosed recognises a close without
// a launch.
std::optional<double> dashboardLaunchedAt;

// Reading, adding and writing are separate steps without a lock, so calls for the same key must
// not overlap. A key that was never stored counts from 0.
void increment(const char* key, std::int64_t by)
{
    defaults()->setInteger(defaults()->integerForKey(key) + by, key);
}

// Rounds down and is never negative: 12.9 seconds give 12, and a clock that was set back gives 0,
// so a total cannot shrink.
std::int64_t wholeSecondsSince(double start)
{
    const double elapsed = platform::clock().now() - start;
    return elapsed > 0 ? std::int64_t(std::floor(elapsed)) : 0;
}

} // namespace

// Has to run before sessionClosed, which adds no time without a start moment. A dashboard moment
// left from an earlier run is dropped, so its time is not counted in this one.
void VadoZidor::intiailizeUserStats()
{
    appStartedAt = platform::clock().now();
    dashboardLaunchedAt.reset();
}

void VadoZidor::shutdownUserStats()
{
    appStartedAt.reset();
    dashboardLaunchedAt.reset();
}

void VadoZidor::sessionClosed()
{
    if (appStartedAt)
        incrementTotalGameSessionsDurationBy(wholeSecondsSince(*appStartedAt));
    // Flushed even when no time was added, so that the other counters changed during the session
    // are written out as well.
    defaults()->synchronize();
}

void VadoZidor::dashboardLaunched()
{
    // A second launch without a close in between moves the start, and only the time since the
    // later launch is then counted.
    dashboardLaunchedAt = platform::clock().now();
    incrementNumberOfDashboardLaunches();
}

void VadoZidor::dashboardClosed()
{
    if (!dashboardLaunchedAt)
        return;
    incrementTotalDashboardDurationBy(wholeSecondsSince(*dashboardLaunchedAt));
    // Clearing the moment makes a repeated close add nothing.
    dashboardLaunchedAt.reset();
}

// Defines plain access to a stored total. The setter replaces the value, while the increment
// methods below add to it.
#define VZ_COUNTER(getter, setter, key)                                                                      \
    std::int64_t VadoZidor::getter()                                                                         \
    {                                                                                                        \
        return defaults()->integerForKey(key);                                                               \
    }                                                                                                        \
    void VadoZidor::setter(std::int64_t v)                                                                   \
    {                                                                                                        \
        defaults()->setInteger(v, key);                                                                      \
    }
VZ_COUNTER(numberOfGameSessions, setNumberOfGameSessions, kGameSessionsKey)
VZ_COUNTER(numberOfOnlineGameSessions, setNumberOfOnlineGameSessions, kOnlineGameSessionsKey)
VZ_COUNTER(totalGameSessionsDuration, setTotalGameSessionsDuration, kGameSessionsDurationKey)
VZ_COUNTER(numberOfDashboardLaunches, setNumberOfDashboardLaunches, kDashboardLaunchesKey)
VZ_COUNTER(totalDashboardDuration, setTotalDashboardDuration, kDashboardDurationKey)
#undef VZ_COUNTER

void VadoZidor::incrementNumberOfGameSessions()
{
    increment(kGameSessionsKey, 1);
}
void VadoZidor::incrementNumberOfOnlineGameSessions()
{
    increment(kOnlineGameSessionsKey, 1);
}
void VadoZidor::incrementTotalGameSessionsDurationBy(std::int64_t seconds)
{
    increment(kGameSessionsDurationKey, seconds);
}
void VadoZidor::incrementNumberOfDashboardLaunches()
{
    increment(kDashboardLaunchesKey, 1);
}
void VadoZidor::incrementTotalDashboardDurationBy(std::int64_t seconds)
{
    increment(kDashboardDurationKey, seconds);
}

void VadoZidor::_incrementSessionTime()
{
    incrementTotalGameSessionsDurationBy(1);
}

// The counters are only read, not reset, so each bootstrap carries running totals rather than the
// change since the last one. If a bootstrap is lost, the next one still brings the full numbers.
void VadoZidor::getUserStatsParams(VZISerializer& serializer)
{
    // The values are passed to the serializer as decimal text, so 90 seconds go out as the string
    // 90.
    auto text = [](std::int64_t v) { return std::to_string(v); };
    serializer.io("[user_stats]total_dashboard_duration", text(totalDashboardDuration()));
    serializer.io("[user_stats]total_dashboard_launches", text(numberOfDashboardLaunches()));
    serializer.io("[user_stats]total_game_session_duration", text(totalGameSessionsDuration()));
    serializer.io("[user_stats]total_game_sessions", text(numberOfGameSessions()));
    serializer.io("[user_stats]total_online_game_sessions", text(numberOfOnlineGameSessions()));
}
