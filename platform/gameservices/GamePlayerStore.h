#pragma once
// One player's record in the local game-services store: alias, friends, reported scores and
// achievements. Each player is one binary property-list file under the application's
// Library/GameServices/ folder, written atomically (mode 0600). Dates are kept as real seconds
// since 1970, so a score read back has exactly the date it was made with. Used only from the game-services
// thread, so reads and writes of a file never interleave.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

struct StoredScore
{
    std::string category;
    std::int64_t value = 0;
    Date date;
};

struct StoredAchievement
{
    std::string identifier;
    double percentComplete = 0;
    Date lastReportedDate;
};

struct GamePlayerRecord
{
    std::string playerID;
    std::string alias;
    std::vector<std::string> friends;
    std::vector<StoredScore> scores;
    std::vector<StoredAchievement> achievements;
};

class GamePlayerStore
{
public:
    // A player id is a file name here: letters, digits, ":", "_", "-" and "." (not first), at most
    // 128 bytes. Anything else is refused by every operation.
    [[nodiscard]] static bool isValidPlayerID(const std::string& playerID);
    // Library/GameServices under the application's data directory.
    [[nodiscard]] static std::string folder();
    // folder()/<id>.plist; empty for an invalid id.
    [[nodiscard]] static std::string pathForPlayer(const std::string& playerID);

    // None when the player has no file (or the id is invalid). A file that cannot be read as a
    // record is moved aside to "<file>.damaged" with a log line, and reads as absent.
    [[nodiscard]] static std::optional<GamePlayerRecord> load(const std::string& playerID);
    // The record, or an empty one for that id when it has none yet.
    [[nodiscard]] static GamePlayerRecord loadOrEmpty(const std::string& playerID);
    // False (and the file untouched) when the id is invalid or the write fails.
    static bool save(const GamePlayerRecord& record);
    // The ids of every player with a file, sorted.
    [[nodiscard]] static std::vector<std::string> allPlayerIDs();

    // Keeps the record small: per category, scores older than a week are dropped unless they are
    // the best ever (the all-time board needs only that one). ascending(category) tells whether
    // lower values are better on that board.
    static void pruneScores(GamePlayerRecord& record, double nowSince1970,
                            const std::function<bool(const std::string&)>& ascending);
};

} // namespace platform
