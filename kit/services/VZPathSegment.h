#pragma once
// Ids and names that go into a request's URL path: each is one path segment, percent-escaped
// (everything but the unreserved characters), so that an id like "../x?y=1" cannot change the path
// or add a query. An empty id, "." and ".." name no segment and are refused.

#include "platform/foundation/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace vz
{
[[nodiscard]] inline std::optional<std::string> pathSegment(std::string_view id)
{
    if (id.empty() || id == "." || id == "..")
        return std::nullopt;
    return platform::percentEscapeUnreserved(id);
}
} // namespace vz
