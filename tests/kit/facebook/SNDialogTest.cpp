// The dialogs: the login page's parameters, "snclient" navigations (success with a token, cancel,
// from a page on another host), links, load failures and the get-session call against the stand-in
// (the login through the real page engine is in engine/).

#include "kit/facebook/SNDialog.h"
#include "DialogRecorders.h"
#include "StandInFixture.h"
#include "platform/foundation/Application.h"
#include "platform/web/FakeWebEngine.h"

namespace
{

using namespace sntest;
using platform::Ref;

class SNDialogTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        // GoogleTest's skip and fatal failure only leave the function they occur in, so the base's
        // outcome has to be checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The list belongs to the shared application object, and the link test compares it as a
        // whole.
        platform::Application::sharedApplication().clearOpenedURLs();
        m_engine = platform::make<platform::FakeWebEngine>();
    }
    void TearDown() override
    {
        // The fixture's own reference has to go first: the dialog holds its session, and the wait
        // below could not succeed while it lives.
        m_dialog = Ref<SNLoginDialog>();
        // A dialog's pop-in and fade-out animations hold it, and with it its session, until they
        // end: the session would stay the process's shared session for the next test.
        EXPECT_TRUE(waitUntil([] { return SNSession::session() == nullptr; }, 10))
            << "a session outlived its test";
        // The check above is an EXPECT, so the base is torn down even when a session lingers.
        StandInTest::TearDown();
    }
    // The fake engine answers through the run loop: runs the passes that are ready now.
    static void pump()
    {
        // Several passes, because handling one answer may queue the next. The zero timeout means
        // none of them waits for a server's reply.
        for (int i = 0; i < 20; ++i)
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    }
    // The type matters: an Other navigation to a web page is loaded in the dialog like a redirect,
    // while LinkClicked leads to the delegate's question about the external browser.
    void navigate(const std::string& url,
                  platform::WebViewNavigationType type = platform::WebViewNavigationType::Other)
    {
        m_engine->navigate(url, type);
        pump();
    }
    Ref<SNLoginDialog> showLogin(const Ref<SNSession>& session)
    {
        // The session is given the address of a fixture member, so it must not outlive the
        // fixture; TearDown's wait checks that.
        session->delegates().push_back(&m_sessionEvents);
        m_dialog = platform::make<SNLoginDialog>(session, m_engine);
        m_dialog->setDelegate(&m_events);
        // Both delegates are in place before this call, so callbacks made during the first load
        // are recorded too.
        m_dialog->show();
        pump();
        return m_dialog;
    }
    Ref<platform::FakeWebEngine> m_engine;
    Ref<SNLoginDialog> m_dialog;
    DialogRecorder m_events;
    SessionEvents m_sessionEvents;
};

TEST_F(SNDialogTest, LoginPageTokenAndGetSessionMakeAConnectedSession)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    ASSERT_EQ(m_engine->loads().size(), 1u);
    EXPECT_EQ(
        m_engine->loads()[0].url,
        m_base + "/login.php?snclient=1&connect_display=touch&api_key=app-key&next=snclient%3A%2F%2Fsuccess");
    EXPECT_TRUE(dialog->isShowing());

    navigate("snclient://success?auth_token=T&x=1");
    // The request exists as soon as the navigation has been handled; its answer arrives later,
    // hence the wait further down.
    ASSERT_TRUE(dialog->getSessionRequest());
    EXPECT_EQ(dialog->getSessionRequest()->params()["auth_token"].string(), "T");
    // The app's own secret is at hand here, so no generated one is asked for.
    EXPECT_FALSE(dialog->getSessionRequest()->params().contains("generate_session_secret"));
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
    EXPECT_EQ(m_sessionEvents.events, (std::vector<std::string>{"login 4242000000001"}));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->sessionKey(), "sk-T");
    EXPECT_EQ(session->uid(), 4242000000001ULL);
    EXPECT_FALSE(dialog->isShowing());
}

TEST_F(SNDialogTest, ProxySessionAsksTheProxyForASecret)
{
    // No app secret, but a proxy address in the third argument, which is where the token is sent.
    auto session = platform::make<SNSession>(kProxyAppKey, std::nullopt, m_base + "/getsession");
    auto dialog = showLogin(session);
    navigate("snclient://success?auth_token=P%20Q&x=1");
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
    // The token arrives as "P%20Q" and is decoded once; a token passed on still escaped would come
    // back as "sk-P%20Q".
    EXPECT_EQ(session->sessionKey(), "sk-P Q");
    EXPECT_EQ(session->sessionSecret(), "ss-P Q");
}

TEST_F(SNDialogTest, APageOnAnotherHostCannotFinishTheLogin)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    const std::string elsewhere =
        "https://127.0.0.1:" + std::to_string(m_server->port()) + "/elsewhere/login.php";
    navigate(elsewhere); // a redirect: loaded
    // The login page and the redirect. The count is still 2 after the refused navigations, so they
    // were not loaded as pages either.
    ASSERT_EQ(m_engine->loads().size(), 2u);
    // Both endings are tried, since a foreign page must be able neither to log in nor to close the
    // dialog.
    for (const char* url : {"snclient://success?auth_token=EVIL&x=1", "snclient:cancel"})
        navigate(url);
    EXPECT_FALSE(dialog->getSessionRequest());
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(m_events.events.empty());
    EXPECT_EQ(m_engine->loads().size(), 2u);

    // Back on the network's host, the same navigation is obeyed.
    navigate(m_base + "/login.php");
    // The refusal depended on the page being shown and leaves no lasting mark on the dialog.
    navigate("snclient:cancel");
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"cancel"}));
}

TEST_F(SNDialogTest, AFrameInsideTheNetworksPageCannotFinishTheLogin)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    // The page shown is the network's own; a frame embedded in it asks, from another origin and
    // from the network's own origin alike.
    for (const std::string& origin : {std::string("https://ads.example"), std::string("null"),
                                      "https://127.0.0.1:" + std::to_string(m_server->port())})
    {
        SCOPED_TRACE(origin);
        for (const char* url : {"snclient://success?auth_token=EVIL&x=1", "snclient:cancel"})
        {
            // The first argument says whether the main frame asks and from which origin. The text
            // "null" is how browsers write an opaque origin, such as that of a sandboxed frame.
            // LinkClicked shows that a click inside a frame does not count either.
            m_engine->navigateFrom({false, origin}, url, platform::WebViewNavigationType::LinkClicked);
            pump();
        }
    }
    EXPECT_FALSE(dialog->getSessionRequest());
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(m_events.events.empty());

    // The page's own main frame is obeyed.
    m_engine->navigateFrom({true, ""}, "snclient:cancel", platform::WebViewNavigationType::LinkClicked);
    pump();
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"cancel"}));
}

TEST_F(SNDialogTest, AFrameThatLoadsAnotherHostsPageLeavesThePageItsLinks)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    // A frame of the network's page loads a page of another host inside itself: the main document
    // stays the network's, and its own link ends the dialog.
    m_engine->navigateFrom({false, "https://ads.example"}, "https://ads.example/frame.html",
                           platform::WebViewNavigationType::Other);
    pump();
    // The engine lists frame loads apart from page loads, so the login page remains the only entry
    // in loads().
    ASSERT_EQ(m_engine->frameLoads().size(), 1u);
    ASSERT_EQ(m_engine->loads().size(), 1u);
    // Were the frame's address taken for the page's, the current host would now be ads.example and
    // this cancel would be refused, as in the test with the other host.
    navigate("snclient:cancel");
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"cancel"}));
}

TEST_F(SNDialogTest, CancelClosesWithTheCallbacks)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    navigate("snclient:cancel");
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"cancel"}));
    // The session's delegates hear of a cancelled login as well, not just the dialog's.
    EXPECT_EQ(m_sessionEvents.events, (std::vector<std::string>{"not-login"}));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(dialog->loadingURL());
    // Closing takes the focus from the page's email field. The script is searched for rather than
    // counted, because the dialog runs others too.
    EXPECT_NE(std::find(m_engine->scripts().begin(), m_engine->scripts().end(), "email.blur();"),
              m_engine->scripts().end());
    EXPECT_FALSE(session->isConnected());
}

TEST_F(SNDialogTest, SuccessWithoutATokenIsIgnoredAndRefusedGetSessionFails)
{
    auto session = platform::make<SNSession>(kAppKey, "wrong-secret", std::nullopt);
    auto dialog = showLogin(session);
    // Without a token there is nothing to exchange, so no request starts and the dialog stays open
    // for another try.
    navigate("snclient://success?x=1");
    EXPECT_FALSE(dialog->getSessionRequest());
    EXPECT_TRUE(dialog->isShowing());

    navigate("snclient://success?auth_token=T");
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"fail 104"}));
    EXPECT_EQ(m_sessionEvents.events, (std::vector<std::string>{"not-login"}));
    EXPECT_FALSE(session->isConnected());
}

TEST_F(SNDialogTest, TokensAreCutAtTheNextParameter)
{
    struct Case
    {
        const char* url;
        // Tells a missing parameter from an empty one: "auth_token=" gives an empty string, while
        // a URL without that name, even one with "token=1", gives nullopt. The value runs up to
        // the next "&" or the end, so "x=1&auth_token=q&y" gives "q".
        std::optional<std::string> token;
    } cases[] = {
        {"snclient://success?auth_token=T&x=1", "T"},   {"snclient://success?auth_token=abc", "abc"},
        {"snclient://success?x=1&auth_token=q&y", "q"}, {"snclient://success?auth_token=", ""},
        {"snclient://success", std::nullopt},           {"snclient://success?token=1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SNLoginDialog::authToken(c.url), c.token) << c.url;
}

TEST_F(SNDialogTest, LinksAndLoadFailures)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    auto dialog = showLogin(session);
    // With the delegate's no, the link is dropped: neither loaded in the dialog nor handed to the
    // application.
    m_events.openExternally = false;
    navigate("https://example.org/help", platform::WebViewNavigationType::LinkClicked);
    EXPECT_EQ(m_engine->loads().size(), 1u);
    EXPECT_TRUE(platform::Application::sharedApplication().openedURLs().empty());
    m_events.openExternally = true;
    navigate("https://example.org/help", platform::WebViewNavigationType::LinkClicked);
    // With a yes it opens outside, and the dialog still keeps its own page.
    EXPECT_EQ(m_engine->loads().size(), 1u);
    EXPECT_EQ(platform::Application::sharedApplication().openedURLs(),
              (std::vector<std::string>{"https://example.org/help"}));

    // Keeps the next loads open, so that failLoad can end them.
    m_engine->autoFinish = false;
    navigate(m_base + "/login.php?again");
    // WebKit reports 102 when a navigation is stopped by a policy decision, as happens when the
    // dialog takes over a link itself. It must therefore not count as a failed page.
    m_engine->failLoad(platform::Error("WebKitErrorDomain", 102, std::string("Frame load interrupted")));
    pump();
    EXPECT_TRUE(dialog->isShowing());
    navigate(m_base + "/login.php?again");
    // A real network error, -1004 for a refused connection, closes the dialog and reaches the
    // delegate with its code.
    m_engine->failLoad(platform::net::urlError(platform::kURLErrorCannotConnectToHost, nullptr));
    pump();
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"fail -1004"}));
    EXPECT_FALSE(dialog->isShowing());
}

TEST_F(SNDialogTest, PermissionPageParametersAreFullyEscaped)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    // The key holds "&" and "=", which would split the query if left bare; they have to appear as
    // %26 and %3D, giving "k%26%3D1".
    session->begin(1, "k&=1", std::nullopt, std::nullopt);
    auto dialog = platform::make<SNPermissionDialog>(session, m_engine);
    dialog->setDelegate(&m_events);
    dialog->setPermission("publish_stream");
    dialog->show();
    pump();
    ASSERT_EQ(m_engine->loads().size(), 1u);
    EXPECT_EQ(m_engine->loads()[0].url,
              m_base + "/connect/prompt_permission.php?display=touch&api_key=app-key&session_key="
                       "k%26%3D1&ext_perm=publish_stream&next=snclient%3Asuccess&cancel="
                       "snclient%3Acancel");
    // A permission needs no token, so the short form without "//" is enough to succeed.
    navigate("snclient:success");
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
}

TEST_F(SNDialogTest, OfflineAccessShowsTheLoginPageAndRenewsTheSession)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    // Starts with a key that the renewal has to replace, so the last check cannot pass on the old
    // one.
    session->begin(1, "old-key", std::nullopt, std::nullopt);
    auto dialog = platform::make<SNPermissionDialog>(session, m_engine);
    dialog->setDelegate(&m_events);
    dialog->setPermission("offline_access");
    dialog->show();
    pump();
    navigate("snclient:success");
    // Granting offline access is only half the way: the delegate hears nothing until the login
    // page has brought a new session.
    EXPECT_TRUE(m_events.events.empty());
    ASSERT_TRUE(waitUntil([&] { return m_engine->loads().size() == 2; }));
    // rfind with position 0 finds the text only at the very start, so this is a prefix check and
    // the rest of the query may vary.
    EXPECT_EQ(m_engine->loads()[1].url.rfind(m_base + "/login.php?snclient=1", 0), 0u);
    pump();
    navigate("snclient://success?auth_token=R&x=1");
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
    EXPECT_EQ(session->sessionKey(), "sk-R");
}

TEST_F(SNDialogTest, FeedDialogPostsTheStoryToTheFeedPage)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    session->begin(1, "sk-1", std::nullopt, std::nullopt);
    auto dialog = platform::make<SNStreamDialog>(session, m_engine);
    dialog->setDelegate(&m_events);
    EXPECT_EQ(dialog->attachment(), "");
    // Quotes, an accented letter and the characters "&", "=" and "?" must reach the server
    // unchanged.
    const std::string attachment = R"({"name":"Reef \"record\"","caption":"é & = ?"})";
    dialog->setAttachment(attachment);
    dialog->setActionLinks(R"([{"text":"Play","href":"http://example.org/?a=1&b=2"}])");
    dialog->setTargetId("99");
    dialog->setUserMessagePrompt("Say something\r\nnice");
    dialog->show();
    // The feed page is fetched from the server first and then given to the engine as HTML, so
    // pump() alone might not be enough.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            // back() on an empty vector is undefined, so emptiness is checked first.
            return !m_engine->loads().empty() &&
                   m_engine->loads().back().kind == platform::FakeWebEngine::Load::Kind::AlternateHTML;
        }));
    EXPECT_NE(m_engine->loads().back().content.find("Publish this story?"), std::string::npos);
    // The HTML is shown under the feed page's own address. The dialog obeys "snclient" links only
    // from the network's host, so the success link below depends on it.
    EXPECT_EQ(m_engine->loads().back().url, m_base + "/connect/prompt_feed.php?display=touch");
    EXPECT_EQ(checkLog("import json,sys\n"
                       "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                       "f=[e for e in r if e['path']=='/connect/prompt_feed.php']\n"
                       "print(len(f), f[0]['query'], sorted(f[0]['params'].items()))\n"),
              "1 {'display': 'touch'} [('action_links', "
              "'[{\"text\":\"Play\",\"href\":\"http://example.org/?a=1&b=2\"}]'), "
              "('api_key', 'app-key'), ('attachment', '{\"name\":\"Reef \\\\\"record\\\\\"\",\"caption\":\"é "
              "& = ?\"}'), "
              "('callback', 'snclient:success'), ('cancel', 'snclient:cancel'), ('preview', '1'), "
              "('session_key', 'sk-1'), ('target_id', '99'), ('user_message_prompt', 'Say "
              "something\\r\\nnice')]\n");

    // The page's links end the dialog.
    navigate("snclient:success", platform::WebViewNavigationType::LinkClicked);
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
}

TEST_F(SNDialogTest, AFeedStoryHoldingTheBoundaryIsNotPosted)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    session->begin(1, "sk-1", std::nullopt, std::nullopt);
    auto dialog = platform::make<SNStreamDialog>(session, m_engine);
    dialog->setDelegate(&m_events);
    // A multipart body separates its fields by a line holding "--" and the boundary. Posted as it
    // is, this message would end early and the rest would be read as a further target_id field
    // with the value 1.
    dialog->setUserMessagePrompt(std::string("hi\r\n--") + SNRequest::kStringBoundary +
                                 "\r\nContent-Disposition: form-data; name=\"target_id\"\r\n\r\n1");
    dialog->show();
    pump();
    // No wait is needed: the story is refused before anything is sent, which the empty load list
    // and server log confirm.
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"fail 100"}));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_TRUE(m_engine->loads().empty());
    EXPECT_TRUE(logLines().empty());
}

} // namespace
