/*
 * Checks a tab bar, the controller wrapped around it, and the segmented view and tabbed header
 * related to it. The fixture places a bar at the foot of a container and makes one recorder both
 * its delegate and its source of pages. Showing a tab asks the recorder for a page by name, puts
 * that page in the container and reports back through the delegate, so tests compare the requested
 * names, the callbacks and the pages' appearance calls as separate ordered lists. Slides and pops
 * run on a virtual clock and are finished by advancing the driver.
 */
#include "kit/ui/VZTabBar.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include "kit/kernel/VZClass.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// A page that records its appearance calls.
class TabPage : public ViewController, public VZTabBarOwned
{
public:
    // Not owned. It points at the fixture's pageLog, shared by all pages so that calls of
    // different pages stay in one order; while it is null, calls are dropped.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void note(const std::string& what)
    {
        if (log)
            log->push_back(name + ":" + what);
    }
};

// Answers the bar's page requests from a map and records what the bar reports. Requests go to
// loads and callbacks to log, so a test can count loads without the callbacks in between.
class Recorder : public VZTabBarDelegate
{
public:
    std::vector<std::string> log;
    std::map<std::string, Ref<ViewController>> pages;
    std::vector<std::string> loads;
    std::optional<Ref<ViewController>> tabBarLoadViewController(VZTabBar&, const std::string& name,
                                                                VZTabBarItem&) override
    {
        loads.push_back(name);
        auto it = pages.find(name);
        // An unknown name gives a filled optional holding a null page, which is not the same
        // answer as nullopt.
        if (it == pages.end())
            return Ref<ViewController>();
        return it->second;
    }
    void tabBarDidLoadViewController(VZTabBar&, ViewController&, VZTabBarItem& item) override
    {
        log.push_back("didLoad " + item.name());
    }
    // The page arrives as a pointer, unlike in the load callbacks, and is not looked at here.
    void tabBarDidSelectViewController(VZTabBar&, ViewController*) override { log.push_back("didSelectVC"); }
    void tabBarDidSelectTabItem(VZTabBar&, VZTabBarItem& item) override
    {
        log.push_back("item " + item.name());
    }
    void tabBarDidSelectTabNamed(VZTabBar&, const std::string& n) override { log.push_back("named " + n); }
    void tabBarDidSelectTabAtIndex(VZTabBar&, std::size_t i) override
    {
        log.push_back("index " + std::to_string(i));
    }
    void tabBarWillUnloadViewController(VZTabBar&, ViewController&, VZTabBarItem& item) override
    {
        log.push_back("willUnload " + item.name());
    }
};

class TabBars : public kituitest::KitScreen
{
protected:
    // The bar is 49 points high and starts at 431, so it ends exactly at the container's lower
    // edge of 480.
    void SetUp() override
    {
        KitScreen::SetUp();
        window = Window::windowWithFrame({0, 0, 320, 480});
        container = VZTabBarContainer::containerWithFrame({0, 0, 320, 480});
        window->addSubview(container.get());
        bar = make<VZTabBar>();
        ASSERT_TRUE(bar->initWithFrame({0, 431, 320, 49}));
        container->addSubview(bar.get());
        bar->setDelegate(&recorder);
    }
    // Makes a page and registers it under its name. The same name is the key the bar asks for and
    // the prefix of the page's log entries; using a name again replaces the earlier page.
    Ref<TabPage> page(const std::string& name)
    {
        auto p = make<TabPage>();
        p->name = name;
        p->log = &pageLog;
        recorder.pages[name] = p;
        return p;
    }
    ScopedVirtualClock clock;
    // Declared before the bar, so it is destroyed after it and the bar's delegate pointer stays
    // good to the end.
    Recorder recorder;
    std::vector<std::string> pageLog;
    Ref<Window> window;
    Ref<VZTabBarContainer> container;
    Ref<VZTabBar> bar;
};

TEST_F(TabBars, ShowingATabLoadsItsPageOnceAndTellsTheDelegateInOrder)
{
    auto a = page("A");
    auto b = page("B");
    bar->addViewController("A", "Alpha", {}, {}, {});
    bar->addViewController("B", "Beta", {}, {}, {});
    bar->showTabAtIndex(0);
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"A"});
    // One show gives five callbacks, from the load down to the index. The load comes first because
    // the page must exist before it can be selected.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"didLoad Alpha", "didSelectVC", "item Alpha",
                                                      "named Alpha", "index 0"}));
    EXPECT_EQ(pageLog, (std::vector<std::string>{"A:willAppear", "A:didAppear"}));
    EXPECT_EQ(bar->selectedViewController(), a.get());
    // The page lies just below the bar, over the container less the bar's height.
    EXPECT_EQ(a->view()->superview(), container.get());
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 431));

    recorder.log.clear();
    pageLog.clear();
    // With both flags false the item, name and index callbacks are left out, while the load and
    // the page selection are still reported.
    bar->showTabAtIndex(1, false, false);
    EXPECT_EQ(recorder.loads, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"didLoad Beta", "didSelectVC"})); // not notified
    // The old page finishes disappearing before the new one starts to appear. It is then hidden,
    // not removed, which is why going back to it needs no load.
    EXPECT_EQ(pageLog,
              (std::vector<std::string>{"A:willDisappear", "A:didDisappear", "B:willAppear", "B:didAppear"}));
    EXPECT_TRUE(a->view()->isHidden());

    pageLog.clear();
    bar->showTabAtIndex(0);
    EXPECT_EQ(recorder.loads.size(), 2u); // A is kept
    EXPECT_FALSE(a->view()->isHidden());
}

TEST_F(TabBars, ASecondTapOnANavigationTabPopsToItsRootAndDisabledItemsIgnoreTaps)
{
    auto root = make<ViewController>();
    auto nav = NavigationController::controllerWithRootViewController(root);
    recorder.pages["N"] = nav;
    // Gives the stack two pages before the tab is first shown, so that a pop to the root can be
    // seen in the count.
    nav->pushViewController(make<ViewController>(), false);
    bar->addViewController("N", "Nav", {}, {}, {});
    bar->addSegmentNamed("Plain");
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Nav"));
    EXPECT_EQ(nav->viewControllers().size(), 2u); // first selection: nothing popped
    ASSERT_TRUE(driver.tap("Nav"));
    // The pop is given a second of virtual time to finish before the stack is counted.
    driver.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    bar->disableTabNamed("Plain");
    recorder.log.clear();
    // Goes to the item directly, past the driver, so it is the item itself that has to refuse.
    // Activating it from code is refused as well, and the selection stays on the first tab.
    bar->items()[1]->didTapTabItem();
    bar->items()[1]->setActive(true);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(bar->selectedTab(), bar->items()[0].get());
    EXPECT_FALSE(bar->items()[1]->isActive());
}

// Lays out three items in a 320 point row, once plainly and once with negative paddings and
// overlap, and checks the rounded frames and the badge of the middle item.
TEST_F(TabBars, ItemsShareTheRowAndPlaceTheirBadges)
{
    struct Case
    {
        int style;
        float left, right, overlap;
        bool topRight;
        std::vector<Rect> frames;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, true, {{0, 0, 107, 49}, {107, 0, 107, 49}, {213, 0, 107, 49}}},
        {1, -1, -3, -1, false, {{-1, 0, 108, 49}, {107, 0, 108, 49}, {216, 0, 108, 49}}},
    };
    for (const Case& c : cases)
    {
        auto b = make<VZTabBar>();
        ASSERT_TRUE(b->initWithFrame({0, 0, 320, 49}));
        b->style = c.style;
        b->leftPadding = c.left;
        b->rightPadding = c.right;
        b->overlap = c.overlap;
        b->placeBadgeTopRight = c.topRight;
        for (const char* n : {"a", "b", "c"})
            b->addSegmentNamed(n);
        // This bar is in no window, so layout is run by hand.
        b->layoutSubviews();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(b->items()[i]->frame(), c.frames[i]) << "style " << c.style << " item " << i;
        EXPECT_TRUE(b->items()[0]->borderImageView()->isHidden());
        VZTabBarItem* item = b->items()[1].get();
        const Size bs = item->badgeView()->frame().size;
        const float w = item->frame().size.width;
        // The centre is moved 20 to the right and 15 up, then set on a half point by the floor and
        // the 0.5. In style 1 the item is 108 wide, giving floor(54 + 20) + 0.5 = 74.5 across and
        // floor(24.5 - 15) + 0.5 = 9.5 down.
        const Point expect =
            c.topRight
                ? Point{std::floor(w - bs.width / 2 + 20) + 0.5f, std::floor(bs.height / 2 - 15) + 0.5f}
                : Point{std::floor(w / 2 + 20) + 0.5f, std::floor(49 / 2.0f - 15) + 0.5f};
        EXPECT_EQ(item->badgeView()->center(), expect) << "style " << c.style;
    }
}

TEST_F(TabBars, BadgeSelectorsNameRegisteredFunctionsOnly)
{
    // A badge selector is only a key into this table of functions, and the function's return value
    // becomes the badge text.
    VZBadgeFunctions::registerFunction("testBadge", [] { return std::string("7"); });
    bar->addSegmentNamed("x");
    VZTabBarItem* item = bar->items()[0].get();
    struct Case
    {
        std::string selector;
        std::string text;
        bool hidden;
    };
    // The same item is used for all cases, starting with the one that shows "7". The later ones
    // therefore also prove that an empty or unknown selector puts the text back to "0" and hides
    // the badge.
    for (const Case& c : std::vector<Case>{{"testBadge", "7", false},
                                           {"", "0", true},
                                           {"dealloc", "0", true}, // not a registered function
                                           {"shutdown", "0", true}})
    {
        item->setBadgeSelector(c.selector);
        item->refreshBadge();
        EXPECT_EQ(item->badgeView()->displayedText(), c.text) << c.selector;
        EXPECT_EQ(item->badgeView()->isHidden(), c.hidden) << c.selector;
    }
}

// A name starting with "cache:" may load only a file lying directly in the cache root; other names
// are looked up among the bundled images.
TEST_F(TabBars, CacheImagesStayInsideTheWebCacheRoot)
{
    bdtest::TempDir dir;
    const std::string root = dir.file("cache");
    std::filesystem::create_directories(root + "/sub");
    // Every file below is a copy of this real picture, so a name that fails to load is refused for
    // where it points and not for missing or unreadable data.
    const std::string png = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle/VZBadgeLeftRed.png";
    std::filesystem::copy_file(png, root + "/tab.png");
    std::filesystem::copy_file(png, root + "/sub/deep.png");
    std::filesystem::copy_file(png, dir.file("outside.png"));
    std::filesystem::create_symlink(dir.file("outside.png"), root + "/link.png");
    vz::ui::FacadeAnswers a;
    a.isLargeScreen = [] { return false; };
    a.webCacheRootPath = [root] { return root; };
    vz::ui::setFacadeAnswers(a);
    struct Case
    {
        std::string name;
        bool loads;
    };
    // The file in sub is refused although it lies under the root: a name may hold no directory
    // part, with either kind of slash. An empty name and ".." are refused too.
    for (const Case& c : std::vector<Case>{{"cache:tab.png", true},
                                           {"cache:../outside.png", false},
                                           {"cache:sub/deep.png", false},
                                           {"cache:..\\outside.png", false},
                                           {"cache:/etc/passwd", false},
                                           {"cache:..", false},
                                           {"cache:", false},
                                           {"cache:link.png", false}, // a link that leaves the root
                                           {"VZBadgeLeftRed.png", true}})
        EXPECT_EQ(bool(tabImageNamed(c.name)), c.loads) << c.name;
    EXPECT_FALSE(tabImageNamed(std::nullopt));
}

TEST_F(TabBars, StackingFollowsTheSelectionUnlessSwitchedOff)
{
    for (const char* n : {"a", "b", "c", "d"})
        bar->addSegmentNamed(n);
    // Joins the item names from the rearmost subview to the front one. The background is a subview
    // as well but not an item, so the cast leaves it out.
    auto order = [&](VZTabBar& b)
    {
        std::string s;
        for (const auto& v : b.subviews())
            if (auto* item = dynamic_cast<VZTabBarItem*>(v.get()))
                s += item->name();
        return s;
    };
    bar->showTabAtIndex(2);
    // Items left of the selection overlap to the right, those right of it to the left, the
    // selection over both.
    EXPECT_EQ(order(*bar), "dabc");
    EXPECT_EQ(bar->subviews()[0].get(), bar->backgroundImageView());

    auto fixed = make<VZTabBar>();
    ASSERT_TRUE(fixed->initWithFrame({0, 0, 320, 49}));
    // Set before any item is added, so both the adding and the later selection run with restacking
    // switched off.
    fixed->changeZOrderOnTap = false;
    for (const char* n : {"a", "b", "c", "d"})
        fixed->addSegmentNamed(n);
    fixed->showTabAtIndex(2);
    // Selecting "c" changes nothing: "a" was added first and stays in front, and "d", added last,
    // is rearmost.
    EXPECT_EQ(order(*fixed), "dcba"); // each new item lies just above the background
}

TEST_F(TabBars, UnloadingKeepsTheOnlyTabAndMemoryWarningsSpareTheSelectedPage)
{
    auto a = page("A");
    bar->addViewController("A", "Alpha", {}, {}, {});
    bar->showTabAtIndex(0);
    bar->unloadTabBarItemNamed("A"); // the only one: refused
    EXPECT_EQ(bar->items()[0]->viewController(), a.get());

    auto b = page("B");
    bar->addViewController("B", "Beta", {}, {}, {});
    bar->showTabAtIndex(1);
    recorder.log.clear();
    // Beta is selected, so Alpha alone loses its page, and the delegate is told before that
    // happens.
    bar->unloadAllInactiveTabs();
    EXPECT_EQ(bar->items()[0]->viewController(), nullptr);
    EXPECT_EQ(bar->items()[1]->viewController(), b.get());
    EXPECT_EQ(recorder.log, std::vector<std::string>{"willUnload Alpha"});

    // The selected tab is unloaded by showing another, unloading, and showing it anew.
    recorder.loads.clear();
    bar->unloadTabBarItemNamed("B");
    // Alpha lost its page above, so showing it in between has to load it again. That is why "A" is
    // requested ahead of "B".
    EXPECT_EQ(recorder.loads, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(bar->selectedTab(), bar->items()[1].get());
}

TEST_F(TabBars, AnUnapprovedPlayerGetsTheStandInPageUntilTheTabIsUnloaded)
{
    bool approved = false;
    vz::ui::FacadeAnswers a;
    a.isLargeScreen = [] { return false; };
    // Captured by reference, so changing the local variable below changes what the bar is told on
    // its next question.
    a.hasUserApprovedDedir = [&approved] { return approved; };
    vz::ui::setFacadeAnswers(a);
    page("Real");
    page("StandIn");
    // Names two pages for one tab: the real one, and the one loaded while the player has not
    // approved.
    bar->addViewController("Real", std::string("StandIn"), "Tab", {}, {}, {});
    bar->addSegmentNamed("Other");
    bar->showTabAtIndex(0);
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"StandIn"});
    approved = true;
    bar->showTabAtIndex(1);
    bar->showTabAtIndex(0);
    // Approval is looked at when a page is loaded, not when it is shown, so the page already there
    // is kept.
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"StandIn"}); // kept after approval
    // Unlike unloadAllInactiveTabs(), this takes the selected tab's page too, and the next show
    // loads afresh with the new answer.
    bar->forceUnloadAllTabs();
    bar->showTabAtIndex(0);
    EXPECT_EQ(recorder.loads, (std::vector<std::string>{"StandIn", "Real"}));
}

TEST_F(TabBars, HidingSlidesTheBarDownAndTheSelectedPageTakesTheWholeHeight)
{
    auto a = page("A");
    bar->addViewController("A", "Alpha", {}, {}, {});
    bar->showTabAtIndex(0);
    platform::testing::UIDriver driver(*window);
    bar->hideTabBar();
    // The page grows to the full 480 at once, while the bar is still sliding, so no gap opens
    // behind the bar.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 480));
    EXPECT_FALSE(bar->isHidden()); // until the slide ends
    driver.advance(1);
    EXPECT_TRUE(bar->isHidden());
    // The bar moves down by its own height of 49 through its transform.
    EXPECT_EQ(bar->transform().ty, 49);
    bar->hideTabBar(); // already hidden: nothing
    EXPECT_EQ(bar->transform().ty, 49);
    bar->showTabBar();
    // When coming back the bar has to be visible before the slide starts, the reverse of the order
    // used for hiding.
    EXPECT_FALSE(bar->isHidden());
    driver.advance(1);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->transform().ty, 0);
    // Back to 480 - 49 = 431, so the page ends where the bar begins.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 431));
}

// The controller relays the bar's calls, and its own show calls tell the delegate once more.
class ControllerRecorder : public VZTabBarControllerDelegate
{
public:
    std::vector<std::string> log;
    void tabBarControllerDidLoadViewController(VZTabBarController&, ViewController&, VZTabBarItem& i) override
    {
        log.push_back("didLoad " + i.name());
    }
    void tabBarControllerDidSelectViewController(VZTabBarController&, ViewController*) override
    {
        log.push_back("didSelect");
    }
};

// Adds nothing of its own. The second base lets the bar hand the page its tab item, and the class
// registry can create the page without arguments.
class OwnedPage : public ViewController, public VZTabBarOwned
{
};

TEST_F(TabBars, TheControllerRelaysAndHandsThePageItsTab)
{
    // The registered name is the prefix "VZ", the page name "TabTestOwnedPage" used below, and the
    // ending "Controller". All three must fit together for the loader to find the class.
    vz::ClassRegistry::shared().define<OwnedPage>("VZTabTestOwnedPageController");
    VZControllerLoader::setClassNamePrefix("VZ");
    auto tabs = make<VZTabBarController>();
    ASSERT_TRUE(tabs->initWithFrame({0, 0, 320, 480}));
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 431, 320, 49));
    ControllerRecorder rec;
    tabs->setDelegate(&rec);
    tabs->addViewControllerWithBadgeValue("TabTestOwnedPage", std::nullopt, "Owned", std::nullopt,
                                          std::nullopt, std::nullopt, std::string("3"));
    // The badge belongs to the item, so its value shows before the tab's page has been loaded.
    EXPECT_EQ(tabs->tabBarItems()[0]->badgeView()->displayedText(), "3");
    tabs->showTabNamed("Owned");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"didLoad Owned", "didSelect", "didSelect"}));
    auto* page = dynamic_cast<OwnedPage*>(tabs->tabBar()->selectedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->owningTabBarItem(), tabs->tabBarItems()[0].get());
    // The page finds its badge through the item handed to it, without knowing the bar.
    setTabBadgeValue(*page, "5");
    EXPECT_EQ(tabs->tabBarItems()[0]->badgeView()->displayedText(), "5");

    // Uses the same class for a second tab; each tab holds a page of its own, so one can be
    // dropped while the other stays.
    tabs->addViewController("TabTestOwnedPage", std::nullopt, "Second", std::nullopt, std::nullopt,
                            std::nullopt);
    tabs->showTabNamed("Second");
    tabs->showTabNamed("Owned");
    // Both tabs have been shown and hold pages, with "Owned" selected. The warning makes the
    // controller drop the hidden page and keep the one on screen.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_TRUE(tabs->tabBarItems()[0]->viewController());
    EXPECT_FALSE(tabs->tabBarItems()[1]->viewController());
    // The prefix is static loader state and would otherwise carry over into later tests.
    VZControllerLoader::setClassNamePrefix("");
}

} // namespace

#include "kit/ui/VZSegmentedView.h"
#include "tests/kit/ui/ContrastSupport.h"

namespace
{

TEST_F(TabBars, TheSegmentedViewIsAStyleOneBarOfOverlappingSegments)
{
    for (bool large : {false, true})
    {
        setLargeScreen(large);
        auto s = make<VZSegmentedView>();
        // The height of 10 asked for here is not kept: the view sets its own, 33 or 40 depending
        // on the screen size.
        ASSERT_TRUE(s->initWithFrame({0, 0, 320, 10}));
        EXPECT_EQ(s->frame().size.height, large ? 40 : 33);
        EXPECT_EQ(s->style, 1);
        EXPECT_EQ(s->leftPadding, -1);
        EXPECT_EQ(s->rightPadding, -3);
        EXPECT_EQ(s->overlap, -1);
        EXPECT_EQ(s->badgeOffset, (Point{-10, 2}));
        EXPECT_TRUE(s->activeItemBackgroundImage);
        EXPECT_TRUE(s->inactiveItemBackgroundImage);
        s->addSegmentNamed("Friends");
        s->addSegmentNamed("Everyone");
        s->layoutSubviews();
        // The label starts at the padding's origin; centred text spans the item.
        EXPECT_EQ(s->items()[0]->nameLabel()->frame().origin.y, 1);
        // Two items share 325 points, 162.5 each. The second starts at -1 + 162.5 = 161.5, which
        // std::round takes away from zero to 162.
        EXPECT_EQ(s->items()[1]->frame().origin.x, std::round(-1 + (320 + 1 + 3 + 1) / 2.0f));
    }
}

TEST_F(TabBars, AnEmptyBackdropAndAPlainSegmentsIconSlotStayHidden)
{
    // The segmented control has no backdrop and its segments no icons: nothing of them shows.
    auto s = make<VZSegmentedView>();
    ASSERT_TRUE(s->initWithFrame({0, 0, 320, 33}));
    s->addSegmentNamed("Friends");
    EXPECT_TRUE(s->backgroundImageView()->isHidden());
    EXPECT_TRUE(s->items()[0]->imageView()->isHidden());
    // Disabling and enabling again must restore the slot's earlier state, so an item without an
    // icon does not end up with a visible empty slot.
    s->disableTabAtIndex(0, false);
    s->enableAllTabs();
    EXPECT_TRUE(s->items()[0]->imageView()->isHidden()) << "the overlay's removal leaves the slot hidden";

    // A backdrop picture and a tab's icons show; taking the picture away hides the backdrop again.
    Ref<PlatformImage> picture = tabImageNamed(std::string("VZBadgeLeftRed.png"));
    ASSERT_TRUE(picture);
    bar->setBackgroundImage(picture);
    EXPECT_FALSE(bar->backgroundImageView()->isHidden());
    // Items given pictures show their icon slot, in contrast to the plain segment above.
    bar->addSegmentNamed("Icons", picture, picture, picture);
    EXPECT_FALSE(bar->items().back()->imageView()->isHidden());
    bar->setBackgroundImage({});
    EXPECT_TRUE(bar->backgroundImageView()->isHidden());
}

TEST_F(TabBars, EachSegmentsTitleStandsWholeAndReadableOverItsOwnSegment)
{
    for (float scale : {1.0f, 2.0f})
        for (int chosen : {0, 1, 2})
        {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", segment " << chosen << " chosen");
            // Runs on the shared window for each of the six combinations of scale and chosen
            // segment, before the view is built.
            window->setScreenScale(scale);
            auto s = make<VZSegmentedView>();
            ASSERT_TRUE(s->initWithFrame({0, 0, 320, 10}));
            for (const char* name : {"All Time", "Today", "This week"})
                s->addSegmentNamed(name);
            container->addSubview(s.get());
            s->layoutSubviews();
            // Selects with both flags off, so the look of the chosen segment is tested without
            // item callbacks.
            s->showTabNamed(s->items()[std::size_t(chosen)]->name(), false, false);
            for (const auto& item : s->items())
            {
                SCOPED_TRACE(item->name());
                platform::Label& label = *item->nameLabel();
                const Rect text = kituitest::oneLineTextRect(label);
                // Taken in window coordinates, so the text can be compared with the segment it
                // stands over.
                const Rect segment = item->convertRectToView(item->bounds(), nullptr);
                // The title's natural width must fit in the label, or it would be cut short.
                EXPECT_LE(platform::sizeWithFont(label.text(), *label.font()).width,
                          label.bounds().size.width);
                EXPECT_GE(text.origin.x, segment.origin.x);
                EXPECT_LE(text.origin.x + text.size.width, segment.origin.x + segment.size.width);
                EXPECT_NEAR(text.origin.x + text.size.width / 2, segment.origin.x + segment.size.width / 2,
                            1);
                // Bold 14: large text.
                EXPECT_GE(kituitest::labelContrast(*window, label), 3.0);
            }
            // The window and container serve all rounds, so this view must go before the next one
            // is drawn in the same place.
            s->removeFromSuperview();
        }
}

// A tap both selects a tab and runs its callback, while selecting from code only selects.
TEST_F(TabBars, TheTabbedHeaderCallsBackOnlyForAChosenTabThatHasACallback)
{
    auto header = make<VZTabbedPageHeaderController>();
    std::vector<std::string> called;
    header->addTab("Friends", [&] { called.push_back("friends"); });
    header->addTab("Everyone", [&] { called.push_back("everyone"); });
    // An empty function is allowed: the tab can be chosen and nothing is called.
    header->addTab("Quiet", {});
    EXPECT_EQ(header->tabBar()->selectedTab()->name(), "Friends"); // the first, without a call
    EXPECT_TRUE(called.empty());
    container->addSubview(header->view());
    header->view()->setFrame({0, 0, 320, 33});
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Everyone"));
    EXPECT_EQ(called, std::vector<std::string>{"everyone"});
    // The count stays at one, so choosing the quiet tab neither fails nor calls another tab's
    // function.
    ASSERT_TRUE(driver.tap("Quiet"));
    EXPECT_EQ(called.size(), 1u);
    header->showTab("Friends"); // selects without calling
    EXPECT_EQ(header->tabBar()->selectedTab()->name(), "Friends");
    EXPECT_EQ(called.size(), 1u);
    header->setBadgeValue(4, "Everyone");
    EXPECT_EQ(header->tabBar()->items()[1]->badgeView()->displayedText(), "4");
    // Only the width of this view is taken over: the header becomes 480 wide, keeps its height of
    // 33 and stays at the origin, ignoring the offset of 5.
    auto table = View::viewWithFrame({5, 5, 480, 200});
    header->resizeView(*table);
    EXPECT_EQ(header->view()->frame(), Rect(0, 0, 480, 33));
}

} // namespace
