// NLHTTPRequest's request headers as sent, with the cookies and credentials they carry, and the
// session's stores of cookies, credentials and proxy credentials.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "platform/foundation/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

// ---------------------------------------------------------------- request headers, credentials, cookies

void NLHTTPRequest::buildRequestHeaders()
{
    if (m_haveBuiltRequestHeaders)
        return;
    // Set before the work, so the headers are built at most once, even if the build stops early
    // below.
    m_haveBuiltRequestHeaders = true;
    // A request with a main request takes over that one's headers as they stand and adds no
    // cookies, agent or range of its own. Equal names are overwritten by the main request's
    // values.
    if (m_mainRequest)
    {
        for (const auto& h : m_mainRequest->requestHeaders())
            addRequestHeader(h.first, h.second);
        return;
    }
    applyCookieHeader();
    bool hasAgent = false;
    // A User-Agent set by the caller wins; the default only fills the gap. The encoding headers
    // below, in contrast, replace a value the caller set.
    for (const auto& h : requestHeaders())
        if (h.first == "User-Agent")
            hasAgent = true;
    if (!hasAgent)
        if (auto agent = defaultUserAgentString())
            addRequestHeader("User-Agent", *agent);
    if (m_allowCompressedResponse)
        addRequestHeader("Accept-Encoding", "gzip");
    if (m_shouldCompressRequestBody)
        addRequestHeader("Content-Encoding", "gzip");
    // Resuming needs permission, a destination and an existing partial file. Byte offsets start at
    // 0, so with 1000 bytes on disk "bytes=1000-" asks for the first missing byte onward.
    std::string temp = temporaryFileDownloadPath();
    if (m_allowResumeForFileDownloads && !downloadDestinationPath().empty() && !temp.empty() &&
        ::access(temp.c_str(), F_OK) == 0)
    {
        const auto size = fileSizeOrFail(temp);
        if (!size)
            return;
        m_partialDownloadSize = *size;
        addRequestHeader("Range", "bytes=" + std::to_string(m_partialDownloadSize.load()) + "-");
    }
}

// Merges the platform's stored cookies into the request's own, then joins them into one header. A
// stored cookie wins over one of the request's with the same identity.
void NLHTTPRequest::applyCookieHeader()
{
    Ref<URL> u = url();
    if (m_useCookiePersistence && u)
    {
        auto stored = platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*u);
        // Held only for the merge and released before the cookies are read back below.
        std::lock_guard props(m_propsMutex);
        for (const auto& c : stored)
        {
            // One cookie per name, domain and path: a later store of the same cookie replaces it.
            auto same = std::find_if(m_requestCookies.begin(), m_requestCookies.end(),
                                     [&](const Ref<platform::HTTPCookie>& o) { return o->sameIdentity(*c); });
            if (same != m_requestCookies.end())
                *same = c;
            else
                m_requestCookies.push_back(c);
        }
    }
    std::vector<Ref<platform::HTTPCookie>> cookies =
        m_mainRequest ? m_mainRequest->requestCookies() : requestCookies();
    // Without cookies a Cookie header set by the caller survives; otherwise the joined one
    // replaces it.
    if (cookies.empty())
        return;
    std::string header;
    for (const auto& c : cookies)
    {
        // The separator goes before every cookie but the first, giving "a=1; b=2".
        if (!header.empty())
            header += "; ";
        header += c->name() + "=" + c->value();
    }
    addRequestHeader("Cookie", header);
}

// Joins name and password with a colon and encodes the result: "a" and "b" become "a:b", sent as
// "Basic YTpi". The receiver splits at the first colon, so a user name can't contain one. An
// Authorization header already present is replaced.
void NLHTTPRequest::addBasicAuthenticationHeader(const std::string& user, const std::string& pass)
{
    addRequestHeader("Authorization", "Basic " + base64forData(Data::fromString(user + ":" + pass)));
}

// Sends credentials without waiting for a challenge, when that is enabled. The request's own user
// name and password come first, and a session entry is used only if no Authorization header exists
// after that.
void NLHTTPRequest::applyAuthorizationHeader()
{
    if (!m_shouldPresentCredentialsBeforeChallenge)
        return;
    Ref<URL> u = url();
    // A password goes out before a challenge only over TLS.
    if (!u || u->scheme() != "https")
        return;
    std::optional<SessionCredentials> entry;
    if (m_useSessionPersistence)
        entry = findSessionAuthenticationCredentials();
    const std::string user = username();
    const std::string pass = password();
    if (!user.empty() && !pass.empty() && m_domain.empty() && sameOriginAsCredentials())
    {
        // A remembered entry with another scheme shows that the server wanted something other than
        // Basic, so the request's own password is not sent that way. With no entry, Basic is
        // assumed.
        if (!entry || entry->authenticationScheme == "Basic")
            addBasicAuthenticationHeader(user, pass);
    }
    // Also finds a header the caller added by hand, which the session entry must not overwrite.
    bool hasAuthorization = false;
    for (const auto& h : requestHeaders())
        if (h.first == "Authorization")
            hasAuthorization = true;
    if (entry && !hasAuthorization && entry->credentials)
        addBasicAuthenticationHeader(entry->credentials->first, entry->credentials->second);
}

// Looks for an entry with exactly this URL first, then for one with the same host, port and
// scheme, so credentials learned on one page serve others on that server. Within each pass the
// earliest stored entry wins.
std::optional<NLHTTPRequest::SessionCredentials> NLHTTPRequest::findSessionAuthenticationCredentials() const
{
    Ref<URL> u = url();
    if (!u)
        return std::nullopt;
    const std::optional<std::string> realm = authenticationRealm();
    std::lock_guard lock(g().sessionCredentialsLock);
    // Before a response the status is 0 and the realm isn't known, so any realm fits. Afterwards
    // the realms must be equal, unless the entry names none.
    auto realmFits = [&](const SessionCredentials& e)
    { return m_responseStatusCode == 0 || !e.authenticationRealm || e.authenticationRealm == realm; };
    for (const auto& e : g().sessionCredentials)
        if (e.url && e.url->isEqual(*u) && realmFits(e))
            return e;
    for (const auto& e : g().sessionCredentials)
        if (e.url && e.url->host() == u->host() && e.url->port() == u->port() &&
            e.url->scheme() == u->scheme() && realmFits(e))
            return e;
    return std::nullopt;
}

std::vector<NLHTTPRequest::SessionCredentials> NLHTTPRequest::sessionCredentialsStore()
{
    std::lock_guard lock(g().sessionCredentialsLock);
    return g().sessionCredentials;
}

void NLHTTPRequest::storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionCredentials;
    // One entry per URL and user: storing the same credentials again replaces the old entry.
    std::erase_if(store,
                  [&](const SessionCredentials& e)
                  {
                      // The first test compares pointers, the second the URL and the values behind
                      // them. Two users for one URL can therefore both stay, and a replaced entry
                      // moves to the end of the search order.
                      return e.credentials == entry.credentials ||
                             (e.url && entry.url && e.url->isEqual(*entry.url) && e.credentials &&
                              entry.credentials && *e.credentials == *entry.credentials);
                  });
    store.push_back(entry);
}

// Matches the pointer, not the text: the caller must pass the object held in the store, as an
// equal pair in another object removes nothing. One erase is enough, because storing keeps a
// single entry per pointer.
void NLHTTPRequest::removeAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const std::pair<std::string, std::string>>& credentials)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionCredentials;
    auto it = std::find_if(store.begin(), store.end(),
                           [&](const SessionCredentials& e) { return e.credentials == credentials; });
    if (it != store.end())
        store.erase(it);
}

std::vector<Ref<platform::HTTPCookie>> NLHTTPRequest::sessionCookies()
{
    std::lock_guard lock(g().sessionCookiesLock);
    return g().sessionCookies;
}

// The old session cookies are also deleted from the platform's shared storage; otherwise
// applyCookieHeader would read them from there and keep sending them. The new ones are put only in
// the session list.
void NLHTTPRequest::setSessionCookies(std::vector<Ref<platform::HTTPCookie>> cookies)
{
    std::lock_guard lock(g().sessionCookiesLock);
    for (const auto& c : g().sessionCookies)
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(c);
    g().sessionCookies = std::move(cookies);
}

// A cookie with the same domain, path and name is replaced, and the new one goes to the end. The
// cookie must not be null. The platform's storage is not touched.
void NLHTTPRequest::addSessionCookie(const Ref<platform::HTTPCookie>& cookie)
{
    std::lock_guard lock(g().sessionCookiesLock);
    auto& list = g().sessionCookies;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Ref<platform::HTTPCookie>& c) {
                               return c->domain() == cookie->domain() && c->path() == cookie->path() &&
                                      c->name() == cookie->name();
                           });
    if (it != list.end())
        list.erase(it);
    list.push_back(cookie);
}

std::vector<NLHTTPRequest::SessionProxyCredentials> NLHTTPRequest::sessionProxyCredentialsStore()
{
    std::lock_guard lock(g().sessionCredentialsLock);
    return g().sessionProxyCredentials;
}

// Replaces by pointer alone, so storing one credentials object for a second proxy drops its entry
// for the first.
void NLHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const SessionProxyCredentials& entry)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionProxyCredentials;
    std::erase_if(store,
                  [&](const SessionProxyCredentials& e) { return e.credentials == entry.credentials; });
    store.push_back(entry);
}

void NLHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(
    const std::shared_ptr<const std::pair<std::string, std::string>>& credentials)
{
    std::lock_guard lock(g().sessionCredentialsLock);
    auto& store = g().sessionProxyCredentials;
    auto it = std::find_if(store.begin(), store.end(),
                           [&](const SessionProxyCredentials& e) { return e.credentials == credentials; });
    if (it != store.end())
        store.erase(it);
}

// Host and port must both match exactly; the realm plays no part, and the first match is returned
// as a copy.
std::optional<NLHTTPRequest::SessionProxyCredentials>
NLHTTPRequest::findSessionProxyAuthenticationCredentials() const
{
    const std::string host = proxyHost();
    std::lock_guard lock(g().sessionCredentialsLock);
    for (const auto& e : g().sessionProxyCredentials)
        if (e.host == host && e.port == m_proxyPort)
            return e;
    return std::nullopt;
}

// The leading false in the key marks a server and true a proxy, so the same host and port can have
// separate credentials for each role. Saving again under the same key overwrites.
void NLHTTPRequest::saveCredentials(const URLCredential& credential, const std::string& host, int port,
                                    const std::string& protocol, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage[{false, host, port, protocol, realm}] = credential;
}

// Proxy entries are always filed under "http". Lookup and removal must build the same key, or they
// would miss the entry.
void NLHTTPRequest::saveCredentialsForProxy(const URLCredential& credential, const std::string& host,
                                            int port, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage[{true, host, port, "http", realm}] = credential;
}

// Every part of the key must match, the realm included; there is no fallback to another realm or
// port.
std::optional<NLHTTPRequest::URLCredential>
NLHTTPRequest::savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                       const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    auto it = g().credentialStorage.find({false, host, port, protocol, realm});
    if (it == g().credentialStorage.end())
        return std::nullopt;
    return it->second;
}

// The protocol is ignored because saving doesn't record it, so any value finds the same entry.
std::optional<NLHTTPRequest::URLCredential>
NLHTTPRequest::savedCredentialsForProxy(const std::string& host, int port, const std::string& /*protocol*/,
                                        const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    auto it = g().credentialStorage.find({true, host, port, "http", realm});
    if (it == g().credentialStorage.end())
        return std::nullopt;
    return it->second;
}

// Removing a key that isn't there does nothing.
void NLHTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                             const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage.erase({false, host, port, protocol, realm});
}

void NLHTTPRequest::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm)
{
    std::lock_guard lock(g().credentialStorageLock);
    g().credentialStorage.erase({true, host, port, "http", realm});
}

// Forgets the session's server credentials and cookies; proxy credentials and those saved by host
// remain. The block releases the credentials lock before the cookie lock is taken, so the two are
// not held together.
void NLHTTPRequest::clearSession()
{
    {
        std::lock_guard lock(g().sessionCredentialsLock);
        g().sessionCredentials.clear();
    }
    setSessionCookies({});
}
