#pragma once
// The facade's dashboard: how the kit puts its root controller over the game's view and takes it
// away again (the tabbed dashboard, one modal flow or an overlay), queues a modal asked for while
// the dashboard is up or sliding out, switches the dashboard online and offline, and the public
// entry points that open it on a given tab and screen. The game's kit delegate hears
// will/did-appear and will/did-disappear around each open and close (the facade's dashboard steps).
//
// The state is the facade's (root controller, dismissing flag, queued modal); it lives here, beside
// the screens, and is cleared when the kit shuts down. Main thread only.
//
// Screens of later subsystems (the tabbed dashboard, the intro and approval flow, pages by name)
// are made through the controller loader; a name that loads nothing is logged and skipped, and a
// missing tabbed dashboard becomes a stand-in tab controller with the three tabs.

#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZTabBar.h"
#include "kit/ui/VZViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the dashboard needs of the tabbed dashboard controller (subsystem 12 implements it).
class VZTabbedDashboard
{
public:
    virtual ~VZTabbedDashboard() = default;
    [[nodiscard]] virtual std::string defaultTab() = 0;
    [[nodiscard]] virtual std::string offlineTab() = 0;
    virtual void setOnlineMode() {}
    virtual void setOfflineMode() {}
    // Sent 0.5 s after the dashboard has come in when the bootstrap named an initial modal
    // content URL.
    virtual void _presentModalContentController() {}
};

// The tabbed dashboard until its own controller exists: the three tabs, each a framed navigation
// controller over the page of its name.
class VZPlaceholderTabbedDashboardController : public VZTabBarController, public VZTabbedDashboard
{
public:
    VZPlaceholderTabbedDashboardController();
    void loadView() override;
    std::string defaultTab() override { return "GameProfile"; }
    std::string offlineTab() override { return "GameProfile"; }
    std::optional<platform::Ref<platform::ViewController>>
    tabBarLoadViewController(VZTabBar&, const std::string& name, VZTabBarItem&) override;
};

// The facts of the rest of the kit that the dashboard reads; each defaults to the facade's answer.
struct VZDashboardFacts
{
    std::function<bool()> hasUserApprovedDedir;
    std::function<bool()> isOnline;
    std::function<bool()> isGameServerReachable;
    std::function<bool()> isProviderAuthenticated;
    std::function<bool()> hasLastLoggedInUser;
    std::function<bool()> hasOfflineLeaderboards;
    std::function<bool()> isLoginInProgress;
};

// The account pages' entry points, which the dashboard reaches by these hooks (each empty until
// the account pages install them): the approval request, the log-in flow for a player without an
// account, and the navigation controller hosted by a set-up flow's container.
struct VZAccountFlowHooks
{
    std::function<void(const VZDelegate& approved, const VZDelegate& denied)> presentApproval;
    std::function<void()> presentLoginFlow;
    std::function<platform::NavigationController*(platform::ViewController* content)>
        hostedNavigationController;
    // The link-social-networks page over the game after a new session's log-in (true when shown),
    // and whether it was seen in this session (cleared at log-out).
    std::function<bool()> presentLinkSocialNetworks;
    std::function<bool()> hasSessionSeenLinkSocialNetworksScreen;
    std::function<void()> invalidateSessionSeenLinkSocialNetworksScreen;
};

namespace VZDashboard
{

void setAccountFlowHooks(VZAccountFlowHooks hooks);
[[nodiscard]] const VZAccountFlowHooks& accountFlowHooks();

using Item = std::variant<std::string, platform::Ref<platform::ViewController>>;

void setFacts(VZDashboardFacts facts);
// The facade's online answer (or the facts').
[[nodiscard]] bool isOnline();

// A screen by name. Every screen the kit names exists, so a name that loads nothing is a fault:
// it is logged and the result is empty, which the callers skip (nothing is pushed or shown).
[[nodiscard]] platform::Ref<platform::ViewController> loadPage(const std::string& name);
// The same, configured from the parameters (the loader's loadWithParamsDictionary).
[[nodiscard]] platform::Ref<platform::ViewController> loadPageWithParams(const std::string& name,
                                                                         const platform::Dictionary& params);

// --- opening and closing ---
void launchDashboard();
void launchDashboardWithDelegate(VadoZidorDelegate* delegate,
                                 const std::optional<std::string>& tab = std::nullopt,
                                 const std::vector<Item>& items = {});
// The same with the launch delegate the facade already holds. While a log-in runs the launch waits
// for its end (the newest launch asked for then is the one that opens).
void launchKeepingDelegate(const std::optional<std::string>& tab = std::nullopt,
                           const std::vector<Item>& items = {});
void dismissDashboard();
void presentRootControllerWithTabbedDashboard(const std::optional<std::string>& tab, std::vector<Item> items);
[[nodiscard]] bool tryCreateDashboardWithModal(const platform::Ref<platform::ViewController>& controller);
void presentRootControllerWithModal(const platform::Ref<platform::ViewController>& controller);
void presentModalOverlay(const platform::Ref<platform::ViewController>& controller, bool opaque = true);
void dismissRootController();
void dismissRootControllerOrItsModal();
// A root controller's transition ended; only the dashboard's own root's end is a step of it (one it
// dropped, at the kit's shutdown, may end its transition later).
void animationDidStop(VZRootController& root, bool finished);
void destroyDashboard();
// The step after the player approved the kit: the tabbed dashboard when online, else the dashboard
// goes.
void presentTabbedDashboardAfterApproval();
// The web intro flow in its container, which the kit's pages install (the flow and its container
// come from two page areas): modally over the dashboard when it is open, else over the game.
using IntroFlowOpener = std::function<void(const VZDelegate& approved, const VZDelegate& denied)>;
void setIntroFlowOpener(IntroFlowOpener opener);
void presentIntroFlowWebNavController(const VZDelegate& approved, const VZDelegate& denied);
// The navigation controller's visible or last page is an error page.
[[nodiscard]] bool isShowingErrorScreenInNavController(platform::NavigationController* nav);
void presentUserDedirApprovalModal(const VZDelegate& approved, const VZDelegate& denied);

// --- online and offline ---
void switchToOnlineDashboard();
void switchToOfflineDashboard();
void reloadInactiveTabBars();
[[nodiscard]] bool isInOnlineMode();

// --- queries ---
[[nodiscard]] VZRootController* getRootController();
[[nodiscard]] bool isShowingFullScreen();
[[nodiscard]] bool isDashboardHubOpen();
[[nodiscard]] platform::NavigationController* getActiveNavigationController();
[[nodiscard]] platform::View* getTopLevelView();
[[nodiscard]] platform::Rect getDashboardBounds();
// Large screens with a dashboard: "VZInterfaceOrientationRotate", 0.4 s (0 with snap rotation),
// twice that for a half turn; posts the orientation change.
void rotateDashboard(int from, int to);
// The view turned to the orientation (1-4) about the main screen's centre.
void transformView(platform::View& view, int orientation);
// The queued modal waiting for the dashboard to go (for tests).
[[nodiscard]] platform::ViewController* queuedRootModal();

// Drops the state (kit shutdown).
void reset();

// --- entry points (the tab constants' values) ---
inline constexpr const char* kTabNowPlaying = VadoZidorDashBoardTabNowPlaying.data();
inline constexpr const char* kTabDuDodoz = VadoZidorDashBoardTabDuDodoz.data();
inline constexpr const char* kTabGames = VadoZidorDashBoardTabGames.data();
void launchDashboardWithFindFriendsPage();
void launchDashboardWithChallengesPage();
void launchDashboardWithHighscorePage(const std::string& leaderboardId);
void launchDashboardWithListLeaderboardsPage();
void launchDashboardWithAchievementsPage();
void launchDashboardWithWhosPlayingPage();
void launchDashboardWithForumsPage();
void launchDashboardWithSwitchUserPage();
void launchDashboardWithInvitePage();
void launchDashboardWithSpecificInvite(const std::string& inviteId);
void launchDashboardWithIMToUser(const std::string& userId, const std::string& initialText);
void launchDashboardWithiPurchasePage(const std::string& applicationId);
void launchDashboardWithListGlobalChatRoomsPage();
void launchDashboardWithSocialNotificationWithPrepopulatedText(const std::string& text,
                                                               const std::string& message,
                                                               const std::string& imageName,
                                                               const std::string& linkedUrl);

} // namespace VZDashboard
