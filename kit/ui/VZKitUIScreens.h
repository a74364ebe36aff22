#pragma once
// The screen framework's side of the facade's screen subsystem: the names that start-up gives the
// controller loader reach it, and the facade's dashboard calls reach the dashboard. The host installs it with
// VadoZidor::setSubsystems before start-up.

#include "kit/core/VZKitSubsystems.h"

class VZKitUIScreens : public vz::KitScreens
{
public:
    void setAssetFileSuffix(const std::string& suffix) override;
    void setClassNamePrefix(const std::string& prefix) override;
    void setOverrideAssetFileSuffix(const std::optional<std::string>& suffix) override;
    void setOverrideClassNamePrefix(const std::optional<std::string>& prefix) override;

    // The dashboard (VZDashboard).
    void launchDashboardWithDelegate() override;
    void dismissDashboard() override;
    platform::Object* getRootController() override;
    void shutdownScreens() override;
    void rotateDashboard(int from, int to) override;
    void switchToOnlineDashboard() override;
    void switchToOfflineDashboard() override;
    void dismissRootControllerOrItsModal() override;
    bool isShowingFullScreen() override;
    bool isDashboardHubOpen() override;
    void presentUserDedirApprovalModal() override;
    // The error pages, pushed on the dashboard's active navigation controller (nothing without one).
    void showErrorMessage(const std::string& message, bool hideBackButton) override;
    void showErrorMessageWithOfflineButton(const std::string& message) override;
    void showServerMaintenanceNotice(const std::string& replyXml) override;
    void
    launchDashboard(const std::string& tab,
                    const std::optional<std::vector<platform::Ref<platform::Object>>>& controllers) override;
};
