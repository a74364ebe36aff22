#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"

#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace oauth
{

std::string stringByAddingURIPercentEscapesUsingEncoding(std::string_view text)
{
    // OAuth's escaping is RFC 3986's: only the unreserved characters stay.
    return platform::percentEscapeUnreserved(text);
}

std::optional<std::string> stringByReplacingPercentEscapes(std::string_view text)
{
    return platform::removingPercentEscapes(text);
}

bool isIPAddress(std::string_view text)
{
    int parts = 0;
    while (true)
    {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty())
            return false;
        int value = 0;
        for (char c : part)
        {
            if (c < '0' || c > '9')
                return false;
            if (value <= 254)
                value = value * 10 + (c - '0');
        }
        if (value > 254)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        text = text.substr(dot + 1);
    }
    return parts == 4;
}

std::optional<URLParts> parseURL(std::string_view url)
{
    URLParts parts;
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
    {
        char c = url[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    }
    parts.scheme = platform::asciiLowercase(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[')
    {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        parts.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty())
        {
            if (after.front() != ':')
                return std::nullopt;
            portText = after.substr(1);
        }
    }
    else
    {
        std::size_t pc = authority.rfind(':');
        parts.host = std::string(authority.substr(0, pc));
        if (pc != std::string_view::npos)
            portText = authority.substr(pc + 1);
    }
    if (parts.host.empty())
        return std::nullopt;
    if (!portText.empty())
    {
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit))
            return std::nullopt;
        int port = std::stoi(std::string(portText));
        if (port > 65535)
            return std::nullopt;
        parts.port = port;
    }
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos)
    {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::size_t q = rest.find('?');
    if (q != std::string_view::npos)
    {
        parts.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    parts.path = std::string(rest);
    return parts;
}

std::string absoluteNormalizedString(std::string_view url)
{
    std::string out(url);
    if (auto parts = parseURL(url); parts && parts->path.empty() && !parts->query)
    {
        // Insert before a fragment, which never reaches the wire anyway.
        std::size_t hash = out.find('#');
        out.insert(hash == std::string::npos ? out.size() : hash, "/");
    }
    return out;
}

bool domainMatches(std::string_view url, std::string_view domain)
{
    auto parts = parseURL(url);
    if (!parts || domain.empty())
        return false;
    const std::string host = platform::asciiLowercase(parts->host);
    const std::string dom = platform::asciiLowercase(domain);
    if (isIPAddress(host))
        return host == dom;
    // The host within the domain: longer than it, with the first occurrence of the domain ending
    // the host, and on a label boundary (a plain suffix such as "evilexample.com" is no match).
    if (host.size() > dom.size())
    {
        const std::size_t at = host.find(dom);
        return at != std::string::npos && at + dom.size() == host.size() &&
               (dom.front() == '.' || host[at - 1] == '.');
    }
    // A domain of one more character: ".example.com" for the host "example.com" (the extra
    // character must be the dot). A host equal to the domain is no match.
    return dom.size() == host.size() + 1 && dom.front() == '.' && dom.compare(1, host.size(), host) == 0;
}

namespace
{

std::string_view beforeQuery(std::string_view url)
{
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace

std::string urlByAddingParameters(std::string_view url,
                                  const std::vector<platform::Ref<OAuthURLRequestParameter>>& parameters)
{
    auto parts = parseURL(url);
    OAuthURLRequestParameter::List all;
    if (parts && parts->query)
        all = OAuthURLRequestParameter::parametersFromString(*parts->query);
    all.insert(all.end(), parameters.begin(), parameters.end());
    if (all.empty())
        return std::string(url);
    return std::string(beforeQuery(url)) + "?" + OAuthURLRequestParameter::parameterStringForParameters(all);
}

std::string urlByAddingParameterDictionary(std::string_view url, const platform::Dictionary& parameters)
{
    auto parts = parseURL(url);
    if ((!parts || !parts->query) && parameters.empty())
        return std::string(url);
    platform::Dictionary merged = parameters;
    if (parts && parts->query)
        for (const auto& [k, v] : OAuthURLRequestParameter::parameterDictionaryFromString(*parts->query))
            merged.set(k, v);
    return std::string(beforeQuery(url)) + "?" +
           OAuthURLRequestParameter::parameterStringForDictionary(merged);
}

namespace
{

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view input)
{
    std::vector<std::string> out;
    bool absolute = !input.empty() && input.front() == '/';
    bool trailingSlash = false;
    std::size_t i = absolute ? 1 : 0;
    while (i <= input.size())
    {
        std::size_t slash = input.find('/', i);
        std::string_view seg =
            input.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
        trailingSlash = false;
        if (seg == ".")
        {
            trailingSlash = true;
        }
        else if (seg == "..")
        {
            if (!out.empty())
                out.pop_back();
            trailingSlash = true;
        }
        else
        {
            out.emplace_back(seg);
        }
        if (slash == std::string_view::npos)
            break;
        i = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t k = 0; k < out.size(); ++k)
    {
        if (k)
            result += '/';
        result += out[k];
    }
    if (trailingSlash && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

} // namespace

std::optional<std::string> resolveURL(std::string_view relative, std::string_view base)
{
    if (parseURL(relative))
        return std::string(relative);
    auto b = parseURL(base);
    if (!b)
        return std::nullopt;
    std::string_view baseView = base;
    std::size_t authorityStart = baseView.find("//") + 2;
    std::size_t authorityEnd = baseView.find_first_of("/?#", authorityStart);
    std::string origin(baseView.substr(0, authorityEnd));
    if (relative.substr(0, 2) == "//")
        return b->scheme + ":" + std::string(relative);

    std::string_view ref = relative;
    std::optional<std::string_view> fragment;
    if (std::size_t h = ref.find('#'); h != std::string_view::npos)
    {
        fragment = ref.substr(h + 1);
        ref = ref.substr(0, h);
    }
    std::optional<std::string_view> query;
    if (std::size_t q = ref.find('?'); q != std::string_view::npos)
    {
        query = ref.substr(q + 1);
        ref = ref.substr(0, q);
    }
    std::string path;
    std::optional<std::string> outQuery;
    if (ref.empty())
    {
        path = b->path;
        outQuery = query ? std::optional<std::string>(std::string(*query)) : b->query;
    }
    else
    {
        if (ref.front() == '/')
        {
            path = removeDotSegments(ref);
        }
        else
        {
            std::string merged;
            if (b->path.empty())
                merged = "/" + std::string(ref);
            else
                merged = b->path.substr(0, b->path.rfind('/') + 1) + std::string(ref);
            path = removeDotSegments(merged);
        }
        if (query)
            outQuery = std::string(*query);
    }
    std::string out = origin + path;
    if (outQuery)
        out += "?" + *outQuery;
    if (fragment)
        out += "#" + std::string(*fragment);
    return out;
}

std::string decodeResponseText(const platform::Data& data, std::string_view charset)
{
    std::string name = platform::asciiLowercase(charset);
    if (name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1" || name == "l1")
    {
        std::string out;
        out.reserve(data.length());
        for (std::uint8_t b : data.vector())
        {
            if (b < 0x80)
            {
                out += static_cast<char>(b);
            }
            else
            {
                out += static_cast<char>(0xC0 | (b >> 6));
                out += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        return out;
    }
    std::string_view text = data.view();
    if (platform::isValidUTF8(text))
        return std::string(text);
    // Replace each invalid byte by U+FFFD, keeping the valid runs.
    std::string out;
    std::size_t i = 0;
    while (i < text.size())
    {
        std::size_t best = 0;
        for (std::size_t n = 1; n <= 4 && i + n <= text.size(); ++n)
            if (platform::isValidUTF8(text.substr(i, n)))
            {
                best = n;
                break;
            }
        if (best)
        {
            out.append(text.substr(i, best));
            i += best;
        }
        else
        {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

} // namespace oauth
