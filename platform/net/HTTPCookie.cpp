/*
 * Turns Set-Cookie headers or property dictionaries into cookie objects, and keeps them in a
 * mutex-guarded list that can be mirrored to a file. A response is split into single cookies,
 * parsed against its URL and stored one by one; a request takes the cookies whose domain, path and
 * scheme fit its URL and joins them into one Cookie header. The list is kept in insertion order,
 * which also decides what is evicted first. Helpers ending in Locked expect the caller to hold the
 * mutex. Session-only cookies never reach the file, and a file that fails to parse blocks saving
 * until a path is set again.
 */
#include "platform/net/HTTPCookie.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform
{

namespace
{

// Bounds on what servers can make the store keep (the sizes RFC 6265 section 6.1 asks for at least).
constexpr std::size_t kMaxCookieBytes = 4096;
// Both bounds are checked only when setCookie adds a new cookie; replacing one leaves the count as
// it was.
constexpr std::size_t kMaxCookiesPerDomain = 180;
constexpr std::size_t kMaxCookies = 3000;

std::string lower(std::string_view s)
{
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can hold for bytes above 0x7F.
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// RFC 6265 section 5.1.4: the directory of the request path.
std::string defaultPath(const URL& url)
{
    std::string p = url.encodedPath();
    if (p.empty() || p[0] != '/')
        return "/";
    // The last slash and what follows are cut: "/a/b.html" gives "/a", and "/a/" gives "/a" too.
    // With only the leading slash, as in "/a", the result is "/", never an empty path.
    auto slash = p.rfind('/');
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string requestPath(const URL& url)
{
    return url.encodedPath().empty() ? std::string("/") : url.encodedPath();
}

bool isSecureScheme(const URL& url)
{
    return url.scheme() == "https";
}

// Splits a header value that joined several Set-Cookie values with commas. A comma inside an
// Expires date ("Expires=Wed, 09 Jun 2021 ...") does not split.
std::vector<std::string> splitJoinedSetCookie(std::string_view value)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != ',')
            continue;
        // The text since the last split is examined, not just since the last comma. In "a=1;
        // Expires=Wed, 09 Jun 2021 10:18:14 GMT, b=2" the first comma sees "expires=wed", which
        // has no digit yet, and is skipped with start unchanged; the second sees the whole date,
        // digits included, and splits before "b=2".
        std::string_view before = value.substr(start, i - start);
        auto semi = before.rfind(';');
        std::string attr =
            lower(trimBlanks(semi == std::string_view::npos ? before : before.substr(semi + 1)));
        if (attr.rfind("expires=", 0) == 0 &&
            std::none_of(attr.begin() + 8, attr.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        out.emplace_back(trimBlanks(before));
        start = i + 1;
    }
    out.emplace_back(trimBlanks(value.substr(start)));
    std::erase_if(out, [](const std::string& s) { return s.empty(); });
    return out;
}

// Writes text to path through a new 0600 file renamed over it.
bool writePrivateFileAtomically(const std::string& path, const std::string& text)
{
    // The temporary file lies beside the target so that the rename stays within one file system,
    // and the process id keeps two processes from writing the same temporary file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size())
    {
        // write may take only part of the text, so the loop goes on from done; a call interrupted
        // by a signal is simply repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so that the final name does not come to point at
    // contents not yet written out. In the next line close stands before "&& ok" so that the
    // descriptor is closed even when fsync failed.
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0)
    {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

namespace net
{

// Cuts the text into tokens and gives each to the first part still missing that accepts it, in the
// order time, day, month, year; other tokens are ignored. In "Wed, 09 Jun 2021 10:18:14 GMT",
// "Wed" fits nothing, "09" is the day, "Jun" the month, "2021" is too long for a day and becomes
// the year. The result is seconds since 1970 in UTC, or empty when a part is missing or out of
// range.
std::optional<double> parseCookieDate(std::string_view text)
{
    auto isDelimiter = [](unsigned char c)
    {
        // The colon (0x3A) is left out of these ranges so that "10:18:14" stays one token, while
        // "-" is in them, so that "09-Jun-94" falls into three.
        return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
               (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    };
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;

    // Reads 1..maxDigits digits at the start of t; the digits must be followed by a non-digit or end.
    auto digits = [](std::string_view t, std::size_t minDigits, std::size_t maxDigits,
                     std::size_t& used) -> int
    {
        std::size_t n = 0;
        int v = 0;
        while (n < t.size() && std::isdigit(static_cast<unsigned char>(t[n])))
        {
            // One digit too many fails the whole read instead of stopping early; otherwise "2021"
            // would be taken as day 20. used is set only on success.
            if (n == maxDigits)
                return -1;
            v = v * 10 + (t[n] - '0');
            ++n;
        }
        if (n < minDigits)
            return -1;
        used = n;
        return v;
    };

    std::size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !isDelimiter(static_cast<unsigned char>(text[j])))
            ++j;
        std::string_view token = text.substr(i, j - i);
        i = j;
        if (token.empty())
            continue;

        // Time has to be tried before the day: the day reader accepts one or two digits followed
        // by anything else, so it would take "10:18:14" as day 10. The offsets a and b count the
        // digits read, each step also passing one colon.
        if (!foundTime)
        {
            std::size_t a = 0, b = 0, c = 0;
            int h = digits(token, 1, 2, a);
            if (h >= 0 && a < token.size() && token[a] == ':')
            {
                int m = digits(token.substr(a + 1), 1, 2, b);
                if (m >= 0 && a + 1 + b < token.size() && token[a + 1 + b] == ':')
                {
                    int s = digits(token.substr(a + 2 + b), 1, 2, c);
                    if (s >= 0)
                    {
                        foundTime = true;
                        hour = h;
                        minute = m;
                        second = s;
                        continue;
                    }
                }
            }
        }
        std::size_t used = 0;
        if (!foundDay)
        {
            int d = digits(token, 1, 2, used);
            if (d >= 0)
            {
                foundDay = true;
                day = d;
                continue;
            }
        }
        // Only the first three letters count, so "June" works like "Jun". A token that is no month
        // falls through to the year test.
        if (!foundMonth && token.size() >= 3)
        {
            std::string m = lower(token.substr(0, 3));
            bool matched = false;
            for (int k = 0; k < 12; ++k)
                if (m == months[k])
                {
                    foundMonth = true;
                    month = k + 1;
                    matched = true;
                }
            if (matched)
                continue;
        }
        if (!foundYear)
        {
            int y = digits(token, 2, 4, used);
            if (y >= 0)
            {
                foundYear = true;
                year = y;
                continue;
            }
        }
    }
    // Two-digit years pivot at 70: 94 becomes 1994 and 21 becomes 2021. A three-digit year such as
    // 100 is left alone and then fails the 1601 limit below.
    if (foundYear && year >= 70 && year <= 99)
        year += 1900;
    else if (foundYear && year >= 0 && year <= 69)
        year += 2000;
    if (!foundTime || !foundDay || !foundMonth || !foundYear)
        return std::nullopt;
    if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC and carries surplus days over: 31 Feb 2021 turns into 3 Mar,
    // so the day read back is 3 instead of 31 and the date is refused.
    time_t t = timegm(&tm);
    // A day that does not exist in its month (31 Feb) is not a date.
    std::tm check{};
    gmtime_r(&t, &check);
    if (check.tm_mday != day)
        return std::nullopt;
    return static_cast<double>(t);
}

bool domainMatches(std::string_view host, std::string_view domain)
{
    std::string h = lower(host);
    std::string d = lower(domain);
    if (h == d)
        return true;
    if (d.empty() || h.size() <= d.size() || url::isIPAddress(h))
        return false;
    return h.compare(h.size() - d.size(), d.size(), d) == 0 && h[h.size() - d.size() - 1] == '.';
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    // Every stored cookie has a path; an empty one matches nothing rather than being read from.
    if (cookiePath.empty())
        return false;
    if (requestPath == cookiePath)
        return true;
    // A prefix counts only where a path segment ends: "/docs" covers "/docs/a" but not "/docsets".
    // A cookie path that already ends in "/" needs no further slash.
    if (requestPath.size() > cookiePath.size() && requestPath.substr(0, cookiePath.size()) == cookiePath)
        return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
    return false;
}

} // namespace net

// Builds a cookie from a property dictionary, or returns an empty reference when the name, value,
// path or domain cannot be used. Name and path must be strings, while the value may also be a
// number. The origin URL is consulted only when no domain is given.
Ref<HTTPCookie> HTTPCookie::cookieWithProperties(const Dictionary& properties)
{
    const Value& name = properties[kHTTPCookieName];
    const Value& value = properties[kHTTPCookieValue];
    const Value& path = properties[kHTTPCookiePath];
    if (!name.isString() || name.string().empty() || !(value.isString() || value.isNumber()) ||
        !path.isString())
        return {};
    auto c = make<HTTPCookie>();
    c->m_name = name.string();
    c->m_value = value.stringValue();
    c->m_path = path.string().empty() ? "/" : path.string();
    std::string domain = properties[kHTTPCookieDomain].stringValue();
    if (domain.empty())
    {
        auto origin = URL::URLWithString(properties[kHTTPCookieOriginURL].stringValue());
        if (!origin || origin->host().empty())
            return {};
        domain = origin->host();
    }
    // A leading dot asks for subdomains as well; it is stripped, since m_domain is kept bare and
    // m_hostOnly carries the distinction.
    if (domain[0] == '.')
    {
        c->m_hostOnly = false;
        domain.erase(0, 1);
    }
    c->m_domain = lower(domain);
    // These characters would break the "name=value; name=value" form of the Cookie header. "=" is
    // barred from the name only, because a value may contain it.
    if (c->m_domain.empty() || c->m_name.find_first_of(";=\r\n") != std::string::npos ||
        c->m_value.find_first_of(";\r\n") != std::string::npos)
        return {};
    const Value& maxAge = properties[kHTTPCookieMaximumAge];
    const Value& expires = properties[kHTTPCookieExpires];
    double now = clock().wallTime();
    // The maximum age wins over an expiry date, and a discard property of "true" then clears
    // either one, which leaves a session-only cookie.
    if (!maxAge.isNull())
        c->m_expires = now + maxAge.doubleValue();
    else if (expires.isDate())
        c->m_expires = expires.date().secondsSince1970;
    if (lower(properties[kHTTPCookieDiscard].stringValue()) == "true")
        c->m_expires.reset();
    c->m_secure =
        properties.contains(kHTTPCookieSecure) && properties[kHTTPCookieSecure].stringValue() != "FALSE";
    c->m_creation = now;
    return c;
}

// Parses one Set-Cookie value received from url. A pair that is malformed or too long, or a Domain
// that does not cover the host, gives an empty reference; a bad attribute is merely ignored. When
// an attribute is repeated, the last usable Domain, Max-Age or Expires counts.
Ref<HTTPCookie> HTTPCookie::cookieFromSetCookie(std::string_view setCookie, const URL& url)
{
    if (url.host().empty())
        return {};
    // Section 5.2: the name-value pair up to the first ";", then the attributes.
    auto semi = setCookie.find(';');
    std::string_view pair = setCookie.substr(0, semi);
    // The split is at the first "=", so "a=b=c" has the name "a" and the value "b=c".
    auto eq = pair.find('=');
    if (eq == std::string_view::npos)
        return {};
    auto c = make<HTTPCookie>();
    c->m_name = std::string(trimBlanks(pair.substr(0, eq)));
    c->m_value = std::string(trimBlanks(pair.substr(eq + 1)));
    if (c->m_name.empty())
        return {};
    // RFC 6265 section 6.1 sizes: a longer pair is ignored rather than stored.
    if (c->m_name.size() + c->m_value.size() > kMaxCookieBytes)
        return {};
    // A control character anywhere in the pair drops the cookie, since both strings are later
    // copied as they are into a request header.
    for (char ch : c->m_name + c->m_value)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            return {};

    double now = clock().wallTime();
    std::optional<double> maxAgeExpiry;
    std::optional<double> expiresExpiry;
    std::string domainAttr;
    std::string pathAttr;
    while (semi != std::string_view::npos)
    {
        // Each round drops everything up to the previous ";" and takes the text up to the next.
        // For "a=b; Path=/x; Secure" the rounds see " Path=/x" and then " Secure", after which
        // semi is npos and the loop ends. An attribute without "=" has an empty value.
        setCookie.remove_prefix(semi + 1);
        semi = setCookie.find(';');
        std::string_view av = setCookie.substr(0, semi);
        auto e = av.find('=');
        std::string attr = lower(trimBlanks(av.substr(0, e)));
        std::string_view val =
            e == std::string_view::npos ? std::string_view() : trimBlanks(av.substr(e + 1));
        if (attr == "expires")
        {
            if (auto d = net::parseCookieDate(val))
                expiresExpiry = *d;
        }
        else if (attr == "max-age")
        {
            // A leading "-" or a digit, then digits only; otherwise the attribute is ignored.
            bool ok = !val.empty() && (std::isdigit(static_cast<unsigned char>(val[0])) || val[0] == '-');
            for (std::size_t k = 1; k < val.size(); ++k)
                ok = ok && std::isdigit(static_cast<unsigned char>(val[k]));
            if (ok && !(val.size() == 1 && val[0] == '-'))
            {
                // "3600" expires an hour from now, while "0" or "-5" gives time 0, long past,
                // which is how a server has a stored cookie removed.
                double seconds = std::strtod(std::string(val).c_str(), nullptr);
                maxAgeExpiry = seconds <= 0 ? 0.0 : now + seconds;
            }
        }
        else if (attr == "domain")
        {
            std::string_view d = val;
            if (!d.empty() && d[0] == '.')
                d.remove_prefix(1);
            if (!d.empty())
                domainAttr = lower(d);
        }
        else if (attr == "path")
        {
            // A later Path that does not start with "/" resets an earlier one, so the default path
            // is used.
            pathAttr = (!val.empty() && val[0] == '/') ? std::string(val) : std::string();
        }
        else if (attr == "secure")
            c->m_secure = true;
        else if (attr == "httponly")
            c->m_httpOnly = true;
    }
    // Max-Age takes precedence wherever it stood in the header, which is why the two are collected
    // apart and settled only after the loop.
    if (maxAgeExpiry)
        c->m_expires = maxAgeExpiry;
    else if (expiresExpiry)
        c->m_expires = expiresExpiry;

    // Section 5.3 steps 5 and 6. Without a public-suffix list, a Domain of one label (no inner dot)
    // is accepted only as the request host itself, and then as host-only.
    std::string host = lower(url.host());
    if (!domainAttr.empty())
    {
        if (domainAttr.find('.') == std::string::npos && domainAttr != host)
            return {};
        if (!net::domainMatches(host, domainAttr))
            return {};
        c->m_hostOnly = domainAttr == host && domainAttr.find('.') == std::string::npos;
        c->m_domain = domainAttr;
    }
    else
    {
        c->m_hostOnly = true;
        c->m_domain = host;
    }
    c->m_path = pathAttr.empty() ? defaultPath(url) : pathAttr;
    c->m_creation = now;
    return c;
}

std::vector<Ref<HTTPCookie>> HTTPCookie::cookiesWithResponseHeaderFields(const HTTPHeaders& headers,
                                                                         const URL& url)
{
    std::vector<Ref<HTTPCookie>> out;
    for (const std::string& field : headers.values("Set-Cookie"))
        for (const std::string& one : splitJoinedSetCookie(field))
            if (auto c = cookieFromSetCookie(one, url))
                out.push_back(c);
    return out;
}

// A dictionary has one value per name, so several Set-Cookie headers may arrive here joined by
// commas; the overload above splits them again.
std::vector<Ref<HTTPCookie>> HTTPCookie::cookiesWithResponseHeaderFields(const Dictionary& headers,
                                                                         const URL& url)
{
    HTTPHeaders h;
    for (const auto& [name, value] : headers)
        h.add(name, value.stringValue());
    return cookiesWithResponseHeaderFields(h, url);
}

// Joins the cookies in the order given, as in "a=1; b=2", without checking URL or expiry; the
// caller selects and sorts. With no cookies the result has no Cookie field at all.
HTTPHeaders HTTPCookie::requestHeaderFieldsWithCookies(const std::vector<Ref<HTTPCookie>>& cookies)
{
    HTTPHeaders h;
    std::string value;
    for (const auto& c : cookies)
    {
        if (!c)
            continue;
        if (!value.empty())
            value += "; ";
        value += c->name() + "=" + c->value();
    }
    if (!value.empty())
        h.set("Cookie", value);
    return h;
}

// Expiry is not tested here; cookiesForURL purges before it asks. The host is lowercased because
// m_domain is stored in lower case.
bool HTTPCookie::matchesURL(const URL& url) const
{
    std::string host = lower(url.host());
    if (host.empty())
        return false;
    if (m_hostOnly ? host != m_domain : !net::domainMatches(host, m_domain))
        return false;
    if (!net::pathMatches(requestPath(url), m_path))
        return false;
    // Never send a Secure cookie over a channel that is not secure.
    if (m_secure && !isSecureScheme(url))
        return false;
    return true;
}

// Value, expiry and flags other than host-only play no part, so a new cookie with the same
// identity replaces the old one. A host-only cookie and a domain cookie of the same name are two
// separate cookies.
bool HTTPCookie::sameIdentity(const HTTPCookie& other) const
{
    return m_name == other.m_name && m_domain == other.m_domain && m_hostOnly == other.m_hostOnly &&
           m_path == other.m_path;
}

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    static HTTPCookieStorage storage;
    return storage;
}

// Call with m_mutex held. The file is not rewritten here: expired entries stay in it until the
// next save and are skipped on loading.
void HTTPCookieStorage::purgeExpiredLocked(double now)
{
    std::erase_if(m_cookies, [&](const Ref<HTTPCookie>& c) { return c->isExpired(now); });
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookies()
{
    std::lock_guard lock(m_mutex);
    purgeExpiredLocked(clock().wallTime());
    return m_cookies;
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookiesForURL(const URL& url)
{
    std::lock_guard lock(m_mutex);
    purgeExpiredLocked(clock().wallTime());
    std::vector<Ref<HTTPCookie>> out;
    for (const auto& c : m_cookies)
        if (c->matchesURL(url))
            out.push_back(c);
    return out;
}

// Adds, replaces or removes: an expired cookie deletes its stored counterpart, and is ignored when
// there is none.
void HTTPCookieStorage::setCookie(const Ref<HTTPCookie>& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_mutex);
    double now = clock().wallTime();
    bool persistentChange = !cookie->isSessionOnly();
    auto it = std::find_if(m_cookies.begin(), m_cookies.end(),
                           [&](const Ref<HTTPCookie>& c) { return c->sameIdentity(*cookie); });
    if (it != m_cookies.end())
    {
        // The old cookie counts too: when a session-only cookie replaces a persistent one, the
        // file must be rewritten to lose the old entry.
        persistentChange = persistentChange || !(*it)->isSessionOnly();
        if (cookie->isExpired(now))
            m_cookies.erase(it);
        else
        {
            // RFC 6265 section 5.3 step 11: the replacement keeps the old creation time.
            auto replacement = make<HTTPCookie>(*cookie);
            replacement->m_creation = (*it)->m_creation;
            *it = replacement;
        }
    }
    else if (!cookie->isExpired(now))
    {
        m_cookies.push_back(cookie);
        // Over a bound, the oldest cookies of the domain (then of the store) make room.
        std::size_t sameDomain = 0;
        for (const auto& c : m_cookies)
            sameDomain += c->m_domain == cookie->m_domain ? 1 : 0;
        if (sameDomain > kMaxCookiesPerDomain)
        {
            auto oldest =
                std::find_if(m_cookies.begin(), m_cookies.end(),
                             [&](const Ref<HTTPCookie>& c) { return c->m_domain == cookie->m_domain; });
            persistentChange = persistentChange || !(*oldest)->isSessionOnly();
            m_cookies.erase(oldest);
        }
        if (m_cookies.size() > kMaxCookies)
        {
            persistentChange = persistentChange || !m_cookies.front()->isSessionOnly();
            m_cookies.erase(m_cookies.begin());
        }
    }
    if (persistentChange)
        saveLocked();
}

// The lock is taken anew for each cookie, so another thread may see the batch partly stored, and
// each persistent cookie causes its own save.
void HTTPCookieStorage::setCookies(const std::vector<Ref<HTTPCookie>>& cookies, const URL*, const URL*)
{
    for (const auto& c : cookies)
        setCookie(c);
}

void HTTPCookieStorage::deleteCookie(const Ref<HTTPCookie>& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_mutex);
    auto before = m_cookies.size();
    std::erase_if(m_cookies, [&](const Ref<HTTPCookie>& c) { return c->sameIdentity(*cookie); });
    if (m_cookies.size() != before && !cookie->isSessionOnly())
        saveLocked();
}

void HTTPCookieStorage::deleteAllCookies()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
    saveLocked();
}

// Longer paths come first, so a cookie for "/docs" precedes one for "/"; equal lengths go by
// creation time, and full ties keep the store's order. The sort works on a copy, after the lock
// has been released. Returns an empty string when nothing matches.
std::string HTTPCookieStorage::cookieHeaderForURL(const URL& url)
{
    auto list = cookiesForURL(url);
    std::stable_sort(list.begin(), list.end(),
                     [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b)
                     {
                         if (a->path().size() != b->path().size())
                             return a->path().size() > b->path().size();
                         return a->creationTime() < b->creationTime();
                     });
    auto h = HTTPCookie::requestHeaderFieldsWithCookies(list);
    return h.value("Cookie").value_or("");
}

void HTTPCookieStorage::storeCookiesFromResponse(const HTTPHeaders& headers, const URL& url)
{
    for (const auto& c : HTTPCookie::cookiesWithResponseHeaderFields(headers, url))
        setCookie(c);
}

// File format: a first line "bd-cookies 1", then one cookie per line, its fields percent-escaped
// and separated by spaces: name value domain path expires secure httponly hostonly creation. Text
// fields carry a leading "_" so that an empty value is still a field.
void HTTPCookieStorage::saveLocked()
{
    // After a failed load the file's contents are not in memory, so saving would overwrite them
    // with a list that lacks them.
    if (m_path.empty() || m_loadFailed)
        return;
    std::string text = "bd-cookies 1\n";
    for (const auto& c : m_cookies)
    {
        // Besides keeping session cookies out of the file, this skip guards the dereference of
        // m_expires below, which needs a value.
        if (c->isSessionOnly())
            continue;
        text += "_" + url::percentEncode(c->m_name) + " _" + url::percentEncode(c->m_value) + " _" +
                url::percentEncode(c->m_domain) + " _" + url::percentEncode(c->m_path) + " " +
                format("%.3f", *c->m_expires) + " " + (c->m_secure ? "1" : "0") + " " +
                (c->m_httpOnly ? "1" : "0") + " " + (c->m_hostOnly ? "1" : "0") + " " +
                format("%.3f", c->m_creation) + "\n";
    }
    if (!writePrivateFileAtomically(m_path, text))
        logf("HTTPCookieStorage: cannot write %s: %s", m_path.c_str(), std::strerror(errno));
}

// Switches the store to another file: persistent cookies of the previous one leave memory but not
// their file, and session-only cookies stay. An empty path turns persistence off. A file that does
// not exist yet counts as success and is created by a later save.
bool HTTPCookieStorage::setPersistentStoragePath(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
    m_loadFailed = false;
    std::erase_if(m_cookies, [](const Ref<HTTPCookie>& c) { return !c->isSessionOnly(); });
    if (path.empty())
        return true;
    std::ifstream in(path);
    if (!in)
        return errno == ENOENT;
    std::string line;
    if (!std::getline(in, line) || line != "bd-cookies 1")
    {
        logf("HTTPCookieStorage: %s is not a cookie file; it is left as it is", path.c_str());
        m_loadFailed = true;
        return false;
    }
    double now = clock().wallTime();
    // Cookies are gathered here first and merged only after the last line has parsed, so a damaged
    // file adds none of its cookies to the store.
    std::vector<Ref<HTTPCookie>> loaded;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string name, value, domain, cpath, expires, secure, httpOnly, hostOnly, creation, extra;
        // A line must have exactly nine fields: a missing one fails the first read, a tenth is
        // caught by the second. A blank line counts as damage too.
        if (!(fields >> name >> value >> domain >> cpath >> expires >> secure >> httpOnly >> hostOnly >>
              creation) ||
            (fields >> extra))
        {
            logf("HTTPCookieStorage: %s is damaged; it is left as it is", path.c_str());
            m_loadFailed = true;
            return false;
        }
        // Drops the "_" marker before decoding. An empty value is stored as "_", because reading
        // with >> could not see an empty field and would shift the others.
        auto text = [](const std::string& f) { return url::percentDecode(std::string_view(f).substr(1)); };
        auto c = make<HTTPCookie>();
        c->m_name = text(name);
        c->m_value = text(value);
        c->m_domain = text(domain);
        c->m_path = text(cpath);
        // A cookie always has a path (an empty one is the default, "/", as when it was made).
        if (c->m_path.empty())
            c->m_path = "/";
        c->m_expires = doubleValue(expires);
        c->m_secure = secure == "1";
        c->m_httpOnly = httpOnly == "1";
        c->m_hostOnly = hostOnly == "1";
        c->m_creation = doubleValue(creation);
        if (!c->m_name.empty() && !c->m_domain.empty() && !c->isExpired(now))
            loaded.push_back(c);
    }
    for (auto& c : loaded)
    {
        // A loaded cookie replaces a session-only one of the same identity, and if the file holds
        // duplicates the later line wins.
        std::erase_if(m_cookies, [&](const Ref<HTTPCookie>& o) { return o->sameIdentity(*c); });
        m_cookies.push_back(c);
    }
    return true;
}

} // namespace platform
