// The presence service: its connection rules (attempts, queue request, reconnect) and, against the
// loopback broker with a throw-away CA, pushes becoming notifications and notices on the main
// thread and GET requests travelling through the pipe back to the OAuth loader.

#include "kit/core/VZPresenceService.h"

#include "tests/kit/core/presence/Broker.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopWait.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URL.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::Ref;
using presencetest::Broker;

namespace
{

// Stands in for the kit around the service: it supplies the identity and the port, counts queue
// requests and records notices. Tests choose the answer to a queue request before they call
// connect().
class FakeKit : public VZPresenceKit
{
public:
    std::atomic<bool> authenticated{true};
    std::uint32_t port = 1;
    int queueRequests = 0;
    // What the queue request answers: nothing (never answers), a failure, or these resources.
    enum class QueueAnswer
    {
        Never,
        Failure,
        Resources
    } answer = QueueAnswer::Never;
    std::vector<Ref<platform::Object>> queueResources;

    std::mutex mutex;
    std::vector<std::string> notices;

    bool isAuthenticated() override { return authenticated; }
    std::string token = "access-token-7";
    std::string accessToken() override { return token; }
    std::string localUserId() override { return "4242"; }
    std::string presenceHost() override { return "localhost"; }
    std::uint32_t presencePort() override { return port; }
    void requestPresenceQueue(std::function<void(const std::vector<Ref<platform::Object>>&)> success,
                              std::function<void()> failure) override
    {
        // Counted before any answer, so requests that are never answered show up too. The answers
        // are posted to the main thread, not called from here, so a test has to turn its loop to
        // have them delivered.
        ++queueRequests;
        if (answer == QueueAnswer::Failure)
            platform::performOnMainThread(failure, false);
        else if (answer == QueueAnswer::Resources)
            platform::performOnMainThread([success, r = queueResources] { success(r); }, false);
    }
    void showBackgroundNotice(const std::string& text, int category, int type) override
    {
        EXPECT_TRUE(platform::RunLoop::isMainThread());
        std::lock_guard<std::mutex> lock(mutex);
        // Kept as text, category and type in one string, so "Ann is online" with category 8 and
        // type 6 becomes "Ann is online 8/6".
        notices.push_back(text + " " + std::to_string(category) + "/" + std::to_string(type));
    }
};

// Turns the calling thread's loop without waiting until done() holds, bounded in real time: work
// of the presence thread does not post to this loop, and under the virtual clock a waiting pass
// would not return.
bool pumpUntil(const std::function<bool()>& done, double seconds = 20)
{
    // Measured on the steady clock, because a virtual clock moves only when a test advances it. A
    // predicate that stays false makes this a plain pump: with 0.05 it turns the loop for 50 ms
    // and returns false, which tests use to show that nothing more happens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
        std::this_thread::yield();
    }
    return true;
}

// Counts the two outcomes apart, so a test can wait until their sum is 1 and then see which of
// them it was.
class Receiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(Ref<platform::Object>) { ++successes; }
    void onFailure(Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

// Gives each test a freshly initialized service on a kit of its own. The reference held here lets
// the destructor still ask about the presence thread after shutdownService().
struct Service
{
    std::shared_ptr<FakeKit> kit = std::make_shared<FakeKit>();
    Ref<VZPresenceService> service;
    Service()
    {
        VZPresenceService::initializeService(kit);
        service = VZPresenceService::sharedInstance();
    }
    ~Service()
    {
        VZPresenceService::shutdownService();
        // The thread ends on its own once woken; wait for it so no test leaves one behind.
        bdtest::yieldUntil([&] { return !service->hasPresenceThread(); }, 10);
    }
};

} // namespace

// Runs without turning the loop: both counts must be right as soon as connect() returns.
TEST(VZPresenceConnectRules, OnlyAuthenticatedAttemptsCountAndTheThirtyThirdDoesNothing)
{
    Service s;
    s.kit->authenticated = false;
    for (int i = 0; i < 5; ++i)
        s.service->connect();
    EXPECT_EQ(s.service->retriesAttempted(), 0);
    EXPECT_EQ(s.kit->queueRequests, 0);

    s.kit->authenticated = true; // no queue known, and the request never answers
    // 40 calls go past the limit, so the number of requests has to stop at kMaxConnectAttempts.
    // The calls made before, while not authenticated, must not have used up any of it.
    for (int i = 0; i < 40; ++i)
        s.service->connect();
    EXPECT_EQ(s.kit->queueRequests, VZPresenceService::kMaxConnectAttempts);
    EXPECT_FALSE(s.service->isActive());
}

// Goes through the three kinds of answer, each with its own Service, whose end at the close of the
// block shuts the service down before the next one starts. The clock is virtual, so the 15 s wait
// costs no real time.
TEST(VZPresenceConnectRules, QueueRequestResultsDecideWhatFollows)
{
    platform::ScopedVirtualClock clock;
    {
        SCOPED_TRACE("failure: again after 15 s");
        Service s;
        s.kit->answer = FakeKit::QueueAnswer::Failure;
        s.service->connect();
        // Delivers the posted failure before the clock moves; otherwise the 15 s would start to
        // run only after the advance below.
        pumpUntil([] { return false; }, 0.05);
        EXPECT_EQ(s.kit->queueRequests, 1);
        // Stops just short of the wait; the 0.2 s that follow bring the total to 15.1 s, just past
        // it.
        clock->advance(14.9);
        pumpUntil([] { return false; }, 0.05);
        EXPECT_EQ(s.kit->queueRequests, 1);
        clock->advance(0.2);
        EXPECT_TRUE(pumpUntil([&] { return s.kit->queueRequests == 2; }));
    }
    {
        SCOPED_TRACE("two resources: asked again at once, until the attempts run out");
        Service s;
        s.kit->answer = FakeKit::QueueAnswer::Resources;
        s.kit->queueResources = {platform::make<VZPresenceQueue>("a"), platform::make<VZPresenceQueue>("b")};
        s.service->connect();
        // No clock advance is needed here, unlike after a failure: each unusable answer leads
        // straight to the next request.
        EXPECT_TRUE(
            pumpUntil([&] { return s.kit->queueRequests == VZPresenceService::kMaxConnectAttempts; }));
        // Another 50 ms of turning the loop shows that the count stays at the limit and did not
        // just pass through it.
        pumpUntil([] { return false; }, 0.05);
        EXPECT_EQ(s.kit->queueRequests, VZPresenceService::kMaxConnectAttempts);
        EXPECT_EQ(s.service->presenceQueue(), "");
    }
    {
        SCOPED_TRACE("exactly one queue: its name, then the connection starts");
        // Declared before the service, so it is destroyed after it and the port keeps refusing for
        // as long as the service may try it. Only the start of the connection matters here, so
        // nobody has to answer.
        bdtest::RefusingPort refusing;
        Service s;
        s.kit->port = static_cast<std::uint32_t>(refusing.port());
        s.kit->answer = FakeKit::QueueAnswer::Resources;
        s.kit->queueResources = {platform::make<VZPresenceQueue>("queue-4242")};
        s.service->connect();
        EXPECT_TRUE(pumpUntil([&] { return s.service->isActive(); }));
        EXPECT_EQ(s.service->presenceQueue(), "queue-4242");
        EXPECT_EQ(s.kit->queueRequests, 1);
    }
}

// Checks how a piped body is turned into text: valid UTF-8 stays as it is, and bytes that are not
// are replaced by a marker with their count. In a multipart body only the binary part is replaced.
TEST(VZPresenceBody, PipedBodiesAreTextOrMarkedBinary)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string expected;
    };
    const std::string boundary = "--0xKhTmLbOuNdArY";
    const std::string part1 = "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nhello\r\n";
    const std::string part2Head = "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n";
    // The length is given because the bytes hold a NUL, at which a plain literal would end. 0x89
    // cannot start a UTF-8 character, so this part counts as binary.
    const std::string binary = std::string("\x89PNG\0\xff", 6);
    // In the multipart case the header text of the second part stays: substr(2, size - 6) drops
    // the CRLF before it and the two CRLFs after it. The marker counts the rest: 2 + 4 bytes for
    // those line ends, 6 of binary and 2 for the closing CRLF, so "<<14 bytes>>". Single CRs set
    // off the header and the marker in the result.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"UTF-8 unchanged", "name=J%C3%BCrgen&x=\xc3\xa9", "name=J%C3%BCrgen&x=\xc3\xa9"},
        {"binary without a boundary", std::string("\xff\xfe\0abc", 6), "<<6 bytes>>"},
        {"multipart with a binary part",
         boundary + part1 + boundary + part2Head + binary + "\r\n" + boundary + "--\r\n",
         boundary + part1 + boundary + "\r" + part2Head.substr(2, part2Head.size() - 6) + "\r<<" +
             std::to_string(part2Head.size() + binary.size() + 2 - (part2Head.size() - 6)) + " bytes>>\r" +
             boundary + "--\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VZPresenceService::stringFromStreamData(platform::Data::fromString(c.body)), c.expected);
    }
}

// Joins a running broker with a service that is ready to connect to it. The broker is declared
// first and so destroyed last: the service shuts down and its thread ends while the broker is
// still there.
class VZPresenceBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Broker::require())
            return;
        ASSERT_TRUE(broker.ok());
        // Makes the throw-away CA acceptable to the client's TLS check. The setting is global,
        // which is why TearDown clears it again.
        platform::net::setExtraCAFile(broker.caFile());
        s.kit->port = static_cast<std::uint32_t>(broker.tlsPort());
        // With the queue known beforehand, connect() goes straight to the broker; the kit here
        // would never answer a queue request.
        s.service->setPresenceQueue("queue-4242");
        s.service->setPipeHttpOverPresence(true);
    }
    void TearDown() override { platform::net::setExtraCAFile(""); }

    // Looks at both ends: the broker has logged the SUBSCRIBE and the client has switched its pipe
    // on. The log is never cleared, so a test that waits for a second connection passes times = 2.
    bool connectedAndSubscribed(int times = 1)
    {
        return pumpUntil(
            [&] {
                return broker.logHas({"\"SUBSCRIBE\"", "queue-4242"}, times) &&
                       VZPresenceService::isHttpPipeEnabled();
            });
    }

    Broker broker;
    Service s;
};

// Follows one connection from CONNECT through two pushes to their acknowledgements, with the
// observer noting each user announced.
TEST_F(VZPresenceBroker, ConnectsWithTheUserAndTokenAndAnnouncesPushedUsersOnTheMainThread)
{
    std::vector<std::string> seen;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        VZUserDiscoveredNotification, nullptr,
        [&](const platform::Notification& n)
        {
            EXPECT_TRUE(platform::RunLoop::isMainThread());
            const platform::Value* list = n.userInfo.find(VZPollerNotificationKeyResources);
            ASSERT_NE(list, nullptr);
            // One user for each notification, so a push with two users must arrive here twice.
            ASSERT_EQ(list->array().size(), 1u);
            seen.push_back((*list)[0]["name"].stringValue());
        });
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed());
    EXPECT_TRUE(broker.logHas(
        {"\"tls\": true", "\"CONNECT\"", "\"login\": \"4242\"", "\"passcode\": \"access-token-7\""}));
    EXPECT_TRUE(broker.logHas({"\"SUBSCRIBE\"", "\"auto-delete\": \"true\"", "\"exclusive\": \"true\""}));
    // The subscription must carry no ack header at all, whatever its value.
    EXPECT_FALSE(broker.logHas({"\"SUBSCRIBE\"", "\"ack\""}));
    EXPECT_EQ(s.service->retriesAttempted(), 0); // reset by CONNECTED
    // connect while connected: the connection stays, the pipe is off until the next CONNECTED.
    s.service->connect();
    EXPECT_TRUE(s.service->isActive());
    EXPECT_FALSE(VZPresenceService::isHttpPipeEnabled());

    // Both users are announced, in the order of the XML, but only the one who is online leads to a
    // notice. That the push arrives also shows that the second connect() left the connection
    // working.
    ASSERT_TRUE(broker.push("queue-4242", "<resources>"
                                          "<user><id>1</id><name>Ann</name><online>true</online></user>"
                                          "<user><id>2</id><name>Bob</name><online>false</online></user>"
                                          "</resources>"));
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Bob"}));
    {
        std::lock_guard<std::mutex> lock(s.kit->mutex);
        EXPECT_EQ(s.kit->notices, (std::vector<std::string>{"Ann is online 8/6"}));
    }
    EXPECT_TRUE(pumpUntil([&] { return broker.logHas({"\"ACK\"", "\"message-id\": \"msg-"}); }));

    // Not kit XML: nothing announced, still acknowledged.
    ASSERT_TRUE(broker.push("queue-4242", "<not-closed"));
    // The log still holds the ACK of the first push, so two are needed to prove that this one was
    // acknowledged. Only then does an unchanged seen.size() mean that the text was handled and
    // announced nobody.
    EXPECT_TRUE(pumpUntil([&] { return broker.logHas({"\"ACK\""}, 2); }));
    EXPECT_EQ(seen.size(), 2u);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// Sends GET requests through the OAuth loader and checks that the answer comes from the responder
// behind the broker, with its status and text intact.
TEST_F(VZPresenceBroker, APipedGetReturnsThroughTheLoaderWithTheStatusFromTheReply)
{
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed());
    // Must be subscribed before the first load, or the request could reach the queue with nobody
    // there to reply.
    ASSERT_TRUE(broker.startResponder("queue-4242"));

    auto credentials = platform::make<OAuthCredentialConcreteStore>();
    credentials->initWithCredentials(
        {{kOAuthCredentialConsumerKey, "ck"}, {kOAuthCredentialConsumerSecret, "cs"}});
    credentials->setSignatureMethod("HMAC-SHA1");
    struct Case
    {
        const char* url;
        int status;
        bool success;
    };
    // The failing request goes first, so the second one also shows that a 401 leaves the pipe
    // usable.
    for (const Case& c :
         {Case{"https://api.test/users/401", 401, false}, Case{"https://api.test/users/me", 200, true}})
    {
        SCOPED_TRACE(c.url);
        auto receiver = platform::make<Receiver>();
        auto loader = platform::make<OAuthAPIRequestLoader>();
        ASSERT_TRUE(loader->initWithURL(platform::URL::URLWithString(c.url)));
        loader->setCredentials(credentials);
        loader->setOnSuccess(VZDelegate(receiver.get(), &Receiver::onSuccess));
        loader->setOnFailure(VZDelegate(receiver.get(), &Receiver::onFailure));
        loader->loadSynchronously(false);
        // The sum has to be exactly 1: a loader that reported both outcomes before this check
        // would not pass.
        ASSERT_TRUE(pumpUntil([&] { return receiver->successes + receiver->failures == 1; }));
        EXPECT_EQ(receiver->successes, c.success ? 1 : 0);
        EXPECT_EQ(loader->oauthResponse()->statusCode(), c.status);
        // The responder echoes the method and the signed URL it was asked for.
        EXPECT_EQ(loader->responseString().rfind(std::string("GET ") + c.url + "?", 0), 0u)
            << loader->responseString();
        // The reply must have taken the request off the pending list, or its time-out would still
        // be waiting for it.
        EXPECT_EQ(s.service->pendingHttpRequestCount(), 0u);
    }
    // The broker's own record shows that the request went through the pipe and was signed, not
    // sent to the host directly.
    EXPECT_TRUE(broker.logHas(
        {"\"SEND\"", "\"X-HTTP-METHOD\": \"GET\"", "\"X-HTTP-URL\": \"https://api.test/users/401?",
         "oauth_signature=", "\"X-HTTP-CONTENT-TYPE\": \"application/x-www-form-urlencoded\""}));
}

// Uses a request with a 30 s time-out and steps the virtual clock to either side of it.
TEST_F(VZPresenceBroker, APipedRequestWithoutAReplyFailsAtItsTimeOut)
{
    platform::ScopedVirtualClock clock;
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed());
    // No responder: the reply never comes.
    struct Delegate : platform::Object, platform::URLConnectionDelegate
    {
        // Stays 0 until an error arrives, so any other value means that the request has failed.
        std::atomic<long> failure{0};
        void didFailWithError(platform::URLConnection&, const platform::Error& e) override
        {
            failure = e.code;
        }
    };
    auto delegate = platform::make<Delegate>();
    auto request = platform::URLRequest::requestWithURL(
        platform::URL::URLWithString("https://api.test/slow"),
        platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 30);
    auto connection = platform::URLConnection::connectionWithRequest(request, delegate.get(), false);
    s.service->wrapUrlConnection(connection, request, delegate.get(), delegate);
    // The request must have reached the broker before the clock moves, so that the 29 s count
    // against a request already on its way.
    ASSERT_TRUE(pumpUntil([&] { return broker.logHas({"\"X-HTTP-URL\": \"https://api.test/slow\""}); }));
    // 29 s is still within the 30 s, so the request stays pending; the 1.5 s added below make 30.5
    // s and let it expire.
    clock->advance(29);
    pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(delegate->failure, 0);
    EXPECT_EQ(s.service->pendingHttpRequestCount(), 1u);
    clock->advance(1.5);
    ASSERT_TRUE(pumpUntil([&] { return delegate->failure != 0; }));
    EXPECT_EQ(delegate->failure, platform::kURLErrorTimedOut);
    EXPECT_EQ(s.service->pendingHttpRequestCount(), 0u);
}

// Covers the whole cycle: connection lost, three refused attempts 15 s apart, then a successful
// one that sets the count back to 0.
TEST_F(VZPresenceBroker, TheBrokerGoingAwayAndComingBackReconnectsAfterFifteenSeconds)
{
    platform::ScopedVirtualClock clock;
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed(1));
    ASSERT_TRUE(broker.setAway(true));
    // Lost while active: the service disconnects and connects again 15 s later.
    ASSERT_TRUE(pumpUntil([&] { return !s.service->isActive() && !s.service->hasPresenceThread(); }));
    EXPECT_FALSE(VZPresenceService::isHttpPipeEnabled());
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        SCOPED_TRACE(attempt);
        // 14.5 s is too early and one more second makes 15.5 s, past the 15 s wait. The next wait
        // starts only once this attempt has failed, so every round can use the same numbers.
        clock->advance(14.5);
        pumpUntil([] { return false; }, 0.05);
        EXPECT_FALSE(s.service->isActive());
        EXPECT_EQ(s.service->retriesAttempted(), attempt - 1);
        clock->advance(1);
        // The attempt is counted as it starts; the broker refuses the TLS connection, so the new
        // thread ends again, maybe before a pass of this loop could see the service active.
        ASSERT_TRUE(pumpUntil([&] { return s.service->retriesAttempted() == attempt; }));
        // The old thread has to be gone before the next round, whose checks expect an idle service
        // with its next attempt still ahead.
        ASSERT_TRUE(pumpUntil([&] { return !s.service->isActive() && !s.service->hasPresenceThread(); }));
        EXPECT_EQ(s.service->retriesAttempted(), attempt);
        // Refused before any frame: the broker saw the first connection's CONNECT only.
        EXPECT_FALSE(broker.logHas({"\"tls\": true", "\"command\": \"CONNECT\""}, 2));
    }
    ASSERT_TRUE(broker.setAway(false));
    clock->advance(15.5);
    // The second SUBSCRIBE is the new connection's; the first one is still in the log from before
    // the broker went away.
    ASSERT_TRUE(connectedAndSubscribed(2));
    EXPECT_EQ(s.service->retriesAttempted(), 0);
}

// An ERROR frame ends the connection for good, unlike a lost connection, which is tried again
// after 15 s.
TEST_F(VZPresenceBroker, AnErrorFrameDisconnectsWithoutReconnecting)
{
    platform::ScopedVirtualClock clock;
    s.kit->token = "refused-token"; // the broker answers this CONNECT with ERROR
    s.service->connect();
    // Waits for the CONNECT first, because the idle state awaited next would look the same if no
    // connection had ever been made.
    ASSERT_TRUE(pumpUntil([&] { return broker.logHas({"\"CONNECT\"", "refused-token"}); }));
    ASSERT_TRUE(pumpUntil([&] { return !s.service->isActive() && !s.service->hasPresenceThread(); }));
    // 60 s is four times the reconnect wait, so a retry planned by mistake would have come due.
    clock->advance(60);
    pumpUntil([] { return false; }, 0.1);
    EXPECT_FALSE(s.service->isActive());
    // logHas means "at least", so holding for 1 and not for 2 together say exactly one CONNECT.
    EXPECT_TRUE(broker.logHas({"\"CONNECT\""}, 1));
    EXPECT_FALSE(broker.logHas({"\"CONNECT\""}, 2));
    EXPECT_FALSE(VZPresenceService::isHttpPipeEnabled());
}

// The pipe is on when the request is made, so it is the Content-Type header and not a missing
// connection that keeps the request out of it.
TEST_F(VZPresenceBroker, ARequestWithAContentTypeIsNeverPiped)
{
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed());
    struct Delegate : platform::Object, platform::URLConnectionDelegate
    {
        std::atomic<bool> failed{false};
        void didFailWithError(platform::URLConnection&, const platform::Error&) override { failed = true; }
    };
    // A port that refuses gives a quick failure, which is the sign that the request was tried over
    // plain HTTP.
    bdtest::RefusingPort refusing;
    auto delegate = platform::make<Delegate>();
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/form";
    auto request = platform::URLRequest::requestWithURL(platform::URL::URLWithString(url));
    request->setHTTPMethod("POST");
    request->setValue("application/x-www-form-urlencoded", "Content-Type");
    request->setHTTPBody(platform::Data::fromString("a=1"));
    auto connection = platform::URLConnection::connectionWithRequest(request, delegate.get(), false);
    s.service->wrapUrlConnection(connection, request, delegate.get(), delegate);
    // Sent as plain HTTP from the presence thread: the refused port answers, the broker sees nothing.
    ASSERT_TRUE(pumpUntil([&] { return delegate->failed.load(); }));
    EXPECT_FALSE(broker.logHas({"/form"}));
    EXPECT_EQ(s.service->pendingHttpRequestCount(), 0u);
}

namespace
{
// The kit services as the host provides them, reduced to the social network's log-out.
class LogoutRecorder : public vz::KitServices
{
public:
    std::atomic<int> socialLogouts{0};
    void socialNetworkSessionLogout() override { ++socialLogouts; }
};
} // namespace

// Logs a provider out and checks what goes with it: the social session, the presence connection
// and the stored tokens. The fake kit still says it is authenticated, so the connection must end
// because of the log-out itself.
TEST_F(VZPresenceBroker, DestroyingLocalCredentialsEndsTheSocialSessionAndThePresenceConnection)
{
    bdtest::TempDir dir;
    // The tokens go into a keychain inside the temporary directory, so the test neither reads nor
    // changes the default one.
    platform::Keychain::setDefaultPath(dir.file("keychain/items"));
    VZSettings::setOverrides({{"server-url", std::string("http://127.0.0.1:9/")}});
    VZSettings::Initialize();
    const vz::KitSubsystems savedSubsystems = VadoZidor::subsystems();
    // A copy with only the services replaced, so the other subsystems stay as they were and the
    // saved set can be put back at the end.
    vz::KitSubsystems subsystems = savedSubsystems;
    auto services = std::make_shared<LogoutRecorder>();
    subsystems.services = services;
    VadoZidor::setSubsystems(subsystems);

    auto provider = VZProvider::providerWithProductKey("game-key", "game-secret");
    ASSERT_TRUE(provider);
    provider->setAccessToken("access-token-7", "token-secret");
    ASSERT_TRUE(provider->isAuthenticated());
    s.service->connect();
    ASSERT_TRUE(connectedAndSubscribed());

    provider->destroyLocalCredentials();
    // Exactly one log-out, and it must have happened by the time destroyLocalCredentials()
    // returns; the loop is not turned in between. The service must be inactive at that point too,
    // though its thread may take longer to end.
    EXPECT_EQ(services->socialLogouts.load(), 1);
    EXPECT_FALSE(provider->isAuthenticated());
    EXPECT_FALSE(s.service->isActive());
    // The presence thread ends and closes its connection; a push finds nobody.
    EXPECT_TRUE(bdtest::yieldUntil([&] { return !s.service->hasPresenceThread(); }, 10));
    EXPECT_FALSE(VZPresenceService::isHttpPipeEnabled());
    // A new provider (the next start) finds no tokens.
    auto next = VZProvider::providerWithProductKey("game-key", "game-secret");
    // This provider uses the same key and the same keychain, so finding it not authenticated shows
    // that the tokens are gone from storage and not just from the first provider.
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isAuthenticated());

    // Subsystems, settings and the keychain path are shared by the whole process, so they are put
    // back for the tests that run after this one.
    VadoZidor::setSubsystems(savedSubsystems);
    VZSettings::Shutdown();
    platform::Keychain::setDefaultPath("");
}
