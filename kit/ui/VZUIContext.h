#pragma once
// The few answers of the kit's facade that the screen framework reads (large screen, landscape,
// dashboard bounds). The facade installs its own at start-up; until then the platform's device
// profile answers (a tablet is a large screen, and a large screen is in landscape mode).

#include "platform/foundation/Geometry.h"

#include <functional>

namespace vz::ui
{

struct FacadeAnswers
{
    std::function<bool()> isLargeScreen;
    std::function<bool()> isInLandscapeMode;
    std::function<platform::Rect()> dashboardBounds;
};

// Replaces the answers (empty members fall back on the platform's).
void setFacadeAnswers(FacadeAnswers answers);

[[nodiscard]] bool isLargeScreen();
[[nodiscard]] bool isInLandscapeMode();
[[nodiscard]] platform::Rect dashboardBounds();

} // namespace vz::ui
