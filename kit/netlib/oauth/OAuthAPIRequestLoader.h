#pragma once
// One signed service call: it signs its request when its connection opens, collects the reply,
// takes OAuth tokens out of token replies and reports through two VZDelegate callbacks with the
// loader as parameter. Asynchronous loads run on the load thread (the kit's HTTP thread).

#include "kit/kernel/VZDelegate.h"
#include "kit/netlib/oauth/OAuthConnection.h"
#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "kit/netlib/oauth/OAuthURLRequest.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URLConnection.h"

#include <atomic>
#include <optional>
#include <string>

inline constexpr const char* OAuthNotificationRequestTokenReceived = "OAuthNotificationRequestTokenReceived";
inline constexpr const char* OAuthNotificationAccessTokenReceived = "OAuthNotificationAccessTokenReceived";
inline constexpr const char* OAuthNotificationAccessTokenRefreshed = "OAuthNotificationAccessTokenRefreshed";
inline constexpr const char* OAuthNotificationErrorHasOccurred = "OAuthNotificationErrorHasOccurred";

namespace oauth
{
// The thread asynchronous loads run on: the kit installs its HTTP thread at start-up (tests their
// own thread). Without one, loads run on the run loop of the thread that starts them.
void setLoadThread(platform::Ref<platform::Thread> thread);
[[nodiscard]] platform::Ref<platform::Thread> loadThread();
} // namespace oauth

class OAuthAPIRequestLoader : public platform::Object, public platform::URLConnectionDelegate
{
public:
    OAuthAPIRequestLoader() = default;
    ~OAuthAPIRequestLoader() override;

    bool initWithRequest(platform::Ref<OAuthURLRequest> request);
    // A request on the URL with no parameters of its own.
    bool initWithURL(platform::Ref<platform::URL> url);

    // YES: sends and waits on the calling thread, runs the OAuth reply check and invokes no
    // callback; answers whether a 2xx reply arrived (error() holds a transport failure). NO: starts
    // the load on the load thread and answers true.
    bool loadSynchronously(bool synchronously);

    // The signed platform request for the loader's request and credentials, without sending.
    platform::Ref<platform::URLRequest> getConfiguredRequest();

    // From any thread: no callback is issued after this returns. The connection itself is
    // cancelled on the loader's own thread.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled.load(); }

    VZDelegate& getOnSuccess() { return m_onSuccess; }
    VZDelegate& getOnFailure() { return m_onFailure; }
    void setOnSuccess(const VZDelegate& d) { m_onSuccess = d; }
    void setOnFailure(const VZDelegate& d) { m_onFailure = d; }

    // The reply as text, decoded once in the character set the response names (UTF-8 otherwise).
    const std::string& responseString();
    // Made on first use.
    const platform::Ref<OAuthURLResponse>& oauthResponse();
    [[nodiscard]] const platform::Data& data() const { return m_data; }
    void forceSetData(platform::Data d)
    {
        m_data = std::move(d);
        m_responseString.reset();
    }
    [[nodiscard]] const std::optional<platform::Error>& error() const { return m_error; }
    [[nodiscard]] const platform::Ref<OAuthCredentialConcreteStore>& credentials() const
    {
        return m_credentials;
    }
    void setCredentials(platform::Ref<OAuthCredentialConcreteStore> c) { m_credentials = std::move(c); }
    [[nodiscard]] const platform::Ref<OAuthURLRequest>& oauthRequest() const { return m_oauthRequest; }
    void setOauthRequest(platform::Ref<OAuthURLRequest> r) { m_oauthRequest = std::move(r); }

    // URL connection callbacks.
    void didReceiveResponse(platform::URLConnection& connection,
                            const platform::Ref<platform::URLResponse>& response) override;
    void didReceiveData(platform::URLConnection& connection, const platform::Data& data) override;
    // The largest reply kept; a longer one fails the load.
    static constexpr std::size_t kMaxResponseBytes = 16 * 1024 * 1024;
    void didFinishLoading(platform::URLConnection& connection) override;
    void didFailWithError(platform::URLConnection& connection, const platform::Error& error) override;
    // The loader holds no transport credentials: the challenge is cancelled, which fails the load.
    void didReceiveAuthenticationChallenge(platform::URLConnection& connection,
                                           platform::URLAuthenticationChallenge& challenge) override;

    // A start or cancel queued for the loader's own thread that its loop dropped unrun: the loader
    // cancels itself where it is.
    void releaseUnrun();

private:
    void reset();
    // Queues method for the loader's own thread (see releaseUnrun).
    void performOnOwnThread(void (OAuthAPIRequestLoader::*method)());
    void loadAsynch();
    void fail(const platform::Error& error);
    void deliver(const VZDelegate& callback);
    void cancelOnOwnThread();
    void _interrogateResponseForOAuthData();

    platform::Ref<OAuthCredentialConcreteStore> m_credentials;
    platform::Ref<OAuthURLRequest> m_oauthRequest;
    platform::Ref<OAuthURLResponse> m_oauthResponse;
    platform::Ref<OAuthConnection> m_activeConnection;
    platform::Data m_data;
    std::optional<std::string> m_responseString;
    std::optional<platform::Error> m_error;
    VZDelegate m_onSuccess;
    VZDelegate m_onFailure;
    std::atomic<bool> m_cancelled{false};
    // The thread the asynchronous load runs on, from its start.
    platform::Ref<platform::Thread> m_thread;
    // Its run loop, by handle: the thread that started a load without a load thread may end first.
    platform::RunLoopHandle m_runLoop;
    // A reply past kMaxResponseBytes was refused: nothing more of this load is read or delivered.
    bool m_replyRefused = false;
};
