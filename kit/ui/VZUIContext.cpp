/*
 * Answers the screen framework's questions about its surroundings: screen kind, dashboard,
 * notices, resources and provider. Each getter first looks for a replacement function in one
 * shared set and calls it; without one it asks the facade, the dashboard or the platform, or
 * returns an empty value where there is nothing to ask. The set is read anew on every call and no
 * answer is kept, so a replacement takes effect at the next question.
 */
#include "kit/ui/VZUIContext.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/ui/VZDashboard.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Window.h"

namespace vz::ui
{
namespace
{
// Built on first use, so a getter called during static initialisation still finds a constructed
// set.
FacadeAnswers& answers()
{
    static FacadeAnswers a;
    return a;
}
} // namespace

// Swaps the set as a whole: a function left empty here goes back to its fallback even if the
// previous set had it. Passing a default FacadeAnswers therefore undoes all replacements.
void setFacadeAnswers(FacadeAnswers a)
{
    answers() = std::move(a);
}

bool isLargeScreen()
{
    if (answers().isLargeScreen)
        return answers().isLargeScreen();
    return platform::userInterfaceIdiom() == platform::UserInterfaceIdiom::Pad;
}

bool isInLandscapeMode()
{
    if (answers().isInLandscapeMode)
        return answers().isInLandscapeMode();
    // Goes through the getter above, so replacing isLargeScreen alone changes this answer as well.
    return isLargeScreen();
}

platform::Rect dashboardBounds()
{
    if (answers().dashboardBounds)
        return answers().dashboardBounds();
    return VZDashboard::getDashboardBounds();
}

} // namespace vz::ui

namespace vz::ui
{
VZPointer<VZHttpService> createProviderHttpService()
{
    // There is no fallback service, so callers must be ready for an empty pointer.
    return answers().createHttpService ? answers().createHttpService() : VZPointer<VZHttpService>{};
}
} // namespace vz::ui

namespace vz::ui
{
bool isDisabled()
{
    return answers().isDisabled ? answers().isDisabled() : VadoZidor::isDisabled();
}

bool isDashboardHubOpen()
{
    if (answers().isDashboardHubOpen)
        return answers().isDashboardHubOpen();
    return VadoZidor::subsystems().screens->isDashboardHubOpen();
}

platform::Window* topApplicationWindow()
{
    return answers().topApplicationWindow ? answers().topApplicationWindow() : platform::Window::keyWindow();
}

int notificationPosition()
{
    return answers().notificationPosition ? answers().notificationPosition()
                                          : VadoZidor::notificationPosition();
}

int dashboardOrientation()
{
    return answers().dashboardOrientation ? answers().dashboardOrientation()
                                          : VadoZidor::dashboardOrientation();
}

platform::Ref<VZNotificationDelegate> notificationDelegate()
{
    return answers().notificationDelegate ? answers().notificationDelegate()
                                          : VadoZidor::getNotificationDelegate();
}
platform::Ref<platform::Bundle> resourceBundle()
{
    return answers().resourceBundle ? answers().resourceBundle() : VadoZidor::getResourceBundle();
}

platform::Ref<VZProvider> provider()
{
    return answers().provider ? answers().provider() : VZProvider::shared();
}

} // namespace vz::ui

namespace vz::ui
{
std::string webCacheRootPath()
{
    return answers().webCacheRootPath ? answers().webCacheRootPath() : std::string();
}

bool hasUserApprovedDedir()
{
    return answers().hasUserApprovedDedir ? answers().hasUserApprovedDedir()
                                          : VadoZidor::hasUserApprovedDedir();
}
} // namespace vz::ui
