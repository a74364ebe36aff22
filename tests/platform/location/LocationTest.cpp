// Distances on the ellipsoid checked against GeodSolve (an independent program of the geodesic
// library's tools) and hand-known values, and the scripted position source.

#include "platform/location/Location.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/LocationManager.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace platform;

namespace
{

// Degrees throughout, latitude before longitude; the brace lists below rely on this field order.
struct Pair
{
    double lat1, lon1, lat2, lon2;
};

// No expected distances are kept here, because GeodSolve works them out for each pair during the
// run.
const std::vector<Pair> kPairs = {
    {0, 0, 0, 1},                       // one degree of longitude on the equator
    {0, 179.5, 0, -179.5},              // across the 180th meridian
    {-16.5, 179.9, -17.2, -179.6},      // across it, south of the equator
    {51.5, -0.13, -33.87, 151.21},      // long way round
    {0, 0, 0.5, 179.7},                 // nearly antipodal
    {89.9, 0, -89.9, 180},              // pole to pole
    {40.64, -73.78, 1.36, 103.99},      // over the pole region
    {48.8566, 2.3522, 48.8567, 2.3523}, // a few metres
};

TEST(Location, DistancesAgreeWithGeodSolve)
{
    if (!bdtest::requireTool("GeodSolve"))
        return;
    for (const auto& p : kPairs)
    {
        std::ostringstream input;
        // The stream's default of six significant digits is just enough for 48.8567; a longer
        // coordinate would be rounded, and the two programs would then measure different points.
        input.precision(10);
        input << p.lat1 << " " << p.lon1 << " " << p.lat2 << " " << p.lon2;
        SCOPED_TRACE(input.str());
        // With -i the tool solves the inverse problem: two positions in, then the azimuths at both
        // ends and the distance in metres out. The azimuths are read only to reach the third
        // number.
        bdtest::ChildProcess solve({bdtest::findTool("GeodSolve"), "-i", "--input-string", input.str()});
        std::istringstream out(solve.readAll());
        double azi1 = 0, azi2 = 0, metres = -1;
        ASSERT_TRUE(out >> azi1 >> azi2 >> metres);
        const double ours = Location::locationWithLatitude(p.lat1, p.lon1)
                                ->distanceFromLocation(*Location::locationWithLatitude(p.lat2, p.lon2));
        // A tenth of a percent plus a millimetre: about 111 m for one degree on the equator, about
        // 14 mm for the pair a few metres apart.
        EXPECT_NEAR(ours, metres, metres * 0.001 + 0.001);
    }
}

TEST(Location, HandKnownDistancesAndInvalidCoordinates)
{
    struct Case
    {
        Pair pair;
        double metres;
        double tolerance;
    };
    // One degree on the equator is 6378137 m × π / 180 = 111319.49 m, and 361° comes down to the
    // same 1°. Latitude 91, NAN and infinity must give exactly -1, hence the zero tolerance.
    const std::vector<Case> cases = {
        {{0, 0, 0, 1}, 111319.49, 0.01},
        {{0, 179.5, 0, -179.5}, 111319.49, 0.01}, // the same as above, across 180°
        {{10, 20, 10, 20}, 0, 0},
        {{0, 0, 0, 361}, 111319.49, 0.01}, // longitudes are taken modulo 360
        {{91, 0, 0, 0}, -1, 0},
        {{NAN, 0, 0, 0}, -1, 0},
        {{0, 0, 0, INFINITY}, -1, 0},
    };
    for (const auto& c : cases)
    {
        const auto a = Location::locationWithLatitude(c.pair.lat1, c.pair.lon1);
        const auto b = Location::locationWithLatitude(c.pair.lat2, c.pair.lon2);
        EXPECT_NEAR(a->distanceFromLocation(*b), c.metres, c.tolerance) << c.pair.lat1 << " " << c.pair.lon2;
        // The swapped call also puts the invalid coordinate on the argument's side, so -1 is
        // required whichever end is bad.
        EXPECT_NEAR(b->distanceFromLocation(*a), c.metres, c.tolerance);
    }
}

struct Reports : LocationManagerDelegate
{
    // New location first, previous one second; the second is null for a manager's first report.
    std::vector<std::pair<Ref<Location>, Ref<Location>>> updates;
    std::vector<Error> errors;
    void didUpdateToLocation(LocationManager&, const Ref<Location>& n, const Ref<Location>& o) override
    {
        updates.emplace_back(n, o);
    }
    void didFailWithError(LocationManager&, const Error& e) override { errors.push_back(e); }
};

// Reports arrive through the run loop, so a test must call this before counting them. Several
// passes leave room for work that queues more work.
void settle()
{
    for (int i = 0; i < 5; ++i)
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
}

struct LocationManagerTest : ::testing::Test
{
    Ref<LocationManager> manager = make<LocationManager>();
    Reports reports;
    void SetUp() override { manager->setDelegate(&reports); }
    // The script is static, shared by all managers, so a position or denial left set would reach
    // the next test.
    void TearDown() override { LocationManager::scriptSilence(); }
};

TEST_F(LocationManagerTest, AFixedPositionIsReportedAfterStartReturnsWithThePreviousOne)
{
    LocationManager::scriptFixedPosition({60.17, 24.94});
    manager->startUpdatingLocation();
    EXPECT_TRUE(reports.updates.empty()) << "never inside the start call";
    settle();
    ASSERT_EQ(reports.updates.size(), 1u);
    EXPECT_EQ(reports.updates[0].first->coordinate(), (LocationCoordinate2D{60.17, 24.94}));
    EXPECT_FALSE(reports.updates[0].second);
    EXPECT_EQ(manager->location(), reports.updates[0].first);

    // The last location outlives the stop: the second session's report carries 60.17, 24.94 as its
    // previous position.
    manager->stopUpdatingLocation();
    LocationManager::scriptFixedPosition({60.2, 25.0});
    manager->startUpdatingLocation();
    settle();
    ASSERT_EQ(reports.updates.size(), 2u);
    EXPECT_EQ(reports.updates[1].second, reports.updates[0].first);
}

TEST_F(LocationManagerTest, DenialSilenceAndAStopBeforeTheReport)
{
    LocationManager::scriptDenied();
    manager->startUpdatingLocation();
    settle();
    ASSERT_EQ(reports.errors.size(), 1u);
    EXPECT_EQ(reports.errors[0].domain, kLocationErrorDomain);
    EXPECT_EQ(reports.errors[0].code, kLocationErrorDenied);
    EXPECT_TRUE(reports.updates.empty());

    // The error count staying at 1 shows that this start brings neither a position nor another
    // denial.
    LocationManager::scriptSilence();
    manager->startUpdatingLocation();
    settle();
    EXPECT_TRUE(reports.updates.empty());
    EXPECT_EQ(reports.errors.size(), 1u);
    manager->stopUpdatingLocation();

    // The start has a position to deliver, but the stop comes before the run loop turns, so the
    // pending report must be dropped.
    LocationManager::scriptFixedPosition({1, 2});
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    settle();
    EXPECT_TRUE(reports.updates.empty());
}

TEST(LocationManagerScript, PositionTexts)
{
    struct Case
    {
        std::string text;
        std::optional<LocationCoordinate2D> position;
    };
    // Spaces around either number are accepted and the limit 180 is included, while 181, a missing
    // or third number, and nan give no position.
    const std::vector<Case> cases = {
        {"60.17,24.94", LocationCoordinate2D{60.17, 24.94}},
        {" -33.87 , 151.21 ", LocationCoordinate2D{-33.87, 151.21}},
        {"0,180", LocationCoordinate2D{0, 180}},
        {"91,0", std::nullopt},
        {"0,181", std::nullopt},
        {"60.17", std::nullopt},
        {"a,b", std::nullopt},
        {"1,2,3", std::nullopt},
        {"nan,0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocationManager::parsePosition(c.text), c.position) << c.text;
}

} // namespace
