#pragma once
// The kit's services as the facade starts and drives them once the service singletons exist: the
// request path of vz::RequestPathServices and the Game Center bridge of vz::GameCenterServices, plus
// the service singletons started and shut down by class name, and the log-in check's send of the
// data kept offline.

#include "kit/gamecenter/VZGameCenterServices.h"

#include <string>
#include <string_view>

namespace vz
{

class KitServiceLayer : public GameCenterServices
{
public:
    // The named service's initializeService / shutdownService; a name without a service here
    // does nothing.
    void initializeService(std::string_view serviceClass) override;
    void shutdownService(std::string_view serviceClass) override;
    // The named service's registerPolledResources on the kit's poller (nothing when the service is
    // not started or the object is no poller).
    void registerPolledResources(std::string_view serviceClass, platform::Object* poller) override;
    // The offline service's sendPendingData (nothing when it is not started).
    void offlineServiceSendPendingData(const std::string& userId) override;
    // The offline service's part of the bootstrap: its resources, the request's sync dates, and
    // the storing of a reply's offline lists (the last two only while the store is open).
    void offlineServiceShareKnownResources(VZResourceNameMap& map) override;
    void offlineServiceGetBootstrapCallParams(VZHttpNestedQueryStringWriter& params,
                                              const std::string& userId) override;
    void offlineServiceSyncOfflineData(platform::Object& offline, const VZBootstrap& bootstrap) override;

    // True when initializeService / shutdownService of that class name reach a service here.
    [[nodiscard]] static bool startsService(std::string_view serviceClass);
};

} // namespace vz
