#pragma once
// The kit's one session with the JSON (XP) API. Every XP request passes its gate: it is signed with
// the product key and secret, a device session ("POST" "/xp/devices") is made first when the request
// needs one, and while a session change is under way requests wait in the queue. A login runs the
// kit's bootstrap and then makes the user session ("POST" "/xp/sessions"); a logout ends it
// ("DELETE" "/xp/sessions"). Observers hear of logins, logouts and failures.
//
// Main thread only: requests are executed there, the HTTP client answers there and the bootstrap's
// callbacks are aimed there. No lock is taken.

#include "kit/core/VZServerException.h"
#include "kit/core/VZUser.h"
#include "kit/core/VZXPRequest.h"
#include "kit/kernel/VZDelegate.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VZSession;
class VadoZidor;

// What the kit's bootstrap hands back to the session: the logged-in user's id on success, the
// failed load's transport error code on failure.
class VZSessionBootstrapResult : public platform::Object
{
public:
    std::optional<std::string> userId;
    long transportErrorCode = 0;
    // The failed load's error itself, when there was one.
    std::optional<platform::Error> transportError;
    // The HTTP status and reply of a bootstrap the service refused (0 and "" otherwise).
    int httpStatus = 0;
    std::string replyBody;
};

// All optional: a message is sent only when respondsToSelector answers true.
class VZSessionObserver
{
public:
    enum class Selector
    {
        didLoginUser,
        didLogoutUser,
        failureWithException,
    };
    virtual ~VZSessionObserver() = default;
    [[nodiscard]] virtual bool respondsToSelector(Selector) const { return false; }
    virtual void sessionDidLoginUser(VZSession&, const platform::Ref<VZUser>& /*user*/,
                                     const platform::Ref<VZUser>& /*previousUser*/)
    {
    }
    virtual void sessionDidLogoutUser(VZSession&, const platform::Ref<VZUser>& /*user*/) {}
    virtual void sessionFailureWithException(VZSession&, const platform::Ref<VZServerException>& /*e*/) {}
};

class VZSession : public platform::Object, public VZCallbackable
{
public:
    static constexpr const char* apiVersion = "1.1";
    static constexpr const char* kSessionCookieName = "_of_session";

    // Starts the kit's bootstrap for a new account (no user id) or for the user id; answers one of
    // the two delegates with a VZSessionBootstrapResult on the main thread.
    using Bootstrap = std::function<void(bool newAccount, const std::optional<std::string>& userId,
                                         const VZDelegate& onSucceeded, const VZDelegate& onFailed)>;

    // bootstrap: none reaches the facade's subsystems (vz::KitServices::sessionBootstrap).
    VZSession(std::string productKey, std::string secret, Bootstrap bootstrap = {});
    ~VZSession() override;
    [[nodiscard]] static platform::Ref<VZSession>
    sessionWithProductKey(const std::string& key, const std::string& secret, Bootstrap bootstrap = {});

    bool canReceiveCallbacksNow() override { return true; }

    // The gate of every XP request.
    void performRequest(const platform::Ref<VZXPRequest>& request);
    void loginUserId(const std::string& userId, const std::optional<std::string>& password);
    void loginNewUser();
    void logoutUser();

    template <class T> void addObserver(const platform::Ref<T>& observer) { add(m_observers, observer); }
    template <class T> void addPriorityObserver(const platform::Ref<T>& observer)
    {
        add(m_priorityObservers, observer);
    }
    void removeObserver(const platform::Object* observer);
    // Each observer's object, priority observers first.
    void forEachObserver(const std::function<void(const platform::Object*)>& fn) const
    {
        for (const auto* set : {&m_priorityObservers, &m_observers})
            for (const Observer& o : *set)
                fn(o.holder.get());
    }

    [[nodiscard]] const platform::Ref<VZUser>& currentUser() const { return m_currentUser; }
    [[nodiscard]] bool sessionChangeAllowed() const { return !m_sessionChangeInProgress; }
    [[nodiscard]] const std::string& key() const { return m_key; }
    [[nodiscard]] const std::string& secret() const { return m_secret; }
    [[nodiscard]] const std::vector<platform::Ref<VZXPRequest>>& queuedRequests() const
    {
        return m_queuedRequests;
    }
    [[nodiscard]] bool hasPostDeviceInvocation() const { return static_cast<bool>(m_postDeviceInvocation); }
    [[nodiscard]] bool createdDeviceSession() const { return m_createdDeviceSession; }
    [[nodiscard]] bool createdUserSession() const { return m_createdUserSession; }

    // Reply handlers.
    void deviceSessionResponse(VZResourceRequest& request);
    void userSessionResponse(VZResourceRequest& request);
    void logoutResponse(VZResourceRequest& request);
    void bootstrapSuccess(platform::Ref<VZSessionBootstrapResult> result);
    void bootstrapFailure(platform::Ref<VZSessionBootstrapResult> result);

    void establishDeviceSession();
    void establishUserSessionForId(const std::optional<std::string>& userId,
                                   const std::optional<std::string>& password);
    void processQueuedRequests();
    void failWithException(const platform::Ref<VZServerException>& e);

private:
    static void reportFailedStep(const VZResourceRequest& request);
    struct Observer
    {
        platform::Ref<platform::Object> holder;
        VZSessionObserver* observer = nullptr;
    };
    template <class T> static void add(std::vector<Observer>& set, const platform::Ref<T>& o)
    {
        for (const Observer& existing : set)
            if (existing.holder.get() == o.get())
                return;
        set.push_back({platform::Ref<platform::Object>(o), o.get()});
    }
    template <class F> void tellObservers(VZSessionObserver::Selector selector, F&& tell);
    // Executes a session call and marks the session as changing, unless the call was already
    // answered inside execute (then the mark would outlive it).
    void startSessionChange(const platform::Ref<VZResourceRequest>& request);
    static bool isSuccess(unsigned status) { return status >= 200 && status < 300; }

    std::vector<Observer> m_priorityObservers, m_observers;
    std::string m_key, m_secret;
    Bootstrap m_bootstrap;
    std::function<void()> m_postDeviceInvocation;
    std::vector<platform::Ref<VZXPRequest>> m_queuedRequests;
    platform::Ref<VZUser> m_currentUser;
    bool m_sessionChangeInProgress = false;
    bool m_createdDeviceSession = false;
    bool m_createdUserSession = false;
    bool m_changeAnswered = false;
};

// Reports the session's logins, logouts and failures to the facade (its priority observer).
class VZFacadeSessionObserver : public platform::Object, public VZSessionObserver
{
public:
    explicit VZFacadeSessionObserver(VadoZidor& facade) : m_facade(facade) {}
    [[nodiscard]] bool respondsToSelector(Selector) const override { return true; }
    void sessionDidLoginUser(VZSession&, const platform::Ref<VZUser>& user,
                             const platform::Ref<VZUser>& previousUser) override;
    void sessionDidLogoutUser(VZSession&, const platform::Ref<VZUser>& user) override;
    void sessionFailureWithException(VZSession&, const platform::Ref<VZServerException>& e) override;
    [[nodiscard]] const VadoZidor* facade() const { return &m_facade; }

private:
    VadoZidor& m_facade;
};
