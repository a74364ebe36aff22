/*
 * Turns a property list of tabs into the dashboard's pages and feeds the message strip above them.
 * The constructor lays out the host view, viewDidLoad styles the bar, adds the tabs and applies
 * online or offline mode, and viewWillAppear makes sure a tab is selected. Pages are made later,
 * when the tab bar asks for one by name. Messages run in a loop: the proxy calls newTickerMessage,
 * the strip scrolls the text, and its end calls textFinishedScrolling, which asks the proxy again.
 * Proxy, strip and delayed retry hold plain pointers to the dashboard, so the destructor has to
 * detach all three.
 */
#include "kit/pages/dashboard/VZTabbedDashboardController.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

#include <filesystem>

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

// --- the tab set file ---

namespace vz::pages::dashboard
{

namespace
{
TabSetCache& cache()
{
    // A function-local static is built on first use, so setTabSetCache also works when called
    // during another file's static initialization.
    static TabSetCache c;
    return c;
}

// A missing key and a value of another type both give nullopt, while an empty string comes back as
// a present value.
std::optional<std::string> stringAt(const platform::Dictionary& d, std::string_view key)
{
    const platform::Value* v = d.find(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->string();
}
} // namespace

void setTabSetCache(TabSetCache c)
{
    cache() = std::move(c);
}

std::string layoutSuffix()
{
    // The large screen is tested first, so its orientation plays no part in the suffix.
    if (vz::ui::isLargeScreen())
        return "IPad";
    return vz::ui::isInLandscapeMode() ? "Landscape" : "Portrait";
}

std::optional<platform::Dictionary> readTabSet()
{
    const TabSetCache& c = cache();
    // Both functions are tested before use because calling an empty std::function throws. The
    // validity check takes the relative path; only the read below joins it to the root.
    if (c.isPathValid && c.rootPath && c.isPathValid(kTabSetCachePath))
    {
        const std::string root = c.rootPath();
        // An empty root would leave a relative path, which would be looked up in the process's
        // working directory. The bundle's copy is used instead.
        if (!root.empty())
        {
            const std::string path = (std::filesystem::path(root) / kTabSetCachePath).string();
            if (auto d = platform::dictionaryWithContentsOfFile(path))
                return d;
            platform::logf("VZTabbedDashboardController: the cached %s does not read, using the bundle's",
                           kTabSetCachePath);
        }
    }
    Ref<platform::Bundle> bundle = vz::ui::resourceBundle();
    if (!bundle)
        return std::nullopt;
    const std::optional<std::string> path = bundle->pathForResource("TabBar", "plist");
    if (!path)
        return std::nullopt;
    return platform::dictionaryWithContentsOfFile(*path);
}

bool isKnownPageName(const std::string& name)
{
    if (name.empty())
        return false;
    // These three names pass without a class in the controller loader; any other name needs one.
    if (name == VZDashboard::kTabNowPlaying || name == VZDashboard::kTabDuDodoz ||
        name == VZDashboard::kTabGames)
        return true;
    return VZControllerLoader::getControllerClass(name) != nullptr;
}

} // namespace vz::pages::dashboard

namespace dash = vz::pages::dashboard;

// --- page stacks ---

Ref<VZTabbedDashboardPageController>
VZTabbedDashboardPageController::pageWithController(const std::string& name)
{
    return pageWithInstantiatedController(VZDashboard::loadPage(name));
}

Ref<VZTabbedDashboardPageController>
VZTabbedDashboardPageController::pageWithInstantiatedController(Ref<ViewController> controller)
{
    auto page = platform::make<VZTabbedDashboardPageController>();
    if (controller)
        page->pushViewController(std::move(controller), false);
    return page;
}

// --- the dashboard ---

VZTabbedDashboardController::VZTabbedDashboardController()
{
    const Rect bounds = vz::ui::dashboardBounds();
    // The strip takes the top 24 points and the tabs get the rest: bounds of 320 by 480 give a
    // frame at y 24 that is 456 high.
    const float w = bounds.size.width, h = bounds.size.height;
    (void)initWithFrame({0, kTickerHeight, w, h - kTickerHeight});
    m_hostView = View::viewWithFrame({0, 0, w, h});
    // The pages cover the game: nothing of it shows through the dashboard.
    m_hostView->setBackgroundColor(platform::Color::colorWithWhite(0.1f, 1));
    m_hostView->setOpaque(true);
    m_hostView->setAutoresizesSubviews(true);
    m_tickerView = platform::make<VZTickerView>();
    (void)m_tickerView->initWithDelegate(this, {0, 0, w, kTickerHeight});
    m_tickerView->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_hostView->addSubview(m_tickerView.get());
    m_hostView->addSubview(containerView());
    // The container was added after the strip and would otherwise lie above it.
    m_hostView->bringSubviewToFront(m_tickerView.get());
    // The dashboard is its own tab bar controller delegate, which is how the load and select
    // callbacks further down reach it.
    setDelegate(this);
}

VZTabbedDashboardController::~VZTabbedDashboardController()
{
    // A pending textFinishedScrolling retry captured this and must not fire after destruction.
    platform::cancelPreviousPerformRequests(this);
    // A running scroll holds its own reference to the strip, so the strip can outlive the
    // dashboard. With the delegate cleared, the end of that scroll calls nobody.
    if (m_tickerView)
        m_tickerView->setDelegate(nullptr);
    // The proxy lives as long as the process and may still have this dashboard noted as waiting
    // for the server's answer.
    VZTickerProxy::neverMind(this);
    setDelegate(nullptr);
}

void VZTabbedDashboardController::loadView()
{
    setView(m_hostView);
}

Ref<VZTabBar> VZTabbedDashboardController::createTabBar()
{
    // The bar is made once and handed out again on later calls. It sits at the container's bottom
    // edge: a container 456 high puts the 36-point bar at y 420.
    if (!m_dashboardBar)
    {
        const Rect b = containerView() ? containerView()->bounds() : Rect{};
        m_dashboardBar = platform::make<VZTabBar>();
        (void)m_dashboardBar->initWithFrame(
            {0, b.size.height - kDashboardTabBarHeight, b.size.width, kDashboardTabBarHeight});
    }
    m_dashboardBar->style = 2;
    return m_dashboardBar;
}

void VZTabbedDashboardController::viewDidLoad()
{
    VZTabBarController::viewDidLoad();
    VZTickerProxy::getNextMessage(this);
    VZTabBar* bar = tabBar();
    const platform::Size badge = VZBadgeView::minimumSize();
    // The offset is a fifth of the smallest badge, positive in x and negative in y: a 20 by 20
    // badge gives 4 and -4.
    bar->badgeOffset = {0.2f * badge.width, -0.2f * badge.height};
    bar->setBackgroundColor(platform::Color::colorWithRed(233 / 255.0f, 233 / 255.0f, 233 / 255.0f, 1));
    bar->changeZOrderOnTap = false;
    bar->inactiveTextColor = platform::Color::colorWithWhite(118 / 255.0f, 1);
    bar->activeTextColor = platform::Color::colorWithRed(225 / 255.0f, 1, 230 / 255.0f, 1);
    bar->dividerImage = Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZTabBarDivider.png").get());
    bar->pulse = false;
    // This must come before the mode switch below, since offline mode reads the tab name stored
    // here and both modes act on the tabs that exist by then.
    _addAllViewControllers();
    // On a small landscape screen a clear view covers 40 by 10 points at the right edge, from y 19
    // to 29. It straddles the strip's lower edge at 24 and, being added last, lies above both the
    // strip and the pages.
    if (vz::ui::isInLandscapeMode() && !vz::ui::isLargeScreen())
    {
        const float width = view()->frame().size.width;
        m_touchTrap = View::viewWithFrame({width - 40, 19, 40, 10});
        m_touchTrap->setBackgroundColor(platform::Color::clearColor());
        m_touchTrap->setUserInteractionEnabled(true);
        m_hostView->addSubview(m_touchTrap.get());
    }
    if (VZDashboard::isOnline())
        setOnlineMode(*this);
    else
        setOfflineMode(*this);
}

void VZTabbedDashboardController::viewWillAppear(bool animated)
{
    VZTabBarController::viewWillAppear(animated);
    // The root controller asks before it takes the view: the tabs come with the view, and the
    // dashboard never shows without a tab selected and its page up.
    (void)view();
    selectFirstTabWhenNoneIs();
}

// Leaves an existing selection alone. Otherwise it tries the tab named for the current mode, then
// the first tab that is not disabled; when all are disabled, nothing is selected.
void VZTabbedDashboardController::selectFirstTabWhenNoneIs()
{
    VZTabBar* bar = tabBar();
    if (!bar || bar->selectedTab() || bar->items().empty())
        return;
    // A name that was never set arrives as an empty string. _addAllViewControllers lets in no tab
    // with an empty page name, so the search falls through to the index loop.
    const std::string wanted = VZDashboard::isOnline() ? defaultTab() : offlineTab();
    for (const auto& item : bar->items())
        if (item->viewControllerName() == wanted && !item->isDisabled())
        {
            showTabViewControllerNamed(wanted);
            return;
        }
    for (std::size_t i = 0; i < bar->items().size(); ++i)
        if (!bar->items()[i]->isDisabled())
        {
            showTabAtIndex(i);
            return;
        }
}

// Replaces only the first "%@": "Games%@.png" with "IPad" becomes "GamesIPad.png". This is plain
// text replacement, not formatting, so other percent sequences in a tab set have no effect.
std::string VZTabbedDashboardController::imageProcessFromString(const std::string& name,
                                                                const std::string& suffix)
{
    const auto at = name.find("%@");
    if (at == std::string::npos)
        return name;
    std::string out = name;
    out.replace(at, 2, suffix);
    return out;
}

std::optional<std::string> VZTabbedDashboardController::badgeValueProcess(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    return VZBadgeFunctions::badgeText(name);
}

void VZTabbedDashboardController::_addAllViewControllers()
{
    const std::optional<platform::Dictionary> tabSet = dash::readTabSet();
    const std::string suffix = dash::layoutSuffix();
    // Stays empty when no tab set reads or "tabs" is not an array; the loop then adds nothing and
    // the bar is hidden.
    platform::Array tabs;
    if (tabSet)
        if (const platform::Value* v = tabSet->find("tabs"); v && v->isArray())
            tabs = v->array();
    std::size_t added = 0;
    for (const platform::Value& entry : tabs)
    {
        if (!entry.isDictionary())
            continue;
        const platform::Dictionary& tab = entry.dictionary();
        const std::string controller = tab["controller"].stringValue();
        if (!dash::isKnownPageName(controller))
        {
            platform::logf("VZTabbedDashboardController: leaving out a tab with the unknown page \"%s\"",
                           controller.c_str());
            continue;
        }
        std::optional<std::string> disabled;
        // An unknown page here costs the tab only its disabled page, whereas an unknown controller
        // above drops the whole tab.
        if (const platform::Value* d = tab.find("disabled"); d && d->isString() && !d->string().empty())
        {
            if (dash::isKnownPageName(d->string()))
                disabled = d->string();
            else
                platform::logf("VZTabbedDashboardController: ignoring the unknown disabled page \"%s\"",
                               d->string().c_str());
        }
        // A missing, non-string or empty entry becomes nullopt, so addViewController is not given
        // an empty image name.
        auto image = [&](const char* key) -> std::optional<std::string>
        {
            const platform::Value* v = tab.find(key);
            if (!v || !v->isString() || v->string().empty())
                return std::nullopt;
            return imageProcessFromString(v->string(), suffix);
        };
        std::string name = tab["name"].stringValue();
        // "ShortName" is a placeholder for the application's short display name, and stays as the
        // literal text when there is none.
        if (name == "ShortName")
            name = VadoZidor::applicationShortDisplayName().value_or(name);
        addViewController(controller, disabled, name, image("activeImage"), image("inactiveImage"),
                          image("disabledImage"), tab["badge"].stringValue());
        ++added;
    }
    // Counts accepted tabs, not listed ones: three entries of which two name unknown pages leave
    // one, and the bar is hidden and flattened to height 0.
    if (added < 2)
    {
        VZTabBar* bar = tabBar();
        bar->setHidden(true);
        const Rect b = bar->bounds();
        bar->setBounds({b.origin.x, b.origin.y, b.size.width, 0});
    }
    if (tabSet)
    {
        m_offlineTabName = dash::stringAt(*tabSet, "offlineTab");
        m_defaultTabName = dash::stringAt(*tabSet, "defaultTab");
    }
}

void VZTabbedDashboardController::setOfflineMode(VZTabbedDashboardController& dashboard)
{
    _setOfflineMode(dashboard);
}

void VZTabbedDashboardController::setOnlineMode(VZTabbedDashboardController& dashboard)
{
    _setOnlineMode(dashboard);
    // While offline the proxy sends no request, so going online has to ask again to get the
    // messages started.
    VZTickerProxy::getNextMessage(&dashboard);
}

void VZTabbedDashboardController::_setOfflineMode(VZTabbedDashboardController& dashboard)
{
    // The offline tab is shown first because the next call works on the inactive tabs. Without a
    // name, whichever tab is selected stays the active one.
    if (dashboard.m_offlineTabName)
        dashboard.showTabViewControllerNamed(*dashboard.m_offlineTabName);
    dashboard.disableInactiveTabs();
    dashboard.tabBar()->setOnlineStatus(false);
}

void VZTabbedDashboardController::_setOnlineMode(VZTabbedDashboardController& dashboard)
{
    dashboard.enableAllTabs();
    dashboard.tabBar()->setOnlineStatus(true);
}

std::optional<Ref<ViewController>>
VZTabbedDashboardController::tabBarLoadViewController(VZTabBar&, const std::string& name, VZTabBarItem&)
{
    // The optional always holds a page here, even if nothing loads under the name; the tab then
    // shows an empty stack.
    return Ref<ViewController>(VZTabbedDashboardPageController::pageWithController(name));
}

void VZTabbedDashboardController::tabBarControllerDidSelectViewController(VZTabBarController&,
                                                                          ViewController* selected)
{
    for (const auto& item : tabBarItems())
    {
        ViewController* page = item->viewController();
        // Tabs whose page has not been loaded yet have nothing to tell. Each loaded navigation
        // stack is updated, so the selected one is also marked as no longer hidden.
        if (!page)
            continue;
        if (auto* nav = dynamic_cast<VZNavigationController*>(page))
            nav->setIsInHiddenTab(page != selected);
    }
}

void VZTabbedDashboardController::newTickerMessage(const std::string& text)
{
    if (m_tickerView)
        m_tickerView->setText(text);
}

void VZTabbedDashboardController::textFinishedScrolling()
{
    VZRootController* root = VZDashboard::getRootController();
    // While the root shows a modal controller the next message waits, and this method calls itself
    // again every 5 seconds. A modal open for 12 seconds is checked at 0, 5, 10 and 15, and the
    // next message is requested at 15.
    if (root && root->modalViewController())
    {
        platform::performAfterDelay(
            this, "textFinishedScrolling", [this] { textFinishedScrolling(); }, kTickerRetryDelay);
        return;
    }
    VZTickerProxy::getNextMessage(this);
}

void VZTabbedDashboardController::onXPressed()
{
    if (VadoZidor::dashboardVisible())
        VZDashboard::dismissDashboard();
}
