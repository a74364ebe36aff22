#pragma once
// Ids, keys and names that go into an action path are escaped as one path segment: every byte
// outside the unreserved set is percent-escaped, and "." and ".." (which a server folds into the
// path) have their dots escaped, so no value can change which resource a request names.

#include "platform/net/URL.h"

#include <string>
#include <string_view>

namespace vz
{
[[nodiscard]] inline std::string pathSegment(std::string_view text)
{
    if (text == "." || text == "..")
        return text.size() == 1 ? "%2E" : "%2E%2E";
    return platform::url::percentEncode(text);
}
} // namespace vz
