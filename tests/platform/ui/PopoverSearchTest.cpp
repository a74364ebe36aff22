/*
 * Plays a user's taps and keystrokes against a popover and a search bar through UIDriver, then
 * compares what the attached recorders logged with the expected callbacks. Each test builds its
 * own window and recorder, so nothing logged in one reaches the other.
 */
#include "platform/foundation/Device.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{

struct Content : ViewController
{
    // Nothing clears this between presentations, so the last entry tells how the latest one ended.
    std::vector<std::string> calls;
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
};

struct Dismissals : PopoverControllerDelegate
{
    int count = 0;
    void popoverControllerDidDismissPopover(PopoverController&) override { ++count; }
};

TEST(Popovers, OnlyTheTabletHasThemAndATouchOutsideEndsThem)
{
    // The profile is global, so it is put back before the popover is built. A failed EXPECT does
    // not leave the test, so the restore still runs.
    const DeviceProfile saved = Device::profile();
    Device::setProfile(DeviceProfile::phone());
    EXPECT_FALSE(PopoverController::isAvailable());
    Device::setProfile(DeviceProfile::tablet());
    EXPECT_TRUE(PopoverController::isAvailable());
    Device::setProfile(saved);

    auto window = Window::windowWithFrame({0, 0, 768, 1024});
    auto anchor = View::viewWithFrame({100, 100, 40, 40});
    window->addSubview(anchor.get());
    auto content = make<Content>();
    auto popover = PopoverController::controllerWithContentViewController(content);
    popover->setPopoverContentSize({300, 200});
    Dismissals dismissals;
    popover->setDelegate(&dismissals);
    // The rectangle is in the anchor's own coordinates, hence the view passed with it. Centred
    // under x = 120, a panel 300 wide would start at -30, so it is pushed to 0.
    popover->presentPopoverFromRect(anchor->bounds(), anchor.get(), PopoverArrowDirectionAny, true);
    ASSERT_TRUE(popover->isPopoverVisible());
    // Below the anchor, centred on it, kept inside the window.
    EXPECT_EQ(popover->panelFrame(), (Rect{0, 140, 300, 200}));
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    platform::testing::UIDriver driver(*window);
    // The panel covers x 0 to 300 and y 140 to 340, so this point lies outside it.
    ASSERT_TRUE(driver.tapAt({600, 900}));
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(dismissals.count, 1);
    // Dismissed in code: the delegate hears nothing.
    popover->presentPopoverFromRect({0, 900, 10, 10}, window.get(), PopoverArrowDirectionAny, false);
    // Below, the panel would run from 910 to 1110, past the window's 1024; above, its top is 900 -
    // 200.
    EXPECT_EQ(popover->panelFrame().origin.y, 700); // no room below: above the rectangle
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(dismissals.count, 1);
    EXPECT_EQ(content->calls.back(), "didDisappear");
}

TEST(SearchBars, TypingAndReturnReachTheDelegate)
{
    struct Log : SearchBarDelegate
    {
        std::vector<std::string> texts;
        int searches = 0;
        void textDidChange(SearchBar&, const std::string& t) override { texts.push_back(t); }
        void searchBarSearchButtonClicked(SearchBar&) override { ++searches; }
    } log;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    auto bar = SearchBar::searchBarWithFrame({0, 0, 320, 44});
    bar->setPlaceholder("Search");
    bar->setDelegate(&log);
    window->addSubview(bar.get());
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Search"));
    ASSERT_TRUE(driver.type("Bö"));
    ASSERT_TRUE(driver.pressReturn());
    // One callback per character, each with the whole text so far; the ö must arrive whole
    // although UTF-8 gives it two bytes.
    EXPECT_EQ(log.texts, (std::vector<std::string>{"B", "Bö"}));
    EXPECT_EQ(bar->text(), "Bö");
    EXPECT_EQ(log.searches, 1);
    bar->resignFirstResponder();
}

} // namespace
