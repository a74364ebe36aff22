/*
 * Judges the addresses the web pages deal in and builds the HTML page for a failed load, all by
 * plain text rules. A bridge link is cut at its first colon, then at "?" and "&"; the server and
 * redirect checks compare scheme, host, port and path piece by piece and refuse what does not
 * match. The error page passes the error's description through the escaper, which reads UTF-8 one
 * code point at a time. No state is kept between calls, so a result depends on the arguments
 * alone.
 */
#include "kit/ui/VZWebLinks.h"

#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include <algorithm>
#include <cctype>

namespace vz::ui::web
{

namespace
{

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Empty pieces are kept: "a&&b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result thus has at least one element, which splitBridgeLink relies on when it reads the
// first unchecked.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// By address: a name that merely begins with "127." is not this machine.
bool isLoopbackHost(const std::string& host)
{
    return platform::url::isLoopbackHost(host);
}

// Decodes one UTF-8 sequence at text[i]; a byte that starts no valid sequence stands for itself.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead >= 0xf0 && lead < 0xf5 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 1;
    // A sequence cut off by the end of the text is read as a single byte, so the loop below cannot
    // index past the end.
    if (lead < 0x80 || i + length > text.size())
        length = 1;
    // The shift keeps the lead byte's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for
    // four. For C3 A9 that leaves 3, and the loop makes 3 * 64 + 0x29 = 233.
    char32_t cp = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xc0) != 0x80)
        {
            // Only the lead byte is consumed here, so the byte that broke the sequence is read
            // afresh by the next call; a "<" in that place still gets escaped.
            ++i;
            return lead;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    i += length;
    return cp;
}

// The head leaves a table cell open for the message and kPageTail closes it, so the two must
// change together.
const char* const kPageHead =
    "<html><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"
    "<meta name=\"viewport\" content=\"width=device-width, user-scalable=no\" />"
    "</head><body bgcolor=\"#000000\" style=\"width:320px;height:480px;margin:0px;"
    "padding:0px; color: white; font-family: Helvetica\">"
    "<table width=\"320\" height=\"480\"><tr valign=\"middle\"><td align=\"center\">";
const char* const kPageTail = "</td></tr></table></body></html>";

} // namespace

std::string resourceSpecifier(const platform::URL& url)
{
    const std::string& text = url.absoluteString();
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

std::optional<BridgeLink> splitBridgeLink(const platform::URL& url)
{
    const std::vector<std::string> pieces = split(resourceSpecifier(url), '?');
    if (pieces.size() > 2)
        return std::nullopt;
    // "pop" leaves the arguments unset, while "pop?" yields a list with one empty argument.
    BridgeLink link{pieces[0], std::nullopt};
    if (pieces.size() == 2)
        link.arguments = split(pieces[1], '&');
    return link;
}

bool isKitServerDocument(const platform::URL* document, const std::string& serverURL)
{
    const auto server = platform::URL::URLWithString(serverURL);
    if (!document || !server)
        return false;
    const std::string scheme = server->scheme();
    if (document->scheme() != scheme)
        return false;
    if (scheme == "file")
    {
        // A folder of stub pages: the document lies inside it (no step out of it with "..").
        std::string folder = server->encodedPath();
        // Cuts a file name off the server path: "/stubs/index.html" becomes "/stubs/". The closing
        // slash keeps a sibling such as "/stubs2/" from matching the prefix. A path without a
        // slash ends up empty and is refused below.
        if (folder.empty() || folder.back() != '/')
            folder = folder.substr(0, folder.rfind('/') + 1);
        const std::string& path = document->encodedPath();
        return !folder.empty() && path.rfind(folder, 0) == 0 && path.find("/../") == std::string::npos &&
               lower(document->host()) == lower(server->host());
    }
    if (scheme != "https" && !(scheme == "http" && isLoopbackHost(server->host())))
        return false;
    // Without the test for an empty host, two addresses that both lack one would count as the same
    // server.
    return !server->host().empty() && lower(document->host()) == lower(server->host()) &&
           document->effectivePort() == server->effectivePort();
}

bool hostIs(const platform::URL& url, const std::string& host)
{
    // An empty host matches nothing, so a setting that is absent does not catch links that have no
    // host.
    return !host.empty() && lower(url.host()) == lower(host);
}

std::optional<std::string> redirectAction(const platform::URL& link,
                                          const std::vector<std::string>& allowedPrefixes)
{
    const std::string& path = link.encodedPath();
    // Refusing every "%" means the segment check below sees the path as it is, with no dots or
    // slashes hidden in escapes.
    if (path.size() < 2 || path[0] != '/' || path.find('%') != std::string::npos)
        return std::nullopt;
    std::string action = path.substr(1);
    for (const std::string& segment : split(action, '/'))
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
    // The prefixes are compared with the action after its leading "/" is gone, so they are written
    // without one. An empty prefix is skipped because it would match every action.
    for (const std::string& prefix : allowedPrefixes)
        if (!prefix.empty() && action.rfind(prefix, 0) == 0)
            return action;
    return std::nullopt;
}

std::string escapeHTML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        // Moves i on by at least one byte, which is what ends this loop.
        const char32_t cp = nextCodePoint(text, i);
        switch (cp)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if (cp >= 0x80)
                out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
            else if (cp < 0x20 && cp != '\n' && cp != '\t' && cp != '\r')
                out += ' ';
            else
                out += char(cp);
        }
    }
    return out;
}

std::string errorPageHTML(const platform::Error& error)
{
    std::string text;
    if (error.domain == platform::kURLErrorDomain && error.code == -1009)
        text = "You must be connected to the Internet.<br /><br /><i style=\"color: gray\">Try again once "
               "you're online.</i>";
    else
        text =
            "Oops! An Error Occurred. Press the Back button to return to the previous screen.<br /><br /><i "
            "style=\"color: gray\">" +
            escapeHTML(error.localizedDescription()) + "</i>";
    return kPageHead + text + kPageTail;
}

} // namespace vz::ui::web
