#pragma once
// Escaping and URL helpers of the OAuth client: OAuth percent-escaping, the normalised URL text of
// the signature base string, IP-address and domain tests, URL query extension, relative URL
// resolution and the text encoding named by a response.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OAuthURLRequestParameter;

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

// The pieces of an absolute URL ("scheme://user@host:port/path?query#fragment").
struct URLParts
{
    std::string scheme; // lower-cased
    std::string host;   // as written, without brackets
    std::optional<int> port;
    std::string path; // "" when the URL has none
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};
// Nothing when the text is not an absolute hierarchical URL with a host.
std::optional<URLParts> parseURL(std::string_view url);

// The URL's text, with "/" appended when it has neither a path nor a query.
std::string absoluteNormalizedString(std::string_view url);

// Cookie-style domain match (RFC 6265 5.1.3): the host equals the domain (ignoring case and a
// leading "." of the domain), or it ends with the domain on a "." boundary and is not an IP address.
bool domainMatches(std::string_view url, std::string_view domain);

// A new URL whose query is the URL's own query followed by the given parameters.
std::string urlByAddingParameters(std::string_view url,
                                  const std::vector<platform::Ref<OAuthURLRequestParameter>>& parameters);
// A new URL whose query is the given dictionary with the URL's own query pairs merged over it.
// A URL without query and an empty dictionary is returned unchanged.
std::string urlByAddingParameterDictionary(std::string_view url, const platform::Dictionary& parameters);

// RFC 3986 reference resolution of relative against base ("users/@me/x.xml" on "http://h/api/").
std::optional<std::string> resolveURL(std::string_view relative, std::string_view base);

// The text of reply bytes in the character set a response names ("utf-8", "iso-8859-1",
// "us-ascii"); UTF-8 when it names none or one we do not know. Invalid bytes in UTF-8 replies
// become U+FFFD, so a reply always has a text.
std::string decodeResponseText(const platform::Data& data, std::string_view charset);

} // namespace oauth
