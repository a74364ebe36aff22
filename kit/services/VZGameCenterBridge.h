#pragma once
// What score submission asks of the phone's own game service: whether the player is logged in to
// it, the category a kit leaderboard maps to, and the submission of a score there. The default
// answers through the kit's Game Center bridge (VadoZidorGameCenter); tests install their own.

#include "kit/services/VZHighScoreBatchEntry.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VZGameCenterBridge
{
public:
    virtual ~VZGameCenterBridge() = default;

    [[nodiscard]] virtual bool isLoggedIntoGameCenter();
    // The category of the kit leaderboard, or none when the game maps none.
    [[nodiscard]] virtual std::optional<std::string>
    getGameCenterLeaderboardCategory(const std::string& leaderboardId);
    virtual void submitScoreToGameCenter(std::int64_t score, const std::string& category,
                                         std::function<void(bool accepted)> handler);

    // Main thread only. Installing none puts the default bridge back.
    static void setShared(std::shared_ptr<VZGameCenterBridge> bridge);
    [[nodiscard]] static std::shared_ptr<VZGameCenterBridge> shared();
};

// Sends a batch to the phone's game service alone (a player who has not approved the kit).
class VZSubmitHighScoreToGameCenterOnly : public platform::Object
{
public:
    void submitToGameCenterOnlyWithScores(const std::vector<platform::Ref<VZHighScoreBatchEntry>>& scores);
};
