/*
 * Keeps registrations in one ordered list and delivers each notification from a snapshot of it.
 * Posting copies the matching entries under the mutex and calls them after letting it go, so an
 * observer may add, remove or post without deadlock. Shared ownership keeps an entry usable while
 * a delivery holds it, and its removed flag tells that delivery to pass over it.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace platform
{

// Either observer or block is set, not both. Once the entry is in the list only removed changes,
// so deliveries read the rest without the lock.
struct NotificationCenter::Entry
{
    Token token;
    std::string name;
    const Object* sender;
    Observer observer;
    Block block;
    std::atomic<bool> removed{false};

    bool matches(const Notification& n) const
    {
        return (name.empty() || name == n.name) && (sender == nullptr || sender == n.object);
    }
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may be removed from static destructors in any order.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(Observer observer, std::string_view name,
                                                          const Object* sender)
{
    if (!observer)
        return 0;
    auto e = std::make_shared<Entry>();
    e->name = std::string(name);
    e->sender = sender;
    e->observer = observer;
    std::lock_guard lock(m_mutex);
    // Numbered under the same lock as the append, so list order is also token order.
    e->token = m_nextToken++;
    m_entries.push_back(e);
    return e->token;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, const Object* sender,
                                                          Block block)
{
    if (!block)
        return 0;
    auto e = std::make_shared<Entry>();
    e->name = std::string(name);
    e->sender = sender;
    e->block = std::move(block);
    std::lock_guard lock(m_mutex);
    e->token = m_nextToken++;
    m_entries.push_back(e);
    return e->token;
}

template <class Pred> void NotificationCenter::removeWhere(Pred pred)
{
    // Declared outside the locked block so that it is destroyed after the unlock; the destructor
    // of something a block captured may then call back into the centre.
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard lock(m_mutex);
        // Stable, because the order of the survivors is their delivery order.
        auto it = std::stable_partition(m_entries.begin(), m_entries.end(),
                                        [&](const auto& e) { return !pred(*e); });
        for (auto r = it; r != m_entries.end(); ++r)
        {
            (*r)->removed.store(true);
            removed.push_back(std::move(*r));
        }
        m_entries.erase(it, m_entries.end());
    }
    // Blocks (and what they captured) are released here, outside the lock, unless a delivery in
    // progress still holds them.
}

void NotificationCenter::removeObserver(Token token)
{
    if (token == 0)
        return;
    removeWhere([&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* target)
{
    if (!target)
        return;
    removeWhere([&](const Entry& e) { return e.observer.isTarget(target); });
}

void NotificationCenter::removeObserver(const void* target, std::string_view name, const Object* sender)
{
    if (!target)
        return;
    // An entry that observes every name has an empty name itself, so removing with "a" leaves it
    // in place; only an empty name here reaches it.
    removeWhere(
        [&](const Entry& e)
        {
            return e.observer.isTarget(target) && (name.empty() || e.name == name) &&
                   (sender == nullptr || e.sender == sender);
        });
}

void NotificationCenter::postNotification(const Notification& notification)
{
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (e->matches(notification))
                targets.push_back(e);
    }
    for (const auto& e : targets)
    {
        // Read just before each call: if A and B are both in the snapshot and A removes B, B is
        // skipped.
        if (e->removed.load())
            continue;
        if (e->block)
            e->block(notification);
        else
            e->observer(notification);
    }
}

void NotificationCenter::postNotificationName(std::string_view name, Object* sender, Dictionary userInfo)
{
    Notification n;
    n.name = std::string(name);
    n.object = sender;
    n.userInfo = std::move(userInfo);
    postNotification(n);
}

std::size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace platform
