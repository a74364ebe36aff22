#pragma once
// The few answers of the kit's facade that the screen framework reads (large screen, landscape,
// dashboard bounds, the provider's HTTP service, and what the notices ask). Each is the facade's
// own reading unless a test (or a host) replaces it; where the facade has no such answer yet the
// platform's device profile answers (a tablet is a large screen, and a large screen is in landscape
// mode). The dashboard bounds are the dashboard's own (the frame every kit page is laid out in: the
// screen on a phone, a 640 x 480 frame on a large screen).

#include "kit/kernel/VZHttpService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Geometry.h"

#include <functional>
#include <string>

#include "kit/core/VZDelegatesContainer.h"

class VZProvider;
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
    std::function<platform::Ref<VZNotificationDelegate>()> notificationDelegate;
    // The kit's resource bundle (interface files, pictures).
    std::function<platform::Ref<platform::Bundle>()> resourceBundle;
    // The web-UI cache root (tab images named "cache:NAME" are read under it).
    std::function<std::string()> webCacheRootPath;
    std::function<bool()> hasUserApprovedDedir;
    // The provider that signs the kit's page requests.
    std::function<platform::Ref<VZProvider>()> provider;
};

// Replaces the answers (empty members fall back on the platform's).
void setFacadeAnswers(FacadeAnswers answers);

[[nodiscard]] bool isLargeScreen();
[[nodiscard]] bool isInLandscapeMode();
[[nodiscard]] platform::Rect dashboardBounds();
// Notices: the facade's user option "disabled", the screens' dashboard-hub state, the key window,
// the facade's notice position and dashboard orientation (1 and 1 before start-up) and the
// notification delegate the game handed to start-up.
[[nodiscard]] bool isDisabled();
[[nodiscard]] bool isDashboardHubOpen();
[[nodiscard]] platform::Window* topApplicationWindow();
[[nodiscard]] int notificationPosition();
[[nodiscard]] int dashboardOrientation();
[[nodiscard]] platform::Ref<VZNotificationDelegate> notificationDelegate();
// The facade's resource bundle unless answered.
[[nodiscard]] platform::Ref<platform::Bundle> resourceBundle();
// Empty (no cache images) unless answered.
[[nodiscard]] std::string webCacheRootPath();
// The facade's answer unless answered.
[[nodiscard]] bool hasUserApprovedDedir();
// The facade's provider unless answered; empty before start-up.
[[nodiscard]] platform::Ref<VZProvider> provider();
// Empty until the facade (or a test) gives a way to make one.
[[nodiscard]] VZPointer<VZHttpService> createProviderHttpService();

} // namespace vz::ui
