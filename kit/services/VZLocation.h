#pragma once
// One position fix from the device, reported to the service as the local player's location. It
// starts updating when made, stops at the first fix, at a failure or 60 seconds on, and reports
// the fix on the next run-loop pass. Offline, the report is retried every 10 seconds, at most 10
// times in the whole process. A denial or a failed report switches location sharing off (the
// user option userDistanceUnit 1).
//
// Sharing is on only when the player chose it (userDistanceUnit 2): with 0, "not decided", a fix
// is neither reported nor taken as consent. Main thread.

#include "kit/core/VZKitSubsystems.h"
#include "kit/kernel/VZDelegate.h"
#include "platform/location/LocationManager.h"

#include <functional>

class VZLocation : public platform::Object,
                   public VZCallbackable,
                   public vz::LocationUpdater,
                   public platform::LocationManagerDelegate
{
public:
    static constexpr double kStopAfter = 60.0;
    static constexpr double kRetryDelay = 10.0;
    static constexpr int kMaxOfflineRetries = 10;

    // What the fix is reported through (the facade's online answer and the user service's call).
    struct Facts
    {
        std::function<bool()> isOnline;
        std::function<void(double latitude, double longitude, bool allowed, const VZDelegate& onFailure)>
            report;
    };
    static void setFacts(Facts facts);

    // Starts a fix (init).
    static platform::Ref<VZLocation> create();
    ~VZLocation() override;

    void stopUpdatingLocation() override;
    [[nodiscard]] bool isLocationUpdating() const override { return m_locationUpdating; }
    void updateUserLocation();
    [[nodiscard]] const platform::Ref<platform::Location>& getUserLocation() const { return m_userLocation; }
    [[nodiscard]] bool isUserAllowed() const { return m_userAllowed; }
    void didUpdateToLocation(platform::LocationManager&, const platform::Ref<platform::Location>& newLocation,
                             const platform::Ref<platform::Location>& oldLocation) override;
    void didFailWithError(platform::LocationManager&, const platform::Error& error) override;
    void _onSetLocationFailed(const platform::Ref<platform::Object>&);
    bool canReceiveCallbacksNow() override { return true; }

    // The process-wide count of offline retries (never reset by the kit).
    [[nodiscard]] static int offlineRetries();
    static void resetOfflineRetriesForTesting();

private:
    void start();
    platform::Ref<platform::LocationManager> m_locationManager;
    platform::Ref<platform::Location> m_userLocation;
    bool m_userAllowed = false;
    bool m_locationUpdating = false;
};
