#pragma once
// What the score, profile and challenge pages read of the kit's facade: each answer is the facade's
// own unless a test (or a host) replaces it. Main thread.

#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VZUser.h"
#include "platform/location/Location.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vz::compete
{

struct Answers
{
    std::function<bool()> isOnline;
    // 2 miles, 1 location sharing off, anything else kilometres.
    std::function<std::int64_t()> userDistanceUnit;
    std::function<platform::Ref<platform::Location>()> userLocation;
    std::function<std::string()> lastLoggedInUserId;
    std::function<std::string()> lastLoggedInUserName;
    std::function<std::string()> applicationDisplayName;
    std::function<std::optional<std::string>()> clientApplicationId;
    std::function<platform::Ref<VZGameProfilePageInfo>()> localGameProfileInfo;
    std::function<platform::Ref<VZBragDelegate>()> bragDelegate;
    std::function<platform::Ref<VadoZidorDelegate>()> kitDelegate;
    std::function<platform::Ref<VZChallengeDelegate>()> challengeDelegate;
    std::function<void()> dismissDashboard;
    std::function<unsigned()> unviewedChallengesCount;
    std::function<void(unsigned)> setUnviewedChallengesCount;
    std::function<bool()> isGameServerReachable;
    std::function<bool(const std::string& leaderboardId, int timeScope)> isGameCenterScoreLoaded;
};

// Replaces the answers (empty members fall back on the facade's).
void setAnswers(Answers answers);

[[nodiscard]] bool isOnline();
[[nodiscard]] std::int64_t userDistanceUnit();
[[nodiscard]] platform::Ref<platform::Location> userLocation();
[[nodiscard]] std::string lastLoggedInUserId();
[[nodiscard]] std::string lastLoggedInUserName();
[[nodiscard]] std::string applicationDisplayName();
[[nodiscard]] std::optional<std::string> clientApplicationId();
[[nodiscard]] platform::Ref<VZGameProfilePageInfo> localGameProfileInfo();
[[nodiscard]] platform::Ref<VZBragDelegate> bragDelegate();
[[nodiscard]] platform::Ref<VadoZidorDelegate> kitDelegate();
[[nodiscard]] platform::Ref<VZChallengeDelegate> challengeDelegate();
void dismissDashboard();
[[nodiscard]] unsigned unviewedChallengesCount();
void setUnviewedChallengesCount(unsigned count);
// The reachability singleton's last answer (no network access); false without one.
[[nodiscard]] bool isGameServerReachable();
// Whether the Game Center scores of the board and page time scope are in (true without Game Center).
[[nodiscard]] bool isGameCenterScoreLoaded(const std::string& leaderboardId, int timeScope);

// "miles" for the distance unit 2, else "kms": the service gives distances in miles.
[[nodiscard]] bool distancesInMiles();

// Data that other players wrote (score attachments, challenge data) reaches the game only up to this
// many bytes; the game must still check what it gets.
inline constexpr std::size_t kMaxUntrustedDataLength = 51200;

} // namespace vz::compete
