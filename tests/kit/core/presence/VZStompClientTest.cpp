/*
 * Tests the STOMP client in three layers: the text of frames written and parsed, the dispatch of
 * received frames to the delegate, and whole sessions over TLS with the loopback broker. The first
 * two call the client directly and need no connection. The broker tests turn the run loop until
 * the Recorder has noted a callback or the broker has logged a frame. The Recorder keeps its
 * events in order of arrival, so a test can compare a whole sequence at once.
 */
#include "kit/core/VZStompClient.h"

#include "tests/kit/core/presence/Broker.h"
#include "tests/kit/core/presence/ScriptedServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopWait.h"

#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using presencetest::Broker;

namespace
{

// Returns the text with every '@' turned into a NUL, since a NUL written into a literal would cut
// the string short. The text can therefore hold no real '@'.
std::string nul(std::string s)
{
    for (char& c : s)
        if (c == '@')
            c = '\0';
    return s;
}

// Notes each callback of the client and lets a test add its own action on connecting.
class Recorder : public VZStompClientDelegate
{
public:
    std::vector<std::string> events;
    std::vector<VZStompFrame> messages;
    // Starts as "unset" so that an empty session id seen at connect differs from no connect at
    // all.
    std::string sessionAtConnect = "unset";
    bool connected = false;
    bool disconnected = false;
    std::function<void(VZStompClient&)> onConnect;

    void stompClientMessageReceived(VZStompClient&, const std::string& body,
                                    const VZStompHeaders& headers) override
    {
        messages.push_back({"MESSAGE", headers, body});
        events.push_back("message");
    }
    void stompClientDidConnect(VZStompClient& c) override
    {
        sessionAtConnect = c.sessionId();
        connected = true;
        events.push_back("connected");
        // Runs inside the callback, so whatever a test sends here goes out as soon as the broker
        // has accepted the login.
        if (onConnect)
            onConnect(c);
    }
    void stompClientDidDisconnect(VZStompClient&) override
    {
        disconnected = true;
        events.push_back("disconnected");
    }
    void serverDidSendReceipt(VZStompClient&, const std::string& id) override
    {
        events.push_back("receipt " + id);
    }
    void serverDidSendError(VZStompClient&, const std::string& message, const std::string& detail) override
    {
        events.push_back("error " + message);
    }
};

} // namespace

TEST(VZStompFrames, WrittenFramesAreExactAndUnsafeHeadersAreRefused)
{
    const std::string body = "ping";
    VZStompHeaderList mcp = {{"destination", "mcp"}};
    // Command line, header lines, a blank line, then the body with a LF and the NUL after it.
    // Without a body that LF is missing too, as the BEGIN frame below shows.
    EXPECT_EQ(VZStompClient::frameText("SEND", &mcp, &body), nul("SEND\ndestination:mcp\n\nping\n@"));
    EXPECT_EQ(VZStompClient::frameText("BEGIN", nullptr, nullptr), nul("BEGIN\n\n@"));
    // A blank at the start of a value and a colon inside it are allowed, since a reader splits the
    // line at its first colon.
    VZStompHeaderList spaced = {{"a", " b:c"}};
    EXPECT_EQ(VZStompClient::frameText("X", &spaced, nullptr), nul("X\na: b:c\n\n@"));

    struct Case
    {
        const char* name;
        std::string command;
        VZStompHeaderList headers;
    };
    // Each of these would change how the frame is read. The first would come out as
    // "destination:q" with a line "ack:client" of its own, a header that the caller never set.
    const std::vector<Case> refused = {
        {"LF in a value forges a header", "SUBSCRIBE", {{"destination", "q\nack:client"}}},
        {"CR in a value", "SEND", {{"destination", "q\r"}}},
        {"NUL in a value ends the frame", "SEND", {{"destination", std::string("q\0x", 3)}}},
        {"colon in a name", "SEND", {{"dest:ination", "q"}}},
        {"LF in a name", "SEND", {{"a\nb", "q"}}},
        {"empty name", "SEND", {{"", "q"}}},
        {"LF in the command", "SEND\nX", {}},
        {"empty command", "", {}},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VZStompClient::frameText(c.command, &c.headers, nullptr).has_value());
    }
    // Nothing is queued for a refused frame.
    Recorder d;
    auto client = platform::make<VZStompClient>();
    client->setDelegate(&d);
    EXPECT_FALSE(client->ack("m\nreceipt:x"));
    EXPECT_FALSE(client->pipeHttpRequest("id", "GET", "text/plain", "https://a/\r\nX: y", ""));
    // Serves as a sign that nothing is queued: it is true after the two refused frames and turns
    // false once a valid ack waits to be sent. No connection is needed for that.
    EXPECT_TRUE(client->socket()->canSafelySetDelegate());
    EXPECT_TRUE(client->ack("m-1"));
    EXPECT_FALSE(client->socket()->canSafelySetDelegate());
}

TEST(VZStompFrames, ReceivedFramesSplitAsTheProtocolSays)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string command;
        VZStompHeaders headers;
        std::string body;
    };
    // The body keeps its closing NUL and each of its lines gets a LF, so "X@" becomes "X@" plus
    // LF. In "\n\nX" the first LF is skipped, the empty line after it is the command, and "X"
    // becomes a header with an empty value.
    const std::vector<Case> cases = {
        {"connected", nul("CONNECTED\nsession:s-1\n\n@"), "CONNECTED", {{"session", "s-1"}}, nul("@\n")},
        {"two colons, blank kept",
         nul("MESSAGE\nurl: http://a:80/\n\nX@"),
         "MESSAGE",
         {{"url", " http://a:80/"}},
         nul("X@\n")},
        {"leading LF from the previous frame",
         nul("\nRECEIPT\nreceipt-id:7\n\n@"),
         "RECEIPT",
         {{"receipt-id", "7"}},
         nul("@\n")},
        {"repeated header keeps the last",
         nul("ERROR\nmessage:a\nmessage:b\n\nline1\nline2@"),
         "ERROR",
         {{"message", "b"}},
         nul("line1\nline2@\n")},
        {"CR kept", nul("MESSAGE\nh:v\r\n\nb\r@"), "MESSAGE", {{"h", "v\r"}}, nul("b\r@\n")},
        {"headers to the end, no blank line", "X\na:b", "X", {{"a", "b"}}, ""},
        {"blank line is the last", "X\na:b\n", "X", {{"a", "b"}}, ""},
        {"blank line, then nothing", "X\n\n", "X", {}, "\n"},
        {"nothing at all", "", "", {}, ""},
        {"a lone LF", "\n", "", {}, ""},
        {"only the first leading LF is skipped", "\n\nX", "", {{"X", ""}}, ""},
        {"header without a colon", "X\nflag\n\nb", "X", {{"flag", ""}}, "b\n"},
        {"UTF-8 after ASCII",
         nul("MESSAGE\nname:Jos\xc3\xa9\n\n\xe2\x82\xac 5@"),
         "MESSAGE",
         {{"name", "Jos\xc3\xa9"}},
         nul("\xe2\x82\xac 5@\n")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto f = VZStompClient::parseFrame(c.bytes);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->command, c.command);
        EXPECT_EQ(f->headers, c.headers);
        EXPECT_EQ(f->body, c.body);
    }
    // Bytes that are not valid UTF-8 make the whole frame fail, even when its command and headers
    // are fine.
    EXPECT_FALSE(VZStompClient::parseFrame(nul("MESSAGE\n\n\xff\xfe@")).has_value());
    // Bad bytes after good multi-byte characters, and a sequence cut short by the frame's end.
    EXPECT_FALSE(VZStompClient::parseFrame(nul("MESSAGE\n\n\xc3\xa9\xff@")).has_value());
    // E2 82 are the first two of the three bytes of the euro sign, so the text ends in the middle
    // of a character.
    EXPECT_FALSE(VZStompClient::parseFrame("MESSAGE\n\n\xe2\x82").has_value());
}

// Hands frames straight to receiveFrame, so that no socket or parser takes part.
TEST(VZStompDispatch, CommandsReachTheDelegateExactlyAndOthersAreIgnored)
{
    Recorder d;
    auto client = platform::make<VZStompClient>();
    client->setDelegate(&d);
    client->receiveFrame("CONNECTED", {{"session", "abc"}}, "");
    EXPECT_EQ(d.sessionAtConnect, ""); // told first, stored after
    EXPECT_EQ(client->sessionId(), "abc");
    // Commands are compared with their case: this one leaves no event between "connected" and the
    // receipt in the list below.
    client->receiveFrame("message", {}, "x");
    client->receiveFrame("RECEIPT", {{"receipt-id", "r"}}, "");
    client->receiveFrame("ERROR", {{"message", "bad"}}, "detail");
    client->receiveFrame("MESSAGE", {}, "x");
    EXPECT_EQ(d.events, (std::vector<std::string>{"connected", "receipt r", "error bad", "message"}));
}

class VZStompBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Broker::require())
            return;
    }
    void TearDown() override
    {
        platform::net::setExtraCAFile("");
        // Back to 1 MiB. The cap is static, so a small one set by a test would also hold for the
        // clients of later tests.
        VZStompClient::setMaxFrameBytes(1024 * 1024);
    }
};

// Runs a full session: login, three ways to subscribe, and a request through the pipe with its
// reply.
TEST_F(VZStompBroker, ConnectsOverVerifiedTLSSubscribesAndPipesARequest)
{
    Broker broker;
    ASSERT_TRUE(broker.ok());
    // Subscribed before the client connects, so somebody is there when the request goes out from
    // the connect callback.
    ASSERT_TRUE(broker.startResponder("queue-u42"));
    platform::net::setExtraCAFile(broker.caFile());

    Recorder d;
    d.onConnect = [](VZStompClient& c)
    {
        // The three forms differ in the ack header that the broker logs: none given means "auto",
        // 1 means "client", and a list of headers is sent without any ack.
        c.subscribeToDestination("queue-auto");
        c.subscribeToDestination("queue-client", 1);
        c.subscribeToDestination("queue-u42",
                                 VZStompHeaderList{{"auto-delete", "true"}, {"exclusive", "true"}});
        c.pipeHttpRequest("req-1", "GET", "application/x-www-form-urlencoded", "https://api.test/users/401",
                          "");
    };
    auto client =
        platform::make<VZStompClient>("localhost", broker.tlsPort(), "u42", "access-token-1", &d, true);
    // Also ends on a disconnect, so a failed login shows at once and not only after 20 s.
    ASSERT_TRUE(bdtest::runUntil([&] { return !d.messages.empty() || d.disconnected; }, 20));
    ASSERT_EQ(d.messages.size(), 1u);
    // The delegate is told before the id is stored, so it saw an empty one, while the client has
    // it by now.
    EXPECT_EQ(d.sessionAtConnect, "");
    EXPECT_EQ(client->sessionId().rfind("session-", 0), 0u);
    const VZStompFrame& reply = d.messages[0];
    EXPECT_EQ(reply.headers.at("X-HTTP-REQUEST"), "req-1");
    EXPECT_EQ(reply.headers.at("X-HTTP-STATUS"), "401");
    // The sent body travels with its closing LF (which the responder echoes); the received body
    // keeps the NUL and gains a LF.
    EXPECT_EQ(reply.body, nul("GET https://api.test/users/401 \n@\n"));

    EXPECT_TRUE(broker.logHas(
        {"\"tls\": true", "\"CONNECT\"", "\"login\": \"u42\"", "\"passcode\": \"access-token-1\""}));
    EXPECT_TRUE(broker.logHas({"\"SUBSCRIBE\"", "\"auto-delete\": \"true\"", "\"exclusive\": \"true\"",
                               "\"destination\": \"queue-u42\""}));
    EXPECT_FALSE(broker.logHas({"\"SUBSCRIBE\"", "queue-u42", "\"ack\""}));
    EXPECT_TRUE(broker.logHas({"\"SUBSCRIBE\"", "\"ack\": \"auto\"", "queue-auto"}));
    EXPECT_TRUE(broker.logHas({"\"SUBSCRIBE\"", "\"ack\": \"client\"", "queue-client"}));
    EXPECT_TRUE(broker.logHas({"\"SEND\"", "\"X-HTTP-METHOD\": \"GET\"", "\"X-HTTP-REQUEST\": \"req-1\"",
                               "\"X-HTTP-CONTENT-TYPE\": \"application/x-www-form-urlencoded\""}));
    // The delegate must hear of the disconnect within this call, since the loop is not turned
    // again before the check.
    client->disconnect();
    EXPECT_TRUE(d.disconnected);
}

// The passcode makes the broker send a burst and close. Frames that are already received must all
// be delivered before the disconnect is reported.
TEST_F(VZStompBroker, FramesSentInOnePieceJustBeforeTheServerClosesAllReachTheDelegate)
{
    Broker broker;
    ASSERT_TRUE(broker.ok());
    platform::net::setExtraCAFile(broker.caFile());
    Recorder d;
    auto client =
        platform::make<VZStompClient>("localhost", broker.tlsPort(), "u", "burst-then-close", &d, true);
    ASSERT_TRUE(bdtest::runUntil([&] { return d.disconnected; }, 20));
    // CONNECTED, 39 MESSAGEs and the ERROR: 41 frames, in order, then the close.
    ASSERT_EQ(d.events.size(), 42u) << ::testing::PrintToString(d.events);
    EXPECT_EQ(d.events.front(), "connected");
    // Index 0 is the connect and 1 to 39 are the messages, which puts the error at 40 and the
    // disconnect at 41, 42 events in all.
    EXPECT_EQ(d.events[40], "error last words");
    EXPECT_EQ(d.events.back(), "disconnected");
    ASSERT_EQ(d.messages.size(), 39u);
    for (std::size_t i = 0; i < d.messages.size(); ++i)
        EXPECT_EQ(d.messages[i].body, nul("m" + std::to_string(i + 1) + "@\n"));
}

// No extra CA is set here, and the certificate is its own issuer, so the TLS check has to fail
// before the client writes its CONNECT.
TEST_F(VZStompBroker, ASelfSignedBrokerIsRefusedBeforeAnyFrame)
{
    Broker broker(/*selfSigned=*/true);
    ASSERT_TRUE(broker.ok());
    Recorder d;
    auto client =
        platform::make<VZStompClient>("localhost", broker.tlsPort(), "u42", "access-token-1", &d, true);
    ASSERT_TRUE(bdtest::runUntil([&] { return d.disconnected; }, 20));
    EXPECT_FALSE(d.connected);
    EXPECT_TRUE(broker.log().empty()); // neither the login nor the token went out
}

TEST_F(VZStompBroker, AFrameOverTheCapClosesTheConnection)
{
    Broker broker;
    ASSERT_TRUE(broker.ok());
    platform::net::setExtraCAFile(broker.caFile());
    // Set before the client exists. "small" fits well within 2048 bytes, and the 5000 characters
    // sent later go over it with the body alone.
    VZStompClient::setMaxFrameBytes(2048);
    Recorder d;
    bool subscribed = false;
    d.onConnect = [&](VZStompClient& c)
    {
        c.subscribeToDestination("queue-big", VZStompHeaderList{});
        c.sendMessage("sync", "queue-sync"); // a later frame of ours: the subscription is in place by then
        subscribed = true;
    };
    auto client = platform::make<VZStompClient>("localhost", broker.tlsPort(), "u", "t", &d, true);
    ASSERT_TRUE(bdtest::runUntil([&] { return subscribed || d.disconnected; }, 20));
    ASSERT_TRUE(bdtest::runUntil([&] { return broker.logHas({"queue-sync"}); }, 20));
    // Proves that messages reach this subscription, so when the large one is missing below, the
    // cap is the reason.
    ASSERT_TRUE(broker.push("queue-big", "small"));
    ASSERT_TRUE(bdtest::runUntil([&] { return d.messages.size() == 1; }, 20));
    ASSERT_TRUE(broker.push("queue-big", std::string(5000, 'x')));
    ASSERT_TRUE(bdtest::runUntil([&] { return d.disconnected; }, 20));
    // Still only the small message: no part of the large frame was handed to the delegate.
    EXPECT_EQ(d.messages.size(), 1u);
}

// Starts with a port that refuses, then changes all four settings and retries. The second half
// replaces the client's socket and then takes it away.
TEST_F(VZStompBroker, ARetryGoesToTheHostPortAndCredentialsSetSince)
{
    Broker broker;
    ASSERT_TRUE(broker.ok());
    platform::net::setExtraCAFile(broker.caFile());
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);

    Recorder d;
    auto client = platform::make<VZStompClient>("127.0.0.1", static_cast<std::uint32_t>(refusing.port()),
                                                "old", "old-token", &d, true);
    EXPECT_TRUE(client->doAutoconnect());
    // Refused (at once or a moment later): the socket is idle again.
    ASSERT_TRUE(bdtest::runUntil([&] { return client->socket()->getCFSocket() < 0; }, 20));
    EXPECT_FALSE(d.connected);

    client->setHost("localhost");
    client->setPort(static_cast<std::uint32_t>(broker.tlsPort()));
    client->setLogin("u77");
    client->setPasscode("access-token-77");
    EXPECT_EQ(client->host(), "localhost");
    EXPECT_EQ(client->port(), static_cast<std::uint32_t>(broker.tlsPort()));
    // Uses the same client again, so the attempt has to pick up the new values and not those given
    // to the constructor.
    client->retrySocket();
    ASSERT_TRUE(bdtest::runUntil([&] { return d.connected; }, 20));
    EXPECT_EQ(client->sessionId().rfind("session-", 0), 0u);
    EXPECT_TRUE(broker.logHas({"\"CONNECT\"", "\"login\": \"u77\"", "\"passcode\": \"access-token-77\""}));
    // The old login must never have reached the broker, not even as a first try before the new
    // one.
    EXPECT_FALSE(broker.logHas({"\"login\": \"old\""}));
    client->setSessionId("kept");
    EXPECT_EQ(client->sessionId(), "kept");

    // A socket handed over replaces the client's own, which no longer calls back into the client.
    platform::Ref<VZStreamSocket> old = client->socket();
    // Cleared so that a true value further down could only come from swapping the socket or from
    // ending the old one.
    d.disconnected = false;
    client->setSocket(platform::make<VZStreamSocket>(client.get()));
    EXPECT_EQ(old->delegate(), nullptr);
    EXPECT_NE(client->socket(), old);
    old->disconnect();
    EXPECT_FALSE(d.disconnected);
    // With no socket at all, sendFrame has to report failure, and the two calls after it only have
    // to return.
    client->setSocket({});
    EXPECT_FALSE(client->sendFrame("SEND"));
    client->disconnect();
    client->readFrame();
}
