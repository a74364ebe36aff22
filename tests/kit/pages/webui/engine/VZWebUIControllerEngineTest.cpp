// The web UI bridge on the real page engine with the kit's own seeded page framework: the boot, the
// page stack on the native bar, every page action, the scripts sent back (each runs and the page
// receives the values; hostile replies and stored texts arrive as data), the API allow-list, and a
// document from elsewhere and a frame inside the kit's page that cannot call the kit.

#include "kit/pages/webui/VZWebUIController.h"
#include "kit/pages/webui/VZWebUIScript.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/kit/kernel/KernelTestSupport.h"
#include "tests/kit/pages/webui/engine/WebUIEngineSupport.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <filesystem>

using platform::Ref;
using webuitest::writeFile;

namespace
{

// Records every navigation the bridge is asked about.
class RecordingBridge : public VZWebUIController
{
public:
    bool shouldStartLoadWithRequest(platform::WebView& webView, const Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType type) override
    {
        if (request && request->URL())
            asked.push_back(request->URL()->absoluteString());
        return VZWebUIController::shouldStartLoadWithRequest(webView, request, type);
    }
    std::vector<std::string> asked;
};

class Bridge : public webuitest::EngineTest
{
protected:
    void open(const std::string& rootPage = "index.html", const std::string& initialPath = "pages/home")
    {
        bridge = platform::make<RecordingBridge>();
        ASSERT_TRUE(bridge->initWithRootPage(rootPage, initialPath));
        holder = platform::make<platform::ViewController>();
        window->setRootViewController(holder);
        holder->presentModalViewController(bridge, false);
    }
    void openAndBoot()
    {
        open();
        ASSERT_TRUE(waitFor(
            [&]
            {
                return bridge->navBar() && bridge->navBar()->items().size() == 1 &&
                       bridge->navBar()->topItem()->title() == "Dedir" && bridge->webView()->alpha() == 1.0f;
            }))
            << "booted and showing the home page";
        // Page alerts are collected instead of shown.
        (void)js("window.alerts = []; window.alert = function (m) { alerts.push(String(m)); };"
                 "window.got = []; window.gotValue = function (v) { got.push(v); };");
    }
    std::string js(const std::string& script) { return bridge->executeJavascript(script); }
    bool pageSays(const std::string& script, const std::string& value)
    {
        return waitFor([&] { return js(script) == value; });
    }
    void TearDown() override
    {
        bridge = {};
        holder = {};
        EngineTest::TearDown();
    }

    Ref<RecordingBridge> bridge;
    Ref<platform::ViewController> holder;
};

TEST_F(Bridge, TheSeededFrameworkBootsWithoutTheDeviceIdentifierAndFollowsThePageStack)
{
    if (!ready)
        return;
    openAndBoot();
    EXPECT_EQ(js("VZ.boot.platform + ' ' + VZ.boot.dpi + ' ' + VZ.boot.serverUrl"),
              "ios mdpi https://kit.invalid/");
    EXPECT_EQ(js("VZ.boot.actions.join(',')"),
              "batch,log,startLoading,contentLoaded,back,showLoader,hideLoader,"
              "addBarButton,alert,confirm,choose,dismiss,reload,apiRequest,"
              "writeSetting,readSetting");
    EXPECT_EQ(js("VZ.boot.hasNativeInterface === false && VZ.boot.supports.actionJSON === true"), "true");
    EXPECT_EQ(js("'identifier' in VZ.boot.device"), "false");
    EXPECT_EQ(js("VZ.boot.device.os"), platform::Device::currentDevice()->systemName() + " " +
                                           platform::Device::currentDevice()->systemVersion());
    EXPECT_EQ(js("document.querySelector('h1').textContent"), "Welcome to Dedir");
    // Without a local user the user object ends at its first value: it is empty.
    EXPECT_EQ(js("JSON.stringify(VZ.boot.user)"), "{}");

    // A page with a query: the template before "?" is read, and a second bar item slides in.
    (void)js("VZ.push('pages/about?from=home')");
    ASSERT_TRUE(waitFor(
        [&]
        {
            return bridge->navBar()->items().size() == 2 && bridge->navBar()->topItem()->title() == "About" &&
                   bridge->webView()->alpha() == 1.0f;
        }));
    EXPECT_EQ(js("document.querySelector('h1').textContent"), "About Dedir");
    EXPECT_FALSE(bridge->transitionImage()->isHidden());

    // While the page is still transparent the player's Back does nothing.
    bridge->webView()->setAlpha(0.5f);
    bridge->navBar()->backTapped();
    EXPECT_EQ(bridge->navBar()->items().size(), 2u);
    EXPECT_EQ(js("VZ.pages.length"), "2");
    bridge->webView()->setAlpha(1.0f);
    // Otherwise it asks the page, which answers with "back".
    bridge->navBar()->backTapped();
    ASSERT_TRUE(waitFor(
        [&] {
            return bridge->navBar()->items().size() == 1 && bridge->navBar()->topItem()->title() == "Dedir";
        }));
    EXPECT_EQ(js("VZ.pages.length"), "1");
    EXPECT_EQ(js("document.querySelector('h1').textContent"), "Welcome to Dedir");

    // A missing template and one that is not JSON are reported by the page; nothing of them runs.
    writeFile(root() + "/pages/evil.json", "{\"title\": \"x\"}); window.pwned = 1; ({");
    (void)js("VZ.push('pages/missing')");
    ASSERT_TRUE(pageSays("alerts.length", "1"));
    EXPECT_EQ(js("alerts[0]"), "Missing or invalid template! pages/missing.json");
    (void)js("VZ.pages.pop(); VZ.push('pages/evil.json')");
    ASSERT_TRUE(pageSays("alerts.length", "2"));
    EXPECT_EQ(js("alerts[1]"), "Missing or invalid template! pages/evil.json");
    EXPECT_EQ(js("typeof window.pwned"), "undefined");
}

TEST_F(Bridge, DialogsBarButtonsAndDismissAnswerThePage)
{
    if (!ready)
        return;
    openAndBoot();
    (void)js("VZ.action('alert', {title: 'Hello', message: 'There'})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Hello") != nullptr; }));
    platform::AlertBase* alert = alertTitled("Hello");
    EXPECT_EQ(alert->message(), "There");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    alert->pressButtonAtIndex(0);

    struct Confirm
    {
        const char* callback;
        int button;
        const char* expected;
    };
    for (const Confirm& c : {Confirm{"gotValue", 1, "[true]"}, Confirm{"gotValue", 0, "[false]"},
                             Confirm{"gotValue(1);window.pwned=1;gotValue", 1, "[]"}})
    {
        (void)js("got = []; VZ.action('confirm', {title: 'Sure?', message: 'Really', callback: " +
                 vz::webui::jsString(c.callback) + ", negative: 'No', positive: 'Yes'})");
        ASSERT_TRUE(waitFor([&] { return alertTitled("Sure?") != nullptr; }));
        platform::AlertBase* confirm = alertTitled("Sure?");
        EXPECT_EQ(confirm->buttonTitleAtIndex(0), "No");
        EXPECT_EQ(confirm->buttonTitleAtIndex(1), "Yes");
        confirm->pressButtonAtIndex(c.button);
        EXPECT_EQ(js("JSON.stringify(got)"), c.expected) << c.callback;
    }
    EXPECT_EQ(js("typeof window.pwned"), "undefined");

    // A choice: the destructive button first, the cancel button last; a system cancel without a
    // cancel button runs nothing.
    (void)js("window.picked = []; window.pick = {one: function () { picked.push('one'); },"
             " gone: function () { picked.push('gone'); }, cancel: function () { picked.push('cancel'); }};"
             "VZ.action('choose', {title: 'Pick', options: [{title: 'One', callback: 'pick.one'},"
             " {title: 'Gone', destructive: true, callback: 'pick.gone'},"
             " {title: 'Cancel', cancel: true, callback: 'pick.cancel'}, {title: 'Quiet'}]})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Pick") != nullptr; }));
    platform::AlertBase* sheet = alertTitled("Pick");
    ASSERT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Gone");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "One");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Quiet");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "Cancel");
    sheet->pressButtonAtIndex(1);
    EXPECT_EQ(js("picked.join()"), "one");
    (void)js("VZ.action('choose', {title: 'Pick', options: [{title: 'One', callback: 'pick.one'}]})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Pick") != nullptr; }));
    alertTitled("Pick")->cancelBySystem();
    EXPECT_EQ(js("picked.join()"), "one");
    // Several cancel or destructive options: the last of each becomes that button; the earlier ones
    // stay plain buttons with their callbacks.
    (void)js(
        "picked = []; pick.first = function () { picked.push('first'); };"
        " pick.away = function () { picked.push('away'); };"
        "VZ.action('choose', {title: 'Pick', options: [{title: 'First', cancel: true, callback: "
        "'pick.first'},"
        " {title: 'Away', destructive: true, callback: 'pick.away'}, {title: 'One', callback: 'pick.one'},"
        " {title: 'Gone', destructive: true, callback: 'pick.gone'},"
        " {title: 'Cancel', cancel: true, callback: 'pick.cancel'}]})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Pick") != nullptr; }));
    sheet = alertTitled("Pick");
    ASSERT_EQ(sheet->numberOfButtons(), 5);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Gone");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "First");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Away");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "One");
    EXPECT_EQ(sheet->buttonTitleAtIndex(4), "Cancel");
    sheet->pressButtonAtIndex(1);
    EXPECT_EQ(js("picked.join()"), "first");
    (void)js("VZ.action('choose', {title: 'Pick', options: [{title: 'Away', destructive: true, callback: "
             "'pick.away'},"
             " {title: 'Gone', destructive: true, callback: 'pick.gone'}]})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Pick") != nullptr; }));
    alertTitled("Pick")->pressButtonAtIndex(1);
    EXPECT_EQ(js("picked.join()"), "first,away");

    // A bar button: the tap reaches the page and the button rests for two seconds.
    (void)js("window.touches = 0; VZ.page.barButtonTouch = function () { touches++; };"
             "VZ.action('addBarButton', {title: 'Edit'})");
    ASSERT_TRUE(waitFor([&] { return bridge->navBar()->topItem()->rightBarButtonItem() != nullptr; }));
    platform::BarButtonItem* button = bridge->navBar()->topItem()->rightBarButtonItem();
    EXPECT_EQ(button->title(), "Edit");
    bridge->didTapBarButton(*button);
    EXPECT_EQ(js("touches"), "1");
    EXPECT_FALSE(button->isEnabled());

    (void)js("VZ.action('dismiss')");
    ASSERT_TRUE(waitFor([&] { return holder->modalViewController() == nullptr; }));
}

TEST_F(Bridge, SettingsBatchesAndApiAnswersReachThePageAsData)
{
    if (!ready)
        return;
    openAndBoot();
    // One batch: a setting written and read back, with unmapped and no-effect actions between.
    (void)js(
        "VZ.action('batch', {actions: [{name: 'writeSetting', options: {key: 'k', value: {a: [1, 'x']}}},"
        " {name: 'nope'}, {name: 'log'}, {name: 'showLoader'}, {name: 'hideLoader'},"
        " {name: 'readSetting', options: {key: 'k', callback: 'gotValue'}},"
        " {name: 'readSetting', options: {key: 'never', callback: 'gotValue'}}]})");
    ASSERT_TRUE(pageSays("got.length", "2"));
    EXPECT_EQ(js("JSON.stringify(got)"), "[{\"a\":[1,\"x\"]},null]");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("VZ_k").value_or(""),
              "{\"a\":[1,\"x\"]}");
    // A page that keeps its object as JSON text finds the text stored as given and gets its object
    // back; plain text comes back as text.
    (void)js("got = []; VZ.action('batch', {actions: ["
             "{name: 'writeSetting', options: {key: 'obj', value: JSON.stringify({b: [2, 'y']})}},"
             " {name: 'writeSetting', options: {key: 'word', value: 'deep'}},"
             " {name: 'readSetting', options: {key: 'obj', callback: 'gotValue'}},"
             " {name: 'readSetting', options: {key: 'word', callback: 'gotValue'}}]})");
    ASSERT_TRUE(pageSays("got.length", "2"));
    EXPECT_EQ(js("JSON.stringify(got)"), "[{\"b\":[2,\"y\"]},\"deep\"]");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("VZ_obj").value_or(""),
              "{\"b\":[2,\"y\"]}");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("VZ_word").value_or(""), "deep");

    // A stored text that is not JSON arrives as a string; a callback that is no name runs nothing.
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value("1); window.pwned = 1; (1"),
                                                              "VZ_raw");
    (void)js("got = []; VZ.action('readSetting', {key: 'raw', callback: 'gotValue(0); window.pwned = 2; "
             "gotValue'});"
             "setTimeout(function () { VZ.action('readSetting', {key: 'raw', callback: 'gotValue'}); }, 0);");
    ASSERT_TRUE(pageSays("got.length", "1"));
    EXPECT_EQ(js("got[0]"), "1); window.pwned = 1; (1");
    EXPECT_EQ(js("typeof window.pwned"), "undefined");

    // Page requests: a refused path gets no answer; an allowed one without the kit's session is
    // answered at once with status 0 and the exception's JSON.
    (void)js("window.answers = {};"
             "VZ.api.request('GET', 'xp/sessions', {}, function (j, s) { answers.refused = s; });"
             "VZ.api.request('GET', '../oauth/access_token', {}, function (j, s) { answers.outside = s; });");
    (void)js("VZ.api.request('GET', 'xp/echo', {q: 'a&b=c'}, function (j, s) {"
             " answers.echo = [s, typeof j.exception, typeof j]; })");
    ASSERT_TRUE(pageSays("JSON.stringify(answers)", "{\"echo\":[0,\"object\",\"object\"]}"));

    // Hostile replies and request ids arrive as data.
    struct Reply
    {
        std::string id;
        std::string text;
        std::string expected;
    };
    const Reply replies[] = {
        {"h1", "{}); window.pwned = 3; ({}", "{}"},
        {"h2", "  {\"s\": \"\\\"); window.pwned = 4; (\\\"\"}\n",
         "{\"s\":\"\\\"); window.pwned = 4; (\\\"\"}"},
        {"\"); window.pwned = 5; (\"", "[1, 2]", "{}"},
        {"h4", "not json at all", "{}"},
    };
    for (const Reply& r : replies)
    {
        (void)js("window.last = null; VZ.api.pending[" + vz::webui::jsString(r.id) +
                 "] = function (j, s) { last = [JSON.stringify(j), s]; };");
        VZXPGenericRequestHandler::handlerWithWebView(bridge, r.id)->onResponseText(r.text, 201);
        EXPECT_EQ(js("JSON.stringify(last)"), "[" + vz::webui::jsString(r.expected) + ",201]") << r.text;
    }
    EXPECT_EQ(js("typeof window.pwned"), "undefined");
    EXPECT_EQ(js("JSON.stringify(answers)"), "{\"echo\":[0,\"object\",\"object\"]}")
        << "the refused got nothing";

    // A reload boots the framework again.
    (void)js("VZ.action('reload')");
    ASSERT_TRUE(waitFor(
        [&]
        {
            return bridge->envIsLoaded() && js("typeof window.got") == "undefined" &&
                   bridge->navBar()->items().size() == 1;
        }));
    EXPECT_EQ(js("VZ.init.isLoaded"), "true");
}

TEST_F(Bridge, ADocumentFromElsewhereCannotCallTheKit)
{
    if (!ready)
        return;
    writeFile(dir.file("foreign/foreign.html"),
              "<html><head><title>foreign</title><script>"
              "window.onload = function () { setTimeout(function () {"
              " location.href = 'vadozidor://action/alert?' + encodeURIComponent(JSON.stringify({title: "
              "'foreign'}));"
              " setTimeout(function () { location.href = 'vadozidor://action/log?%7B%7D'; document.title = "
              "'sent'; }, 50);"
              " }, 0); };</script></head><body>foreign</body></html>");
    kerneltest::LoopbackHttpServer foreign(dir.file("foreign"));
    ASSERT_GT(foreign.port(), 0);
    // The cache holds the root page back (a manifest is due), and the web view's first page is the
    // other server's.
    VZWebViewManifestService::shutdownService();
    VZWebViewManifestService::setManifestApplication("never-fetched");
    VZWebViewManifestService::initializeService();
    open();
    ASSERT_TRUE(bridge->webView());
    bridge->webView()->loadRequest(platform::URLRequest::requestWithURL(
        platform::URL::URLWithString(foreign.baseURL() + "foreign.html")));
    ASSERT_TRUE(waitFor(
        [&]
        {
            return std::count_if(bridge->asked.begin(), bridge->asked.end(),
                                 [](const std::string& u)
                                 { return u.rfind("vadozidor://action/log", 0) == 0; }) > 0;
        }))
        << "the foreign page's calls were put to the bridge";
    // Its calls are refused: the kit showed nothing for them (an accepted call would have run by the
    // time a call posted after it runs).
    bool drained = false;
    platform::performOnMainThread([&] { drained = true; }, false);
    ASSERT_TRUE(waitFor([&] { return drained; }));
    EXPECT_TRUE(bridge->envIsLoaded());
    EXPECT_EQ(alertTitled("foreign"), nullptr);
    // The foreign page did not boot: the crash report asks the player.
    EXPECT_NE(alertTitled("Dedir initialization failed"), nullptr);
    VZWebViewManifestService::setManifestApplication("");
}

TEST_F(Bridge, AFrameInsideTheKitsPageCannotCallTheKitWhileThePageItselfCan)
{
    if (!ready)
        return;
    openAndBoot();
    // Once booted, the bridge lets no page load, so the frames are the page's own empty ones, each
    // given a document that calls the kit (by its own script, and by a frame the parser makes).
    struct Case
    {
        std::string name;
        std::string document; // a script expression, with the call's link in "call"
    };
    const std::vector<Case> cases = {
        {"a script of the frame", R"('<script>location.href = "' + call + '";</scr' + 'ipt>')"},
        {"a frame made by the parser", R"('<iframe src="' + call + '"></iframe>')"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::LogCapture capture(true);
        const auto asked = bridge->asked.size();
        ASSERT_EQ(js("var call = 'vadozidor://action/alert?' + encodeURIComponent(JSON.stringify({title: "
                     "'framed'}));"
                     "var f = document.createElement('iframe'); document.body.appendChild(f);"
                     "f.contentDocument.open(); f.contentDocument.write(" +
                     c.document + "); f.contentDocument.close(); 'added'"),
                  "added");
        ASSERT_TRUE(
            waitFor([&] { return capture.contains("refused a navigation of a frame inside file:// "); }))
            << "the frame's call was refused and logged";
        for (auto i = asked; i < bridge->asked.size(); ++i)
            EXPECT_NE(bridge->asked[i].rfind("vadozidor:", 0), 0u)
                << bridge->asked[i] << " was put to the bridge";
        EXPECT_EQ(alertTitled("framed"), nullptr);
    }
    // The page's own call still reaches the kit.
    (void)js("VZ.action('alert', {title: 'own', message: 'from the page'})");
    ASSERT_TRUE(waitFor([&] { return alertTitled("own") != nullptr; }));
    EXPECT_EQ(alertTitled("framed"), nullptr);
}

TEST_F(Bridge, AFailedBootIsReportedOnceAndTheRootPageBootsAgainFromAFreshState)
{
    if (!ready)
        return;
    writeFile(root() + "/broken.html", "<html><head><script>var VZ = {init: {clientBoot: function () {"
                                       " return false; }}};</script></head><body>broken</body></html>");
    open("broken.html");
    ASSERT_TRUE(waitFor([&] { return alertTitled("Dedir initialization failed") != nullptr; }));
    platform::AlertBase* first = alertTitled("Dedir initialization failed");
    EXPECT_EQ(first->message(), "Unable to display the screen. Send crash information to Dedir?");
    ASSERT_TRUE(bridge->crashReporter());
    first->pressButtonAtIndex(0);
    // The reporter is gone and the page loads again from a fresh state; when that boot fails too, the
    // player is told once that the screen cannot be shown, and no second report is offered.
    EXPECT_FALSE(bridge->envIsLoaded());
    ASSERT_TRUE(waitFor([&] { return bridge->envIsLoaded() && alertTitled("Failed to load") != nullptr; }));
    EXPECT_FALSE(bridge->crashReporter());
    EXPECT_FALSE(alertTitled("Dedir initialization failed"));
    alertTitled("Failed to load")->pressButtonAtIndex(0);
    std::size_t loads =
        std::count_if(bridge->asked.begin(), bridge->asked.end(),
                      [](const std::string& u) { return u.find("broken.html") != std::string::npos; });
    EXPECT_EQ(loads, 2u);
}

TEST_F(Bridge, ATitlePictureIsTheCachesPictureForTheScreenAtTheScreensScale)
{
    if (!ready)
        return;
    const platform::DeviceProfile saved = platform::Device::profile();
    platform::Device::setProfile(platform::DeviceProfile::phone(2));
    std::vector<std::uint8_t> px(88 * 60 * 4, 255);
    auto picture = platform::Image::create(88, 60, 8, 32, 88 * 4, platform::ColorSpace::deviceRGB(),
                                           static_cast<std::uint32_t>(platform::ImageAlphaInfo::Last),
                                           px.data(), px.size());
    ASSERT_TRUE(picture);
    std::filesystem::create_directories(root() + "/img");
    ASSERT_TRUE(picture->pngRepresentation()->writeToFile(root() + "/img/title_udpi.png"));
    auto bridge = platform::make<VZWebUIController>();
    ASSERT_TRUE(bridge->initWithRootPage("index.html", "pages/home"));
    auto item = platform::NavigationItem::itemWithTitle("");
    bridge->setPageTitle("img/title_xdpi.png", item.get());
    platform::Device::setProfile(saved);
    auto* view = dynamic_cast<platform::ImageView*>(item->titleView());
    ASSERT_TRUE(view) << "the high-density picture is the title";
    ASSERT_TRUE(view->image());
    EXPECT_FLOAT_EQ(view->image()->scale(), 2.0f);
    EXPECT_FLOAT_EQ(view->image()->size().width, 44.0f) << "in points";
    EXPECT_FLOAT_EQ(view->image()->size().height, 30.0f);
    EXPECT_EQ(item->title(), "");
}

TEST(WebUIScript, TrustedDocumentsAndDottedNames)
{
    bdtest::TempDir dir;
    std::filesystem::create_directories(dir.file("root/sub"));
    struct Case
    {
        std::string url;
        bool trusted;
    };
    const Case cases[] = {
        {"file://" + dir.file("root/index.html"), true},
        {"file://" + dir.file("root/sub/page.html"), true},
        {"file://" + dir.file("root/../other.html"), false},
        {"file://" + dir.file("rootless.html"), false},
        {"file://" + dir.file("root"), false},
        {"http://127.0.0.1:9/page.html", false},
        {"https://elsewhere.example/page.html", false},
    };
    for (const Case& c : cases)
    {
        auto url = platform::URL::URLWithString(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(vz::webui::isTrustedDocument(url.get(), dir.file("root")), c.trusted) << c.url;
    }
    for (const char* ok : {"a", "VZ.page.cb", "$x._y1"})
        EXPECT_TRUE(vz::webui::isDottedIdentifier(ok)) << ok;
    for (const char* bad : {"", "a.", ".a", "1a", "a(1)", "a;b", "a b", "a..b", "a['x']"})
        EXPECT_FALSE(vz::webui::isDottedIdentifier(bad)) << bad;
    EXPECT_EQ(VZWebUIController::queryStringForOptions(platform::Dictionary{
                  {"q", platform::Value("a&b=c")},
                  {"n", platform::Value(platform::Dictionary{{"k", platform::Value(1)}})},
                  {"l", platform::Value(platform::Array{platform::Value("x y"), platform::Value(true)})}}),
              "q=a%26b%3Dc&n%5Bk%5D=1&l%5B%5D=x%20y&l%5B%5D=1");
    struct Api
    {
        const char* method;
        const char* path;
        bool allowed;
    };
    for (const Api& a :
         {Api{"GET", "xp/echo", true}, Api{"POST", "/xp/users/1", true}, Api{"PATCH", "xp/echo", false},
          Api{"GET", "xp/sessions", false}, Api{"DELETE", "xp/devices", false},
          Api{"GET", "xp/../oauth/access_token", false}, Api{"GET", "users.xml", false},
          Api{"GET", "xp/a%2F..", false}, Api{"GET", "http://elsewhere/xp/x", false}})
        EXPECT_EQ(VZWebUIController::isApiRequestAllowed(a.method, a.path), a.allowed)
            << a.method << " " << a.path;
}

} // namespace
