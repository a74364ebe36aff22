/*
 * Builds signed requests from the game's credentials and keeps the OAuth tokens in step between
 * memory and the keychain. initWithCredentials() must come first: it sets the URLs that name the
 * keychain items, loads tokens saved by an earlier run and registers the observers. The request
 * methods all lead to createLoaderForMethod(), which checks the URL and hands the shared
 * credentials to a loader. Token changes arrive as notifications, whose handlers write the
 * keychain and start the refresh timer. Those handlers and the timer reach the object through the
 * Life record.
 */
#include "kit/netlib/oauth/OAuthAPI.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/net/URL.h"

using platform::Ref;

// Handlers of notifications and of the refresh timer may run on other threads while the API is
// being destroyed: they reach it only through this record, which the destructor clears.
struct OAuthAPI::Life
{
    // Recursive, because a handler that runs under the lock may cause another notification on the
    // same thread and enter with() again.
    std::recursive_mutex mutex;
    OAuthAPI* api = nullptr;

    // Holds the lock for the whole call, so the destructor waits for a handler running on another
    // thread. Once the pointer is cleared, calls do nothing.
    template <class F> void with(F&& f)
    {
        std::lock_guard lock(mutex);
        if (api)
            f(*api);
    }
};

namespace
{
// Seconds between 1970-01-01 and 2001-01-01 (the platform's reference date).
constexpr double kReferenceDateOffset = 978307200.0;

// The items tied to one consumer key, wiped together. The consumer key itself is not listed, since
// it records whose tokens these are.
const char* const kTokenItems[] = {kOAuthKeychainRequestToken, kOAuthKeychainRequestTokenSecret,
                                   kOAuthKeychainAccessToken, kOAuthKeychainAccessTokenSecret,
                                   kOAuthKeychainSessionHandle};

// Treats a missing key and a null value alike: both give nullopt.
std::optional<std::string> textOf(const platform::Dictionary& d, const char* key)
{
    const platform::Value* v = d.find(key);
    if (!v || v->isNull())
        return std::nullopt;
    return v->stringValue();
}

} // namespace

OAuthAPI::OAuthAPI() : m_life(std::make_shared<Life>()) {}

OAuthAPI::~OAuthAPI()
{
    {
        // The lock is released before the observers are removed, so a handler waiting for it on
        // another thread can go on, find the cleared pointer and return.
        std::lock_guard lock(m_life->mutex);
        m_life->api = nullptr;
    }
    for (auto id : m_observers)
        oauth::bridge::removeObserver(id);
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
}

bool OAuthAPI::initWithCredentials(const platform::Dictionary& credentials, Ref<platform::URL> baseURL)
{
    // One URL serves both as the authentication and as the base URL.
    return initWithCredentials(credentials, baseURL, baseURL);
}

bool OAuthAPI::initWithCredentials(const platform::Dictionary& credentials,
                                   Ref<platform::URL> authenticationURL, Ref<platform::URL> baseURL)
{
    // Set before any keychain call, because keychainKey() builds the item's identity from the
    // hosts of these two URLs.
    m_authenticationURL = std::move(authenticationURL);
    m_baseURL = std::move(baseURL);

    // Tokens written for another consumer key are not this game's.
    const std::optional<std::string> consumerKey = textOf(credentials, kOAuthCredentialConsumerKey);
    const std::optional<std::string> storedKey = findValueFromKeychainUsingName(kOAuthKeychainConsumerKey);
    // Also true on a first run, when no key is stored. With key "A" stored and "B" given, the five
    // token items are removed; with "A" given again they are kept and loaded below.
    if (!storedKey || storedKey != consumerKey)
    {
        for (const char* item : kTokenItems)
            removeValueFromKeychainUsingName(item);
    }
    // Written after the wipe: if the run ends between the two steps, the old key is still stored
    // and the next start wipes again.
    addToKeychainUsingName(kOAuthKeychainConsumerKey, consumerKey);

    m_credentials = platform::make<OAuthCredentialConcreteStore>();
    m_credentials->initWithCredentials(credentials);
    // Tokens saved by an earlier run go into the new store, so the player need not authorize
    // again; items that were wiped or never written come back as nullopt.
    m_credentials->setRequestTokenAndSecret(findValueFromKeychainUsingName(kOAuthKeychainRequestToken),
                                            findValueFromKeychainUsingName(kOAuthKeychainRequestTokenSecret));
    m_credentials->setAccessTokenAndSecret(findValueFromKeychainUsingName(kOAuthKeychainAccessToken),
                                           findValueFromKeychainUsingName(kOAuthKeychainAccessTokenSecret));
    m_credentials->setSessionHandle(findValueFromKeychainUsingName(kOAuthKeychainSessionHandle));

    m_activeLoaders.reserve(10);
    // Must follow the creation of m_credentials, since setSignatureScheme() passes the method name
    // on only when the store exists.
    setSignatureScheme(HMAC_SHA1);

    // Set before the observers are added, so a notification that comes right after registration
    // already finds the object.
    m_life->api = this;
    std::weak_ptr<Life> life = m_life;
    auto observe = [&](const char* name, void (OAuthAPI::*handler)(const platform::Dictionary&))
    {
        // The callback holds the record weakly and by value; neither the registration nor a late
        // call extends the object's life.
        m_observers.push_back(oauth::bridge::addObserver(name,
                                                         [life, handler](const platform::Dictionary& info)
                                                         {
                                                             if (auto l = life.lock())
                                                                 l->with([&](OAuthAPI& api)
                                                                         { (api.*handler)(info); });
                                                         }));
    };
    observe(OAuthNotificationRequestTokenReceived, &OAuthAPI::_requestTokenReceived);
    observe(OAuthNotificationAccessTokenReceived, &OAuthAPI::_accessTokenReceived);
    // A refreshed token replaces the stored one, so that the next run starts with it.
    observe(OAuthNotificationAccessTokenRefreshed, &OAuthAPI::_accessTokenRefreshed);
    return true;
}

void OAuthAPI::setSignatureScheme(int scheme)
{
    m_signatureScheme = scheme;
    static const char* const kNames[] = {"PLAINTEXT", "HMAC-SHA1", "RSA-SHA1"};
    // The scheme is an index into kNames. A number outside 0 to 2 is remembered in
    // m_signatureScheme, but the credentials keep their previous method name.
    if (m_credentials && scheme >= 0 && scheme <= 2)
        m_credentials->setSignatureMethod(kNames[scheme]);
}

// Prepares a loader without starting it. A method is resolved against url; without one, url itself
// is requested. Failures come in two forms: a method that makes no URL, or a refused plain http
// address, is logged and gives an empty Ref, while a missing method with an unusable url throws.
// Callers must test the result before they use it.
Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForMethod(const std::optional<std::string>& method,
                                                           const Ref<platform::URL>& url,
                                                           const OAuthURLRequestParameter::List& parameters,
                                                           const std::string& httpMethod,
                                                           const VZDelegate& success,
                                                           const VZDelegate& failure)
{
    Ref<platform::URL> requestURL;
    if (method)
    {
        requestURL = platform::URL::URLWithString(*method, url);
        // Rebuilt from its absolute text, so the request gets a URL made without a base argument.
        if (requestURL)
            requestURL = platform::URL::URLWithString(requestURL->absoluteString());
        if (!requestURL)
        {
            platform::logf("OAuthAPI: method path \"%s\" does not make a URL", method->c_str());
            return {};
        }
    }
    else
    {
        // A URL with neither path nor query, just scheme and host, names nothing to call, so it is
        // rejected like a null one. Either a path or a query is enough.
        if (!url || (url->encodedPath().empty() && !url->query()))
            throw platform::Exception(kOAuthNilMethodRequestException,
                                      "Nil was passed as the method to be performed on " +
                                          (url ? url->absoluteString() : std::string("(null)")));
        requestURL = url;
    }
    // Signed requests carry the game's key and the player's tokens: over plain http only to this
    // machine (a local service), never across a network.
    if (requestURL->scheme() == "http" && !platform::url::isLoopbackHost(requestURL->host()))
    {
        platform::logf(
            "OAuthAPI: refusing %s: plain http goes to loopback only; the server-url must be https",
            requestURL->absoluteString().c_str());
        return {};
    }
    auto request = platform::make<OAuthURLRequest>();
    request->initWithURL(requestURL, parameters);
    request->setHTTPMethod(httpMethod);
    auto loader = platform::make<OAuthAPIRequestLoader>();
    loader->initWithRequest(request);
    // The loader gets the same store that this object updates, not a set of tokens picked out
    // here.
    loader->setCredentials(m_credentials);
    loader->setOnSuccess(success);
    loader->setOnFailure(failure);
    return loader;
}

Ref<OAuthAPIRequestLoader> OAuthAPI::performMethod(const std::optional<std::string>& method,
                                                   const Ref<platform::URL>& url,
                                                   const OAuthURLRequestParameter::List& parameters,
                                                   const std::string& httpMethod, const VZDelegate& success,
                                                   const VZDelegate& failure)
{
    auto loader = createLoaderForMethod(method, url, parameters, httpMethod, success, failure);
    // Started without waiting; the outcome goes to the success or failure delegate. An empty Ref
    // means nothing was started and neither delegate was handed to a loader.
    if (loader)
        loader->loadSynchronously(false);
    return loader;
}

Ref<OAuthAPIRequestLoader> OAuthAPI::performMethod(const std::optional<std::string>& method,
                                                   const Ref<platform::URL>& url,
                                                   const OAuthURLRequestParameter::List& parameters,
                                                   const VZDelegate& success, const VZDelegate& failure)
{
    return performMethod(method, url, parameters, "GET", success, failure);
}

Ref<OAuthAPIRequestLoader> OAuthAPI::performMethod(const std::optional<std::string>& method,
                                                   const VZDelegate& success, const VZDelegate& failure)
{
    return performMethod(method, m_baseURL, {}, "GET", success, failure);
}

// Waits for the answer on the calling thread. A refused URL and a failed load both give nullopt,
// so the caller cannot tell them apart; a missing method with an unusable url still throws. Note
// the argument order: url comes before method here, the reverse of performMethod().
std::optional<platform::Data> OAuthAPI::dataForURL(const Ref<platform::URL>& url,
                                                   const std::optional<std::string>& method,
                                                   const OAuthURLRequestParameter::List& parameters)
{
    auto loader = createLoaderForMethod(method, url, parameters, "GET", VZDelegate(), VZDelegate());
    if (!loader || !loader->loadSynchronously(true))
        return std::nullopt;
    return loader->data();
}

std::optional<platform::Data> OAuthAPI::dataForMethod(const std::optional<std::string>& method,
                                                      const OAuthURLRequestParameter::List& parameters)
{
    return dataForURL(m_baseURL, method, parameters);
}

std::optional<platform::Data> OAuthAPI::dataForMethod(const std::optional<std::string>& method)
{
    return dataForURL(m_baseURL, method, {});
}

Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForRequestToken()
{
    // A new authorization starts without the old request token, so it is cleared from the store
    // first. The keychain copy stays until _requestTokenReceived() writes the new one.
    m_credentials->setRequestTokenAndSecret(std::nullopt, std::nullopt);
    return createLoaderForMethod(
        std::nullopt, m_requestTokenURL, {}, "GET",
        VZDelegate(this, &OAuthAPI::_authenticationRequestForRequestTokenSuccessfulLoad), VZDelegate());
}

Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForAccessToken()
{
    // The request token is left in the store here, as OAuth exchanges it for the access token.
    return createLoaderForMethod(std::nullopt, m_accessTokenURL, {}, "GET", VZDelegate(), VZDelegate());
}

void OAuthAPI::setAccessToken(const std::string& token, const std::string& secret)
{
    m_credentials->setAccessTokenAndSecret(token, secret);
    // The posted notification comes back to _accessTokenReceived(), so a token set by hand is
    // saved in the keychain by the same path as a received one.
    oauth::bridge::postNotification(
        OAuthNotificationAccessTokenReceived,
        platform::Dictionary{{"oauth_token", token}, {"oauth_token_secret", secret}});
}

std::optional<std::string> OAuthAPI::getAccessToken() const
{
    return m_credentials->accessToken();
}
std::optional<std::string> OAuthAPI::getRequestToken() const
{
    return m_credentials->requestToken();
}

bool OAuthAPI::isAuthenticated() const
{
    // Having a token is not enough: one that is due for a refresh counts as not authenticated.
    return m_credentials->accessToken().has_value() && !shouldAccessTokenBeRefreshed();
}

void OAuthAPI::removeAllCredentials()
{
    // The stored consumer key remains, so the next start with the same key sees a match. The
    // keychain is cleared even when no credential store has been created yet.
    for (const char* item : kTokenItems)
        removeValueFromKeychainUsingName(item);
    if (m_credentials)
    {
        m_credentials->setRequestTokenAndSecret(std::nullopt, std::nullopt);
        m_credentials->setAccessTokenAndSecret(std::nullopt, std::nullopt);
        m_credentials->setSessionHandle(std::nullopt);
    }
}

void OAuthAPI::_authenticationRequestForUserPermissionsConfirmationAtURL(const Ref<platform::URL>& url)
{
    // No application URL opener exists on this platform; the page is named in the log for a person.
    platform::logf("OAuthAPI: open %s to confirm the permissions",
                   url ? url->absoluteString().c_str() : "(null)");
}

oauth::bridge::KeychainKey OAuthAPI::keychainKey(const std::string& name) const
{
    // Both hosts are part of the identity, so tokens for different servers stay apart, while URLs
    // that differ only in their path share items. A null URL counts as an empty host.
    return {m_authenticationURL ? m_authenticationURL->host() : std::string(),
            m_baseURL ? m_baseURL->host() : std::string(), name};
}

bool OAuthAPI::addToKeychainUsingName(const std::string& name, const std::optional<std::string>& value)
{
    if (oauth::bridge::keychainWrite(keychainKey(name), value))
        return true;
    reportKeychainFailure(name);
    return false;
}

void OAuthAPI::reportKeychainFailure(const std::string& name)
{
    // Failures are counted, logged and posted with the item's name only; the value never leaves
    // through the log or the notification.
    ++m_keychainWriteFailures;
    platform::logf("OAuthAPI: the keychain did not store the item \"%s\"", name.c_str());
    oauth::bridge::postNotification(
        OAuthNotificationErrorHasOccurred,
        platform::Dictionary{{"oauth_problem", "keychain_write_failed"}, {"keychain_item", name}});
}

std::optional<std::string> OAuthAPI::findValueFromKeychainUsingName(const std::string& name) const
{
    return oauth::bridge::keychainRead(keychainKey(name));
}

void OAuthAPI::removeValueFromKeychainUsingName(const std::string& name)
{
    oauth::bridge::keychainRemove(keychainKey(name));
}

void OAuthAPI::_requestTokenReceived(const platform::Dictionary& userInfo)
{
    addToKeychainUsingName(kOAuthKeychainRequestToken, textOf(userInfo, "oauth_token"));
    addToKeychainUsingName(kOAuthKeychainRequestTokenSecret, textOf(userInfo, "oauth_token_secret"));
}

void OAuthAPI::_accessTokenReceived(const platform::Dictionary& userInfo)
{
    // The request token has been exchanged for the access token and is of no further use, so its
    // items go first.
    removeValueFromKeychainUsingName(kOAuthKeychainRequestToken);
    removeValueFromKeychainUsingName(kOAuthKeychainRequestTokenSecret);
    addToKeychainUsingName(kOAuthKeychainAccessToken, textOf(userInfo, "oauth_token"));
    addToKeychainUsingName(kOAuthKeychainAccessTokenSecret, textOf(userInfo, "oauth_token_secret"));
    addToKeychainUsingName(kOAuthKeychainSessionHandle, textOf(userInfo, "oauth_session_handle"));

    long long expiresIn = 0;
    if (const platform::Value* v = userInfo.find("oauth_expires_in"))
        expiresIn = v->integerValue();
    // Saved as seconds since the reference date, not since 1970: at a wall time of 978307300 with
    // 3600 seconds to live, the value is 100 + 3600 = 3700. Without oauth_expires_in the current
    // time is saved and no timer is started below.
    oauth::bridge::setUserDefaultDouble(kOAuthAutomaticTokenRefreshLastExpiryDate,
                                        platform::clock().wallTime() - kReferenceDateOffset +
                                            double(expiresIn));
    // At most one timer exists: a second token received while it is set does not add another. It
    // repeats at the token's lifetime and holds only the weak record, so it does not keep the
    // object alive.
    if (!m_refreshTimer && expiresIn > 0)
    {
        std::weak_ptr<Life> life = m_life;
        m_refreshTimer = platform::Timer::scheduledTimer(
            double(expiresIn), true,
            [life](platform::Timer&)
            {
                if (auto l = life.lock())
                    l->with([](OAuthAPI& api) { api._automaticallyRefreshAccessToken(); });
            });
    }
}

void OAuthAPI::_accessTokenRefreshed(const platform::Dictionary& userInfo)
{
    addToKeychainUsingName(kOAuthKeychainAccessToken, textOf(userInfo, "oauth_token"));
    addToKeychainUsingName(kOAuthKeychainAccessTokenSecret, textOf(userInfo, "oauth_token_secret"));
    // Written only if the answer carries one; otherwise the stored handle stays, as the next
    // refresh needs it. _accessTokenReceived() differs and writes the item in either case.
    if (auto handle = textOf(userInfo, "oauth_session_handle"))
        addToKeychainUsingName(kOAuthKeychainSessionHandle, handle);
}

void OAuthAPI::_automaticallyRefreshAccessToken()
{
    // Without this test createLoaderForMethod() would throw for the null URL, here inside a timer
    // callback.
    if (!m_accessTokenURL)
        return;
    // The session handle is what lets the server renew the token without asking the player. The
    // new token is saved by _accessTokenRefreshed() when its notification arrives.
    auto loader = createLoaderForMethod(
        std::nullopt, m_accessTokenURL,
        {OAuthURLRequestParameter::parameterWithName("oauth_session_handle", m_credentials->sessionHandle())},
        "GET", VZDelegate(), VZDelegate());
    if (loader)
        loader->loadSynchronously(false);
}
