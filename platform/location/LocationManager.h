#pragma once
// The position source, scripted: the process says once what every manager reports - a fixed
// position, a denial (the platform's error 1, "denied"), or nothing at all (the default). Reports
// come through the run loop of the thread that started the updates (default mode), after
// startUpdatingLocation has returned, and stop with stopUpdatingLocation.

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/Location.h"

#include <optional>

namespace platform
{

inline constexpr const char* kLocationErrorDomain = "kCLErrorDomain";
inline constexpr long kLocationErrorLocationUnknown = 0;
inline constexpr long kLocationErrorDenied = 1;
// Desired accuracies, in metres.
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyKilometer = 1000;

class LocationManager;

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    // oldLocation is empty for the first report.
    virtual void didUpdateToLocation(LocationManager& manager, const Ref<Location>& newLocation,
                                     const Ref<Location>& oldLocation)
    {
    }
    virtual void didFailWithError(LocationManager& manager, const Error& error) {}
};

class LocationManager : public Object
{
public:
    // What every manager of the process reports from now on.
    static void scriptFixedPosition(LocationCoordinate2D coordinate);
    static void scriptDenied();
    static void scriptSilence();
    // "LAT,LON" (degrees, as the host option takes it) -> a fixed position; nullopt for anything
    // else, or for a coordinate out of range.
    [[nodiscard]] static std::optional<LocationCoordinate2D> parsePosition(std::string_view text);

    // Not retained.
    void setDelegate(LocationManagerDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] LocationManagerDelegate* delegate() const { return m_delegate; }
    void setDesiredAccuracy(double metres) { m_accuracy = metres; }
    [[nodiscard]] double desiredAccuracy() const { return m_accuracy; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    // The last position reported, or empty.
    [[nodiscard]] const Ref<Location>& location() const { return m_location; }

private:
    LocationManagerDelegate* m_delegate = nullptr;
    double m_accuracy = kLocationAccuracyBest;
    Ref<Location> m_location;
    // Bumped by every start and stop: a report posted for an earlier start is dropped.
    unsigned m_generation = 0;
    bool m_updating = false;
};

} // namespace platform
