#pragma once
// Cookies (RFC 6265) and the shared cookie store used by the URL connection and the HTTP clients.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Property keys of cookieWithProperties, as the platform names them.
inline constexpr const char* kHTTPCookieName = "Name";
inline constexpr const char* kHTTPCookieValue = "Value";
inline constexpr const char* kHTTPCookieDomain = "Domain";
inline constexpr const char* kHTTPCookiePath = "Path";
inline constexpr const char* kHTTPCookieExpires = "Expires";     // a Date
inline constexpr const char* kHTTPCookieMaximumAge = "Max-Age";  // seconds, number or text
inline constexpr const char* kHTTPCookieSecure = "Secure";       // any value present means yes
inline constexpr const char* kHTTPCookieDiscard = "Discard";     // "TRUE" makes a session cookie
inline constexpr const char* kHTTPCookieOriginURL = "OriginURL"; // text; gives the domain when absent

class HTTPCookie : public Object
{
public:
    // Needs Name, Value and Path, and Domain or OriginURL. A Domain with a leading "." matches
    // its sub-domains; one without matches that host only. Empty on missing or invalid values.
    static Ref<HTTPCookie> cookieWithProperties(const Dictionary& properties);
    // Parses one Set-Cookie value received from url (RFC 6265 section 5.2 and 5.3). Empty when the
    // cookie must be ignored (no name-value pair, a Domain that does not domain-match the host).
    static Ref<HTTPCookie> cookieFromSetCookie(std::string_view setCookie, const URL& url);
    // Every cookie in the Set-Cookie fields of a response from url. A field value that joins
    // several cookies with ", " (as the platform's header dictionaries do) is split again.
    static std::vector<Ref<HTTPCookie>> cookiesWithResponseHeaderFields(const HTTPHeaders& headers,
                                                                        const URL& url);
    static std::vector<Ref<HTTPCookie>> cookiesWithResponseHeaderFields(const Dictionary& headers,
                                                                        const URL& url);
    // {"Cookie": "a=1; b=2"}, or an empty list for no cookies.
    static HTTPHeaders requestHeaderFieldsWithCookies(const std::vector<Ref<HTTPCookie>>& cookies);

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] const std::string& value() const { return m_value; }
    // The host for a host-only cookie, "." + domain for a domain cookie (as the platform shows it).
    [[nodiscard]] std::string domain() const { return m_hostOnly ? m_domain : "." + m_domain; }
    // Lower-case domain without leading dot.
    [[nodiscard]] const std::string& canonicalDomain() const { return m_domain; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    // Wall-clock seconds since 1970; nullopt for a session cookie.
    [[nodiscard]] const std::optional<double>& expiresDate() const { return m_expires; }
    [[nodiscard]] bool isSessionOnly() const { return !m_expires.has_value(); }
    [[nodiscard]] bool isSecure() const { return m_secure; }
    [[nodiscard]] bool isHTTPOnly() const { return m_httpOnly; }
    [[nodiscard]] bool isHostOnly() const { return m_hostOnly; }
    [[nodiscard]] double creationTime() const { return m_creation; }

    [[nodiscard]] bool isExpired(double now) const { return m_expires && *m_expires <= now; }
    // Whether this cookie goes with a request to url (domain, path, secure; not expiry).
    [[nodiscard]] bool matchesURL(const URL& url) const;
    // Same name, domain (and host-only kind) and path: one replaces the other in a store.
    [[nodiscard]] bool sameIdentity(const HTTPCookie& other) const;

    HTTPCookie() = default;

private:
    friend class HTTPCookieStorage;
    std::string m_name;
    std::string m_value;
    std::string m_domain;
    std::string m_path = "/";
    std::optional<double> m_expires;
    bool m_secure = false;
    bool m_httpOnly = false;
    bool m_hostOnly = true;
    double m_creation = 0;
};

class HTTPCookieStorage
{
public:
    // The process's store, shared by every HTTP path.
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    HTTPCookieStorage() = default;
    HTTPCookieStorage(const HTTPCookieStorage&) = delete;
    HTTPCookieStorage& operator=(const HTTPCookieStorage&) = delete;

    // Every unexpired cookie, in the order stored.
    [[nodiscard]] std::vector<Ref<HTTPCookie>> cookies();
    // The unexpired cookies that go with a request to url, in the order stored. A Secure cookie is
    // never returned for a URL that is not https.
    [[nodiscard]] std::vector<Ref<HTTPCookie>> cookiesForURL(const URL& url);
    // Stores (or replaces the cookie with the same name, domain and path); an expired cookie
    // deletes its namesake instead.
    void setCookie(const Ref<HTTPCookie>& cookie);
    void setCookies(const std::vector<Ref<HTTPCookie>>& cookies, const URL* url = nullptr,
                    const URL* mainDocumentURL = nullptr);
    void deleteCookie(const Ref<HTTPCookie>& cookie);
    void deleteAllCookies();

    // The Cookie header value for a request (RFC 6265 order: longer paths first, then older
    // cookies first), or "" when none goes with it.
    [[nodiscard]] std::string cookieHeaderForURL(const URL& url);
    // Stores the cookies of a response's Set-Cookie fields.
    void storeCookiesFromResponse(const HTTPHeaders& headers, const URL& url);

    // Persistent (not session-only) cookies are kept in this file, read now and written after
    // every change (mode 0600, atomically). "" keeps cookies in memory only. An unreadable or
    // corrupt file is logged and left in place; the store then starts empty.
    bool setPersistentStoragePath(const std::string& path);

private:
    void purgeExpiredLocked(double now);
    void saveLocked();
    std::mutex m_mutex;
    std::vector<Ref<HTTPCookie>> m_cookies;
    std::string m_path;
    bool m_loadFailed = false;
};

namespace net
{
// Parses an HTTP date as RFC 6265 section 5.1.1 says (lenient). nullopt when it is not a date.
[[nodiscard]] std::optional<double> parseCookieDate(std::string_view text);
// RFC 6265 section 5.1.3 and 5.1.4.
[[nodiscard]] bool domainMatches(std::string_view host, std::string_view domain);
[[nodiscard]] bool pathMatches(std::string_view requestPath, std::string_view cookiePath);
} // namespace net

} // namespace platform
