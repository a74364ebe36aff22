// The kit's web page controller on a page engine without pages: the signed content request, the
// indicator, the "vadozidor" links and who may use them, the store and OAuth-redirect hosts, and
// the error page. The rules of the links and the page are also checked on their own.

#include "kit/ui/VZWebViewController.h"
#include "kit/core/VZProvider.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZSettings.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZWebLinks.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/kit/ui/KitUITestSupport.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using platform::Ref;
using platform::URL;
namespace web = vz::ui::web;

namespace
{

// The trailing slash matters: actions such as "games/featured" are appended to it as they stand.
constexpr const char* kServer = "https://kit.example/";

// A page whose action and extra parameter are plain members. A test sets them before the page is
// shown, because the content request is built from them at the first appearance.
class WebPage : public VZWebViewController
{
public:
    std::string getAction() override { return action; }
    std::string getTitle() override { return "Featured"; }
    std::optional<OAuthURLRequestParameter::List> getParameters() override
    {
        // No extra value means no parameter list at all, so the request carries only what the kit
        // adds itself.
        if (extra.empty())
            return std::nullopt;
        auto p = platform::make<OAuthURLRequestParameter>();
        (void)p->initWithName("page", extra);
        return OAuthURLRequestParameter::List{p};
    }
    std::string action = "games/featured";
    std::string extra;
};

// An empty page that tests recognise by its type. It is registered under a class name for the push
// links, and also serves as the application description.
class PushedPage : public platform::ViewController
{
};

// The query of a URL as name -> value (no decoding needed for these values).
std::map<std::string, std::string> queryOf(const URL& url)
{
    // Splits at "&" and then at the first "=". An item without "=" gets an empty value, and a
    // repeated name keeps its last value: "a=1&b&a=2" gives a = "2" and b = "".
    std::map<std::string, std::string> out;
    const std::string q = url.query().value_or("");
    std::size_t start = 0;
    while (start < q.size())
    {
        std::size_t end = q.find('&', start);
        if (end == std::string::npos)
            end = q.size();
        const std::string item = q.substr(start, end - start);
        const std::size_t eq = item.find('=');
        out[item.substr(0, eq)] = eq == std::string::npos ? "" : item.substr(eq + 1);
        // After the last item this is one past the end of the string, which ends the loop.
        start = end + 1;
    }
    return out;
}

// Puts a WebPage on a navigation stack above an empty root and records each page engine that the
// controllers ask for. A test calls show to load the content, follow to click a link, and
// finishSlides before it counts the pages on the stack.
class WebController : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        // The overrides have to be in place before Initialize, so that the settings start with
        // them. The path prefixes are one string, separated by commas.
        VZSettings::setOverrides({{"server-url", std::string(kServer)},
                                  {"store-link-host", std::string("store.example")},
                                  {"oauth-redirect-host", std::string("redirect.example")},
                                  {"oauth-redirect-path-prefixes", std::string("approvals/, games/")}});
        VZSettings::Initialize();
        provider = VZProvider::providerWithProductKey("game-key", "game-secret");
        answer(false, false);
        // Each controller gets an engine of its own. The vector keeps them alive, so their loads
        // can still be read after a page has gone.
        VZWebViewController::setWebEngineMaker(
            [this]
            {
                engines.push_back(platform::make<platform::FakeWebEngine>());
                return Ref<platform::WebEngine>(engines.back());
            });
        // Links name this class as "WebPushed": the prefix "VZ" set below goes in front and
        // "Controller" behind.
        vz::ClassRegistry::shared().define<PushedPage>("VZWebPushedController");
        VZControllerLoader::setClassNamePrefix("VZ");
        // The application object is shared by the tests, so URLs opened by an earlier one would be
        // counted here.
        platform::Application::sharedApplication().clearOpenedURLs();
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        root = platform::make<platform::ViewController>();
        nav = platform::NavigationController::controllerWithRootViewController(root);
        window->setRootViewController(nav);
        page = platform::make<WebPage>();
    }
    void TearDown() override
    {
        // The page and its navigation go first, while the engine maker and the settings they may
        // use still exist.
        page = {};
        nav = {};
        window = {};
        // The maker captures the fixture, so it must not stay installed after the fixture is
        // destroyed.
        VZWebViewController::setWebEngineMaker({});
        VZWebViewController::setApplicationDescriptionMaker({});
        VZSettings::Shutdown();
        KitScreen::TearDown();
    }
    void answer(bool large, bool landscape)
    {
        vz::ui::FacadeAnswers a;
        // The two flags are copied into the answers, so a change needs another call of answer. The
        // provider is read through the fixture each time it is asked for.
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [landscape] { return landscape; };
        a.provider = [this] { return provider; };
        vz::ui::setFacadeAnswers(a);
    }
    // The engine of the newest page. One exists only after a page's view has been loaded, so call
    // show or page->view() first.
    platform::FakeWebEngine& engine() { return *engines.back(); }
    // Runs what the engine posted, and what that posted in turn.
    void settle()
    {
        // A marker is posted behind the work already waiting, and once it has run that work is
        // done too. Four rounds let a post that leads to another post, and so on, come to an end.
        for (int round = 0; round < 4; ++round)
        {
            bool ran = false;
            platform::RunLoop::current().perform([&ran] { ran = true; }, platform::kDefaultRunLoopMode);
            // A failed assertion leaves only settle; the calling test goes on with the failure
            // recorded.
            ASSERT_TRUE(bdtest::runUntil([&ran] { return ran; }, 5));
        }
    }
    // Lets the navigation's slides end.
    void finishSlides()
    {
        (*clock).advance(1);
        // The end of a slide may itself post work, which runs here.
        settle();
    }
    // Shows the page and lets its content request finish.
    void show()
    {
        // Pushed without animation, so the page is on top at once.
        nav->pushViewController(page, false);
        ASSERT_EQ(nav->topViewController(), page.get());
        settle();
    }
    // The page follows a link; answers whether the engine loaded it.
    bool follow(const std::string& url)
    {
        const std::size_t before = engine().loads().size();
        engine().navigate(url, platform::WebViewNavigationType::LinkClicked);
        settle();
        // Compares only the number of loads, so the answer is also true when the controller loaded
        // a request of its own in place of the link.
        return engine().loads().size() > before;
    }

    platform::ScopedVirtualClock clock;
    Ref<VZProvider> provider;
    std::vector<Ref<platform::FakeWebEngine>> engines;
    Ref<platform::Window> window;
    Ref<platform::ViewController> root;
    Ref<platform::NavigationController> nav;
    Ref<WebPage> page;
};

TEST_F(WebController, TheFirstAppearanceLoadsTheSignedActionWithTheScreensOrientation)
{
    struct Row
    {
        bool large, landscape;
        std::string landscapeParameter, orientation;
        std::vector<std::string> scripts;
    };
    // The large screen reports "ipad" even in landscape and gets no orientation script. The
    // capital in "Portrait" is part of the expected value.
    const std::vector<Row> rows = {
        {false, false, "0", "Portrait", {"setOrientation('portrait')"}},
        {false, true, "1", "landscape", {"setOrientation('landscape')"}},
        {true, true, "1", "ipad", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.orientation);
        // The answers must change before the page is shown, since its first request and the script
        // depend on them.
        answer(row.large, row.landscape);
        page = platform::make<WebPage>();
        page->extra = "2";
        show();
        ASSERT_EQ(engine().loads().size(), 1u);
        const auto url = URL::URLWithString(engine().loads()[0].url);
        ASSERT_TRUE(url);
        // Compared without the query, whose parameters are checked one by one below.
        EXPECT_EQ(url->scheme() + "://" + url->host() + url->path(), "https://kit.example/games/featured");
        const auto query = queryOf(*url);
        EXPECT_EQ(query.at("landscape"), row.landscapeParameter);
        EXPECT_EQ(query.at("orientation"), row.orientation);
        EXPECT_EQ(query.at("page"), "2");
        EXPECT_EQ(query.at("oauth_consumer_key"), "game-key");
        // An OAuth signature covers a nonce and a timestamp, so only its presence is checked and
        // not its text.
        EXPECT_FALSE(query.at("oauth_signature").empty());
        EXPECT_EQ(engine().scripts(), row.scripts);
        EXPECT_EQ(page->title(), "Featured");
        EXPECT_TRUE(page->didFirstLoad());
        EXPECT_EQ(page->webView()->frame(), page->view()->bounds());

        // Back on screen later: no second request.
        nav->popToRootViewControllerAnimated(false);
        nav->pushViewController(page, false);
        settle();
        EXPECT_EQ(engine().loads().size(), 1u);
        // Leaves the root alone on the stack, so the next row can push its own page.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebController, TheIndicatorTurnsWhileThePageLoads)
{
    (void)page->view();
    // The engine comes into being with the view, which is why the view is asked for first. With
    // autoFinish off, the content load stays pending until finishLoad.
    engine().autoFinish = false;
    show();
    EXPECT_TRUE(page->loadingView()->isAnimating());
    EXPECT_FALSE(page->loadingView()->isHidden());
    const platform::Rect f = page->loadingView()->frame();
    EXPECT_EQ(f.size, (platform::Size{40, 40}));
    // The indicator is centred and placed on whole points: in a view 320 wide, 160 - 20 = 140.
    EXPECT_EQ(f.origin.x, std::round(page->view()->bounds().size.width / 2 - 20));
    engine().finishLoad();
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->loadingView()->isHidden());
}

TEST_F(WebController, LinksOfTheKitsSchemeFromTheKitsPageDriveTheNavigation)
{
    struct Row
    {
        std::string link;
        bool loaded;            // handed to the web view
        // The root and the page make 2. A push leads to 3 and a pop to 1, so 2 means that the link
        // moved nothing.
        std::size_t stackAfter; // pages on the navigation stack afterwards
    };
    const std::vector<Row> rows = {
        {"vadozidor:push?WebPushed", false, 3},
        {"vadozidor:pop", false, 1},
        // Not an action of the table, or two "?": loaded as asked.
        {"vadozidor:unknown?x", true, 2},
        {"vadozidor:push?WebPushed?again", true, 2},
        // The resource specifier of this form is "//action/push", which names no action.
        {"vadozidor://action/push?WebPushed", true, 2},
        // The push action needs exactly one name of a page that exists; it is not loaded either way.
        {"vadozidor:push?NoSuchPage", false, 2},
        {"vadozidor:push?WebPushed&more", false, 2},
        {"vadozidor:push", false, 2},
        {"vadozidor:ipurchase?77", false, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.link);
        // Each row needs a fresh page, since a pop link takes the page off the stack.
        page = platform::make<WebPage>();
        show();
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_EQ(follow(row.link), row.loaded);
        // Pushes and pops slide, so the stack is counted after the slide has ended.
        finishSlides();
        EXPECT_EQ(nav->viewControllers().size(), row.stackAfter);
        if (row.stackAfter == 3)
        {
            // The count alone would not show which page was pushed.
            EXPECT_NE(dynamic_cast<PushedPage*>(nav->topViewController()), nullptr);
        }
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebController, IPurchasePushesTheApplicationDescriptionOfTheId)
{
    std::vector<std::string> asked;
    // The maker writes to a local vector. That holds because TearDown removes the maker before
    // another test can load a page.
    VZWebViewController::setApplicationDescriptionMaker(
        [&asked](const std::string& id, const std::string& placement)
        {
            asked.push_back(id + " " + placement);
            return platform::make<PushedPage>();
        });
    show();
    EXPECT_FALSE(follow("vadozidor:ipurchase?4711"));
    finishSlides();
    // The id is the link's argument, while the placement word comes from the controller and is not
    // part of the link.
    EXPECT_EQ(asked, (std::vector<std::string>{"4711 dedicatedClient"}));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(WebController, APageFromAnywhereElseCannotUseTheKitsLinks)
{
    // Each address differs from the kit's server in one respect or is a local file. A comparison
    // by host name alone would let the second and third through.
    const std::vector<std::string> elsewhere = {
        "https://other.example/page",    // another host
        "http://kit.example/page",       // the kit's host without TLS
        "https://kit.example:8443/page", // another port
        "https://evil.kit.example/page", // a host below the kit's
        "file:///tmp/page.html",         // a local file
    };
    for (const std::string& document : elsewhere)
    {
        SCOPED_TRACE(document);
        page = platform::make<WebPage>();
        show();
        // The page navigates away from the kit's content, although the controller stays the same.
        // What its links may do depends on the document now shown, not on the controller.
        ASSERT_TRUE(follow(document));
        ASSERT_EQ(page->webView()->mainDocumentURL()->absoluteString(), document);
        // The unknown action is loaded when it comes from the kit's own page; from here it is
        // dropped like the others.
        for (const std::string link : {"vadozidor:push?WebPushed", "vadozidor:pop", "vadozidor:unknown?x"})
        {
            SCOPED_TRACE(link);
            EXPECT_FALSE(follow(link)) << "neither obeyed nor loaded";
            finishSlides();
            // Still the root and the page, so neither the push nor the pop took effect.
            EXPECT_EQ(nav->viewControllers().size(), 2u);
        }
        // Nor may it have the kit sign a request for it.
        ASSERT_TRUE(follow("https://redirect.example/approvals/1"));
        // The very link that is signed when it comes from the kit's page is loaded here just as it
        // was written.
        EXPECT_EQ(engine().loads().back().url, "https://redirect.example/approvals/1");
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebController, TheStoreHostOpensOutsideAndTheRedirectHostIsSignedForItsPathsOnly)
{
    show();
    // The store link is handed to the application and the engine loads nothing for it.
    EXPECT_FALSE(follow("https://store.example/app/123"));
    EXPECT_EQ(platform::Application::sharedApplication().openedURLs(),
              (std::vector<std::string>{"https://store.example/app/123"}));

    // An allowed path: the kit's signed request for it is loaded in place of the link.
    ASSERT_TRUE(follow("https://Redirect.Example/approvals/7?x=1"));
    const auto signedURL = URL::URLWithString(engine().loads().back().url);
    // The redirect host is matched without regard to case and replaced by the kit's server, while
    // the path stays as it was.
    EXPECT_EQ(signedURL->host() + signedURL->path(), "kit.example/approvals/7");
    EXPECT_FALSE(queryOf(*signedURL).at("oauth_signature").empty());
    EXPECT_EQ(queryOf(*signedURL).count("x"), 0u) << "the path only";

    // Other paths load as plain links, unsigned.
    for (const std::string link :
         {"https://redirect.example/users/1/delete", "https://redirect.example/approvals/../x",
          "https://redirect.example/approvals//x", "https://redirect.example/approvals%2F..",
          "https://redirect.example/"})
    {
        // Starting with an allowed prefix is not enough. Links two to four begin with "approvals"
        // but hold a parent step, an empty segment or an encoded slash. The first and last match
        // no prefix.
        SCOPED_TRACE(link);
        ASSERT_TRUE(follow(link));
        // A signed request would show kit.example here. Each row has to start from the kit's page,
        // because from another document the link would stay unsigned whatever its path.
        EXPECT_EQ(URL::URLWithString(engine().loads().back().url)->host(), "redirect.example");
        // Back to the kit's page for the next row.
        ASSERT_TRUE(follow(std::string(kServer) + "games/featured"));
    }
}

TEST_F(WebController, AFailedLoadShowsTheErrorPageWithTheDescriptionEscaped)
{
    show();
    const std::size_t before = engine().loads().size();
    // Keeps the link's load pending, so that it can be made to fail.
    engine().autoFinish = false;
    ASSERT_TRUE(follow("https://kit.example/next"));
    engine().failLoad(platform::Error(platform::kURLErrorDomain, -1011, "Bad <b>\"reply\"</b> & 'é' from x"));
    settle();
    // One load is the link itself, the other is the error page.
    ASSERT_EQ(engine().loads().size(), before + 2);
    const auto& shown = engine().loads().back();
    EXPECT_EQ(shown.kind, platform::FakeWebEngine::Load::Kind::HTML);
    EXPECT_EQ(shown.url, "about:blank") << "no base URL";
    // The description is escaped down to ASCII, with é written as &#233;, so the page reads the
    // same whatever character set it is shown in.
    EXPECT_EQ(
        shown.content,
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"
        "<meta name=\"viewport\" content=\"width=device-width, user-scalable=no\" /></head>"
        "<body bgcolor=\"#000000\" style=\"width:320px;height:480px;margin:0px;padding:0px; color: white; "
        "font-family: Helvetica\"><table width=\"320\" height=\"480\"><tr valign=\"middle\">"
        "<td align=\"center\">Oops! An Error Occurred. Press the Back button to return to the previous "
        "screen.<br /><br /><i style=\"color: gray\">Bad &lt;b&gt;&quot;reply&quot;&lt;/b&gt; &amp; "
        "&#39;&#233;&#39; from x</i></td></tr></table></body></html>");
    // autoFinish is still off, so the error page's own load also has to be ended by hand before
    // the indicator stops.
    engine().finishLoad();
    EXPECT_FALSE(page->loadingView()->isAnimating());
}

TEST_F(WebController, OnlyTheErrorsThatChangeNothingAreLeftAlone)
{
    struct Row
    {
        platform::Error error;
        std::string shows; // "" when no page is shown
    };
    const std::vector<Row> rows = {
        {platform::Error(platform::kURLErrorDomain, -999, "cancelled"), ""},
        {platform::Error(platform::kWebKitErrorDomain, 102, "Frame load interrupted"), ""},
        {platform::Error(platform::kURLErrorDomain, -1009, "offline"),
         "You must be connected to the Internet."},
        {platform::Error(platform::kURLErrorDomain, -1004, "refused"), "Oops! An Error Occurred."},
        // The no-connection text belongs to the URL domain only.
        {platform::Error("OtherDomain", -1009, "other"), "Oops! An Error Occurred."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error.localizedDescription());
        page = platform::make<WebPage>();
        show();
        // Taken before the link is followed, to show later that a load which broke off did not
        // replace the page's document.
        const auto document = page->webView()->mainDocumentURL();
        engine().autoFinish = false;
        ASSERT_TRUE(follow("https://kit.example/next"));
        // Counted after the link's own load, so only an error page can add to it.
        const std::size_t before = engine().loads().size();
        engine().failLoad(row.error);
        settle();
        if (row.shows.empty())
        {
            EXPECT_EQ(engine().loads().size(), before);
            // The page shown is as it was, and its links still work.
            EXPECT_EQ(page->webView()->mainDocumentURL(), document);
            // The link is obeyed, not loaded, and that works only while the kit's page still
            // counts as the main document.
            EXPECT_FALSE(follow("vadozidor:push?WebPushed"));
            finishSlides();
            EXPECT_EQ(nav->viewControllers().size(), 3u);
        }
        else
        {
            ASSERT_EQ(engine().loads().size(), before + 1);
            // Only the part of the text that differs between the two messages is looked for.
            EXPECT_NE(engine().loads().back().content.find(row.shows), std::string::npos);
        }
        // Some rows end with two pages above the root, so the pop goes all the way down.
        nav->popToRootViewControllerAnimated(false);
    }
}

// A load that ends cancelled or broken off by the engine shows no error page, and its indicator
// goes all the same; a load that replaces it turns the indicator again.
TEST_F(WebController, ACancelledOrBrokenOffLoadTakesItsIndicatorDown)
{
    struct Row
    {
        const char* what;
        // Decides which load is left pending: the content that show starts, or the link followed
        // after that content has finished.
        bool firstLoad; // the page's own content, else a link followed from the page shown
        platform::Error error;
    };
    const std::vector<Row> rows = {
        {"the content cancelled", true, platform::Error(platform::kURLErrorDomain, -999, "cancelled")},
        {"the content broken off", true,
         platform::Error(platform::kWebKitErrorDomain, 102, "Frame load interrupted")},
        {"a link cancelled", false, platform::Error(platform::kURLErrorDomain, -999, "cancelled")},
        {"a link broken off", false,
         platform::Error(platform::kWebKitErrorDomain, 102, "Frame load interrupted")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        page = platform::make<WebPage>();
        (void)page->view();
        // With autoFinish off, show returns while the content is still loading. The view was
        // loaded above so that the engine already exists.
        engine().autoFinish = !row.firstLoad;
        show();
        if (!row.firstLoad)
        {
            engine().autoFinish = false;
            ASSERT_TRUE(follow("https://kit.example/next"));
        }
        // Without this check the test would also pass if the indicator had not started at all.
        ASSERT_TRUE(page->loadingView()->isAnimating());
        const std::size_t before = engine().loads().size();
        engine().failLoad(row.error);
        settle();
        EXPECT_EQ(engine().loads().size(), before) << "no error page";
        EXPECT_FALSE(page->loadingView()->isAnimating());
        EXPECT_TRUE(page->loadingView()->isHidden());
        // The load that comes next turns it again, until it ends.
        ASSERT_TRUE(follow("https://kit.example/again"));
        // autoFinish is off by now in both kinds of row, so the new load stays pending and the
        // indicator can be seen turning.
        EXPECT_TRUE(page->loadingView()->isAnimating());
        engine().finishLoad();
        EXPECT_FALSE(page->loadingView()->isAnimating());
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(WebController, TheErrorPageHoldsNoKitLinks)
{
    show();
    engine().autoFinish = true;
    // The failure is reported straight to the controller, without a pending load, and the error
    // page then finishes by itself.
    page->didFailLoadWithError(*page->webView(),
                               platform::Error(platform::kURLErrorDomain, -1004, "refused"));
    settle();
    // The error page has no base URL, so its document is "about:blank". That does not belong to
    // the kit's server, and the link below is neither obeyed nor loaded.
    ASSERT_EQ(page->webView()->mainDocumentURL()->absoluteString(), "about:blank");
    EXPECT_FALSE(follow("vadozidor:push?WebPushed"));
    finishSlides();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST(WebLinks, BridgeLinksSplitAtTheQuestionMarkAndTheAmpersands)
{
    struct Row
    {
        std::string url;
        // No value means that the link cannot be split at all, as with two "?".
        std::optional<std::string> action;
        // No value means that there was no "?". An empty string in the list means that nothing
        // followed the "?" or an "&", so "a&b&" gives three arguments.
        std::optional<std::vector<std::string>> arguments;
    };
    const std::vector<Row> rows = {
        {"vadozidor:push?Scores", "push", std::vector<std::string>{"Scores"}},
        {"vadozidor:pop", "pop", std::nullopt},
        {"vadozidor:push?", "push", std::vector<std::string>{""}},
        {"vadozidor:push?a&b&", "push", std::vector<std::string>{"a", "b", ""}},
        {"vadozidor:push?a?b", std::nullopt, std::nullopt},
        {"vadozidor://action/push?x", "//action/push", std::vector<std::string>{"x"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        const auto url = URL::URLWithString(row.url);
        ASSERT_TRUE(url);
        const auto link = web::splitBridgeLink(*url);
        // Checked before the link is read. A row that expects no link ends at the continue below.
        ASSERT_EQ(link.has_value(), row.action.has_value());
        if (!link)
            continue;
        EXPECT_EQ(link->action, *row.action);
        EXPECT_EQ(link->arguments, row.arguments);
    }
}

TEST(WebLinks, TheKitsServerIsTheSameOriginOnATrustworthyScheme)
{
    struct Row
    {
        std::string server, document;
        bool trusted;
    };
    // The scheme, host and port must all agree. Host names ignore case, and a missing port equals
    // the scheme's default, so ":443" matches here while ":444" does not.
    const std::vector<Row> rows = {
        {"https://kit.example/", "https://kit.example/games?x=1", true},
        {"https://kit.example/", "https://KIT.example:443/a", true},
        {"https://kit.example/", "https://kit.example:444/a", false},
        {"https://kit.example/", "http://kit.example/a", false},
        {"https://kit.example/", "https://kit.example.evil/a", false},
        {"https://kit.example/", "about:blank", false},
        // Plain HTTP only for a server on this machine (the local emulator).
        {"http://kit.example/", "http://kit.example/a", false},
        {"http://127.0.0.1:8800/", "http://127.0.0.1:8800/a", true},
        {"http://127.0.0.1:8800/", "http://127.0.0.1:8801/a", false},
        {"http://localhost:8800/", "http://localhost:8800/a", true},
        // Stub pages: inside the server's folder only.
        {"file:///srv/pages/", "file:///srv/pages/a.html", true},
        {"file:///srv/pages/", "file:///srv/other/a.html", false},
        {"file:///srv/pages/", "file:///srv/pagesX/a.html", false},
        {"", "https://kit.example/a", false},
        {"not a url", "https://kit.example/a", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.server + " " + row.document);
        const auto document = URL::URLWithString(row.document);
        // The document has to parse, whereas the server may be empty or no URL at all, and then
        // nothing is trusted.
        ASSERT_TRUE(document);
        // For file addresses the folder's closing slash counts: "/srv/pagesX/a.html" starts with
        // "/srv/pages" but not with "/srv/pages/".
        EXPECT_EQ(web::isKitServerDocument(document.get(), row.server), row.trusted);
    }
    // Before anything is loaded there may be no document, and that is not the kit's server either.
    EXPECT_FALSE(web::isKitServerDocument(nullptr, "https://kit.example/"));
}

TEST(WebLinks, HTMLEscapingLeavesOnlyASCIIText)
{
    // Text beyond ASCII is decoded from UTF-8 and written as one decimal reference per character,
    // so the two bytes of é give &#233; and not two references. Text that is already escaped is
    // escaped again, as the last row shows, so escapeHTML must be applied exactly once.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"plain text", "plain text"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf&#233; &#8364; &#128512;"},
        // A byte that starts no UTF-8 sequence is kept as its own character reference.
        {"bad \xff end", "bad &#255; end"},
        {"&amp;", "&amp;amp;"},
    };
    for (const auto& [text, escaped] : rows)
        EXPECT_EQ(web::escapeHTML(text), escaped) << text;
}

} // namespace
