#include "kit/ui/VZUIContext.h"

#include "kit/core/VadoZidor.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Window.h"

namespace vz::ui
{
namespace
{
FacadeAnswers& answers()
{
    static FacadeAnswers a;
    return a;
}
} // namespace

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
    return isLargeScreen();
}

platform::Rect dashboardBounds()
{
    if (answers().dashboardBounds)
        return answers().dashboardBounds();
    return platform::Screen::mainScreen()->bounds();
}

} // namespace vz::ui

namespace vz::ui
{
VZPointer<VZHttpService> createProviderHttpService()
{
    return answers().createHttpService ? answers().createHttpService() : VZPointer<VZHttpService>{};
}
} // namespace vz::ui

namespace vz::ui
{
bool isDisabled()
{
    return answers().isDisabled && answers().isDisabled();
}

bool isDashboardHubOpen()
{
    return answers().isDashboardHubOpen && answers().isDashboardHubOpen();
}

platform::Window* topApplicationWindow()
{
    return answers().topApplicationWindow ? answers().topApplicationWindow() : platform::Window::keyWindow();
}

int notificationPosition()
{
    return answers().notificationPosition ? answers().notificationPosition() : 1;
}

int dashboardOrientation()
{
    return answers().dashboardOrientation ? answers().dashboardOrientation() : 1;
}

VZNotificationDelegate* notificationDelegate()
{
    return answers().notificationDelegate ? answers().notificationDelegate() : nullptr;
}
platform::Ref<platform::Bundle> resourceBundle()
{
    return answers().resourceBundle ? answers().resourceBundle() : VadoZidor::getResourceBundle();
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
