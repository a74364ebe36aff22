#pragma once
// What both kits of the presence test share: the service layer without the XP session's log-in
// (the emulator serves plain HTTP, that session speaks only TLS), the bootstrap as the kit makes
// it, and a record of the players that presence announces.

#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZPresenceService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZKitServiceLayer.h"
#include "platform/foundation/NotificationCenter.h"

#include <map>
#include <string>

namespace presencetest
{

class LayerWithoutSessionLogIn : public vz::KitServiceLayer
{
public:
    void sessionLoginUserId(platform::Object*, const std::string&) override {}
};

class Outcome : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<platform::Object>) { ++successes; }
    void failed(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

// The players presence announced, by id: online or not, as last told (main thread).
class PresenceWatch
{
public:
    PresenceWatch()
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            VZUserDiscoveredNotification, nullptr,
            [this](const platform::Notification& n)
            {
                const platform::Value* list = n.userInfo.find(VZPollerNotificationKeyResources);
                if (!list)
                    return;
                // Each pushed user comes as its fields: "id", "name", "online".
                for (const platform::Value& v : list->array())
                    if (v.isDictionary() && !v["id"].stringValue().empty())
                        players[v["id"].stringValue()] = {v["name"].stringValue(), v["online"].boolValue()};
            });
    }
    ~PresenceWatch() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    PresenceWatch(const PresenceWatch&) = delete;
    PresenceWatch& operator=(const PresenceWatch&) = delete;

    struct Seen
    {
        std::string name;
        bool online = false;
    };
    [[nodiscard]] bool isOnline(const std::string& id) const
    {
        auto it = players.find(id);
        return it != players.end() && it->second.online;
    }
    std::map<std::string, Seen> players;

private:
    platform::NotificationCenter::Token m_token{};
};

} // namespace presencetest
