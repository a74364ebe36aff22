/*
 * Plays one process-wide scripted answer to each manager that starts updating. The script
 * functions replace the shared script under a mutex; startUpdatingLocation takes a copy and posts
 * one delegate call, which checks on arrival whether that start still counts.
 */
#include "platform/location/LocationManager.h"

#include <charconv>
#include <mutex>
#include <string>

namespace platform
{

namespace
{
enum class Script
{
    Silence,
    Fixed,
    Denied
};
struct Scripted
{
    Script script = Script::Silence;
    LocationCoordinate2D position;
};
// Guards g_scripted, which is replaced whole and read only as a copy through scripted().
std::mutex g_mutex;
Scripted g_scripted;

Scripted scripted()
{
    std::lock_guard lock(g_mutex);
    return g_scripted;
}

std::optional<double> number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the trimmed text, so "12a" fails. "nan" gets through here and is
    // refused by the range check in parsePosition.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}
} // namespace

void LocationManager::scriptFixedPosition(LocationCoordinate2D coordinate)
{
    std::lock_guard lock(g_mutex);
    g_scripted = {Script::Fixed, coordinate};
}

void LocationManager::scriptDenied()
{
    std::lock_guard lock(g_mutex);
    g_scripted = {Script::Denied, {}};
}

void LocationManager::scriptSilence()
{
    std::lock_guard lock(g_mutex);
    g_scripted = {};
}

std::optional<LocationCoordinate2D> LocationManager::parsePosition(std::string_view text)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto lat = number(text.substr(0, comma));
    // Only the first comma splits, so "1,2,3" fails because "2,3" is not one number.
    auto lon = number(text.substr(comma + 1));
    if (!lat || !lon)
        return std::nullopt;
    LocationCoordinate2D c{*lat, *lon};
    if (!locationCoordinate2DIsValid(c))
        return std::nullopt;
    return c;
}

void LocationManager::startUpdatingLocation()
{
    // A manager already updating keeps the script it started with, silence included; a new script
    // needs a stop and another start.
    if (m_updating)
        return;
    m_updating = true;
    const unsigned generation = ++m_generation;
    const Scripted now = scripted();
    if (now.script == Script::Silence)
        return;
    Ref<LocationManager> self = retainIfOwned(this);
    RunLoop::current().perform(
        [self, generation, now]
        {
            // After start, stop, start, two calls are queued; the first carries an old generation
            // and is dropped. The delegate is read now, so one set after the start still gets the
            // report.
            if (generation != self->m_generation || !self->m_updating || !self->m_delegate)
                return;
            if (now.script == Script::Denied)
            {
                // A denied manager reports once and stops, as the platform's does.
                self->m_updating = false;
                self->m_delegate->didFailWithError(*self, Error(kLocationErrorDomain, kLocationErrorDenied,
                                                                "The user denied access to the location."));
                return;
            }
            Ref<Location> old = self->m_location;
            // Stored before the delegate is called, so location() already gives the new position
            // inside the callback.
            self->m_location = Location::locationWithLatitude(now.position.latitude, now.position.longitude);
            self->m_delegate->didUpdateToLocation(*self, self->m_location, old);
        },
        kDefaultRunLoopMode);
}

void LocationManager::stopUpdatingLocation()
{
    m_updating = false;
    ++m_generation;
}

} // namespace platform
