/*
 * These tests drive the XP session through login, retry after a 401, logout, failure and time-out,
 * and check it from two sides: what the observers were told and which requests the emulator
 * logged. Most start an action and turn the run loop until a flag, an answer or an observer's
 * entry appears, and then compare whole lists, so that an extra call fails as surely as a lacking
 * one. The emulator's log grows over a test, so loops that count requests take a figure beforehand
 * and compare differences. The time-out tests add a virtual clock, and the last fixture swaps the
 * scripted bootstrap for the kit's own.
 */
#include "XPTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using platform::Ref;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using xptest::XPTest;

namespace
{

// Gives the last n entries, or the whole list when it has fewer: with 2 entries and n = 3, min()
// picks 2 and the range starts at begin() instead of before it.
std::vector<std::string> tail(std::vector<std::string> v, std::size_t n)
{
    return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

// Looks in the process-wide cookie store, which the fixture's SetUp empties, so a cookie found
// here was set during the current test.
bool hasSessionCookie()
{
    for (const auto& c : platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        if (c->name() == "_of_session")
            return true;
    return false;
}

} // namespace

TEST_F(XPTest, LoginMakesTheDeviceSessionRunsTheBootstrapThenMakesTheUserSession)
{
    // The password is passed on purpose: the field list checked further down has no entry for it.
    session().loginUserId("42", std::string("typed password"));
    EXPECT_TRUE(session().hasPostDeviceInvocation());
    // A second login before the device reply keeps only the first stored call.
    session().loginUserId("77", std::nullopt);
    // The session is built up over several replies, so the test has to keep the run loop turning;
    // the 20 seconds are just the bound for a failure.
    ASSERT_TRUE(bdtest::runUntil([&] { return session().createdUserSession(); }, 20));
    // A single entry also shows that the login for "77" was dropped, since a second stored call
    // would have run the bootstrap again.
    EXPECT_THAT(bootstrap().calls, ElementsAre("user 42"));
    EXPECT_FALSE(session().hasPostDeviceInvocation());
    EXPECT_THAT(calls(), ElementsAre("POST /xp/devices 200", "POST /xp/sessions 200"));
    // The user session's fields; the password stayed on the device (the bootstrap logs in by id).
    auto log = logged();
    // Index 1 is the user session call, because the device session call comes first in the log.
    EXPECT_EQ(log[1].entry["user_id"].stringValue(), "42");
    std::vector<std::string> fields;
    for (const auto& f : log[1].entry["fields"].array())
        fields.push_back(f.stringValue());
    EXPECT_THAT(fields, ElementsAre("app-version", "of-version", "platform", "user_id"));
    EXPECT_THAT(told(), ElementsAre("login 42"));
    ASSERT_TRUE(session().currentUser());
    EXPECT_EQ(session().currentUser()->userId(), "42");

    auto me = run(VZXPRequest::getRequestWithPath("xp/me"));
    EXPECT_EQ(me->code(), 200);
    EXPECT_EQ(me->jsonValue()["user"]["id"].stringValue(), "42");
}

// The session answers a 401 by logging the last user in again and sending the same request once
// more. The log shows the hidden first answer, and the receivers show what got through.
TEST_F(XPTest, A401LogsInAgainAndRetriesOnceNotTwice)
{
    logIn();
    // The server forgot the user: one new login, then the same request succeeds.
    control(R"({"expire_users": true})");
    auto rec = run(VZXPRequest::getRequestWithPath("xp/me"));
    // Three answers are one each for text, data and JSON. Had the first 401 been passed on, it
    // would have filled these three places and code() would be 401.
    ASSERT_EQ(rec->answers.size(), 3u) << "the receivers heard only the retried answer";
    EXPECT_EQ(rec->code(), 200);
    EXPECT_THAT(bootstrap().calls, ElementsAre("user 42", "user 42"));
    EXPECT_THAT(tail(calls(), 3), ElementsAre("GET /xp/me 401", "POST /xp/sessions 200", "GET /xp/me 200"));

    // A server that keeps answering 401: one new login and one retry, then the 401 is the answer.
    control(R"({"deny_me": true})");
    // The log already holds the calls of the first half, so its length is kept and that many
    // entries are cut off below.
    const std::size_t before = calls().size();
    rec = run(VZXPRequest::getRequestWithPath("xp/me"));
    ASSERT_EQ(rec->answers.size(), 3u);
    EXPECT_EQ(rec->code(), 401);
    std::vector<std::string> after = calls();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_THAT(after, ElementsAre("GET /xp/me 401", "POST /xp/sessions 200", "GET /xp/me 401"));
    // One bootstrap for logIn(), one for the expired user and one for the denied request make 3; a
    // second retry would have made it more.
    EXPECT_EQ(bootstrap().calls.size(), 3u);
    // The retry kept the signature it was made with (the emulator checked it again).
    EXPECT_TRUE(logged().back().entry["signed"].boolValue());
}

// Without a known last user there is nobody to log in again, so the 401 goes straight to the
// receivers. Both an empty id and "0" have to count as no user.
TEST_F(XPTest, A401WithoutAnyEarlierLoginReachesTheReceivers)
{
    for (const char* lastUser : {"", "0"})
    {
        SCOPED_TRACE(std::string("last logged-in user \"") + lastUser + "\"");
        auto user = VZUser::invalidUser();
        user->setResourceId(lastUser);
        VadoZidor::setLocalUser(user);
        auto r = VZXPRequest::getRequestWithPath("xp/me");
        // With this requirement off, the request goes out though nobody is logged in, and the
        // emulator gets the chance to answer 401.
        r->setRequiresUserSession(false);
        auto rec = run(r);
        EXPECT_EQ(rec->code(), 401);
        EXPECT_TRUE(bootstrap().calls.empty());
    }
}

TEST_F(XPTest, LogoutEndsTheUserSessionAndARefusedOneForcesANewDeviceSession)
{
    struct Case
    {
        const char* name;
        int refuse; // the emulator's status for the logout, 0 = accepted
        bool deviceSessionKept;
    };
    for (const Case& c : std::vector<Case>{{"accepted", 0, true}, {"refused", 500, false}})
    {
        SCOPED_TRACE(c.name);
        // The observer lives as long as the fixture, so the entries of the case before have to go
        // for the exact comparison below.
        told().clear();
        control(std::string(R"({"refuse_logout": )") + std::to_string(c.refuse) + "}");
        logIn();
        // The cookie has to be there before the logout, or finding none after the refused one
        // would prove nothing.
        ASSERT_TRUE(hasSessionCookie());
        const auto earlier = calls();
        // Both cases share one session and one log. The accepted logout goes from 1 device call to
        // 1, a difference of 0; the refused one starts at 1 and ends at 2, a difference of 1.
        const std::size_t devicesBefore = static_cast<std::size_t>(
            std::count(earlier.begin(), earlier.end(), std::string("POST /xp/devices 200")));

        session().logoutUser();
        // The logout is still under way when the call returns, and session changes stay barred
        // until its reply has been handled. The wait below relies on this flag going from false to
        // true.
        EXPECT_FALSE(session().sessionChangeAllowed());
        ASSERT_TRUE(bdtest::runUntil([&] { return session().sessionChangeAllowed(); }, 20));
        // The observers hear of the logout in both cases: even a status of 500 ends the user
        // session on the device, and just the fate of the device session differs.
        EXPECT_THAT(told(), ElementsAre("login 42", "logout 42"));
        EXPECT_FALSE(session().currentUser());
        EXPECT_FALSE(session().createdUserSession());
        EXPECT_EQ(session().createdDeviceSession(), c.deviceSessionKept);
        EXPECT_EQ(hasSessionCookie(), c.deviceSessionKept) << "\"_of_session\" cleared only after a refusal";

        // The next request that needs a device session makes a new one only after a refusal.
        auto r = sessionless(VZXPRequest::getRequestWithPath("xp/echo"));
        // sessionless() turned both requirements off, so the one for the device session is put
        // back here, and the user session stays out of the test.
        r->setRequiresDeviceSession(true);
        EXPECT_EQ(run(r)->code(), 200);
        const auto all = calls();
        const std::size_t devicesAfter =
            std::count(all.begin(), all.end(), std::string("POST /xp/devices 200"));
        EXPECT_EQ(devicesAfter - devicesBefore, c.deviceSessionKept ? 0u : 1u);
        EXPECT_TRUE(logged().back().deviceSession);
    }
}

// Each case lets the login that follows a 401 fail with another transport error. The request
// waiting for its retry must then be answered with the failure, and the session must be free for
// the next change.
TEST_F(XPTest, ABootstrapFailureFailsWhatIsQueuedAndTellsTheObservers)
{
    struct Case
    {
        const char* name;
        long transportError;
        // Null where the case checks no more than that the text contains "SSLFailure"; otherwise
        // the observer's whole entry has to match.
        const char* toldFailure;
    };
    const std::vector<Case> cases = {
        {"no answer", -1001, "failure none"},
        {"untrusted certificate", -1202,
         "failure SSLFailure: Unable to authenticate SSL certificate. Please check your date and time "
         "settings!"},
        {"certificate date", -1201, nullptr},
        {"secure connection", -1200, nullptr},
    };
    logIn();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        told().clear();
        // The script is switched to failure after logIn(), which needs a bootstrap that succeeds.
        bootstrap().succeed = false;
        bootstrap().failureCode = c.transportError;
        // The server forgot the user; the login the 401 starts fails in the bootstrap.
        control(R"({"expire_users": true})");
        auto rec = run(VZXPRequest::getRequestWithPath("xp/me"));
        ASSERT_EQ(rec->answers.size(), 3u) << "the waiting retry was failed, not left in the queue";
        // The first send did get a 401, but the receivers hear 0, the code for a request that
        // ended without an HTTP answer of its own.
        EXPECT_EQ(rec->code(), 0);
        ASSERT_TRUE(rec->exception());
        EXPECT_EQ(rec->exception()->className(), "SessionFailure");
        EXPECT_TRUE(session().queuedRequests().empty());
        EXPECT_TRUE(session().sessionChangeAllowed());
        ASSERT_EQ(told().size(), 1u);
        if (c.toldFailure)
            EXPECT_EQ(told()[0], c.toldFailure);
        else
            EXPECT_THAT(told()[0], HasSubstr("SSLFailure"));
        EXPECT_EQ(calls().back(), "GET /xp/me 401") << "no user session call, no second send";
    }
}

TEST_F(XPTest, AFirstLoginWhoseBootstrapFailsSendsNoUserSession)
{
    bootstrap().succeed = false;
    session().loginNewUser();
    // Waits for the observer's entry, since createdUserSession() never becomes true on this path.
    ASSERT_TRUE(bdtest::runUntil([&] { return !told().empty(); }, 20));
    EXPECT_THAT(bootstrap().calls, ElementsAre("new account"));
    EXPECT_THAT(told(), ElementsAre("failure none"));
    EXPECT_TRUE(session().sessionChangeAllowed());
    EXPECT_FALSE(session().createdUserSession());
    EXPECT_THAT(calls(), ElementsAre("POST /xp/devices 200"));
}

TEST_F(XPTest, ARefusedDeviceSessionFailsTheRequestsThatNeedItAndServesTheOthers)
{
    control(R"({"refuse_devices": 500})");
    // The two requests differ in their query, so the echoed "which=plain" further down identifies
    // the one that was really sent.
    auto needsDevice = sessionless(VZXPRequest::getRequestWithPath("xp/echo", std::string("which=device")));
    needsDevice->setRequiresDeviceSession(true);
    auto plain = sessionless(VZXPRequest::getRequestWithPath("xp/echo", std::string("which=plain")));
    auto a = platform::make<xptest::Receiver>();
    auto b = platform::make<xptest::Receiver>();
    needsDevice->onRespondJSON(a);
    plain->onRespondJSON(b);
    needsDevice->execute();
    plain->execute(); // waits too: a session change is under way
    // Neither has gone out yet: the first started the device session call, and the second queued
    // behind it although it needs no session.
    EXPECT_EQ(session().queuedRequests().size(), 2u);
    ASSERT_TRUE(bdtest::runUntil([&] { return !a->answers.empty() && !b->answers.empty(); }, 20));
    EXPECT_EQ(a->code(), 0);
    ASSERT_TRUE(a->exception());
    EXPECT_EQ(a->exception()->className(), "SessionFailure");
    EXPECT_EQ(b->code(), 200);
    EXPECT_EQ(b->jsonValue()["echo"]["query"].stringValue(), "which=plain");
    EXPECT_FALSE(session().createdDeviceSession());
    EXPECT_THAT(told(), ElementsAre("failure ServerException: Device refused"));
    // A single echo call in the log shows that the request needing the device session was failed
    // without being sent.
    EXPECT_THAT(calls(), ElementsAre("POST /xp/devices 500", "GET /xp/echo 200"));
}

TEST_F(XPTest, ARefusedUserSessionTellsTheObserversTheServersException)
{
    control(R"({"refuse_sessions": 409})");
    session().loginUserId("42", std::nullopt);
    ASSERT_TRUE(bdtest::runUntil([&] { return !told().empty(); }, 20));
    // The observer writes the class name, a colon and the message, so this checks that both parts
    // of the server's exception reach it.
    EXPECT_THAT(told(), ElementsAre("failure StaleObjectError: User session refused"));
    EXPECT_FALSE(session().createdUserSession());
    // The refusal concerns the user session alone; the device session made just before it is kept.
    EXPECT_TRUE(session().createdDeviceSession());
    EXPECT_TRUE(session().sessionChangeAllowed());
}

// ---- time-outs under the virtual clock

class XPTimeOut : public XPTest
{
protected:
    // Runs ready work, advancing the clock in the HTTP client's status-timer steps, until done()
    // holds or `limit` virtual seconds have passed (bounded in real time too). Time stands still
    // while an attempt the client started has not reached the emulator yet.
    bool advanceUntil(const std::function<bool()>& done, const std::function<std::size_t()>& started,
                      std::size_t before, double limit)
    {
        // This deadline uses the real clock, because virtual time may stand still for good if an
        // attempt never reaches the emulator, and then the limit on virtual seconds would not end
        // the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        double elapsed = 0;
        while (!done())
        {
            if (elapsed > limit || std::chrono::steady_clock::now() > deadline)
                return false;
            // A timeout of 0 handles what is ready without waiting. Several passes let work that
            // schedules more work settle before the clock moves.
            for (int i = 0; i < 5; ++i)
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
            std::this_thread::yield();
            // Compares the attempts logged since the start with those the client began. After the
            // first resend retryCount() is 1, so 2 are expected; with 1 new entry in the log the
            // clock is held. Moving it on could time the attempt out before the emulator had
            // logged it, and the count of sends would come out short.
            if (stalled() - before < started())
                continue;
            clock->advance(0.25);
            elapsed += 0.25;
        }
        return true;
    }
    // Reads the whole log again on each call and counts over the entire test, so callers subtract
    // an earlier figure.
    std::size_t stalled() const
    {
        std::size_t n = 0;
        for (const auto& l : logged())
            if (l.path == "/xp/stall")
                ++n;
        return n;
    }
    // As a member it exists before SetUp runs and until after TearDown, so the kit is started and
    // stopped under virtual time too.
    platform::ScopedVirtualClock clock;
};

TEST_F(XPTimeOut, TimeOutRetriesResendOnlyWhatTheClientsRetryRuleAllows)
{
    struct Case
    {
        const char* method;
        // With 20 seconds for each attempt, 3 sends take about 60 virtual seconds and fit well
        // within the limit of 120 given below. POST is not resent, so its first time-out is the
        // answer.
        std::size_t sends; // the first send and the 20-second time-outs' resends
    };
    for (const Case& c : std::vector<Case>{{"GET", 3}, {"PUT", 3}, {"POST", 1}})
    {
        SCOPED_TRACE(c.method);
        const std::size_t before = stalled();
        auto r = sessionless(VZXPRequest::requestWithPath("xp/stall", c.method, std::string("a=1")));
        auto rec = platform::make<xptest::Receiver>();
        // Just the text and JSON receivers are registered, hence the wait for 2 answers instead of
        // the usual 3.
        r->onRespondText(rec)->onRespondJSON(rec);
        r->execute();
        // Holds a reference to the HTTP request, so its retry count can be read all through the
        // wait.
        Ref<NLHTTPRequest> http = r->httpRequest();
        ASSERT_TRUE(advanceUntil([&] { return rec->answers.size() == 2; },
                                 [&] { return static_cast<std::size_t>(http->retryCount()) + 1; }, before,
                                 120));
        EXPECT_EQ(stalled() - before, c.sends);
        EXPECT_EQ(rec->code(), 0);
        ASSERT_TRUE(rec->exception());
        EXPECT_EQ(rec->exception()->className(), "ServerException");
        EXPECT_EQ(rec->exception()->message(), "The request timed out");
    }
}

// ---- the facade's login

namespace
{

class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded() { calls.push_back("succeeded"); }
    void failed() { calls.push_back("failed"); }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(XPTest, TheFacadesLoginRunsTheBootstrapThenTheUserSessionAndHearsTheOutcome)
{
    // Stores the player's approval, without which the kit sends nothing for the player.
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("YES")),
                                                              "VadoZidorUserOptionUserDedirApproval");
    auto first = platform::make<Callbacks>();
    VadoZidor::doBootstrapAsUserId(std::string("42"), VZDelegate(first.get(), &Callbacks::succeeded),
                                   VZDelegate(first.get(), &Callbacks::failed));
    // The outcome is delivered from the run loop, which has not turned since the call, so the
    // login is sure to be unfinished here.
    EXPECT_TRUE(VadoZidor::isBootstrapInProgress());
    ASSERT_TRUE(bdtest::runUntil([&] { return !first->calls.empty(); }, 20));
    EXPECT_THAT(first->calls, ElementsAre("succeeded"));
    EXPECT_TRUE(VadoZidor::isSuccessfullyBootstrapped());
    EXPECT_FALSE(VadoZidor::isBootstrapInProgress());
    EXPECT_THAT(bootstrap().calls, ElementsAre("user 42"));
    EXPECT_THAT(calls(), ElementsAre("POST /xp/devices 200", "POST /xp/sessions 200"));
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "42");

    // A login whose bootstrap fails reaches the facade's failure callbacks.
    bootstrap().succeed = false;
    // A fresh object keeps the "succeeded" of the first login out of the second one's list.
    auto second = platform::make<Callbacks>();
    VadoZidor::doBootstrapAsUserId(std::string("42"), VZDelegate(second.get(), &Callbacks::succeeded),
                                   VZDelegate(second.get(), &Callbacks::failed));
    ASSERT_TRUE(bdtest::runUntil([&] { return !second->calls.empty(); }, 20));
    EXPECT_THAT(second->calls, ElementsAre("failed"));
    EXPECT_FALSE(VadoZidor::isBootstrapInProgress());
    EXPECT_TRUE(session().sessionChangeAllowed());
}

TEST_F(XPTest, WhileTheBootstrapServiceIsNotRunningTheDefaultLoginFails)
{
    // The session asks the kit's services for the bootstrap: the service is not running here.
    auto session = VZSession::sessionWithProductKey("game-key", "game-secret");
    auto observer = platform::make<xptest::Observer>();
    session->addObserver(observer);
    session->loginNewUser();
    ASSERT_TRUE(bdtest::runUntil([&] { return !observer->told.empty(); }, 20));
    EXPECT_THAT(observer->told, ElementsAre("failure none"));
    EXPECT_TRUE(session->sessionChangeAllowed());
    // The device session was made, so the failure reported above comes from the bootstrap step
    // after it.
    EXPECT_TRUE(session->createdDeviceSession());
}

// ---- the kit's own bootstrap

namespace
{

// Runs the login against the kit's own bootstrap service. The service is started after the kit and
// shut down before it.
class XPRealBootstrapTest : public XPTest
{
protected:
    bool useRealBootstrap() const override { return true; }
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        // The keychain is moved into the test's own directory before the kit starts, so that
        // nothing stored by an earlier run is read and nothing is left behind.
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        XPTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // has to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        VZBootstrapService::initializeService();
        ASSERT_TRUE(VZBootstrapService::sharedInstance());
    }
    void TearDown() override
    {
        VZBootstrapService::shutdownService();
        XPTest::TearDown();
        platform::Keychain::setDefaultPath("");
    }
};

} // namespace

TEST_F(XPRealBootstrapTest, LoginRunsTheKitsBootstrapOverTLSThenTheUserSession)
{
    VadoZidor::setUserApprovedDedir(); // the kit sends nothing for a player who has not approved it
    session().loginUserId("1234", std::nullopt);
    ASSERT_TRUE(bdtest::runUntil([&] { return !told().empty(); }, 20));
    std::string seen;
    for (const auto& c : calls())
        seen += c + "; ";
    ASSERT_TRUE(session().createdUserSession()) << told()[0] << " after " << seen;
    // The id is read back from the facade and not assumed to be the "1234" asked for; the checks
    // below compare the observer's entry and the logged user session with it.
    const std::string userId = VadoZidor::lastLoggedInUserId();
    EXPECT_FALSE(userId.empty());
    EXPECT_THAT(told(), ElementsAre("login " + userId));
    auto log = logged();
    std::vector<std::string> order;
    for (const auto& l : log)
        order.push_back(l.method + " " + l.path + " " + std::to_string(l.status));
    EXPECT_THAT(order,
                ElementsAre("POST /xp/devices 200", "POST /bootstrap.xml 200", "POST /xp/sessions 200"));
    EXPECT_EQ(log.back().entry["user_id"].stringValue(), userId)
        << "the user session names the bootstrapped user";
}
