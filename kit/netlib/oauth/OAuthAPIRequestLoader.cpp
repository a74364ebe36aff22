#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"
#include "kit/netlib/oauth/OAuthPlatformBridge.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <mutex>
#include <utility>

using platform::Ref;

namespace oauth
{

namespace
{
std::mutex gLoadThreadMutex;
Ref<platform::Thread> gLoadThread;
} // namespace

void setLoadThread(Ref<platform::Thread> thread)
{
    std::lock_guard lock(gLoadThreadMutex);
    gLoadThread = std::move(thread);
}

Ref<platform::Thread> loadThread()
{
    std::lock_guard lock(gLoadThreadMutex);
    return gLoadThread;
}

} // namespace oauth

OAuthAPIRequestLoader::~OAuthAPIRequestLoader()
{
    m_cancelled = true;
    if (m_activeConnection)
        m_activeConnection->cancel();
    // The callbacks may hold the last reference to a page and its views: a loader that ends on its
    // load thread lets them go on the main thread, where the views live.
    if (!platform::RunLoop::isMainThread() && (m_onSuccess.target() || m_onFailure.target()))
    {
        VZDelegate success = std::exchange(m_onSuccess, VZDelegate());
        VZDelegate failure = std::exchange(m_onFailure, VZDelegate());
        platform::performOnMainThread([success = std::move(success), failure = std::move(failure)] {}, false);
    }
}

bool OAuthAPIRequestLoader::initWithRequest(Ref<OAuthURLRequest> request)
{
    m_oauthRequest = std::move(request);
    return true;
}

bool OAuthAPIRequestLoader::initWithURL(Ref<platform::URL> url)
{
    auto request = platform::make<OAuthURLRequest>();
    request->initWithURL(std::move(url));
    return initWithRequest(std::move(request));
}

void OAuthAPIRequestLoader::reset()
{
    m_replyRefused = false;
    m_data = platform::Data();
    m_oauthResponse.reset();
    m_responseString.reset();
    m_error.reset();
    m_activeConnection.reset();
}

bool OAuthAPIRequestLoader::loadSynchronously(bool synchronously)
{
    reset();
    if (synchronously)
    {
        Ref<OAuthURLResponse> response;
        platform::Error error;
        auto data = OAuthConnection::sendSynchronousRequest(m_oauthRequest, m_credentials, &response, &error);
        m_oauthResponse = response ? response : platform::make<OAuthURLResponse>();
        if (!data)
        {
            m_error = error;
            return false;
        }
        m_data = std::move(*data);
        _interrogateResponseForOAuthData();
        int status = m_oauthResponse->statusCode();
        return status >= 200 && status <= 299;
    }

    m_thread = oauth::loadThread();
    m_runLoop = m_thread ? m_thread->runLoop().handle() : platform::RunLoop::current().handle();
    performOnOwnThread(&OAuthAPIRequestLoader::loadAsynch);
    return true;
}

namespace
{
// A call queued for the loader's own thread. When that thread's loop ends (or has ended) without
// running it, the loader lets its connection and callback records go where the call is dropped:
// no other thread uses them any more, and otherwise the loader and the objects its callbacks name
// would keep each other alive.
struct OwnThreadCall
{
    OwnThreadCall(Ref<OAuthAPIRequestLoader> l, void (OAuthAPIRequestLoader::*m)())
        : loader(std::move(l)), method(m)
    {
    }
    OwnThreadCall(const OwnThreadCall&) = delete;
    OwnThreadCall& operator=(const OwnThreadCall&) = delete;
    ~OwnThreadCall()
    {
        if (!ran)
            loader->releaseUnrun();
    }

    Ref<OAuthAPIRequestLoader> loader;
    void (OAuthAPIRequestLoader::*method)();
    bool ran = false;
};
} // namespace

void OAuthAPIRequestLoader::performOnOwnThread(void (OAuthAPIRequestLoader::*method)())
{
    auto call = std::make_shared<OwnThreadCall>(Ref<OAuthAPIRequestLoader>(this), method);
    (void)m_runLoop.perform(
        [call]
        {
            call->ran = true;
            (call->loader.get()->*call->method)();
        });
}

void OAuthAPIRequestLoader::releaseUnrun()
{
    m_cancelled = true;
    cancelOnOwnThread();
}

void OAuthAPIRequestLoader::loadAsynch()
{
    if (m_cancelled)
        return;
    platform::Error error;
    m_activeConnection = OAuthConnection::connectionWithRequest(
        m_oauthRequest, this, Ref<platform::Object>(this), m_credentials, &error);
    if (!m_activeConnection)
        fail(error);
}

Ref<platform::URLRequest> OAuthAPIRequestLoader::getConfiguredRequest()
{
    return OAuthConnection::configuredRequest(m_oauthRequest, m_credentials);
}

void OAuthAPIRequestLoader::cancel()
{
    m_cancelled = true;
    // The connection and the callback records belong to the load thread: the rest is done there.
    if (!m_runLoop || m_runLoop.isCurrent())
    {
        cancelOnOwnThread();
        return;
    }
    performOnOwnThread(&OAuthAPIRequestLoader::cancelOnOwnThread);
}

void OAuthAPIRequestLoader::cancelOnOwnThread()
{
    if (m_activeConnection)
    {
        m_activeConnection->cancel();
        m_activeConnection.reset();
    }
    m_onSuccess = VZDelegate();
    m_onFailure = VZDelegate();
}

const std::string& OAuthAPIRequestLoader::responseString()
{
    if (!m_responseString)
        m_responseString = oauth::decodeResponseText(m_data, oauthResponse()->encoding());
    return *m_responseString;
}

const Ref<OAuthURLResponse>& OAuthAPIRequestLoader::oauthResponse()
{
    if (!m_oauthResponse)
        m_oauthResponse = platform::make<OAuthURLResponse>();
    return m_oauthResponse;
}

void OAuthAPIRequestLoader::didReceiveResponse(platform::URLConnection&,
                                               const Ref<platform::URLResponse>& response)
{
    oauthResponse()->setUrlResponse(response);
    // A new response (after a redirect) starts a new body.
    if (m_replyRefused)
        return;
    m_data = platform::Data();
    m_responseString.reset();
}

void OAuthAPIRequestLoader::didReceiveData(platform::URLConnection& connection, const platform::Data& data)
{
    // A reply is read whole into memory: one past the bound is not kept, and the load fails once.
    if (m_replyRefused)
        return;
    if (m_data.length() + data.length() > kMaxResponseBytes)
    {
        m_replyRefused = true;
        Ref<OAuthAPIRequestLoader> keep(this);
        connection.cancel();
        m_data = platform::Data();
        m_responseString.reset();
        fail(platform::Error("NSURLErrorDomain", -1103,
                             "The reply is larger than " + std::to_string(kMaxResponseBytes) + " bytes."));
        m_activeConnection.reset();
        return;
    }
    m_data.append(data);
    m_responseString.reset();
}

void OAuthAPIRequestLoader::didFinishLoading(platform::URLConnection&)
{
    Ref<OAuthAPIRequestLoader> keep(this);
    if (!m_cancelled && !m_replyRefused)
    {
        _interrogateResponseForOAuthData();
        int status = oauthResponse()->statusCode();
        if (!m_cancelled)
        {
            if (status >= 200 && status <= 299)
            {
                deliver(m_onSuccess);
            }
            else
            {
                if (status != 403)
                    oauth::bridge::postNotification(OAuthNotificationErrorHasOccurred);
                deliver(m_onFailure);
            }
        }
    }
    m_activeConnection.reset();
}

void OAuthAPIRequestLoader::didFailWithError(platform::URLConnection&, const platform::Error& error)
{
    Ref<OAuthAPIRequestLoader> keep(this);
    fail(error);
    m_activeConnection.reset();
}

void OAuthAPIRequestLoader::fail(const platform::Error& error)
{
    m_error = error;
    if (m_cancelled)
        return;
    oauth::bridge::postNotification(OAuthNotificationErrorHasOccurred);
    if (!m_cancelled)
        deliver(m_onFailure);
}

void OAuthAPIRequestLoader::deliver(const VZDelegate& callback)
{
    // A cancel() that returns after this post and before the callback runs still stops it: the
    // flag is read again on the thread the callback is delivered on.
    Ref<OAuthAPIRequestLoader> self(this);
    callback.invoke(self, 0.0, [self] { return !self->isCancelled(); });
}

void OAuthAPIRequestLoader::didReceiveAuthenticationChallenge(platform::URLConnection&,
                                                              platform::URLAuthenticationChallenge& challenge)
{
    challenge.cancel();
}

void OAuthAPIRequestLoader::_interrogateResponseForOAuthData()
{
    const std::string& text = responseString();
    if (text.size() < 6 || text.compare(0, 5, "oauth") != 0)
        return;
    platform::Dictionary pairs = OAuthURLRequestParameter::parameterDictionaryFromString(text);
    oauthResponse()->setOauthParameters(pairs);

    if (text.size() > 13 && text.compare(0, 13, "oauth_problem") == 0)
    {
        oauth::bridge::postNotification(OAuthNotificationErrorHasOccurred, pairs);
        return;
    }
    if (!(text.size() > 11 && text.compare(0, 11, "oauth_token") == 0 && !pairs.empty() &&
          pairs.contains("oauth_token")))
        return;
    if (!m_credentials)
        return;

    auto text_of = [&](const char* key) -> std::optional<std::string>
    {
        const platform::Value* v = pairs.find(key);
        if (!v)
            return std::nullopt;
        return v->stringValue();
    };
    const bool hasRequest = m_credentials->requestToken().has_value();
    const bool hasAccess = m_credentials->accessToken().has_value();
    auto takeSessionHandle = [&]
    {
        if (auto handle = text_of("oauth_session_handle"))
            m_credentials->setSessionHandle(handle);
    };
    if (!hasRequest && !hasAccess)
    {
        m_credentials->setRequestTokenAndSecret(text_of("oauth_token"), text_of("oauth_token_secret"));
        oauth::bridge::postNotification(OAuthNotificationRequestTokenReceived, pairs);
    }
    else if (hasRequest && !hasAccess)
    {
        m_credentials->setRequestTokenAndSecret(std::nullopt, std::nullopt);
        m_credentials->setAccessTokenAndSecret(text_of("oauth_token"), text_of("oauth_token_secret"));
        takeSessionHandle();
        oauth::bridge::postNotification(OAuthNotificationAccessTokenReceived, pairs);
    }
    else if (hasAccess && !hasRequest)
    {
        m_credentials->setAccessTokenAndSecret(text_of("oauth_token"), text_of("oauth_token_secret"));
        takeSessionHandle();
        oauth::bridge::postNotification(OAuthNotificationAccessTokenRefreshed, pairs);
    }
}
