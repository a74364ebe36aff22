#pragma once
// Asks the service at a fixed interval for new activity of the resource kinds registered with it,
// telling the server per kind the highest id already seen ("last_seen_<name>_id"), and announces
// what came back with one notification per kind. Used on the main thread: the heartbeat runs on the
// main run loop and the replies are read there.
//
// A kind's discovery notification has the VZPollerResourceType as its object (read newResources()
// during the post; the list is emptied right after) and the number of new resources under
// "VZPollerNotificationKeyResources" in its user info. "VZPollingFailed" has the poller as object.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZResource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* VZPollerNotificationKeyForResources = "VZPollerNotificationKeyResources";
inline constexpr const char* VZPollingFailed = "VZPollingFailed";

class VZPollerResourceType : public platform::Object
{
public:
    [[nodiscard]] bool initWithName(std::string name, std::string discoveryNotification);

    // Appends the resource; a greater id (as a 64-bit number) becomes the last seen id.
    void addResource(const platform::Ref<VZResource>& resource);
    void markNewResourcesOld() { mNewResources.clear(); }
    void clearLastSeenId() { mLastSeenId = 0; }
    void forceLastSeenId(std::int64_t id) { mLastSeenId = id; }

    [[nodiscard]] const VZObjectList& newResources() const noexcept { return mNewResources; }
    [[nodiscard]] std::int64_t lastSeenId() const noexcept { return mLastSeenId; }
    [[nodiscard]] const std::string& name() const noexcept { return mName; }
    [[nodiscard]] const std::string& idParameterName() const noexcept { return mIdParameterName; }
    [[nodiscard]] const std::string& discoveryNotification() const noexcept { return mDiscoveryNotification; }

private:
    VZObjectList mNewResources;
    std::int64_t mLastSeenId = 0;
    std::string mName;
    std::string mIdParameterName;
    std::string mDiscoveryNotification;
};

class VZPoller : public platform::Object, public VZCallbackable
{
public:
    ~VZPoller() override;
    [[nodiscard]] bool initWithProvider(platform::Ref<VZProvider> provider, std::string sourceUrl);

    // Ignored unless the class makes a VZResource; a second registration resets its last seen id.
    void registerResourceClass(const VZClass* resourceClass);
    [[nodiscard]] const VZClass* getRegisteredResourceClassWithName(const std::string& name) const;
    [[nodiscard]] const VZPollerResourceType* resourceTypeFor(const VZClass* resourceClass) const;

    // Stops, then (for a non-zero interval) polls every `seconds`, the first poll one interval on.
    void changePollingFrequency(double seconds);
    void resetToDefaultPollingFrequency();
    [[nodiscard]] double getPollingFrequency() const;
    void stopPolling();
    void pollNow();
    void clearCacheForResourceClass(const VZClass* resourceClass);
    void clearCacheAndForceLastSeenId(std::int64_t id, const VZClass* resourceClass);

    [[nodiscard]] const std::string& sourceUrl() const noexcept { return mSourceUrl; }
    [[nodiscard]] bool isInPoll() const noexcept { return mInPoll; }
    [[nodiscard]] bool isPollQueued() const noexcept { return mQueuedPoll; }
    // Polls that failed since the last readable reply (0 after one).
    [[nodiscard]] unsigned consecutiveFailures() const noexcept { return m_consecutiveFailures; }

    void _onSucceededDownloading(OAuthAPIRequestLoader* loader);
    void _onFailedDownloading();

    bool canReceiveCallbacksNow() override { return true; }

private:
    VZPollerResourceType* typeFor(const VZClass* resourceClass);
    void _onPollComplete();

    platform::Ref<VZProvider> mProvider;
    VZResourceNameMap mRegisteredResources;
    // Kept in registration order, so a poll's parameters come in a stable order.
    std::vector<std::pair<const VZClass*, platform::Ref<VZPollerResourceType>>> mChronologicalResourceTypes;
    platform::Ref<platform::Timer> mHeartbeat;
    bool mInPoll = false;
    bool mQueuedPoll = false;
    unsigned m_consecutiveFailures = 0;
    std::string mSourceUrl;
};
