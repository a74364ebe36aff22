#pragma once
// Locations on the WGS-84 ellipsoid and the distances between them (geodesics, in metres).

#include "platform/foundation/Object.h"

namespace platform
{

struct LocationCoordinate2D
{
    double latitude = 0;  // degrees, -90 ... 90
    double longitude = 0; // degrees, any value (taken modulo 360)
    friend bool operator==(const LocationCoordinate2D&, const LocationCoordinate2D&) = default;
};

// A latitude within [-90, 90] and a finite longitude within [-180, 180].
[[nodiscard]] bool locationCoordinate2DIsValid(LocationCoordinate2D coordinate);

class Location : public Object
{
public:
    // initWithLatitude:longitude:. Accuracy 0 metres, timestamp now (wall-clock seconds since 1970).
    static Ref<Location> locationWithLatitude(double latitude, double longitude);

    [[nodiscard]] LocationCoordinate2D coordinate() const { return m_coordinate; }
    [[nodiscard]] double horizontalAccuracy() const { return m_accuracy; }
    void setHorizontalAccuracy(double metres) { m_accuracy = metres; }
    [[nodiscard]] double timestamp() const { return m_timestamp; }

    // The length of the shortest path on the ellipsoid between the two, in metres. -1 when
    // either coordinate is not valid (no distance can be meant).
    [[nodiscard]] double distanceFromLocation(const Location& other) const;

    Location(LocationCoordinate2D coordinate, double timestamp);

private:
    LocationCoordinate2D m_coordinate;
    double m_accuracy = 0;
    double m_timestamp;
};

} // namespace platform
