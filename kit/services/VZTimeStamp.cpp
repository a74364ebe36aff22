#include "kit/services/VZTimeStamp.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/kernel/VZSystem.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumericText.h"

#include <atomic>

namespace
{

std::atomic<VZTimeStampDelegate*> sharedDelegate{nullptr};

} // namespace

void VZTimeStampService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZTimeStamp::kResourceName, VZTimeStamp::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZTimeStampService::getServerTime(const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure)
{
    return vz::call<VZTimeStampService, vz::Api::serverTime>({}, onSuccess, onFailure);
}

void VZTimeStamp::describeFields(VZResourceDataMap& m)
{
    m.addField("timestamp", &VZTimeStamp::setTime);
    m.addField("seconds_since_epoch", &VZTimeStamp::setSecondsSinceEpoch);
}

void VZTimeStamp::setTime(const std::string& text)
{
    m_time = railsFormatter().dateFromString(text);
}

void VZTimeStamp::setSecondsSinceEpoch(const std::string& text)
{
    m_secondsSinceEpoch = platform::intValue(text);
}

platform::Ref<VZTimeStamp> VZTimeStamp::receiver()
{
    static const platform::Ref<VZTimeStamp> r = platform::make<VZTimeStamp>();
    return r;
}

void VZTimeStamp::setDelegate(VZTimeStampDelegate* delegate)
{
    sharedDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZTimeStamp::getServerTime()
{
    auto r = receiver();
    auto handle = VZTimeStampService::getServerTime(VZDelegate(r.get(), &VZTimeStamp::_getServerTimeSuccess),
                                                    VZDelegate(r.get(), &VZTimeStamp::_getServerTimeFailure));
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, kModule);
    return handle;
}

void VZTimeStamp::_getServerTimeSuccess(platform::Object* page)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    platform::Ref<VZTimeStamp> stamp;
    if (series && series->count() > 0)
        stamp = platform::ref_cast<VZTimeStamp>(series->objectAtIndex(0));
    if (!stamp)
    {
        _getServerTimeFailure(nullptr);
        return;
    }
    if (auto* d = sharedDelegate.load())
        d->didGetServerTime(stamp);
}

void VZTimeStamp::_getServerTimeFailure(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailGetServerTime();
}
