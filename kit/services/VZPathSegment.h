#pragma once
// Ids, keys and names that go into a request's URL path: each is one path segment, percent-escaped
// (everything but the unreserved characters), so that an id like "../x?y=1" cannot change the path
// or add a query.

#include "platform/foundation/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace vz
{
// An empty id, "." and ".." name no segment and are refused.
[[nodiscard]] inline std::optional<std::string> pathSegment(std::string_view id)
{
    if (id.empty() || id == "." || id == "..")
        return std::nullopt;
    return platform::percentEscapeUnreserved(id);
}

// For values already checked by their caller: "." and ".." (which a server folds into the path)
// have their dots escaped instead of being refused.
[[nodiscard]] inline std::string escapedPathSegment(std::string_view text)
{
    if (text == "." || text == "..")
        return text.size() == 1 ? "%2E" : "%2E%2E";
    return platform::percentEscapeUnreserved(text);
}

// The segment of an optional id: "@me" when none (or an empty one) is given.
[[nodiscard]] inline std::optional<std::string> segmentOrMe(const std::optional<std::string>& id)
{
    if (!id || id->empty())
        return std::string("@me");
    return pathSegment(*id);
}
} // namespace vz
