#pragma once
// Building the scripts the kit runs in its web pages from JSON values only: every text argument is
// a JSON string literal, every object a re-serialised JSON value, and callback names are accepted
// only as dotted identifiers. Also the wire form of a page's call ("vadozidor://action/<name>?<JSON
// percent-escaped>") and the origin rule that decides which documents may call the kit.

#include "platform/foundation/Value.h"
#include "platform/net/URL.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform
{
class WebView;
} // namespace platform

namespace vz::webui
{

// The JSON string literal of text (invalid UTF-8 bytes become U+FFFD).
[[nodiscard]] std::string jsString(std::string_view text);
// The JSON text of a value; "null" when it has no JSON form.
[[nodiscard]] std::string jsValue(const platform::Value& value);
// name = identifier ("." identifier)*, identifier = [A-Za-z_$][A-Za-z0-9_$]*.
[[nodiscard]] bool isDottedIdentifier(std::string_view name);
// The text of a server reply as a JSON object for the page: re-serialised when the trimmed text is
// one JSON object, "{}" otherwise.
[[nodiscard]] std::string jsonObjectOrEmpty(std::string_view text);

// The options of an action URL: its query with every percent escape decoded (UTF-8), read as JSON.
// None without a query or when the text is not JSON.
[[nodiscard]] std::optional<platform::Value> actionOptions(const platform::URL& url);

// Whether the document now shown may call the kit: a file below the cache root, or a document of
// the kit's server ("server-url", as the kit's web pages are judged).
[[nodiscard]] bool isTrustedDocument(const platform::URL* document, const std::string& cacheRoot);
// Whether the navigation the web view is deciding is a call the kit obeys: asked for by the main
// frame (never by a frame embedded in the page, whatever its origin), whose document is trusted
// (isTrustedDocument) and whose origin the engine names as that document's (an unknown origin is
// not trusted).
[[nodiscard]] bool isTrustedBridgeCall(const platform::WebView& webView, const std::string& cacheRoot);
// "scheme://host[:port]" of url, the port only when the URL names one ("file://" for a file).
[[nodiscard]] std::string originOf(const platform::URL& url);

// The text of a string option, or none.
[[nodiscard]] std::optional<std::string> stringOption(const std::optional<platform::Value>& options,
                                                      std::string_view key);

} // namespace vz::webui
