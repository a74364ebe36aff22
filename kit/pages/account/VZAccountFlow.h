#pragma once
// The set-up flow's entry points and its first pages: the approval page ("UserDedirApproval"), the
// bootstrap screen ("DoBootstrap") that looks up the device's accounts and branches on their number,
// and the Game Center page ("GameCenterIntegration") that closes the flow. The entry points are the
// facade's approval request, its confirm-account modal and the player's answer to the approval;
// they present the pages in an intro container. Main thread.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <functional>

namespace vz::account
{

// A callback target that runs a function (for delegates the flow makes itself).
class VZFlowAction : public platform::Object, public VZCallbackable
{
public:
    [[nodiscard]] static VZDelegate delegate(std::function<void()> action);
    bool canReceiveCallbacksNow() override { return true; }
    void run();

private:
    std::function<void()> m_action;
};

// Nothing while an intro container is up; the approved delegate at once for a player who approved;
// else the approval page with both delegates in a new intro container, presented over the open
// dashboard or as the root controller's modal.
void presentUserDedirApprovalModal(const VZDelegate& approved, const VZDelegate& denied);
// "DoBootstrap" with the completion delegate: in a new intro container (presented) unless the
// dashboard shows full screen and useModalInDashboard is false, then pushed on the active
// navigation controller.
void presentConfirmAccountModal(const VZDelegate& completion, bool useModalInDashboard);
// YES stores the approval and shows the bootstrap screen; NO starts Game Center, stores the
// refusal and invokes the delegate.
void userDidApproveDedir(bool approved, const VZDelegate& accountSetupComplete);
// The dashboard's hooks for these entry points (the screen framework calls them by name).
void installAccountFlow();

// Pushes (animated) "DeadEndError" with the message on nav, unless an error page is on top.
void pushDeadEnd(platform::NavigationController* nav, const std::string& message);

} // namespace vz::account

class VZUserDedirApprovalController : public VZViewController, public VZCallbackable
{
public:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }

    void setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied);
    void clickedUseDedir();
    void clickedDontUseDedir();
    void dismiss();

    platform::Ref<platform::Label> appNameLabel;
    platform::Ref<platform::Button> useButton;
    platform::Ref<platform::Button> dontUseButton;

private:
    VZDelegate mApprovedDelegate;
    VZDelegate mDeniedDelegate;
};

class VZDoBootstrapController : public VZViewController, public VZCallbackable
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }

    void setCompleteDelegate(const VZDelegate& complete) { mCompleteDelegate = complete; }
    void dismiss();
    void _findUsersSucceeded(platform::Ref<VZPaginatedSeries> users);
    void _findUsersFailed();
    void _bootstrapSucceded();
    void _bootstrapFailed();
    void _showMessageAndHideLoading(const std::string& message);
    void _skip();

    static constexpr const char* kOfflineMessage =
        "You're offline! VadoZidor needs to connect to the internet one time to look up or create your "
        "account. Please connect to the internet and restart this application to enable VadoZidor.";
    static constexpr const char* kFailedMessage =
        "VadoZidor failed to initialize. Restarting this application while connected to the internet, or "
        "reinstalling it, may fix this error. If it does not, please write to VadoZidor support by e-mail.";

    static constexpr const char* kBackToTheGame = "Back to the Game";

    platform::Ref<platform::Label> titleLabel;
    platform::Ref<platform::Label> messageLabel;
    platform::Ref<platform::ActivityIndicatorView> activityIndicator;
    platform::Ref<platform::Button> backButton;

private:
    VZDelegate mCompleteDelegate;
};

// The dashboard page that turns the kit on for a player who refused it.
class VZEnableVadoZidorInDashboardController : public VZViewController, public VZCallbackable
{
public:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }
    void clickedEnableVadoZidor();
    void clickedLeaderboards();
    void _switchToOnlineMode();
    void _stayInOfflineMode();

    platform::Ref<platform::Label> appNameLabel;
    platform::Ref<platform::Button> enableVadoZidorButton;
    platform::Ref<platform::Button> leaderboardsButton;
};

class VZGameCenterIntegrationController : public VZViewController
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void onContinue();

    platform::Ref<platform::Label> nowPlayingLabel;
};
