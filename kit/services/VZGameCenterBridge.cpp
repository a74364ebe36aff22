#include "kit/services/VZGameCenterBridge.h"

namespace
{
std::shared_ptr<VZGameCenterBridge>& installed()
{
    static std::shared_ptr<VZGameCenterBridge> bridge = std::make_shared<VZGameCenterBridge>();
    return bridge;
}
} // namespace

void VZGameCenterBridge::setShared(std::shared_ptr<VZGameCenterBridge> bridge)
{
    installed() = bridge ? std::move(bridge) : std::make_shared<VZGameCenterBridge>();
}

std::shared_ptr<VZGameCenterBridge> VZGameCenterBridge::shared()
{
    return installed();
}

void VZSubmitHighScoreToGameCenterOnly::submitToGameCenterOnlyWithScores(
    const std::vector<platform::Ref<VZHighScoreBatchEntry>>& scores)
{
    auto bridge = VZGameCenterBridge::shared();
    for (const auto& entry : scores)
    {
        if (!entry)
            continue;
        auto category = bridge->getGameCenterLeaderboardCategory(entry->leaderboardId);
        if (category)
            bridge->submitScoreToGameCenter(entry->score, *category, [](bool) {});
    }
}
