/*
 * Asks the server at intervals for resources newer than those already seen and announces them by
 * kind. Classes are registered first; each poll sends the last seen id of every kind, and the
 * reply's resources are sorted back into their kinds, which raises those ids and posts one
 * notification per kind. One poll runs at a time, and requests made meanwhile collapse into a
 * single follow-up. Success and failure both end in _onPollComplete, which frees the poller for
 * the next poll.
 */
#include "kit/core/VZPoller.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/kernel/VZTimerHeartbeat.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumericText.h"

#include <algorithm>

bool VZPollerResourceType::initWithName(std::string name, std::string discoveryNotification)
{
    mName = std::move(name);
    // The query parameter sent with each poll: the name "message" gives "last_seen_message_id".
    mIdParameterName = "last_seen_" + mName + "_id";
    mDiscoveryNotification = std::move(discoveryNotification);
    return true;
}

void VZPollerResourceType::addResource(const platform::Ref<VZResource>& resource)
{
    if (!resource)
        return;
    mNewResources.push_back(resource);
    const std::int64_t id = platform::integerValue(resource->resourceId());
    // Keeps the highest id whatever the order of arrival: from 5, the ids 7, 12 and 9 leave 12.
    if (id > mLastSeenId)
        mLastSeenId = id;
}

VZPoller::~VZPoller()
{
    stopPolling();
}

bool VZPoller::initWithProvider(platform::Ref<VZProvider> provider, std::string sourceUrl)
{
    mProvider = std::move(provider);
    mSourceUrl = std::move(sourceUrl);
    return true;
}

void VZPoller::registerResourceClass(const VZClass* resourceClass)
{
    if (!resourceClass || !resourceClass->isSubclassOf(VZResource::resourceClass()))
        return;
    // The resource name and the notification name come from an instance, so one is made just to be
    // asked.
    auto sample = platform::ref_cast<VZResource>(resourceClass->make());
    if (!sample)
        return;
    const std::string name = sample->getResourceName();
    mRegisteredResources.addResource(name, resourceClass);
    auto type = platform::make<VZPollerResourceType>();
    if (!type->initWithName(name, sample->getResourceDiscoveredNotification()))
        return;
    for (auto& [cls, existing] : mChronologicalResourceTypes)
        if (cls == resourceClass)
        {
            // Registering a class again keeps its place in the order but starts a fresh kind,
            // without the new resources and last seen id gathered so far.
            existing = type;
            return;
        }
    mChronologicalResourceTypes.emplace_back(resourceClass, type);
}

const VZClass* VZPoller::getRegisteredResourceClassWithName(const std::string& name) const
{
    return mRegisteredResources.getTypeNamed(name);
}

VZPollerResourceType* VZPoller::typeFor(const VZClass* resourceClass)
{
    for (auto& [cls, type] : mChronologicalResourceTypes)
        if (cls == resourceClass)
            return type.get();
    return nullptr;
}

const VZPollerResourceType* VZPoller::resourceTypeFor(const VZClass* resourceClass) const
{
    return const_cast<VZPoller*>(this)->typeFor(resourceClass);
}

void VZPoller::changePollingFrequency(double seconds)
{
    // The old timer goes first, so two never drive the poller together. An interval of 0 therefore
    // just turns polling off.
    stopPolling();
    if (seconds != 0)
        mHeartbeat = VZTimerHeartbeat::scheduledTimerWithInterval(seconds, this, &VZPoller::pollNow);
}

void VZPoller::resetToDefaultPollingFrequency()
{
    changePollingFrequency(static_cast<double>(VadoZidor::getPollingFrequencyDefault()));
}

double VZPoller::getPollingFrequency() const
{
    return mHeartbeat ? mHeartbeat->interval() : 0.0;
}

void VZPoller::stopPolling()
{
    if (mHeartbeat)
        mHeartbeat->invalidate();
    mHeartbeat = nullptr;
}

void VZPoller::pollNow()
{
    if (!mProvider || !mProvider->isAuthenticated())
        return;
    if (mInPoll)
    {
        // A flag, not a count: three calls during one poll lead to one further poll.
        mQueuedPoll = true;
        return;
    }
    mQueuedPoll = false;
    // Set before the request starts, so a pollNow made while it is being started is queued.
    mInPoll = true;
    VZHttpNestedQueryStringWriter params;
    for (const auto& [cls, type] : mChronologicalResourceTypes)
        params.io(type->idParameterName().c_str(), std::to_string(type->lastSeenId()));
    auto handle =
        mProvider->performAction(mSourceUrl, params.getQueryParametersAsOAuthURLRequestParameters(), "GET",
                                 VZDelegate(this, &VZPoller::_onSucceededDownloading),
                                 VZDelegate(this, &VZPoller::_onFailedDownloading), 0, nullptr, true);
    // A poll the provider drops calls nothing back; without this the poller would stay "in poll"
    // and every later poll would only be queued.
    if (!handle)
        mInPoll = false;
}

void VZPoller::_onSucceededDownloading(OAuthAPIRequestLoader* loader)
{
    std::string error;
    auto series = loader
                      ? VZResource::resourcesFromXmlData(loader->data().view(), mRegisteredResources, &error)
                      : nullptr;
    if (!series)
    {
        // An unreadable reply is a failed poll: the last seen ids stay where they were.
        platform::log("VZPoller: reply refused: " + error);
        _onFailedDownloading();
        return;
    }
    m_consecutiveFailures = 0;
    // Lists each kind once, in order of first appearance, so five resources of one kind give one
    // notification with the count 5.
    std::vector<VZPollerResourceType*> touched;
    for (const auto& o : *series)
    {
        auto resource = platform::ref_cast<VZResource>(o);
        if (!resource)
            continue;
        auto* type = typeFor(getRegisteredResourceClassWithName(resource->getResourceName()));
        // Resources of a kind that was not registered are skipped without failing the poll.
        if (!type)
            continue;
        type->addResource(resource);
        if (std::find(touched.begin(), touched.end(), type) == touched.end())
            touched.push_back(type);
    }
    for (auto* type : touched)
    {
        // User info holds values only: the resources travel with the kind itself, the notification's
        // object, and the user info says how many there are.
        platform::Dictionary info;
        info.set(VZPollerNotificationKeyForResources,
                 platform::Value(static_cast<std::int64_t>(type->newResources().size())));
        platform::NotificationCenter::defaultCenter().postNotificationName(type->discoveryNotification(),
                                                                           type, std::move(info));
        // Comes after the post, so the kind still has its new resources when the notification goes
        // out.
        type->markNewResourcesOld();
    }
    _onPollComplete();
}

void VZPoller::_onFailedDownloading()
{
    ++m_consecutiveFailures;
    // The object is the poller, whose sourceUrl() is the poll path.
    platform::NotificationCenter::defaultCenter().postNotificationName(VZPollingFailed, this);
    _onPollComplete();
}

void VZPoller::_onPollComplete()
{
    // Must be cleared before pollNow below, which would otherwise only queue itself again.
    mInPoll = false;
    if (mQueuedPoll)
    {
        // Cleared here as well because pollNow returns before its own reset when the provider is
        // not authenticated.
        mQueuedPoll = false;
        pollNow();
    }
}

void VZPoller::clearCacheForResourceClass(const VZClass* resourceClass)
{
    if (auto* type = typeFor(resourceClass))
    {
        type->markNewResourcesOld();
        type->clearLastSeenId();
    }
}

// Sets the starting point for the next poll. After forcing 40, a resource with id 38 leaves it at
// 40 and one with 41 raises it. An unregistered class changes nothing.
void VZPoller::clearCacheAndForceLastSeenId(std::int64_t id, const VZClass* resourceClass)
{
    if (auto* type = typeFor(resourceClass))
    {
        type->markNewResourcesOld();
        type->forceLastSeenId(id);
    }
}
