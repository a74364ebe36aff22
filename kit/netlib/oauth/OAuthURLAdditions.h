#pragma once
// Escaping and URL helpers of the OAuth client: OAuth percent-escaping, the normalised URL text of
// the signature base string, IP-address and domain tests, URL query extension and the text
// encoding named by a response.

#include <optional>
#include <string>
#include <string_view>

namespace oauth
{

// Keeps ASCII letters, digits, "-", ".", "_" and "~"; every other UTF-8 byte becomes "%XX"
// (upper-case hexadecimal). A space becomes "%20".
std::string stringByAddingURIPercentEscapesUsingEncoding(std::string_view text);

// Percent-unescaping as UTF-8: "%XX" sequences become their bytes, "+" stays "+". Nothing when
// an escape is malformed or the result is not valid UTF-8.
std::optional<std::string> stringByReplacingPercentEscapes(std::string_view text);

// Exactly four "."-separated parts of decimal digits, each at most 254. Empty parts are refused.
bool isIPAddress(std::string_view text);

} // namespace oauth
