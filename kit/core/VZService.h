#pragma once
// The base of every service of the kit's XML API: GET, POST, PUT and DELETE of an action path with
// nested query-string parameters, sent through the provider; on success the XML reply is parsed on
// the kit's HTTP thread into resources by the service's own name map before the caller's callback
// is posted to its thread. A failure reaches the caller with the request loader.

#include "kit/core/VZNotificationData.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZSerializer.h"

#include <string>

class VZPoller;

namespace vz
{
// What a successful transfer still needs: the caller's success callback for the series, and its
// failure callback for a reply that cannot be read.
class ServiceReplyCalls : public platform::Object
{
public:
    ServiceReplyCalls(VZDelegate s, VZDelegate f) : success(std::move(s)), failure(std::move(f)) {}
    VZDelegate success;
    VZDelegate failure;
};
} // namespace vz

class VZService : public platform::Object, public VZCallbackable
{
public:
    // Creates the name map and lets the subclass fill it; call once on a fresh service.
    [[nodiscard]] virtual bool init();

    platform::Ref<VZRequestHandle> getAction(const std::string& action,
                                             const VZHttpNestedQueryStringWriter* parameters,
                                             const VZDelegate& success, const VZDelegate& failure,
                                             int requestType, platform::Ref<VZNotificationData> notice,
                                             bool requiringAuthentication = true);
    platform::Ref<VZRequestHandle> postAction(const std::string& action,
                                              const VZHttpNestedQueryStringWriter* parameters,
                                              const VZDelegate& success, const VZDelegate& failure,
                                              int requestType, platform::Ref<VZNotificationData> notice,
                                              bool requiringAuthentication = true);
    // Without parameters these send an empty parameter list.
    platform::Ref<VZRequestHandle> putAction(const std::string& action,
                                             const VZHttpNestedQueryStringWriter* parameters,
                                             const VZDelegate& success, const VZDelegate& failure,
                                             int requestType, platform::Ref<VZNotificationData> notice);
    platform::Ref<VZRequestHandle> deleteAction(const std::string& action,
                                                const VZHttpNestedQueryStringWriter* parameters,
                                                const VZDelegate& success, const VZDelegate& failure,
                                                int requestType, platform::Ref<VZNotificationData> notice);

    platform::Ref<VZRequestHandle>
    _performAction(const std::string& action, const VZHttpNestedQueryStringWriter* parameters,
                   const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure,
                   int requestType, platform::Ref<VZNotificationData> notice, bool requiringAuthentication);

    [[nodiscard]] const VZResourceNameMap* getKnownResources() const noexcept
    {
        return mKnownResources.get();
    }

    // The base's steps in every completion, on the HTTP thread. A reply that is not a well-formed
    // document within the XML reader's limits goes to the failure callback, with the loader.
    void _onActionSucceeded(OAuthAPIRequestLoader* loader, vz::ServiceReplyCalls* calls);
    void _onActionFailed(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);

    // Hooks; the base versions do nothing.
    virtual void populateKnownResources(VZResourceNameMap& /*map*/) {}
    virtual void registerPolledResources(VZPoller& /*poller*/) {}

    bool canReceiveCallbacksNow() override { return true; }

private:
    VZPointer<VZResourceNameMap> mKnownResources;
};
