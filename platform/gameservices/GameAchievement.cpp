/*
 * Holds one achievement's progress and reports it to, or loads it from, the local player's stored
 * record. Both operations pass a work function to GameServices::dispatch; it receives an optional
 * error, does the store work only if there is none, and returns a closure that calls the caller's
 * handler. m_mutex guards an achievement's own fields, while the work functions use copies or
 * newly made objects.
 */
#include "platform/gameservices/GameAchievement.h"

#include "platform/foundation/Clock.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameServices.h"

#include <cmath>

namespace platform
{

GameAchievement::GameAchievement(std::string identifier) : m_identifier(std::move(identifier)) {}

std::string GameAchievement::identifier() const
{
    std::lock_guard lock(m_mutex);
    return m_identifier;
}

double GameAchievement::percentComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_percent;
}

// Takes any number; the range is checked only on reporting, so 150 is held here and then refused
// with InvalidParameter.
void GameAchievement::setPercentComplete(double percent)
{
    std::lock_guard lock(m_mutex);
    m_percent = percent;
}

Date GameAchievement::lastReportedDate() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReported;
}

// Writes to the stored record only: this object's own lastReportedDate() does not change, and the
// new date shows up on achievements loaded later.
void GameAchievement::reportAchievementWithCompletionHandler(ErrorHandler handler)
{
    // Both values are copied now and the work captures no this, so later changes to the
    // achievement, or its destruction, do not affect the report. The explicit this-> is needed
    // because the local variable hides the method.
    const std::string identifier = this->identifier();
    const double percent = percentComplete();
    GameServices::shared().dispatch(
        GameServiceCall::ReportAchievement,
        [identifier, percent, handler = std::move(handler)](std::optional<Error> error)
        {
            auto player = LocalGamePlayer::localPlayer();
            // Each check runs only while error is empty, so the first failure is the one reported,
            // starting with the error passed in.
            if (!error && !player->isAuthenticated())
                error = gameServicesNotAuthenticatedError();
            if (!error && identifier.empty())
                error = gameServicesError(GameServicesErrorCode::InvalidParameter,
                                          "An achievement needs an identifier.");
            // NaN compares false with both bounds, so isfinite is what rejects it. 0 and 100
            // themselves are accepted.
            if (!error && (!std::isfinite(percent) || percent < 0 || percent > 100))
                error = gameServicesError(GameServicesErrorCode::InvalidParameter,
                                          "An achievement's percentage must be from 0 to 100.");
            if (!error)
            {
                auto r = GamePlayerStore::loadOrEmpty(player->playerID());
                const Date now{clock().wallTime()};
                bool found = false;
                for (auto& a : r.achievements)
                    if (a.identifier == identifier)
                    {
                        found = true;
                        // Stored progress only rises: with 60 stored, a report of 40 leaves 60 but
                        // still updates the date.
                        if (percent > a.percentComplete)
                            a.percentComplete = percent;
                        a.lastReportedDate = now;
                    }
                if (!found)
                    r.achievements.push_back({identifier, percent, now});
                // The whole player record is written back, not just the changed entry.
                if (!GamePlayerStore::save(r))
                    error = gameServicesError(GameServicesErrorCode::Unknown,
                                              "The achievement could not be stored.");
            }
            return std::function<void()>(
                [handler, error]
                {
                    // The handler is optional; calling an empty std::function would throw.
                    if (handler)
                        handler(error);
                });
        });
}

void GameAchievement::loadAchievementsWithCompletionHandler(AchievementsHandler handler)
{
    GameServices::shared().dispatch(
        GameServiceCall::LoadAchievements,
        [handler = std::move(handler)](std::optional<Error> error)
        {
            // Stays empty on any error, so the handler then gets an empty list together with the
            // error.
            std::vector<Ref<GameAchievement>> list;
            auto player = LocalGamePlayer::localPlayer();
            if (!error && !player->isAuthenticated())
                error = gameServicesNotAuthenticatedError();
            if (!error)
                for (const auto& a : GamePlayerStore::loadOrEmpty(player->playerID()).achievements)
                {
                    auto ach = make<GameAchievement>(a.identifier);
                    // No other code can reach ach yet, so its fields are written without taking
                    // its m_mutex.
                    ach->m_percent = a.percentComplete;
                    ach->m_lastReported = a.lastReportedDate;
                    list.push_back(std::move(ach));
                }
            return std::function<void()>(
                [handler, list = std::move(list), error]
                {
                    if (handler)
                        handler(list, error);
                });
        });
}

} // namespace platform
