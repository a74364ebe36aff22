// The kit's web page controller on the real page engine: a stub page of the kit's server pushes a
// page by name through a "vadozidor" link and nothing is loaded for it; a page of another server
// cannot; a 404 shows the error page with its description as text; a cancelled load leaves the page
// as it was. Page loads and page scripts run in real time: each wait is bounded.

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZSettings.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebKitEngine.h"
#include "tests/kit/kernel/KernelTestSupport.h"
#include "tests/kit/ui/KitUITestSupport.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::Ref;

namespace
{

constexpr double kPageWait = 30;

class StubPage : public VZWebViewController
{
public:
    std::string getAction() override { return action; }
    std::string action = "stub.html";
};

class PushedPage : public platform::ViewController
{
};

class EngineController : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        std::string why;
        if (!bdtest::requireTool("Xvfb") ||
            !bdtest::requireCapability(platform::WebKitEngine::available(&why),
                                       "the page engine (" + why + ")"))
        {
            ready = false;
            return;
        }
        vz::ClassRegistry::shared().define<PushedPage>("VZEnginePushedController");
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        root = platform::make<platform::ViewController>();
        nav = platform::NavigationController::controllerWithRootViewController(root);
        window->setRootViewController(nav);
        page = platform::make<StubPage>();
    }
    void TearDown() override
    {
        page = {};
        nav = {};
        window = {};
        VZSettings::Shutdown();
        KitScreen::TearDown();
    }
    // The kit's server is at serverURL, and its provider signs for it.
    void useServer(const std::string& serverURL)
    {
        VZSettings::setOverrides({{"server-url", serverURL}});
        VZSettings::Initialize();
        provider = VZProvider::providerWithProductKey("game-key", "game-secret");
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.provider = [this] { return provider; };
        vz::ui::setFacadeAnswers(a);
    }
    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    std::string js(const std::string& script)
    {
        return page->webView()->stringByEvaluatingJavaScriptFromString(script);
    }
    // Waits until the page's script answers `value`.
    bool pageSays(const std::string& script, const std::string& value)
    {
        return bdtest::runUntil([&] { return js(script) == value; }, kPageWait);
    }
    bool stackIs(std::size_t n)
    {
        return bdtest::runUntil([&] { return nav->viewControllers().size() == n; }, kPageWait);
    }

    bool ready = true;
    bdtest::TempDir dir;
    Ref<VZProvider> provider;
    Ref<platform::Window> window;
    Ref<platform::ViewController> root;
    Ref<platform::NavigationController> nav;
    Ref<StubPage> page;
};

const char* const kBridgeOnLoad =
    "<html><head><title>stub</title><script>"
    "window.onload = function() { setTimeout(function() {"
    " document.title = 'fired'; location.href = 'vadozidor:push?EnginePushed'; }, 0); };"
    "</script></head><body>stub page</body></html>";

TEST_F(EngineController, AStubPageOfTheKitsServerPushesAPageByNameAndNothingIsLoaded)
{
    if (!ready)
        return;
    write(dir.file("kit/stub.html"), kBridgeOnLoad);
    useServer("file://" + dir.file("kit/"));
    nav->pushViewController(page, false);
    ASSERT_TRUE(stackIs(3)) << "the page pushed by the link";
    EXPECT_NE(dynamic_cast<PushedPage*>(nav->topViewController()), nullptr);
    // The link loaded nothing: the stub page is still the document, and its scripts answer.
    EXPECT_EQ(js("document.title"), "fired");
    EXPECT_EQ(js("document.body.textContent"), "stub page");
    EXPECT_EQ(page->webView()->mainDocumentURL()->path(), dir.file("kit/stub.html"));
    EXPECT_FALSE(page->webView()->isLoading());
}

TEST_F(EngineController, APageOfAnotherServerCannotUseTheKitsLinks)
{
    if (!ready)
        return;
    kerneltest::LoopbackHttpServer kit(dir.file("kit"));
    write(dir.file("kit/placeholder"), "");
    kerneltest::LoopbackHttpServer other(dir.file("other"));
    ASSERT_GT(kit.port(), 0);
    ASSERT_GT(other.port(), 0);
    // The kit's page links to the other server; that page tries the kit's link, then goes on to a
    // page of its own, which shows that the link was decided (navigations are decided in order).
    write(dir.file("kit/stub.html"), "<html><head><title>kit</title></head><body><a id='out' href='" +
                                         other.baseURL() + "foreign.html'>out</a></body></html>");
    write(dir.file("other/foreign.html"),
          "<html><head><title>foreign</title><script>"
          "window.onload = function() { location.href = 'vadozidor:push?EnginePushed';"
          " setTimeout(function() { location.href = 'done.html'; }, 200); };"
          "</script></head><body>foreign</body></html>");
    write(dir.file("other/done.html"), "<html><head><title>done</title></head><body>done</body></html>");
    useServer(kit.baseURL());
    nav->pushViewController(page, false);
    ASSERT_TRUE(pageSays("document.title", "kit"));
    (void)js("document.getElementById('out').click()");
    ASSERT_TRUE(pageSays("document.title", "done"));
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the other server's page pushed nothing";
}

TEST_F(EngineController, A404ShowsTheErrorPageWithTheDescriptionAsText)
{
    if (!ready)
        return;
    write(dir.file("kit/placeholder"), "");
    kerneltest::LoopbackHttpServer kit(dir.file("kit"));
    ASSERT_GT(kit.port(), 0);
    useServer(kit.baseURL());
    page->action = "missing.html";
    nav->pushViewController(page, false);
    const std::string oops =
        "Oops! An Error Occurred. Press the Back button to return to the previous screen.";
    ASSERT_TRUE(pageSays("document.body.innerText.indexOf('Oops!') == 0", "true"));
    EXPECT_EQ(js("document.body.innerText"), oops + "\n\nThe server answered with HTTP status 404.");
    EXPECT_EQ(js("document.body.getAttribute('bgcolor')"), "#000000");
    EXPECT_EQ(js("document.querySelector('td').getAttribute('align')"), "center");
    EXPECT_TRUE(bdtest::runUntil([&] { return !page->loadingView()->isAnimating(); }, kPageWait))
        << "the indicator stops once the error page is shown";

    // A description with markup is shown as text: nothing of it becomes part of the page.
    page->didFailLoadWithError(
        *page->webView(),
        platform::Error(platform::kURLErrorDomain, -1004,
                        "<b id='x'>bold</b> & <script>document.title='owned'</script> caf\xc3\xa9"));
    ASSERT_TRUE(pageSays("document.body.innerText.indexOf('bold') > 0", "true"));
    EXPECT_EQ(js("document.querySelector('i').textContent"),
              "<b id='x'>bold</b> & <script>document.title='owned'</script> caf\xc3\xa9");
    EXPECT_EQ(js("document.getElementById('x') === null"), "true");
    EXPECT_NE(js("document.title"), "owned");
}

TEST_F(EngineController, ACancelledLoadLeavesThePageAsItWas)
{
    if (!ready)
        return;
    write(dir.file("kit/stub.html"), "<html><head><title>kit</title></head><body>kit page</body></html>");
    kerneltest::LoopbackHttpServer kit(dir.file("kit"));
    bdtest::TestServer never;
    ASSERT_GT(kit.port(), 0);
    ASSERT_TRUE(never.ok());
    useServer(kit.baseURL());
    nav->pushViewController(page, false);
    ASSERT_TRUE(pageSays("document.title", "kit"));
    ASSERT_TRUE(bdtest::runUntil([&] { return !page->webView()->isLoading(); }, kPageWait));
    const std::string shown = page->webView()->mainDocumentURL()->absoluteString();

    page->webView()->loadRequest(
        platform::URLRequest::requestWithURL(platform::URL::URLWithString(never.url("/never"))));
    ASSERT_TRUE(bdtest::runUntil([&] { return page->webView()->isLoading(); }, kPageWait));
    page->webView()->stopLoading();
    ASSERT_TRUE(bdtest::runUntil([&] { return !page->webView()->isLoading(); }, kPageWait));

    EXPECT_EQ(js("document.body.textContent"), "kit page") << "no error page";
    EXPECT_EQ(page->webView()->mainDocumentURL()->absoluteString(), shown);
    // Still the kit's page: its links work.
    (void)js("location.href = 'vadozidor:push?EnginePushed'");
    EXPECT_TRUE(stackIs(3));
}

} // namespace
