#pragma once
// The notification centre: observers registered by name and sender, called synchronously on the
// posting thread. An observer is a target with a member function (removable by its target) or a
// std::function; every registration returns a token that removes exactly it.

#include "platform/foundation/Object.h"
#include "platform/foundation/TargetAction.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

struct Notification
{
    std::string name;
    // The sender (not retained); nullptr when none.
    Object* object = nullptr;
    Dictionary userInfo;
};

class NotificationCenter
{
public:
    using Observer = TargetAction<void(const Notification&)>;
    using Block = std::function<void(const Notification&)>;
    // Identifies one registration; 0 is never a valid token.
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // name "" observes every name; sender nullptr observes every sender. The target is not retained:
    // remove it before it goes away.
    Token addObserver(Observer observer, std::string_view name, const Object* sender = nullptr);
    template <class T, class M>
    Token addObserver(T* target, void (M::*method)(const Notification&), std::string_view name,
                      const Object* sender = nullptr)
    {
        return addObserver(Observer(target, method), name, sender);
    }
    Token addObserver(std::string_view name, const Object* sender, Block block);

    // Removes one registration.
    void removeObserver(Token token);
    // Removes every registration of target.
    void removeObserver(const void* target);
    // Removes the registrations of target matching name ("" = any) and sender (nullptr = any).
    void removeObserver(const void* target, std::string_view name, const Object* sender);

    // Calls every matching observer, in the order they were added, on this thread. An observer
    // removed during the delivery (by any observer, from any thread) is not called after its
    // removal; one added during it is not called for this notification.
    void postNotification(const Notification& notification);
    void postNotificationName(std::string_view name, Object* sender = nullptr, Dictionary userInfo = {});

    // The number of registrations (for tests).
    [[nodiscard]] std::size_t observerCount() const;

private:
    struct Entry;
    template <class Pred> void removeWhere(Pred pred);
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
    Token m_nextToken = 1;
};

} // namespace platform
