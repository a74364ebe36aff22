/*
 * Holds one score behind a mutex and reports it to the local player's record. Reporting copies the
 * fields and dispatches a work function that appends the copy, prunes and saves, then returns a
 * second function that calls the handler. Scores made for reporting take their date at
 * construction, while rows read back from a board arrive with date, player and rank filled in.
 */
#include "platform/gameservices/GameScore.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameServices.h"

namespace platform
{

// The date and player id are fixed now, not when the score is reported; the id is empty while
// nobody is signed in.
GameScore::GameScore(std::string category)
    : m_category(std::move(category)), m_date{clock().wallTime()},
      m_playerID(LocalGamePlayer::localPlayer()->playerID())
{
}

GameScore::GameScore(std::string category, std::int64_t value, Date date, std::string playerID, long rank)
    : m_category(std::move(category)), m_value(value), m_date(date), m_playerID(std::move(playerID)),
      m_rank(rank)
{
}

std::string GameScore::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

void GameScore::setCategory(std::string category)
{
    std::lock_guard lock(m_mutex);
    m_category = std::move(category);
}

std::int64_t GameScore::value() const
{
    std::lock_guard lock(m_mutex);
    return m_value;
}

void GameScore::setValue(std::int64_t value)
{
    std::lock_guard lock(m_mutex);
    m_value = value;
}

Date GameScore::date() const
{
    std::lock_guard lock(m_mutex);
    return m_date;
}

std::string GameScore::formattedValue() const
{
    // The cast matches %lld on platforms where std::int64_t is long.
    return format("%lld", static_cast<long long>(value()));
}

std::string GameScore::playerID() const
{
    std::lock_guard lock(m_mutex);
    return m_playerID;
}

long GameScore::rank() const
{
    std::lock_guard lock(m_mutex);
    return m_rank;
}

void GameScore::reportScoreWithCompletionHandler(ErrorHandler handler)
{
    StoredScore stored;
    {
        std::lock_guard lock(m_mutex);
        // The copy fixes what is reported: a setValue() after this call does not change it.
        stored = {m_category, m_value, m_date};
    }
    GameServices::shared().dispatch(
        GameServiceCall::ReportScore,
        [stored, handler = std::move(handler)](std::optional<Error> error)
        {
            auto player = LocalGamePlayer::localPlayer();
            if (!error && !player->isAuthenticated())
                error = gameServicesNotAuthenticatedError();
            if (!error && stored.category.empty())
                error =
                    gameServicesError(GameServicesErrorCode::InvalidParameter, "A score needs a category.");
            if (!error)
            {
                // The score goes to whoever is signed in when this runs, not to m_playerID.
                auto r = GamePlayerStore::loadOrEmpty(player->playerID());
                r.scores.push_back(stored);
                // Pruning follows the append so that the new score can count as the best. One
                // older than a week that is not the best is dropped here, and the report still
                // succeeds.
                GamePlayerStore::pruneScores(r, clock().wallTime(),
                                             [](const std::string& c)
                                             { return GameServices::shared().isAscending(c); });
                if (!GamePlayerStore::save(r))
                    error =
                        gameServicesError(GameServicesErrorCode::Unknown, "The score could not be stored.");
            }
            return std::function<void()>(
                [handler, error]
                {
                    if (handler)
                        handler(error);
                });
        });
}

} // namespace platform
