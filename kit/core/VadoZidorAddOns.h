#pragma once
// Optional modules beside the kit: each registers once and hears, in registration order, the
// kit's initialisation (before and after the services), its settings, each log-in and log-out,
// push notifications it may take, and the shutdown. The registry lives for the process; it has no
// lock: registration happens before start-up, and the calls come from their callers' threads
// (notifyAddOnsUserLoggedIn from the bootstrap thread).

#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class VZSettings;

// An add-on: the optional messages answer whether they are implemented.
class VZAddOn
{
public:
    enum class Optional
    {
        preInitializeAddOn,
        userLoggedIn,
        userLoggedInPostIntro,
        offlineUserLoggedInPostIntro,
    };
    virtual ~VZAddOn() = default;
    [[nodiscard]] virtual bool respondsTo(Optional) const { return false; }

    virtual void preInitializeAddOn(const platform::Dictionary& /*settings*/) {}
    virtual void initializeAddOn(const platform::Dictionary& settings) = 0;
    virtual void defaultSettings(VZSettings& /*settings*/) {}
    virtual void loadSettings(VZSettings& /*settings*/, const platform::Dictionary& /*reader*/) {}
    virtual void userLoggedIn() {}
    virtual void userLoggedInPostIntro() {}
    virtual void offlineUserLoggedInPostIntro() {}
    virtual void userLoggedOut() = 0;
    // True when the add-on takes the notification.
    [[nodiscard]] virtual bool respondToPushNotification(const platform::Dictionary& notification,
                                                         bool duringApplicationLaunch) = 0;
    virtual void shutdownAddOn() = 0;
};

namespace VadoZidorAddOns
{
void registerAddOn(std::shared_ptr<VZAddOn> addOn);
void preInitializeAddOns(const platform::Dictionary& settings);
void initializeAddOns(const platform::Dictionary& settings);
void setDefaultAddOnSettings(VZSettings& settings);
void loadAddOnSettings(VZSettings& settings, const platform::Dictionary& reader);
void notifyAddOnsUserLoggedIn();
void notifyAddOnsUserLoggedInPostIntro();
void notifyAddOnsOfflineUserLoggedInPostIntro();
void notifyAddOnsUserLoggedOut();
// Asks each add-on in order until one takes it; false when none does (or none is registered).
[[nodiscard]] bool allowAddOnsToRespondToPushNotification(const platform::Dictionary& notification,
                                                          bool duringApplicationLaunch);
void shutdownAddOns();
// The registered add-ons, in order (for tests).
[[nodiscard]] const std::vector<std::shared_ptr<VZAddOn>>& addOns();
} // namespace VadoZidorAddOns
