/*
 * Turns player records into property-list files and back, one file per player id. Loading goes
 * from id to path to parsed value to checked record, and a file that fails the checks is treated
 * as absent. Saving runs the reverse way and derives the path from the id inside the record. A
 * record is changed by loading it, editing it and saving it whole, so two such sequences for one
 * player must not overlap.
 */
#include "platform/gameservices/GamePlayerStore.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform
{

namespace
{

constexpr const char* kSuffix = ".plist";
// Must be no shorter than the week window of the leaderboard query, or pruning would drop scores
// that board still needs.
constexpr double kWeek = 7 * 24 * 3600.0;

// The keys and value kinds must match what fromValue() demands: a score value written as a real
// would make the file read as damaged.
Value toValue(const GamePlayerRecord& r)
{
    Array friends;
    for (const auto& f : r.friends)
        friends.emplace_back(f);
    Array scores;
    for (const auto& s : r.scores)
        scores.emplace_back(
            Dictionary{{"category", s.category}, {"value", s.value}, {"date", s.date.secondsSince1970}});
    Array achievements;
    for (const auto& a : r.achievements)
        achievements.emplace_back(Dictionary{{"identifier", a.identifier},
                                             {"percentComplete", a.percentComplete},
                                             {"lastReportedDate", a.lastReportedDate.secondsSince1970}});
    return Dictionary{{"playerID", r.playerID},
                      {"alias", r.alias},
                      {"friends", std::move(friends)},
                      {"scores", std::move(scores)},
                      {"achievements", std::move(achievements)}};
}

// Strict: a record whose fields have the wrong kinds is damaged, not half-read.
std::optional<GamePlayerRecord> fromValue(const Value& v, const std::string& expectedID)
{
    // The id inside must equal the one in the file name, so a file copied to another player's name
    // is rejected.
    if (!v.isDictionary() || !v["playerID"].isString() || v["playerID"].string() != expectedID ||
        !v["alias"].isString() || !v["friends"].isArray() || !v["scores"].isArray() ||
        !v["achievements"].isArray())
        return std::nullopt;
    GamePlayerRecord r;
    r.playerID = expectedID;
    r.alias = v["alias"].string();
    for (const auto& f : v["friends"].array())
    {
        if (!f.isString())
            return std::nullopt;
        r.friends.push_back(f.string());
    }
    for (const auto& s : v["scores"].array())
    {
        // Dates must be finite because a NaN would break the ordering that sorting the board
        // relies on.
        if (!s["category"].isString() || !s["value"].isInteger() || !s["date"].isReal() ||
            !std::isfinite(s["date"].doubleValue()))
            return std::nullopt;
        r.scores.push_back(
            {s["category"].string(), s["value"].integerValue(), Date{s["date"].doubleValue()}});
    }
    for (const auto& a : v["achievements"].array())
    {
        if (!a["identifier"].isString() || !a["percentComplete"].isNumber() ||
            !a["lastReportedDate"].isReal() || !std::isfinite(a["lastReportedDate"].doubleValue()))
            return std::nullopt;
        const double p = a["percentComplete"].doubleValue();
        // Both ends are allowed: 100 passes, while 100.5 rejects the whole record.
        if (!std::isfinite(p) || p < 0 || p > 100)
            return std::nullopt;
        r.achievements.push_back({a["identifier"].string(), p, Date{a["lastReportedDate"].doubleValue()}});
    }
    return r;
}

} // namespace

bool GamePlayerStore::isValidPlayerID(const std::string& id)
{
    // Refusing a leading dot rules out "." and ".." as names; with no slash among the allowed
    // characters, an id cannot point outside the folder.
    if (id.empty() || id.size() > 128 || id[0] == '.')
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c)
                       {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-' || c == '.';
                       });
}

std::string GamePlayerStore::folder()
{
    return FileLocations::libraryDirectory() + "/GameServices";
}

std::string GamePlayerStore::pathForPlayer(const std::string& playerID)
{
    if (!isValidPlayerID(playerID))
        return {};
    return folder() + "/" + playerID + kSuffix;
}

std::optional<GamePlayerRecord> GamePlayerStore::load(const std::string& playerID)
{
    const std::string path = pathForPlayer(playerID);
    if (path.empty() || !FileManager::defaultManager().fileExistsAtPath(path))
        return std::nullopt;
    if (auto v = propertyListFromFile(path))
        if (auto r = fromValue(*v, playerID))
            return r;
    // Renaming keeps the unreadable data from being overwritten by the player's next save. The new
    // name no longer ends in .plist, so allPlayerIDs() skips it.
    const std::string aside = path + ".damaged";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        logf("GameServices: the store of player %s cannot be read; moved aside to %s", playerID.c_str(),
             aside.c_str());
    else
        logf("GameServices: the store of player %s cannot be read (%s)", playerID.c_str(),
             std::strerror(errno));
    return std::nullopt;
}

GamePlayerRecord GamePlayerStore::loadOrEmpty(const std::string& playerID)
{
    if (auto r = load(playerID))
        return *r;
    // Nothing is written here. The id is filled in because save() finds the file by it; for an
    // invalid id save() then returns false.
    GamePlayerRecord r;
    r.playerID = playerID;
    return r;
}

bool GamePlayerStore::save(const GamePlayerRecord& record)
{
    const std::string path = pathForPlayer(record.playerID);
    if (path.empty())
        return false;
    if (!FileManager::defaultManager().createDirectoryAtPath(folder()))
        return false;
    const auto data = dataFromPropertyList(toValue(record), PropertyListFormat::Binary);
    if (!data || !writeFileAtomically(path, *data, 0600))
    {
        logf("GameServices: cannot write the store of player %s", record.playerID.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> GamePlayerStore::allPlayerIDs()
{
    std::vector<std::string> ids;
    const auto names = FileManager::defaultManager().contentsOfDirectoryAtPath(folder());
    if (!names)
        return ids;
    const std::string suffix = kSuffix;
    for (const auto& n : *names)
    {
        // The length test keeps the unsigned subtraction from wrapping and rejects a bare
        // ".plist". For "G1.plist", 8 characters less 6 leaves "G1".
        if (n.size() <= suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string id = n.substr(0, n.size() - suffix.size());
        if (isValidPlayerID(id))
            ids.push_back(std::move(id));
    }
    return ids;
}

// The first pass finds the index of the best score per category, the second copies what is kept in
// its old order. With now at 1000000 the cutoff is 395200; on a descending board, 900 at 100000
// stays as the best, 500 at 200000 goes, and 400 at 900000 stays as recent.
void GamePlayerStore::pruneScores(GamePlayerRecord& record, double now,
                                  const std::function<bool(const std::string&)>& ascending)
{
    std::map<std::string, std::size_t> best;
    for (std::size_t i = 0; i < record.scores.size(); ++i)
    {
        const auto& s = record.scores[i];
        auto it = best.find(s.category);
        if (it == best.end())
        {
            best.emplace(s.category, i);
            continue;
        }
        const auto& b = record.scores[it->second];
        // The comparison is strict, so of equal values the one stored first keeps its place.
        if (ascending(s.category) ? s.value < b.value : s.value > b.value)
            it->second = i;
    }
    std::vector<StoredScore> kept;
    for (std::size_t i = 0; i < record.scores.size(); ++i)
    {
        const auto& s = record.scores[i];
        if (best[s.category] == i || s.date.secondsSince1970 >= now - kWeek)
            kept.push_back(s);
    }
    record.scores = std::move(kept);
}

} // namespace platform
