/*
 * Checks coordinates and measures distances between them, leaving the geodesic itself to
 * GeographicLib's inverse solution on WGS-84.
 */
#include "platform/location/Location.h"

#include "platform/foundation/Clock.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace platform
{

bool locationCoordinate2DIsValid(LocationCoordinate2D c)
{
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
           c.longitude >= -180 && c.longitude <= 180;
}

Location::Location(LocationCoordinate2D coordinate, double timestamp)
    : m_coordinate(coordinate), m_timestamp(timestamp)
{
}

Ref<Location> Location::locationWithLatitude(double latitude, double longitude)
{
    return make<Location>(LocationCoordinate2D{latitude, longitude}, clock().wallTime());
}

double Location::distanceFromLocation(const Location& other) const
{
    // Looser than locationCoordinate2DIsValid: a longitude only has to be finite, because the
    // solver takes it modulo 360. Longitude 190 therefore measures like -170, while latitude 91
    // gives -1.
    const auto valid = [](LocationCoordinate2D c)
    { return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90; };
    // -1 cannot be mistaken for a distance, since two equal points give 0.
    if (!valid(m_coordinate) || !valid(other.m_coordinate))
        return -1;
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(m_coordinate.latitude, m_coordinate.longitude,
                                             other.m_coordinate.latitude, other.m_coordinate.longitude,
                                             metres);
    return metres;
}

} // namespace platform
