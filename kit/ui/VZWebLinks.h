#pragma once
// The rules the kit's web pages are judged by: the kit's own "vadozidor:" links split into an
// action and its arguments, whether the page now shown comes from the kit's server, which links to
// the service's OAuth redirect host may be signed, and the small HTML page shown when a load fails.

#include "platform/foundation/Error.h"
#include "platform/net/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::ui::web
{

// Everything after the scheme's ":" ("push?Scores" of "vadozidor:push?Scores").
[[nodiscard]] std::string resourceSpecifier(const platform::URL& url);

struct BridgeLink
{
    std::string action;
    // The text after "?" split at "&"; none when there is no "?".
    std::optional<std::vector<std::string>> arguments;
};

// The action and arguments of a link's resource specifier; none when it holds more than one "?".
[[nodiscard]] std::optional<BridgeLink> splitBridgeLink(const platform::URL& url);

// Whether a document at `document` comes from the kit's server at `serverURL` (the setting
// "server-url"): the same scheme, host and port, on a server that can be trusted with that
// (https; http only on a loopback host, the local emulator; file only for documents inside the
// server's folder, stub pages).
[[nodiscard]] bool isKitServerDocument(const platform::URL* document, const std::string& serverURL);

// Host names compare without regard to case.
[[nodiscard]] bool hostIs(const platform::URL& url, const std::string& host);

// The service path that a link to the OAuth redirect host asks for (its path without the leading
// "/"), when it begins with one of the allowed prefixes and is a plain path: no empty, "." or ".."
// segments and no escapes. None otherwise.
[[nodiscard]] std::optional<std::string> redirectAction(const platform::URL& link,
                                                        const std::vector<std::string>& allowedPrefixes);

// Text made safe for HTML: the markup characters and everything outside ASCII become character
// references, so the text reads the same whatever character set the page declares.
[[nodiscard]] std::string escapeHTML(std::string_view text);

// The page shown for a failed load: the no-connection text for the URL domain's -1009, otherwise
// the error text with the error's description escaped.
[[nodiscard]] std::string errorPageHTML(const platform::Error& error);

} // namespace vz::ui::web
