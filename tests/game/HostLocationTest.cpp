// The host's --location option: the texts it takes and refuses, and the position the location
// manager then reports.

#include "game/HostOptions.h"
#include "platform/location/LocationManager.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

namespace
{

// Checks the option in two stages: the parser alone, fed argument lists directly, then one parsed
// result applied and observed through a LocationManager. Reports is the delegate that gathers
// coordinates and counts failures, so the second test can read them after its run loop wait. That
// test also calls the static scriptSilence before applying the option and again at its end.
struct Reports : platform::LocationManagerDelegate
{
    std::vector<platform::LocationCoordinate2D> positions;
    int failures = 0;
    void didUpdateToLocation(platform::LocationManager&, const platform::Ref<platform::Location>& now,
                             const platform::Ref<platform::Location>&) override
    {
        positions.push_back(now->coordinate());
    }
    void didFailWithError(platform::LocationManager&, const platform::Error&) override { ++failures; }
};

TEST(HostLocation, TheOptionTakesLatitudeAndLongitudeInDegrees)
{
    struct Row
    {
        std::string text;
        // Empty when the text must be refused.
        std::optional<platform::LocationCoordinate2D> position;
    };
    // 0,180 sits on the longitude limit and passes; 91 and 181 lie one degree past theirs. "48.8"
    // has too few numbers, "1,2,3" too many.
    const std::vector<Row> rows = {
        {"48.8566,2.3522", platform::LocationCoordinate2D{48.8566, 2.3522}},
        {"-33.9,151.2", platform::LocationCoordinate2D{-33.9, 151.2}},
        {"0,180", platform::LocationCoordinate2D{0, 180}},
        {"91,0", std::nullopt},
        {"0,181", std::nullopt},
        {"48.8", std::nullopt},
        {"north,east", std::nullopt},
        {"1,2,3", std::nullopt},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        std::string error;
        auto o = host::parseHostOptions({"--location", row.text}, error);
        // Stops on a mismatch, so past the check for a refused text row.position surely holds a
        // value to dereference.
        ASSERT_EQ(o.has_value(), row.position.has_value()) << error;
        if (!o)
        {
            EXPECT_EQ(error, "--location wants LAT,LON in degrees (-90 to 90, -180 to 180), not \"" +
                                 row.text + "\"");
            continue;
        }
        ASSERT_TRUE(o->location);
        EXPECT_DOUBLE_EQ(o->location->latitude, row.position->latitude);
        EXPECT_DOUBLE_EQ(o->location->longitude, row.position->longitude);
    }
    std::string error;
    EXPECT_FALSE(host::parseHostOptions({"--location"}, error));
    EXPECT_EQ(error, "--location needs a value");
    auto none = host::parseHostOptions({"--headless"}, error);
    ASSERT_TRUE(none);
    // Without the option the location stays empty, which keeps it distinct from a given 0,0.
    EXPECT_FALSE(none->location);
}

TEST(HostLocation, TheLocationManagerReportsThePositionGiven)
{
    std::string error;
    auto o = host::parseHostOptions({"--location", "51.5,-0.12"}, error);
    ASSERT_TRUE(o) << error;
    platform::LocationManager::scriptSilence();
    host::applyLocationOption(*o);
    Reports reports;
    auto manager = platform::make<platform::LocationManager>();
    manager->setDelegate(&reports);
    manager->startUpdatingLocation();
    // An assertion, since positions[0] below must not be read from an empty vector.
    ASSERT_TRUE(bdtest::runUntil([&] { return !reports.positions.empty(); }, 5));
    EXPECT_DOUBLE_EQ(reports.positions[0].latitude, 51.5);
    EXPECT_DOUBLE_EQ(reports.positions[0].longitude, -0.12);
    EXPECT_EQ(reports.failures, 0);
    manager->stopUpdatingLocation();
    // The manager was given the address of a local, so it is detached before the test returns.
    manager->setDelegate(nullptr);
    platform::LocationManager::scriptSilence();
}

} // namespace
