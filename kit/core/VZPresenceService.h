#pragma once
// Presence: while the player is logged in, one STOMP connection to the presence server, on a
// thread of its own. The server pushes kit XML (a user came online), which becomes discovery
// notifications and background notices on the main thread. When the server allows it, the same
// connection carries the kit's signed requests that have no "Content-Type" (GET, PUT, DELETE): the
// HTTP pipe. A piped request that gets no reply in its time-out (or whose connection ends) fails
// through its delegate, so no loader waits for ever.
//
// What presence needs of the rest of the kit (provider, settings, the queue request, notices and
// the resource parser) is reached through VZPresenceKit.

#include "kit/core/VZStompClient.h"
#include "kit/core/VZUser.h"
#include "kit/netlib/oauth/OAuthConnection.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The resource that names the client's own queue on the presence server ("presence_queue").
class VZPresenceQueue : public platform::Object
{
public:
    explicit VZPresenceQueue(std::string name = {}) : m_name(std::move(name)) {}
    [[nodiscard]] const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] static const char* getResourceName() { return "presence_queue"; }

private:
    std::string m_name;
};

// A piped reply: a plain HTTP response whose status came in the "X-HTTP-STATUS" header.
class VZPresenceHTTPResponse : public platform::HTTPURLResponse
{
public:
    explicit VZPresenceHTTPResponse(int secretSauceStatusCode)
        : platform::HTTPURLResponse({}, 0, {}, -1), m_secretSauceStatusCode(secretSauceStatusCode)
    {
    }
    [[nodiscard]] int statusCode() const override { return m_secretSauceStatusCode; }

private:
    int m_secretSauceStatusCode;
};

// Pushed messages may hold these resources (the kit's XML reply shape, root "resources").
// VZUser for "user" (id, name, online) and VZPresenceQueue for "presence_queue" (name).
[[nodiscard]] std::vector<platform::Ref<platform::Object>> presenceResourcesFromXml(const std::string& xml);

class VZPresenceKit
{
public:
    virtual ~VZPresenceKit() = default;
    [[nodiscard]] virtual bool isAuthenticated() = 0;
    [[nodiscard]] virtual std::string accessToken() = 0;
    [[nodiscard]] virtual std::string localUserId() = 0;
    // The kit setting "presence-host".
    [[nodiscard]] virtual std::string presenceHost() = 0;
    [[nodiscard]] virtual std::uint32_t presencePort() { return VZStompClient::kDefaultPort; }
    // POST of "presence/queue.xml", silent, no notice; one of the two runs on the main thread.
    virtual void
    requestPresenceQueue(std::function<void(const std::vector<platform::Ref<platform::Object>>&)> success,
                         std::function<void()> failure) = 0;
    // Background notice with status success (category, type as the notices define them).
    virtual void showBackgroundNotice(const std::string& text, int category, int type) = 0;
    [[nodiscard]] virtual std::vector<platform::Ref<platform::Object>>
    resourcesFromXml(const std::string& xml)
    {
        return presenceResourcesFromXml(xml);
    }
};

inline constexpr const char* VZPollerNotificationKeyResources = "VZPollerNotificationKeyResources";
inline constexpr const char* VZUserDiscoveredNotification = "user_discovered";

class VZPresenceService : public platform::Object, public VZStompClientDelegate
{
public:
    static constexpr int kMaxConnectAttempts = 32;
    static constexpr double kReconnectDelay = 15.0;
    static constexpr double kRetryWhileEndingDelay = 5.0;

    static void initializeService(std::shared_ptr<VZPresenceKit> kit);
    static void shutdownService();
    [[nodiscard]] static platform::Ref<VZPresenceService> sharedInstance();
    [[nodiscard]] static bool isHttpPipeEnabled();

    explicit VZPresenceService(std::shared_ptr<VZPresenceKit> kit);
    ~VZPresenceService() override;

    void connect();
    void disconnect();
    [[nodiscard]] bool isActive() const { return m_isPresenceActive; }

    // Files the request under a new id (on the calling thread's next run-loop turn) and sends it
    // from the presence thread.
    void wrapUrlConnection(const platform::Ref<platform::URLConnection>& connection,
                           const platform::Ref<platform::URLRequest>& request,
                           platform::URLConnectionDelegate* delegate,
                           platform::Ref<platform::Object> delegateOwner);

    void setPresenceQueue(std::string queue);
    [[nodiscard]] std::string presenceQueue() const;
    void setPipeHttpOverPresence(bool pipe) { m_pipeHttpOverPresence = pipe; }
    [[nodiscard]] bool pipeHttpOverPresence() const { return m_pipeHttpOverPresence; }
    [[nodiscard]] bool httpPipeAvailable() const { return m_httpPipeAvailable; }
    [[nodiscard]] int retriesAttempted() const { return m_retriesAttempted; }
    [[nodiscard]] std::size_t pendingHttpRequestCount() const;
    [[nodiscard]] bool hasPresenceThread() const;

    // Main thread: announces one pushed resource.
    void postInMainThread(const platform::Ref<platform::Object>& resource);
    // The text form of a request body for the pipe.
    [[nodiscard]] static std::string stringFromStreamData(const platform::Data& body);

    // VZStompClientDelegate (presence thread)
    void stompClientMessageReceived(VZStompClient& client, const std::string& body,
                                    const VZStompHeaders& headers) override;
    void stompClientDidConnect(VZStompClient& client) override;
    void stompClientDidDisconnect(VZStompClient& client) override;
    void serverDidSendError(VZStompClient& client, const std::string& message,
                            const std::string& detail) override;

private:
    struct PendingRequest
    {
        platform::Ref<platform::URLConnection> connection;
        platform::Ref<platform::URLRequest> request;
        platform::URLConnectionDelegate* delegate = nullptr;
        platform::Ref<platform::Object> delegateOwner;
        platform::Ref<platform::Timer> timer;
    };

    void requestNewPresenceQueue();
    void onPresenceQueueLoaded(const std::vector<platform::Ref<platform::Object>>& resources);
    void presenceMain();
    void reconnect();
    void fileHttpRequest(const platform::Ref<platform::URLConnection>& connection,
                         const platform::Ref<platform::URLRequest>& request,
                         platform::URLConnectionDelegate* delegate,
                         const platform::Ref<platform::Object>& delegateOwner);
    void sendHttpRequest(const std::string& requestId);
    void failPendingRequest(const std::string& requestId, long urlErrorCode);
    void failAllPendingRequests();

    std::shared_ptr<VZPresenceKit> m_kit;
    mutable std::mutex m_mutex; // guards the queue name, the thread, the client and the requests
    std::string m_presenceQueue;
    platform::Ref<platform::Thread> m_presenceThread;
    platform::RunLoopHandle m_presenceLoop;
    platform::Ref<VZStompClient> m_stompClient;
    std::map<std::string, PendingRequest> m_httpRequests;
    std::atomic<bool> m_pipeHttpOverPresence{false};
    std::atomic<bool> m_httpPipeAvailable{false};
    std::atomic<bool> m_isPresenceActive{false};
    std::atomic<int> m_retriesAttempted{0};
};
