#pragma once
// The screen framework's side of the facade's screen subsystem: the names that start-up gives the
// controller loader reach it, its classes are registered when it is made, the request path's
// notices reach the in-game notice dispatcher, and the facade's dashboard calls reach the dashboard.
// Notices may be raised on the kit's HTTP thread; they are handed to the dispatcher on the main
// thread, in the order they were raised (at once when
// raised on the main thread). The host installs it with VadoZidor::setSubsystems before start-up.

#include "kit/core/VZKitSubsystems.h"

class VZKitUIScreens : public vz::KitScreens
{
public:
    // Registers the screen framework's classes with the kit's class registry.
    VZKitUIScreens();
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
    platform::Object* topApplicationWindow() override;
    void transformView(platform::Object& view, int orientation) override;
    void presentTabbedDashboardAfterApproval() override;
    void presentIntroFlowWebNavController(const VZDelegate& approved, const VZDelegate& denied) override;
    bool isShowingErrorScreenInNavController(platform::Object* nav) override;
    void switchToOnlineDashboard() override;
    void switchToOfflineDashboard() override;
    void dismissRootControllerOrItsModal() override;
    bool isShowingFullScreen() override;
    bool isDashboardHubOpen() override;
    void presentUserDedirApprovalModal() override;
    // The account pages' link page (through the dashboard's account-flow hooks; nothing without).
    bool presentLinkSocialNetworks() override;
    bool hasSessionSeenLinkSocialNetworksScreen() override;
    void invalidateSessionSeenLinkSocialNetworksScreen() override;
    // The error pages, pushed on the dashboard's active navigation controller (nothing without one).
    void showErrorMessage(const std::string& message, bool hideBackButton) override;
    void showErrorMessageWithOfflineButton(const std::string& message) override;
    void showServerMaintenanceNotice(const std::string& replyXml) override;
    // A screen by its logical name through the controller loader.
    platform::Ref<platform::Object> loadController(const std::string& name) override;
    void
    launchDashboard(const std::string& tab,
                    const std::optional<std::vector<platform::Ref<platform::Object>>>& controllers) override;
    void showNotice(const std::string& text, int category, int type, bool success) override;
    void showNoticeWithImage(const std::string& text, int category, int type, const std::string& imageName,
                             bool success) override;
    void setDefaultBackgroundNotice(const std::string& text, int category, int type,
                                    const std::string& imageName, bool success) override;
    void showChallengeNotice(const platform::Ref<platform::Object>& challengeToUser) override;
    void showServerNotification(const platform::Ref<platform::Object>& notification) override;
    void showDefaultNotice() override;
    // A loader that is not an OAuth request loader, or a notice that is not a notice, is started
    // by startLoad without a banner.
    void showBackgroundNoticeForLoader(const platform::Ref<platform::Object>& loader,
                                       const platform::Ref<platform::Object>& notice,
                                       const std::function<void()>& startLoad) override;
};
