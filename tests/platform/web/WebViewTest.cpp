// The web view's own rules over an engine without pages: the delegate's veto on every navigation,
// the order of its calls, cookies shared with the platform's store, POST through the platform's
// URL connection (against the loopback test server) with the reply shown as the page.

#include "platform/web/WebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/platform/net/TestServer.h"
#include "tests/platform/web/Recorder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace platform;
using webtest::Recorder;

namespace
{

// Drives a web view over a fake engine and compares what a recording delegate hears with what the
// engine was asked to load. A test sets switches on the engine or recorder, starts a load, and
// lets the run loop deliver what was posted before it reads the results. Cookies live in a store
// shared by the whole process, so the fixture empties it before and after each test. The POST
// tests build on the same fixture and wait for real socket traffic, while the last test stands
// alone and reads the process's memory map.
struct WebViewFixture : ::testing::Test
{
    // Members are initialised in the order they are declared, and the view is built from the
    // engine, so the engine has to stay above it.
    Ref<FakeWebEngine> engine = make<FakeWebEngine>();
    Ref<WebView> view = WebView::webViewWithFrame({{0, 0}, {320, 416}}, engine);
    Recorder recorder;

    void SetUp() override
    {
        // A cookie left by earlier code would be handed to the engine as well and upset the exact
        // count in the cookie test.
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        view->setDelegate(&recorder);
    }
    void TearDown() override { HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }
    // This only suits work that is already queued. Tests that depend on a socket or on repeated
    // pictures wait with runUntil instead.
    void settle()
    {
        // Everything the fake engine posts is ready at once: one pass delivers it.
        for (int i = 0; i < 10; ++i)
            RunLoop::current().runMode(kDefaultRunLoopMode, 0);
    }
};

TEST_F(WebViewFixture, EveryNavigationIsPutToTheDelegateWithItsTypeAndAVetoLoadsNothing)
{
    // A backwards search that starts at position 0 can match only there, so this asks whether the
    // URL begins with the prefix.
    recorder.veto = [](const std::string& url) { return url.rfind("vadozidor:", 0) == 0; };
    struct Case
    {
        std::string url;
        WebViewNavigationType type;
        bool loads;
    };
    // The two vetoed cases differ in type and the three allowed ones share a scheme: the verdict
    // follows the URL, and the type is only passed through.
    const std::vector<Case> cases = {
        {"vadozidor://action/push?%7B%22page%22%3A%22x%22%7D", WebViewNavigationType::Other, false},
        {"vadozidor://action/confirm?%7B%7D", WebViewNavigationType::LinkClicked, false},
        {"http://127.0.0.1/page.html", WebViewNavigationType::LinkClicked, true},
        {"http://127.0.0.1/form", WebViewNavigationType::FormSubmitted, true},
        {"http://127.0.0.1/back", WebViewNavigationType::BackForward, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Engine and recorder keep adding up over the cases, so each case is measured from the
        // counts before it. The third case takes loads from 0 to 1 and events from 0 to 2; the
        // fourth then compares only events 2 and 3.
        const auto loadsBefore = engine->loads().size();
        const auto eventsBefore = recorder.events.size();
        engine->navigate(c.url, c.type);
        settle();
        // Calling back() on an empty vector is undefined, so the test must stop here if nothing
        // was recorded.
        ASSERT_FALSE(recorder.navigations.empty());
        EXPECT_EQ(recorder.navigations.back().url, c.url);
        EXPECT_EQ(recorder.navigations.back().type, c.type);
        EXPECT_EQ(engine->loads().size(), loadsBefore + (c.loads ? 1 : 0));
        if (c.loads)
        {
            EXPECT_EQ(
                std::vector<std::string>(recorder.events.begin() + long(eventsBefore), recorder.events.end()),
                (std::vector<std::string>{"start", "finish"}));
            // The navigation began in the engine, not with loadRequest, yet the view's current
            // request has to follow it.
            EXPECT_EQ(view->request()->URL()->absoluteString(), c.url);
        }
        else
            EXPECT_EQ(recorder.events.size(), eventsBefore);
    }
}

TEST_F(WebViewFixture, ItsOwnLoadsAreNavigationsOfTypeOtherAndCanBeVetoed)
{
    recorder.veto = [](const std::string& url) { return url.find("refused") != std::string::npos; };
    view->loadRequest(URLRequest::requestWithURL(URL::URLWithString("http://127.0.0.1/refused")));
    settle();
    view->loadHTMLString("<p>hi</p>", URL::URLWithString("http://127.0.0.1/base/"));
    settle();
    // Both loads were put to the delegate but only one reached the engine; the difference is the
    // veto.
    ASSERT_EQ(recorder.navigations.size(), 2u);
    EXPECT_EQ(recorder.navigations[0].type, WebViewNavigationType::Other);
    EXPECT_EQ(recorder.navigations[1].type, WebViewNavigationType::Other);
    ASSERT_EQ(engine->loads().size(), 1u);
    EXPECT_EQ(engine->loads()[0].kind, FakeWebEngine::Load::Kind::HTML);
    // HTML given as a string has no address of its own, so the base URL is what the load is
    // recorded under.
    EXPECT_EQ(engine->loads()[0].url, "http://127.0.0.1/base/");
    // This single pair belongs to the HTML load. The vetoed request adds neither a start nor a
    // fail.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    // A request without a URL is no load at all.
    view->loadRequest(URLRequest::requestWithURL(URL::URLWithString("")));
    settle();
    EXPECT_EQ(recorder.navigations.size(), 2u);
}

TEST_F(WebViewFixture, AFailureReachesTheDelegateWithTheEngineError)
{
    // With automatic finishing off, the load stays open after settle, so isLoading can be seen
    // true before the failure is triggered by hand.
    engine->autoFinish = false;
    view->loadRequest(URLRequest::requestWithURL(URL::URLWithString("http://127.0.0.1/slow")));
    settle();
    EXPECT_TRUE(view->isLoading());
    engine->failLoad(Error(kURLErrorDomain, kURLErrorCancelled, "cancelled"));
    // The loop is not run after failLoad: the view's state and the delegate's error must both be
    // up to date when that call returns.
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].code, kURLErrorCancelled);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "fail"}));
}

TEST_F(WebViewFixture, CookiesGoToTheEngineBeforeALoadAndComeBackBeforeTheDelegateHearsOfTheFinish)
{
    auto& store = HTTPCookieStorage::sharedHTTPCookieStorage();
    auto origin = URL::URLWithString("http://127.0.0.1/");
    store.setCookie(HTTPCookie::cookieFromSetCookie("_of_session=s1; Path=/", *origin));
    bool seenAtFinish = false;
    // The callback refers to locals of this test, so it must run before the body ends; finishLoad
    // below brings that about.
    recorder.onFinish = [&]
    {
        // The |= keeps the flag true once the cookie has been seen, whatever other cookies follow
        // it in the list.
        for (const auto& c : store.cookiesForURL(*origin))
            seenAtFinish |= c->name() == "test_cookie" && c->value() == "t1";
    };
    // Holding the load open gives a moment to look at the engine's cookies and to let the page set
    // one of its own.
    engine->autoFinish = false;
    view->loadRequest(URLRequest::requestWithURL(URL::URLWithString("http://127.0.0.1/page")));
    settle();
    ASSERT_EQ(engine->cookies().size(), 1u);
    EXPECT_EQ(engine->cookies()[0]->name(), "_of_session");
    // This cookie is given to the engine, not to the store, so the callback can find it only if
    // the view copies it over before reporting the finish.
    engine->pageSetsCookie(HTTPCookie::cookieFromSetCookie("test_cookie=t1; Path=/", *origin));
    engine->finishLoad();
    EXPECT_TRUE(seenAtFinish);
}

TEST_F(WebViewFixture, ScriptsAndThePictureComeFromTheEngineAtTheViewsSize)
{
    engine->answers["document.title"] = "Leaderboards";
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Leaderboards");
    // A script with no prepared answer gives an empty string, and it is still recorded as having
    // been run.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("VZ.pages.length"), "");
    EXPECT_EQ(engine->scripts(), (std::vector<std::string>{"document.title", "VZ.pages.length"}));
    view->setFrame({{0, 0}, {200, 120}});
    engine->pictureColor = 0x336699ff;
    RGBAFrame picture = view->picture();
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 120);
    // Pixels count from zero, so (199, 119) is the last one of a 200 by 120 picture; the colour
    // has to fill it right to the corner.
    EXPECT_EQ(picture.rgba(199, 119), 0x336699ffu);
}

TEST_F(WebViewFixture, ThePictureAppearsInTheWindowsPictureAtTheViewsFrame)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    window->makeKeyAndVisible();
    // This frame covers x from 10 to 109 and y from 20 to 69. The checks below read its first and
    // last pixels, then neighbours just outside, which must keep the window's black.
    view->setFrame({{10, 20}, {100, 50}});
    window->addSubview(view.get());
    engine->pictureColor = 0x00ff00ff;
    view->loadHTMLString("<body style='background:#0f0'></body>", nullptr);
    settle();
    ASSERT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    // The finished page's picture is in the window's, without asking for it.
    RGBAFrame shot = window->composedFrame();
    EXPECT_EQ(shot.rgba(10, 20), 0x00ff00ffu);
    EXPECT_EQ(shot.rgba(109, 69), 0x00ff00ffu);
    EXPECT_EQ(shot.rgba(9, 20), 0x000000ffu);
    EXPECT_EQ(shot.rgba(110, 69), 0x000000ffu);
    EXPECT_EQ(shot.rgba(109, 70), 0x000000ffu);
    // A picture taken later replaces it.
    engine->pictureColor = 0xff0000ffu;
    (void)view->picture();
    // The returned picture was thrown away above, so the change shows that taking one also updates
    // what the window draws.
    EXPECT_EQ(window->composedFrame().rgba(50, 40), 0xff0000ffu);
}

TEST_F(WebViewFixture, AShownPageResizedGetsAPictureOfItsNewSize)
{
    // However many pictures the engine still gives at the old size after a resize, and whether the
    // view was resized once its page was shown or while it loaded, the layer ends with a picture
    // of the new size (and a page never shown takes none).
    struct Case
    {
        // How many pictures the engine still gives at the old size after a resize.
        int late;
        bool whileLoading;
    };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{2, true}})
    {
        SCOPED_TRACE(std::to_string(c.late) + (c.whileLoading ? " while loading" : " once shown"));
        // Each case has its own engine and view, so no leftover count or layer from the case
        // before can affect it.
        auto e = make<FakeWebEngine>();
        auto v = WebView::webViewWithFrame({{0, 0}, {320, 416}}, e);
        e->picturesBeforeRelayout = c.late;
        v->loadHTMLString("<p>Info</p>", nullptr);
        if (c.whileLoading)
            v->setFrame({{0, 0}, {640, 376}});
        settle();
        ASSERT_TRUE(v->glLayer());
        if (!c.whileLoading)
        {
            // Without a 320 wide picture first, a later 640 wide one would not prove that the
            // resize caused a new picture.
            ASSERT_EQ(v->glLayer()->lastPresentedFrame().width, 320);
            v->setFrame({{0, 0}, {640, 376}});
        }
        // Old-size pictures may arrive first, so the layer is polled until both dimensions match.
        ASSERT_TRUE(bdtest::runUntil(
            [&]
            {
                const RGBAFrame shown = v->glLayer()->lastPresentedFrame();
                return shown.width == 640 && shown.height == 376;
            },
            5));
    }
    // This view is resized like the others but never loads anything, so it must not gain a layer.
    auto fresh = WebView::webViewWithFrame({{0, 0}, {320, 416}}, make<FakeWebEngine>());
    fresh->setFrame({{0, 0}, {640, 376}});
    settle();
    EXPECT_FALSE(fresh->glLayer()) << "nothing was shown, so nothing is taken again";
}

TEST_F(WebViewFixture, ItsFirstSubviewIsAScrollViewWithTwoImageViewsThatTakesNoTouches)
{
    ASSERT_FALSE(view->subviews().empty());
    // The cast gives null if the first subview is of another type, which the next line turns into
    // a plain failure.
    auto* scroll = dynamic_cast<ScrollView*>(view->subviews().front().get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll, view->scrollView());
    ASSERT_EQ(scroll->subviews().size(), 2u);
    for (const auto& sub : scroll->subviews())
    {
        EXPECT_NE(dynamic_cast<ImageView*>(sub.get()), nullptr);
        EXPECT_TRUE(sub->isHidden()) << "an edge shadow without a picture shows only past the page's end";
    }

    // It follows the web view's size, and a touch anywhere on the page stays with the web view.
    view->setFrame({{0, 0}, {200, 100}});
    // Subview frames are settled by layout, so it is forced here before they are read.
    view->layoutIfNeeded();
    EXPECT_EQ(scroll->frame(), (Rect{{0, 0}, {200, 100}}));
    // The second image view has to end at the page's bottom edge: its y plus its height equals the
    // view's height of 100.
    EXPECT_EQ(scroll->subviews()[1]->frame().origin.y + scroll->subviews()[1]->frame().size.height, 100);
    for (const Point p : {Point{1, 1}, Point{100, 50}, Point{199, 99}})
        EXPECT_EQ(view->hitTest(p, nullptr), view.get()) << p.x << "," << p.y;

    // Pages hide the image views; the page's picture stays as it was.
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    window->makeKeyAndVisible();
    window->addSubview(view.get());
    engine->pictureColor = 0x336699ffu;
    (void)view->picture();
    const RGBAFrame before = window->composedFrame();
    for (const auto& sub : scroll->subviews())
        sub->setHidden(true);
    EXPECT_EQ(window->composedFrame().pixels, before.pixels);
    // Two blank frames would also compare equal, so this makes sure the page's colour was there in
    // the first place.
    EXPECT_EQ(before.rgba(100, 5), 0x336699ffu);
}

TEST_F(WebViewFixture, RenderInContextDrawsThePagesPicture)
{
    // The picture is taken at 40 by 30 before the view is moved. The later frame changes only the
    // origin, so the size still fits.
    view->setFrame({{0, 0}, {40, 30}});
    engine->pictureColor = 0xff0000ffu;
    (void)view->picture();
    auto container = View::viewWithFrame({{0, 0}, {60, 50}});
    container->setBackgroundColor(Color::colorWithWhite(1, 1));
    view->setFrame({{10, 20}, {40, 30}});
    container->addSubview(view.get());

    struct Case
    {
        View* rendered;
        Size size;
        // Both points are in the coordinates of the rendered image. A negative outside point means
        // the page fills the image and there is nothing around it to check.
        Point inside, outside;
    };
    for (const Case& c :
         {Case{view.get(), {40, 30}, {1, 1}, {-1, -1}}, Case{container.get(), {60, 50}, {11, 21}, {5, 5}}})
    {
        // At scale 1 a point is one pixel, which the index arithmetic below relies on.
        beginImageContext(c.size, false, 1);
        c.rendered->layer()->renderInContext(*currentContext());
        auto image = imageFromCurrentImageContext();
        endImageContext();
        // Checked only after the context is closed, since a failed assertion returns at once and
        // would leave it open.
        ASSERT_TRUE(image);
        const auto px = image->CGImage()->rgba8(true);
        const auto at = [&](Point p)
        {
            // Rows follow one another at four bytes a pixel. In the 60 wide image, (11, 21) is
            // pixel 21 * 60 + 11 = 1271 and starts at byte 5084.
            const std::size_t i = (std::size_t(p.y) * std::size_t(c.size.width) + std::size_t(p.x)) * 4;
            return std::uint32_t(px[i]) << 24 | std::uint32_t(px[i + 1]) << 16 |
                   std::uint32_t(px[i + 2]) << 8 | px[i + 3];
        };
        EXPECT_EQ(at(c.inside), 0xff0000ffu);
        if (c.outside.x >= 0)
        {
            EXPECT_EQ(at(c.outside), 0xffffffffu);
        }
        // The page's bottom right corner is the page's too.
        EXPECT_EQ(at({c.inside.x + 38, c.inside.y + 28}), 0xff0000ffu);
    }
}

// POST against the loopback test server: the body and the store's cookies reach the server through
// the platform's connection, and the reply becomes the page of the request's URL.
struct WebViewPostTest : WebViewFixture
{
    bdtest::TestServer server;
    void SetUp() override
    {
        // The override replaces the base version, so it has to be called by hand; without it the
        // recorder would not be the view's delegate.
        WebViewFixture::SetUp();
        if (!bdtest::requireTool("/usr/bin/python3"))
            return;
        ASSERT_TRUE(server.ok());
    }
    Ref<URLRequest> post(const std::string& url, const std::string& body)
    {
        auto request = URLRequest::requestWithURL(URL::URLWithString(url));
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString(body));
        // The boundary is fixed here, so a multipart body passed in must use the same one. The
        // short bodies such as a=1 are sent under this header too.
        request->setValue("multipart/form-data; boundary=3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f",
                          "Content-Type");
        return request;
    }
};

TEST_F(WebViewPostTest, ThePostedBodyAndCookiesReachTheServerAndTheReplyIsShownAsThePage)
{
    auto& store = HTTPCookieStorage::sharedHTTPCookieStorage();
    store.setCookie(
        HTTPCookie::cookieFromSetCookie("_of_session=abc; Path=/", *URL::URLWithString(server.url("/"))));
    // Each part opens with two dashes and the boundary from post(), and the last line adds two
    // more dashes to close the body.
    const std::string body =
        "--3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f\r\nContent-Disposition: form-data; "
        "name=\"message\"\r\n\r\nhello\r\n--3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f--\r\n";
    view->loadRequest(post(server.url("/echo"), body));
    // The loop has not run yet, so the start must be reported from inside loadRequest itself.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start"}));
    ASSERT_TRUE(bdtest::runUntil([&] { return recorder.ended(); }, 20));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    // Showing the reply is part of the same navigation: the delegate is not asked a second time.
    ASSERT_EQ(recorder.navigations.size(), 1u);
    EXPECT_EQ(recorder.navigations[0].method, "POST");
    EXPECT_EQ(recorder.navigations[0].type, WebViewNavigationType::Other);
    ASSERT_EQ(engine->loads().size(), 1u);
    const auto& shown = engine->loads()[0];
    // The reply is handed over as alternate HTML, unlike the HTML kind recorded for
    // loadHTMLString, and under the address that was posted to.
    EXPECT_EQ(shown.kind, FakeWebEngine::Load::Kind::AlternateHTML);
    EXPECT_EQ(shown.url, server.url("/echo"));
    EXPECT_NE(shown.content.find("\"method\": \"POST\""), std::string::npos) << shown.content;
    // The server echoes the body inside a JSON string, so quotes and line ends come back escaped.
    // The literal therefore looks for a backslash followed by a letter or quote, not for real line
    // breaks.
    EXPECT_NE(shown.content.find("name=\\\"message\\\"\\r\\n\\r\\nhello"), std::string::npos)
        << shown.content;
    EXPECT_NE(shown.content.find("_of_session=abc"), std::string::npos) << shown.content;
}

TEST_F(WebViewPostTest, AVetoedPostSendsNothingAndARefusedOneFails)
{
    recorder.veto = [](const std::string&) { return true; };
    view->loadRequest(post(server.url("/echo"), "a=1"));
    settle();
    // A veto is silent: no start, and no fail either.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(engine->loads().empty());

    // The veto is lifted so that the next request gets as far as the connection.
    recorder.veto = [](const std::string&) { return false; };
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    view->loadRequest(post("http://127.0.0.1:" + std::to_string(refusing.port()) + "/echo", "a=1"));
    ASSERT_TRUE(bdtest::runUntil([&] { return recorder.ended(); }, 20));
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].domain, kURLErrorDomain);
    EXPECT_EQ(recorder.errors[0].code, kURLErrorCannotConnectToHost);
    // A connection that fails has no reply, so the engine is given no page at all.
    EXPECT_TRUE(engine->loads().empty());
}

TEST_F(WebViewPostTest, AStoppedPostReportsNothingAndItsReplyIsNeverShown)
{
    view->loadRequest(post(server.url("/echo?first"), "a=1"));
    // Stopped before the loop has run, so the first POST has had its start reported but cannot
    // have delivered a reply.
    view->stopLoading();
    EXPECT_FALSE(view->isLoading());
    // A second POST, sent after the first, ends after it would have: only the second is reported.
    view->loadRequest(post(server.url("/echo?second"), "b=2"));
    ASSERT_TRUE(bdtest::runUntil([&] { return recorder.ended(); }, 20));
    // Two starts but one finish: the stopped POST adds neither a finish nor a fail.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "start", "finish"}));
    ASSERT_EQ(engine->loads().size(), 1u);
    // Only the second body holds b=2, so the one page shown is the second reply.
    EXPECT_NE(engine->loads()[0].content.find("b=2"), std::string::npos);
}

// The page engine's code and libraries are a module loaded on first use: a program whose web views
// stand on another engine (or that shows no page) maps none of them.
TEST(WebKitModule, AProgramThatAsksForNoPageEngineMapsNoneOfItsLibraries)
{
    auto view = WebView::webViewWithFrame({{0, 0}, {100, 100}}, make<FakeWebEngine>());
    view->loadHTMLString("<p>page</p>", nullptr);
    // Linux lists the process's mappings here one per line, with the file's path where there is
    // one, so a loaded library shows up by name. The list covers the whole process, not just what
    // this test did.
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    std::vector<std::string> mapped;
    for (std::string line; std::getline(maps, line);)
        for (const char* library :
             {"libplatform_web_webkit", "libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3"})
            if (line.find(library) != std::string::npos)
                mapped.push_back(line);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(mapped.empty()) << mapped.front();
}

} // namespace
