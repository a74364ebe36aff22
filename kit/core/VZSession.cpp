#include "kit/core/VZSession.h"

#include "kit/core/VZKitSubsystems.h"
#include "kit/core/VZLoginFailure.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZSystem.h"
#include "platform/foundation/Device.h"
#include "platform/net/HTTPCookie.h"

#include <cstdio>
#include <utility>

using platform::Ref;

VZSession::VZSession(std::string productKey, std::string secret, Bootstrap bootstrap)
    : m_key(std::move(productKey)), m_secret(std::move(secret)), m_bootstrap(std::move(bootstrap)),
      m_currentUser(VZUser::invalidUser())
{
    m_priorityObservers.reserve(2);
    m_observers.reserve(2);
    m_queuedRequests.reserve(2);
    VZServerException::registerForJsonCoding();
}

VZSession::~VZSession()
{
    // Requests still waiting are let go (they hold their HTTP requests and those hold them).
    for (const Ref<VZXPRequest>& r : m_queuedRequests)
        r->abandon();
}

Ref<VZSession> VZSession::sessionWithProductKey(const std::string& key, const std::string& secret,
                                                Bootstrap bootstrap)
{
    return platform::make<VZSession>(key, secret, std::move(bootstrap));
}

void VZSession::removeObserver(const platform::Object* observer)
{
    for (auto* set : {&m_priorityObservers, &m_observers})
        std::erase_if(*set, [observer](const Observer& o) { return o.holder.get() == observer; });
}

template <class F> void VZSession::tellObservers(VZSessionObserver::Selector selector, F&& tell)
{
    Ref<VZSession> keep(this);
    // Copies: an observer may add or remove observers while it is told.
    for (const auto& set : {m_priorityObservers, m_observers})
        for (const Observer& o : set)
            if (o.observer->respondsToSelector(selector))
                tell(*o.observer);
}

// ---- the gate

void VZSession::performRequest(const Ref<VZXPRequest>& request)
{
    if (!request)
        return;
    request->signWithKey(m_key, m_secret);
    if (request->requiresDeviceSession())
        establishDeviceSession();
    if (request->requiresUserSession() && !m_createdUserSession)
    {
        request->forceFailure(0);
        return;
    }
    if (m_sessionChangeInProgress)
        m_queuedRequests.push_back(request);
    else if (request->httpRequest())
        request->startHTTPRequest();
    else
        request->failWithExceptionClass("", "The request has no HTTP request", 0);
}

void VZSession::startSessionChange(const Ref<VZResourceRequest>& request)
{
    m_changeAnswered = false;
    request->execute();
    if (!m_changeAnswered)
        m_sessionChangeInProgress = true;
}

// ---- device session

void VZSession::establishDeviceSession()
{
    if (m_sessionChangeInProgress || m_createdDeviceSession)
        return;
    Ref<platform::Device> device = platform::Device::currentDevice();
    const platform::Rect bounds = platform::Screen::mainScreen()->bounds();
    char resolution[64];
    std::snprintf(resolution, sizeof resolution, "%dx%d", static_cast<int>(bounds.size.width),
                  static_cast<int>(bounds.size.height));
    platform::Dictionary body{{"platform", std::string("iOS")},
                              {"device", platform::Dictionary{{"identifier", device->uniqueIdentifier()},
                                                              {"name", device->name()},
                                                              {"hardware", getHardwareVersion()},
                                                              {"os", device->systemVersion()},
                                                              {"screen_resolution", std::string(resolution)},
                                                              {"processor", std::string("dunno")}}}};
    Ref<VZResourceRequest> r =
        VZResourceRequest::resourceRequest(VZXPRequest::postRequestWithPath("/xp/devices", body));
    r->setRetryIfNotLoggedIn(false);
    r->setRequiresUserSession(false);
    r->setRequiresDeviceSession(false);
    r->onRespondTarget(this, &VZSession::deviceSessionResponse);
    startSessionChange(r);
}

void VZSession::deviceSessionResponse(VZResourceRequest& request)
{
    Ref<VZSession> keep(this);
    m_changeAnswered = true;
    m_sessionChangeInProgress = false;
    if (isSuccess(request.httpResponseCode()))
    {
        m_createdDeviceSession = true;
        std::function<void()> call = std::move(m_postDeviceInvocation);
        m_postDeviceInvocation = nullptr;
        if (call)
            call();
    }
    else
    {
        // Each failed request leaves the queue; the last one takes its place.
        for (std::size_t i = 0; i < m_queuedRequests.size();)
        {
            if (m_queuedRequests[i]->requiresDeviceSession())
            {
                Ref<VZXPRequest> failed = m_queuedRequests[i];
                m_queuedRequests[i] = m_queuedRequests.back();
                m_queuedRequests.pop_back();
                failed->forceFailure(0);
            }
            else
                ++i;
        }
        m_createdDeviceSession = false;
        reportFailedStep(request);
        failWithException(platform::ref_cast<VZServerException>(request.resources()));
    }
    processQueuedRequests();
}

// A log-in step that failed for a reason of the transport or an error status says why, once.
void VZSession::reportFailedStep(const VZResourceRequest& request)
{
    const unsigned status = request.httpResponseCode();
    if (auto failure =
            vz::loginFailureFor(request.transportError(), static_cast<int>(status), vz::serverURLSetting()))
        vz::reportLoginFailure(*failure);
}

// ---- login

void VZSession::loginUserId(const std::string& userId, const std::optional<std::string>& password)
{
    if (!m_createdDeviceSession)
    {
        if (!m_postDeviceInvocation)
            m_postDeviceInvocation = [this, userId, password] { loginUserId(userId, password); };
        establishDeviceSession();
        return;
    }
    if (m_sessionChangeInProgress)
        return;
    m_sessionChangeInProgress = true;
    // The password stays here: the bootstrap logs in by user id.
    const VZDelegate ok(this, &VZSession::bootstrapSuccess);
    const VZDelegate failed(this, &VZSession::bootstrapFailure);
    if (m_bootstrap)
        m_bootstrap(false, userId, ok, failed);
    else
        VadoZidor::subsystems().services->sessionBootstrap(false, userId, ok, failed);
}

void VZSession::loginNewUser()
{
    if (!m_createdDeviceSession)
    {
        if (!m_postDeviceInvocation)
            m_postDeviceInvocation = [this] { loginNewUser(); };
        establishDeviceSession();
        return;
    }
    if (m_sessionChangeInProgress)
        return;
    m_sessionChangeInProgress = true;
    const VZDelegate ok(this, &VZSession::bootstrapSuccess);
    const VZDelegate failed(this, &VZSession::bootstrapFailure);
    if (m_bootstrap)
        m_bootstrap(true, std::nullopt, ok, failed);
    else
        VadoZidor::subsystems().services->sessionBootstrap(true, std::nullopt, ok, failed);
}

void VZSession::bootstrapSuccess(Ref<VZSessionBootstrapResult> result)
{
    establishUserSessionForId(result ? result->userId : std::nullopt, std::nullopt);
}

void VZSession::bootstrapFailure(Ref<VZSessionBootstrapResult> result)
{
    Ref<VZSession> keep(this);
    const long code = result ? result->transportErrorCode : 0;
    Ref<VZServerException> e;
    if (code == -1202 || code == -1201 || code == -1200)
        e = VZServerException::sslFailureException();
    if (result && (result->transportError || result->httpStatus >= 400))
        if (auto failure = vz::loginFailureFor(result->transportError, result->httpStatus,
                                               vz::serverURLSetting(), result->replyBody))
            vz::reportLoginFailure(*failure);
    m_sessionChangeInProgress = false;
    failWithException(e);
    // Nothing else would wake the requests that waited for this login: those that need a user
    // session fail now, the others go through the gate.
    std::vector<Ref<VZXPRequest>> waiting = std::move(m_queuedRequests);
    m_queuedRequests.clear();
    for (const Ref<VZXPRequest>& r : waiting)
    {
        if (r->requiresUserSession())
            r->forceFailure(0);
        else
            m_queuedRequests.push_back(r);
    }
    processQueuedRequests();
}

// ---- user session

void VZSession::establishUserSessionForId(const std::optional<std::string>& userId,
                                          const std::optional<std::string>& password)
{
    VZSettings* settings = VZSettings::Instance();
    platform::Dictionary body{{"platform", std::string("iOS")},
                              {"of-version", std::string(apiVersion)},
                              {"app-version", settings ? settings->clientBundleVersion() : std::string()}};
    // A bootstrap that named no user sends no "user_id": the server refuses the session and the
    // observers hear of that failure.
    if (userId)
        body.set("user_id", *userId);
    if (password)
        body.set("password", *password);
    Ref<VZResourceRequest> r =
        VZResourceRequest::resourceRequest(VZXPRequest::postRequestWithPath("/xp/sessions", body));
    r->setRetryIfNotLoggedIn(false);
    r->setRequiresUserSession(false);
    r->setRequiresDeviceSession(true);
    r->onRespondTarget(this, &VZSession::userSessionResponse);
    m_sessionChangeInProgress = false;
    startSessionChange(r);
}

void VZSession::userSessionResponse(VZResourceRequest& request)
{
    Ref<VZSession> keep(this);
    m_changeAnswered = true;
    m_sessionChangeInProgress = false;
    if (isSuccess(request.httpResponseCode()))
    {
        m_createdUserSession = true;
        Ref<VZUser> previous = m_currentUser;
        m_currentUser = VadoZidor::localUser();
        Ref<VZUser> user = m_currentUser;
        tellObservers(VZSessionObserver::Selector::didLoginUser,
                      [&](VZSessionObserver& o) { o.sessionDidLoginUser(*this, user, previous); });
    }
    else
    {
        m_createdUserSession = false;
        reportFailedStep(request);
        failWithException(platform::ref_cast<VZServerException>(request.resources()));
    }
    processQueuedRequests();
}

// ---- logout

void VZSession::logoutUser()
{
    if (m_sessionChangeInProgress)
        return;
    Ref<VZResourceRequest> r =
        VZResourceRequest::resourceRequest(VZXPRequest::deleteRequestWithPath("/xp/sessions"));
    r->setRetryIfNotLoggedIn(false);
    r->setRequiresDeviceSession(true);
    r->setRequiresUserSession(true);
    r->onRespondTarget(this, &VZSession::logoutResponse);
    startSessionChange(r);
}

void VZSession::logoutResponse(VZResourceRequest& request)
{
    Ref<VZSession> keep(this);
    m_changeAnswered = true;
    m_sessionChangeInProgress = false;
    m_createdUserSession = false;
    if (!isSuccess(request.httpResponseCode()))
    {
        m_createdDeviceSession = false;
        auto& storage = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
        for (const Ref<platform::HTTPCookie>& c : storage.cookies())
            if (c->name() == kSessionCookieName)
                storage.deleteCookie(c);
        std::vector<Ref<platform::HTTPCookie>> kept;
        for (const Ref<platform::HTTPCookie>& c : NLHTTPRequest::sessionCookies())
            if (c->name() != kSessionCookieName)
                kept.push_back(c);
        NLHTTPRequest::setSessionCookies(std::move(kept));
    }
    Ref<VZUser> previous = std::move(m_currentUser);
    m_currentUser = {};
    tellObservers(VZSessionObserver::Selector::didLogoutUser,
                  [&](VZSessionObserver& o) { o.sessionDidLogoutUser(*this, previous); });
    processQueuedRequests();
}

// ---- observers and the queue

void VZSession::failWithException(const Ref<VZServerException>& e)
{
    tellObservers(VZSessionObserver::Selector::failureWithException,
                  [&](VZSessionObserver& o) { o.sessionFailureWithException(*this, e); });
}

void VZSession::processQueuedRequests()
{
    if (m_sessionChangeInProgress)
        return;
    Ref<VZSession> keep(this);
    // Only what was queued before this pass: a request that starts a new change waits in the new queue.
    std::vector<Ref<VZXPRequest>> pass = std::move(m_queuedRequests);
    m_queuedRequests.clear();
    for (const Ref<VZXPRequest>& r : pass)
        performRequest(r);
}

// ---- the facade as observer

void VZFacadeSessionObserver::sessionDidLoginUser(VZSession&, const Ref<VZUser>& user,
                                                  const Ref<VZUser>& previousUser)
{
    m_facade.sessionDidLoginUser(user, previousUser);
}

void VZFacadeSessionObserver::sessionDidLogoutUser(VZSession&, const Ref<VZUser>& user)
{
    m_facade.sessionDidLogoutUser(user);
}

void VZFacadeSessionObserver::sessionFailureWithException(VZSession&, const Ref<VZServerException>& e)
{
    m_facade.sessionFailureWithException(e && e->isSslFailureException());
}
