#pragma once
// The platform's numeric readings of text. They skip leading white space, take an optional sign and
// the longest run of digits that follows, stop at the first other character, and give 0 when there
// are no digits. Overflowing integers saturate at the type's limits, as the platform's do.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

[[nodiscard]] int intValue(std::string_view text);
[[nodiscard]] std::int64_t integerValue(std::string_view text);
[[nodiscard]] double doubleValue(std::string_view text);
[[nodiscard]] float floatValue(std::string_view text);
// True when, after white space and an optional sign and leading zeros, the text begins with
// 'Y', 'y', 'T', 't' or a digit 1-9.
[[nodiscard]] bool boolValue(std::string_view text);

// The platform's description of a number: integers in decimal, reals with up to 17 significant
// digits and no trailing zeros ("0.5", "2", "1e+20").
[[nodiscard]] std::string describeNumber(std::int64_t v);
[[nodiscard]] std::string describeNumber(double v);

} // namespace platform
