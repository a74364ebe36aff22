#pragma once
// Whether the game server (the host of the setting "server-url") is reachable, from the platform's
// reachability source. The answer is the status stored at the last change; asking makes no network
// access. Observers hear of each change with (previous, new) status: 0 none, 1 WWAN, 2 Wi-Fi, on the
// thread that initialised the singleton.

#include "platform/net/Reachability.h"

#include <mutex>
#include <string>
#include <vector>

class VZIReachabilityObserver
{
public:
    virtual ~VZIReachabilityObserver() = default;
    virtual void onGameServerReachabilityChanges(int previous, int now) = 0;
};

class VZReachability
{
public:
    // Creates the singleton watching the host of "server-url" (VZSettings); a missing setting or
    // host leaves the server unreachable. Replaces an existing singleton.
    static void Initialize();
    static VZReachability* Instance();
    static void Shutdown();

    // YES when the stored status is 1 or 2.
    [[nodiscard]] bool isGameServerReachable() const;
    [[nodiscard]] int status() const;
    [[nodiscard]] const std::string& hostName() const noexcept { return m_host; }

    void addObserver(VZIReachabilityObserver* observer);
    void removeObserver(VZIReachabilityObserver* observer);

    // The platform source (tests drive it through its status hooks).
    [[nodiscard]] platform::Reachability* source() const noexcept { return m_source.get(); }

    ~VZReachability();

private:
    VZReachability() = default;
    void changed(int previous, int now);

    std::string m_host;
    platform::Ref<platform::Reachability> m_source;
    platform::Reachability::ObserverId m_observerId = 0;
    mutable std::mutex m_mutex;
    int m_status = 0;
    std::vector<VZIReachabilityObserver*> m_observers;
};
