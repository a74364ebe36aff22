// The web view on the real page engine: stub pages under file://, scripts, failures from loopback
// servers, cookies shared both ways with the platform's store through nginx, the page's picture, and
// the private X server that goes with the process. Each case waits on conditions with a real-time
// limit (page loads and page scripts do not follow the virtual clock).

#include "platform/web/WebKitEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "platform/web/WebView.h"
#include "tests/platform/net/TestServer.h"
#include "tests/platform/web/Recorder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

using namespace platform;
using webtest::Recorder;

namespace
{

constexpr double kPageWait = 30;

struct EngineTest : ::testing::Test
{
    Ref<WebView> view;
    Recorder recorder;
    bdtest::TempDir dir;

    void SetUp() override
    {
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        std::string why;
        if (!bdtest::requireTool("Xvfb") ||
            !bdtest::requireCapability(WebKitEngine::available(&why), "the page engine (" + why + ")"))
            return;
        view = WebView::webViewWithFrame({{0, 0}, {320, 436}});
        view->setDelegate(&recorder);
    }
    void TearDown() override
    {
        if (view)
            view->setDelegate(nullptr);
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    // Loads and waits for the finish (or failure) of that load.
    bool load(const std::string& url)
    {
        const int before = recorder.count("finish") + recorder.count("fail");
        view->loadRequest(URLRequest::requestWithURL(URL::URLWithString(url)));
        return bdtest::runUntil([&] { return recorder.count("finish") + recorder.count("fail") > before; },
                                kPageWait);
    }
    bool loadHTML(const std::string& html, const std::string& base = "file:///")
    {
        const int before = recorder.count("finish") + recorder.count("fail");
        view->loadHTMLString(html, URL::URLWithString(base));
        return bdtest::runUntil([&] { return recorder.count("finish") + recorder.count("fail") > before; },
                                kPageWait);
    }
    std::string js(const std::string& script) { return view->stringByEvaluatingJavaScriptFromString(script); }
};

TEST_F(EngineTest, AStubPageNavigatingToABridgeLinkIsVetoedWithItsTypeAndLoadsNothing)
{
    const std::string page = dir.file("stub.html");
    std::ofstream(page)
        << "<html><head><title>stub</title></head><body>"
           "<a id='bridge' href='vadozidor://action/confirm?%7B%7D'>confirm</a></body></html>";
    recorder.veto = [](const std::string& url) { return url.rfind("vadozidor:", 0) == 0; };
    ASSERT_TRUE(load("file://" + page));
    ASSERT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    ASSERT_EQ(recorder.navigations.size(), 1u);
    EXPECT_EQ(recorder.navigations[0].type, WebViewNavigationType::Other);

    struct Case
    {
        std::string script;
        std::string url;
        WebViewNavigationType type;
    };
    const std::vector<Case> cases = {
        {"location.href = 'vadozidor://action/push?%7B%22page%22%3A%22leaderboards%2Findex%22%7D'; 'sent'",
         "vadozidor://action/push?%7B%22page%22%3A%22leaderboards%2Findex%22%7D",
         WebViewNavigationType::Other},
        {"document.getElementById('bridge').click(); 'sent'", "vadozidor://action/confirm?%7B%7D",
         WebViewNavigationType::LinkClicked},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        const auto before = recorder.navigations.size();
        // The navigation reaches the delegate after the script call has returned.
        EXPECT_EQ(js(c.script), "sent");
        ASSERT_TRUE(bdtest::runUntil([&] { return recorder.navigations.size() > before; }, kPageWait));
        EXPECT_EQ(recorder.navigations.back().url, c.url);
        EXPECT_EQ(recorder.navigations.back().type, c.type);
        // Nothing was loaded: the stub page is still there, and no load was reported.
        EXPECT_EQ(js("document.title"), "stub");
        EXPECT_EQ(js("location.href"), "file://" + page);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    }
}

// A file server on 127.0.0.1 for one test (tests/platform/web/page_server.py); two on one directory
// are two origins.
class PageServer
{
public:
    explicit PageServer(const std::string& root)
        : m_process({"/usr/bin/python3", bdtest::sourceDir() + "/tests/platform/web/page_server.py", "--root",
                     root})
    {
        m_port = m_process.readPort("PORT ", 20);
    }
    [[nodiscard]] bool ok() const { return m_port > 0; }
    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    bdtest::ChildProcess m_process;
    int m_port = 0;
};

bool isAppLink(const std::string& url)
{
    return url.rfind("vadozidor:", 0) == 0 || url.rfind("snclient:", 0) == 0;
}

std::vector<std::string> refusals(const LogCapture& capture)
{
    std::vector<std::string> found;
    for (const auto& line : capture.lines())
        if (line.find("refused a navigation of a frame inside ") != std::string::npos)
            found.push_back(line);
    return found;
}

TEST_F(EngineTest, AFrameOfAnyOriginAndDepthCannotFollowTheAppsLinksButTheMainDocumentCan)
{
    if (!view || !bdtest::requireTool("/usr/bin/python3"))
        return;
    PageServer host(dir.path()), other(dir.path());
    ASSERT_TRUE(host.ok() && other.ok());
    const std::string a = host.origin(), b = other.origin();
    auto page = [&](const std::string& name, const std::string& html)
    { std::ofstream(dir.file(name)) << html; };
    page("host.html", "<html><head><title>host</title></head><body></body></html>");
    page("self.html",
         "<script>location.href = 'vadozidor://action/push?%7B%22from%22%3A%22self%22%7D';</script>");
    page("click.html",
         "<a id='l' href='snclient:success'>go</a><script>document.getElementById('l').click();</script>");
    page("form.html", "<form id='f' action='vadozidor://action/push'><input name='from' value='form'></form>"
                      "<script>document.getElementById('f').submit();</script>");
    page("refresh.html",
         "<head><meta http-equiv='refresh' content='0;url=vadozidor://action/push?refresh'></head>");
    // No script of its own: the frame is made by the parser, before any script of the page could run.
    page("nested.html", "<p>ad</p><iframe src='vadozidor://action/push?nested'></iframe>");
    // Frames that an object and an embed element make.
    page("object.html", "<object data='vadozidor://action/push?object' type='text/html'></object>");
    page("embed.html", "<embed src='vadozidor://action/push?embed' type='text/html'>");
    // A frame put into the empty document of a frame just made.
    page("blank.html", "<iframe id='e'></iframe><script>document.getElementById('e').contentDocument.body"
                       ".innerHTML = \"<iframe src='vadozidor://action/push?blank'></iframe>\";</script>");
    // A frame set's frame, and a frame opened into by name.
    page("frameset.html", "<frameset><frame src='vadozidor://action/push?frameset'></frameset>");
    page("named.html",
         "<iframe name='inner'></iframe><script>window.open('snclient:success', 'inner');</script>");
    // Documents that are not HTML's: an image and an XHTML document, each holding a frame.
    page("nested.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                       "<foreignObject width='200' height='100'><iframe xmlns='http://www.w3.org/1999/xhtml' "
                       "src='vadozidor://action/push?svg'></iframe></foreignObject></svg>");
    page("nested.xhtml", "<html xmlns='http://www.w3.org/1999/xhtml'><body>"
                         "<iframe src='vadozidor://action/push?xhtml'></iframe></body></html>");
    // Takes away every meta element and writes a new document with a frame of its own.
    page("undo.html", "<script>document.querySelectorAll('meta').forEach(function (m) { m.remove(); });"
                      "document.open(); document.write(\"<iframe src='snclient:success'></iframe>\");"
                      "document.close();</script>");
    recorder.veto = isAppLink;

    struct Case
    {
        std::string name;
        std::string src;
        std::string sandbox;       // "-" for none
        std::string refusedInside; // the origin the refusal names ("": refused unseen)
    };
    const std::vector<Case> cases = {
        {"another origin's frame navigating itself", b + "/self.html", "-", a},
        {"the same, sandboxed", b + "/self.html", "allow-scripts", a},
        {"a frame of the page's own origin", a + "/self.html", "-", a},
        {"a link clicked in another origin's frame", b + "/click.html", "-", a},
        {"a form sent in another origin's frame", b + "/form.html", "allow-scripts allow-forms", a},
        {"a refresh in another origin's frame", b + "/refresh.html", "-", a},
        {"a frame inside another origin's frame, made by the parser", b + "/nested.html", "-", b},
        // Without scripts the refusal cannot be reported, but it is refused the same.
        {"the same, sandboxed without scripts", b + "/nested.html", "", ""},
        {"an object inside another origin's frame", b + "/object.html", "-", b},
        {"an embed inside another origin's frame", b + "/embed.html", "-", b},
        {"a frame inside the empty document of another origin's frame", b + "/blank.html", "-", b},
        {"a frame set's frame in another origin's frame", b + "/frameset.html", "-", b},
        {"a frame opened into by its name", b + "/named.html", "-", b},
        {"a frame inside another origin's picture", b + "/nested.svg", "-", b},
        {"a frame inside another origin's XHTML document", b + "/nested.xhtml", "-", b},
        {"a frame written after its document was opened again", b + "/undo.html", "-", b},
        {"a data URL's frame navigating itself",
         "data:text/html,%3Cscript%3Elocation.href%3D%27snclient%3Acancel%27%3C%2Fscript%3E", "-", a},
        {"a frame inside a data URL's frame",
         "data:text/html,%3Ciframe%20src%3D%27snclient%3Acancel%27%3E%3C%2Fiframe%3E", "-", "null (data:)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(a + "/host.html"));
        recorder.navigations.clear();
        LogCapture capture(true);
        // Once the frame has loaded, the page follows a link of its own: any link a frame asked for
        // before it would have reached the client first.
        const std::string marker = "vadozidor://action/loaded";
        const std::string attributes =
            c.sandbox == "-" ? "" : "f.setAttribute('sandbox', '" + c.sandbox + "');";
        ASSERT_EQ(js("var f = document.createElement('iframe');" + attributes + "f.src = \"" + c.src +
                     "\"; f.onload = function () { location.href = '" + marker +
                     "'; }; document.body.appendChild(f); 'added'"),
                  "added");
        auto asked = [&](const std::string& url)
        {
            return std::any_of(recorder.navigations.begin(), recorder.navigations.end(),
                               [&](const auto& n) { return n.url == url; });
        };
        auto askedOther = [&]
        {
            return std::any_of(recorder.navigations.begin(), recorder.navigations.end(),
                               [&](const auto& n) { return isAppLink(n.url) && n.url != marker; });
        };
        ASSERT_TRUE(bdtest::runUntil(
            [&] {
                return askedOther() ||
                       (asked(marker) && (c.refusedInside.empty() || !refusals(capture).empty()));
            },
            kPageWait))
            << "neither refused nor asked: marker " << asked(marker) << ", refusals "
            << refusals(capture).size();
        for (const auto& n : recorder.navigations)
            EXPECT_TRUE(!isAppLink(n.url) || n.url == marker) << n.url << " reached the client";
        const auto lines = refusals(capture);
        if (!c.refusedInside.empty())
        {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines[0].find("inside " + c.refusedInside + " "), std::string::npos) << lines[0];
        }
        EXPECT_EQ(js("document.title"), "host");
    }

    // The main document's own links still reach the client, put as the main frame's, and load
    // nothing.
    ASSERT_TRUE(load(a + "/host.html"));
    page("own.html", "<html><head><title>own</title></head><body><a id='own' href='snclient:success'>ok</a>"
                     "<iframe src='" +
                         b + "/host.html'></iframe></body></html>");
    ASSERT_TRUE(load(a + "/own.html"));
    const int events = int(recorder.events.size());
    struct Own
    {
        std::string script;
        std::string url;
        WebViewNavigationType type;
    };
    for (const Own& own : {Own{"location.href = 'vadozidor://action/push?own'; 'sent'",
                               "vadozidor://action/push?own", WebViewNavigationType::Other},
                           Own{"document.getElementById('own').click(); 'sent'", "snclient:success",
                               WebViewNavigationType::LinkClicked}})
    {
        SCOPED_TRACE(own.script);
        recorder.navigations.clear();
        ASSERT_EQ(js(own.script), "sent");
        ASSERT_TRUE(bdtest::runUntil([&] { return !recorder.navigations.empty(); }, kPageWait));
        ASSERT_EQ(recorder.navigations.size(), 1u);
        EXPECT_EQ(recorder.navigations[0].url, own.url);
        EXPECT_EQ(recorder.navigations[0].type, own.type);
        EXPECT_TRUE(recorder.navigations[0].source.mainFrame);
        EXPECT_EQ(js("document.title"), "own");
        EXPECT_EQ(int(recorder.events.size()), events);
    }
}

// The engine names the main document's origin as the asker of the page's own navigations, but
// not once a frame of another origin is in the page: a sandboxed one allowed to navigate the top
// one reaches the decision as the main frame, and must not pass for the page.
TEST_F(EngineTest, ThePagesOwnLinksNameItsOriginUntilAFrameOfAnotherOriginCouldNavigateTheTop)
{
    if (!view || !bdtest::requireTool("/usr/bin/python3"))
        return;
    PageServer host(dir.path()), other(dir.path());
    ASSERT_TRUE(host.ok() && other.ok());
    std::ofstream(dir.file("host.html")) << "<html><head><title>host</title></head><body></body></html>";
    recorder.veto = isAppLink;
    auto follow = [&](const std::string& script, const std::string& url) -> const Recorder::Navigation*
    {
        recorder.navigations.clear();
        EXPECT_EQ(js(script), "sent");
        if (!bdtest::runUntil(
                [&]
                {
                    return std::any_of(recorder.navigations.begin(), recorder.navigations.end(),
                                       [&](const auto& n) { return n.url == url; });
                },
                kPageWait))
            return nullptr;
        for (const auto& n : recorder.navigations)
            if (n.url == url)
                return &n;
        return nullptr;
    };
    ASSERT_TRUE(load(host.origin() + "/host.html"));
    // A frame of the page's own origin speaks for the page.
    ASSERT_EQ(js("var own = document.createElement('iframe'); document.body.appendChild(own); 'added'"),
              "added");
    const auto* own =
        follow("location.href = 'vadozidor://action/push?own'; 'sent'", "vadozidor://action/push?own");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->source.mainFrame);
    EXPECT_EQ(own->source.origin, host.origin());

    const std::string call = "vadozidor://action/alert?framed";
    for (const std::string& frame : {"f.setAttribute('sandbox', 'allow-scripts allow-top-navigation'); "
                                     "f.srcdoc = '<script>top.location = \"" +
                                         call + "\";</scr' + 'ipt>';",
                                     "f.src = '" + other.origin() + "/host.html';"})
    {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(load(host.origin() + "/host.html"));
        recorder.navigations.clear();
        ASSERT_EQ(js("var f = document.createElement('iframe');" + frame +
                     "f.onload = function () { window.frameLoaded = true; }; document.body.appendChild(f); "
                     "'added'"),
                  "added");
        ASSERT_TRUE(
            bdtest::runUntil([&] { return js("String(window.frameLoaded === true)") == "true"; }, kPageWait));
        const bool sandboxed = frame.find("sandbox") != std::string::npos;
        if (sandboxed)
        {
            auto framed = recorder.navigations.end();
            ASSERT_TRUE(bdtest::runUntil(
                [&]
                {
                    framed = std::find_if(recorder.navigations.begin(), recorder.navigations.end(),
                                          [&](const auto& n) { return n.url == call; });
                    return framed != recorder.navigations.end();
                },
                kPageWait))
                << "the frame's navigation of the top reached the client";
            EXPECT_TRUE(framed->source.mainFrame);
            EXPECT_EQ(framed->source.origin, "");
        }
        const auto* later = follow("location.href = 'vadozidor://action/push?later'; 'sent'",
                                   "vadozidor://action/push?later");
        ASSERT_TRUE(later);
        EXPECT_EQ(later->source.origin, "");
    }
    // A new document starts again with its own origin named.
    ASSERT_TRUE(load(host.origin() + "/host.html"));
    const auto* fresh =
        follow("location.href = 'vadozidor://action/push?fresh'; 'sent'", "vadozidor://action/push?fresh");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->source.origin, host.origin());
}

TEST_F(EngineTest, TheFrameGuardLeavesEveryDocumentAsItsSourceMadeIt)
{
    if (!view || !bdtest::requireTool("/usr/bin/python3"))
        return;
    PageServer server(dir.path());
    ASSERT_TRUE(server.ok());
    auto page = [&](const std::string& name, const std::string& text)
    { std::ofstream(dir.file(name)) << text; };
    page("plain.html", "<html><head><title>t</title></head><body><p>x</p></body></html>");
    page("headless.html", "<p>x</p>");
    // Frames of the web's own kinds still load and show: a script's and an inline one (a data URL's
    // frame loads too: its script runs in the test above).
    page("frames.html", "<html><head><title>t</title></head><body>"
                        "<iframe id='js' src=\"javascript:'<p>script</p>'\"></iframe>"
                        "<iframe id='inline' srcdoc='<p>inline</p>'></iframe></body></html>");
    page("picture.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect width='20' "
                        "height='20'/></svg>");
    page("page.xhtml",
         "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title></head><body/></html>");
    struct Case
    {
        std::string file;
        std::string tree;
    };
    const std::vector<Case> cases = {
        {"plain.html", "1 html HEAD,BODY TITLE 0"},
        {"headless.html", "1 html HEAD,BODY  0"},
        {"picture.svg", "1 svg rect  0"},
        {"page.xhtml", "1 html head,body title 0"},
        {"frames.html", "1 html HEAD,BODY TITLE 0"},
    };
    const std::string describe =
        "var d = document, e = d.documentElement, h = d.head;"
        "var names = function (n) { return n ? Array.prototype.map.call(n.children, function (c) {"
        " return c.tagName; }).join(',') : ''; };"
        "[d.children.length, e.localName, names(e), names(h), d.getElementsByTagName('meta').length].join(' "
        "')";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(load(server.origin() + "/" + c.file));
        EXPECT_EQ(recorder.events.back(), "finish");
        EXPECT_EQ(js(describe), c.tree);
    }
    // Both are of the page's origin and show what they were given.
    EXPECT_EQ(js("document.getElementById('js').contentDocument.body.textContent"), "script");
    EXPECT_EQ(js("document.getElementById('inline').contentDocument.body.textContent"), "inline");
}

TEST_F(EngineTest, ScriptsAnswerAsStrings)
{
    ASSERT_TRUE(loadHTML("<html><head><title>boot</title><script>"
                         "var VZ = {pages: ['a', 'b'], init: {clientBoot: function(o) {"
                         " document.body.className = o.orientation; return true; }}};"
                         "</script></head><body></body></html>"));
    struct Case
    {
        std::string script;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"VZ.init.clientBoot({orientation: 'portrait'})", "true"},
        {"document.body.className", "portrait"},
        {"VZ.pages.length", "2"},
        {"document.title", "boot"},
        {"undefined", ""},
        {"null", ""},
        {"throw new Error('no')", ""},
        {"VZ.missing.call()", ""},
        {"({a: 1})", "[object Object]"},
        {"'caf\xc3\xa9'", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(js(c.script), c.answer) << c.script;
}

TEST_F(EngineTest, FailuresFromLoopbackServersComeWithThePlatformsCodes)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TestServer server;
    ASSERT_TRUE(server.ok());
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    struct Case
    {
        std::string url;
        long code;
        std::string inDescription;
    };
    const std::vector<Case> cases = {
        {server.url("/notfound"), kURLErrorBadServerResponse, "404"},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/", kURLErrorCannotConnectToHost, ""},
        {"file://" + dir.file("missing.html"), kURLErrorFileDoesNotExist, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const auto errors = recorder.errors.size();
        ASSERT_TRUE(load(c.url));
        ASSERT_EQ(recorder.errors.size(), errors + 1);
        const Error& e = recorder.errors.back();
        EXPECT_EQ(e.domain, kURLErrorDomain);
        EXPECT_EQ(e.code, c.code) << e.localizedDescription() << " / "
                                  << (e.userInfo.find("NSDebugDescription")
                                          ? e.userInfo.find("NSDebugDescription")->stringValue()
                                          : "");
        EXPECT_NE(e.localizedDescription().find(c.inDescription), std::string::npos)
            << e.localizedDescription();
        ASSERT_NE(e.userInfo.find(kURLErrorFailingURLStringErrorKey), nullptr);
    }
    // The 404's page was shown; the loads that found nothing to show left it in place.
    ASSERT_TRUE(view->mainDocumentURL());
    EXPECT_EQ(view->mainDocumentURL()->absoluteString(), server.url("/notfound"));
    // A page that loads well after them finishes.
    ASSERT_TRUE(load(server.url("/hello")));
    EXPECT_EQ(recorder.events.back(), "finish");
    EXPECT_EQ(view->mainDocumentURL()->absoluteString(), server.url("/hello"));
    EXPECT_EQ(js("document.body.textContent"), "hello world");
}

TEST_F(EngineTest, AnHttpsPageSignedByTheExtraCALoadsAndAnyOtherIsRefused)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    bdtest::TempDir certs, other;
    ASSERT_TRUE(bdtest::makeCertificates(certs.path()));
    ASSERT_TRUE(bdtest::makeCertificates(other.path()));
    bdtest::TestServer server(certs.file("server.pem"), certs.file("server.key"));
    ASSERT_TRUE(server.ok());
    struct Case
    {
        std::string name, extraCA, url;
        bool loads;
    };
    // The engine keeps what it allowed for a host: the case that is allowed comes last.
    const std::vector<Case> cases = {
        {"the system's CAs only", "", server.url("/hello?system", "127.0.0.1", true), false},
        {"another CA", other.file("ca.pem"), server.url("/hello?other", "127.0.0.1", true), false},
        {"a CA file that is not there", dir.file("missing.pem"),
         server.url("/hello?missing", "127.0.0.1", true), false},
        {"the CA that signed it", certs.file("ca.pem"), server.url("/hello?signed", "127.0.0.1", true), true},
    };
    // On a busy machine the engine may cancel a provisional TLS load and start it again by itself:
    // a page that is to load ends with its finish or with an error other than that cancellation; a
    // refused one ends with its failure, the TLS error or that cancellation.
    auto settle = [&](const std::string& url, bool toLoad)
    {
        const std::size_t events = recorder.events.size();
        view->loadRequest(URLRequest::requestWithURL(URL::URLWithString(url)));
        return bdtest::runUntil(
            [&]
            {
                if (recorder.events.size() <= events)
                    return false;
                if (recorder.events.back() == "finish")
                    return true;
                return recorder.events.back() == "fail" &&
                       (!toLoad || recorder.errors.back().code != kURLErrorCancelled);
            },
            kPageWait);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        net::setExtraCAFile(c.extraCA);
        ASSERT_TRUE(settle(c.url, c.loads));
        if (c.loads)
        {
            EXPECT_EQ(recorder.events.back(), "finish")
                << recorder.errors.back().localizedDescription() << " / "
                << (recorder.errors.back().userInfo.find("NSDebugDescription")
                        ? recorder.errors.back().userInfo.find("NSDebugDescription")->stringValue()
                        : "");
            EXPECT_EQ(js("document.body.textContent"), "hello world");
            EXPECT_EQ(js("location.href"), c.url);
        }
        else
        {
            ASSERT_EQ(recorder.events.back(), "fail");
            const long code = recorder.errors.back().code;
            EXPECT_TRUE(code == kURLErrorSecureConnectionFailed || code == kURLErrorCancelled)
                << recorder.errors.back().localizedDescription();
            EXPECT_NE(js("location.href"), c.url);
            EXPECT_NE(js("document.body ? document.body.textContent : ''"), "hello world");
        }
    }
    // The refused attempt of the allowed page was not told: its load began and finished once.
    EXPECT_EQ(std::vector<std::string>(recorder.events.end() - 2, recorder.events.end()),
              (std::vector<std::string>{"start", "finish"}));
    // The next page of that host loads straight away.
    ASSERT_TRUE(settle(server.url("/hello", "127.0.0.1", true), true));
    EXPECT_EQ(recorder.events.back(), "finish");
    EXPECT_EQ(js("document.body.textContent"), "hello world");
    net::setExtraCAFile("");
}

TEST_F(EngineTest, APostIsSentByThePlatformAndItsReplyBecomesThePage)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TestServer server;
    ASSERT_TRUE(server.ok());
    auto request = URLRequest::requestWithURL(URL::URLWithString(server.url("/echo")));
    request->setHTTPMethod("POST");
    request->setHTTPBody(Data::fromString("message=hello"));
    view->loadRequest(request);
    ASSERT_TRUE(bdtest::runUntil([&] { return recorder.ended(); }, kPageWait));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(recorder.navigations.size(), 1u) << "the shown reply is no second navigation";
    EXPECT_EQ(js("location.href"), server.url("/echo"));
    EXPECT_NE(js("document.body.textContent").find("\"body\": \"message=hello\""), std::string::npos)
        << js("document.body.textContent");
}

TEST_F(EngineTest, ThePageEnginesModuleAndLibrariesAreMappedOnceAnEngineIsAskedFor)
{
    ASSERT_TRUE(loadHTML("<p>page</p>"));
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    for (const char* library : {"libplatform_web_webkit", "libwebkit2gtk"})
        EXPECT_NE(all.find(library), std::string::npos) << library;
}

// The page processes this process started that still run.
int webProcesses()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (!stat || !std::getline(stat, text))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, up to the last ')'.
        const auto close = text.rfind(')');
        const auto open = text.find('(');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = text.substr(open + 1, close - open - 1);
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        if (parent == long(::getpid()) && name.rfind("WebKitWebProces", 0) == 0)
            ++count;
    }
    return count;
}

TEST_F(EngineTest, EveryViewsPagesShareOneWebProcess)
{
    ASSERT_TRUE(loadHTML("<p>first</p>"));
    ASSERT_EQ(webProcesses(), 1);
    struct Case
    {
        const char* html;
        bool keepFirst; // the first view stays while the second shows its page
    };
    for (const Case& c : {Case{"<p>beside</p>", true}, Case{"<p>after</p>", false}})
    {
        SCOPED_TRACE(c.html);
        Recorder second;
        auto other = WebView::webViewWithFrame({{0, 0}, {320, 436}});
        other->setDelegate(&second);
        if (!c.keepFirst)
        {
            view->setDelegate(nullptr);
            view = {};
        }
        other->loadHTMLString(c.html, URL::URLWithString("file:///"));
        ASSERT_TRUE(bdtest::runUntil([&] { return second.ended(); }, kPageWait));
        EXPECT_EQ(second.events, (std::vector<std::string>{"start", "finish"}));
        EXPECT_EQ(webProcesses(), 1);
        other->setDelegate(nullptr);
        if (!c.keepFirst)
            view = other; // the fixture's view from now on
    }
}

TEST_F(EngineTest, ThePictureShowsThePageAtTheViewsSize)
{
    view->setFrame({{0, 0}, {200, 100}});
    ASSERT_TRUE(loadHTML("<html><body style='margin:0;background:#ff0000'>"
                         "<div style='position:absolute;left:100px;top:0;width:100px;height:100px;"
                         "background:#0000ff'></div></body></html>"));
    RGBAFrame picture = view->picture();
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 100);
    EXPECT_EQ(picture.rgba(10, 50), 0xff0000ffu);
    EXPECT_EQ(picture.rgba(150, 50), 0x0000ffffu);

    // The view's layer draws the same picture into a context.
    beginImageContext({200, 100}, false, 1);
    view->layer()->renderInContext(*currentContext());
    auto image = imageFromCurrentImageContext();
    endImageContext();
    ASSERT_TRUE(image);
    const auto px = image->CGImage()->rgba8(true);
    const auto at = [&](std::size_t x, std::size_t y)
    { return std::vector<std::uint8_t>(px.begin() + (y * 200 + x) * 4, px.begin() + (y * 200 + x) * 4 + 4); };
    EXPECT_EQ(at(10, 50), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(150, 50), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST_F(EngineTest, ThePageAppearsInTheWindowsPictureAtTheViewsFrame)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    window->makeKeyAndVisible();
    view->setFrame({{20, 40}, {200, 100}});
    window->addSubview(view.get());
    ASSERT_TRUE(loadHTML("<html><body style='margin:0;background:#00ff00'></body></html>"));
    RGBAFrame shot = window->composedFrame();
    EXPECT_EQ(shot.rgba(20, 40), 0x00ff00ffu);
    EXPECT_EQ(shot.rgba(219, 139), 0x00ff00ffu);
    EXPECT_EQ(shot.rgba(19, 40), 0x000000ffu);
    EXPECT_EQ(shot.rgba(220, 139), 0x000000ffu);
}

// The same picture shown in a real window: an X server of the test's own, the window host's SDL
// window on it, and the window's pixels read back through the X server by ImageMagick's import.
TEST_F(EngineTest, ThePageAppearsInARealWindowAtTheViewsFrame)
{
    if (!view || !bdtest::requireTool("/usr/bin/import"))
        return;
    bdtest::ChildProcess xvfb(
        {bdtest::findTool("Xvfb"), "-displayfd", "1", "-screen", "0", "640x600x24", "-nolisten", "tcp"});
    const std::string number = xvfb.readFirstLine(20);
    ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
    const std::string display = ":" + number;
    // The window host opens its window on the display in DISPLAY; the page engine keeps its own.
    const char* before = std::getenv("DISPLAY");
    const std::string saved = before ? before : "";
    ::setenv("DISPLAY", display.c_str(), 1);
    struct Restore
    {
        std::string value;
        bool had;
        ~Restore()
        {
            if (had)
                ::setenv("DISPLAY", value.c_str(), 1);
            else
                ::unsetenv("DISPLAY");
        }
    } restore{saved, before != nullptr};

    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    window->makeKeyAndVisible();
    view->setFrame({{20, 40}, {200, 100}});
    window->addSubview(view.get());
    ASSERT_TRUE(loadHTML("<html><body style='margin:0;background:#00ff00'></body></html>"));
    auto host = WindowHost::open(*window, "web view window");
    ASSERT_TRUE(host) << "no window on " << display;

    // The server shows the window once it has mapped it: show and read back, a bounded number of
    // times.
    const std::string shot = dir.file("window.png");
    RGBAFrame seen;
    const auto green = [](const RGBAFrame& f, int x, int y) { return f.rgba(x, y) == 0x00ff00ffu; };
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        host->show();
        bdtest::ChildProcess import(
            {"/usr/bin/import", "-display", display, "-window", "web view window", shot},
            bdtest::ChildProcess::Output::Inherit);
        if (import.wait() != 0)
            continue;
        seen = bdtest::readPNG(shot);
        if (seen.width == 320 && seen.height == 480 && green(seen, 20, 40) && green(seen, 219, 139))
            break;
    }
    ASSERT_EQ(seen.width, 320);
    ASSERT_EQ(seen.height, 480);
    EXPECT_TRUE(green(seen, 20, 40));
    EXPECT_TRUE(green(seen, 219, 139));
    EXPECT_FALSE(green(seen, 19, 40));
    EXPECT_FALSE(green(seen, 220, 139));
    EXPECT_FALSE(green(seen, 100, 140));
}

// nginx on loopback sets a cookie with its own Set-Cookie and echoes the Cookie header it receives.
struct CookieTest : EngineTest
{
    bdtest::InheritedListener listener;
    std::unique_ptr<bdtest::ChildProcess> nginx;
    int port = 0;

    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || !bdtest::requireTool("/usr/sbin/nginx"))
            return;
        ASSERT_GT(listener.port(), 0);
        port = listener.port();
        const std::string d = dir.path();
        const passwd* self = ::getpwuid(::getuid());
        ASSERT_TRUE(self);
        std::ofstream conf(d + "/nginx.conf");
        conf << "daemon off;\nuser " << self->pw_name << ";\nworker_processes 1;\npid " << d
             << "/nginx.pid;\n"
             << "error_log " << d << "/error.log notice;\nevents { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  default_type text/html;\n"
             << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
             << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
             << "  scgi_temp_path " << d << "/scgi;\n"
             << "  server {\n    listen 127.0.0.1:" << port << ";\n"
             << "    location = /set { add_header Set-Cookie \"test_cookie=from-nginx; Path=/\"; "
                "return 200 \"<html><body>set</body></html>\"; }\n"
             << "    location = /echo { return 200 \"<html><body>$http_cookie</body></html>\"; }\n"
             << "  }\n}\n";
        conf.close();
        nginx = std::make_unique<bdtest::ChildProcess>(
            std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"},
            bdtest::ChildProcess::Output::Inherit,
            std::vector<std::string>{"NGINX=" + std::to_string(listener.fd()) + ";"});
        ASSERT_TRUE(nginx->running());
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

TEST_F(CookieTest, ACookieSetByThePageIsInThePlatformStoreAndAStoredOneReachesThePage)
{
    auto& store = HTTPCookieStorage::sharedHTTPCookieStorage();
    auto origin = URL::URLWithString(url("/"));
    store.setCookie(HTTPCookie::cookieFromSetCookie("_of_session=from-store; Path=/", *origin));

    ASSERT_TRUE(load(url("/set")));
    ASSERT_EQ(recorder.events.back(), "finish") << recorder.errors.back().localizedDescription();
    bool found = false;
    for (const auto& c : store.cookiesForURL(*origin))
        found |= c->name() == "test_cookie" && c->value() == "from-nginx";
    EXPECT_TRUE(found) << store.cookieHeaderForURL(*origin);

    ASSERT_TRUE(load(url("/echo")));
    const std::string sent = js("document.body.textContent");
    EXPECT_NE(sent.find("_of_session=from-store"), std::string::npos) << sent;
    EXPECT_NE(sent.find("test_cookie=from-nginx"), std::string::npos) << sent;

    // A cookie the page's script sets comes back too, after the next finish.
    js("document.cookie = 'scripted=yes; path=/'");
    ASSERT_TRUE(load(url("/echo")));
    found = false;
    for (const auto& c : store.cookiesForURL(*origin))
        found |= c->name() == "scripted" && c->value() == "yes";
    EXPECT_TRUE(found) << store.cookieHeaderForURL(*origin);
}

// The private X server goes with the process, also when the process dies by a signal it cannot
// handle: a helper program starts the engine with no display, reports the server's process and
// kills itself.
TEST(PrivateXServer, EndsWhenTheProcessIsKilled)
{
    if (!bdtest::requireTool("Xvfb"))
        return;
    bdtest::ChildProcess child({BD_XSERVER_CHILD}, bdtest::ChildProcess::Output::Pipe, {"DISPLAY="});
    const int server = child.readPort("XSERVER ", 30);
    EXPECT_EQ(child.wait(), -1) << "the helper was to end by its own kill signal";
    ASSERT_GT(server, 0) << "the engine did not start its X server";
    // Ended (or a zombie left for whoever reaps orphans): no longer running.
    auto running = [server]
    {
        std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
        std::string pid, name, state;
        if (!(stat >> pid >> name >> state))
            return false;
        return state != "Z" && state != "X";
    };
    EXPECT_TRUE(bdtest::yieldUntil([&] { return !running(); }, 20));
}

// Where no X server can be had, the engine says why and every load fails with the engine's
// "cannot show" error (nothing hangs, nothing crashes).
TEST(PrivateXServer, WithoutAnyDisplayLoadsFailWithTheEnginesError)
{
    bdtest::ChildProcess child({BD_XSERVER_CHILD, "unavailable"});
    EXPECT_EQ(child.readFirstLine(30), "FAILED WebKitErrorDomain 101");
    EXPECT_EQ(child.wait(), 0);
}

// The engine leaves the rest of the platform headless when it brought its own X server.
TEST_F(EngineTest, APrivateXServerIsNoDisplayForWindows)
{
    const char* mark = std::getenv("BD_PRIVATE_WEB_DISPLAY");
    if (!mark)
        GTEST_SKIP() << "not applicable: a display was given, and the engine uses it";
    EXPECT_STREQ(std::getenv("DISPLAY"), mark);
    EXPECT_FALSE(WindowHost::displayAvailable());
}

} // namespace
