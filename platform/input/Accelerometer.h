#pragma once
// The accelerometer: one shared object, one delegate, readings (x, y, z in g, and a timestamp)
// delivered on the main thread about every updateInterval seconds while a delegate is set.
// Readings come from the keyboard or a game controller (SDL) or are injected by tests.

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

namespace platform
{

class Accelerometer;

class Acceleration : public Object
{
public:
    Acceleration(double x, double y, double z, double timestamp)
        : m_x(x), m_y(y), m_z(z), m_timestamp(timestamp)
    {
    }
    [[nodiscard]] double x() const { return m_x; }
    [[nodiscard]] double y() const { return m_y; }
    [[nodiscard]] double z() const { return m_z; }
    // Clock time (Clock::now()) of the reading.
    [[nodiscard]] double timestamp() const { return m_timestamp; }

private:
    double m_x, m_y, m_z, m_timestamp;
};

class AccelerometerDelegate
{
public:
    virtual ~AccelerometerDelegate() = default;
    // accelerometer:didAccelerate:
    virtual void accelerometer(Accelerometer* accelerometer, Acceleration* acceleration) {}
};

class Accelerometer
{
public:
    static Accelerometer* sharedAccelerometer();

    // Not retained; the owner clears it (sets nullptr) before it goes away.
    [[nodiscard]] AccelerometerDelegate* delegate() const { return m_delegate; }
    void setDelegate(AccelerometerDelegate* delegate);

    // Seconds between readings; values at or below 0 are ignored. Default 0.1.
    [[nodiscard]] double updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(double seconds);

    // The device's current tilt: readings delivered from now on carry these values (finite only).
    void setCurrentReading(double x, double y, double z);
    [[nodiscard]] double currentX() const { return m_x; }
    [[nodiscard]] double currentY() const { return m_y; }
    [[nodiscard]] double currentZ() const { return m_z; }

    // Delivers one reading to the delegate now (on the calling thread). Non-finite values are dropped.
    void deliverReading(double x, double y, double z);

    // A shake of the device: readings swinging to +2 g and -2 g along x (and back to rest)
    // delivered now, one after the other.
    void shake();

    // Resting flat on its back: (0, 0, -1).
    Accelerometer();
    ~Accelerometer();

private:
    void rearm();
    AccelerometerDelegate* m_delegate = nullptr;
    double m_updateInterval = 0.1;
    double m_x = 0, m_y = 0, m_z = -1;
    Ref<Timer> m_timer;
};

} // namespace platform
