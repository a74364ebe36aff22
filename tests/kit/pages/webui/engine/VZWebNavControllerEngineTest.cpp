// The legacy web navigation bridge and the web intro flow on the real page engine: a cached page
// drives native levels, its bar button and alerts; a native screen is pushed by an allow-listed
// name with only its allowed properties, another name pushes nothing; the intro flow's seeded page
// approves and bootstraps, and what the page is told never holds the session cookie.

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/pages/webui/VZWebNavIntroFlowController.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPCookie.h"
#include "platform/ui/NavigationItem.h"
#include "tests/kit/kernel/KernelTestSupport.h"
#include "tests/kit/pages/webui/engine/WebUIEngineSupport.h"

#include <algorithm>
#include <memory>

using platform::Ref;
using webuitest::writeFile;

namespace
{

class Denied : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void denied() { ++count; }
    int count = 0;
};

class AllowedScreen : public platform::ViewController
{
public:
    void setGreeting(const std::string& g) { greeting = g; }
    void setSecret(const std::string& s) { secret = s; }
    std::string greeting = "(unset)";
    std::string secret = "(unset)";
};
class OtherScreen : public platform::ViewController
{
};

const char* const kPage = R"(<html><head><title>webnav</title><script>
var VZ = { flags: { globalBarButton: 'yes' }, taps: 0, back: 0, navigated: [],
  tappedBarButton: function () { VZ.taps++; }, goBack: function () { VZ.back++; },
  navigateToUrl: function (u) { VZ.navigated.push(u); } };
window.onload = function () { setTimeout(function () {
  location.href = 'vadozidor://action/domLoaded?title=Start%20Page&barButton=Edit'; }, 0); };
</script></head><body>legacy</body></html>)";

class WebNav : public webuitest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!ready)
            return;
        auto& r = vz::ClassRegistry::shared();
        VZClass* allowed = r.define<AllowedScreen>("VZWebNavAllowedController");
        allowed->addProperty("greeting", &AllowedScreen::setGreeting);
        allowed->addProperty("secret", &AllowedScreen::setSecret);
        r.define<OtherScreen>("VZWebNavOtherController");
        VZControllerLoader::setClassNamePrefix("VZ");
        VZWebNavController::forbidAllScreens();
        VZWebNavController::allowScreen("WebNavAllowed", {"greeting"});
    }
    void TearDown() override
    {
        nav = {};
        holder = {};
        VZWebNavController::forbidAllScreens();
        EngineTest::TearDown();
    }
    void present(const Ref<VZWebNavController>& controller)
    {
        nav = controller;
        holder = platform::make<platform::ViewController>();
        window->setRootViewController(holder);
        holder->presentModalViewController(nav, false);
    }
    std::string js(const std::string& script)
    {
        return nav->webView()->stringByEvaluatingJavaScriptFromString(script);
    }

    Ref<VZWebNavController> nav;
    Ref<platform::ViewController> holder;
};

TEST_F(WebNav, APageDrivesLevelsAndPushesOnlyAllowListedScreens)
{
    if (!ready)
        return;
    writeFile(root() + "/webnav/page.html", kPage);
    present(VZWebNavController::controllerWithTitle("Legacy", "webnav/page.html", false));
    ASSERT_TRUE(nav->url()) << "the cache had the page at once";
    ASSERT_TRUE(waitFor(
        [&]
        {
            auto* top = nav->topViewController();
            return top && top->title() == "Legacy" && top->navigationItem()->rightBarButtonItem() &&
                   nav->webView()->alpha() == 1.0f;
        }));
    // The first level keeps its own title and its Close button.
    EXPECT_EQ(nav->topViewController()->navigationItem()->rightBarButtonItem()->title(), "Close");
    EXPECT_NE(nav->webView()->request()->URL()->query().value_or("").find("landscape=0&orientation="),
              std::string::npos);
    EXPECT_NE(nav->webView()->request()->URL()->query().value_or("").find(
                  "&server_url=https%3A%2F%2Fkit.invalid%2F"),
              std::string::npos);

    // A new level: titled by the call, its bar button set a moment later, the tap reaches the page.
    (void)js("location.href = 'vadozidor://action/startLoading?title=Second%20Level'");
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
    EXPECT_EQ(nav->topViewController()->title(), "Second Level");
    (void)js("location.href = 'vadozidor://action/domLoaded?barButton=Edit&title=ignored'");
    ASSERT_TRUE(
        waitFor([&] { return nav->topViewController()->navigationItem()->rightBarButtonItem() != nullptr; }));
    platform::BarButtonItem* edit = nav->topViewController()->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(edit->title(), "Edit");
    EXPECT_EQ(nav->topViewController()->title(), "Second Level");
    nav->didTapBarButton(*edit);
    EXPECT_EQ(edit->title(), "Done");
    nav->didTapBarButton(*edit);
    EXPECT_EQ(edit->title(), "Edit");
    EXPECT_EQ(edit->style(), platform::BarButtonItemStyle::Bordered);
    EXPECT_EQ(js("VZ.taps"), "2");

    // An allow-listed screen gets only its allowed properties, and the page's bar button.
    (void)js("location.href = 'vadozidor://controller/Web/Nav/Allowed?greeting=hello%20there&secret=x'");
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3 && !nav->isTransitioning(); }));
    auto* allowed = dynamic_cast<AllowedScreen*>(nav->topViewController());
    ASSERT_NE(allowed, nullptr);
    EXPECT_EQ(allowed->greeting, "hello there");
    EXPECT_EQ(allowed->secret, "(unset)");
    EXPECT_EQ(allowed->navigationItem()->rightBarButtonItem(), edit);

    // Another registered screen is not pushed.
    (void)js("location.href = 'vadozidor://controller/WebNavOther'; "
             "setTimeout(function () { location.href = 'vadozidor://action/alert?title=after'; }, 50);");
    ASSERT_TRUE(waitFor([&] { return alertTitled("after") != nullptr; }));
    EXPECT_EQ(nav->viewControllers().size(), 3u);

    // Popping back to a content level tells the page to go back.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }));
    EXPECT_EQ(js("VZ.back"), "1");
}

TEST_F(WebNav, APageTheCacheDoesNotHaveYetShowsTheLoadingIndicatorAndLoadsWhenItIsThere)
{
    if (!ready)
        return;
    // A controller whose page the cache has not announced yet (without a manifest the cache
    // announces every page at once, so the controller is not asked to track one here).
    auto waiting = platform::make<VZWebNavController>();
    waiting->setTitle("Legacy");
    present(waiting);
    ASSERT_FALSE(nav->url());
    EXPECT_TRUE(nav->loadingView()) << "the player sees that the page is coming";
    writeFile(root() + "/webnav/later.html", kPage);
    nav->webViewCacheItemReady("webnav/later.html");
    ASSERT_TRUE(nav->url()) << "the cache's answer names the page";
    ASSERT_TRUE(waitFor(
        [&]
        {
            auto request = nav->webView()->request();
            return request && request->URL() &&
                   request->URL()->path().find("later.html") != std::string::npos;
        }))
        << "and it loads";
}

TEST_F(WebNav, BarButtonPicturesComeOnlyFromTheCacheOrTheKitsServerWithoutBlocking)
{
    if (!ready)
        return;
    writeFile(root() + "/webnav/page.html", kPage);
    writeFile(root() + "/webnav/button.png", webuitest::readFile(bdtest::sourceDir() + "/assets/button.png"));
    writeFile(dir.file("elsewhere/button.png"),
              webuitest::readFile(bdtest::sourceDir() + "/assets/button.png"));
    kerneltest::LoopbackHttpServer elsewhere(dir.file("elsewhere"));
    ASSERT_GT(elsewhere.port(), 0);
    present(VZWebNavController::controllerWithTitle("Legacy", "webnav/page.html", false));
    ASSERT_TRUE(waitFor([&] { return nav->webView()->alpha() == 1.0f; }));
    auto right = [&] { return nav->topViewController()->navigationItem()->rightBarButtonItem(); };

    // A picture of the cache (relative to the page) becomes a plain image button.
    (void)js("location.href = 'vadozidor://action/addBarButton?barButtonImage=button.png'");
    ASSERT_TRUE(waitFor([&] { return right() && right()->image(); }));
    EXPECT_EQ(right()->style(), platform::BarButtonItemStyle::Plain);

    // One from another server is not fetched: the title, when there is one, is used instead.
    (void)js("location.href = 'vadozidor://action/addBarButton?barButtonImage=" + elsewhere.baseURL() +
             "button.png&barButton=Later'");
    ASSERT_TRUE(waitFor([&] { return right() && right()->title() == "Later"; }));
    EXPECT_FALSE(right()->image());
    // Neither a picture nor a title removes the button.
    (void)js("location.href = 'vadozidor://action/addBarButton'");
    ASSERT_TRUE(waitFor([&] { return right() == nullptr; }));
}

TEST(WebNavOptions, QueriesDecodeOnlySpacesAndSplitAtAmpersandsAndEquals)
{
    struct Case
    {
        const char* url;
        std::map<std::string, std::string> options;
    };
    const Case cases[] = {
        {"vadozidor://action/alert", {}},
        {"vadozidor://action/alert?title=A%20B%2Fc", {{"title", "A B%2Fc"}}},
        {"vadozidor://action/alert?a=1=2&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"vadozidor://action/alert?a=1&a=2&&", {{"a", "2"}}},
    };
    for (const Case& c : cases)
    {
        auto url = platform::URL::URLWithString(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(VZWebNavController::optionsForAction(*url), c.options) << c.url;
    }
}

TEST(WebNavIntro, TheDeviceIdentifierGoesOnlyToTheKitsOwnHttpsServer)
{
    VZSettings::setOverrides({{"server-url", std::string("https://kit.example/")}});
    VZSettings::Initialize();
    const std::string udid = platform::Device::currentDevice()->uniqueIdentifier();
    struct Case
    {
        std::string url;
        bool withIdentifier;
    };
    for (const Case& c :
         {Case{"https://kit.example/intro/next", true}, Case{"https://KIT.example/intro", true},
          Case{"http://kit.example/intro", false}, Case{"https://kit.example:8443/x", false},
          Case{"https://elsewhere.example/x", false}, Case{"relative/page", false}})
        EXPECT_EQ(VZWebNavIntroFlowController::urlWithDeviceIdentifier(c.url),
                  c.withIdentifier ? c.url + "?udid=" + udid : c.url)
            << c.url;
    VZSettings::Shutdown();
}

// The kit's server is a loopback server with a page of the intro flow of its own.
class IntroFlow : public WebNav
{
protected:
    void SetUp() override
    {
        writeFile(dir.file("server/intro.html"),
                  "<html><head><title>server intro</title><script>var results = [];"
                  "function onBootstrap(r) { results.push(r); }</script></head><body>server</body></html>");
        server = std::make_unique<kerneltest::LoopbackHttpServer>(dir.file("server"));
        WebNav::SetUp();
    }
    void TearDown() override
    {
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        WebNav::TearDown();
        server.reset();
    }
    std::string serverURL() override
    {
        return server && server->port() > 0 ? server->baseURL() : "http://127.0.0.1:9/";
    }
    std::unique_ptr<kerneltest::LoopbackHttpServer> server;
};

TEST_F(IntroFlow, TheSeededPageApprovesBootstrapsAndNeverSeesTheSessionCookie)
{
    if (!ready)
        return;
    auto flow = VZWebNavIntroFlowController::controller();
    ASSERT_TRUE(flow);
    present(flow);
    ASSERT_TRUE(
        waitFor([&] { return js("typeof onBootstrap") == "function" && nav->webView()->alpha() == 1.0f; }));
    // Without a kit session the bootstrap fails and the page stays as it was.
    (void)js("document.getElementById('join').click()");
    ASSERT_TRUE(waitFor([&] { return flow->createdNewAccount(); }));
    EXPECT_EQ(js("bootstrapResults.length"), "0");

    // A success hands over the outcome; the cookie stays where it was.
    flow->bootstrapSuccess();
    EXPECT_EQ(js("JSON.stringify(bootstrapResults)"), "[{\"newAccount\":true,\"cookies\":\"\"}]");
    EXPECT_EQ(js("document.cookie"), "");
    EXPECT_EQ(js("document.getElementById('status').textContent"), "Welcome to Dedir!");

    // On a page of the kit's server, with the kit's session cookie in the shared store for it, the
    // page is told the outcome and nothing of the cookie.
    ASSERT_GT(server->port(), 0);
    auto cookie = platform::HTTPCookie::cookieFromSetCookie("_of_session=SECRET-SESSION; Path=/; HttpOnly",
                                                            *platform::URL::URLWithString(server->baseURL()));
    ASSERT_TRUE(cookie);
    platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(cookie);
    (void)js("location.href = 'vadozidor://action/approve?url=" + server->baseURL() + "intro.html'");
    ASSERT_TRUE(waitFor([&] { return js("document.title") == "server intro"; }));
    EXPECT_TRUE(VadoZidor::hasUserApprovedDedir());
    (void)js("location.href = 'vadozidor://action/bootstrap?user_id=42'");
    ASSERT_TRUE(waitFor([&] { return !flow->createdNewAccount(); }));
    flow->bootstrapSuccess();
    EXPECT_EQ(js("JSON.stringify(results)"), "[{\"newAccount\":false,\"cookies\":\"\"}]");
    EXPECT_EQ(js("document.cookie.indexOf('SECRET')"), "-1");
    EXPECT_EQ(js("document.documentElement.outerHTML.indexOf('SECRET')"), "-1");

    // Approval without a follow-up page shows the bundle's offline page.
    (void)js("location.href = 'vadozidor://action/approve'");
    ASSERT_TRUE(waitFor(
        [&] { return js("document.body.textContent").find("Dedir is now enabled") != std::string::npos; }));

    // Closing after the player chose keeps the choice and tells no one of a refusal.
    auto denied = platform::make<Denied>();
    flow->setApprovedDelegate({}, VZDelegate(denied.get(), &Denied::denied));
    flow->actionDismissNavController();
    EXPECT_EQ(denied->count, 0);
    EXPECT_TRUE(VadoZidor::hasUserApprovedDedir());
}

TEST_F(IntroFlow, ClosingWithoutAChoiceStoresTheRefusalAndTellsTheDeniedDelegate)
{
    if (!ready)
        return;
    ASSERT_FALSE(VadoZidor::hasUserSetDedirAccess());
    auto flow = VZWebNavIntroFlowController::controller();
    auto denied = platform::make<Denied>();
    flow->setApprovedDelegate({}, VZDelegate(denied.get(), &Denied::denied));
    flow->actionDismissNavController();
    EXPECT_EQ(denied->count, 1);
    EXPECT_TRUE(VadoZidor::hasUserSetDedirAccess());
    EXPECT_FALSE(VadoZidor::hasUserApprovedDedir());
}

} // namespace
