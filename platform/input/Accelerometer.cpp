/*
 * Keeps the current tilt and hands it to one delegate through a repeating timer on the main run
 * loop. Changing the delegate or the interval rebuilds the timer, while a new reading only
 * replaces the stored values that the next tick picks up.
 */
#include "platform/input/Accelerometer.h"

#include "platform/foundation/Clock.h"

#include <cmath>

namespace platform
{

Accelerometer* Accelerometer::sharedAccelerometer()
{
    static Accelerometer shared;
    return &shared;
}

Accelerometer::Accelerometer() = default;

Accelerometer::~Accelerometer()
{
    if (m_timer)
        m_timer->invalidate();
}

void Accelerometer::setDelegate(AccelerometerDelegate* delegate)
{
    m_delegate = delegate;
    rearm();
}

void Accelerometer::setUpdateInterval(double seconds)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    m_updateInterval = seconds;
    rearm();
}

void Accelerometer::setCurrentReading(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    m_x = x;
    m_y = y;
    m_z = z;
}

void Accelerometer::shake()
{
    // The stored x is left alone, so the final call restores the resting values.
    for (double x : {2.0, -2.0, 2.0, -2.0})
        deliverReading(x, m_y, m_z);
    deliverReading(m_x, m_y, m_z);
}

void Accelerometer::deliverReading(double x, double y, double z)
{
    if (!m_delegate || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    auto reading = make<Acceleration>(x, y, z, clock().now());
    m_delegate->accelerometer(this, reading.get());
}

// Readings run on the main run loop, in every mode, while someone listens.
void Accelerometer::rearm()
{
    // The old timer is stopped first; otherwise each change would add another stream of readings.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    if (!m_delegate)
        return;
    m_timer = Timer::timer(m_updateInterval, true, [this](Timer&) { deliverReading(m_x, m_y, m_z); });
    RunLoop::main().addTimer(m_timer, kRunLoopCommonModes);
}

} // namespace platform
