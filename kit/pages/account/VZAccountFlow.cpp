/*
 * Takes the player from approving the kit to a signed-in account and reports back through a
 * completion delegate. Approval leads to userDidApproveDedir, which on consent shows the bootstrap
 * page; that page looks up the device's users, signs in and pushes a new-account or
 * existing-account page. The delegate is handed from page to page, so the page that ends the flow
 * can call it. installAccountFlow gives the dashboard its entry points as hooks. The approval and
 * bootstrap pages switch the kit's error screens off when they appear, and a path that leaves them
 * has to switch them on again.
 */
#include "kit/pages/account/VZAccountFlow.h"

#include "kit/pages/account/VZAccountPageViews.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/pages/account/VZAccountSetup.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZSelectUserWidget.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"

#include <algorithm>

using platform::Label;
using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace vz::account
{

VZDelegate VZFlowAction::delegate(std::function<void()> action)
{
    auto target = platform::make<VZFlowAction>();
    target->m_action = std::move(action);
    return VZDelegate(target.get(), &VZFlowAction::run);
}

void VZFlowAction::run()
{
    if (m_action)
        m_action();
}

namespace
{
using vz::account::post;

// The flow's navigation controller (bar hidden, no background) in a new intro container.
Ref<VZIntroNavigationController> introWith(const Ref<ViewController>& first)
{
    auto nav = VZNavigationController::controllerWithRootViewController(first);
    nav->setNavigationBarHidden(true, false);
    nav->hideBackground();
    return VZIntroNavigationController::introWithNavigationController(nav);
}

// Falls back to opening the root controller with the intro as its modal when there is no root to
// present over, even if the caller asked for the open dashboard.
void presentIntro(const Ref<VZIntroNavigationController>& intro, bool overOpenDashboard)
{
    VZRootController* root = VZDashboard::getRootController();
    if (overOpenDashboard && root)
        root->presentModalViewController(intro, true);
    else
        VZDashboard::presentRootControllerWithModal(intro);
}
} // namespace

void presentUserDedirApprovalModal(const VZDelegate& approved, const VZDelegate& denied)
{
    // One intro at a time: with one already active this returns without calling either delegate.
    if (VZIntroNavigationController::activeIntroNavigationController())
        return;
    if (VadoZidor::hasUserApprovedDedir())
    {
        approved.invoke(nullptr);
        return;
    }
    Ref<ViewController> page = VZDashboard::loadPage("UserDedirApproval");
    if (!page)
        return;
    if (auto* approval = dynamic_cast<VZUserDedirApprovalController*>(page.get()))
        approval->setApprovedDelegate(approved, denied);
    auto intro = introWith(page);
    post(VZNSNotificationFullscreenFrameOff);
    presentIntro(intro, VZDashboard::isDashboardHubOpen());
}

// Three cases. Nothing full-screen: the page goes in an intro that opens with the root controller.
// Full-screen with useModalInDashboard: the intro is laid over the root. Full-screen without it:
// the page is pushed on the active navigation controller, and nothing happens when there is none.
void presentConfirmAccountModal(const VZDelegate& completion, bool useModalInDashboard)
{
    Ref<ViewController> page = VZDashboard::loadPage("DoBootstrap");
    if (!page)
        return;
    if (auto* bootstrap = dynamic_cast<VZDoBootstrapController*>(page.get()))
        bootstrap->setCompleteDelegate(completion);
    const bool fullScreen = VZDashboard::isShowingFullScreen();
    if (!fullScreen || useModalInDashboard)
    {
        presentIntro(introWith(page), VZDashboard::getRootController() != nullptr && fullScreen);
        return;
    }
    if (platform::NavigationController* nav = VZDashboard::getActiveNavigationController())
        nav->pushViewController(page, true);
}

// On approval the completion delegate is passed on to the bootstrap page instead of being called;
// on denial it is called here, after the choice is stored.
void userDidApproveDedir(bool approved, const VZDelegate& accountSetupComplete)
{
    if (approved)
    {
        // Stored before the bootstrap page opens, so the answer stands even if signing in fails
        // afterwards.
        VadoZidor::setUserApprovedDedir();
        presentConfirmAccountModal(accountSetupComplete, false);
        return;
    }
    VadoZidor::subsystems().services->initializeGameCenter();
    VadoZidor::setUserDeniedDedir();
    accountSetupComplete.invoke(nullptr);
}

void installAccountFlow()
{
    VZAccountFlowHooks hooks;
    hooks.presentApproval = [](const VZDelegate& approved, const VZDelegate& denied)
    { presentUserDedirApprovalModal(approved, denied); };
    hooks.presentLoginFlow = [] { presentConfirmAccountModal(VZDelegate(), false); };
    hooks.hostedNavigationController = [](ViewController* content) -> platform::NavigationController*
    {
        auto* intro = dynamic_cast<VZIntroNavigationController*>(content);
        return intro ? intro->navController() : nullptr;
    };
    hooks.presentLinkSocialNetworks = []
    {
        Ref<ViewController> page = VZDashboard::loadPage("LinkSocialNetworks");
        // One cast covers two cases, a page that did not load and a page of another class. False
        // tells the dashboard that nothing was presented.
        if (!dynamic_cast<VZLinkSocialNetworksController*>(page.get()))
            return false;
        presentIntro(introWith(page), false);
        return true;
    };
    hooks.hasSessionSeenLinkSocialNetworksScreen = []
    { return VZLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen(); };
    hooks.invalidateSessionSeenLinkSocialNetworksScreen = []
    { VZLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen(); };
    VZDashboard::setAccountFlowHooks(std::move(hooks));
}

void pushDeadEnd(platform::NavigationController* nav, const std::string& message)
{
    if (!nav)
        return;
    const auto& stack = nav->viewControllers();
    // Only the top of the stack is tested. A second error while a dead-end page is showing is
    // dropped and the first message stays.
    if (!stack.empty() && dynamic_cast<VZDeadEndErrorController*>(stack.back().get()))
        return;
    Ref<ViewController> page = VZDashboard::loadPage("DeadEndError");
    if (auto* error = dynamic_cast<VZDeadEndErrorController*>(page.get()))
        error->setMessage(message);
    nav->pushViewController(page, true);
}

} // namespace vz::account

namespace
{
using vz::account::pageLabel;

// Takes 12 off the dashboard's width and height: bounds of 320 by 480 give a view of 308 by 468,
// and a button of width w - 40 is then 268 wide.
Ref<View> pageView()
{
    const Rect b = vz::ui::dashboardBounds();
    auto v = View::viewWithFrame({0, 0, b.size.width - 12, b.size.height - 12});
    v->setBackgroundColor(platform::Color::colorWithWhite(0.93f, 1));
    return v;
}

std::string displayName()
{
    return VadoZidor::applicationDisplayName().value_or("");
}
} // namespace

// --- approval ---

void VZUserDedirApprovalController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    appNameLabel = pageLabel(*v, {10, 40, w - 20, 50}, 18, true);
    useButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    useButton->setFrame({20, 200, w - 40, 44});
    // viewDidLoad looks the button up by this tag to stretch its image.
    useButton->setTag(1);
    useButton->setTitleForAllStates("Use VadoZidor");
    useButton->setAccessibilityLabel("Use VadoZidor");
    useButton->setBackgroundImage(VZImageLoader::loadImage("VZButtonGreen.png"),
                                  platform::ControlStateNormal);
    useButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedUseDedir(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(useButton.get());
    dontUseButton = vz::account::sheetButton({20, 260, w - 40, 44}, "Don't Use VadoZidor");
    dontUseButton->setAccessibilityLabel("Don't Use VadoZidor");
    dontUseButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedDontUseDedir(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(dontUseButton.get());
    setView(v);
}

void VZUserDedirApprovalController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    if (auto* button = dynamic_cast<platform::Button*>(view()->viewWithTag(1)))
        if (auto image = button->backgroundImageForState(platform::ControlStateNormal))
            button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7),
                                       platform::ControlStateNormal);
    appNameLabel->setText(displayName() + " is VadoZidor Enabled!");
}

void VZUserDedirApprovalController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    // Stays off until dismiss, or the dismiss of the bootstrap page that follows an approval,
    // turns it on again.
    VadoZidor::allowErrorScreens(false);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
}

void VZUserDedirApprovalController::setApprovedDelegate(const VZDelegate& approved, const VZDelegate& denied)
{
    mApprovedDelegate = approved;
    mDeniedDelegate = denied;
}

// The page is not dismissed here. The approved delegate travels on as the completion of the
// account setup, so it is not called at the tap itself.
void VZUserDedirApprovalController::clickedUseDedir()
{
    vz::account::userDidApproveDedir(true, mApprovedDelegate);
}

void VZUserDedirApprovalController::clickedDontUseDedir()
{
    // Dismissing can release the last other reference to this controller; without keep,
    // mDeniedDelegate could be read from a destroyed object.
    Ref<VZUserDedirApprovalController> keep(this);
    vz::account::userDidApproveDedir(false, VZDelegate());
    dismiss();
    mDeniedDelegate.invoke(nullptr);
}

void VZUserDedirApprovalController::dismiss()
{
    VadoZidor::allowErrorScreens(true);
    VZDashboard::dismissRootControllerOrItsModal();
}

// --- bootstrap ---

void VZDoBootstrapController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    titleLabel = pageLabel(*v, {10, 60, w - 20, 30}, 20, true);
    titleLabel->setText("Loading VadoZidor...");
    messageLabel = pageLabel(*v, {10, 110, w - 20, 160}, 14, false);
    // The page starts in its loading state; the message and the back button stay hidden until
    // _showMessageAndHideLoading swaps them with the spinner.
    messageLabel->setHidden(true);
    activityIndicator =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setCenter({w / 2, 140});
    activityIndicator->startAnimating();
    v->addSubview(activityIndicator.get());
    // The way back to the game once the page says what failed.
    backButton = platform::Ref<platform::Button>(VZDefaultButton::greenButton({20, 290, w - 40, 44}).get());
    backButton->setTitleForAllStates(kBackToTheGame);
    backButton->setAccessibilityLabel(kBackToTheGame);
    backButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { _skip(); }, platform::ControlEventTouchUpInside);
    backButton->setHidden(true);
    v->addSubview(backButton.get());
    setView(v);
}

void VZDoBootstrapController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    VadoZidor::allowErrorScreens(false);
    // There is no way back during the search; the page offers its own button after a failure.
    navigationItem()->setHidesBackButton(true);
}

void VZDoBootstrapController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, true);
    // Runs on each appearance, so returning to this page starts the search again. A missing
    // reachability object counts as offline.
    VZReachability* reachability = VZReachability::Instance();
    if (reachability && reachability->isGameServerReachable())
        VZUserService::findUsersForLocalDevice(
            VZDelegate(this, &VZDoBootstrapController::_findUsersSucceeded),
            VZDelegate(this, &VZDoBootstrapController::_findUsersFailed));
    else
        _showMessageAndHideLoading(kOfflineMessage);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
}

void VZDoBootstrapController::_findUsersSucceeded(Ref<VZPaginatedSeries> series)
{
    // Entries that are not VZUser are skipped and a missing series counts as empty, so the choice
    // below rests on the users found: none makes a new one, one signs in directly, two or more
    // open the selection page.
    std::vector<Ref<VZUser>> users;
    if (series)
        for (const auto& object : series->objects())
            if (auto user = platform::ref_cast<VZUser>(object))
                users.push_back(user);
    const VZDelegate ok(this, &VZDoBootstrapController::_bootstrapSucceded);
    const VZDelegate failed(this, &VZDoBootstrapController::_bootstrapFailed);
    if (users.empty())
        VadoZidor::doBootstrapAsNewUserOnSuccess(ok, failed);
    else if (users.size() == 1)
        VadoZidor::doBootstrapAsUserId(users.front()->resourceId(), ok, failed);
    else
    {
        auto page =
            platform::ref_cast<VZExistingAccountController>(VZDashboard::loadPage("ExistingAccountMultiple"));
        if (!page)
            return;
        (void)page->view();
        // The view is requested just above so that a widget made while loading it exists by now
        // and can be filled before the page is shown.
        if (page->selectUserWidget)
        {
            page->selectUserWidget->setHideHeader(true);
            page->selectUserWidget->setUserResources(users);
        }
        page->setCompleteDelegate(mCompleteDelegate);
        if (auto* nav = navigationController())
            nav->pushViewController(page, true);
    }
}

namespace
{
// The failure's cause, when the request that failed told it, before the general advice.
std::string failedMessage()
{
    const auto failure = vz::takeLoginFailure();
    const std::string cause = failure ? vz::loginFailureSentence(*failure) : std::string();
    // No recorded failure and an empty sentence both give the general message alone, without a
    // leading space.
    return cause.empty() ? std::string(VZDoBootstrapController::kFailedMessage)
                         : cause + " " + VZDoBootstrapController::kFailedMessage;
}
} // namespace

void VZDoBootstrapController::_findUsersFailed()
{
    _showMessageAndHideLoading(failedMessage());
}

void VZDoBootstrapController::_bootstrapSucceded()
{
    // Both bootstrap calls end here, so the page is chosen by the signed-in user's state and not
    // by which call was made.
    Ref<ViewController> next;
    if (VadoZidor::loggedInUserIsNewUser())
    {
        auto page = platform::ref_cast<VZNewAccountController>(VZDashboard::loadPage("NewAccount"));
        if (page)
        {
            page->setHideNavigationBar(true);
            page->setCloseDashboardOnCompletion(true);
            page->setCompleteDelegate(mCompleteDelegate);
            if (vz::ui::isLargeScreen())
                page->hideContentFrame();
        }
        next = page;
    }
    else
    {
        auto page = platform::ref_cast<VZExistingAccountController>(VZDashboard::loadPage("ExistingAccount"));
        if (page)
            page->setCompleteDelegate(mCompleteDelegate);
        next = page;
    }
    if (next)
        if (auto* nav = navigationController())
            nav->pushViewController(next, false);
}

void VZDoBootstrapController::_bootstrapFailed()
{
    _showMessageAndHideLoading(failedMessage());
}

// Offline, search and bootstrap failures all end here. The view is requested first because the
// controls used below are created in loadView and do not exist before it.
void VZDoBootstrapController::_showMessageAndHideLoading(const std::string& message)
{
    (void)view();
    activityIndicator->stopAnimating();
    activityIndicator->setHidden(true);
    titleLabel->setText("Error");
    messageLabel->setHidden(false);
    messageLabel->setText(message);
    // The whole message, then the way back below it.
    Rect f = messageLabel->frame();
    // The height limit of 10000 leaves the text free to wrap at the label's width; the larger of
    // the old and the needed height wins, so the label never shrinks.
    f.size.height = std::max(f.size.height, messageLabel->sizeThatFits({f.size.width, 10000}).height);
    messageLabel->setFrame(f);
    Rect b = backButton->frame();
    // The label starts at 110. With its initial height of 160 the button stays at 110 + 160 + 20 =
    // 290; a message 200 high moves it to 330.
    b.origin.y = f.origin.y + f.size.height + 20;
    backButton->setFrame(b);
    backButton->setHidden(false);
}

void VZDoBootstrapController::dismiss()
{
    VadoZidor::allowErrorScreens(true);
    VZDashboard::dismissRootControllerOrItsModal();
}

void VZDoBootstrapController::_skip()
{
    // Keeps the controller alive across dismiss, since mCompleteDelegate is read after it. The
    // delegate is called once the page has been dismissed.
    Ref<VZDoBootstrapController> keep(this);
    dismiss();
    mCompleteDelegate.invoke(nullptr);
}

// --- enabling the kit from the dashboard ---

void VZEnableVadoZidorInDashboardController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    appNameLabel = pageLabel(*v, {10, 40, w - 20, 50}, 18, true);
    // The two buttons one above the other, each the page's width: side by side, half as wide, the
    // enable button's title does not fit.
    enableVadoZidorButton = vz::account::sheetButton({20, 200, w - 40, 44}, "Enable VadoZidor");
    enableVadoZidorButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedEnableVadoZidor(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(enableVadoZidorButton.get());
    leaderboardsButton = vz::account::sheetButton({20, 260, w - 40, 44}, "Leaderboards");
    leaderboardsButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedLeaderboards(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(leaderboardsButton.get());
    setView(v);
}

void VZEnableVadoZidorInDashboardController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    appNameLabel->setText(displayName() + " is Dedir Enabled!");
}

void VZEnableVadoZidorInDashboardController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    (void)view();
    auto info = VadoZidor::localGameProfileInfo();
    if (!info || !info->hasLeaderboards)
    {
        leaderboardsButton->setHidden(true);
        const platform::Point a = enableVadoZidorButton->center();
        const platform::Point b = leaderboardsButton->center();
        // The button moves into the hidden one's row: centres of y 222 and 282 put it at 282. On a
        // later appearance both centres agree, so it stays there.
        enableVadoZidorButton->setCenter({(a.x + b.x) / 2, b.y});
    }
}

// Stores the approval without the approval page, since the tap is the consent. Passing true keeps
// the bootstrap page from being pushed into the dashboard's own navigation; it is presented as a
// modal instead.
void VZEnableVadoZidorInDashboardController::clickedEnableVadoZidor()
{
    VadoZidor::allowErrorScreens(false);
    VadoZidor::setUserApprovedDedir();
    vz::account::presentConfirmAccountModal(
        VZDelegate(this, &VZEnableVadoZidorInDashboardController::_switchToOnlineMode), true);
}

void VZEnableVadoZidorInDashboardController::_switchToOnlineMode()
{
    VadoZidor::allowErrorScreens(true);
    VZRootController* root = VZDashboard::getRootController();
    // Also covers a missing root controller and a root whose content is not the tab bar; then only
    // the error screens are switched back on.
    if (auto* tabs = root ? dynamic_cast<VZTabBarController*>(root->contentController()) : nullptr)
    {
        // Tabs built before signing in are unloaded first, so that tab 0 is shown from a fresh
        // load.
        tabs->forceUnloadAllTabs();
        tabs->showTabAtIndex(0);
    }
}

void VZEnableVadoZidorInDashboardController::_stayInOfflineMode()
{
    hideLoadingScreen();
}

void VZEnableVadoZidorInDashboardController::clickedLeaderboards()
{
    // The leaderboard page belongs to the dashboard's pages, which read the game's profile
    // information from the facade themselves.
    Ref<ViewController> page = VZDashboard::loadPage("Leaderboard");
    // Without a navigation controller the tap has no effect.
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// --- Game Center ---

void VZGameCenterIntegrationController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    nowPlayingLabel = pageLabel(*v, {10, 60, w - 20, 30}, 18, true);
    auto button = vz::account::sheetButton({20, 220, w - 40, 44}, "Continue");
    button->addTarget(
        this, [this](platform::Control&, platform::Event*) { onContinue(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(button.get());
    setView(v);
}

void VZGameCenterIntegrationController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    (void)view();
    // Cleared on each appearance, so a game without a display name shows an empty line and not a
    // bare prefix.
    nowPlayingLabel->setText("");
    const std::string name = displayName();
    if (!name.empty())
        nowPlayingLabel->setText("Now Playing " + name);
    navigationItem()->setHidesBackButton(true);
}

void VZGameCenterIntegrationController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    // With the bar and the back button hidden, the Continue button is the page's way out.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

void VZGameCenterIntegrationController::onContinue()
{
    VadoZidor::startLocationManagerIfAllowed();
    // This page does not switch error screens off itself; it switches them on in case an earlier
    // step left them off, before the dashboard goes away.
    VadoZidor::allowErrorScreens(true);
    VZDashboard::dismissRootControllerOrItsModal();
}
