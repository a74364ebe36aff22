// The session against the stand-in: request pacing on the virtual clock, the saved login across a
// restart (key and secret in the keychain), expiry, logout clearing the network's cookies, and the
// shared-session rule.

#include "StandInFixture.h"

#include "kit/facebook/SNKitLogout.h"

namespace
{

using namespace sntest;
using platform::Ref;

// Turns the session's callbacks into texts in the order they come, so a test compares a whole
// sequence, user ids included, with one vector. An empty vector then also shows that nothing was
// reported.
class SessionRecorder : public SNSessionDelegate
{
public:
    void sessionDidLogin(SNSession&, std::uint64_t uid) override
    {
        events.push_back("login " + std::to_string(uid));
    }
    void sessionDidNotLogin(SNSession&) override { events.push_back("not-login"); }
    void sessionWillLogout(SNSession&, std::uint64_t uid) override
    {
        events.push_back("will-logout " + std::to_string(uid));
    }
    void sessionDidLogout(SNSession&) override { events.push_back("logout"); }
    std::vector<std::string> events;
};

class SNSessionTest : public StandInTest
{
};

// The calls are made at virtual times 0, 0.5, 1.0 and 1.5. The window opened by the first one ends
// at 2.0, and three starts fill it, so the fourth has to wait although nothing else holds it back.
TEST_F(SNSessionTest, FourRequestsInTwoSecondsStartThreeAndTheFourthAfterTheWindow)
{
    platform::ScopedVirtualClock clock;
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    RequestRecorder recs[4];
    std::vector<Ref<SNRequest>> requests;
    for (int i = 0; i < 4; ++i)
    {
        requests.push_back(SNRequest::requestWithSession(session.get(), &recs[i]));
        requests.back()->call("facebook.auth.getSession", {{"auth_token", "t" + std::to_string(i)}});
        if (i < 3)
            (*clock).advance(0.5);
    }
    // The run loop has not run since the calls, so a count of 1 shows that an unqueued request
    // reports loading from within call() itself.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recs[i].loading, 1) << i;
    EXPECT_EQ(recs[3].loading, 0);
    EXPECT_EQ(session->queuedRequestCount(), 1u);
    // The burst count includes the queued request: 4 calls counted, 3 started, 1 waiting.
    EXPECT_EQ(session->requestBurstCount(), 4);

    // Just before the window that began with the first request ends, the fourth still waits.
    (*clock).advance(0.49);
    // Time stands at 1.5 + 0.49 = 1.99. The three answers are awaited first, to show that finished
    // requests do not free a place: only the end of the window lets the fourth one go.
    ASSERT_TRUE(waitUntil([&] { return recs[0].done && recs[1].done && recs[2].done; }));
    EXPECT_EQ(recs[3].loading, 0);

    (*clock).advance(0.01);
    // Time is now 2.00. The queued request is started from the run loop, so this has to be waited
    // for, unlike the direct starts above.
    ASSERT_TRUE(waitUntil([&] { return recs[3].loading == 1; }));
    EXPECT_EQ(session->queuedRequestCount(), 0u);
    // The released request opens a new window and is its first member, so the count restarts at 1
    // and does not go on from 4.
    EXPECT_EQ(session->requestBurstCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return recs[3].done == 1; }));
    for (auto& r : recs)
        EXPECT_FALSE(r.error) << r.error->localizedDescription();
    // The log must hold four entries with t3 as the last, so the queued request was sent once,
    // with its own parameters, after the others.
    EXPECT_EQ(checkLog("import json,sys\n"
                       "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                       "print(r[-1]['params']['auth_token'], len(r))\n"),
              "t3 4\n");
}

// Each turn moves the clock 2.01 seconds on, just past the window, so the next call finds the old
// burst over. The count is 1 after each call and never adds up, however many requests are made.
TEST_F(SNSessionTest, RequestsMoreThanTheWindowApartNeverQueue)
{
    platform::ScopedVirtualClock clock;
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    RequestRecorder recs[5];
    std::vector<Ref<SNRequest>> requests;
    for (auto& rec : recs)
    {
        requests.push_back(SNRequest::requestWithSession(session.get(), &rec));
        requests.back()->call("facebook.auth.getSession", {{"auth_token", "t"}});
        EXPECT_EQ(rec.loading, 1);
        EXPECT_EQ(session->requestBurstCount(), 1);
        EXPECT_EQ(session->queuedRequestCount(), 0u);
        (*clock).advance(2.01);
    }
    ASSERT_TRUE(waitUntil([&] { return recs[4].done == 1; }));
}

TEST_F(SNSessionTest, LoginResumesFromTheKeychainAfterARestart)
{
    {
        auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
        // The session object ends with this block and is not logged out, so what is found below
        // can come only from what begin() saved.
        session->begin(4242000000001ULL, "the-session-key", "the-session-secret", std::nullopt);
    }
    platform::UserDefaults::resetStandardUserDefaults(); // the next launch reads the defaults afresh

    auto defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->objectForKey("SNUserId").integerValue(), 4242000000001LL);
    // The user id is the one part of the login kept in the defaults. The key and the secret must
    // not appear beside it, yet the resume below still has to find them.
    EXPECT_TRUE(defaults->objectForKey("SNSessionKey").isNull());
    EXPECT_TRUE(defaults->objectForKey("SNSessionSecret").isNull());

    SessionRecorder delegate;
    auto session = SNSession::sessionForApplication(kAppKey, kAppSecret, &delegate);
    // resume() calls sessionDidLogin before it returns: the event is compared right after it, with
    // no run-loop pass between.
    ASSERT_TRUE(session->resume());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"login 4242000000001"}));
    EXPECT_EQ(session->sessionKey(), "the-session-key");
    EXPECT_EQ(session->sessionSecret(), "the-session-secret");
    // A login saved without an expiry comes back with no date at all, not with a zero date that
    // would count as long past.
    EXPECT_FALSE(session->expirationDate());
    EXPECT_TRUE(session->isConnected());

    // The resumed session signs with the stored secret, which the stand-in must know to accept it.
    RequestRecorder got;
    auto login = SNRequest::requestWithSession(session.get(), &got);
    login->call("facebook.auth.getSession", {{"auth_token", "K"}, {"generate_session_secret", "1"}});
    ASSERT_TRUE(waitUntil([&] { return got.done > 0; }));
    ASSERT_FALSE(got.error);
    session->begin(4242000000001ULL, got.result["session_key"].string(), got.result["secret"].string(),
                   std::nullopt);
    ASSERT_TRUE(session->resume());
    RequestRecorder echo;
    auto call = SNRequest::requestWithSession(session.get(), &echo);
    call->call("test.echo", {});
    ASSERT_TRUE(waitUntil([&] { return echo.done > 0; }));
    EXPECT_FALSE(echo.error) << echo.error->localizedDescription();
}

TEST_F(SNSessionTest, ResumeHonoursTheExpiry)
{
    const double now = platform::clock().wallTime();
    // No date means the login does not expire, an hour ahead is still good, and one second ago is
    // over. The wall time is read once for all cases, and the hour's margin keeps a slow run from
    // changing the second case.
    struct Case
    {
        std::optional<double> expires;
        bool resumes;
    } cases[] = {{std::nullopt, true}, {now + 3600, true}, {now - 1, false}};
    for (const Case& c : cases)
    {
        {
            auto s = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
            // The secret is left out, so a login with only a session key must be resumable too.
            s->begin(9, "k", std::nullopt, c.expires);
        }
        SessionRecorder delegate;
        auto session = SNSession::sessionForApplication(kAppKey, kAppSecret, &delegate);
        EXPECT_EQ(session->resume(), c.resumes);
        EXPECT_EQ(session->isConnected(), c.resumes);
        // The delegate hears of a login only when the resume succeeds. A refused resume is told by
        // the return value alone, without a not-login event.
        EXPECT_EQ(delegate.events.size(), c.resumes ? 1u : 0u);
        // A failed resume leaves the stored keys in place.
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->objectForKey("SNUserId").integerValue(), 9);
    }
    platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt)->logout();
    EXPECT_FALSE(platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt)->resume());
}

TEST_F(SNSessionTest, LogoutDeletesEveryCookieOfTheNetworkDomains)
{
    auto& storage = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
    // The lambda has to return void, because a failing ASSERT_TRUE is a plain return. It then
    // leaves only the lambda: the test goes on, with the failure recorded.
    auto add = [&](const char* setCookie, const char* url)
    {
        auto cookie =
            platform::HTTPCookie::cookieFromSetCookie(setCookie, *platform::URL::URLWithString(url));
        ASSERT_TRUE(cookie) << setCookie;
        storage.setCookie(cookie);
    };
    // A logout with no connected session tells the delegate nothing, but it must clear the cookies
    // and the saved login just as the connected one does.
    struct Case
    {
        bool connected;
        std::vector<std::string> events;
    } cases[] = {{false, {}}, {true, {"will-logout 5", "logout"}}};
    for (const Case& c : cases)
    {
        // The first three cookies lie in the fixture's network domains, localhost and snnet.test,
        // and differ in scheme, flags, host and path, so a deletion that matched just one URL
        // would miss some. The fourth belongs to a foreign domain and must survive.
        add("plain=1", "http://localhost/");
        add("secure=1; Secure; HttpOnly", "https://localhost/");
        add("sub=1; Domain=snnet.test; Path=/deep", "https://www.snnet.test/deep");
        add("other=1", "https://example.org/");
        SessionRecorder delegate;
        auto session = SNSession::sessionForApplication(kAppKey, kAppSecret, &delegate);
        if (c.connected)
            session->begin(5, "key", "secret", std::nullopt);
        session->logout();
        EXPECT_EQ(delegate.events, c.events);
        EXPECT_FALSE(session->isConnected());
        std::vector<std::string> left;
        for (const auto& cookie : storage.cookies())
            left.push_back(cookie->name());
        EXPECT_EQ(left, (std::vector<std::string>{"other"}));
        EXPECT_TRUE(platform::UserDefaults::standardUserDefaults()->objectForKey("SNUserId").isNull());
        EXPECT_FALSE(platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt)->resume());
        // Removes the foreign cookie too, so the second case starts from an empty store.
        storage.deleteAllCookies();
    }
}

TEST_F(SNSessionTest, FirstSessionIsSharedUntilReplacedOrDestroyed)
{
    // The shared session is one pointer for the whole program. One left over from another test
    // would make the checks below meaningless, hence ASSERT.
    ASSERT_EQ(SNSession::session(), nullptr);
    auto first = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto second = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    // The first session made becomes the shared one by itself, and making a second does not
    // replace it. That takes an explicit setSession().
    EXPECT_EQ(SNSession::session(), first.get());
    SNSession::setSession(second.get());
    EXPECT_EQ(SNSession::session(), second.get());
    // Drops the last reference and so destroys the shared session. The pointer turns null and does
    // not fall back to the first session, which is still alive.
    second = Ref<SNSession>();
    EXPECT_EQ(SNSession::session(), nullptr);

    SessionRecorder delegate;
    first->delegates().push_back(&delegate);
    first->cancelLogin();
    first->begin(3, "k", std::nullopt, std::nullopt);
    first->cancelLogin(); // connected: nothing
    // One event in all: the first cancelLogin() ran while not connected. It also shows that
    // begin() does not report a login, which the delegate hears of through resume().
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"not-login"}));
}

TEST_F(SNSessionTest, TheKitsLogOutLeavesNoSessionForTheNextStart)
{
    // Saved by this run's shared session, or by an earlier run (no session object now).
    for (const bool sharedSessionAlive : {true, false})
    {
        SCOPED_TRACE(sharedSessionAlive ? "shared session" : "saved session only");
        SessionRecorder delegate;
        // The reference is held by name so that the second round can drop it and leave only the
        // saved login behind.
        Ref<SNSession> shared = SNSession::sessionForApplication(kAppKey, kAppSecret, &delegate);
        shared->begin(77, "the-session-key", "the-session-secret", std::nullopt);
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(
            platform::HTTPCookie::cookieFromSetCookie(
                "c_user=77; Domain=snnet.test; Path=/",
                *platform::URL::URLWithString("https://www.snnet.test/")));
        if (!sharedSessionAlive)
        {
            // Destroys the session without logging out, then drops the loaded defaults, so the
            // kit's logout has to work from what is stored on disk and in the keychain.
            shared = Ref<SNSession>();
            platform::UserDefaults::resetStandardUserDefaults();
        }
        // Checks that the round really has the state its name says before the logout runs.
        // Otherwise both rounds could test the same path.
        ASSERT_EQ(SNSession::session() != nullptr, sharedSessionAlive);

        vz::facebook::logOutSocialNetworkSession();
        if (sharedSessionAlive)
        {
            EXPECT_EQ(delegate.events, (std::vector<std::string>{"will-logout 77", "logout"}));
            EXPECT_FALSE(shared->isConnected());
        }
        // The logout must not destroy a shared session that others hold, nor leave a session
        // object of its own behind when there was none.
        EXPECT_EQ(SNSession::session() != nullptr, sharedSessionAlive);
        EXPECT_TRUE(platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());

        // The next start finds nothing to resume.
        shared = Ref<SNSession>();
        platform::UserDefaults::resetStandardUserDefaults();
        auto next = SNSession::sessionForApplication(kAppKey, kAppSecret, nullptr);
        EXPECT_FALSE(next->resume());
        EXPECT_FALSE(next->sessionKey());
        platform::KeychainItem item;
        // The keychain is searched directly, since resume() could also fail just because the user
        // id is gone. The key and the secret themselves must no longer be there.
        for (const char* account : {"SNSessionKey", "SNSessionSecret"})
            EXPECT_NE(platform::Keychain::defaultKeychain().findOne(
                          {{platform::keychain::kClass, platform::keychain::kClassGenericPassword},
                           {platform::keychain::kService, "SNSession"},
                           {platform::keychain::kAccount, account}},
                          &item),
                      platform::KeychainStatus::Success)
                << account;
    }
}

} // namespace
