#pragma once
// The kit's bridge to the game services: the facade's Game Center operations, and the one bridge
// object that authenticates the local player and keeps friends, achievements and the last board
// queries per time scope. Kit ids map to Game Center ids through the main bundle's "VZGameCenter"
// plist ("Leaderboards": kit leaderboard id to category, "Achievements": kit achievement id to
// identifier).
//
// Every answer of the game services is posted to the main run loop before it touches the bridge or
// reaches a caller's handler, so the bridge and the callers' state are used on the main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/gameservices/GameLeaderboard.h"
#include "platform/gameservices/GameScore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* VZNSNotificationGameCenterScoresLoaded =
    "VZNSNotificationGameCenterScoresLoaded";
inline constexpr const char* VZNSNotificationGameCenterFriendsLoaded =
    "VZNSNotificationGameCenterFriendsLoaded";

// What the bridge asks of the rest of the kit. The default answers through the facade; tests put
// in their own.
class VZGameCenterHost
{
public:
    virtual ~VZGameCenterHost() = default;
    [[nodiscard]] virtual bool isUsingGameCenter();
    [[nodiscard]] virtual bool isSuccessfullyBootstrapped();
    virtual void loginShowNotifications();
    virtual void loginGameCenterCheck();
    // Tells the game's delegate, when it answers userLoggedInToGameCenter.
    virtual void userLoggedInToGameCenter();
    // The device profile's system version.
    [[nodiscard]] virtual std::string systemVersion();
    // The main bundle's "VZGameCenter" of type "plist", when there is one.
    [[nodiscard]] virtual std::optional<std::string> mappingFilePath();
};

class VadoZidorGameCenter : public platform::Object
{
public:
    using ErrorHandler = std::function<void(std::optional<platform::Error>)>;
    using NameHandler = std::function<void(std::optional<std::string>, std::optional<platform::Error>)>;

    // --- The facade's operations (main thread).
    // Makes the bridge when the kit uses Game Center and there is none; otherwise runs the facade's
    // login check at once.
    static void initializeGameCenter();
    static void releaseGameCenter();
    [[nodiscard]] static bool isUsingGameCenter();
    [[nodiscard]] static bool isLoggedIntoGameCenter();
    [[nodiscard]] static std::optional<std::string>
    getGameCenterLeaderboardCategory(const std::string& leaderboardId);
    [[nodiscard]] static std::optional<std::string>
    getGameCenterAchievementId(const std::string& achievementId);
    // Returns the date stamped on the new score (none without a bridge, when nothing is sent and the
    // handler is called at once with an error).
    static std::optional<platform::Date>
    submitScoreToGameCenter(std::int64_t score, const std::string& category, ErrorHandler handler);
    static void submitAchievementToGameCenter(const std::string& identifier, double percentComplete,
                                              ErrorHandler handler);
    static void loadGameCenterPlayerName(const std::string& playerId, NameHandler handler);
    static void loadGameCenterScores(const std::string& leaderboardId);
    [[nodiscard]] static std::vector<platform::Ref<platform::GameScore>> getGameCenterScores(int timeScope);
    [[nodiscard]] static bool isGameCenterScoreLoadedForLeaderboardId(const std::string& leaderboardId,
                                                                      int timeScope);
    [[nodiscard]] static std::optional<std::vector<std::string>> getGameCenterFriends();

    // The process-wide bridge, or empty.
    [[nodiscard]] static platform::Ref<VadoZidorGameCenter> sharedGameCenter();
    // The host used by bridges made from now on (nullptr: the facade).
    static void setHost(std::shared_ptr<VZGameCenterHost> host);

    // --- The bridge.
    explicit VadoZidorGameCenter(std::shared_ptr<VZGameCenterHost> host);
    ~VadoZidorGameCenter() override;
    // Reads the mapping file, decides the report path and starts authenticating the local player.
    [[nodiscard]] bool init();
    void gameCenterLogin();
    [[nodiscard]] bool playerValidated() const;
    void finishLoading();
    void loadFriends();
    void loadAchievements();
    void loadAllScoresForVZLeaderboardId(const std::string& leaderboardId);
    void loadScores(const std::string& category, int timeScope);

    [[nodiscard]] const platform::Dictionary& mappings() const { return m_mappings; }
    [[nodiscard]] const std::optional<std::vector<std::string>>& friends() const { return m_friends; }
    [[nodiscard]] bool friendsValid() const { return m_friendsValid; }
    [[nodiscard]] const std::string& currentCategory() const { return m_currentCategory; }
    [[nodiscard]] const std::string& currentLeaderboardId() const { return m_currentLeaderboardId; }
    [[nodiscard]] const std::map<std::string, double>& achievements() const { return m_achievements; }
    [[nodiscard]] const std::map<int, platform::Ref<platform::GameLeaderboard>>&
    leaderboardsPerTimeScope() const
    {
        return m_leaderboardsPerTimeScope;
    }
    [[nodiscard]] bool useCustomAsyncSubmission() const { return m_useCustomAsyncSubmission; }
    [[nodiscard]] VZGameCenterHost& host() { return *m_host; }

private:
    // Runs fn on the main thread later, if this bridge is still the one in use then.
    void onMainIfCurrent(std::function<void(VadoZidorGameCenter&)> fn);
    [[nodiscard]] std::optional<std::string> lookup(const char* map, const std::string& id) const;

    std::shared_ptr<VZGameCenterHost> m_host;
    platform::Dictionary m_mappings;
    std::optional<std::vector<std::string>> m_friends;
    std::map<int, platform::Ref<platform::GameLeaderboard>> m_leaderboardsPerTimeScope;
    std::string m_currentCategory;
    std::string m_currentLeaderboardId;
    std::map<std::string, double> m_achievements;
    bool m_friendsValid = false;
    bool m_useCustomAsyncSubmission = false;
};
