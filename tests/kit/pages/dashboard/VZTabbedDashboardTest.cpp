/*
 * Checks the tabbed dashboard against tab sets stored as property lists: which file it reads,
 * which entries it keeps, and how it lays out and switches its tabs. Small builders assemble a tab
 * set as a dictionary, and the fixture writes it into a bundle directory or under a cache root,
 * both inside one temporary directory. Tests that write neither run on the three-tab bundle the
 * base fixture provides. The bundle, screen flags and cache functions are set before show(), which
 * yields the dashboard under test. Tests that loop over cases call TearDown() and SetUp() by hand
 * between passes.
 */
#include "DashboardTestSupport.h"

#include "kit/ui/VZTabBar.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Label.h"
#include "tests/support/Require.h"

#include <cstdlib>
#include <filesystem>

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// The image names keep a "%@" that the dashboard replaces with its layout suffix. The stem
// "VZTabGames" gives "VZTabGames%@Active.png", which turns into "VZTabGamesIPadActive.png" on a
// large screen.
platform::Dictionary tabEntry(const std::string& name, const std::string& controller,
                              const std::string& imageStem, const std::string& badge = {})
{
    platform::Dictionary d{{"name", name},
                           {"controller", controller},
                           {"activeImage", imageStem + "%@Active.png"},
                           {"inactiveImage", imageStem + "%@Inactive.png"},
                           {"disabledImage", imageStem + "%@Disabled.png"}};
    // Without a badge name the key is left out altogether instead of being stored empty.
    if (!badge.empty())
        d.set("badge", badge);
    return d;
}

// Both tab names default to GameProfile, so a test about something else passes only its tabs.
platform::Dictionary tabSet(platform::Array tabs, const std::string& defaultTab = "GameProfile",
                            const std::string& offlineTab = "GameProfile")
{
    return {{"tabs", std::move(tabs)}, {"defaultTab", defaultTab}, {"offlineTab", offlineTab}};
}

// Names come back in bar order, so comparing the result with a vector checks the order as well as
// which tabs were kept.
std::vector<std::string> tabNames(VZTabbedDashboardController& d)
{
    std::vector<std::string> names;
    for (const auto& item : d.tabBarItems())
        names.push_back(item->name());
    return names;
}

class TabSet : public DashboardTest
{
protected:
    // A bundle of the test's own holding this tab set, written as XML or (by plistutil) binary.
    void bundleWith(const platform::Dictionary& set, platform::PropertyListFormat format)
    {
        const std::string xml = dir.file("TabBar.xml");
        ASSERT_TRUE(platform::writePropertyList(set, xml));
        std::filesystem::create_directories(dir.file("bundle"));
        // Both formats end up under the same file name, so the name gives the reader no hint
        // whether it holds XML or binary.
        const std::string target = dir.file("bundle/TabBar.plist");
        if (format == platform::PropertyListFormat::XML)
            std::filesystem::copy_file(xml, target);
        else
        {
            // Without the tool this returns before the bundle is set, so the caller has to stop as
            // well.
            if (!bdtest::requireTool("plistutil"))
                return;
            const std::string cmd = "plistutil -i '" + xml + "' -f bin -o '" + target + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            // Reading the format back proves the converted file really is binary; otherwise the
            // binary case could pass on a second XML file.
            platform::PropertyListFormat read{};
            ASSERT_TRUE(platform::propertyListFromFile(target, &read));
            ASSERT_EQ(read, platform::PropertyListFormat::Binary);
        }
        bundle = dir.file("bundle");
        answer();
    }
    // A cache root holding this tab set at the path the cache serves it from.
    std::string cacheWith(const platform::Dictionary& set)
    {
        const std::string root = dir.file("cache");
        std::filesystem::create_directories(root + "/tabbar");
        // EXPECT_ and not ASSERT_, because ASSERT_ returns without a value and so can't be used in
        // a function that returns a string.
        EXPECT_TRUE(platform::writePropertyList(set, root + "/" + vz::pages::dashboard::kTabSetCachePath));
        return root;
    }
    // Lives as long as the fixture object, so its files outlast a TearDown() and SetUp() called by
    // hand. Loops that write here must delete what the previous pass left.
    bdtest::TempDir dir;
};

TEST_F(TabSet, TheDashboardIsBuiltFromTheBundlesTabSetInXmlAndBinaryForm)
{
    for (auto format : {platform::PropertyListFormat::XML, platform::PropertyListFormat::Binary})
    {
        SCOPED_TRACE(format == platform::PropertyListFormat::XML ? "xml" : "binary");
        // copy_file() fails if its target exists, so the previous pass's bundle has to go first.
        std::filesystem::remove_all(dir.file("bundle"));
        std::filesystem::remove(dir.file("TabBar.xml"));
        // Two tabs instead of the usual three, and a default tab that differs from the offline
        // tab: reading another file or swapping the two names would show up below.
        bundleWith(tabSet({tabEntry("Now Playing", "GameProfile", "VZTabNowPlaying", "nowPlayingBadge"),
                           tabEntry("Games", "GameDiscovery", "VZTabGames")},
                          "GameDiscovery", "GameProfile"),
                   format);
        // An ASSERT_ or a skip inside bundleWith() leaves only that helper, so the test has to
        // check for both before it goes on.
        if (HasFatalFailure() || IsSkipped())
            return;
        VZTabbedDashboardController& d = show();
        EXPECT_EQ(tabNames(d), (std::vector<std::string>{"Now Playing", "Games"}));
        EXPECT_EQ(d.defaultTab(), "GameDiscovery");
        EXPECT_EQ(d.offlineTab(), "GameProfile");
        ASSERT_TRUE(d.tabBar()->selectedTab());
        EXPECT_EQ(d.tabBar()->selectedTab()->viewControllerName(), "GameDiscovery");
        TearDown();
        SetUp();
    }
}

TEST_F(TabSet, TheCachedTabSetWinsOnlyWhileTheCacheVouchesForItAndItReads)
{
    const platform::Dictionary cached = tabSet({tabEntry("Cached A", "GameProfile", "VZTabNowPlaying"),
                                                tabEntry("Cached B", "DuDodoz", "VZTabDuDodoz")});
    struct Case
    {
        const char* what;
        bool valid;
        bool fileThere;
        bool corrupt;
        std::vector<std::string> expected;
    };
    // The tabs of the base fixture's bundle, expected whenever the cached copy can't be used.
    const std::vector<std::string> bundled{"Now Playing", "DuDodoz", "Games"};
    // Only the first row may use the cached file. The others each break one condition: the cache's
    // word, the file's presence, or its being readable.
    const Case cases[] = {
        {"valid cached copy", true, true, false, {"Cached A", "Cached B"}},
        {"cache says not valid", false, true, false, bundled},
        {"valid but missing", true, false, false, bundled},
        {"valid but not a property list", true, true, true, bundled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("cache"));
        // Every case starts from a good cached file, which is then removed or overwritten, so the
        // rows differ only in the condition they name.
        std::string root = cacheWith(cached);
        const std::string file = root + "/" + vz::pages::dashboard::kTabSetCachePath;
        if (!c.fileThere)
            std::filesystem::remove(file);
        if (c.corrupt)
        {
            std::filesystem::remove(file);
            std::FILE* f = std::fopen(file.c_str(), "w");
            // The tags are never closed, so the file exists and opens but can't be parsed.
            std::fputs("<plist><dict><key>tabs</key>", f);
            std::fclose(f);
        }
        std::vector<std::string> asked;
        const bool valid = c.valid;
        // The first function answers whether a path is valid and notes each path it was asked
        // about; the second gives the cache root. The first holds a reference to this pass's list,
        // so each pass installs a new pair.
        vz::pages::dashboard::setTabSetCache({[&asked, valid](const std::string& path)
                                              {
                                                  asked.push_back(path);
                                                  return valid;
                                              },
                                              [root] { return root; }});
        EXPECT_EQ(tabNames(show()), c.expected);
        // The cache is asked exactly once per dashboard, with a path relative to its root, even
        // when the file turns out to be missing or unreadable.
        EXPECT_EQ(asked, (std::vector<std::string>{"tabbar/TabBar.plist"}));
        TearDown();
        SetUp();
    }
}

TEST_F(TabSet, WhatAServerTabSetNamesIsCheckedAgainstTheKnownPagesAndBadges)
{
    VZBadgeFunctions::registerFunction("nowPlayingBadge", [] { return std::string("3"); });
    // One good entry, one naming an unknown page, and one with a known page but a badge name that
    // isn't registered. The second tab is dropped; the third stays, and only its badge is
    // affected.
    const platform::Dictionary set =
        tabSet({tabEntry("Now Playing", "GameProfile", "VZTabNowPlaying", "nowPlayingBadge"),
                tabEntry("Shut", "shutdown", "VZTabGames"),
                tabEntry("Games", "GameDiscovery", "VZTabGames", "dismissDashboard")});
    const std::string root = cacheWith(set);
    vz::pages::dashboard::setTabSetCache({[](const std::string&) { return true; }, [root] { return root; }});
    VZTabbedDashboardController& d = show();
    // Asserted because the items are indexed below: "Shut" is gone, so index 1 is "Games".
    ASSERT_EQ(tabNames(d), (std::vector<std::string>{"Now Playing", "Games"}));
    d.tabBar()->setOnlineStatus(true);
    EXPECT_EQ(d.tabBarItems()[0]->badgeView()->label()->text(), "3");
    // A badge name that is no registered badge function shows "0", and no facade call is made.
    EXPECT_EQ(d.tabBarItems()[1]->badgeView()->label()->text(), "0");
    // An unregistered name yields no value here, so the "0" on the label above is not this
    // function's answer but what is shown in its absence.
    EXPECT_EQ(VZTabbedDashboardController::badgeValueProcess("dismissDashboard"), std::nullopt);
    EXPECT_EQ(VZTabbedDashboardController::badgeValueProcess(""), std::nullopt);
    EXPECT_EQ(VZTabbedDashboardController::badgeValueProcess("nowPlayingBadge"), "3");
    // The badge function was registered through a static call, outside the fixture, so the
    // defaults are put back for later tests.
    VZBadgeFunctions::registerDefaults();
}

TEST_F(TabSet, ImageNamesTakeTheLayoutSuffix)
{
    struct Case
    {
        bool large, landscape;
        const char* suffix;
        float tabWidth; // the bundle's pictures of each layout have their own width
    };
    // A large screen uses "IPad" in both orientations; only a small one tells landscape from
    // portrait.
    for (const Case c : {Case{true, true, "IPad", 213}, Case{true, false, "IPad", 213},
                         Case{false, true, "Landscape", 160}, Case{false, false, "Portrait", 106}})
    {
        SCOPED_TRACE(c.suffix);
        // The flags are set again on each pass, and answer() follows them before the suffix is
        // read or the dashboard shown.
        large = c.large;
        landscape = c.landscape;
        answer();
        EXPECT_EQ(vz::pages::dashboard::layoutSuffix(), c.suffix);
        VZTabbedDashboardController& d = show();
        ASSERT_EQ(d.tabBarItems().size(), 3u);
        VZTabBarItem& first = *d.tabBarItems()[0];
        for (const auto& item : d.tabBarItems())
        {
            // Asserted because the size checks below dereference both images.
            ASSERT_TRUE(item->imageView()->image()) << item->name();
            ASSERT_TRUE(item->backgroundView()->image()) << item->name();
            EXPECT_EQ(item->imageView()->image()->size(), (platform::Size{c.tabWidth, 36})) << item->name();
            EXPECT_EQ(item->backgroundView()->image()->size(), (platform::Size{c.tabWidth, 36}));
            // The tab takes the width of its picture: in portrait three tabs of 106 cover 318 of
            // the 320 points.
            EXPECT_EQ(item->frame().size.width, c.tabWidth);
        }
        EXPECT_EQ(first.frame().origin.x, 0);
        TearDown();
        SetUp();
    }
    // A name without the "%@" placeholder comes back unchanged, so pictures shared by all layouts
    // need no suffix.
    EXPECT_EQ(VZTabbedDashboardController::imageProcessFromString("VZTabBarDivider.png", "IPad"),
              "VZTabBarDivider.png");
    EXPECT_EQ(VZTabbedDashboardController::imageProcessFromString("A%@B.png", "Portrait"), "APortraitB.png");
}

TEST_F(TabSet, OneTabOrNoneHidesTheBarWithHeightZero)
{
    struct Case
    {
        const char* what;
        std::optional<platform::Dictionary> set;
        std::size_t tabs;
    };
    // A single tab still gets an item, though the bar is hidden. A set without a tab array and a
    // missing file both give no items and must not keep the dashboard from being built.
    const Case cases[] = {
        {"one tab", tabSet({tabEntry("Now Playing", "GameProfile", "VZTabNowPlaying")}), 1},
        {"no tab array", platform::Dictionary{{"defaultTab", "GameProfile"}}, 0},
        {"no file at all", std::nullopt, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("bundle"));
        std::filesystem::remove(dir.file("TabBar.xml"));
        if (c.set)
            bundleWith(*c.set, platform::PropertyListFormat::XML);
        else
        {
            // An existing but empty bundle directory. bundleWith() is bypassed here, so its last
            // two steps are repeated.
            std::filesystem::create_directories(dir.file("bundle"));
            bundle = dir.file("bundle");
            answer();
        }
        VZTabbedDashboardController& d = show();
        EXPECT_EQ(d.tabBarItems().size(), c.tabs);
        EXPECT_TRUE(d.tabBar()->isHidden());
        EXPECT_EQ(d.tabBar()->bounds().size.height, 0);
        // With no file there are no names to fall back on, so both are absent and not empty
        // strings.
        if (!c.set)
        {
            EXPECT_EQ(d.defaultTabName(), std::nullopt);
            EXPECT_EQ(d.offlineTabName(), std::nullopt);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(TabSet, TheDashboardOpensOnItsDefaultTabWithThatPageShownOverAnOpaqueHost)
{
    VZTabbedDashboardController& d = show();
    // Ticker strip on top, the tabs' container under it, the 36-point bar at its bottom.
    EXPECT_EQ(d.hostView()->frame(), (platform::Rect{0, 0, 320, 480}));
    EXPECT_EQ(d.tickerView()->frame(), (platform::Rect{0, 0, 320, 24}));
    EXPECT_EQ(d.containerView()->frame(), (platform::Rect{0, 24, 320, 456}));
    // In the container's coordinates: 420 + 36 = 456, the container's height. The page below is
    // 420 high, so it ends where the bar begins.
    EXPECT_EQ(d.tabBar()->frame(), (platform::Rect{0, 420, 320, 36}));
    EXPECT_EQ(d.hostView()->subviews().back().get(), d.tickerView());
    EXPECT_TRUE(d.hostView()->isOpaque());
    ASSERT_TRUE(d.hostView()->backgroundColor());
    EXPECT_EQ(d.hostView()->backgroundColor()->alpha(), 1);

    VZTabBarItem* selected = d.tabBar()->selectedTab();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->viewControllerName(), "GameProfile");
    auto* page = dynamic_cast<VZTabbedDashboardPageController*>(selected->viewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->view()->superview(), d.containerView());
    EXPECT_FALSE(page->view()->isHidden());
    EXPECT_EQ(page->view()->frame(), (platform::Rect{0, 0, 320, 420}));
    EXPECT_EQ(selected->imageView()->alpha(), 1);
    // Only the selected tab's page is built.
    EXPECT_FALSE(d.tabBarItems()[1]->viewController());
    EXPECT_FALSE(page->isInHiddenTab());

    // Switching tabs hides the first page but keeps it, so the pointer taken above is still used
    // here. The second tab's controller exists only after this call.
    d.showTabViewControllerNamed("DuDodoz");
    EXPECT_TRUE(page->isInHiddenTab());
    EXPECT_TRUE(page->view()->isHidden());
    auto* second = dynamic_cast<VZNavigationController*>(d.tabBarItems()[1]->viewController());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isInHiddenTab());
}

TEST_F(TabSet, GoingOfflineShowsTheOfflineTabAloneAndGoingOnlineEnablesEveryTab)
{
    // Set before show(), so the dashboard starts offline instead of being switched.
    online = false;
    VZTabbedDashboardController& d = show();
    ASSERT_EQ(d.tabBarItems().size(), 3u);
    EXPECT_EQ(d.tabBar()->selectedTab()->viewControllerName(), "GameProfile");
    EXPECT_FALSE(d.tabBarItems()[0]->isDisabled());
    EXPECT_TRUE(d.tabBarItems()[1]->isDisabled());
    EXPECT_TRUE(d.tabBarItems()[2]->isDisabled());
    EXPECT_EQ(VZTickerProxy::instance().recipient(), &d) << "the ticker waits for a reply";

    online = true;
    // Queued before going online, so there is a message for the ticker to show when it asks again.
    VZTickerProxy::queueNewMessage("Back online");
    VZTabbedDashboardController::setOnlineMode(d);
    for (const auto& item : d.tabBarItems())
        EXPECT_FALSE(item->isDisabled());
    EXPECT_EQ(d.tickerView()->text(), "Back online") << "the ticker starts again";

    // Moves off the offline tab first; otherwise finding GameProfile selected afterwards would
    // prove nothing.
    d.showTabViewControllerNamed("GameDiscovery");
    VZTabbedDashboardController::setOfflineMode(d);
    EXPECT_EQ(d.tabBar()->selectedTab()->viewControllerName(), "GameProfile");
    EXPECT_TRUE(d.tabBarItems()[2]->isDisabled());
}

TEST_F(TabSet, APhoneInLandscapeGetsTheTouchTrapBesideTheCloseButton)
{
    landscape = true;
    answer();
    VZTabbedDashboardController& d = show();
    ASSERT_TRUE(d.landscapeTouchTrap());
    // The trap reaches from x 440 to 480 and from y 19 to 29.
    EXPECT_EQ(d.landscapeTouchTrap()->frame(), (platform::Rect{440, 19, 40, 10}));
    EXPECT_EQ(d.landscapeTouchTrap()->superview(), d.hostView());
    TearDown();
    SetUp();
    // The same orientation on a large screen has no trap, so landscape alone doesn't call for one.
    large = true;
    landscape = true;
    answer();
    EXPECT_FALSE(show().landscapeTouchTrap());
}

} // namespace
