/*
 * Opens, closes and turns the dashboard, which is one root controller placed in the application
 * window. A launch passes the log-in, approval and account checks, then a tab is chosen and the
 * requested screens are pushed onto its navigation stack. Closing takes two steps:
 * dismissRootController starts the transition, and animationDidStop tears the root down and shows
 * a screen that was queued meanwhile. One shared state record holds the root, the closing flag and
 * the queue, and almost every method reads it. The launch helpers at the end turn a request into a
 * tab and a list of items.
 */
#include "kit/ui/VZDashboard.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <numbers>

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

// --- the stand-in tabbed dashboard ---

VZPlaceholderTabbedDashboardController::VZPlaceholderTabbedDashboardController()
{
    (void)initWithFrame(vz::ui::dashboardBounds());
    // The tabs get names but no pages here; tabBarLoadViewController loads a page by the same
    // name.
    addViewController(VZDashboard::kTabNowPlaying, std::nullopt, "Now Playing", std::nullopt, std::nullopt,
                      std::nullopt, "nowPlayingBadge");
    addViewController(VZDashboard::kTabDuDodoz, std::nullopt, "DuDodoz", std::nullopt, std::nullopt,
                      std::nullopt, "duDodozBadge");
    addViewController(VZDashboard::kTabGames, std::nullopt, "Games", std::nullopt, std::nullopt, std::nullopt,
                      std::string());
}

void VZPlaceholderTabbedDashboardController::loadView()
{
    setView(Ref<View>(containerView()));
}

std::optional<Ref<ViewController>>
VZPlaceholderTabbedDashboardController::tabBarLoadViewController(VZTabBar&, const std::string& name,
                                                                 VZTabBarItem&)
{
    // A tab's name is also the short name of its page. The page is wrapped in a framed navigation
    // controller because the launch code pushes further screens onto the selected tab's stack.
    Ref<ViewController> page = VZDashboard::loadPage(name);
    if (!page)
        return std::nullopt;
    return Ref<ViewController>(VZFramedNavigationController::controllerWithRootViewController(page));
}

// --- state ---

namespace
{
struct State
{
    Ref<VZRootController> root;
    // Set from the start of closing until its transition ends. During that time the root still
    // exists but no longer counts as showing.
    bool dismissing = false;
    // A single slot: a screen queued later replaces the one waiting.
    Ref<ViewController> queuedModal;
    bool queuedIsOverlay = false;
    bool showingOverlay = false;
    // The mode last switched to, which is not the same as online(). It is what makes a repeated
    // switch do nothing.
    bool onlineMode = false;
    VZDashboardFacts facts;
    // A launch asked for while a log-in runs, and whether the log-in's end is to open it.
    std::optional<std::pair<std::optional<std::string>, std::vector<VZDashboard::Item>>> launchAfterLogin;
    bool awaitingLogin = false;
};

State& state()
{
    static State s;
    return s;
}

// Lets dismissRootController find the backdrop again, as no pointer to it is kept.
constexpr int kOverlayBackdropTag = 489;

// This and the next helpers share one pattern: a function installed through setFacts answers
// alone, and without one the kit itself is asked.
bool approved()
{
    auto& f = state().facts;
    return f.hasUserApprovedDedir ? f.hasUserApprovedDedir() : vz::ui::hasUserApprovedDedir();
}

bool online()
{
    auto& f = state().facts;
    return f.isOnline ? f.isOnline() : VadoZidor::isOnline();
}

bool reachable()
{
    auto& f = state().facts;
    if (f.isGameServerReachable)
        return f.isGameServerReachable();
    VZReachability* r = VZReachability::Instance();
    // Without a reachability object the server counts as unreachable.
    return r && r->isGameServerReachable();
}

bool providerAuthenticated()
{
    auto& f = state().facts;
    if (f.isProviderAuthenticated)
        return f.isProviderAuthenticated();
    // A provider of another type, or none, counts as not authenticated.
    auto* provider = dynamic_cast<VZProvider*>(VadoZidor::provider().get());
    return provider && provider->isAuthenticated();
}

bool hasLastUser()
{
    auto& f = state().facts;
    return f.hasLastLoggedInUser ? f.hasLastLoggedInUser() : !VadoZidor::lastLoggedInUserId().empty();
}

bool loginInProgress()
{
    auto& f = state().facts;
    return f.isLoginInProgress ? f.isLoginInProgress() : VadoZidor::isBootstrapInProgress();
}

bool offlineLeaderboards()
{
    auto& f = state().facts;
    if (f.hasOfflineLeaderboards)
        return f.hasOfflineLeaderboards();
    // The offline store answers only once it is open.
    return VadoZidor::getOfflineDatabaseHandle() && VZLeaderboardService::hasLeaderboards();
}

// Null without a root, and also when the root shows something else, such as an overlay or a lone
// navigation controller.
VZTabBarController* tabControllerOfRoot()
{
    VZRootController* root = state().root.get();
    return root ? dynamic_cast<VZTabBarController*>(root->contentController()) : nullptr;
}

platform::NavigationController* selectedNavigation(VZTabBarController& tabs)
{
    return dynamic_cast<platform::NavigationController*>(tabs.tabBar()->selectedViewController());
}

void installTransitionHandler()
{
    // Leads the end of both the opening and the closing transition to animationDidStop, which
    // tells them apart.
    VZRootController::setTransitionEndedHandler([](VZRootController& root, bool finished)
                                                { VZDashboard::animationDidStop(root, finished); });
}
} // namespace

namespace
{
VZAccountFlowHooks& accountFlow()
{
    // Kept outside State, so reset() leaves the installed hooks in place.
    static VZAccountFlowHooks hooks;
    return hooks;
}

// Opens the tabbed dashboard once the player has approved the kit and set up an account.
class OpenDashboardAfterApproval : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    // Goes straight to the tabbed dashboard, so the checks of launchNow are not run a second time.
    void open() { VZDashboard::presentRootControllerWithTabbedDashboard(tab, items); }
    // Copies, because the launch that asked for approval has long returned when the player
    // answers.
    std::optional<std::string> tab;
    std::vector<VZDashboard::Item> items;
};

// Declared ahead because LaunchAfterLogin::open calls it and its body uses functions further on.
void launchNow(const std::optional<std::string>& tab, const std::vector<VZDashboard::Item>& items);

// Opens the launch asked for during a log-in once the log-in has ended, whatever its outcome.
class LaunchAfterLogin : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void open()
    {
        State& s = state();
        // Cleared before the launch, so that a launch deferred from here on registers for its own
        // log-in.
        s.awaitingLogin = false;
        if (auto launch = std::move(s.launchAfterLogin))
        {
            // Moving from an optional leaves it engaged with an emptied value. Without this the
            // state would still seem to hold a launch.
            s.launchAfterLogin.reset();
            launchNow(launch->first, launch->second);
        }
    }
};
} // namespace

void VZDashboard::setAccountFlowHooks(VZAccountFlowHooks hooks)
{
    accountFlow() = std::move(hooks);
}

const VZAccountFlowHooks& VZDashboard::accountFlowHooks()
{
    return accountFlow();
}

bool VZDashboard::isOnline()
{
    return online();
}

void VZDashboard::setFacts(VZDashboardFacts facts)
{
    state().facts = std::move(facts);
}

// The classes are registered before each load, since the loader may fall back to one of them. A
// failed load is logged and gives null, which callers have to check.
Ref<ViewController> VZDashboard::loadPage(const std::string& name)
{
    vz::ui::registerDashboardClasses();
    Ref<ViewController> page = VZControllerLoader::load(name, nullptr);
    if (!page)
        platform::logf("VadoZidor: no screen loads for the name \"%s\"", name.c_str());
    return page;
}

Ref<ViewController> VZDashboard::loadPageWithParams(const std::string& name,
                                                    const platform::Dictionary& params)
{
    vz::ui::registerDashboardClasses();
    Ref<ViewController> page = VZControllerLoader::loadWithParamsDictionary(name, params, nullptr);
    if (!page)
        platform::logf("VadoZidor: no screen loads for the name \"%s\"", name.c_str());
    return page;
}

// --- opening ---

void VZDashboard::launchDashboard()
{
    launchDashboardWithDelegate(nullptr);
}

void VZDashboard::launchDashboardWithDelegate(VadoZidorDelegate* delegate,
                                              const std::optional<std::string>& tab,
                                              const std::vector<Item>& items)
{
    // Set even when the launch is then deferred or refused. A null delegate replaces an earlier
    // one.
    VadoZidor::setLaunchDelegate(delegate);
    launchKeepingDelegate(tab, items);
}

void VZDashboard::launchKeepingDelegate(const std::optional<std::string>& tab, const std::vector<Item>& items)
{
    // Opened now, the dashboard would show offline (with its offline alerts) or start a second
    // log-in that the running one shuts out, and turn online a moment later.
    if (loginInProgress())
    {
        State& s = state();
        // The latest request wins, but the log-in is listened to once. Two launches during one
        // log-in therefore open one dashboard, with the second one's tab and items.
        s.launchAfterLogin.emplace(tab, items);
        if (!s.awaitingLogin)
        {
            s.awaitingLogin = true;
            auto opener = platform::make<LaunchAfterLogin>();
            const VZDelegate open(opener.get(), &LaunchAfterLogin::open);
            // The same callback serves both outcomes; launchNow then decides by the state it
            // finds.
            VadoZidor::addBootstrapDelegates(open, open);
        }
        return;
    }
    launchNow(tab, items);
}

namespace
{
void launchNow(const std::optional<std::string>& tab, const std::vector<VZDashboard::Item>& items)
{
    using namespace VZDashboard;
    // Offline play gets past both the approval and the account check. It needs a game that does
    // not insist on being online and leaderboards in the offline store.
    const bool offlineAllowed = !VadoZidor::requireOnlineStatus() && offlineLeaderboards();
    if (!approved() && !offlineAllowed)
    {
        // Stays empty without an installed approval flow, since presentUserDedirApprovalModal
        // would hand it to nothing else from here.
        VZDelegate openDashboard;
        if (accountFlow().presentApproval)
        {
            auto opener = platform::make<OpenDashboardAfterApproval>();
            opener->tab = tab;
            opener->items = items;
            openDashboard = VZDelegate(opener.get(), &OpenDashboardAfterApproval::open);
        }
        presentUserDedirApprovalModal(openDashboard, {});
        return;
    }
    // Without a usable account the dashboard does not open in this call. The player gets the
    // log-in flow if the server can be reached, and an alert if not.
    if ((!providerAuthenticated() || !hasLastUser()) && !offlineAllowed)
    {
        if (reachable())
        {
            // The log-in flow comes with the account set-up pages, which install it.
            if (accountFlow().presentLoginFlow)
                accountFlow().presentLoginFlow();
            else
                platform::log("VadoZidor: no log-in flow is installed");
            return;
        }
        auto alert = platform::AlertView::alertWithTitle(
            "No VadoZidor Account", "You must go online once and connect to the VadoZidor server.", nullptr,
            "OK", {});
        alert->show();
        return;
    }
    presentRootControllerWithTabbedDashboard(tab, items);
}
} // namespace

// A string item names a screen, except right after "Leaderboard", where it is a leaderboard id.
// Any other item is a finished screen. The list is taken by value because it is emptied when
// offline.
void VZDashboard::presentRootControllerWithTabbedDashboard(const std::optional<std::string>& tabName,
                                                           std::vector<Item> items)
{
    vz::ui::registerDashboardClasses();
    const bool hubOpen = isDashboardHubOpen();
    Ref<VZTabBarController> tabs;
    if (hubOpen)
        tabs = Ref<VZTabBarController>(tabControllerOfRoot());
    else
    {
        Ref<ViewController> loaded = VZControllerLoader::load("TabbedDashboard", nullptr);
        tabs = Ref<VZTabBarController>(dynamic_cast<VZTabBarController*>(loaded.get()));
        if (!tabs || !dynamic_cast<VZTabbedDashboard*>(tabs.get()))
            tabs = platform::make<VZPlaceholderTabbedDashboardController>();
    }
    auto* dashboard = dynamic_cast<VZTabbedDashboard*>(tabs.get());
    std::string tab;
    // The caller's tab comes first, then the configured initial screen if the player has approved,
    // then the dashboard's default.
    if (tabName)
        tab = *tabName;
    else if (auto initial = VadoZidor::initialDashboardScreen(); approved() && initial && !initial->empty())
        tab = *initial;
    else
        tab = dashboard->defaultTab();
    // Being offline overrules every choice above, and the requested screens are dropped with it.
    if (!online())
    {
        tab = dashboard->offlineTab();
        items.clear();
    }
    platform::NavigationController* nav = nullptr;
    if (hubOpen)
    {
        tabs->showTabViewControllerNamed(tab);
        nav = selectedNavigation(*tabs);
        // The new screens are to stand directly on the tab's first page, not on whatever was open
        // there.
        if (nav)
            nav->popToRootViewControllerAnimated(false);
    }
    else
    {
        // Presented before its tab is shown, so that it already has the dashboard's size when it
        // lays out the first page.
        presentRootControllerWithModal(Ref<ViewController>(tabs));
        tabs->showTabViewControllerNamed(tab);
        nav = selectedNavigation(*tabs);
    }
    if (!nav)
        return;
    // The first screen that is not allowed ends the list: neither it nor any later item is pushed,
    // so no screen appears without the one meant to lie under it.
    bool goOn = true;
    bool afterLeaderboard = false;
    for (const Item& item : items)
    {
        if (!goOn)
            break;
        Ref<ViewController> screen;
        if (const auto* name = std::get_if<std::string>(&item))
        {
            if (afterLeaderboard)
            {
                // Cleared before the id is tested, so an unknown id is skipped and the next string
                // is read as a screen name again. For example, {"Leaderboard", "7"} gives the
                // leaderboard page and then HighScore with leaderboardId "7".
                afterLeaderboard = false;
                // The item is a leaderboard id: its high-score screen, or nothing for an unknown id.
                if (!VadoZidor::getOfflineDatabaseHandle() || !VZLeaderboardService::getLeaderboard(*name))
                    continue;
                screen = loadPageWithParams("HighScore", {{"leaderboardId", *name}});
                if (screen)
                    screen->setTitle("HighScore");
            }
            else
            {
                screen = loadPage(*name);
                afterLeaderboard = *name == "Leaderboard";
            }
        }
        else
            screen = std::get<Ref<ViewController>>(item);
        // Covers names that do not load and finished items that are null, which the launch helpers
        // can pass when loadPage fails.
        if (!screen)
            continue;
        if (tab == kTabNowPlaying)
        {
            if (auto* framed = dynamic_cast<VZFramedNavigationController*>(nav))
                framed->changeGameContext(VadoZidor::localGameProfileInfo());
            // The title picks the rule, which is why the HighScore screen is given its title
            // above. Without it, that screen would be tested for being online instead of for
            // leaderboards.
            const std::string& title = screen->title();
            if (title == "Achievements")
                goOn = VadoZidor::appHasAchievements();
            else if (title == "Leaderboards" || title == "HighScore")
                goOn = VadoZidor::appHasLeaderboards() || offlineLeaderboards();
            else
                goOn = online();
        }
        else
            goOn = online();
        if (goOn)
            nav->pushViewController(screen, true);
    }
}

// Returns true once a root stands in the window, ready to show the controller. While a dashboard
// is showing or closing it queues the controller instead and returns false, and the caller must
// then record whether it was an overlay.
bool VZDashboard::tryCreateDashboardWithModal(const Ref<ViewController>& controller)
{
    State& s = state();
    if (isShowingFullScreen() || (s.root && s.dismissing))
    {
        s.queuedModal = controller;
        return false;
    }
    s.dismissing = false;
    VadoZidor::dashboardWillAppear();
    // The root may come from the loader, so a game can supply its own. A failed load or an object
    // of another type falls back to the kit's class.
    if (!s.root)
    {
        vz::ui::registerDashboardClasses();
        Ref<ViewController> loaded = VZControllerLoader::load("Root", nullptr);
        s.root = Ref<VZRootController>(dynamic_cast<VZRootController*>(loaded.get()));
        if (!s.root)
            s.root = platform::make<VZRootController>();
    }
    installTransitionHandler();
    transformView(*s.root->view(), VadoZidor::dashboardOrientation());
    // The view goes into the window by hand, so the appearance calls around it are made by hand as
    // well.
    s.root->viewWillAppear(true);
    if (platform::Window* window = vz::ui::topApplicationWindow())
        window->addSubview(s.root->view());
    s.root->viewDidAppear(true);
    return true;
}

void VZDashboard::presentRootControllerWithModal(const Ref<ViewController>& controller)
{
    if (VadoZidor::isDisabled() || !controller)
        return;
    State& s = state();
    if (!tryCreateDashboardWithModal(controller))
    {
        // Remembered so that animationDidStop opens the queued screen in the same way it was asked
        // for.
        s.queuedIsOverlay = false;
        return;
    }
    s.showingOverlay = false;
    // The dashboard's size (on a phone the root view's, turned to the dashboard's orientation; on a
    // large screen the frame's), before the controller lays out what it shows first.
    const Rect b = getDashboardBounds();
    // The origin is zero because the controller's view lies inside the root's view; only the size
    // is taken from the bounds.
    controller->view()->setFrame({0, 0, b.size.width, b.size.height});
    s.root->setTransitionIn(platform::TransitionSubtype::FromTop);
    s.root->setTransitionOut(platform::TransitionSubtype::FromBottom);
    s.root->showController(controller);
}

void VZDashboard::presentModalOverlay(const Ref<ViewController>& controller, bool opaque)
{
    if (VadoZidor::isDisabled() || !controller)
        return;
    // A large screen gets no backdrop, even when the caller asks for one.
    if (vz::ui::isLargeScreen())
        opaque = false;
    State& s = state();
    if (!tryCreateDashboardWithModal(controller))
    {
        s.queuedIsOverlay = true;
        return;
    }
    s.showingOverlay = true;
    const Rect bounds = getDashboardBounds();
    if (opaque)
    {
        auto backdrop = View::viewWithFrame(bounds);
        backdrop->setBackgroundColor(platform::Color::blackColor());
        backdrop->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                      platform::AutoresizingFlexibleHeight);
        backdrop->setTag(kOverlayBackdropTag);
        // Starts transparent and fades to 85 percent black in half a second.
        backdrop->setAlpha(0);
        s.root->view()->addSubview(backdrop.get());
        View::beginAnimations("overlayBackdropIn");
        View::setAnimationDuration(0.5);
        backdrop->setAlpha(0.85f);
        View::commitAnimations();
    }
    else
        s.root->removeBgDropShadow();
    View* v = controller->view();
    Rect f = v->frame();
    // Centres the view horizontally and keeps its vertical place. In bounds 480 wide, a view 300
    // wide starts at 90.
    f.origin.x = (bounds.size.width - f.size.width) * 0.5f;
    v->setFrame(f);
    s.root->setTransitionIn(platform::TransitionSubtype::FromBottom);
    s.root->setTransitionOut(platform::TransitionSubtype::FromTop);
    s.root->showController(controller);
}

// --- closing ---

void VZDashboard::dismissDashboard()
{
    dismissRootController();
}

// Only starts the closing; the root is destroyed when its transition ends. A second call in
// between returns at once, because a closing dashboard no longer counts as showing.
void VZDashboard::dismissRootController()
{
    State& s = state();
    if (!isShowingFullScreen())
        return;
    // Must be set before hideController, so that animationDidStop takes the end of that transition
    // for a closing and not for an opening.
    s.dismissing = true;
    if (s.showingOverlay)
        if (View* backdrop = s.root->view()->viewWithTag(kOverlayBackdropTag))
        {
            View::beginAnimations("overlayBackdropOut");
            View::setAnimationDuration(0.5);
            backdrop->setAlpha(0);
            View::commitAnimations();
        }
    s.root->hideController();
    VadoZidor::dashboardWillDisappear();
}

// Closes one layer: the modal screen if there is one, otherwise the dashboard. The account flow is
// reported as ended in both cases, but not when nothing was showing.
void VZDashboard::dismissRootControllerOrItsModal()
{
    State& s = state();
    if (!isShowingFullScreen())
        return;
    if (s.root->modalViewController())
        s.root->dismissModalViewControllerAnimated(true);
    else
        dismissRootController();
    VadoZidor::confirmAccountFlowEnded();
}

void VZDashboard::animationDidStop(VZRootController& root, bool)
{
    State& s = state();
    // A late call from a root that has since been replaced must not close the current one.
    if (&root != s.root.get())
        return;
    if (!s.dismissing)
    {
        VadoZidor::dashboardDidAppear();
        return;
    }
    s.dismissing = false;
    // The old root has to be gone before the queued screen is presented. Otherwise
    // tryCreateDashboardWithModal would find a dashboard showing and queue the screen again.
    destroyDashboard();
    if (Ref<ViewController> queued = std::move(s.queuedModal))
    {
        if (s.queuedIsOverlay)
            presentModalOverlay(queued);
        else
            presentRootControllerWithModal(queued);
    }
}

namespace
{
// Like the account flow hooks, this lives outside State and survives reset().
VZDashboard::IntroFlowOpener& introFlowOpener()
{
    static VZDashboard::IntroFlowOpener opener;
    return opener;
}
} // namespace

void VZDashboard::setIntroFlowOpener(IntroFlowOpener opener)
{
    introFlowOpener() = std::move(opener);
}

// Without an installed opener this is logged, and neither delegate is called.
void VZDashboard::presentIntroFlowWebNavController(const VZDelegate& approved, const VZDelegate& denied)
{
    if (introFlowOpener())
        introFlowOpener()(approved, denied);
    else
        platform::log("VadoZidor: no web intro flow is installed");
}

void VZDashboard::presentTabbedDashboardAfterApproval()
{
    // If the player is offline by now, the dashboard is torn down at once, without the closing
    // transition.
    if (isOnline())
        presentRootControllerWithTabbedDashboard(std::nullopt, {});
    else
        destroyDashboard();
}

bool VZDashboard::isShowingErrorScreenInNavController(platform::NavigationController* nav)
{
    if (!nav)
        return false;
    auto isError = [](platform::ViewController* page)
    { return dynamic_cast<VZDeadEndErrorController*>(page); };
    // Looks at both the visible page and the top of the stack, since these differ while a modal
    // page covers the stack. The stack is tested for being empty before its last page is read.
    return isError(nav->visibleViewController()) ||
           (!nav->viewControllers().empty() && isError(nav->viewControllers().back().get()));
}

// Also works without a root: the notice, the delegate's release and the clean-up of stores still
// take place.
void VZDashboard::destroyDashboard()
{
    State& s = state();
    VadoZidor::dashboardDidDisappear();
    // Taken out of the state first, so that code running during the teardown finds no dashboard
    // open.
    if (Ref<VZRootController> root = std::move(s.root))
    {
        root->cleanupSubviews();
        if (root->modalViewController())
            root->dismissModalViewControllerAnimated(false);
        // Asking for the view could load it just to remove it, so an unloaded one is left alone.
        if (root->isViewLoaded())
            root->view()->removeFromSuperview();
    }
    // Cleared after dashboardDidDisappear, so the launch delegate is still set while that call
    // runs.
    VadoZidor::setLaunchDelegate(nullptr);
    platform::UserDefaults::standardUserDefaults()->synchronize();
    if (auto cache = VZImageCache::sharedInstance())
        cache->purge();
}

void VZDashboard::presentUserDedirApprovalModal(const VZDelegate& approvedDelegate,
                                                const VZDelegate& deniedDelegate)
{
    // An approval given earlier counts at once, and no screen appears.
    if (approved())
    {
        approvedDelegate.invoke(nullptr);
        return;
    }
    // The game may show a screen of its own, but is not asked while the hub is open. If it returns
    // true it has taken over, and neither delegate is called from here.
    if (!isDashboardHubOpen())
        if (auto delegate = VadoZidor::getDelegate();
            delegate &&
            delegate->respondsToSelector(VadoZidorDelegate::Selector::showCustomVadoZidorApprovalScreen) &&
            delegate->showCustomVadoZidorApprovalScreen())
            return;
    if (accountFlow().presentApproval)
    {
        accountFlow().presentApproval(approvedDelegate, deniedDelegate);
        return;
    }
    // The approval screen and the intro flow's container come with the account set-up pages; the
    // screen is loaded by name and stands in a navigation controller of the kit.
    Ref<ViewController> approval = loadPage("UserDedirApproval");
    if (!approval)
        return;
    auto nav = VZNavigationController::controllerWithRootViewController(approval);
    nav->setNavigationBarHidden(true, false);
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
    // An open hub stays in place beneath the approval. Without one, the approval becomes the
    // root's content.
    if (isDashboardHubOpen())
        state().root->presentModalViewController(nav, true);
    else
        presentRootControllerWithModal(nav);
}

// --- online and offline ---

void VZDashboard::switchToOnlineDashboard()
{
    State& s = state();
    // A repeated call posts no second notification and leaves the tabs as they are.
    if (s.onlineMode)
        return;
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationUserOnline);
    if (auto* tabs = tabControllerOfRoot())
        if (auto* dashboard = dynamic_cast<VZTabbedDashboard*>(tabs))
            dashboard->setOnlineMode();
    reloadInactiveTabBars();
    // Set last, so whoever asks isInOnlineMode during the switch still gets the old mode. The
    // offline switch keeps the same order.
    s.onlineMode = true;
}

void VZDashboard::switchToOfflineDashboard()
{
    State& s = state();
    if (!s.onlineMode)
        return;
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationUserOffline);
    // These counts come to zero together, before the tabs change over to their offline form.
    VadoZidor::setUnviewedChallengesCount(0);
    VadoZidor::setUnreadIMCount(0, 0, 0);
    VadoZidor::setPendingFriendsCount(0);
    if (auto* tabs = tabControllerOfRoot())
    {
        tabs->showTabViewControllerNamed(kTabNowPlaying, true);
        if (auto* dashboard = dynamic_cast<VZTabbedDashboard*>(tabs))
            dashboard->setOfflineMode();
        // The root is known to exist here, because the tab controller was found through it.
        if (s.root->modalViewController())
            s.root->dismissModalViewControllerAnimated(true);
    }
    s.onlineMode = false;
}

bool VZDashboard::isInOnlineMode()
{
    return state().onlineMode;
}

// The selected tab keeps the page the player is on, while the others go back to their first page.
// The profile is refreshed in all framed tabs, the selected one included. Tabs without a
// navigation controller are passed over.
void VZDashboard::reloadInactiveTabBars()
{
    VZTabBarController* tabs = tabControllerOfRoot();
    if (!tabs)
        return;
    for (const auto& item : tabs->tabBarItems())
    {
        auto* nav = dynamic_cast<platform::NavigationController*>(item->viewController());
        if (!nav)
            continue;
        if (item.get() != tabs->tabBar()->selectedTab())
            nav->popToRootViewControllerAnimated(false);
        if (auto* framed = dynamic_cast<VZFramedNavigationController*>(nav))
            framed->refreshProfile();
    }
}

// --- queries ---

VZRootController* VZDashboard::getRootController()
{
    return state().root.get();
}

// False during the closing transition, although the view is still on screen. This keeps a second
// dismissal from starting and makes new screens wait in the queue.
bool VZDashboard::isShowingFullScreen()
{
    const State& s = state();
    return s.root && !s.dismissing && s.root->contentController();
}

bool VZDashboard::isDashboardHubOpen()
{
    // The first test also guards the second, which reads the root without checking it.
    return isShowingFullScreen() && dynamic_cast<VZTabbedDashboard*>(state().root->contentController());
}

// Searches from front to back: the modal screen, the content itself, a controller hosted by the
// account flow, then the selected tab. The result can be null even while a dashboard is open.
platform::NavigationController* VZDashboard::getActiveNavigationController()
{
    VZRootController* root = state().root.get();
    if (!root)
        return nullptr;
    if (auto* modal = dynamic_cast<platform::NavigationController*>(root->modalViewController()))
        return modal;
    if (auto* content = dynamic_cast<platform::NavigationController*>(root->contentController()))
        return content;
    if (accountFlow().hostedNavigationController)
        if (auto* hosted = accountFlow().hostedNavigationController(root->contentController()))
            return hosted;
    if (auto* tabs = dynamic_cast<VZTabBarController*>(root->contentController()))
        return selectedNavigation(*tabs);
    return nullptr;
}

View* VZDashboard::getTopLevelView()
{
    VZRootController* root = state().root.get();
    if (!root)
        return nullptr;
    if (ViewController* content = root->contentController())
        return content->view();
    return root->view();
}

// A large screen uses a fixed frame. On a phone the screen's size is turned for the landscape
// orientations 3 and 4, so 320 by 480 becomes 480 by 320.
Rect VZDashboard::getDashboardBounds()
{
    if (vz::ui::isLargeScreen())
        return {3, 3, 640, 480};
    Rect b = platform::Screen::mainScreen()->bounds();
    const int o = VadoZidor::dashboardOrientation();
    if (o == 3 || o == 4)
        std::swap(b.size.width, b.size.height);
    return b;
}

void VZDashboard::rotateDashboard(int from, int to)
{
    VZRootController* root = state().root.get();
    if (!vz::ui::isLargeScreen() || !root)
        return;
    auto landscape = [](int o) { return o == 3 || o == 4; };
    double duration = VadoZidor::snapDashboardRotation() ? 0 : 0.4;
    // Staying within portrait or landscape means a half turn, which gets twice the time. From 1 to
    // 3 takes 0.4 seconds and from 3 to 4 takes 0.8; with snapping both are 0.
    if (landscape(from) == landscape(to))
        duration *= 2;
    View::beginAnimations("VZInterfaceOrientationRotate");
    View::setAnimationDuration(duration);
    transformView(*root->view(), to);
    // Posted inside the animation block, so view changes that listeners make during the call are
    // animated along with the turn.
    VadoZidor::postDashboardOrientationChangedTo(to, from);
    View::commitAnimations();
}

// Orientation 2 is a half turn, and 3 and 4 are quarter turns in opposite directions; any other
// value leaves the view upright.
void VZDashboard::transformView(View& view, int orientation)
{
    const Rect screen = platform::Screen::mainScreen()->bounds();
    platform::AffineTransform t = platform::AffineTransform::identity();
    float w = screen.size.width, h = screen.size.height;
    switch (orientation)
    {
    case 2:
        t = {-1, 0, 0, -1, 0, 0};
        break;
    case 3:
        t = {0, 1, -1, 0, 0, 0};
        std::swap(w, h);
        break;
    case 4:
        t = {0, -1, 1, 0, 0, 0};
        std::swap(w, h);
        break;
    default:
        break;
    }
    view.setTransform(t);
    // Sets bounds and centre because the frame is not dependable under a rotation. On a 320 by 480
    // screen in orientation 3, the view is 480 by 320 inside, is centred at (160, 240) and covers
    // the screen once turned.
    view.setBounds({0, 0, w, h});
    view.setCenter({screen.origin.x + screen.size.width / 2, screen.origin.y + screen.size.height / 2});
}

ViewController* VZDashboard::queuedRootModal()
{
    return state().queuedModal.get();
}

// Drops the dashboard without a transition or any of the closing notices.
void VZDashboard::reset()
{
    State& s = state();
    if (s.root && s.root->isViewLoaded())
        s.root->view()->removeFromSuperview();
    // The installed facts are set aside first, because the fresh State would wipe them.
    VZDashboardFacts facts = std::move(s.facts);
    s = State{};
    s.facts = std::move(facts);
}

// --- entry points ---

namespace
{
// Passes no delegate, which replaces any launch delegate set before. A null page among the items
// is skipped later, so the tab still opens.
void launchOn(const char* tab, std::vector<VZDashboard::Item> items)
{
    VZDashboard::launchDashboardWithDelegate(nullptr, std::string(tab), items);
}
} // namespace

void VZDashboard::launchDashboardWithFindFriendsPage()
{
    launchOn(kTabDuDodoz, {std::string(VadoZidorControllerFindFriends)});
}

void VZDashboard::launchDashboardWithChallengesPage()
{
    launchOn(kTabNowPlaying, {std::string(VadoZidorControllerChallengesList)});
}

void VZDashboard::launchDashboardWithHighscorePage(const std::string& leaderboardId)
{
    // The order matters: the id is read as one because it directly follows the list's name, and
    // that name has to be "Leaderboard" for this to work.
    launchOn(kTabNowPlaying, {std::string(VadoZidorControllerLeaderboardsList), leaderboardId});
}

void VZDashboard::launchDashboardWithListLeaderboardsPage()
{
    launchOn(kTabNowPlaying, {std::string(VadoZidorControllerLeaderboardsList)});
}

void VZDashboard::launchDashboardWithAchievementsPage()
{
    launchOn(kTabNowPlaying, {std::string(VadoZidorControllerAchievementsList)});
}

void VZDashboard::launchDashboardWithWhosPlayingPage()
{
    launchOn(kTabNowPlaying, {std::string(VadoZidorControllerWhosPlaying)});
}

void VZDashboard::launchDashboardWithForumsPage()
{
    // Without user-generated content nothing opens, not even the tab.
    if (!VadoZidor::allowUserGeneratedContent())
        return;
    launchOn(kTabNowPlaying, {loadPage("ForumTopicList")});
}

void VZDashboard::launchDashboardWithSwitchUserPage()
{
    launchOn(kTabDuDodoz, {loadPage("UseNewOrOldAccount")});
}

void VZDashboard::launchDashboardWithInvitePage()
{
    launchOn(kTabNowPlaying, {loadPage("SelectInviteType")});
}

void VZDashboard::launchDashboardWithSpecificInvite(const std::string& inviteId)
{
    // Opens the same page as the general invite, but with an invite id. The key has to be one the
    // page declares, since the loader logs and skips unknown ones.
    launchOn(kTabDuDodoz, {loadPageWithParams("SelectInviteType", {{"inviteId", inviteId}})});
}

void VZDashboard::launchDashboardWithIMToUser(const std::string& userId, const std::string& initialText)
{
    // A new conversation (no id) with that user, its message box holding the text.
    launchOn(kTabDuDodoz,
             {loadPageWithParams("Conversation", {{"otherUserId", userId}, {"initialText", initialText}})});
}

void VZDashboard::launchDashboardWithiPurchasePage(const std::string& applicationId)
{
    launchOn(kTabGames, {loadPageWithParams("ApplicationDescription",
                                            {{"applicationId", applicationId},
                                             {"appBannerPlacement", "directDashboardLaunch"}})});
}

void VZDashboard::launchDashboardWithListGlobalChatRoomsPage()
{
    // All three flags are passed, so the choice of rooms does not rest on the page's defaults.
    launchOn(kTabNowPlaying,
             {loadPageWithParams("SelectChatRoomDefinition", {{"includeGlobalRooms", true},
                                                              {"includeDeveloperRooms", false},
                                                              {"includeApplicationRooms", false}})});
}

// The page is built with its parameters before the launch checks run. If a log-in defers the
// launch, the finished page waits in the state until then.
void VZDashboard::launchDashboardWithSocialNotificationWithPrepopulatedText(const std::string& text,
                                                                            const std::string& message,
                                                                            const std::string& imageName,
                                                                            const std::string& linkedUrl)
{
    // The posting page takes the post from its parameters and closes the dashboard once it is out.
    launchOn(kTabNowPlaying, {loadPageWithParams("SendSocialNotification", {{"text", text},
                                                                            {"message", message},
                                                                            {"imageName", imageName},
                                                                            {"linkedUrl", linkedUrl}})});
}
