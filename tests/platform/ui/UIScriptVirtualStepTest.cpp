// Under a virtual clock a script's waits can move time one step at a time, returning between
// steps, so that the program running the script draws its frames all through a wait.

#include "platform/foundation/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/testing/UIScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace platform;
using platform::testing::UIDriver;
using platform::testing::UIScript;

namespace
{

struct Steps
{
    int passes = 0;
    double largestMove = 0;
    double moved = 0;
    bool ok = true;
    std::string error;
};

// Steps the script to its end (at most 10,000 passes), noting how far each pass moved the clock.
Steps runToEnd(UIScript& script, UIDriver& driver)
{
    Steps s;
    const double start = platform::clock().now();
    while (!script.finished() && s.passes < 10000)
    {
        const double before = platform::clock().now();
        s.ok = script.step(driver, s.error);
        ++s.passes;
        s.largestMove = std::max(s.largestMove, platform::clock().now() - before);
        if (!s.ok)
            break;
    }
    s.moved = platform::clock().now() - start;
    return s;
}

TEST(UIScriptVirtualStep, WaitsMoveTheClockOneStepAPassAndWholeWhenNoStepIsSet)
{
    ScopedVirtualClock virtualClock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setRootViewController(ViewController::controller());
    UIDriver driver(*window);
    struct Case
    {
        double step;
        int fewestPasses, mostPasses;
        double largestMove;
    };
    // The last wait, of 0, ends at the pass after the one that began it.
    for (const Case& c : {Case{0, 1, 1, 0.75}, Case{0.1, 8, 10, 0.1}, Case{1.0 / 60, 45, 49, 1.0 / 60}})
    {
        SCOPED_TRACE(c.step);
        std::string error;
        auto script = UIScript::parse("wait 0.5\nwait 0.25\nwait 0\n", error);
        ASSERT_TRUE(script) << error;
        script->setVirtualStep(c.step);
        const Steps s = runToEnd(*script, driver);
        ASSERT_TRUE(s.ok) << s.error;
        EXPECT_TRUE(script->finished());
        EXPECT_GE(s.passes, c.fewestPasses);
        EXPECT_LE(s.passes, c.mostPasses);
        EXPECT_LE(s.largestMove, c.largestMove + 1e-9);
        EXPECT_NEAR(s.moved, 0.75, 1e-6);
    }
}

TEST(UIScriptVirtualStep, AScriptThatEndsWithAWaitFinishesOnlyOnceTheWaitIsOver)
{
    ScopedVirtualClock virtualClock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setRootViewController(ViewController::controller());
    UIDriver driver(*window);
    std::string error;
    auto script = UIScript::parse("wait 0.5\n", error);
    ASSERT_TRUE(script) << error;
    script->setVirtualStep(0.1);
    ASSERT_TRUE(script->step(driver, error)) << error;
    EXPECT_FALSE(script->finished()) << "the wait has begun, not ended";
    const Steps s = runToEnd(*script, driver);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(script->finished());
    EXPECT_NEAR(s.moved, 0.5, 1e-6) << "the whole wait went by before the end";
}

TEST(UIScriptVirtualStep, AWaitForMovesTheClockByTheStepUntilItsLimit)
{
    ScopedVirtualClock virtualClock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setRootViewController(ViewController::controller());
    UIDriver driver(*window);
    std::string error;
    auto script = UIScript::parse("waitfor \"Nowhere\" 0.5\n", error);
    ASSERT_TRUE(script) << error;
    script->setVirtualStep(0.05);
    const Steps s = runToEnd(*script, driver);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("\"Nowhere\" did not show within 0.5 s"), std::string::npos) << s.error;
    EXPECT_LE(s.largestMove, 0.05 + 1e-9);
    EXPECT_GE(s.passes, 10);
}

// An indicator may turn for work that takes real time and is no load the driver is told of (a page
// engine's): once the settle's seconds of the clock are spent while it turns, the clock stands
// still and the settle goes on until the indicator stops, at most the same seconds of real time.
TEST(UIScriptVirtualStep, ASettleOutlastsItsClockSecondsWhileAnIndicatorTurnsWithTheClockStill)
{
    ScopedVirtualClock virtualClock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setRootViewController(ViewController::controller());
    auto spinner = ActivityIndicatorView::indicatorWithStyle(ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    window->rootViewController()->view()->addSubview(spinner.get());
    UIDriver driver(*window);
    struct Case
    {
        const char* what;
        bool stopsAfterTheClock; // the work ends after the clock's seconds, or never
        double limit;
    };
    for (const Case& c : {Case{"the work ends", true, 5}, Case{"the work never ends", false, 0.3}})
    {
        SCOPED_TRACE(c.what);
        spinner->startAnimating();
        std::string error;
        auto script = UIScript::parse("settle " + std::to_string(c.limit) + "\n", error);
        ASSERT_TRUE(script) << error;
        script->setVirtualStep(0.25);
        const double start = platform::clock().now();
        const auto realStart = std::chrono::steady_clock::now();
        int passesAfterTheClock = 0;
        while (!script->finished() && passesAfterTheClock < 100000)
        {
            ASSERT_TRUE(script->step(driver, error)) << error;
            if (platform::clock().now() - start > c.limit)
                ++passesAfterTheClock;
            if (c.stopsAfterTheClock && passesAfterTheClock == 20)
            {
                EXPECT_FALSE(script->finished()) << "the settle ended while the indicator turned";
                EXPECT_LE(platform::clock().now() - start, c.limit + 0.25 + 1e-9) << "the clock moved on";
                spinner->stopAnimating();
            }
        }
        EXPECT_TRUE(script->finished());
        EXPECT_GT(passesAfterTheClock, c.stopsAfterTheClock ? 20 : 1);
        EXPECT_LE(platform::clock().now() - start, c.limit + 0.25 + 0.5 + 1.0 / 60 + 1e-9);
        const double realSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
        if (!c.stopsAfterTheClock)
        {
            EXPECT_GE(realSeconds, c.limit) << "the settle gave up before its seconds of real time";
        }
        spinner->stopAnimating();
    }
}

} // namespace
