#pragma once
// A STOMP 1.0 client over one VZStreamSocket secured with TLS (the peer's chain and host name are
// verified: the passcode is the player's access token). It writes frames, reads the connection one
// NUL-terminated frame at a time (at most maxFrameBytes() each; a longer frame closes the
// connection), splits each frame into command, headers and body, and hands CONNECTED, MESSAGE,
// RECEIPT and ERROR to its delegate. Every callback runs on the thread that made the client.
//
// STOMP 1.0 has no escaping: a header name or value holding CR, LF or NUL (or a name holding ":")
// would forge other headers, so such a frame is refused and nothing is sent. A NUL inside a body
// ends the frame on the wire; bodies are text.

#include "kit/core/VZStreamSocket.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Headers to send, in the order given.
using VZStompHeaderList = std::vector<std::pair<std::string, std::string>>;
// Headers received: a repeated name keeps its last value.
using VZStompHeaders = std::map<std::string, std::string>;

class VZStompClient;

class VZStompClientDelegate
{
public:
    virtual ~VZStompClientDelegate() = default;
    virtual void stompClientMessageReceived(VZStompClient& client, const std::string& body,
                                            const VZStompHeaders& headers) = 0;
    virtual void stompClientDidConnect(VZStompClient&) {}
    virtual void stompClientDidDisconnect(VZStompClient&) {}
    virtual void serverDidSendReceipt(VZStompClient&, const std::string& receiptId) {}
    virtual void serverDidSendError(VZStompClient&, const std::string& message, const std::string& detail) {}
};

struct VZStompFrame
{
    std::string command;
    VZStompHeaders headers;
    std::string body;
};

class VZStompClient : public platform::Object, public VZStreamSocketDelegate
{
public:
    static constexpr std::uint32_t kDefaultPort = 61613;
    static constexpr long kWriteTag = 123;
    static constexpr double kWriteTimeout = 5.0;

    // Connects at once (no connect time-out); an immediate failure is logged and the client is
    // still made. With autoconnect, CONNECT goes out as soon as TLS is up.
    VZStompClient(std::string host, std::uint32_t port, std::string login, std::string passcode,
                  VZStompClientDelegate* delegate, bool autoconnect = false);
    // "localhost", 61613, no login, passcode or delegate; not connected.
    VZStompClient();
    ~VZStompClient() override;

    void retrySocket();

    void connect();
    bool subscribeToDestination(const std::string& destination, const VZStompHeaderList& headers);
    // ackMode 1: "client"; anything else: "auto".
    bool subscribeToDestination(const std::string& destination, int ackMode);
    bool subscribeToDestination(const std::string& destination);
    bool unsubscribeFromDestination(const std::string& destination);
    bool ack(const std::string& messageId);
    bool begin(const std::string& transaction);
    bool commit(const std::string& transaction);
    bool abort(const std::string& transaction);
    bool sendMessage(const std::string& message, const std::string& destination);
    bool pingMcp();
    bool pipeHttpRequest(const std::string& requestId, const std::string& method,
                         const std::string& contentType, const std::string& url, const std::string& body);
    bool sendFrame(const std::string& command);
    // False (and nothing sent) when the command or a header cannot be written safely.
    bool sendFrame(const std::string& command, const VZStompHeaderList* headers, const std::string* body);

    // Closes the socket at once; no DISCONNECT frame is sent.
    void disconnect();
    void readFrame();
    void receiveFrame(const std::string& command, const VZStompHeaders& headers, const std::string& body);

    // The frame's wire text, or nothing when a header name or value holds CR, LF or NUL (a name
    // also ":"), or the command is empty or holds such a byte.
    [[nodiscard]] static std::optional<std::string>
    frameText(const std::string& command, const VZStompHeaderList* headers, const std::string* body);
    // One received frame (its bytes up to and including the NUL); nothing when the bytes are not
    // UTF-8.
    [[nodiscard]] static std::optional<VZStompFrame> parseFrame(std::string_view bytes);

    // The largest frame read (NUL included); 1 MiB unless set. Applies to reads queued later.
    static void setMaxFrameBytes(long bytes);
    [[nodiscard]] static long maxFrameBytes();

    [[nodiscard]] VZStompClientDelegate* delegate() const { return m_delegate; }
    void setDelegate(VZStompClientDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] const platform::Ref<VZStreamSocket>& socket() const { return m_socket; }
    // The client holds the new socket (as given: it becomes the client's socket, not its delegate);
    // the old one no longer calls back into the client.
    void setSocket(platform::Ref<VZStreamSocket> socket);
    [[nodiscard]] const std::string& host() const { return m_host; }
    void setHost(std::string host) { m_host = std::move(host); }
    [[nodiscard]] std::uint32_t port() const { return m_port; }
    void setPort(std::uint32_t port) { m_port = port; }
    [[nodiscard]] const std::string& login() const { return m_login; }
    void setLogin(std::string login) { m_login = std::move(login); }
    [[nodiscard]] const std::string& passcode() const { return m_passcode; }
    void setPasscode(std::string passcode) { m_passcode = std::move(passcode); }
    [[nodiscard]] const std::string& sessionId() const { return m_sessionId; }
    void setSessionId(std::string sessionId) { m_sessionId = std::move(sessionId); }
    [[nodiscard]] bool doAutoconnect() const { return m_doAutoconnect; }

private:
    void onSocketDidConnectToHost(VZStreamSocket&, const std::string& host, std::uint16_t port) override;
    void onSocketDidSecure(VZStreamSocket&, bool secured) override;
    void onSocketDidReadData(VZStreamSocket&, const platform::Data& data, long tag) override;
    void onSocketDidDisconnect(VZStreamSocket&) override;

    VZStompClientDelegate* m_delegate = nullptr;
    platform::Ref<VZStreamSocket> m_socket;
    std::string m_host;
    std::uint32_t m_port = kDefaultPort;
    std::string m_login;
    std::string m_passcode;
    std::string m_sessionId;
    bool m_doAutoconnect = false;
};
