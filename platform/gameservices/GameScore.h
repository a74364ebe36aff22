#pragma once
// A score on a category-based board: made for a category by the local player (stamped with the
// time it was made), reported to the service, or read back from a leaderboard query.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform
{

class GameScore : public Object
{
public:
    using ErrorHandler = std::function<void(std::optional<Error>)>;

    // For the local player, dated now (wall-clock time of the process clock).
    explicit GameScore(std::string category);
    // A score as a board holds it.
    GameScore(std::string category, std::int64_t value, Date date, std::string playerID, long rank);

    [[nodiscard]] std::string category() const;
    void setCategory(std::string category);
    [[nodiscard]] std::int64_t value() const;
    void setValue(std::int64_t value);
    [[nodiscard]] Date date() const;
    // The value as text ("%lld").
    [[nodiscard]] std::string formattedValue() const;
    [[nodiscard]] std::string playerID() const;
    // Position on the board of the query that read it (from 1); 0 for a score not read from a board.
    [[nodiscard]] long rank() const;

    // Stores the score for the local player; fails without an authenticated player or a category.
    void reportScoreWithCompletionHandler(ErrorHandler handler);

private:
    mutable std::mutex m_mutex;
    std::string m_category;
    std::int64_t m_value = 0;
    Date m_date;
    std::string m_playerID;
    long m_rank = 0;
};

} // namespace platform
