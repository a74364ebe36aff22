/*
 * Turns values into script text for the web pages and decides which navigations count as calls
 * from them. Text and values pass through VZJsonCoder, with a fixed literal to fall back on, so a
 * failed encoding still leaves valid script. For incoming calls, isTrustedBridgeCall checks frame,
 * document and origin by way of isTrustedDocument and originOf, while actionOptions reads the
 * URL's query and stringOption picks single texts out of it. The functions keep no state; the
 * server's address is read from VZSettings.
 */
#include "kit/pages/webui/VZWebUIScript.h"

#include "kit/kernel/VZJsonCoder.h"
#include "kit/kernel/VZSettings.h"
#include "kit/ui/VZWebLinks.h"
#include "platform/foundation/Text.h"
#include "platform/web/WebView.h"

#include <filesystem>

namespace vz::webui
{

std::string jsString(std::string_view text)
{
    // Each byte that starts no well-formed sequence (a surrogate's three bytes among them) becomes
    // U+FFFD; the rest of the text is kept.
    std::string wellFormed;
    if (platform::isValidUTF8(text))
        wellFormed = text;
    else
        for (char32_t c : platform::toUTF32(text))
            platform::appendUTF8(wellFormed, c);
    auto encoded = VZJsonCoder::encodeObject(platform::Value(std::move(wellFormed)));
    return encoded ? *encoded : "\"\"";
}

std::string jsValue(const platform::Value& value)
{
    auto encoded = VZJsonCoder::encodeObject(value);
    return encoded ? *encoded : "null";
}

bool isDottedIdentifier(std::string_view name)
{
    auto head = [](char c)
    { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; };
    auto tail = [&](char c) { return head(c) || (c >= '0' && c <= '9'); };
    // start is true where an identifier must begin: at the front and after each dot. "VZ.done2"
    // passes, "a..b" fails at its second dot, and the empty name and "a." are refused at the end
    // because start is still true.
    bool start = true;
    for (char c : name)
    {
        if (start)
        {
            if (!head(c))
                return false;
            start = false;
        }
        else if (c == '.')
            start = true;
        else if (!tail(c))
            return false;
    }
    return !start;
}

std::string jsonObjectOrEmpty(std::string_view text)
{
    auto isSpace = [](char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    // This test turns away arrays, numbers and plain text before parsing; "{a}" gets past it and
    // is refused by the decoder.
    if (text.empty() || text.front() != '{' || text.back() != '}')
        return "{}";
    auto value = VZJsonCoder::decodeJsonValue(text);
    if (!value || !value->isDictionary())
        return "{}";
    auto encoded = VZJsonCoder::encodeObject(*value);
    return encoded ? *encoded : "{}";
}

std::optional<platform::Value> actionOptions(const platform::URL& url)
{
    if (!url.query())
        return std::nullopt;
    // Escapes are decoded before parsing, so %7B%22a%22%3A1%7D is read as {"a":1}.
    return VZJsonCoder::decodeJsonValue(platform::url::percentDecode(*url.query()));
}

bool isTrustedDocument(const platform::URL* document, const std::string& cacheRoot)
{
    if (!document)
        return false;
    if (document->isFileURL() && !cacheRoot.empty())
    {
        std::error_code ec;
        const auto root = std::filesystem::weakly_canonical(cacheRoot, ec);
        const auto file = std::filesystem::weakly_canonical(document->path(), ec);
        if (!ec)
        {
            auto r = root.begin();
            auto f = file.begin();
            for (; r != root.end(); ++r, ++f)
                if (f == file.end() || *r != *f)
                    break;
            if (r == root.end() && f != file.end())
                return true;
        }
    }
    VZSettings* settings = VZSettings::Instance();
    const auto server = settings ? settings->getSetting("server-url") : std::nullopt;
    return server && vz::ui::web::isKitServerDocument(document, *server);
}

std::string originOf(const platform::URL& url)
{
    std::string origin = url.scheme() + "://" + url.host();
    if (url.port())
        origin += ":" + std::to_string(*url.port());
    return origin;
}

bool isTrustedBridgeCall(const platform::WebView& webView, const std::string& cacheRoot)
{
    const platform::WebNavigationSource& source = webView.navigationSource();
    if (!source.mainFrame)
        return false;
    const platform::URL* document = webView.mainDocumentURL().get();
    // A null document gives false here, so the dereference below is reached only with a document.
    if (!isTrustedDocument(document, cacheRoot))
        return false;
    // A navigation whose asker the engine cannot name may come from a frame allowed to navigate the
    // top one: it is not the page's own call.
    return !source.origin.empty() && source.origin == originOf(*document);
}

std::optional<std::string> stringOption(const std::optional<platform::Value>& options, std::string_view key)
{
    if (!options || !options->isDictionary())
        return std::nullopt;
    const platform::Value* v = options->dictionary().find(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->string();
}

} // namespace vz::webui
