#pragma once
// Where the score server lives, and the rules every request follows. The base URL is a setting:
// it must be https (scores, names and the device identifier never travel in the clear).

#include <string>

namespace gx
{

inline constexpr const char* kScoreServerDefaultBaseURL = "https://scores.brinedash.invalid";
inline constexpr double kScoreServerTimeout = 10.0;

[[nodiscard]] std::string scoreServerBaseURL();
void setScoreServerBaseURL(std::string url);
// The base URL joined with path, or empty (with a log line) when the base URL is not https.
[[nodiscard]] std::string scoreServerURL(const std::string& pathAndQuery);
// Every byte outside the unreserved set of URLs (A-Z a-z 0-9 - . _ ~) percent-escaped, so that
// no value can add a field or a parameter, and a form decoder reads back what was hashed.
[[nodiscard]] std::string scoreServerEscape(const std::string& text);
// A reply excerpt safe for a log line: at most 64 printable ASCII characters.
[[nodiscard]] std::string scoreServerExcerpt(const std::string& reply);

} // namespace gx
