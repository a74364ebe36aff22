/*
 * Keeps a status for each watched host, found by resolving its name, and posts each change to the
 * run loops of its observers. The data lives in a shared State, so a lookup on a background thread
 * holds only a weak pointer to it and ends quietly when the Reachability is gone. A process-wide
 * registry lists the states and holds the test status, which makes lookup results be dropped on
 * arrival. The registry and each state have their own mutex, and no code here holds both at once.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URL.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform
{

namespace
{

struct Registered
{
    RunLoopHandle loop; // the observer's thread may end before a change is reported
    std::string mode;
    std::shared_ptr<Reachability::Observer> fn;
};

} // namespace

struct Reachability::State
{
    std::mutex mutex;
    std::string host;
    Status status = NotReachable;
    std::map<ObserverId, Registered> observers;
    // Raised before use, so ids start at 1 and are not used again after a removal.
    ObserverId lastId = 0;

    void change(Status s);
};

namespace
{

struct Registry
{
    std::mutex mutex;
    std::optional<Reachability::Status> testStatus;
    // Weak, so the registry keeps no source alive; expired entries are dropped when the next
    // source is created.
    std::vector<std::weak_ptr<Reachability::State>> states;
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool isLoopbackName(const std::string& host)
{
    const std::string h = asciiLowercase(host);
    // The suffix has 10 characters, so the size test asks for at least one more in front:
    // "a.localhost" (11) matches, ".localhost" alone does not.
    return h == "localhost" || (h.size() > 10 && h.compare(h.size() - 10, 10, ".localhost") == 0);
}

// Resolves the host on a background thread and reports the answer to the state, unless a test
// status has been set meanwhile.
void checkInBackground(const std::shared_ptr<Reachability::State>& state);

} // namespace

// Records the new status and copies the observers under the lock, then posts to them without it,
// so observer code never runs inside the mutex. A repeated status stops at the comparison: going
// from 0 to 2 posts (0, 2) once, and a second 2 posts nothing.
void Reachability::State::change(Status s)
{
    std::vector<Registered> targets;
    Status previous;
    {
        std::lock_guard lock(mutex);
        if (status == s)
            return;
        previous = status;
        status = s;
        for (auto& [id, r] : observers)
            targets.push_back(r);
    }
    for (auto& r : targets)
    {
        std::weak_ptr<Observer> weak = r.fn;
        r.loop.perform(
            [weak, previous, s]
            {
                // Removing an observer drops its function, so a call already posted does nothing.
                if (auto fn = weak.lock())
                    (*fn)(previous, s);
            },
            r.mode);
    }
}

Reachability::Status Reachability::statusForHost(const std::string& host)
{
    if (host.empty())
        return NotReachable;
    if (isLoopbackName(host) || url::isIPAddress(host))
        return ReachableViaWiFi;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Only success or failure counts; the addresses are freed unread, and no connection is tried.
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (result)
        freeaddrinfo(result);
    return rc == 0 ? ReachableViaWiFi : NotReachable;
}

Reachability::Reachability() : m_state(std::make_shared<State>()) {}

Reachability::~Reachability()
{
    stopNotifier();
}

Ref<Reachability> Reachability::reachabilityWithHostName(std::string_view host)
{
    Ref<Reachability> r(new Reachability());
    r->m_state->host = std::string(host);
    std::optional<Status> test;
    {
        auto& reg = registry();
        // Registering the state and reading the test status under one lock means that a
        // setTestStatus call either finds this state in the list or has its value picked up here.
        std::lock_guard lock(reg.mutex);
        std::erase_if(reg.states, [](const auto& w) { return w.expired(); });
        reg.states.push_back(r->m_state);
        test = reg.testStatus;
    }
    if (test)
        r->m_state->status = *test;
    else if (isLoopbackName(r->m_state->host) || url::isIPAddress(r->m_state->host))
        r->m_state->status = ReachableViaWiFi;
    else if (!r->m_state->host.empty())
        r->refresh();
    return r;
}

const std::string& Reachability::hostName() const
{
    // Returned without the lock because the host is not changed after creation.
    return m_state->host;
}

Reachability::Status Reachability::currentStatus() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

namespace
{

void checkInBackground(const std::shared_ptr<Reachability::State>& state)
{
    // The lookup can outlast the Reachability, so the thread takes a weak pointer and its own copy
    // of the host.
    std::weak_ptr<Reachability::State> weak = state;
    std::string host = state->host;
    Thread::detachNew(
        [weak, host]
        {
            Reachability::Status s = Reachability::statusForHost(host);
            auto target = weak.lock();
            if (!target)
                return;
            {
                // Checked after the lookup, because a test status may have been set while the name
                // was being resolved.
                std::lock_guard lock(registry().mutex);
                if (registry().testStatus)
                    return;
            }
            target->change(s);
        },
        "reachability");
}

} // namespace

void Reachability::refresh()
{
    checkInBackground(m_state);
}

void Reachability::startNotifier(double interval)
{
    // Leaves at most one timer running when this is called twice.
    stopNotifier();
    std::weak_ptr<State> weak = m_state;
    Reachability* self = this;
    m_timer = Timer::scheduledTimer(interval, true,
                                    [weak, self](Timer&)
                                    {
                                        if (weak.lock())
                                            self->refresh();
                                    });
}

void Reachability::stopNotifier()
{
    if (m_timer)
    {
        m_timer->invalidate();
        m_timer.reset();
    }
}

Reachability::ObserverId Reachability::addObserver(Observer observer, std::string_view mode)
{
    std::lock_guard lock(m_state->mutex);
    ObserverId id = ++m_state->lastId;
    m_state->observers.emplace(id, Registered{RunLoop::current().handle(), std::string(mode),
                                              std::make_shared<Observer>(std::move(observer))});
    return id;
}

void Reachability::removeObserver(ObserverId id)
{
    // Declared outside the locked block so that the observer, and whatever it captured, is
    // destroyed after the mutex is released.
    std::shared_ptr<Observer> drop;
    {
        std::lock_guard lock(m_state->mutex);
        auto it = m_state->observers.find(id);
        if (it == m_state->observers.end())
            return;
        drop = std::move(it->second.fn);
        m_state->observers.erase(it);
    }
}

void Reachability::setStatus(Status status)
{
    // Unlike a test status, this does not hold off lookups: a later answer can replace it.
    m_state->change(status);
}

void Reachability::setTestStatus(std::optional<Status> status)
{
    // Strong references are gathered under the registry lock and used after it is released, since
    // change() takes the mutex of each state.
    std::vector<std::shared_ptr<State>> live;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        reg.testStatus = status;
        for (auto& w : reg.states)
            if (auto s = w.lock())
                live.push_back(s);
    }
    for (auto& s : live)
    {
        // With the test status lifted, the hosts answered directly here return from statusForHost
        // before any name lookup, so this loop does not block.
        if (status)
            s->change(*status);
        else if (isLoopbackName(s->host) || url::isIPAddress(s->host) || s->host.empty())
            s->change(statusForHost(s->host));
        else
            checkInBackground(s);
    }
}

} // namespace platform
