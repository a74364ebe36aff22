#pragma once
// An achievement of the local player: identifier and percentage complete, reported to the service
// (which keeps the highest percentage reported) and loaded back.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class GameAchievement : public Object
{
public:
    using ErrorHandler = std::function<void(std::optional<Error>)>;
    using AchievementsHandler = std::function<void(std::vector<Ref<GameAchievement>>, std::optional<Error>)>;

    explicit GameAchievement(std::string identifier);

    [[nodiscard]] std::string identifier() const;
    [[nodiscard]] double percentComplete() const;
    void setPercentComplete(double percent);
    [[nodiscard]] bool isCompleted() const { return percentComplete() >= 100; }
    // When the service last stored a report of it (achievements read back); the 1970 origin before.
    [[nodiscard]] Date lastReportedDate() const;

    // Fails without an authenticated player, without an identifier, or for a percentage that is not
    // a number from 0 to 100. A lower percentage than the one stored succeeds and keeps the stored one.
    void reportAchievementWithCompletionHandler(ErrorHandler handler);
    // The local player's achievements as stored.
    static void loadAchievementsWithCompletionHandler(AchievementsHandler handler);

private:
    mutable std::mutex m_mutex;
    std::string m_identifier;
    double m_percent = 0;
    Date m_lastReported;
};

} // namespace platform
