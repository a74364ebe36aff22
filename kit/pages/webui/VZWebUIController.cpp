#include "kit/pages/webui/VZWebUIController.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZJsonCoder.h"
#include "kit/kernel/VZSettings.h"
#include "kit/pages/webui/VZWebUIScript.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cctype>
#include <mutex>

using platform::Ref;
using platform::Value;

namespace
{

// The lock that setApiAllowList and isApiRequestAllowed hold around apiRules(). As a
// function-local static it is built on first use, so a call made during another file's static
// initialisation still finds it ready.
std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}
// Empty until setWebEngineMaker fills it; viewDidLoad tests for that and then hands the web view a
// null engine.
std::function<Ref<platform::WebEngine>()>& engineMaker()
{
    static std::function<Ref<platform::WebEngine>()> maker;
    return maker;
}
// Methods are compared exactly, so "get" matches none of the defaults. The prefixes end in a
// slash, so "xp/games" matches and "xpgames" does not.
std::vector<VZWebUIController::ApiRule>& apiRules()
{
    static std::vector<VZWebUIController::ApiRule> rules = {
        {"GET", "xp/"}, {"POST", "xp/"}, {"PUT", "xp/"}, {"DELETE", "xp/"}};
    return rules;
}

// Seconds. The loading view's fades and the web view's fade-in share this length, so one goes out
// while the other comes in.
constexpr double kDefaultAnimation = 0.2;
constexpr double kSlideDuration = 0.35;
constexpr const char* kFailedTitle = "Failed to load";
constexpr const char* kFailedMessage =
    "Sorry, but we had a problem displaying this screen.  Please try again soon.";

// Reads the name of a page function. Callers paste it unquoted in front of "(", so a name that
// fails the dotted identifier test is turned into an empty string, which they treat as no
// callback.
std::string callbackOption(const VZWebUIController::Options& options, std::string_view key)
{
    auto name = vz::webui::stringOption(options, key);
    return name && vz::webui::isDottedIdentifier(*name) ? *name : std::string();
}

// A confirmation's answer back to the page; holds itself (and the controller) until answered.
class ConfirmationDelegate : public platform::Object, public platform::AlertDelegate
{
public:
    // Shows the alert and returns at once; the answer comes later through one of the two delegate
    // methods. With an empty cb the alert still appears and its answer goes nowhere.
    static void show(const Ref<VZWebUIController>& controller, std::string cb, const std::string& title,
                     const std::string& message, const std::string& negative, const std::string& positive)
    {
        auto d = platform::make<ConfirmationDelegate>();
        d->m_webNav = controller;
        d->m_cb = std::move(cb);
        // The alert is given only a raw pointer to this object, so this reference to itself is
        // what keeps it alive after show() returns. answer() breaks the cycle.
        d->m_self = d;
        d->m_alert = platform::AlertView::alertWithTitle(title, message, d.get(), negative, {positive});
        d->m_alert->show();
    }
    // Any button but the cancel one counts as yes: the positive button runs cb(true), the negative
    // one cb(false).
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override
    {
        answer(index == alert.cancelButtonIndex() ? "false" : "true");
    }
    void alertCancelled(platform::AlertBase&) override { answer("false"); }

private:
    // Only the first answer counts: it empties m_self, and a later call, such as a cancel that
    // follows a click, stops at the test.
    void answer(const char* value)
    {
        if (!m_self)
            return;
        // Moved to a local so that the object lives until the end of this method. Simply clearing
        // m_self could destroy it while m_cb and m_alert are still in use.
        Ref<ConfirmationDelegate> keep = std::move(m_self);
        if (m_webNav && !m_cb.empty())
            (void)m_webNav->executeJavascript(m_cb + "(" + value + ");");
        // The alert may outlive this object, so its raw pointer back is cleared before keep goes
        // out of scope.
        m_alert->setDelegate(nullptr);
        m_webNav = {};
    }
    Ref<VZWebUIController> m_webNav;
    std::string m_cb;
    Ref<platform::AlertView> m_alert;
    Ref<ConfirmationDelegate> m_self;
};

// A choice sheet's answer back to the page; one callback (or none) per button, in button order.
class ChoiceDelegate : public platform::Object, public platform::AlertDelegate
{
public:
    // Sorts the page's options into the sheet's button order and keeps m_callbacks in the same
    // order, so that a button index finds its callback. For A, B (cancel), C (destructive), D the
    // callbacks end up as C, A, D, B. A change to one order needs the same change to the other.
    static void show(const Ref<VZWebUIController>& controller, const std::string& title,
                     const platform::Array& options)
    {
        auto d = platform::make<ChoiceDelegate>();
        d->m_webuiController = controller;
        d->m_self = d;
        // The last option marked cancel becomes the cancel button and the last marked destructive
        // the destructive button; every other option, an earlier marked one too, is a plain button.
        struct Choice
        {
            std::string title, callback;
            bool cancel = false, destructive = false;
        };
        std::vector<Choice> choices;
        for (const Value& option : options)
        {
            // Skipped before anything is numbered, so a malformed entry takes up neither a button
            // nor a callback slot.
            if (!option.isDictionary())
                continue;
            const VZWebUIController::Options o = option;
            const Value& isCancel = option.dictionary()["cancel"];
            const Value& isDestructive = option.dictionary()["destructive"];
            // A missing title or an unusable callback becomes an empty string and the entry stays,
            // which keeps the indexes of the later buttons in step.
            Choice c{vz::webui::stringOption(o, "title").value_or(""), callbackOption(o, "callback")};
            c.cancel = !isCancel.isNull() && isCancel.boolValue();
            // An option marked both ways counts as cancel only, so cancelAt and destructiveAt can
            // never name the same entry.
            c.destructive = !c.cancel && !isDestructive.isNull() && isDestructive.boolValue();
            choices.push_back(std::move(c));
        }
        std::optional<std::size_t> cancelAt, destructiveAt;
        for (std::size_t i = 0; i < choices.size(); ++i)
        {
            if (choices[i].cancel)
                cancelAt = i;
            if (choices[i].destructive)
                destructiveAt = i;
        }
        const bool hasCancel = cancelAt.has_value(), hasDestructive = destructiveAt.has_value();
        const std::string cancel = hasCancel ? choices[*cancelAt].title : std::string();
        const std::string destructive = hasDestructive ? choices[*destructiveAt].title : std::string();
        const std::string cancelCb = hasCancel ? choices[*cancelAt].callback : std::string();
        const std::string destructiveCb = hasDestructive ? choices[*destructiveAt].callback : std::string();
        std::vector<std::string> others, otherCbs;
        // An empty optional compares unequal to every index, so with nothing marked all the
        // options pass as plain buttons.
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (i != cancelAt && i != destructiveAt)
            {
                others.push_back(choices[i].title);
                otherCbs.push_back(choices[i].callback);
            }
        // Button order: destructive first, the others, the cancel button last.
        if (hasDestructive)
            d->m_callbacks.push_back(destructiveCb);
        d->m_callbacks.insert(d->m_callbacks.end(), otherCbs.begin(), otherCbs.end());
        if (hasCancel)
            d->m_callbacks.push_back(cancelCb);
        d->m_sheet =
            platform::ActionSheet::sheetWithTitle(title, d.get(), hasCancel ? cancel : std::string(),
                                                  hasDestructive ? destructive : std::string(), others);
        d->m_sheet->showInView(controller->view());
    }
    void clickedButtonAtIndex(platform::AlertBase&, int index) override { answer(index); }
    // Closing the sheet without a choice runs the same callback as its cancel button.
    void alertCancelled(platform::AlertBase& sheet) override { answer(sheet.cancelButtonIndex()); }

private:
    void answer(int index)
    {
        if (!m_self)
            return;
        Ref<ChoiceDelegate> keep = std::move(m_self);
        // An index outside the list, or a button without a callback, runs no script; the sheet is
        // still released below.
        if (m_webuiController && index >= 0 && std::size_t(index) < m_callbacks.size() &&
            !m_callbacks[std::size_t(index)].empty())
            (void)m_webuiController->executeJavascript(m_callbacks[std::size_t(index)] + "();");
        m_sheet->setDelegate(nullptr);
        m_webuiController = {};
    }
    Ref<VZWebUIController> m_webuiController;
    // Entry i belongs to button i; an empty string means that the button reports nothing.
    std::vector<std::string> m_callbacks;
    Ref<platform::ActionSheet> m_sheet;
    Ref<ChoiceDelegate> m_self;
};

// Turns a path, often one named by the page, into a file below the cache's root. Callers must test
// for an empty result, which means there is no file they may read.
std::string cacheFile(const std::string& path)
{
    return vz::webui::confinedJoin(VZWebViewManifestService::rootPath(), path);
}

// Serves both the device orientation at boot and the interface orientation on rotation. 1 and 2
// give portrait; any other value, 0 included, gives landscape.
std::string orientationName(int orientation)
{
    return orientation == 1 || orientation == 2 ? "portrait" : "landscape";
}

} // namespace

// ---- loading view

Ref<VZWebUILoadingView> VZWebUILoadingView::viewWithFrame(platform::Rect frame)
{
    auto v = platform::make<VZWebUILoadingView>();
    (void)v->initWithFrame(frame);
    return v;
}

bool VZWebUILoadingView::initWithFrame(platform::Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    // This view lies on top of the web view and hide() only fades it, so it must not take touches
    // meant for the page.
    setUserInteractionEnabled(false);
    const platform::Rect inside{0, 0, frame.size.width, frame.size.height};
    m_label = platform::make<platform::Label>();
    (void)m_label->initWithFrame(inside);
    // Label and spinner fill the same rectangle; the leading line breaks push the words below the
    // spinner in the middle. They rely on the line limit of 0 set below, which means no limit.
    m_label->setText("\n\n\n  Loading Dedir...");
    m_label->setFont(platform::Font::boldSystemFontOfSize(12));
    m_label->setNumberOfLines(0);
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setBackgroundColor(platform::Color::clearColor());
    m_label->setTextColor(platform::Color::grayColor());
    m_label->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    addSubview(m_label.get());
    m_spinner =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::Gray);
    m_spinner->setFrame(inside);
    m_spinner->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
    m_spinner->startAnimating();
    addSubview(m_spinner.get());
    return true;
}

// Only the alpha changes; the view stays in the hierarchy, so show() and hide() may be called
// repeatedly and in any order.
void VZWebUILoadingView::show()
{
    View::beginAnimations("VZWebUILoadingViewShow");
    View::setAnimationDuration(kDefaultAnimation);
    setAlpha(1.0f);
    View::commitAnimations();
}

// The spinner keeps running at alpha 0, so show() has nothing to restart.
void VZWebUILoadingView::hide()
{
    View::beginAnimations("VZWebUILoadingViewHide");
    View::setAnimationDuration(kDefaultAnimation);
    setAlpha(0.0f);
    View::commitAnimations();
}

// ---- construction

Ref<VZWebUIController> VZWebUIController::controllerWithPath(const std::string& path)
{
    // The result is null when initWithPath fails, so callers have to test it.
    auto c = platform::make<VZWebUIController>();
    if (!c->initWithPath(path))
        return {};
    return c;
}

// Stores the two paths and fills the action table; no view is made and nothing is loaded here. The
// order of these calls is the order in which the names reach the page under "actions".
bool VZWebUIController::initWithRootPage(const std::string& rootPage, const std::string& initialPath)
{
    m_rootPage = rootPage;
    m_initialPath = initialPath;
    mapAction("batch", [this](const Options& o) { actionBatch(o); });
    // An empty handler still puts its name into the list sent to the page, and a call to it is
    // accepted and does nothing. The same holds for showLoader and hideLoader.
    mapAction("log", [](const Options&) {});
    mapAction("startLoading", [this](const Options& o) { actionStartLoading(o); });
    mapAction("contentLoaded", [this](const Options& o) { actionContentLoaded(o); });
    mapAction("back", [this](const Options&) { actionBack(); });
    mapAction("showLoader", [](const Options&) {});
    mapAction("hideLoader", [](const Options&) {});
    mapAction("addBarButton", [this](const Options& o) { actionAddBarButton(o); });
    mapAction("alert", [this](const Options& o) { actionAlert(o); });
    mapAction("confirm", [this](const Options& o) { actionConfirm(o); });
    mapAction("choose", [this](const Options& o) { actionChoose(o); });
    mapAction("dismiss", [this](const Options&) { actionDismiss(); });
    mapAction("reload", [this](const Options&) { actionReload(); });
    mapAction("apiRequest", [this](const Options& o) { actionApiRequest(o); });
    mapAction("writeSetting", [this](const Options& o) { actionWriteSetting(o); });
    mapAction("readSetting", [this](const Options& o) { actionReadSetting(o); });
    return true;
}

// The web view, bar and reporter hold this controller as a plain delegate and may outlive it, so
// each link is cut. Pending delayed calls, such as the one setPageTitle queues, capture this and
// are cancelled first.
VZWebUIController::~VZWebUIController()
{
    platform::cancelPreviousPerformRequests(this);
    if (m_webView)
        m_webView->setDelegate(nullptr);
    if (m_navBar)
        m_navBar->setDelegate(nullptr);
    if (m_crashReporter)
        m_crashReporter->setDelegate(nullptr);
}

// Mapping a name again replaces its handler but leaves the name at its old place in m_actionNames,
// so the page never sees a duplicate.
void VZWebUIController::mapAction(const std::string& name, Handler handler)
{
    if (!m_actionMap.count(name))
        m_actionNames.push_back(name);
    m_actionMap[name] = std::move(handler);
}

// Read only in viewDidLoad, so a new maker takes effect with the next view that is loaded and
// leaves an existing web view as it is.
void VZWebUIController::setWebEngineMaker(std::function<Ref<platform::WebEngine>()> maker)
{
    engineMaker() = std::move(maker);
}

// Replaces the whole list, defaults included; with an empty list every request is refused.
void VZWebUIController::setApiAllowList(std::vector<ApiRule> rules)
{
    std::lock_guard lock(settingsMutex());
    apiRules() = std::move(rules);
}

// Decides whether the page may send this request. GET "/xp/games" becomes "xp/games" and passes
// the default rules, while "xp/games?x=1" is refused for its "?", so arguments have to travel in
// the action's "params".
bool VZWebUIController::isApiRequestAllowed(const std::string& method, const std::string& path)
{
    // One leading slash is dropped, so "/xp/games" and "xp/games" are judged alike.
    std::string relative = !path.empty() && path.front() == '/' ? path.substr(1) : path;
    // A plain path below the service root: no scheme or host, no escapes, no dot segments.
    if (!vz::webui::isConfinedCachePath(relative) || relative.find_first_of("%?#:\\") != std::string::npos)
        return false;
    // Tested ahead of the rules, so no list given to setApiAllowList can open these paths to the
    // page.
    if (relative == "xp/sessions" || relative == "xp/devices" || relative.rfind("xp/emulator/", 0) == 0)
        return false;
    std::lock_guard lock(settingsMutex());
    for (const auto& rule : apiRules())
        if (rule.method == method && relative.rfind(rule.pathPrefix, 0) == 0)
            return true;
    return false;
}

// ---- views

void VZWebUIController::loadView()
{
    auto screen = platform::Screen::mainScreen();
    // Without a main screen a fixed size is used, so viewDidLoad always has bounds to divide
    // between bar and page.
    const platform::Rect frame = screen ? screen->applicationFrame() : platform::Rect{0, 0, 320, 480};
    auto view = platform::View::viewWithFrame(frame);
    view->setBackgroundColor(platform::Color::colorWithWhite(0.8f, 1.0f));
    setView(view);
}

// Runs again after an unload and rebuilds everything that viewDidUnload dropped. The order of the
// addSubview calls matters: the transition image lies over the web view, and the loading view over
// both.
void VZWebUIController::viewDidLoad()
{
    platform::View* v = view();
    const float width = v->bounds().size.width;
    const float height = v->bounds().size.height;
    m_navBar = platform::NavigationBar::bar(width);
    m_navBar->setFrame({0, 0, width, platform::NavigationBar::kHeight});
    m_navBar->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_navBar->setDelegate(this);
    v->addSubview(m_navBar.get());
    if (auto image = navBarBackgroundImage())
    {
        auto background = platform::ImageView::imageViewWithImage(image);
        background->setFrame(m_navBar->bounds());
        background->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                        platform::AutoresizingFlexibleHeight);
        // The picture is decoration inside the bar and must not catch taps meant for its buttons.
        background->setUserInteractionEnabled(false);
        m_navBar->addSubview(background.get());
        // Put behind the bar's own views, or it would cover title and buttons. setPageTitle
        // repeats this after each title change.
        m_navBar->sendSubviewToBack(background.get());
        m_navBarBackground = background;
    }
    const platform::Rect webFrame{0, platform::NavigationBar::kHeight, width,
                                  height - platform::NavigationBar::kHeight};
    auto maker = engineMaker();
    m_webView = platform::WebView::webViewWithFrame(webFrame, maker ? maker() : Ref<platform::WebEngine>());
    m_webView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
    // Starts invisible, with the loading view showing, until actionContentLoaded fades it in.
    // navigationBarShouldPopItem also reads this alpha to tell whether a page is on show.
    m_webView->setAlpha(0.0f);
    m_webView->setBackgroundColor(platform::Color::clearColor());
    m_webView->setOpaque(false);
    m_webView->setDelegate(this);
    // Hides only the image views that sit directly in the scroll view at this moment, before any
    // page is loaded.
    if (auto* scroll = m_webView->scrollView())
        for (const auto& sub : scroll->subviews())
            if (dynamic_cast<platform::ImageView*>(sub.get()))
                sub->setHidden(true);
    v->addSubview(m_webView.get());
    m_transitionImage = platform::make<platform::ImageView>();
    (void)m_transitionImage->initWithFrame(webFrame);
    m_transitionImage->setHidden(true);
    v->addSubview(m_transitionImage.get());
    m_loadingView = VZWebUILoadingView::viewWithFrame(webFrame);
    v->addSubview(m_loadingView.get());
    // Comes last because webViewCacheItemReady drops whatever arrives while there is no web view.
    // The result is not needed, as the loading view is already visible.
    VZWebViewManifestService::trackPath(m_rootPage, this);
}

void VZWebUIController::didReceiveMemoryWarning()
{
    if (shouldUnloadViewOnMemoryWarning() && isViewLoaded())
    {
        // The view is let go first, so isViewLoaded() is already false when viewDidUnload clears
        // the members that pointed into it.
        setView({});
        viewDidUnload();
    }
}

void VZWebUIController::viewDidUnload()
{
    // The next viewDidLoad brings a new web view. Were this still true, shouldStartLoadWithRequest
    // would refuse the root page and webViewDidFinishLoad would not boot it.
    m_envIsLoaded = false;
    m_backTriggeredFromCode = false;
    // Something else may still hold the web view or the bar, so the delegates are cut before the
    // references are dropped.
    if (m_webView)
        m_webView->setDelegate(nullptr);
    if (m_navBar)
        m_navBar->setDelegate(nullptr);
    m_navBar = {};
    m_navBarBackground = {};
    m_webView = {};
    m_transitionImage = {};
    m_loadingView = {};
}

// ---- cache

void VZWebUIController::webViewCacheItemReady(const std::string& path)
{
    // A file can become ready after the view was unloaded. It is dropped then; the next
    // viewDidLoad tracks the root page again.
    if (!isViewLoaded() || !m_webView)
        return;
    // The root page is loaded as a document, while every other path is read as a JSON template and
    // handed to the page already running. The load passes through shouldStartLoadWithRequest, so
    // m_envIsLoaded has to be false here.
    if (path == m_rootPage)
    {
        const std::string file = cacheFile(m_rootPage);
        if (file.empty())
            return;
        m_webView->loadRequest(platform::URLRequest::requestWithURL(platform::URL::fileURLWithPath(file)));
        return;
    }
    const std::string file = cacheFile(path);
    // A refused path, an unreadable file and an empty one all end as empty text, which takes the
    // same "Missing or invalid template" way as bad JSON.
    auto data = file.empty() ? std::nullopt : platform::Data::contentsOfFile(file);
    std::string text = data ? data->toString() : std::string();
    // Line ends around the object (a file saved by an editor) are not part of it.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    // On empty text find_first_not_of gives npos, which min turns into 0. A file holding "\n {}\n"
    // leaves "{}".
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t\r\n")));
    std::optional<Value> parsed;
    // A template must be an object, so the outer braces are checked before decoding; an array or a
    // bare value is never decoded.
    if (!text.empty() && text.front() == '{' && text.back() == '}')
        parsed = VZJsonCoder::decodeJsonValue(text);
    // The decoded value is written out again instead of pasting the file's text, so what enters
    // the script is data.
    if (parsed && parsed->isDictionary())
        (void)executeJavascript("VZ.push.ready(" + vz::webui::jsValue(*parsed) + ")");
    else
        (void)executeJavascript("alert(" + vz::webui::jsString("Missing or invalid template! " + path) + ")");
}

void VZWebUIController::crashReporterFinished()
{
    // The reporter is the caller here, so it is kept alive until this method returns. Emptying
    // m_crashReporter also lets a later failed boot start a new report.
    Ref<VZWebUICrashReporter> reporter = std::move(m_crashReporter);
    // The page is booted again from a clean state: with the old state the reload would be refused.
    resetLoadedState();
    // Tells webViewDidFinishLoad that a report has just been made, so a second failure ends in an
    // alert instead of a loop of reports and reloads.
    m_bootingAfterCrashReport = true;
    webViewCacheItemReady(m_rootPage);
}

// Must run before the page is loaded again: the cleared flag lets the load through and makes it
// boot. The bar is emptied because the page's own stack starts over; actionContentLoaded fills it
// again.
void VZWebUIController::resetLoadedState()
{
    m_envIsLoaded = false;
    if (m_navBar)
        m_navBar->setItems({});
}

// ---- web view

std::string VZWebUIController::executeJavascript(const std::string& script)
{
    // Without a web view the result is an empty string, so a caller that compares it with "true"
    // takes the page as not ready and needs no test of its own.
    return m_webView ? m_webView->stringByEvaluatingJavaScriptFromString(script) : std::string();
}

bool VZWebUIController::shouldStartLoadWithRequest(platform::WebView& webView,
                                                   const Ref<platform::URLRequest>& request,
                                                   platform::WebViewNavigationType)
{
    const Ref<platform::URL>& url = request ? request->URL() : Ref<platform::URL>();
    if (!url)
        return false;
    if (url->absoluteString() == "about:blank")
        return true;
    if (url->path().find("webui/analytics") != std::string::npos)
        return true;
    // The root page's own load arrives here too, and has to pass before there is anything to boot.
    if (!m_envIsLoaded)
        return true;
    if (url->scheme() == "vadozidor" && url->host() == "action")
    {
        // Only the cache's own pages (or the kit's server) may call the kit, and only from the main
        // frame: a frame embedded in such a page is not the page.
        if (vz::webui::isTrustedBridgeCall(webView, VZWebViewManifestService::rootPath()))
        {
            // Run after the refusal has reached the engine: the page waits for the decision, so
            // a script run from inside it would wait for the page.
            Ref<VZWebUIController> self(this);
            // By the time the queued call runs the screen may be closed and the request released,
            // so the closure holds both the controller and the URL.
            Ref<platform::URL> action = url;
            platform::performOnMainThread([self, action] { self->dispatchAction(*action); }, false);
        }
        else
            platform::log(
                "VZWebUIController: refusing a call from " +
                (webView.navigationSource().mainFrame ? std::string() : std::string("a frame inside ")) +
                (webView.mainDocumentURL() ? webView.mainDocumentURL()->absoluteString() : std::string("?")));
    }
    return false;
}

// Only the first finished load after a reset boots the page. A failed boot then starts a crash
// report, or, straight after one, shows the player an alert.
void VZWebUIController::webViewDidFinishLoad(platform::WebView&)
{
    if (m_envIsLoaded)
        return;
    // Set before the boot script runs, because an action the page sends while booting is
    // recognised only when this is true; otherwise its URL would be let through as an ordinary
    // load.
    m_envIsLoaded = true;
    const std::string result = executeJavascript("VZ.init.clientBoot(" + _clientBootJSON() + ");");
    // The script's result arrives as text, so success is the word "true" and any other answer
    // counts as a failed boot.
    if (result == "true")
    {
        // Ends the special case, so a failure on some later load is reported again.
        m_bootingAfterCrashReport = false;
        (void)executeJavascript("VZ.push(" + vz::webui::jsString(m_initialPath) + ");");
    }
    else if (m_bootingAfterCrashReport)
    {
        // The cache was reset to its seed by the report and still does not boot: another report
        // would change nothing, so the player hears of it once and the page stays as it is.
        m_bootingAfterCrashReport = false;
        platform::log("VZWebUIController: the web UI does not boot from its seed either");
        platform::AlertView::alertWithTitle(kFailedTitle, kFailedMessage, nullptr, "OK", {})->show();
    }
    else if (!m_crashReporter)
        m_crashReporter = VZWebUICrashReporter::reporterWithDelegate(this);
}

// Only informs the player: no load is retried and m_envIsLoaded keeps its value.
void VZWebUIController::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    if (error.code == -999)
        return;
    platform::AlertView::alertWithTitle(kFailedTitle, kFailedMessage, nullptr, "OK", {})->show();
}

// ---- dispatch

VZWebUIController::Options VZWebUIController::optionsForAction(const platform::URL& url)
{
    return vz::webui::actionOptions(url);
}

void VZWebUIController::dispatchAction(const platform::URL& url)
{
    const std::string path = url.path();
    // The path's leading slash is cut off, so "/alert" calls "alert". An empty path gives an empty
    // name, for which the constructor's table has no entry.
    dispatchAction(path.empty() ? std::string() : path.substr(1), optionsForAction(url));
}

// The common entry for URL calls and for the entries of a batch. A name missing from the table is
// ignored without a message.
void VZWebUIController::dispatchAction(const std::string& name, const Options& options)
{
    auto it = m_actionMap.find(name);
    if (it == m_actionMap.end())
        return;
    // A handler such as dismiss may drop the last other reference to the controller while it is
    // still running.
    Ref<VZWebUIController> keep(this);
    // Copied out of the table, since a handler that calls mapAction for its own name would
    // otherwise destroy the function being run.
    Handler handler = it->second;
    handler(options);
}

// Runs the listed actions in order. An entry that is no object or has no text name is skipped and
// the rest still run: of {name: "back"}, 5, {name: "reload"} the first and the last are carried
// out.
void VZWebUIController::actionBatch(const Options& options)
{
    if (!options || !options->isDictionary())
        return;
    const Value& list = options->dictionary()["actions"];
    if (!list.isArray())
        return;
    const platform::Array entries = list.array();
    for (const Value& entry : entries)
    {
        if (!entry.isDictionary())
            continue;
        const Value& name = entry.dictionary()["name"];
        if (!name.isString())
            continue;
        // Without "options" the handler gets an empty Options, so handlers must cope with having
        // none at all.
        const Value* opts = entry.dictionary().find("options");
        dispatchAction(name.string(), opts ? Options(*opts) : Options());
    }
}

// Pushes the bar item at once and then tracks the page's template; the template reaches the page
// later, through webViewCacheItemReady.
void VZWebUIController::actionStartLoading(const Options& options)
{
    if (!m_navBar)
        return;
    auto item = platform::NavigationItem::itemWithTitle("");
    setPageTitle(vz::webui::stringOption(options, "title").value_or(""), item.get());
    m_navBar->pushNavigationItem(item, true);
    // The first item has no earlier page to slide away, so only a second or later one is animated.
    if (m_navBar->items().size() > 1)
        animatePush();
    std::string path = vz::webui::stringOption(options, "path").value_or("");
    // The query is cut and the ending added if it is not there: "store/item?id=3" becomes
    // "store/item.json", and "store/item.json?id=3" gives the same.
    path = path.substr(0, path.find('?'));
    const std::string suffix = ".json";
    if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        path += suffix;
    if (VZWebViewManifestService::trackPath(path, this))
        showLoadingScreen();
}

// Called when the page has drawn its content: fades the web view in, brings the bar to the length
// of VZ.pages and sets the title.
void VZWebUIController::actionContentLoaded(const Options& options)
{
    if (!m_webView || !m_navBar)
        return;
    platform::View::beginAnimations("VZWebUIContentLoaded");
    platform::View::setAnimationDuration(kDefaultAnimation);
    m_webView->setAlpha(1.0f);
    platform::View::commitAnimations();
    long n = platform::intValue(executeJavascript("VZ.pages.length"));
    // A negative count would turn into a huge std::size_t in the loops below, and the bar would be
    // filled without end.
    if (n < 0)
        n = 0;
    std::vector<Ref<platform::NavigationItem>> items = m_navBar->items();
    // Items are dropped and added at the bottom, so the top one, which belongs to the current
    // page, stays. Three items against two pages lose the oldest; one item against three pages
    // gains two blank ones below it.
    while (items.size() > std::size_t(n))
        items.erase(items.begin());
    while (items.size() < std::size_t(n))
        items.insert(items.begin(), platform::NavigationItem::itemWithTitle(""));
    m_navBar->setItems(items);
    if (m_loadingView)
        m_loadingView->hide();
    // With no pages the bar is empty and there is no item to title.
    if (auto* top = m_navBar->topItem())
        setPageTitle(vz::webui::stringOption(options, "title").value_or(""), top);
}

// The page's own request to go back. The player's tap on the back button ends up here too if the
// page answers VZ.goBack() with this action.
void VZWebUIController::actionBack()
{
    if (!m_navBar)
        return;
    // Lets navigationBarShouldPopItem tell this pop from a tap by the player, which it would
    // refuse.
    m_backTriggeredFromCode = true;
    (void)m_navBar->popNavigationItemAnimated(true);
    // The delegate clears the flag only if the bar asks it. Clearing it here as well keeps a later
    // tap from being taken for a pop made by code.
    m_backTriggeredFromCode = false;
    animatePop();
}

// Sets the current item's right button, replacing one already there. A title wins over an image;
// an image that is not in the cache or does not load leaves the bar unchanged.
void VZWebUIController::actionAddBarButton(const Options& options)
{
    if (!m_navBar || !m_navBar->topItem())
        return;
    auto tap = [this](platform::BarButtonItem& b) { didTapBarButton(b); };
    Ref<platform::BarButtonItem> button;
    if (auto title = vz::webui::stringOption(options, "title"))
        button = platform::BarButtonItem::itemWithTitle(*title, platform::BarButtonItemStyle::Bordered, tap);
    else if (auto image = vz::webui::stringOption(options, "image"))
    {
        const std::string file = cacheFile(*image);
        auto picture = file.empty() ? Ref<platform::PlatformImage>()
                                    : platform::PlatformImage::imageWithContentsOfFile(file);
        if (picture)
            button =
                platform::BarButtonItem::itemWithImage(picture, platform::BarButtonItemStyle::Bordered, tap);
    }
    if (button)
        m_navBar->topItem()->setRightBarButtonItem(button);
}

// Has no delegate, so the page does not learn when the alert is closed; confirm is the variant
// that answers.
void VZWebUIController::actionAlert(const Options& options)
{
    platform::AlertView::alertWithTitle(vz::webui::stringOption(options, "title").value_or(""),
                                        vz::webui::stringOption(options, "message").value_or(""), nullptr,
                                        "OK", {})
        ->show();
}

void VZWebUIController::actionConfirm(const Options& options)
{
    ConfirmationDelegate::show(Ref<VZWebUIController>(this), callbackOption(options, "callback"),
                               vz::webui::stringOption(options, "title").value_or(""),
                               vz::webui::stringOption(options, "message").value_or(""),
                               vz::webui::stringOption(options, "negative").value_or(""),
                               vz::webui::stringOption(options, "positive").value_or(""));
}

void VZWebUIController::actionChoose(const Options& options)
{
    // Stays empty when "options" is missing or is not a list; the sheet is then shown with its
    // title and no choices.
    platform::Array list;
    if (options && options->isDictionary() && options->dictionary()["options"].isArray())
        list = options->dictionary()["options"].array();
    ChoiceDelegate::show(Ref<VZWebUIController>(this), vz::webui::stringOption(options, "title").value_or(""),
                         list);
}

void VZWebUIController::actionDismiss()
{
    dismissModalViewControllerAnimated(true);
}

void VZWebUIController::actionReload()
{
    // Has to come before reload(): with m_envIsLoaded still true the navigation would be refused.
    resetLoadedState();
    if (m_webView)
        m_webView->reload();
}

// Sends a request to the service for the page. The path is checked first, "params" becomes the
// query string, and the answer goes back under the page's own request_id. A refused request is
// logged and not sent.
void VZWebUIController::actionApiRequest(const Options& options)
{
    const std::string path = vz::webui::stringOption(options, "path").value_or("");
    const std::string method = vz::webui::stringOption(options, "method").value_or("");
    std::string requestId;
    if (options && options->isDictionary())
    {
        const Value& id = options->dictionary()["request_id"];
        // The id may be a number or text; it is kept as text, so 7 comes back to the page as "7".
        if (!id.isNull())
            requestId = id.stringValue();
    }
    if (!isApiRequestAllowed(method, path))
    {
        platform::log("VZWebUIController: refusing the page's request " + method + " " + path);
        return;
    }
    std::string args;
    if (options && options->isDictionary())
    {
        const Value& params = options->dictionary()["params"];
        if (params.isDictionary())
            args = queryStringForOptions(params.dictionary());
    }
    auto request = VZXPRequest::requestWithPath(path, method, args);
    if (!request)
        return;
    // Attached before execute(), so the answer cannot arrive without a receiver. The handler holds
    // the controller, which therefore lives at least until the handler is released.
    request->onRespondText(
        VZXPGenericRequestHandler::handlerWithWebView(Ref<VZWebUIController>(this), requestId));
    request->execute();
}

// Stores one value under the page's key with "VZ_" in front, which keeps the page's settings apart
// from other defaults: "sound" is kept as "VZ_sound". The text on is stored as it is, the boolean
// true as its JSON.
void VZWebUIController::actionWriteSetting(const Options& options)
{
    auto key = vz::webui::stringOption(options, "key");
    if (!key || !options->isDictionary())
        return;
    const Value* value = options->dictionary().find("value");
    // Text is kept as given (pages store their objects as JSON text); any other value as its JSON.
    std::string text;
    if (value && value->isString())
        text = value->stringValue();
    else
        text = vz::webui::jsValue(value ? *value : Value());
    platform::UserDefaults::standardUserDefaults()->setObject(Value(text), "VZ_" + *key);
}

// Calls the page back with the stored value. The stored text {"a":1} arrives as an object, hello
// as a string, and a key never written as null. Without a usable callback nothing is read.
void VZWebUIController::actionReadSetting(const Options& options)
{
    auto key = vz::webui::stringOption(options, "key");
    const std::string callback = callbackOption(options, "callback");
    if (!key || callback.empty())
        return;
    auto stored = platform::UserDefaults::standardUserDefaults()->stringForKey("VZ_" + *key);
    std::string argument = "null";
    if (stored)
    {
        // The stored text reaches the page as the value it spells, written out again as data (never
        // as script); text that is not JSON arrives as a string.
        auto parsed = VZJsonCoder::decodeJsonValue(*stored);
        argument = parsed ? vz::webui::jsValue(*parsed) : vz::webui::jsString(*stored);
    }
    (void)executeJavascript(callback + "(" + argument + ")");
}

// ---- boot

Value VZWebUIController::environmentData()
{
    // Each object ends at its first absent value.
    struct Builder
    {
        platform::Dictionary d;
        // Once false it stays false, so the order of the add calls decides what is lost when a
        // value is missing. A new value that may be absent cuts off everything added after it.
        bool open = true;
        void add(const char* key, const std::optional<Value>& v)
        {
            if (!open)
                return;
            if (!v)
            {
                open = false;
                return;
            }
            d.set(key, *v);
        }
    };
    auto text = [](const std::optional<std::string>& s) -> std::optional<Value>
    { return s ? std::optional<Value>(Value(*s)) : std::nullopt; };
    Builder boot;
    auto device = platform::Device::currentDevice();
    boot.add("orientation", Value(orientationName(int(device->orientation()))));
    boot.add("dpi", Value(dpiName()));
    VZSettings* settings = VZSettings::Instance();
    // The first value that can be absent: without a server URL the boot data holds only
    // orientation and dpi.
    boot.add("serverUrl", text(settings ? settings->getSetting("server-url") : std::nullopt));
    boot.add("platform", Value(std::string("ios")));
    boot.add("hasNativeInterface", Value(false));
    const std::string locale = vz::hostFacts().localeIdentifier;
    boot.add("locale", text(locale.empty() ? std::nullopt : std::optional<std::string>(locale)));
    platform::Array names;
    for (const auto& n : m_actionNames)
        names.emplace_back(n);
    boot.add("actions", Value(names));
    // The device's identifier stays with the kit.
    Builder dev;
    dev.add("hardware", Value(device->model()));
    dev.add("os", Value(device->systemName() + " " + device->systemVersion()));
    boot.add("device", Value(dev.d));
    // Has its own cut-off. Without a name the user object stays empty, so the id, the social
    // networks and "unsecured" are left out too.
    Builder user;
    auto local = VadoZidor::localUser();
    user.add("name",
             local && !local->name().empty() ? std::optional<Value>(Value(local->name())) : std::nullopt);
    user.add("id", local && !local->resourceId().empty() ? std::optional<Value>(Value(local->resourceId()))
                                                         : std::nullopt);
    user.add("socialNetworks",
             Value(platform::Dictionary{{"facebook", Value(VadoZidor::loggedInUserHasSnclientCredential())},
                                        {"twitter", Value(VadoZidor::loggedInUserHasTwitterCredential())}}));
    user.add("unsecured", Value(VadoZidor::loggedInUserHasHttpBasicCredential()));
    // A nested object is added even when it was cut short or is empty, so a missing user name does
    // not end the outer object.
    boot.add("user", Value(user.d));
    Builder game;
    game.add("name", text(VadoZidor::applicationDisplayName()));
    game.add("id", text(VadoZidor::clientApplicationId()));
    const std::string version = vz::hostFacts().bundleVersion;
    game.add("version", text(version.empty() ? std::nullopt : std::optional<std::string>(version)));
    boot.add("game", Value(game.d));
    boot.add("supports", Value(platform::Dictionary{{"actionJSON", Value(true)}}));
    return Value(boot.d);
}

std::string VZWebUIController::_clientBootJSON()
{
    // Written as a script value, so webViewDidFinishLoad can place it directly between the
    // parentheses of clientBoot.
    return vz::webui::jsValue(environmentData());
}

// Swaps the page's whole stack for another flow. The old bar items belong to pages that go away,
// so the bar is emptied first and filled again when the new content reports in.
void VZWebUIController::replaceFlow(const std::string& flow)
{
    if (m_navBar)
        m_navBar->setItems({});
    (void)executeJavascript("VZ.pages.replace(" + vz::webui::jsString(flow) + ");");
}

void VZWebUIController::showLoadingScreen()
{
    if (m_loadingView)
        m_loadingView->show();
    // Hidden at once, while the loading view fades in. An alpha below 1 also makes
    // navigationBarShouldPopItem ignore the back button until actionContentLoaded restores it.
    if (m_webView)
        m_webView->setAlpha(0.0f);
}

// Flattens nested values into query parameters: {"a": {"b": 1}, "c": [2, 3]} gives the pairs
// a[b]=1, c[]=2 and c[]=3, joined by "&", with each name and value escaped. An empty object or
// list adds nothing.
std::string VZWebUIController::queryStringForOptions(const platform::Dictionary& options)
{
    std::string out;
    // Held in a std::function because the lambda calls itself by name, which it could not do
    // through an auto variable.
    std::function<void(const std::string&, const Value&)> walk = [&](const std::string& name, const Value& v)
    {
        if (v.isDictionary())
        {
            for (const auto& [k, sub] : v.dictionary())
                walk(name + "[" + k + "]", sub);
        }
        else if (v.isArray())
        {
            for (const auto& sub : v.array())
                walk(name + "[]", sub);
        }
        else
            out += (out.empty() ? "" : "&") + vz::xp::escape(name) + "=" + vz::xp::escape(v.stringValue());
    };
    for (const auto& [k, v] : options)
        walk(k, v);
    return out;
}

void VZWebUIController::willRotateToInterfaceOrientation(int orientation)
{
    (void)executeJavascript("VZ.setOrientation(" + vz::webui::jsString(orientationName(orientation)) + ")");
}

// ---- bar

bool VZWebUIController::navigationBarShouldPopItem(platform::NavigationBar&, platform::NavigationItem&)
{
    // A pop started by actionBack is allowed, once: the flag is cleared as soon as it is used.
    if (m_backTriggeredFromCode)
    {
        m_backTriggeredFromCode = false;
        return true;
    }
    // A tap on the back button never pops the bar directly. The page is asked to go back, so that
    // bar and VZ.pages do not drift apart; while the page is not loaded or not fully visible the
    // tap is ignored.
    if (executeJavascript("VZ.init.isLoaded") != "true" || !m_webView || m_webView->alpha() < 1.0f)
        return false;
    (void)executeJavascript("VZ.goBack()");
    return false;
}

// Disables the button for two seconds, so that a quick second tap does not reach the page twice.
// The closure holds the button, which another addBarButton may replace in the meantime.
void VZWebUIController::didTapBarButton(platform::BarButtonItem& button)
{
    Ref<platform::BarButtonItem> tapped(&button);
    tapped->setEnabled(false);
    platform::performAfterDelay(
        this, [tapped] { tapped->setEnabled(true); }, 2.0);
    (void)executeJavascript("if (VZ.page.barButtonTouch) VZ.page.barButtonTouch()");
}

// Sets an item's title as text or, if it ends in ".png", as a picture from the cache.
void VZWebUIController::setPageTitle(const std::string& title, platform::NavigationItem* item)
{
    if (!item)
        return;
    const std::string png = ".png";
    if (title.size() >= png.size() && title.compare(title.size() - png.size(), png.size(), png) == 0)
    {
        // actionStartLoading and actionContentLoaded both title the same item; a picture set by
        // the first is kept and not loaded again.
        if (item->titleView())
            return;
        // Cleared first, so that a picture that cannot be found leaves the title blank and does
        // not show a file name.
        item->setTitle("");
        std::string name = title;
        for (std::size_t at = name.find("xdpi"); at != std::string::npos; at = name.find("xdpi", at))
            name.replace(at, 4, dpiName());
        const std::string file = cacheFile(name);
        if (auto image = file.empty() ? Ref<platform::PlatformImage>()
                                      : platform::PlatformImage::imageWithContentsOfFile(file))
        {
            // The cache's picture is drawn for the screen's density ("xdpi" above): at scale 2 its
            // pixels are half points.
            auto screen = platform::Screen::mainScreen();
            const float scale = screen ? screen->scale() : 1.0f;
            image =
                platform::PlatformImage::imageWithCGImage(image->CGImage(), scale, image->imageOrientation());
            item->setTitleView(platform::ImageView::imageViewWithImage(image));
        }
    }
    else
        item->setTitle(title);
    // The item may be popped before the delayed call runs, so the closure keeps it alive.
    Ref<platform::NavigationItem> held(item);
    platform::performAfterDelay(
        this,
        [this, held]
        {
            // The view may have been unloaded during the delay, which leaves both members empty.
            if (m_navBar && m_navBarBackground)
                m_navBar->sendSubviewToBack(m_navBarBackground.get());
            if (platform::View* titleView = held->titleView())
                if (platform::View* parent = titleView->superview())
                    parent->bringSubviewToFront(titleView);
        },
        0.05);
}

// ---- transitions

void VZWebUIController::animatePush()
{
    // The new page comes in from the right while the old one leaves to the left.
    slide(1);
}

void VZWebUIController::animatePop()
{
    // The mirror image of a push: the earlier page comes in from the left.
    slide(-1);
}

// Moves a still picture of the old page out while the web view moves in. At a width of 320 and
// direction 1 the picture goes from 0 to -320 and the web view from 320 to 0; direction -1 swaps
// the signs.
void VZWebUIController::slide(float direction)
{
    if (!m_webView || !m_transitionImage)
        return;
    // Taken before the web view is hidden and moved below, as it has to show the old page.
    const platform::RGBAFrame picture = m_webView->picture();
    const platform::Rect frame = m_webView->frame();
    const float width = frame.size.width;
    if (!picture.empty())
    {
        // 8 bits for each of four channels make 32 bits a pixel, so a row of 320 pixels takes 1280
        // bytes.
        auto image =
            platform::Image::create(std::uint32_t(picture.width), std::uint32_t(picture.height), 8, 32,
                                    std::uint32_t(picture.width) * 4, platform::ColorSpace::deviceRGB(),
                                    std::uint32_t(platform::ImageAlphaInfo::PremultipliedLast),
                                    picture.pixels.data(), picture.pixels.size());
        if (image)
            m_transitionImage->setImage(platform::PlatformImage::imageWithCGImage(image));
    }
    m_transitionImage->setFrame({0, frame.origin.y, width, frame.size.height});
    m_transitionImage->setHidden(false);
    // The web view travels invisibly; actionContentLoaded fades it in once the new page is drawn.
    m_webView->setAlpha(0.0f);
    // The starting positions are set outside the animation block; only the frames set inside it
    // are animated.
    m_webView->setFrame({direction * width, frame.origin.y, width, frame.size.height});
    platform::View::beginAnimations("VZWebUISlide");
    platform::View::setAnimationDuration(kSlideDuration);
    m_transitionImage->setFrame({-direction * width, frame.origin.y, width, frame.size.height});
    m_webView->setFrame({0, frame.origin.y, width, frame.size.height});
    platform::View::commitAnimations();
}

// ---- API answers

Ref<VZXPGenericRequestHandler>
VZXPGenericRequestHandler::handlerWithWebView(const Ref<VZWebUIController>& controller,
                                              const std::string& requestId)
{
    // Remembers which request the answer belongs to, since several may be under way at once, each
    // with its own handler.
    auto h = platform::make<VZXPGenericRequestHandler>();
    h->mWebView = controller;
    h->mRequestId = requestId;
    return h;
}

// Passes the answer to the page as completeRequest(id, status, body). The status goes as text, 200
// as "200", and the body passes through jsonObjectOrEmpty, with a missing one treated like empty
// text. If the view was unloaded meanwhile, executeJavascript does nothing.
void VZXPGenericRequestHandler::onResponseText(const std::optional<std::string>& text, int responseCode)
{
    if (!mWebView)
        return;
    (void)mWebView->executeJavascript("VZ.api.completeRequest(" + vz::webui::jsString(mRequestId) + ", " +
                                      vz::webui::jsString(std::to_string(responseCode)) + ", " +
                                      vz::webui::jsonObjectOrEmpty(text.value_or("")) + ")");
}
