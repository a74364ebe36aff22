#pragma once
// The few answers of the kit's facade that the screen framework reads (large screen, landscape,
// dashboard bounds, the provider's HTTP service). The facade installs its own at start-up; until then the
// platform's device profile answers (a tablet is a large screen, and a large screen is in landscape mode).

#include "kit/kernel/VZHttpService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Geometry.h"

#include <functional>
#include <string>

class VZNotificationDelegate;
namespace platform
{
class Window;
}

namespace vz::ui
{

struct FacadeAnswers
{
    std::function<bool()> isLargeScreen;
    std::function<bool()> isInLandscapeMode;
    std::function<platform::Rect()> dashboardBounds;
    // The provider's service for paths on the kit's server.
    std::function<VZPointer<VZHttpService>()> createHttpService;
    // For the in-game notices.
    std::function<bool()> isDisabled;
    std::function<bool()> isDashboardHubOpen;
    std::function<platform::Window*()> topApplicationWindow;
    std::function<int()> notificationPosition;
    std::function<int()> dashboardOrientation;
    std::function<VZNotificationDelegate*()> notificationDelegate;
    // The kit's resource bundle (interface files, pictures).
    std::function<platform::Ref<platform::Bundle>()> resourceBundle;
    // The web-UI cache root (tab images named "cache:NAME" are read under it).
    std::function<std::string()> webCacheRootPath;
    std::function<bool()> hasUserApprovedDedir;
};

// Replaces the answers (empty members fall back on the platform's).
void setFacadeAnswers(FacadeAnswers answers);

[[nodiscard]] bool isLargeScreen();
[[nodiscard]] bool isInLandscapeMode();
[[nodiscard]] platform::Rect dashboardBounds();
// Notices: not disabled, the hub closed, the key window, position 1 (the facade's reading before
// start-up), orientation 1, no delegate, unless the facade answers.
[[nodiscard]] bool isDisabled();
[[nodiscard]] bool isDashboardHubOpen();
[[nodiscard]] platform::Window* topApplicationWindow();
[[nodiscard]] int notificationPosition();
[[nodiscard]] int dashboardOrientation();
[[nodiscard]] VZNotificationDelegate* notificationDelegate();
// The facade's resource bundle unless answered.
[[nodiscard]] platform::Ref<platform::Bundle> resourceBundle();
// Empty (no cache images) unless answered.
[[nodiscard]] std::string webCacheRootPath();
// The facade's answer unless answered.
[[nodiscard]] bool hasUserApprovedDedir();
// Empty until the facade (or a test) gives a way to make one.
[[nodiscard]] VZPointer<VZHttpService> createProviderHttpService();

} // namespace vz::ui
