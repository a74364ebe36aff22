#include "kit/ui/VZKitUIScreens.h"

#include "kit/ui/VZCommonTableCells.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZTableSimpleControllers.h"

VZKitUIScreens::VZKitUIScreens()
{
    vz::ui::registerTableClasses();
    vz::ui::registerCommonTableCells();
}

void VZKitUIScreens::setAssetFileSuffix(const std::string& suffix)
{
    VZControllerLoader::setAssetFileSuffix(suffix);
}

void VZKitUIScreens::setClassNamePrefix(const std::string& prefix)
{
    VZControllerLoader::setClassNamePrefix(prefix);
}

void VZKitUIScreens::setOverrideAssetFileSuffix(const std::optional<std::string>& suffix)
{
    VZControllerLoader::setOverrideAssetFileSuffix(suffix);
}

void VZKitUIScreens::setOverrideClassNamePrefix(const std::optional<std::string>& prefix)
{
    VZControllerLoader::setOverrideClassNamePrefix(prefix);
}
