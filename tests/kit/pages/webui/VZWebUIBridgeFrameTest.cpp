// Which navigations of a web view count as calls the kit's bridge obeys: only those the main frame
// of a trusted page asks for, never one from a frame embedded in it (another origin's, a sandboxed
// one's, or one of the page's own origin), on the fake page engine.

#include "kit/pages/webui/VZWebUIScript.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/FakeWebEngine.h"
#include "platform/web/WebView.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using platform::Ref;

// Notes, for each bridge link put to it, whether the kit would obey it; it loads nothing itself.
class BridgeJudge : public platform::WebViewDelegate
{
public:
    explicit BridgeJudge(std::string root) : m_root(std::move(root)) {}
    bool shouldStartLoadWithRequest(platform::WebView& webView, const Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType) override
    {
        if (request->URL()->scheme() != "vadozidor")
            return true;
        verdicts.push_back(vz::webui::isTrustedBridgeCall(webView, m_root));
        return false;
    }
    std::vector<bool> verdicts;

private:
    std::string m_root;
};

class BridgeFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        std::filesystem::create_directories(dir.file("cache"));
        std::ofstream(dir.file("cache/index.html")) << "<html></html>";
        std::ofstream(dir.file("elsewhere.html")) << "<html></html>";
        engine = platform::make<platform::FakeWebEngine>();
        webView = platform::WebView::webViewWithFrame({{0, 0}, {320, 480}}, engine);
        webView->setDelegate(&judge);
    }
    void TearDown() override { webView->setDelegate(nullptr); }

    void show(const std::string& file)
    {
        webView->loadRequest(platform::URLRequest::requestWithURL(platform::URL::fileURLWithPath(file)));
        ASSERT_TRUE(bdtest::runUntil([&] { return webView->mainDocumentURL() && !engine->isLoading(); }));
    }
    bool judged(const platform::WebNavigationSource& source)
    {
        judge.verdicts.clear();
        engine->navigateFrom(source, "vadozidor://action/alert?%7B%7D",
                             platform::WebViewNavigationType::LinkClicked);
        EXPECT_TRUE(bdtest::runUntil([&] { return !judge.verdicts.empty(); }));
        return !judge.verdicts.empty() && judge.verdicts.back();
    }

    bdtest::TempDir dir;
    BridgeJudge judge{dir.file("cache")};
    Ref<platform::FakeWebEngine> engine;
    Ref<platform::WebView> webView;
};

TEST_F(BridgeFrameTest, OnlyTheMainFrameOfATrustedPageCallsTheKit)
{
    show(dir.file("cache/index.html"));
    const struct
    {
        const char* what;
        platform::WebNavigationSource source;
        bool obeyed;
    } cases[] = {
        {"the page itself", {true, ""}, true},
        {"the page itself, origin named", {true, "file://"}, true},
        {"a frame of another origin", {false, "https://ads.example"}, false},
        {"a sandboxed frame", {false, "null"}, false},
        {"a frame of the page's own origin", {false, "file://"}, false},
        {"a frame whose origin the engine cannot tell", {false, ""}, false},
        {"a main frame of another origin", {true, "https://ads.example"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judged(c.source), c.obeyed);
    }
    // Outside a decision the view reports the main frame again (its own loads are the main frame's).
    EXPECT_TRUE(webView->navigationSource().mainFrame);
    EXPECT_EQ(webView->navigationSource().origin, "");
}

TEST_F(BridgeFrameTest, AnUntrustedPageCannotCallTheKitFromAnyFrame)
{
    show(dir.file("elsewhere.html"));
    for (const platform::WebNavigationSource& source :
         {platform::WebNavigationSource{true, ""}, platform::WebNavigationSource{false, "file://"}})
        EXPECT_FALSE(judged(source)) << source.mainFrame;
}

} // namespace
