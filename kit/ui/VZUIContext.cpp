#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Device.h"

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
