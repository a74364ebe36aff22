#pragma once
// A query of one category-based board: time scope, player scope, category and a range of ranks.
// Each player appears once, with the best score reported within the time scope; ranks count from 1
// in board order (higher values first, unless the board is ascending; equal values by the earlier
// date, then by player id).

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/gameservices/GameScore.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class GameLeaderboard : public Object
{
public:
    enum TimeScope : int
    {
        TimeScopeToday = 0,
        TimeScopeWeek = 1,
        TimeScopeAllTime = 2,
    };
    enum PlayerScope : int
    {
        PlayerScopeGlobal = 0,
        PlayerScopeFriendsOnly = 1,
    };
    // Ranks location … location + length - 1.
    struct Range
    {
        long location = 1;
        long length = 25;
    };
    static constexpr long kMaxRangeLength = 100;
    using ScoresHandler = std::function<void(std::vector<Ref<GameScore>>, std::optional<Error>)>;

    GameLeaderboard() = default;

    [[nodiscard]] int timeScope() const;
    void setTimeScope(int scope);
    [[nodiscard]] int playerScope() const;
    void setPlayerScope(int scope);
    [[nodiscard]] std::string category() const;
    void setCategory(std::string category);
    [[nodiscard]] Range range() const;
    void setRange(Range range);

    // True from loadScores… until its completion is delivered.
    [[nodiscard]] bool isLoading() const;
    // The scores of the last load that answered without error.
    [[nodiscard]] std::vector<Ref<GameScore>> scores() const;
    // The local player's own entry on the board of the last load (none when not on it).
    [[nodiscard]] Ref<GameScore> localPlayerScore() const;

    // Fails without an authenticated player, a category, a scope from the lists above or a range
    // with location from 1 and length from 1 to kMaxRangeLength.
    void loadScoresWithCompletionHandler(ScoresHandler handler);

private:
    mutable std::mutex m_mutex;
    int m_timeScope = TimeScopeAllTime;
    int m_playerScope = PlayerScopeGlobal;
    std::string m_category;
    Range m_range;
    int m_loading = 0;
    std::vector<Ref<GameScore>> m_scores;
    Ref<GameScore> m_localPlayerScore;
};

} // namespace platform
