/*
 * Holds the process's one list of add-ons and passes the kit's life-cycle events to them in the
 * order they registered. registerAddOn fills the list; the broadcasts go through each(), which
 * walks a copy and makes one call on each add-on. The optional messages are sent only after
 * respondsTo says yes, the others unconditionally. A push notification is instead offered in turn
 * and stops at the first add-on that takes it.
 */
#include "kit/core/VadoZidorAddOns.h"

namespace
{
std::vector<std::shared_ptr<VZAddOn>>& registry()
{
    // Built on the first call, so an add-on registered from another source's static initialiser
    // still finds a working list.
    static std::vector<std::shared_ptr<VZAddOn>> r;
    return r;
}

template <class F> void each(F&& f)
{
    // A copy: an add-on may register another while it is told something.
    const auto addOns = registry();
    // The copy shares ownership, so the add-ons stay alive through the walk; one registered
    // meanwhile first hears the next event.
    for (const auto& a : addOns)
        f(*a);
}
} // namespace

void VadoZidorAddOns::registerAddOn(std::shared_ptr<VZAddOn> addOn)
{
    // A null is dropped here, which is why the loops dereference without a check. An add-on
    // registered twice is kept twice and hears each event twice.
    if (!addOn)
        return;
    if (registry().empty())
        registry().reserve(1);
    registry().push_back(std::move(addOn));
}

void VadoZidorAddOns::preInitializeAddOns(const platform::Dictionary& settings)
{
    each(
        [&](VZAddOn& a)
        {
            if (a.respondsTo(VZAddOn::Optional::preInitializeAddOn))
                a.preInitializeAddOn(settings);
        });
}

void VadoZidorAddOns::initializeAddOns(const platform::Dictionary& settings)
{
    each([&](VZAddOn& a) { a.initializeAddOn(settings); });
}

void VadoZidorAddOns::setDefaultAddOnSettings(VZSettings& settings)
{
    each([&](VZAddOn& a) { a.defaultSettings(settings); });
}

void VadoZidorAddOns::loadAddOnSettings(VZSettings& settings, const platform::Dictionary& reader)
{
    each([&](VZAddOn& a) { a.loadSettings(settings, reader); });
}

void VadoZidorAddOns::notifyAddOnsUserLoggedIn()
{
    each(
        [](VZAddOn& a)
        {
            if (a.respondsTo(VZAddOn::Optional::userLoggedIn))
                a.userLoggedIn();
        });
}

void VadoZidorAddOns::notifyAddOnsUserLoggedInPostIntro()
{
    each(
        [](VZAddOn& a)
        {
            if (a.respondsTo(VZAddOn::Optional::userLoggedInPostIntro))
                a.userLoggedInPostIntro();
        });
}

void VadoZidorAddOns::notifyAddOnsOfflineUserLoggedInPostIntro()
{
    each(
        [](VZAddOn& a)
        {
            if (a.respondsTo(VZAddOn::Optional::offlineUserLoggedInPostIntro))
                a.offlineUserLoggedInPostIntro();
        });
}

void VadoZidorAddOns::notifyAddOnsUserLoggedOut()
{
    each([](VZAddOn& a) { a.userLoggedOut(); });
}

bool VadoZidorAddOns::allowAddOnsToRespondToPushNotification(const platform::Dictionary& notification,
                                                             bool duringApplicationLaunch)
{
    const auto addOns = registry();
    for (const auto& a : addOns)
        if (a->respondToPushNotification(notification, duringApplicationLaunch))
            return true;
    return false;
}

void VadoZidorAddOns::shutdownAddOns()
{
    each([](VZAddOn& a) { a.shutdownAddOn(); });
}

const std::vector<std::shared_ptr<VZAddOn>>& VadoZidorAddOns::addOns()
{
    // The live list, not a copy: a later registration can reallocate it and invalidate the
    // caller's iterators.
    return registry();
}
