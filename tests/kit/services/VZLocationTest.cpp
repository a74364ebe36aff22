/*
 * Exercises VZLocation on a virtual clock, with the platform's location manager scripted to
 * deliver a position, a denial or nothing. The fixture replaces the two outside facts VZLocation
 * works from, whether the kit is online and how a report is sent, so a test reads the captured
 * reports and the shared retry count instead of a server. Creating a VZLocation starts the fix,
 * and results arrive as the main run loop is advanced. Consent is kept in the kit's user distance
 * unit, which the tests set before creating one.
 */
#include "kit/services/VZLocation.h"
#include "tests/kit/core/KitTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace
{

class Location : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        VZLocation::resetOfflineRetriesForTesting();
        VZLocation::setFacts({[this] { return online; },
                              [this](double lat, double lon, bool allowed, const VZDelegate& onFailure)
                              {
                                  reports.push_back({lat, lon, allowed});
                                  failure = onFailure;
                              }});
        VadoZidor::setUserApprovedDedir();
    }
    void TearDown() override
    {
        // The facts set in SetUp capture this fixture, so they are cleared before it goes away.
        VZLocation::setFacts({});
        platform::LocationManager::scriptSilence();
        KitTest::TearDown();
    }
    // One pass of the main run loop after moving the virtual clock.
    void advance(double seconds)
    {
        // The first pass runs what is already queued at the old time, so timers it sets count from
        // there; the later passes give chained work its turn. advance(0) is therefore five passes
        // without time moving.
        platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
        clock->advance(seconds);
        for (int i = 0; i < 4; ++i)
            platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
    }
    struct Report
    {
        double lat, lon;
        bool allowed;
    };
    platform::ScopedVirtualClock clock;
    bool online = true;
    std::vector<Report> reports;
    VZDelegate failure;
};

TEST_F(Location, OnlyAChosenSharingStartsAFixAndReportsIt)
{
    platform::LocationManager::scriptFixedPosition({48.85, 2.35});
    struct Case
    {
        std::int64_t unit;
        bool starts;
    };
    for (const Case& c : std::vector<Case>{{0, false}, {1, false}, {2, true}})
    {
        VadoZidor::setUserDistanceUnit(c.unit);
        initializeKit();
        VadoZidor::startLocationManagerIfAllowed();
        EXPECT_EQ(m_recorder->calls().back() == "startLocation", c.starts) << c.unit;
        VadoZidor::shutdown();
    }
    // A fix with sharing undecided is neither reported nor taken as consent.
    VadoZidor::setUserDistanceUnit(0);
    auto undecided = VZLocation::create();
    advance(0);
    EXPECT_FALSE(undecided->isLocationUpdating());
    EXPECT_TRUE(undecided->getUserLocation());
    advance(1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 0);

    VadoZidor::setUserDistanceUnit(2);
    auto shared = VZLocation::create();
    EXPECT_TRUE(shared->isLocationUpdating());
    advance(0);
    advance(0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].lat, 48.85);
    EXPECT_TRUE(reports[0].allowed);
    // A failed report switches sharing off.
    failure.invoke();
    advance(0);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1);
}

TEST_F(Location, ADenialSwitchesSharingOffAndASilentDeviceStopsAfterAMinute)
{
    VadoZidor::setUserDistanceUnit(2);
    platform::LocationManager::scriptDenied();
    auto denied = VZLocation::create();
    advance(0);
    EXPECT_FALSE(denied->isLocationUpdating());
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1);

    VadoZidor::setUserDistanceUnit(2);
    platform::LocationManager::scriptSilence();
    auto silent = VZLocation::create();
    advance(59.9);
    EXPECT_TRUE(silent->isLocationUpdating());
    advance(0.1);
    EXPECT_FALSE(silent->isLocationUpdating());
}

TEST_F(Location, OfflineReportsAreRetriedEveryTenSecondsAtMostTenTimesInAll)
{
    online = false;
    VadoZidor::setUserDistanceUnit(2);
    platform::LocationManager::scriptFixedPosition({1, 2});
    auto a = VZLocation::create();
    advance(0);
    advance(0);
    // The first attempt counts too: 1 at once, 2 after ten seconds, and five more intervals make
    // 7.
    EXPECT_EQ(VZLocation::offlineRetries(), 1);
    advance(9.9);
    EXPECT_EQ(VZLocation::offlineRetries(), 1);
    advance(0.1);
    EXPECT_EQ(VZLocation::offlineRetries(), 2);
    for (int i = 0; i < 5; ++i)
        advance(10);
    EXPECT_EQ(VZLocation::offlineRetries(), 7);
    // A second fix shares the same count.
    auto b = VZLocation::create();
    // Far more intervals than the limit leaves room for from 7, so the count must stop at the
    // limit.
    for (int i = 0; i < 10; ++i)
        advance(10);
    EXPECT_EQ(VZLocation::offlineRetries(), VZLocation::kMaxOfflineRetries);
    EXPECT_TRUE(reports.empty());
    online = true;
    // The report goes out within this call: being online is asked afresh, and spent retries do not
    // block it.
    b->updateUserLocation();
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
