#pragma once
// What the kit's smaller services share: the singleton life cycle of a service class, a path with
// one escaped id segment, and the text readings and writings of resource fields.

#include "kit/core/VZNotificationData.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZPathSegment.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/Object.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vz
{
// initializeService makes the instance when there is none; shutdownService releases it.
template <class S> class ServiceSingleton
{
public:
    static void initialize()
    {
        std::lock_guard lock(mutex());
        if (slot())
            return;
        auto service = platform::make<S>();
        if (service->init())
            slot() = service;
    }
    static void shutdown()
    {
        platform::Ref<S> gone;
        std::lock_guard lock(mutex());
        gone = std::move(slot());
        slot() = nullptr;
    }
    [[nodiscard]] static platform::Ref<S> shared()
    {
        std::lock_guard lock(mutex());
        return slot();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static platform::Ref<S>& slot()
    {
        static platform::Ref<S> s;
        return s;
    }
};

// head + the id as one escaped segment + tail; nothing for an id that names no segment.
[[nodiscard]] inline std::optional<std::string> pathWithId(std::string_view head, const std::string& id,
                                                           std::string_view tail)
{
    auto segment = pathSegment(id);
    if (!segment)
        return std::nullopt;
    return std::string(head) + *segment + std::string(tail);
}

// A request refused before anything is sent: the failure hears it at once, with nothing.
inline std::nullptr_t refuse(const VZDelegate& onFailure)
{
    onFailure.invoke(nullptr);
    return nullptr;
}

[[nodiscard]] inline platform::Ref<VZNotificationData> foregroundNotice(const char* text)
{
    return VZNotificationData::dataWithText(text, 1, 0);
}

[[nodiscard]] inline std::string boolText(bool v)
{
    return v ? "true" : "false";
}

// The server's date-time text, or nothing for text that does not parse.
[[nodiscard]] std::optional<platform::Date> railsDate(const std::string& text);
[[nodiscard]] std::string railsText(const std::optional<platform::Date>& date);

// Whether the user is the local player (same non-empty id).
[[nodiscard]] bool isLocalUser(const platform::Ref<VZUser>& user);
} // namespace vz
