/*
 * Exercises the shared accelerometer through a delegate that keeps a reference to each reading in
 * order of arrival. Readings come from three sources: the update timer on the main run loop,
 * direct injection, and a shake. The accelerometer outlives each test, so the fixture puts
 * delegate, reading and interval back, and the test of bad values relies on those resting values.
 */
#include "platform/input/Accelerometer.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace
{

struct Listener : AccelerometerDelegate
{
    std::vector<Ref<Acceleration>> readings;
    void accelerometer(Accelerometer*, Acceleration* a) override { readings.emplace_back(a); }
};

class AccelerometerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Listeners are locals of the test bodies and are gone by now, so the delegate is cleared
        // before the other setters run.
        Accelerometer::sharedAccelerometer()->setDelegate(nullptr);
        Accelerometer::sharedAccelerometer()->setCurrentReading(0, 0, -1);
        Accelerometer::sharedAccelerometer()->setUpdateInterval(0.1);
    }
};

TEST_F(AccelerometerTest, ReadingsArriveEveryUpdateIntervalWhileADelegateListens)
{
    ScopedVirtualClock clock;
    auto* acc = Accelerometer::sharedAccelerometer();
    acc->setUpdateInterval(0.05);
    Listener listener;
    acc->setDelegate(&listener);
    acc->setCurrentReading(0.25, -0.5, -0.75);
    for (int i = 0; i < 10; ++i)
    {
        // Virtual time moves by one interval, then the run loop takes one turn without waiting, so
        // ten steps give ten readings.
        clock->advance(0.05);
        RunLoop::main().runMode(kDefaultRunLoopMode, 0);
    }
    ASSERT_EQ(listener.readings.size(), 10u);
    EXPECT_DOUBLE_EQ(listener.readings[3]->x(), 0.25);
    EXPECT_DOUBLE_EQ(listener.readings[3]->y(), -0.5);
    EXPECT_DOUBLE_EQ(listener.readings[3]->z(), -0.75);
    EXPECT_GT(listener.readings[9]->timestamp(), listener.readings[0]->timestamp());

    acc->setDelegate(nullptr);
    clock->advance(0.05);
    RunLoop::main().runMode(kDefaultRunLoopMode, 0);
    EXPECT_EQ(listener.readings.size(), 10u);
}

TEST_F(AccelerometerTest, InjectedReadingsAndBadValues)
{
    auto* acc = Accelerometer::sharedAccelerometer();
    Listener listener;
    acc->deliverReading(1, 2, 3); // nobody listens: nothing happens
    acc->setDelegate(&listener);
    acc->deliverReading(0.1, 0.2, 0.3);
    // One NaN or infinite component drops the whole reading, so just the first injected one is
    // recorded.
    acc->deliverReading(std::nan(""), 0, 0);
    acc->deliverReading(0, INFINITY, 0);
    ASSERT_EQ(listener.readings.size(), 1u);
    EXPECT_DOUBLE_EQ(listener.readings[0]->y(), 0.2);
    acc->setCurrentReading(std::nan(""), 1, 1);
    // z keeps its resting -1 instead of becoming 1: a NaN in x rejects the other two components as
    // well.
    EXPECT_EQ(acc->currentZ(), -1);
    acc->setUpdateInterval(0);
    acc->setUpdateInterval(-1);
    acc->setUpdateInterval(std::nan(""));
    // Zero, negative and NaN intervals are ignored, which leaves the 0.1 that was set before.
    EXPECT_DOUBLE_EQ(acc->updateInterval(), 0.1);
}

TEST_F(AccelerometerTest, AShakeSwingsPastTwoGBothWaysAlongXAndComesBackToTheTilt)
{
    auto* acc = Accelerometer::sharedAccelerometer();
    Listener listener;
    acc->setDelegate(&listener);
    acc->setCurrentReading(0.1, 0.2, -0.9);
    acc->shake();
    std::vector<double> xs;
    for (const auto& r : listener.readings)
    {
        xs.push_back(r->x());
        EXPECT_DOUBLE_EQ(r->y(), 0.2);
        EXPECT_DOUBLE_EQ(r->z(), -0.9);
    }
    // No run loop turns in this test, so shake() delivers its five readings before it returns; the
    // last one is the tilt again.
    EXPECT_EQ(xs, (std::vector<double>{2, -2, 2, -2, 0.1}));
    EXPECT_DOUBLE_EQ(acc->currentX(), 0.1) << "the tilt itself is unchanged";
}

} // namespace
