#include "kit/ui/VZKitUIScreens.h"

#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"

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

void VZKitUIScreens::launchDashboardWithDelegate()
{
    VZDashboard::launchKeepingDelegate();
}

void VZKitUIScreens::dismissDashboard()
{
    VZDashboard::dismissDashboard();
}

platform::Object* VZKitUIScreens::getRootController()
{
    return VZDashboard::getRootController();
}

void VZKitUIScreens::shutdownScreens()
{
    VZDashboard::reset();
}

void VZKitUIScreens::switchToOnlineDashboard()
{
    VZDashboard::switchToOnlineDashboard();
}

void VZKitUIScreens::switchToOfflineDashboard()
{
    VZDashboard::switchToOfflineDashboard();
}

void VZKitUIScreens::dismissRootControllerOrItsModal()
{
    VZDashboard::dismissRootControllerOrItsModal();
}

bool VZKitUIScreens::isShowingFullScreen()
{
    return VZDashboard::isShowingFullScreen();
}

bool VZKitUIScreens::isDashboardHubOpen()
{
    return VZDashboard::isDashboardHubOpen();
}

void VZKitUIScreens::presentUserDedirApprovalModal()
{
    VZDashboard::presentUserDedirApprovalModal({}, {});
}

void VZKitUIScreens::launchDashboard(
    const std::string& tab, const std::optional<std::vector<platform::Ref<platform::Object>>>& controllers)
{
    std::vector<VZDashboard::Item> items;
    if (controllers)
        for (const auto& c : *controllers)
            if (auto* vc = dynamic_cast<platform::ViewController*>(c.get()))
                items.emplace_back(platform::Ref<platform::ViewController>(vc));
    VZDashboard::launchKeepingDelegate(tab.empty() ? std::nullopt : std::optional<std::string>(tab), items);
}
