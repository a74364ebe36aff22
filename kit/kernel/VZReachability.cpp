/*
 * Keeps the last known reachability of the game server's host and passes changes on to observers.
 * Initialize reads the host from the settings, hooks a new instance to the platform source and
 * publishes it last. Later changes arrive in changed, which stores the status under the mutex
 * before it calls the observers. Settings have to be available before Initialize, since the host
 * is not read again.
 */
#include "kit/kernel/VZReachability.h"

#include "kit/kernel/VZSettings.h"
#include "platform/foundation/Log.h"
#include "platform/net/URL.h"

#include <algorithm>
#include <atomic>

namespace
{
// Owns the instance: whoever exchanges the pointer deletes the old one, so a pointer from
// Instance() is dead after Shutdown or another Initialize.
std::atomic<VZReachability*> gInstance{nullptr};
}

void VZReachability::Initialize()
{
    auto* reachability = new VZReachability();
    std::optional<std::string> serverURL;
    if (VZSettings* settings = VZSettings::Instance())
        serverURL = settings->getSetting("server-url");
    if (serverURL)
        if (auto url = platform::URL::URLWithString(*serverURL))
            reachability->m_host = url->host();
    if (reachability->m_host.empty())
        platform::log("VZReachability: no game server host in the setting \"server-url\"");
    else
    {
        reachability->m_source = platform::Reachability::reachabilityWithHostName(reachability->m_host);
        // The current status is stored before any change is reported, so status() has an answer
        // from the start.
        reachability->m_status = reachability->m_source->currentStatus();
        reachability->m_observerId = reachability->m_source->addObserver(
            [reachability](platform::Reachability::Status previous, platform::Reachability::Status now)
            { reachability->changed(previous, now); });
        reachability->m_source->startNotifier();
    }
    delete gInstance.exchange(reachability);
}

VZReachability* VZReachability::Instance()
{
    return gInstance.load();
}

void VZReachability::Shutdown()
{
    delete gInstance.exchange(nullptr);
}

VZReachability::~VZReachability()
{
    if (m_source)
    {
        // The source's callback holds a raw pointer to this object, so it has to be removed here.
        // Without a host there is no source and nothing to undo.
        m_source->removeObserver(m_observerId);
        m_source->stopNotifier();
    }
}

bool VZReachability::isGameServerReachable() const
{
    return status() != platform::Reachability::NotReachable;
}

int VZReachability::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void VZReachability::addObserver(VZIReachabilityObserver* observer)
{
    std::lock_guard lock(m_mutex);
    // Null and repeated observers are ignored, so one removal is enough. The pointers are not
    // owned; an observer must remove itself before it is destroyed.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void VZReachability::removeObserver(VZIReachabilityObserver* observer)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void VZReachability::changed(int previous, int now)
{
    std::vector<VZIReachabilityObserver*> observers;
    {
        std::lock_guard lock(m_mutex);
        m_status = now;
        // Observers are called from a copy and without the lock, so they may ask for the status or
        // add and remove observers. One added during the round first hears of the next change.
        observers = m_observers;
    }
    for (auto* observer : observers)
    {
        // An observer removed by an earlier one in this round is not called.
        {
            std::lock_guard lock(m_mutex);
            if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
                continue;
        }
        observer->onGameServerReachabilityChanges(previous, now);
    }
}
