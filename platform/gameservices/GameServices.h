#pragma once
// The game-services stand-in: the scripted world behind the local player, scores, achievements and
// leaderboards, and the one thread on which every call is answered.
//
// Every call runs on the game-services thread (store reads and writes happen there), then its
// completion is delivered on that thread or posted to the main run loop, as the script says. Tests
// (and a host without a real service) script the world: who signs in, the other players and
// friends, an error for the next call of a kind, a delay per kind of call (in clock time, so a
// VirtualClock decides when the answer comes), and the completion thread.

#include "platform/foundation/Error.h"
#include "platform/foundation/Thread.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform
{

inline constexpr const char* kGameServicesErrorDomain = "GameServicesErrorDomain";

enum class GameServicesErrorCode : long
{
    Unknown = 1,
    Cancelled = 2,
    CommunicationsFailure = 3,
    UserDenied = 4,
    InvalidCredentials = 5,
    NotAuthenticated = 6,
    InvalidPlayer = 8,
    InvalidParameter = 17,
};

[[nodiscard]] Error gameServicesError(GameServicesErrorCode code, const std::string& description);
// What every call that needs a signed-in local player answers without one.
[[nodiscard]] Error gameServicesNotAuthenticatedError();

enum class GameServiceCall
{
    Authenticate,
    LoadFriends,
    LoadPlayers,
    ReportScore,
    ReportAchievement,
    LoadAchievements,
    LoadScores,
};

enum class CompletionThread
{
    // The game-services thread, as the real service answers (not the main thread).
    Other,
    // Posted to the main run loop.
    Main,
};

class GameServices
{
public:
    static GameServices& shared();

    // --- the script ---
    // Authentication succeeds as this player (the player's store file is made or its alias updated).
    void setSignedInPlayer(const std::string& playerID, const std::string& alias);
    // Authentication fails with NotAuthenticated (the default).
    void setSignedOut();
    // Another player of the world, with its own store file.
    void addPlayer(const std::string& playerID, const std::string& alias);
    void setFriends(const std::string& playerID, const std::vector<std::string>& friendIDs);
    // A score of another player (or of the local one), stored as if reported at that date.
    void addStoredScore(const std::string& playerID, const std::string& category, std::int64_t value,
                        double dateSince1970);
    // Lower values are better on this board (default: higher is better).
    void setAscending(const std::string& category, bool ascending);
    [[nodiscard]] bool isAscending(const std::string& category) const;
    // The next call of this kind fails with the error (queued: one error per call).
    void failNextCall(GameServiceCall call, Error error);
    // Every call of this kind answers this many clock seconds after it was made.
    void setDelay(GameServiceCall call, double seconds);
    void setCompletionThread(CompletionThread thread);
    [[nodiscard]] CompletionThread completionThread() const;

    // Forgets the script and signs the local player out; completions still pending are dropped and
    // the game-services thread is stopped and joined (made again by the next call).
    void reset();
    // Blocks until the game-services thread has handled everything posted to it before this call
    // (not the delayed answers still waiting for their time).
    void waitUntilIdle();
    // Every call made since the last reset, in order, with whether it was made on the main thread
    // (for tests that check where calls start).
    struct CallRecord
    {
        GameServiceCall call;
        bool onMainThread;
    };
    [[nodiscard]] std::vector<CallRecord> callLog() const;
    // The game-services thread (for tests that check which thread answers).
    [[nodiscard]] Ref<Thread> serviceThread();

    // --- used by the game-services objects ---
    // Runs work on the game-services thread once the call's delay has passed; work gets the scripted
    // error for this call (if any) and returns the completion, which is delivered on the completion
    // thread unless reset() happened in between.
    void dispatch(GameServiceCall call, std::function<std::function<void()>(std::optional<Error>)> work);
    // The signed-in player of the script, or none when signed out.
    struct SignIn
    {
        std::string playerID;
        std::string alias;
    };
    [[nodiscard]] std::optional<SignIn> scriptedSignIn() const;

private:
    GameServices() = default;
    void onServiceThread(std::function<void()> fn); // waits until done
    Ref<Thread> threadLocked();
    void runDueAnswers(); // on the game-services thread

    mutable std::mutex m_mutex;
    Ref<Thread> m_thread;
    std::uint64_t m_generation = 0;
    std::optional<SignIn> m_signIn;
    std::map<GameServiceCall, std::deque<Error>> m_errors;
    std::map<GameServiceCall, double> m_delays;
    std::set<std::string> m_ascending;
    CompletionThread m_completionThread = CompletionThread::Other;
    std::vector<CallRecord> m_callLog;
    // Answers waiting for their time, by due time; used on the game-services thread only.
    std::multimap<double, std::function<void()>> m_pending;
};

} // namespace platform
