/*
 * Takes one position fix and passes it on as the player's location. Creation starts the hardware,
 * and the first fix, an error or the timer leads to the same stop. A fix from a consenting player
 * is then reported from a later run-loop pass, or rescheduled while offline. Scheduled calls hold
 * a reference to the object, so it survives until they have run even if its creator drops it.
 */
#include "kit/services/VZLocation.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/RunLoop.h"

namespace
{
VZLocation::Facts& facts()
{
    static VZLocation::Facts f;
    return f;
}
int g_offlineRetries = 0;
} // namespace

// Replaces both hooks at once. A hook left empty falls back to the facade or the user service in
// updateUserLocation.
void VZLocation::setFacts(Facts f)
{
    facts() = std::move(f);
}

int VZLocation::offlineRetries()
{
    return g_offlineRetries;
}

void VZLocation::resetOfflineRetriesForTesting()
{
    g_offlineRetries = 0;
}

platform::Ref<VZLocation> VZLocation::create()
{
    auto l = platform::make<VZLocation>();
    l->start();
    return l;
}

VZLocation::~VZLocation()
{
    // The manager was given this object as its delegate, so the link is cut before the object goes
    // away.
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
}

void VZLocation::start()
{
    m_locationManager = platform::make<platform::LocationManager>();
    m_locationManager->setDelegate(this);
    m_locationManager->setDesiredAccuracy(platform::kLocationAccuracyBest);
    m_locationManager->startUpdatingLocation();
    m_locationUpdating = true;
    // A fix that never comes must not keep the hardware on; the scheduled stop keeps this alive.
    platform::Ref<VZLocation> self(this);
    // After an early fix this call still comes and finds no manager, which stopUpdatingLocation
    // accepts.
    platform::performAfterDelay(
        this, [self] { self->stopUpdatingLocation(); }, kStopAfter);
}

void VZLocation::stopUpdatingLocation()
{
    if (m_locationManager)
    {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate(nullptr);
        m_locationManager = nullptr;
    }
    m_locationUpdating = false;
}

void VZLocation::didUpdateToLocation(platform::LocationManager&,
                                     const platform::Ref<platform::Location>& newLocation,
                                     const platform::Ref<platform::Location>&)
{
    m_userLocation = newLocation;
    // Only a player who chose sharing (2) is reported; 0 means the player has not decided.
    m_userAllowed = VadoZidor::userDistanceUnit() == 2;
    // Stopping on the first fix drops the manager and its delegate link, so later, perhaps better,
    // positions are not awaited.
    stopUpdatingLocation();
    if (!m_userAllowed)
        return;
    platform::Ref<VZLocation> self(this);
    platform::performAfterDelay(
        this, [self] { self->updateUserLocation(); }, 0);
}

void VZLocation::didFailWithError(platform::LocationManager&, const platform::Error& error)
{
    // A denial alone changes the player's option; other errors end the attempt and leave the
    // choice as it was.
    if (error.code == platform::kLocationErrorDenied)
        VadoZidor::setUserDistanceUnit(1);
    stopUpdatingLocation();
}

void VZLocation::updateUserLocation()
{
    if (!m_userLocation)
        return;
    const bool online = facts().isOnline ? facts().isOnline() : VadoZidor::isOnline();
    if (online)
    {
        const platform::LocationCoordinate2D c = m_userLocation->coordinate();
        const VZDelegate onFailure(this, &VZLocation::_onSetLocationFailed);
        if (facts().report)
            facts().report(c.latitude, c.longitude, m_userAllowed, onFailure);
        else
            (void)VZUserService::setUserLocation(std::nullopt, c.latitude, c.longitude, m_userAllowed,
                                                 VZDelegate(), onFailure);
        return;
    }
    // The count is shared by all instances and is not lowered by a successful report. One fix that
    // stays offline is tried at 0, 10, 20 and so on up to 100 seconds, 11 attempts in all, and
    // then dropped; a later fix gets no retries of its own.
    if (g_offlineRetries >= kMaxOfflineRetries)
        return;
    ++g_offlineRetries;
    platform::Ref<VZLocation> self(this);
    platform::performAfterDelay(
        this, [self] { self->updateUserLocation(); }, kRetryDelay);
}

void VZLocation::_onSetLocationFailed(const platform::Ref<platform::Object>&)
{
    VadoZidor::setUserDistanceUnit(1);
    VadoZidor::setUserLocation({});
}
