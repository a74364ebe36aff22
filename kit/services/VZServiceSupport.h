#pragma once
// What the kit's smaller services share: the singleton life cycle of a service class, a path with
// one escaped id segment, and the text readings and writings of resource fields.

#include "kit/core/VZNotificationData.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSingleton.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <string_view>

namespace vz
{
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
// Whether the id is the last logged-in player's, or none is given (the request is about them).
[[nodiscard]] bool isLocalUserId(const std::optional<std::string>& id);
} // namespace vz
