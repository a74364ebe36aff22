/*
 * Stores HTTP header fields as an ordered list of name and value pairs and builds requests and
 * responses on top of it. Lookups scan the list linearly and ignore case, so a name may occur more
 * than once and the order of arrival survives. Requests pass their header calls to that list,
 * while a response reads Content-Type from it once at construction, through parseContentType, to
 * fix its MIME type and charset. Changing a header list later therefore has no effect on those two
 * values.
 */
#include "platform/net/URLRequest.h"

#include <cctype>

namespace platform
{

std::optional<std::string> HTTPHeaders::value(std::string_view name) const
{
    // Stays disengaged until the first match, which keeps an absent field apart from one present
    // with an empty value: the first gives nullopt, the second "".
    std::optional<std::string> out;
    for (const auto& [n, v] : m_fields)
    {
        if (!equalsIgnoringCase(n, name))
            continue;
        if (out)
            *out += ", " + v;
        else
            out = v;
    }
    return out;
}

std::vector<std::string> HTTPHeaders::values(std::string_view name) const
{
    std::vector<std::string> out;
    for (const auto& [n, v] : m_fields)
        if (equalsIgnoringCase(n, name))
            out.push_back(v);
    return out;
}

bool HTTPHeaders::contains(std::string_view name) const
{
    for (const auto& f : m_fields)
        if (equalsIgnoringCase(f.first, name))
            return true;
    return false;
}

void HTTPHeaders::set(std::string_view name, std::string_view value)
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
    {
        if (!equalsIgnoringCase(m_fields[i].first, name))
            continue;
        m_fields[i].second = std::string(value);
        // Walks from the end down to i + 1, so an erase moves only entries already checked. With
        // four fields and i = 1 it visits 3, then 2, and leaves the kept field alone.
        for (std::size_t j = m_fields.size(); j-- > i + 1;)
            if (equalsIgnoringCase(m_fields[j].first, name))
                m_fields.erase(m_fields.begin() + static_cast<std::ptrdiff_t>(j));
        return;
    }
    m_fields.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::add(std::string_view name, std::string_view value)
{
    m_fields.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::remove(std::string_view name)
{
    std::erase_if(m_fields, [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
}

Dictionary HTTPHeaders::toDictionary() const
{
    Dictionary d;
    // Names already handled, compared without case because the dictionary's own keys may differ in
    // case. The first spelling becomes the key: "Set-Cookie: a" followed by "set-cookie: b" gives
    // one entry, "Set-Cookie" with "a, b".
    std::vector<std::string> seen;
    for (const auto& [n, v] : m_fields)
    {
        bool done = false;
        for (const auto& s : seen)
            done = done || equalsIgnoringCase(s, n);
        if (done)
            continue;
        seen.push_back(n);
        d.set(n, *value(n));
    }
    return d;
}

Ref<URLRequest> URLRequest::requestWithURL(const Ref<platform::URL>& url)
{
    // An empty url is stored as given; nothing is checked here.
    auto r = make<URLRequest>();
    r->m_url = url;
    return r;
}

Ref<URLRequest> URLRequest::requestWithURL(const Ref<platform::URL>& url, URLRequestCachePolicy policy,
                                           double timeoutInterval)
{
    auto r = requestWithURL(url);
    r->m_cachePolicy = policy;
    r->m_timeout = timeoutInterval;
    return r;
}

Ref<URLRequest> URLRequest::copy() const
{
    // Copy-constructs from this request, so later header or method changes on the copy do not
    // reach the original.
    auto r = make<URLRequest>(*this);
    return r;
}

void URLRequest::addValue(std::string_view value, std::string_view field)
{
    // value() joins repeated occurrences first and set() then collapses them into one field. With
    // "a" and "b" present, adding "c" leaves a single field "a, b,c".
    if (auto existing = m_headers.value(field))
        m_headers.set(field, *existing + "," + std::string(value));
    else
        m_headers.set(field, value);
}

// The base class is initialised before the members, so both Content-Type reads happen before
// headers is moved into m_headers. A missing Content-Type is parsed as "", giving an empty MIME
// type and charset.
HTTPURLResponse::HTTPURLResponse(Ref<platform::URL> url, int statusCode, HTTPHeaders headers,
                                 std::int64_t expectedLength)
    : URLResponse(std::move(url), net::parseContentType(headers.value("Content-Type").value_or("")).first,
                  expectedLength, net::parseContentType(headers.value("Content-Type").value_or("")).second),
      m_statusCode(statusCode), m_headers(std::move(headers))
{
}

std::string HTTPURLResponse::localizedStringForStatusCode(int code)
{
    switch (code)
    {
    case 200:
        return "no error";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 204:
        return "no content";
    case 206:
        return "partial content";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 307:
        return "temporarily redirected";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    default:
        break;
    }
    // Codes without a text of their own fall back to their class: 418 gives "client error", while
    // 99 and 600 give "unknown".
    if (code >= 100 && code < 200)
        return "informational";
    if (code >= 200 && code < 300)
        return "success";
    if (code >= 300 && code < 400)
        return "redirected";
    if (code >= 400 && code < 500)
        return "client error";
    if (code >= 500 && code < 600)
        return "server error";
    return "unknown";
}

namespace net
{

std::pair<std::string, std::string> parseContentType(std::string_view value)
{
    auto trim = [](std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    };
    std::string mime;
    std::string charset;
    auto semi = value.find(';');
    // Without a semicolon, semi is npos and substr takes the whole value. The cast to unsigned
    // char is needed because tolower is undefined for negative char values other than EOF.
    for (char c : trim(value.substr(0, semi)))
        mime += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (semi != std::string_view::npos)
    {
        // Drops everything through the last semicolon found, then looks for the next one before
        // any continue, so the loop always advances. For `Text/HTML; Charset="UTF-8"` the
        // parameter is `Charset="UTF-8"`, and the result is "text/html" with "UTF-8". If charset
        // is repeated, the last one wins.
        value.remove_prefix(semi + 1);
        semi = value.find(';');
        std::string_view param = trim(value.substr(0, semi));
        auto eq = param.find('=');
        if (eq == std::string_view::npos || !equalsIgnoringCase(trim(param.substr(0, eq)), "charset"))
            continue;
        std::string_view v = trim(param.substr(eq + 1));
        // The size test keeps a lone quote character from counting as both the opening and the
        // closing one.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        charset = std::string(v);
    }
    return {mime, charset};
}

} // namespace net

} // namespace platform
