#pragma once
// The few answers of the kit's facade that the screen framework reads (large screen, landscape,
// dashboard bounds, the provider's HTTP service). The facade installs its own at start-up; until then the
// platform's device profile answers (a tablet is a large screen, and a large screen is in landscape mode).

#include "kit/kernel/VZHttpService.h"
#include "platform/foundation/Geometry.h"

#include <functional>

namespace vz::ui
{

struct FacadeAnswers
{
    std::function<bool()> isLargeScreen;
    std::function<bool()> isInLandscapeMode;
    std::function<platform::Rect()> dashboardBounds;
    // The provider's service for paths on the kit's server.
    std::function<VZPointer<VZHttpService>()> createHttpService;
};

// Replaces the answers (empty members fall back on the platform's).
void setFacadeAnswers(FacadeAnswers answers);

[[nodiscard]] bool isLargeScreen();
[[nodiscard]] bool isInLandscapeMode();
[[nodiscard]] platform::Rect dashboardBounds();
// Empty until the facade (or a test) gives a way to make one.
[[nodiscard]] VZPointer<VZHttpService> createProviderHttpService();

} // namespace vz::ui
