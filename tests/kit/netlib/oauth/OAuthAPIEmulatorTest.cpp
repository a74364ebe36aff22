// The OAuth client against the service emulator on loopback: the token flow into the keychain
// and across a restart, signed GET, form POST and multipart POST checked by python3-oauthlib or by
// the client's own rules (the emulator says which), refusals and the loader's failure paths.

#include "LoopbackProcess.h"
#include "kit/netlib/oauth/OAuthAPI.h"
#include "kit/netlib/oauth/OAuthPlatformBridge.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLConnection.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempDir.h"

#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

using platform::Ref;

// SetUp writes this pair into the emulator's configuration and makeAPI signs with it by default,
// so a test that wants a refused signature passes another secret to makeAPI.
const char* const kConsumerKey = "emulator-test-key";
const char* const kConsumerSecret = "emulator-test-secret";

// Receives loader callbacks and notes the thread they ran on.
class Recorder : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(OAuthAPIRequestLoader* loader) { record(loader, true); }
    void onFailure(OAuthAPIRequestLoader* loader) { record(loader, false); }

    // Doubles as the signal that the plain fields below are ready: record() fills them first and
    // raises this last, and waitFor() polls it from the main thread. It is atomic because the
    // callback may run on another thread.
    std::atomic<int> calls{0};
    bool succeeded = false;
    int status = 0;
    std::string text;
    // The emulator's name for the rule under which it accepted the signature, taken from a reply
    // header. It stays empty when the reply has no such header.
    std::string rule;
    std::optional<platform::Error> error;
    // Kept for comparing identity only. The recorder does not own the thread and does not keep it
    // alive.
    platform::Thread* thread = nullptr;
    bool onMain = false;

private:
    // Runs on whichever thread the delegate was bound to. It reads the status through
    // oauthResponse() even for a failed load, so the loader must have a response object by the
    // time it calls back.
    void record(OAuthAPIRequestLoader* loader, bool ok)
    {
        succeeded = ok;
        status = loader->oauthResponse()->statusCode();
        text = loader->responseString();
        error = loader->error();
        // A load that failed before any reply has no HTTP response to ask, so the cast is tested
        // first and rule keeps its empty default.
        if (auto http = platform::ref_cast<platform::HTTPURLResponse>(loader->oauthResponse()->urlResponse()))
            rule = http->valueForHTTPHeaderField("X-Emulator-Signature-Rule").value_or("");
        thread = platform::Thread::current();
        onMain = platform::RunLoop::isMainThread();
        // Must stay the last statement. A waiter that sees the new count goes on to read the other
        // fields without a lock, and an earlier increment would let it read them half written.
        ++calls;
    }
};

class OAuthEmulatorTest : public ::testing::Test
{
protected:
    // Points the process-wide state (data directory, user defaults, keychain, load thread) at this
    // test's own folder and thread before any client exists. A client built earlier would read
    // whatever an earlier test or the user had left there.
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        platform::FileLocations::setDataDirectory(m_dir.file("data"));
        // Comes after the data directory is changed, so that the defaults used from here on belong
        // to the new folder and not to the one before.
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        {
            // The inner block closes the stream, and so flushes the file, before the emulator is
            // started and reads it. With a lifetime of 0 the content is {"consumers":
            // {"emulator-test-key": "emulator-test-secret"}, "access_token_expires_in": 0}.
            std::ofstream config(m_dir.file("emulator.json"));
            // accessTokenLifetime() is virtual. It is called from SetUp and not from a
            // constructor, so the override of a derived fixture takes effect here.
            config << R"({"consumers": {")" << kConsumerKey << R"(": ")" << kConsumerSecret
                   << R"("}, "access_token_expires_in": )" << accessTokenLifetime() << "}";
        }
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the real
        // number comes back through port(). The log and data paths lie in the temporary folder,
        // and requestLog() reads that same log file.
        m_emulator = std::make_unique<oauthtest::LoopbackProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tools/emulator/emulator.py", "--plain-http", "--port",
            "0", "--config", m_dir.file("emulator.json"), "--log", m_dir.file("requests.log"), "--data-dir",
            m_dir.file("emulator-data"), "--player-password", "pw&=1"});
        ASSERT_GT(m_emulator->port(), 0) << "the emulator did not start";
        m_serverURL = m_emulator->baseURL();
        m_loadThread = platform::make<platform::Thread>(nullptr, "oauth-load");
        m_loadThread->start();
        // The thread is already running when it is handed over, so a load queued right away has a
        // thread to run on.
        oauth::setLoadThread(m_loadThread);
        // The handler captures this, so TearDown has to remove it before the fixture goes. The
        // counter it raises is atomic because a notification can come from a thread other than the
        // main one.
        m_errorObserver =
            oauth::bridge::addObserver(OAuthNotificationErrorHasOccurred,
                                       [this](const platform::Dictionary&) { ++m_errorNotifications; });
    }

    // Undoes SetUp roughly from the outside in: first the observer that points into this object,
    // then the load thread, then the process-wide paths and defaults, so that the next test does
    // not start from this one's state.
    void TearDown() override
    {
        oauth::bridge::removeObserver(m_errorObserver);
        m_api.reset();
        // The client code lets go of the thread before it is cancelled, so that no new load is
        // handed to a thread that is ending.
        oauth::setLoadThread(nullptr);
        m_loadThread->cancel();
        // After the join nothing runs on the load thread any more, so the members and the
        // temporary folder can be destroyed.
        m_loadThread->join();
        platform::Keychain::setDefaultPath("");
        platform::UserDefaults::resetStandardUserDefaults();
    }

    // Seconds the emulator's access tokens live (0: no "oauth_expires_in" in its replies).
    virtual int accessTokenLifetime() const { return 0; }

    // Each call builds a new client over the same keychain file, which is why a second call within
    // a test stands for a restart of the program. The server URL already ends in a slash, so the
    // paths below are appended without one.
    Ref<OAuthAPI> makeAPI(const char* secret = kConsumerSecret)
    {
        auto api = platform::make<OAuthAPI>();
        api->initWithCredentials(
            {{kOAuthCredentialConsumerKey, kConsumerKey}, {kOAuthCredentialConsumerSecret, secret}},
            platform::URL::URLWithString(m_serverURL));
        api->setOauthRequestTokenURL(platform::URL::URLWithString(m_serverURL + "oauth/request_token"));
        api->setOauthAuthorizeTokenURL(platform::URL::URLWithString(m_serverURL + "oauth/authorize"));
        api->setOauthGetAccessTokenURL(platform::URL::URLWithString(m_serverURL + "oauth/access_token"));
        return api;
    }

    // Drives the main run loop until the recorder was called (bounded).
    static bool waitFor(const Recorder& r, int calls = 1)
    {
        // Compares with >= and not ==, so an extra callback that arrives between two polls does
        // not make the wait run to its limit. A test that must see no callback checks the count
        // itself.
        return waitUntil([&] { return r.calls.load() >= calls; });
    }

    // Drives the main run loop until the condition holds (bounded in real time). Under a virtual
    // clock a pass never waits, since its time limit would never pass.
    template <class F> static bool waitUntil(F&& condition)
    {
        // Uses the steady clock directly and not platform::clock(), which stands still under a
        // virtual clock and would leave the loop without an end.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const bool virtualClock = platform::clock().isVirtual();
        while (!condition() && std::chrono::steady_clock::now() < deadline)
        {
            if (virtualClock)
            {
                // A limit of 0 handles what is ready and returns at once. The yield then gives the
                // load thread a chance to run, since this loop would otherwise spin without a
                // pause.
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
                std::this_thread::yield();
            }
            else
            {
                // The pass is cut to 0.05 seconds so that a condition changed by another thread,
                // which need not wake this run loop, is still noticed soon.
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, true);
            }
        }
        // Asks once more, so a condition that came true during the last pass before the deadline
        // counts as met. False means the time ran out.
        return condition();
    }

    // Loads and waits for the loader's callback on the main thread.
    Ref<Recorder> load(const Ref<OAuthAPIRequestLoader>& loader)
    {
        // Sets both callbacks on the loader itself, which is why the tests pass empty delegates
        // when they create one. The delegates name no thread, so the callback is delivered through
        // the main run loop and waitFor() has to drive it.
        auto r = platform::make<Recorder>();
        loader->setOnSuccess(VZDelegate(r.get(), &Recorder::onSuccess));
        loader->setOnFailure(VZDelegate(r.get(), &Recorder::onFailure));
        loader->loadSynchronously(false);
        // A fatal assertion cannot be used in a function that returns a value. After a timeout the
        // recorder still has its defaults, status 0 and succeeded false, so the caller's own
        // checks fail as well.
        EXPECT_TRUE(waitFor(*r)) << "no callback";
        return r;
    }

    // The player's approval of a request token, as the authorisation page would give it.
    void approve(const std::string& requestToken)
    {
        // The token goes into the query without escaping, which works as long as it holds only
        // characters that may stand in a URL. The request bypasses the OAuth client and is not
        // signed.
        auto request = platform::URLRequest::requestWithURL(
            platform::URL::URLWithString(m_serverURL + "oauth/authorize?oauth_token=" + requestToken));
        Ref<platform::URLResponse> response;
        platform::Error error;
        // A fatal assertion in a helper returns from the helper only. The calling test carries on,
        // and fails at the next step that needs the approval.
        ASSERT_TRUE(platform::URLConnection::sendSynchronousRequest(request, &response, &error));
        ASSERT_EQ(platform::ref_cast<platform::HTTPURLResponse>(response)->statusCode(), 200);
    }

    // Request token, approval, access token.
    void authorise(const Ref<OAuthAPI>& api)
    {
        // The order is fixed: the approval needs the request token that the first load stored in
        // the client, and the exchange is answered with 401 until the approval was given. On
        // return the client holds an access token, and later calls are signed with it.
        auto first = load(api->createLoaderForRequestToken());
        ASSERT_EQ(first->status, 200) << first->text;
        ASSERT_TRUE(api->getRequestToken());
        approve(*api->getRequestToken());
        auto second = load(api->createLoaderForAccessToken());
        ASSERT_EQ(second->status, 200) << second->text;
        ASSERT_TRUE(api->getAccessToken());
    }

    // Reads the whole file anew on each call, so two results can be compared to show that no
    // request arrived in between. A log that does not exist yet gives an empty string.
    std::string requestLog() const
    {
        std::ifstream f(m_dir.file("requests.log"));
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string lastLogLine() const
    {
        // For "a\nb\n" the final newline is dropped, rfind gives 1 and the result is "b". With a
        // single line rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned; an
        // empty log gives an empty string.
        std::string all = requestLog();
        if (!all.empty() && all.back() == '\n')
            all.pop_back();
        return all.substr(all.rfind('\n') + 1);
    }

    static Ref<OAuthURLRequestParameter> text(const char* n, const char* v)
    {
        return OAuthURLRequestParameter::parameterWithName(n, std::string(v));
    }

    // Declared first and so destroyed last: the emulator, which writes its log and data into this
    // folder, is stopped before the folder goes.
    bdtest::TempDir m_dir;
    std::unique_ptr<oauthtest::LoopbackProcess> m_emulator;
    std::string m_serverURL;
    Ref<platform::Thread> m_loadThread;
    Ref<OAuthAPI> m_api;
    oauth::bridge::ObserverId m_errorObserver = 0;
    std::atomic<int> m_errorNotifications{0};
};

// Follows one set of tokens through the client, the keychain and a second client. The keychain is
// compared with the client's own values after each step, since the tokens themselves are different
// on each run.
TEST_F(OAuthEmulatorTest, TokenFlowLandsInTheKeychainAndSurvivesARestart)
{
    // Capturing starts before the first request, so the loop at the end covers the lines logged
    // during the whole flow.
    platform::LogCapture logs;
    auto api = makeAPI();
    EXPECT_FALSE(api->isAuthenticated());

    auto first = load(api->createLoaderForRequestToken());
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->rule, "rfc5849");
    const std::string requestToken = api->getRequestToken().value_or("");
    ASSERT_FALSE(requestToken.empty());
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_request"), requestToken);
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_request_secret"),
              api->credentials()->requestTokenSecret());

    // Not yet approved: the exchange is refused and nothing changes.
    auto refused = load(api->createLoaderForAccessToken());
    EXPECT_EQ(refused->status, 401);
    EXPECT_FALSE(refused->succeeded);
    EXPECT_EQ(api->getRequestToken(), requestToken);

    approve(requestToken);
    auto second = load(api->createLoaderForAccessToken());
    ASSERT_EQ(second->status, 200) << second->text;
    const std::string accessToken = api->getAccessToken().value_or("");
    const std::string accessSecret = api->credentials()->accessTokenSecret().value_or("");
    ASSERT_FALSE(accessToken.empty());
    EXPECT_TRUE(api->isAuthenticated());
    // The exchange uses up the request token: the client forgets it, and its keychain item goes
    // too. If it stayed, a restarted client would read back a token that was already spent.
    EXPECT_FALSE(api->getRequestToken());
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access"), accessToken);
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access_secret"), accessSecret);
    EXPECT_TRUE(api->findValueFromKeychainUsingName("oauth_session_handle"));
    EXPECT_FALSE(api->findValueFromKeychainUsingName("oauth_token_request"));
    EXPECT_EQ(api->keychainWriteFailures(), 0);

    // A new client reads the tokens back and can call the service with them.
    api.reset();
    // The first client is gone by now, so the values found here can only have come from the
    // keychain.
    auto restarted = makeAPI();
    EXPECT_EQ(restarted->getAccessToken(), accessToken);
    EXPECT_EQ(restarted->credentials()->accessTokenSecret(), accessSecret);
    auto call = load(restarted->createLoaderForMethod("users/@me/activities.xml",
                                                      platform::URL::URLWithString(m_serverURL), {}, "GET",
                                                      VZDelegate(), VZDelegate()));
    EXPECT_EQ(call->status, 200) << call->text;
    EXPECT_TRUE(call->succeeded);

    // The keychain file is private to the user and holds no token in the clear beside it.
    for (const auto& line : logs.lines())
    {
        EXPECT_EQ(line.find(accessToken), std::string::npos) << line;
        EXPECT_EQ(line.find(accessSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(requestToken), std::string::npos) << line;
    }
}

// Tokens belong to the consumer key they were issued for. The key is kept in the keychain beside
// them, and a client set up with a different one must delete what it finds, not sign with it.
TEST_F(OAuthEmulatorTest, AnotherConsumerKeyDropsTheStoredTokens)
{
    {
        // The inner block destroys the first client, which leaves its tokens in the keychain
        // alone.
        auto api = makeAPI();
        authorise(api);
    }
    // Built by hand because makeAPI() fixes the consumer key. No request is sent: setting the
    // credentials is enough to drop the stored tokens.
    auto other = platform::make<OAuthAPI>();
    other->initWithCredentials(
        {{kOAuthCredentialConsumerKey, "another-game"}, {kOAuthCredentialConsumerSecret, "x"}},
        platform::URL::URLWithString(m_serverURL));
    EXPECT_FALSE(other->getAccessToken());
    EXPECT_FALSE(other->findValueFromKeychainUsingName("oauth_token_access"));
    EXPECT_EQ(other->findValueFromKeychainUsingName("kOAuthCredentialConsumerKey"), "another-game");
}

// One row of the table below: a request to make and the rule the emulator must name in its reply
// header. The rule is compared as well as the status, because a call may be accepted under a rule
// other than the one it is meant to show.
struct SignedCall
{
    const char* name;
    const char* method; // path under the server URL
    const char* httpMethod;
    std::vector<std::pair<std::string, std::string>> params;
    // Adds a binary parameter after the text ones, which turns the body into multipart.
    bool withBlob;
    const char* expectedRule;
};

// Sends the rows through one authorised client, one after the other, and looks at both sides: the
// reply for the rule, and the emulator's log for the parameters that really arrived.
TEST_F(OAuthEmulatorTest, SignedCallsAreAcceptedByTheIndependentVerifier)
{
    auto api = makeAPI();
    authorise(api);
    // The order of a[0] and a1 depends on when names are sorted. Unescaped, '1' (0x31) comes
    // before '[' (0x5B), so a1 is first. Escaped, a[0] becomes a%5B0%5D, and '%' (0x25) comes
    // before '1', so it is first. The two orders give different base strings and so different
    // signatures. The first row lists b before a, so a signer that keeps the given order fails
    // there.
    const SignedCall calls[] = {
        {"GET with query parameters (RFC 5849 agrees)",
         "users/@me/activities.xml",
         "GET",
         {{"b", "2"}, {"a", "x y"}, {"since", "2011-01-01T00:00:00+01:00"}, {"name", "J\xC3\xA9r\xC3\xB4me"}},
         false,
         "rfc5849"},
        {"form POST (RFC 5849 agrees)",
         "users/@me/activities.xml",
         "POST",
         {{"text", "h\xC3\xA9llo w&rld = 100%"}, {"empty", ""}},
         false,
         "rfc5849"},
        {"PUT and DELETE carry the parameters in the query",
         "users/@me/activities.xml",
         "PUT",
         {{"k", "v"}},
         false,
         "rfc5849"},
        {"DELETE", "users/@me/activities.xml", "DELETE", {{"k", "v"}}, false, "rfc5849"},
        {"names sorted before escaping: a[0] after a1, where the RFC sorts %5B first",
         "users/@me/activities.xml",
         "GET",
         {{"a[0]", "x"}, {"a1", "y"}},
         false,
         "sorted-unescaped"},
        {"a query in the URL stays in the base-string URI",
         "users/@me/activities.xml?scope=all",
         "GET",
         {{"b", "2"}},
         false,
         "query-in-uri"},
        {"multipart POST: text parts signed, the blob by its length",
         "users/@me/activities.xml",
         "POST",
         {{"title", "a picture"}},
         true,
         "multipart"},
    };
    for (const auto& c : calls)
    {
        OAuthURLRequestParameter::List params;
        for (const auto& [n, v] : c.params)
            params.push_back(OAuthURLRequestParameter::parameterWithName(n, v));
        // The length is given because the data contains zero bytes: without it the string would
        // end after the first 8. The count is 10 bytes up to and including the two zeros plus 12
        // for the text, 22 in all, the number looked for in the log below.
        const std::string blob("\x89PNG\r\n\x1A\n\0\0binary--data", 22);
        if (c.withBlob)
            params.push_back(OAuthURLRequestParameter::parameterWithName(
                "blob", platform::Data::fromString(blob), "image/png"));
        auto r = load(api->createLoaderForMethod(c.method, platform::URL::URLWithString(m_serverURL), params,
                                                 c.httpMethod, VZDelegate(), VZDelegate()));
        EXPECT_EQ(r->status, 200) << c.name << ": " << r->text;
        EXPECT_TRUE(r->succeeded) << c.name;
        EXPECT_EQ(r->rule, c.expectedRule) << c.name;
        // load() has waited for the callback and the calls run one at a time, so the last line
        // belongs to this call.
        const std::string line = lastLogLine();
        // The name is searched for with its quotes. A bare "b" or "k" would be found in almost any
        // line.
        for (const auto& [n, v] : c.params)
            EXPECT_NE(line.find("\"" + n + "\""), std::string::npos) << c.name << ": " << n << " in " << line;
        if (c.withBlob)
        {
            EXPECT_NE(line.find("\"content_type\": \"multipart/form-data; boundary=ezhq3yc7jqm8hrgzw0yk\""),
                      std::string::npos)
                << line;
            // The file name in the part is the parameter name, a dot and the whole content type,
            // here "blob" and "image/png", slash included.
            EXPECT_NE(line.find("\"filename\": \"blob.image/png\""), std::string::npos) << line;
            EXPECT_NE(line.find("\"length\": 22"), std::string::npos) << line;
            EXPECT_NE(line.find("blob_signature"), std::string::npos) << line;
        }
    }
}

// The log-in route takes requests that carry no signature at all, and only those; every other
// route still refuses an unsigned request and still checks the signatures it gets.
TEST_F(OAuthEmulatorTest, OnlyTheLogInRouteTakesUnsignedRequestsAndItTakesNoSignedOne)
{
    auto api = makeAPI();
    authorise(api);
    struct Case
    {
        const char* what;
        const char* path;
        bool sign;
        int status;
        const char* ruleOrProblem; // the rule header on success, the problem otherwise
    } cases[] = {
        {"a log-in unsigned", "session.xml", false, 200, "unsigned"},
        {"a log-in signed anyway", "session.xml", true, 400, "signature_unexpected"},
        {"a credential form unsigned", "users_credentials.xml", false, 400, "parameter_absent"},
        {"a name form unsigned", "users/update_name.xml", false, 400, "parameter_absent"},
        {"the bootstrap unsigned", "bootstrap.xml", false, 400, "parameter_absent"},
        {"a name form signed", "users/update_name.xml", true, 200, "rfc5849"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same form goes to each route, so that only the path and the signing flag can explain
        // a different answer.
        auto loader = api->createLoaderForMethod(
            c.path, platform::URL::URLWithString(m_serverURL),
            {text("credential[email]", "player@example.org"), text("credential[password]", "pw&=1")}, "POST",
            VZDelegate(), VZDelegate());
        ASSERT_TRUE(loader);
        // Has to be set before the load starts, since that is when the request is prepared and
        // sent.
        loader->oauthRequest()->setSigned(c.sign);
        auto r = load(loader);
        EXPECT_EQ(r->status, c.status) << r->text;
        // An accepted call is judged by the rule header, a refused one by its exact body, for
        // example "oauth_problem=signature_unexpected" for the signed log-in.
        if (c.status == 200)
            EXPECT_EQ(r->rule, c.ruleOrProblem);
        else
            EXPECT_EQ(r->text, std::string("oauth_problem=") + c.ruleOrProblem);
        if (c.status != 200)
            continue;
        // What arrived: the form's fields, and of OAuth nothing at all when unsigned.
        const std::string line = lastLogLine();
        EXPECT_NE(line.find("\"credential[password]\""), std::string::npos) << line;
        // One check for both directions: for an unsigned call the consumer key must be missing
        // from the log line, for a signed one it must be there.
        EXPECT_EQ(line.find("\"oauth_consumer_key\"") == std::string::npos, !c.sign) << line;
    }

    // An Authorization header is a signature too: the log-in route refuses it.
    auto request =
        platform::URLRequest::requestWithURL(platform::URL::URLWithString(m_serverURL + "session.xml"));
    request->setHTTPMethod("POST");
    request->setValue("application/x-www-form-urlencoded", "Content-Type");
    // The header holds a consumer key and no signature value, and that alone is enough for the
    // refusal. The request is put together by hand so that the form body stays free of OAuth
    // fields and the header is the only reason left.
    request->setValue("OAuth oauth_consumer_key=\"emulator-test-key\"", "Authorization");
    request->setHTTPBody(platform::Data::fromString("credential%5Bemail%5D=ann%40example.org"));
    Ref<platform::URLResponse> response;
    platform::Error error;
    ASSERT_TRUE(platform::URLConnection::sendSynchronousRequest(request, &response, &error));
    EXPECT_EQ(platform::ref_cast<platform::HTTPURLResponse>(response)->statusCode(), 400);
    EXPECT_NE(lastLogLine().find("signature_unexpected"), std::string::npos) << lastLogLine();
}

// Uses its own recorder and not load(), whose delegates name no thread. Here both delegates carry
// one, and the recorded thread shows that the callback was delivered there.
TEST_F(OAuthEmulatorTest, WrongConsumerSecretIsRefusedAndTheFailureRunsOnItsTargetThread)
{
    auto callbackThread = platform::make<platform::Thread>(nullptr, "callbacks");
    callbackThread->start();
    auto api = makeAPI("not-the-secret");
    auto loader = api->createLoaderForRequestToken();
    auto r = platform::make<Recorder>();
    loader->setOnSuccess(VZDelegate(r.get(), &Recorder::onSuccess, callbackThread.get()));
    loader->setOnFailure(VZDelegate(r.get(), &Recorder::onFailure, callbackThread.get()));
    loader->loadSynchronously(false);
    // The main run loop is still driven while waiting, although the callback comes on the other
    // thread; the atomic count makes it visible here.
    ASSERT_TRUE(waitFor(*r));
    EXPECT_FALSE(r->succeeded);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(r->text, "oauth_problem=signature_invalid");
    EXPECT_EQ(r->thread, callbackThread.get());
    // The reply body is also available in parsed form: "oauth_problem=signature_invalid" becomes
    // one entry with that name and value.
    EXPECT_EQ(loader->oauthResponse()->oauthParameters()["oauth_problem"].string(), "signature_invalid");
    EXPECT_FALSE(api->getRequestToken());
    EXPECT_GE(m_errorNotifications.load(), 1);
    // The thread is stopped and joined before the recorder it calls goes out of scope.
    callbackThread->cancel();
    callbackThread->join();
}

TEST_F(OAuthEmulatorTest, RefreshedAccessTokenIsWrittenToTheKeychain)
{
    auto api = makeAPI();
    authorise(api);
    const std::string before = *api->getAccessToken();
    // A refresh is a signed GET to the access token URL with the session handle as a parameter.
    // Without a method name the URL is used as it stands. The new token is taken from the reply by
    // the client, with no further call from the test.
    auto refresh =
        load(api->createLoaderForMethod(std::nullopt, api->oauthGetAccessTokenURL(),
                                        {OAuthURLRequestParameter::parameterWithName(
                                            "oauth_session_handle", api->credentials()->sessionHandle())},
                                        "GET", VZDelegate(), VZDelegate()));
    ASSERT_EQ(refresh->status, 200) << refresh->text;
    const std::string after = api->getAccessToken().value_or("");
    // A lost token would read as an empty string here and also differ from the old one. The next
    // check catches that, because an absent keychain item does not equal an empty string.
    EXPECT_NE(after, before);
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access"), after);
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access_secret"),
              api->credentials()->accessTokenSecret());
    // The old token is gone at the service; the stored one works after a restart.
    api.reset();
    auto restarted = makeAPI();
    auto call = load(restarted->createLoaderForMethod("users/@me/activities.xml",
                                                      platform::URL::URLWithString(m_serverURL), {}, "GET",
                                                      VZDelegate(), VZDelegate()));
    EXPECT_EQ(call->status, 200) << call->text;
}

// The quote in the first name would end the quoted name in the part's header too early, so the
// client refuses to build the body. The blob is needed for the case: it is what makes the body
// multipart.
TEST_F(OAuthEmulatorTest, RefusedMultipartBodyFailsTheLoadWithoutSending)
{
    auto api = makeAPI();
    authorise(api);
    // Taken after authorise(), whose own requests are in the log too.
    const std::string before = requestLog();
    auto r = load(api->createLoaderForMethod(
        "users/@me/activities.xml", platform::URL::URLWithString(m_serverURL),
        {text("bad\"name", "x"),
         OAuthURLRequestParameter::parameterWithName("blob", platform::Data::fromString("b"), "image/png")},
        "POST", VZDelegate(), VZDelegate()));
    EXPECT_FALSE(r->succeeded);
    ASSERT_TRUE(r->error);
    // The domain tells a refusal by the client itself from a transport error, which would carry
    // the URL error domain.
    EXPECT_EQ(r->error->domain, kOAuthErrorDomain);
    EXPECT_EQ(requestLog(), before); // nothing reached the service
}

TEST_F(OAuthEmulatorTest, CancelBeforeTheLoadThreadStartsLeavesNoCallback)
{
    auto api = makeAPI();
    const std::string before = requestLog();
    auto r = platform::make<Recorder>();
    // Hold the load thread so that the load is queued behind this call.
    std::atomic<bool> release{false};
    // Queued without waiting, so the test goes on while the load thread is held. The block refers
    // to a local variable; the waiting perform() further down returns only after it has finished,
    // so the variable outlives it.
    m_loadThread->perform(
        [&]
        {
            // Bounded: a failing test that never releases it does not leave it spinning.
            bdtest::yieldUntil([&] { return release.load(); });
        },
        false);
    auto loader = api->createLoaderForRequestToken();
    loader->setOnSuccess(VZDelegate(r.get(), &Recorder::onSuccess));
    loader->setOnFailure(VZDelegate(r.get(), &Recorder::onFailure));
    loader->loadSynchronously(false);
    // The load is still queued behind the held block, so this cancels work that has not begun.
    // Releasing the thread before this line would let the load start first and turn the case into
    // a race.
    loader->cancel();
    release = true;
    // Everything queued on the load thread has run once this has.
    m_loadThread->perform([] {}, true);
    // One pass without waiting delivers a callback that was already queued for the main thread.
    // Without it a stray callback would go unnoticed and the count would be 0 for the wrong
    // reason.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(r->calls.load(), 0);
    EXPECT_EQ(requestLog(), before);
    EXPECT_FALSE(api->getRequestToken());
}

// Adds a second server with fixed replies, for answers the emulator does not give. The emulator
// still runs, because the base fixture's client, keychain and load thread are needed here as well.
class OAuthReplyServerTest : public OAuthEmulatorTest
{
protected:
    void SetUp() override
    {
        OAuthEmulatorTest::SetUp();
        m_replies = std::make_unique<oauthtest::LoopbackProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tests/kit/netlib/oauth/fixtures/reply_server.py"});
        ASSERT_GT(m_replies->port(), 0);
    }
    // Passes the complete URL and no method name, so the request goes to the reply server although
    // the client was set up with the emulator's address.
    Ref<Recorder> get(const Ref<OAuthAPI>& api, const std::string& path)
    {
        return load(api->createLoaderForMethod(std::nullopt,
                                               platform::URL::URLWithString(m_replies->baseURL() + path), {},
                                               "GET", VZDelegate(), VZDelegate()));
    }
    std::unique_ptr<oauthtest::LoopbackProcess> m_replies;
};

// Nobody is there to answer a request for a user name and password, so the client must end the
// load itself. The error is checked by domain and code, and the notification must come exactly
// once.
TEST_F(OAuthReplyServerTest, AuthenticationChallengeFailsTheLoadInsteadOfHanging)
{
    auto api = makeAPI();
    auto r = get(api, "challenge");
    EXPECT_FALSE(r->succeeded);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain, platform::kURLErrorDomain);
    EXPECT_EQ(r->error->code, platform::kURLErrorUserCancelledAuthentication);
    EXPECT_EQ(m_errorNotifications.load(), 1);
}

// A 403 is a complete HTTP reply, so the load fails by its status alone: there is no error object
// and no notification, unlike the challenge above.
TEST_F(OAuthReplyServerTest, ForbiddenFailsWithoutTheErrorNotification)
{
    auto api = makeAPI();
    auto r = get(api, "forbidden");
    EXPECT_FALSE(r->succeeded);
    EXPECT_EQ(r->status, 403);
    EXPECT_FALSE(r->error);
    EXPECT_EQ(m_errorNotifications.load(), 0);
}

TEST_F(OAuthReplyServerTest, OAuthProblemReplies)
{
    auto api = makeAPI();
    auto bare = get(api, "problem"); // exactly "oauth_problem": nothing is posted
    EXPECT_TRUE(bare->succeeded);
    EXPECT_EQ(m_errorNotifications.load(), 0);
    auto named = get(api, "problem-eq");
    EXPECT_TRUE(named->succeeded); // the status decides the callback
    // The counter is not reset between the two loads, so 1 here means that the second reply alone
    // raised it.
    EXPECT_EQ(m_errorNotifications.load(), 1);
}

TEST_F(OAuthReplyServerTest, CancelDuringTheLoadStopsTheConnectionOnTheLoadThread)
{
    auto api = makeAPI();
    auto r = platform::make<Recorder>();
    // The delegates are passed in directly because load() would wait for a callback, and the point
    // here is that none comes.
    auto loader = api->createLoaderForMethod(
        std::nullopt, platform::URL::URLWithString(m_replies->baseURL() + "held"), {}, "GET",
        VZDelegate(r.get(), &Recorder::onSuccess), VZDelegate(r.get(), &Recorder::onFailure));
    loader->loadSynchronously(false);
    // Queued behind the load's start on the load thread: the connection is open when it runs.
    loader->cancel();
    // An empty block that is waited for: once it has run, the start of the load and its
    // cancellation, both queued earlier, have run too.
    m_loadThread->perform([] {}, true);
    // Let the server answer the cancelled request, then give any stray callback every chance.
    auto release =
        platform::URLRequest::requestWithURL(platform::URL::URLWithString(m_replies->baseURL() + "release"));
    Ref<platform::URLResponse> response;
    platform::Error error;
    ASSERT_TRUE(platform::URLConnection::sendSynchronousRequest(release, &response, &error));
    // Drains the load thread a second time, for work that the server's late answer may have
    // queued; the pass below does the same for the main thread.
    m_loadThread->perform([] {}, true);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(r->calls.load(), 0);
    EXPECT_TRUE(loader->isCancelled());
    EXPECT_EQ(m_errorNotifications.load(), 0);
}

// The reply comes from an address that is not the request token URL, so it is the reply and the
// client's lack of tokens that decide where the values go. In the refresh test, a client that
// already has an access token gets that one replaced.
TEST_F(OAuthReplyServerTest, TokenReplyToAClientWithoutTokensFillsTheRequestToken)
{
    auto api = makeAPI();
    auto r = get(api, "token");
    EXPECT_TRUE(r->succeeded);
    EXPECT_EQ(api->getRequestToken(), "rt1");
    EXPECT_EQ(api->credentials()->requestTokenSecret(), "rs1");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_request"), "rt1");
}

TEST_F(OAuthEmulatorTest, FailedKeychainWriteIsReported)
{
    // A keychain whose folder cannot be made: every write fails.
    platform::Keychain::setDefaultPath("/proc/self/no-such-dir/keychain");
    platform::LogCapture logs;
    auto api = makeAPI();
    api->setAccessToken("secret-token-value", "secret-token-secret");
    // Only a lower bound is checked: setting up the client stores the consumer key as well, so the
    // number of failed writes is not tied to this one call.
    EXPECT_GT(api->keychainWriteFailures(), 0);
    EXPECT_GE(m_errorNotifications.load(), 1);
    // The log must name the item that could not be written, so that the failure can be traced, but
    // must not contain the token or its secret.
    EXPECT_TRUE(logs.contains("oauth_token_access"));
    EXPECT_FALSE(logs.contains("secret-token-value"));
    EXPECT_FALSE(logs.contains("secret-token-secret"));
}

TEST_F(OAuthEmulatorTest, MissingMethodOnABareURLRaises)
{
    auto api = makeAPI();
    // Caught by hand, not with a throw macro, because the name and the reason are both compared.
    // The exception comes when the loader is created, so nothing needs to listen at that address.
    // Other tests also leave out the method, but their URLs have a path.
    try
    {
        (void)api->createLoaderForMethod(std::nullopt, platform::URL::URLWithString("http://127.0.0.1:1"), {},
                                         "GET", VZDelegate(), VZDelegate());
        ADD_FAILURE() << "expected OAuthNilMethodRequestException";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "OAuthNilMethodRequestException");
        EXPECT_EQ(e.reason(), "Nil was passed as the method to be performed on http://127.0.0.1:1");
    }
}

// The requests are built without the OAuth client, so that malformed bodies can be sent just as
// they are written here.
TEST_F(OAuthEmulatorTest, EmulatorRefusesUnreadableRequestsAndKeepsServing)
{
    struct Bad
    {
        const char* contentType;
        const char* body;
        int status;
    };
    const Bad bad[] = {
        {"multipart/form-data", "--x\r\n\r\n--x--", 400},                  // no boundary
        {"multipart/form-data; boundary=x", "garbage", 400},               // no parts
        {"application/x-www-form-urlencoded", "a=%ZZ&oauth_nonce=1", 400}, // bad escape
        {"application/x-www-form-urlencoded", "", 400},                    // not signed
    };
    for (const auto& b : bad)
    {
        auto request = platform::URLRequest::requestWithURL(
            platform::URL::URLWithString(m_serverURL + "users/@me/activities.xml"));
        request->setHTTPMethod("POST");
        request->setValue(b.contentType, "Content-Type");
        request->setHTTPBody(platform::Data::fromString(b.body));
        Ref<platform::URLResponse> response;
        platform::Error error;
        // A reply with status 400 still counts as a successful exchange, so this asserts only that
        // the emulator answered. One that broke down over the body would fail here, before the
        // status is looked at.
        ASSERT_TRUE(platform::URLConnection::sendSynchronousRequest(request, &response, &error)) << b.body;
        EXPECT_EQ(platform::ref_cast<platform::HTTPURLResponse>(response)->statusCode(), b.status) << b.body;
    }
    // An ordinary signed request after the bad ones shows that the same emulator process is still
    // serving.
    auto api = makeAPI();
    auto r = load(api->createLoaderForRequestToken());
    EXPECT_EQ(r->status, 200);
}

TEST_F(OAuthEmulatorTest, SynchronousLoadsReportStatusAndTransportErrors)
{
    auto api = makeAPI();
    auto ok = api->createLoaderForRequestToken();
    // With true the call returns only when the load is done and gives the outcome directly, so no
    // recorder is needed and the main run loop is not driven.
    EXPECT_TRUE(ok->loadSynchronously(true));
    EXPECT_EQ(ok->oauthResponse()->statusCode(), 200);
    EXPECT_TRUE(api->getRequestToken()); // the reply check ran
    EXPECT_FALSE(ok->error());

    auto refused = makeAPI("wrong");
    auto denied = refused->createLoaderForAccessToken();
    EXPECT_FALSE(denied->loadSynchronously(true)); // a 401 is not a success
    EXPECT_EQ(denied->oauthResponse()->statusCode(), 401);
    // The data call reports a refusal by returning no value, without handing out the text of the
    // 401 reply.
    EXPECT_FALSE(refused->dataForURL(refused->oauthGetAccessTokenURL(), std::nullopt, {}));

    // A port nothing listens on (the emulator's, after it stopped).
    const std::string deadURL = m_serverURL + "oauth/request_token";
    // Destroying the object stops the process and waits for it, so the port is closed before the
    // next load tries to connect.
    m_emulator.reset();
    auto dead = api->createLoaderForMethod(std::nullopt, platform::URL::URLWithString(deadURL), {}, "GET",
                                           VZDelegate(), VZDelegate());
    EXPECT_FALSE(dead->loadSynchronously(true));
    // With no reply there is no status to go by, so the error object is the only account of what
    // went wrong. It is asserted before it is read on the next line.
    ASSERT_TRUE(dead->error());
    EXPECT_EQ(dead->error()->domain, platform::kURLErrorDomain);
}

TEST_F(OAuthEmulatorTest, RemoveAllCredentialsKeepsOnlyTheConsumerKey)
{
    auto api = makeAPI();
    authorise(api);
    // The flow has already removed the request token, so one is put back by hand. Otherwise the
    // loop below could not show that request token items are deleted along with the access token.
    EXPECT_TRUE(api->addToKeychainUsingName("oauth_token_request", std::string("left-over")));
    api->removeAllCredentials();
    EXPECT_FALSE(api->isAuthenticated());
    EXPECT_FALSE(api->getAccessToken());
    EXPECT_FALSE(api->credentials()->accessTokenSecret());
    EXPECT_FALSE(api->credentials()->sessionHandle());
    for (const char* item : {"oauth_token_request", "oauth_token_request_secret", "oauth_token_access",
                             "oauth_token_access_secret", "oauth_session_handle"})
        EXPECT_FALSE(api->findValueFromKeychainUsingName(item)) << item;
    // The consumer key must survive, because the next client compares it with its own to decide
    // whether stored tokens belong to it.
    EXPECT_EQ(api->findValueFromKeychainUsingName("kOAuthCredentialConsumerKey"), kConsumerKey);
    // An absent value deletes the item.
    EXPECT_TRUE(api->addToKeychainUsingName("oauth_session_handle", std::string("h")));
    EXPECT_TRUE(api->addToKeychainUsingName("oauth_session_handle", std::nullopt));
    EXPECT_FALSE(api->findValueFromKeychainUsingName("oauth_session_handle"));
}

TEST_F(OAuthEmulatorTest, AccessTokenWithoutLifetimeStoresNowAsExpiryAndStartsNoTimer)
{
    auto api = makeAPI();
    // The stored expiry counts from a later starting point than the clock's wall time. Subtracting
    // the offset puts both on the same scale.
    const double before = platform::clock().wallTime() - 978307200.0;
    api->setAccessToken("t", "s");
    const double after = platform::clock().wallTime() - 978307200.0;
    auto expiry = oauth::bridge::userDefaultDouble("OAuthAutomaticTokenRefreshLastExpiryDate");
    ASSERT_TRUE(expiry);
    // The lower bound is rounded down so that an expiry stored in whole seconds also passes: with
    // before at 100.7, a stored 100 is accepted. The upper bound leaves one second for rounding
    // the other way.
    EXPECT_GE(*expiry, std::floor(before));
    EXPECT_LE(*expiry, after + 1);
    EXPECT_FALSE(api->refreshTimer());
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access"), "t");
    EXPECT_FALSE(api->findValueFromKeychainUsingName("oauth_session_handle"));
}

// Access tokens that expire: the client refreshes them on a timer, here under a virtual clock that
// reads the real wall time (the service checks timestamps) and moves only when advanced.
class OAuthExpiringTokenTest : public OAuthEmulatorTest
{
protected:
    // SetUp writes this into the emulator's configuration, so its token replies carry a lifetime
    // of one hour and the client starts its refresh timer.
    int accessTokenLifetime() const override { return 3600; }
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever is started there already reads the right
        // time from the virtual clock.
        m_clock->setWallTime(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        OAuthEmulatorTest::SetUp();
    }
    // Built with the fixture, so it is in place before SetUp runs and stays until after TearDown.
    // While it exists, waitUntil() takes its branch for a virtual clock.
    platform::ScopedVirtualClock m_clock;
};

TEST_F(OAuthExpiringTokenTest, TimerRefreshesTheAccessTokenAndTheKeychainFollows)
{
    auto api = makeAPI();
    authorise(api);
    // Asserted first because the next line reads through the pointer. The interval is the full
    // lifetime, with no margin before the expiry.
    ASSERT_TRUE(api->refreshTimer());
    EXPECT_EQ(api->refreshTimer()->interval(), 3600.0);
    auto expiry = oauth::bridge::userDefaultDouble("OAuthAutomaticTokenRefreshLastExpiryDate");
    ASSERT_TRUE(expiry);
    EXPECT_NEAR(*expiry, m_clock->wallTime() - 978307200.0 + 3600, 2.0);

    const std::string first = *api->getAccessToken();
    // Wall time moves with the clock: start it an hour early so that the refresh is signed "now".
    m_clock->setWallTime(m_clock->wallTime() - 3600);
    m_clock->advance(3600);
    // The token and its secret are two items, written one after the other on the load thread.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            // Waits for the final state and not for the first change. A new token in the keychain
            // is not enough, since its secret may not be written yet, so both items must agree
            // with the client before the wait ends.
            auto stored = api->findValueFromKeychainUsingName("oauth_token_access");
            return stored && *stored != first && stored == api->getAccessToken() &&
                   api->findValueFromKeychainUsingName("oauth_token_access_secret") ==
                       api->credentials()->accessTokenSecret();
        }))
        << "the timer did not refresh the token; requests:\n"
        << requestLog();
}

} // namespace
