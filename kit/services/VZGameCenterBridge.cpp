/*
 * Passes the bridge's calls on to VadoZidorGameCenter and keeps the one bridge that shared() hands
 * out. The batch sender at the end goes through shared(), so a bridge put in by setShared takes
 * its lookups and submissions too.
 */
#include "kit/services/VZGameCenterBridge.h"

#include "kit/gamecenter/VadoZidorGameCenter.h"

namespace
{
std::shared_ptr<VZGameCenterBridge>& installed()
{
    static std::shared_ptr<VZGameCenterBridge> bridge = std::make_shared<VZGameCenterBridge>();
    return bridge;
}
} // namespace

bool VZGameCenterBridge::isLoggedIntoGameCenter()
{
    return VadoZidorGameCenter::isLoggedIntoGameCenter();
}

std::optional<std::string>
VZGameCenterBridge::getGameCenterLeaderboardCategory(const std::string& leaderboardId)
{
    return VadoZidorGameCenter::getGameCenterLeaderboardCategory(leaderboardId);
}

void VZGameCenterBridge::submitScoreToGameCenter(std::int64_t score, const std::string& category,
                                                 std::function<void(bool accepted)> handler)
{
    (void)VadoZidorGameCenter::submitScoreToGameCenter(
        score, category,
        [handler = std::move(handler)](std::optional<platform::Error> error)
        {
            // The handler may be empty; otherwise it hears true exactly when no error came back.
            if (handler)
                handler(!error);
        });
}

void VZGameCenterBridge::setShared(std::shared_ptr<VZGameCenterBridge> bridge)
{
    // A null argument is swapped for a fresh default, so callers of shared() need no null check.
    installed() = bridge ? std::move(bridge) : std::make_shared<VZGameCenterBridge>();
}

std::shared_ptr<VZGameCenterBridge> VZGameCenterBridge::shared()
{
    return installed();
}

void VZSubmitHighScoreToGameCenterOnly::submitToGameCenterOnlyWithScores(
    const std::vector<platform::Ref<VZHighScoreBatchEntry>>& scores)
{
    // This copy of the pointer keeps the bridge alive through the loop, even if setShared replaces
    // it meanwhile.
    auto bridge = VZGameCenterBridge::shared();
    for (const auto& entry : scores)
    {
        if (!entry)
            continue;
        auto category = bridge->getGameCenterLeaderboardCategory(entry->leaderboardId);
        // A board without a category is skipped, and the answers are dropped: this sender reports
        // no outcome.
        if (category)
            bridge->submitScoreToGameCenter(entry->score, *category, [](bool) {});
    }
}
