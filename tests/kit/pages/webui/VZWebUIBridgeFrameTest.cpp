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
        {"the page itself, origin named", {true, "file://"}, true},
        {"the main frame, its asker unknown (a frame may navigate the top)", {true, ""}, false},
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

TEST_F(BridgeFrameTest, ThePagesOwnNavigationIsNamedWithItsOrigin)
{
    show(dir.file("cache/index.html"));
    judge.verdicts.clear();
    engine->navigate("vadozidor://action/alert?%7B%7D", platform::WebViewNavigationType::LinkClicked);
    ASSERT_TRUE(bdtest::runUntil([&] { return !judge.verdicts.empty(); }));
    EXPECT_TRUE(judge.verdicts.back());
}

TEST_F(BridgeFrameTest, AnUntrustedPageCannotCallTheKitFromAnyFrame)
{
    show(dir.file("elsewhere.html"));
    for (const platform::WebNavigationSource& source :
         {platform::WebNavigationSource{true, ""}, platform::WebNavigationSource{false, "file://"}})
        EXPECT_FALSE(judged(source)) << source.mainFrame;
}

// Text for the page's scripts is always a JSON string literal: invalid UTF-8 loses only its bad
// bytes (each one U+FFFD), never the whole value, and no surrogate goes into the script raw.
TEST(WebUIScript, JsStringReplacesInvalidBytesAndKeepsTheRest)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const struct
    {
        const char* what;
        std::string text;
        std::string literal;
    } cases[] = {
        {"plain", "caf\xC3\xA9 \"q\"", "\"caf\xC3\xA9 \\\"q\\\"\""},
        {"a lone bad byte",
         "a\xFF"
         "b",
         "\"a" + fffd + "b\""},
        {"a cut-short sequence at the end", "ab\xE2\x82", "\"ab" + fffd + fffd + "\""},
        {"an overlong slash", "x\xC0\xAFy", "\"x" + fffd + fffd + "y\""},
        {"a CESU-8 surrogate", "z\xED\xA0\x80z", "\"z" + fffd + fffd + fffd + "z\""},
        {"a four-byte character kept", "\xF0\x9F\x90\x9F", "\"\xF0\x9F\x90\x9F\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vz::webui::jsString(c.text), c.literal);
    }
}

} // namespace
