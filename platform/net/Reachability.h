#pragma once
// Network reachability of a host, as the platform reports it: not reachable, reachable over
// mobile data (WWAN) or over Wi-Fi. This machine has no mobile data: a loopback host, an address
// literal or a name that resolves counts as reachable over Wi-Fi. Tests set the status by hand.

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{

class Reachability : public Object
{
public:
    enum Status : int
    {
        NotReachable = 0,
        ReachableViaWWAN = 1,
        ReachableViaWiFi = 2,
    };
    using Observer = std::function<void(Status previous, Status current)>;
    using ObserverId = std::uint64_t;

    // A loopback host or an address literal is answered at once; a name is resolved on a
    // background thread, NotReachable until the answer arrives.
    static Ref<Reachability> reachabilityWithHostName(std::string_view host);

    [[nodiscard]] const std::string& hostName() const;
    // The last answer; makes no network access.
    [[nodiscard]] Status currentStatus() const;
    [[nodiscard]] bool isReachable() const { return currentStatus() != NotReachable; }

    // Asks again on a background thread; observers hear of a change.
    void refresh();
    // Asks again every interval seconds from a timer on the current run loop (default mode),
    // until stopNotifier().
    void startNotifier(double interval = 30.0);
    void stopNotifier();

    // The observer is called with (previous, new) on each change, on the run loop of the thread
    // that registers it, in mode. Never called after removeObserver returns on that thread.
    ObserverId addObserver(Observer observer, std::string_view mode = kDefaultRunLoopMode);
    void removeObserver(ObserverId id);

    // Test hooks. setStatus sets this source's status by hand; setTestStatus sets every source,
    // present and future, and makes them ignore real answers until it is given nullopt (which
    // answers loopback hosts and address literals at once and resolves names again).
    void setStatus(Status status);
    static void setTestStatus(std::optional<Status> status);

    // The answer for a host on this machine (blocks while a name is resolved).
    [[nodiscard]] static Status statusForHost(const std::string& host);

    ~Reachability() override;

    struct State;

private:
    Reachability();
    std::shared_ptr<State> m_state;
    Ref<class Timer> m_timer;
};

} // namespace platform
