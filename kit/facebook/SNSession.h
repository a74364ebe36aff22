#pragma once
// The social-network client's session: the application's credentials, the logged-in user and the
// pacing of REST requests (at most three start within any two-second burst; the rest wait in a
// queue flushed by a one-shot timer). The uid and expiry live in the user defaults; the session key
// and session secret live in the keychain.

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SNSession;
class SNRequest;

class SNSessionDelegate
{
public:
    virtual ~SNSessionDelegate() = default;
    virtual void sessionDidLogin(SNSession& session, std::uint64_t uid) = 0;
    virtual void sessionDidNotLogin(SNSession& /*session*/) {}
    virtual void sessionWillLogout(SNSession& /*session*/, std::uint64_t /*uid*/) {}
    virtual void sessionDidLogout(SNSession& /*session*/) {}
};

// Where the network's servers are. Hosts are configuration; the paths are the network's own.
struct SNEndpoints
{
    std::string apiBase = "http://api.snclient.invalid";        // REST endpoint, plain HTTP
    std::string apiSecureBase = "https://api.snclient.invalid"; // REST endpoint, HTTPS
    std::string videoSecureBase = "https://api-video.snclient.invalid";
    std::string webBase = "https://www.snclient.invalid"; // login, permission, feed pages, tables
    // Cookie domains the logout clears and hosts whose pages may finish a dialog.
    std::vector<std::string> networkDomains = {"snclient.invalid"};
    // The error domain of network error replies (the API host name).
    std::string errorDomain = "api.snclient.invalid";
};

class SNSession : public platform::Object
{
public:
    static constexpr double kBurstWindow = 2.0;
    static constexpr int kMaxBurstRequests = 3;

    static void setEndpoints(SNEndpoints endpoints);
    [[nodiscard]] static const SNEndpoints& endpoints();

    [[nodiscard]] static SNSession* session();
    static void setSession(SNSession* session);
    static platform::Ref<SNSession> sessionForApplication(const std::string& key, const std::string& secret,
                                                          SNSessionDelegate* delegate);
    static platform::Ref<SNSession> sessionForApplicationWithProxy(const std::string& key,
                                                                   const std::string& getSessionProxy,
                                                                   SNSessionDelegate* delegate);

    SNSession(std::optional<std::string> key, std::optional<std::string> secret,
              std::optional<std::string> getSessionProxy);
    ~SNSession() override;

    [[nodiscard]] const std::string& apiKey() const { return m_apiKey; }
    [[nodiscard]] const std::optional<std::string>& apiSecret() const { return m_apiSecret; }
    [[nodiscard]] const std::optional<std::string>& getSessionProxy() const { return m_getSessionProxy; }
    [[nodiscard]] std::uint64_t uid() const { return m_uid; }
    [[nodiscard]] const std::optional<std::string>& sessionKey() const { return m_sessionKey; }
    [[nodiscard]] const std::optional<std::string>& sessionSecret() const { return m_sessionSecret; }
    // Seconds since 1970; empty when the session does not expire.
    [[nodiscard]] const std::optional<double>& expirationDate() const { return m_expirationDate; }
    // Not retained; callers add and remove themselves.
    [[nodiscard]] std::vector<SNSessionDelegate*>& delegates() { return m_delegates; }
    [[nodiscard]] static std::string apiURL();
    [[nodiscard]] static std::string apiSecureURL();
    [[nodiscard]] bool isConnected() const { return m_sessionKey.has_value(); }

    void begin(std::uint64_t uid, const std::optional<std::string>& sessionKey,
               const std::optional<std::string>& sessionSecret, std::optional<double> expires);
    bool resume();
    void cancelLogin();
    void logout();

    // Starts the request now or queues it behind the burst window.
    void send(SNRequest* request);

    [[nodiscard]] std::size_t queuedRequestCount() const { return m_requestQueue.size(); }
    [[nodiscard]] int requestBurstCount() const { return m_requestBurstCount; }

private:
    bool performRequest(SNRequest* request, bool enqueue);
    void startFlushTimer();
    void flushRequestQueue();
    void save();
    void unsave();
    void deleteCookies();

    std::vector<SNSessionDelegate*> m_delegates;
    std::string m_apiKey;
    std::optional<std::string> m_apiSecret;
    std::optional<std::string> m_getSessionProxy;
    std::uint64_t m_uid = 0;
    std::optional<std::string> m_sessionKey;
    std::optional<std::string> m_sessionSecret;
    std::optional<double> m_expirationDate;
    std::vector<platform::Ref<SNRequest>> m_requestQueue;
    std::optional<double> m_lastRequestTime; // process clock
    int m_requestBurstCount = 0;
    platform::Ref<platform::Timer> m_requestTimer;
};
