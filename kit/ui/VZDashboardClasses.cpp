#include "kit/ui/VZDashboardClasses.h"

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZNibLoader.h"

namespace vz::ui
{

void registerDashboardClasses()
{
    VZNibLoader::registerPlatformClasses();
    auto& r = vz::ClassRegistry::shared();
    if (r.named("VZContentFrameView"))
        return;
    r.define<VZBannerFrame>("VZBannerFrame");
    r.define<VZFramedNavigationController>("VZFramedNavigationController");
    r.define<VZContentFrameView>("VZContentFrameView");
}

} // namespace vz::ui
