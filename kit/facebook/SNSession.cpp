/*
 * Keeps a user's login, stores it between runs and paces the requests made under it. The user id
 * and expiry date go to the user defaults, the session key and secret to the keychain; begin fills
 * and saves them, resume reads them back, and logout clears both the memory and the stores.
 * Requests pass through performRequest, which lets a limited number out per burst window and
 * queues the rest until a timer flushes them. The first session made becomes the shared one.
 */
#include "kit/facebook/SNSession.h"

#include "kit/facebook/SNRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"
#include "platform/security/Keychain.h"

#include <algorithm>

using platform::Ref;

namespace
{
// Not an owning reference: whoever made the session must keep it alive, and its destructor clears
// this pointer.
SNSession* g_sharedSession = nullptr;

SNEndpoints& endpointStore()
{
    // Created on first use, so it is ready even when asked for during static initialisation.
    static SNEndpoints endpoints;
    return endpoints;
}

constexpr const char* kUserIdKey = "SNUserId";
constexpr const char* kSessionKeyKey = "SNSessionKey";
constexpr const char* kSessionSecretKey = "SNSessionSecret";
constexpr const char* kSessionExpiresKey = "SNSessionExpires";
constexpr const char* kKeychainService = "SNSession";

// Removing, adding and finding all use this one query, so the three must agree on it to reach the
// same item.
platform::Dictionary keychainQuery(const char* account)
{
    return platform::Dictionary{{platform::keychain::kClass, platform::keychain::kClassGenericPassword},
                                {platform::keychain::kService, kKeychainService},
                                {platform::keychain::kAccount, account}};
}

void storeSecret(const char* account, const std::optional<std::string>& value)
{
    platform::Keychain keychain = platform::Keychain::defaultKeychain();
    // The keychain refuses to add an item that already exists, so the old one goes first. With no
    // value the removal is all that happens.
    keychain.remove(keychainQuery(account));
    if (value)
        keychain.add(keychainQuery(account), platform::Data::fromString(*value));
}

std::optional<std::string> loadSecret(const char* account)
{
    platform::KeychainItem item;
    // Any status but success reads as no stored value, so a keychain failure looks the same to
    // resume as a secret that was not saved.
    if (platform::Keychain::defaultKeychain().findOne(keychainQuery(account), &item) !=
        platform::KeychainStatus::Success)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(item.value.bytes()), item.value.length());
}
} // namespace

void SNSession::setEndpoints(SNEndpoints endpoints)
{
    endpointStore() = std::move(endpoints);
}

const SNEndpoints& SNSession::endpoints()
{
    return endpointStore();
}

SNSession* SNSession::session()
{
    return g_sharedSession;
}

void SNSession::setSession(SNSession* session)
{
    g_sharedSession = session;
}

Ref<SNSession> SNSession::sessionForApplication(const std::string& key, const std::string& secret,
                                                SNSessionDelegate* delegate)
{
    auto session = platform::make<SNSession>(key, secret, std::nullopt);
    if (delegate)
        session->m_delegates.push_back(delegate);
    return session;
}

Ref<SNSession> SNSession::sessionForApplicationWithProxy(const std::string& key,
                                                         const std::string& getSessionProxy,
                                                         SNSessionDelegate* delegate)
{
    // A proxy session holds no API secret, so its calls can be signed with a secret only once a
    // session secret is known.
    auto session = platform::make<SNSession>(key, std::nullopt, getSessionProxy);
    if (delegate)
        session->m_delegates.push_back(delegate);
    return session;
}

SNSession::SNSession(std::optional<std::string> key, std::optional<std::string> secret,
                     std::optional<std::string> getSessionProxy)
    : m_apiKey(key.value_or("")), m_apiSecret(std::move(secret)),
      m_getSessionProxy(std::move(getSessionProxy))
{
    // Later sessions do not take over the shared place; setSession does that explicitly.
    if (!g_sharedSession)
        g_sharedSession = this;
}

SNSession::~SNSession()
{
    if (m_requestTimer)
        m_requestTimer->invalidate();
    // Another session may be the shared one by now, and it must stay.
    if (g_sharedSession == this)
        g_sharedSession = nullptr;
}

std::string SNSession::apiURL()
{
    return endpoints().apiBase + "/restserver.php";
}

std::string SNSession::apiSecureURL()
{
    return endpoints().apiSecureBase + "/restserver.php";
}

// Stores the login without telling the delegates; resume is what announces one.
void SNSession::begin(std::uint64_t uid, const std::optional<std::string>& sessionKey,
                      const std::optional<std::string>& sessionSecret, std::optional<double> expires)
{
    m_uid = uid;
    m_sessionKey = sessionKey;
    m_sessionSecret = sessionSecret;
    m_expirationDate = expires;
    save();
}

bool SNSession::resume()
{
    auto defaults = platform::UserDefaults::standardUserDefaults();
    auto uid = static_cast<std::uint64_t>(defaults->objectForKey(kUserIdKey).integerValue());
    // An id of 0 stands for no user, and save writes an empty value in its place.
    if (uid == 0)
        return false;
    platform::Value expires = defaults->objectForKey(kSessionExpiresKey);
    // An expiry equal to the current time has already passed: 1000 at time 1000 is refused.
    // Without a stored date the session is taken as not expiring.
    if (expires.isDate() && expires.date().secondsSince1970 <= platform::clock().wallTime())
        return false;
    m_uid = uid;
    m_sessionKey = loadSecret(kSessionKeyKey);
    m_sessionSecret = loadSecret(kSessionSecretKey);
    m_expirationDate.reset();
    if (expires.isDate())
        m_expirationDate = expires.date().secondsSince1970;
    // Told last, so a delegate finds the key, secret and expiry already in place.
    for (SNSessionDelegate* delegate : m_delegates)
        delegate->sessionDidLogin(*this, m_uid);
    return true;
}

void SNSession::cancelLogin()
{
    if (isConnected())
        return;
    for (SNSessionDelegate* delegate : m_delegates)
        delegate->sessionDidNotLogin(*this);
}

void SNSession::logout()
{
    if (!isConnected())
    {
        // Cookies and stored values can remain from an earlier run even when nothing is connected
        // in memory, so they are cleared here too, without telling the delegates.
        deleteCookies();
        unsave();
        return;
    }
    // Delegates hear of the logout twice: here, while the id, key and secret can still be read,
    // and again once memory and stores are cleared.
    for (SNSessionDelegate* delegate : m_delegates)
        delegate->sessionWillLogout(*this, m_uid);
    deleteCookies();
    m_uid = 0;
    m_sessionKey.reset();
    m_sessionSecret.reset();
    m_expirationDate.reset();
    unsave();
    for (SNSessionDelegate* delegate : m_delegates)
        delegate->sessionDidLogout(*this);
}

void SNSession::save()
{
    auto defaults = platform::UserDefaults::standardUserDefaults();
    defaults->setObject(m_uid ? platform::Value(static_cast<std::int64_t>(m_uid)) : platform::Value(),
                        kUserIdKey);
    // Older builds kept the key and secret in the defaults: they never stay there.
    defaults->setObject(platform::Value(), kSessionKeyKey);
    defaults->setObject(platform::Value(), kSessionSecretKey);
    defaults->setObject(m_expirationDate ? platform::Value(platform::Date{*m_expirationDate})
                                         : platform::Value(),
                        kSessionExpiresKey);
    defaults->synchronize();
    storeSecret(kSessionKeyKey, m_sessionKey);
    storeSecret(kSessionSecretKey, m_sessionSecret);
}

void SNSession::unsave()
{
    auto defaults = platform::UserDefaults::standardUserDefaults();
    // The key and secret names are cleared here as well, for values left in the defaults, besides
    // their keychain items below.
    for (const char* key : {kUserIdKey, kSessionKeyKey, kSessionSecretKey, kSessionExpiresKey})
        defaults->setObject(platform::Value(), key);
    defaults->synchronize();
    storeSecret(kSessionKeyKey, std::nullopt);
    storeSecret(kSessionSecretKey, std::nullopt);
}

void SNSession::deleteCookies()
{
    auto& storage = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const Ref<platform::HTTPCookie>& cookie : storage.cookies())
    {
        for (const std::string& domain : endpoints().networkDomains)
        {
            if (platform::net::domainMatches(cookie->canonicalDomain(), domain))
            {
                storage.deleteCookie(cookie);
                // One matching domain is enough; the cookie is already deleted, so the others need
                // no test.
                break;
            }
        }
    }
}

void SNSession::send(SNRequest* request)
{
    performRequest(request, true);
}

// Returns true when the request was connected and false when it was held back. The window runs
// from the first request of a burst, not from the latest: m_lastRequestTime is set only when a new
// burst starts.
bool SNSession::performRequest(SNRequest* request, bool enqueue)
{
    const double now = platform::clock().now();
    // Zero or negative while the clock moves forward: a burst begun at 10.0 gives -0.5 at 10.5. It
    // is 0 when nothing has been sent yet, which starts a new burst.
    const double t = m_lastRequestTime ? *m_lastRequestTime - now : 0.0;
    const bool inBurst = t != 0.0 && t > -kBurstWindow;
    if (inBurst)
    {
        ++m_requestBurstCount;
        // The request that opened the burst counted as 1, so kMaxBurstRequests in all go out in
        // one window and the next is held.
        if (m_requestBurstCount > kMaxBurstRequests)
        {
            // The flush passes false because its request is already at the head of the queue;
            // adding it again would send it twice.
            if (enqueue)
            {
                m_requestQueue.push_back(Ref<SNRequest>(request));
                startFlushTimer();
            }
            return false;
        }
        request->connect();
        return true;
    }
    Ref<SNRequest> keep(request);
    request->connect();
    m_requestBurstCount = 1;
    m_lastRequestTime = now;
    return true;
}

void SNSession::startFlushTimer()
{
    // One pending timer serves the whole queue, however many requests join it.
    if (m_requestTimer)
        return;
    // What remains of the window: if the burst began 0.5 s ago, the wait is kBurstWindow less 0.5.
    // A window already over would give a negative time, so the delay is held at 0 or more.
    const double left =
        kBurstWindow + (m_lastRequestTime ? *m_lastRequestTime - platform::clock().now() : 0.0);
    // The destructor invalidates the timer, so the raw pointer never outlives the session.
    m_requestTimer = platform::Timer::scheduledTimer(std::max(left, 0.0), false,
                                                     [this](platform::Timer&)
                                                     {
                                                         // Cleared before the flush, since startFlushTimer
                                                         // does nothing while a timer is set and the flush
                                                         // may need a new one.
                                                         m_requestTimer = Ref<platform::Timer>();
                                                         flushRequestQueue();
                                                     });
}

void SNSession::flushRequestQueue()
{
    while (!m_requestQueue.empty())
    {
        Ref<SNRequest> first = m_requestQueue.front();
        // A refused request keeps its place at the head, so the queue goes out in order. With one
        // more request waiting than a window allows, this pass sends all but the last and sets the
        // timer for it.
        if (!performRequest(first.get(), false))
        {
            startFlushTimer();
            return;
        }
        // Removed only after it has been connected; the local reference keeps it alive until then
        // and through the removal.
        m_requestQueue.erase(m_requestQueue.begin());
    }
}
