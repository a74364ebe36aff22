/*
 * Checks that the real clock follows system time, that a virtual clock moves only by explicit
 * calls, and that a scoped one replaces the global clock just for its lifetime.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace platform;

TEST(ClockTest, RealClockIsMonotonicAndWallTimeIsNow)
{
    ASSERT_FALSE(platform::clock().isVirtual());
    double a = platform::clock().now();
    double b = platform::clock().now();
    EXPECT_LE(a, b);
    // std::time counts whole seconds, so up to one second of the tolerance covers truncation and
    // the rest covers delay between the two readings.
    EXPECT_NEAR(platform::clock().wallTime(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvanced)
{
    VirtualClock c(50.0, 1000000.0);
    EXPECT_TRUE(c.isVirtual());
    EXPECT_DOUBLE_EQ(c.now(), 50.0);
    EXPECT_DOUBLE_EQ(c.wallTime(), 1000000.0);
    c.advance(2.5);
    EXPECT_DOUBLE_EQ(c.now(), 52.5);
    EXPECT_DOUBLE_EQ(c.wallTime(), 1000002.5);
    c.advance(-10.0); // monotonic: never goes back
    EXPECT_DOUBLE_EQ(c.now(), 52.5);
}

TEST(ClockTest, SettingWallTimeKeepsMonotonicTime)
{
    VirtualClock c;
    double before = c.now();
    c.setWallTime(100.0); // the wall clock went backwards
    EXPECT_DOUBLE_EQ(c.wallTime(), 100.0);
    EXPECT_DOUBLE_EQ(c.now(), before);
    // Advancing moves wall time on from the newly set value: 100 + 1 gives 101.
    c.advance(1.0);
    EXPECT_DOUBLE_EQ(c.wallTime(), 101.0);
}

TEST(ClockTest, ScopedVirtualClockInstallsAndRestores)
{
    {
        ScopedVirtualClock vc(7.0);
        EXPECT_TRUE(platform::clock().isVirtual());
        EXPECT_DOUBLE_EQ(platform::clock().now(), 7.0);
        vc->advance(3.0);
        EXPECT_DOUBLE_EQ(platform::clock().now(), 10.0);
        EXPECT_DOUBLE_EQ((*vc).now(), 10.0);
    }
    EXPECT_FALSE(platform::clock().isVirtual());
}
