/*
 * Answers a leaderboard query by ranking the scores kept in the player records. A load copies the
 * query fields under the mutex and dispatches a work function, which checks them, builds the full
 * board and picks out the requested page and the local player's row. The work function returns a
 * second function that stores the result in the object, lowers the loading count and then calls
 * the handler. Calling a setter during a load therefore affects the next load, not the running
 * one.
 */
#include "platform/gameservices/GameLeaderboard.h"

#include "platform/foundation/Clock.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameServices.h"

#include <algorithm>

namespace platform
{

int GameLeaderboard::timeScope() const
{
    std::lock_guard lock(m_mutex);
    return m_timeScope;
}

void GameLeaderboard::setTimeScope(int scope)
{
    std::lock_guard lock(m_mutex);
    m_timeScope = scope;
}

int GameLeaderboard::playerScope() const
{
    std::lock_guard lock(m_mutex);
    return m_playerScope;
}

void GameLeaderboard::setPlayerScope(int scope)
{
    std::lock_guard lock(m_mutex);
    m_playerScope = scope;
}

std::string GameLeaderboard::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

void GameLeaderboard::setCategory(std::string category)
{
    std::lock_guard lock(m_mutex);
    m_category = std::move(category);
}

GameLeaderboard::Range GameLeaderboard::range() const
{
    std::lock_guard lock(m_mutex);
    return m_range;
}

void GameLeaderboard::setRange(Range range)
{
    std::lock_guard lock(m_mutex);
    m_range = range;
}

bool GameLeaderboard::isLoading() const
{
    std::lock_guard lock(m_mutex);
    // A count, not a flag, because loads may overlap: with two running, the first to finish lowers
    // it from 2 to 1 and this still answers true.
    return m_loading > 0;
}

std::vector<Ref<GameScore>> GameLeaderboard::scores() const
{
    std::lock_guard lock(m_mutex);
    return m_scores;
}

Ref<GameScore> GameLeaderboard::localPlayerScore() const
{
    std::lock_guard lock(m_mutex);
    return m_localPlayerScore;
}

namespace
{

struct Entry
{
    std::string playerID;
    StoredScore score;
};

// The setters take whatever they are given, so the query is checked here when a load runs. Gives
// the first failed rule, or nothing when the query is acceptable.
std::optional<Error> checkQuery(int timeScope, int playerScope, const std::string& category,
                                GameLeaderboard::Range range)
{
    if (category.empty())
        return gameServicesError(GameServicesErrorCode::InvalidParameter,
                                 "A leaderboard query needs a category.");
    if (timeScope < GameLeaderboard::TimeScopeToday || timeScope > GameLeaderboard::TimeScopeAllTime)
        return gameServicesError(GameServicesErrorCode::InvalidParameter, "Unknown time scope.");
    if (playerScope != GameLeaderboard::PlayerScopeGlobal &&
        playerScope != GameLeaderboard::PlayerScopeFriendsOnly)
        return gameServicesError(GameServicesErrorCode::InvalidParameter, "Unknown player scope.");
    if (range.location < 1 || range.length < 1 || range.length > GameLeaderboard::kMaxRangeLength)
        return gameServicesError(GameServicesErrorCode::InvalidParameter, "The range is outside the board.");
    return std::nullopt;
}

// Every player's best score within the scope, in board order.
std::vector<Entry> board(int timeScope, const std::vector<std::string>& playerIDs,
                         const std::string& category, bool ascending)
{
    const double now = clock().wallTime();
    // The windows roll back from the current moment and do not follow calendar days: with now at
    // 1000000, today starts at 913600 and the week at 395200. A score dated exactly at the start
    // still counts.
    const double since = timeScope == GameLeaderboard::TimeScopeToday  ? now - 24 * 3600.0
                         : timeScope == GameLeaderboard::TimeScopeWeek ? now - 7 * 24 * 3600.0
                                                                       : -1e300;
    auto better = [ascending](const StoredScore& a, const StoredScore& b)
    { return ascending ? a.value < b.value : a.value > b.value; };
    std::vector<Entry> entries;
    for (const auto& id : playerIDs)
    {
        const auto record = GamePlayerStore::load(id);
        if (!record)
            continue;
        std::optional<StoredScore> best;
        for (const auto& s : record->scores)
        {
            if (s.category != category || s.date.secondsSince1970 < since)
                continue;
            // Of equal values the earlier one wins: 50 at time 200 gives way to 50 at time 100.
            if (!best || better(s, *best) ||
                (s.value == best->value && s.date.secondsSince1970 < best->date.secondsSince1970))
                best = s;
        }
        // A player with no score in this category and window gets no entry and so takes up no
        // rank.
        if (best)
            entries.push_back({id, *best});
    }
    // Each id is passed in once, so the final comparison by id leaves no two entries equal.
    // std::sort does not preserve the order of equal elements; without that step the ranks of tied
    // players would not be fixed.
    std::sort(entries.begin(), entries.end(),
              [&](const Entry& a, const Entry& b)
              {
                  if (a.score.value != b.score.value)
                      return better(a.score, b.score);
                  if (a.score.date.secondsSince1970 != b.score.date.secondsSince1970)
                      return a.score.date.secondsSince1970 < b.score.date.secondsSince1970;
                  return a.playerID < b.playerID;
              });
    return entries;
}

} // namespace

void GameLeaderboard::loadScoresWithCompletionHandler(ScoresHandler handler)
{
    int timeScope = 0;
    int playerScope = 0;
    std::string category;
    Range range;
    {
        std::lock_guard lock(m_mutex);
        ++m_loading;
        timeScope = m_timeScope;
        playerScope = m_playerScope;
        category = m_category;
        range = m_range;
    }
    // This reference, held by both functions below, keeps the object alive until the completion
    // has run, even if the caller lets go of it.
    Ref<GameLeaderboard> self(this);
    GameServices::shared().dispatch(
        GameServiceCall::LoadScores,
        [self, timeScope, playerScope, category, range,
         handler = std::move(handler)](std::optional<Error> error)
        {
            auto player = LocalGamePlayer::localPlayer();
            if (!error && !player->isAuthenticated())
                error = gameServicesNotAuthenticatedError();
            if (!error)
                error = checkQuery(timeScope, playerScope, category, range);
            std::vector<Ref<GameScore>> page;
            Ref<GameScore> own;
            if (!error)
            {
                std::vector<std::string> ids;
                if (playerScope == PlayerScopeGlobal)
                    ids = GamePlayerStore::allPlayerIDs();
                else
                {
                    ids = GamePlayerStore::loadOrEmpty(player->playerID()).friends;
                    ids.push_back(player->playerID());
                    // std::unique removes just neighbouring duplicates, hence the sort. A repeated
                    // id would give one player two rows and shift the ranks below.
                    std::sort(ids.begin(), ids.end());
                    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
                }
                const auto entries =
                    board(timeScope, ids, category, GameServices::shared().isAscending(category));
                const std::string me = player->playerID();
                // Walks the whole board, because the local player's row may lie outside the page:
                // location 26 and length 25 give ranks 26 to 50, while a local player at rank 3
                // still sets own.
                for (std::size_t i = 0; i < entries.size(); ++i)
                {
                    const long rank = static_cast<long>(i) + 1;
                    const auto& e = entries[i];
                    auto score = make<GameScore>(category, e.score.value, e.score.date, e.playerID, rank);
                    // Has to come before the push below, which moves score away and would leave
                    // own empty.
                    if (e.playerID == me)
                        own = score;
                    // The sum is evaluated only once location is at most rank, so a very large
                    // location gives an empty page without overflowing.
                    if (rank >= range.location && rank < range.location + range.length)
                        page.push_back(std::move(score));
                }
            }
            return std::function<void()>(
                [self, handler, page = std::move(page), own = std::move(own), error]
                {
                    {
                        std::lock_guard lock(self->m_mutex);
                        // After an error the previous results stay in place, but the count below
                        // must still go down.
                        if (!error)
                        {
                            self->m_scores = page;
                            self->m_localPlayerScore = own;
                        }
                        --self->m_loading;
                    }
                    // Called after the lock is released: std::mutex is not recursive, and a
                    // handler that calls scores() or starts another load locks it again.
                    if (handler)
                        handler(page, error);
                });
        });
}

} // namespace platform
