// One login through the real page engine, against the stand-in's pages: in a program of its own, as
// the other page-engine tests are (each starts a web process, and an X server when there is none).

#include "../DialogRecorders.h"
#include "../StandInFixture.h"
#include "kit/facebook/SNDialog.h"
#include "platform/foundation/Log.h"
#include "platform/web/WebKitEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace sntest;
using platform::Ref;

class SNDialogEngineTest : public StandInTest
{
protected:
    // Whether the page engine can run here (a test that cannot returns, failing under CI).
    static bool engineAvailable()
    {
        std::string why;
        return bdtest::requireTool("Xvfb") &&
               bdtest::requireCapability(platform::WebKitEngine::available(&why),
                                         "the page engine (" + why + ")");
    }
    // Starts the social network's stand-in pages and points the web endpoints at them. The page
    // engine trusts no test CA: the pages come over plain HTTP, the REST call over HTTPS.
    std::unique_ptr<oauthtest::LoopbackProcess> startPages()
    {
        auto pages = std::make_unique<oauthtest::LoopbackProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tools/emulator/social_standin.py", "--port", "0",
            "--log", m_dir.file("pages.log")});
        SNEndpoints ends = SNSession::endpoints();
        ends.webBase = "http://localhost:" + std::to_string(pages->port());
        SNSession::setEndpoints(ends);
        return pages;
    }

    DialogRecorder m_events;
    SessionEvents m_sessionEvents;
};

TEST_F(SNDialogEngineTest, TheLoginPageEndsInAConnectedSession)
{
    if (!engineAvailable())
        return;
    const auto pages = startPages();
    ASSERT_GT(pages->port(), 0);

    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    session->delegates().push_back(&m_sessionEvents);
    auto dialog = platform::make<SNLoginDialog>(session, Ref<platform::WebEngine>());
    dialog->setDelegate(&m_events);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }, 60));
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"succeed"}));
    EXPECT_EQ(session->sessionKey(), "sk-T");
    EXPECT_EQ(m_sessionEvents.events, (std::vector<std::string>{"login 4242000000001"}));
}

TEST_F(SNDialogEngineTest, AFrameInsideTheFeedPageCannotEndTheDialog)
{
    if (!engineAvailable())
        return;
    const auto pages = startPages();
    ASSERT_GT(pages->port(), 0);

    auto dialog = platform::make<SNStreamDialog>(Ref<SNSession>(), Ref<platform::WebEngine>());
    dialog->setDelegate(&m_events);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return dialog->title() == "Publish this story?"; }, 60));
    auto js = [&](const std::string& script)
    { return dialog->webView().stringByEvaluatingJavaScriptFromString(script); };
    // A frame of the page's own, given a document that follows the dialog's links by its script and
    // by a frame the parser makes.
    for (const std::string& document :
         {std::string("<script>location.href = \"snclient:success\";</scr' + 'ipt>"),
          std::string("<iframe src=\"snclient:success\"></iframe>")})
    {
        SCOPED_TRACE(document);
        platform::LogCapture capture(true);
        ASSERT_EQ(js("var f = document.createElement('iframe'); document.body.appendChild(f);"
                     "f.contentDocument.open(); f.contentDocument.write('" +
                     document + "'); f.contentDocument.close(); 'added'"),
                  "added");
        ASSERT_TRUE(waitUntil(
            [&] { return capture.contains("refused a navigation of a frame inside http://localhost:"); }))
            << "the frame's link was refused and logged";
        EXPECT_TRUE(m_events.events.empty());
        EXPECT_TRUE(dialog->isShowing());
    }
    // (The page's own links end the dialog: see the login above.)
}

} // namespace
