/*
 * Runs a page whose content is a signed server request shown in a web view. The first appearance
 * builds the views and calls loadWebContent, which gathers parameters, has the provider sign the
 * request and hands it to the web view. From then on the web view calls back as delegate: each
 * navigation is allowed, vetoed, turned into a native action or replaced by a signed request, and
 * the load events drive the activity indicator. The engine and description makers are process-wide
 * and shared by all controllers, while the views, the dispatch dictionary and the first-load flag
 * belong to one controller.
 */
#include "kit/ui/VZWebViewController.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZSettings.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZWebLinks.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"

#include <cmath>

using platform::Ref;

namespace
{

// The function-local static is built on first use, so a maker can be installed during start-up
// whatever the order in which other statics are initialized.
std::function<Ref<platform::WebEngine>()>& engineMaker()
{
    static std::function<Ref<platform::WebEngine>()> maker;
    return maker;
}

VZWebViewController::ApplicationDescriptionMaker& descriptionMaker()
{
    static VZWebViewController::ApplicationDescriptionMaker maker;
    return maker;
}

std::string setting(const std::string& key)
{
    VZSettings* settings = VZSettings::Instance();
    return settings ? settings->getSetting(key).value_or("") : std::string();
}

// Splits at commas, trims spaces and drops empty items, so "a, b,," gives "a" and "b". An absent
// setting gives an empty list, with which redirectAction allows no path.
std::vector<std::string> listSetting(const std::string& key)
{
    std::vector<std::string> items;
    const std::string text = setting(key);
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        // An item of spaces only is emptied here, since no other character is found; the next line
        // then erases from position 0, which is valid on an empty string.
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty())
            items.push_back(item);
        start = end + 1;
    }
    return items;
}

} // namespace

VZWebViewController::~VZWebViewController()
{
    releaseWebView();
    mLoadingView = {};
    mDispatch.reset();
}

Ref<platform::WebEngine> VZWebViewController::makeWebEngine()
{
    return engineMaker() ? engineMaker()() : Ref<platform::WebEngine>();
}

void VZWebViewController::setWebEngineMaker(std::function<Ref<platform::WebEngine>()> maker)
{
    engineMaker() = std::move(maker);
}

void VZWebViewController::setApplicationDescriptionMaker(ApplicationDescriptionMaker maker)
{
    descriptionMaker() = std::move(maker);
}

// The web view holds this controller as a plain delegate pointer. It has to be cleared before the
// controller goes, because another reference could keep the web view alive longer. Calling this
// twice is harmless, as the member is emptied at the end.
void VZWebViewController::releaseWebView()
{
    if (!mWebView)
        return;
    mWebView->stopLoading();
    mWebView->setDelegate(nullptr);
    mWebView->removeFromSuperview();
    mWebView = {};
}

std::map<std::string, std::string> VZWebViewController::getDispatchDictionary()
{
    return {{"pop", "_webActionPopController:"},
            {"push", "_webActionPushController:"},
            {"ipurchase", "_webActionPushIPurchase:"}};
}

// The returned actions capture this controller by bare pointer, so they are meant to be called at
// once, as shouldStartLoadWithRequest does, and not stored beyond its life.
VZWebViewController::WebAction VZWebViewController::webActionForMethod(const std::string& methodName)
{
    if (methodName == "_webActionPopController:")
        return [this](const Arguments& a) { return _webActionPopController(a); };
    if (methodName == "_webActionPushController:")
        return [this](const Arguments& a) { return _webActionPushController(a); };
    if (methodName == "_webActionPushIPurchase:")
        return [this](const Arguments& a) { return _webActionPushIPurchase(a); };
    return {};
}

void VZWebViewController::loadView()
{
    const Ref<platform::Screen> screen = platform::Screen::mainScreen();
    const platform::Rect screenBounds = screen->bounds();
    auto root = platform::View::viewWithFrame({{0, 0}, screen->applicationFrame().size});
    root->setBackgroundColor(platform::Color::clearColor());
    root->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);
    setView(root);

    // A repeated loadView would otherwise leave the previous web view with this controller still
    // set as its delegate.
    releaseWebView();
    // Starts with an empty frame; viewWillAppear gives it the size of the root view.
    mWebView = platform::WebView::webViewWithFrame({}, makeWebEngine());
    mWebView->setDelegate(this);
    mWebView->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    mWebView->setBackgroundColor(platform::Color::clearColor());
    mWebView->setScalesPageToFit(true);
    // Our web view detects no phone numbers or other data in pages, so there is nothing to turn off.
    root->addSubview(mWebView.get());

    mLoadingView =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::WhiteLarge);
    const float w = screenBounds.size.width, h = screenBounds.size.height;
    const bool landscape = vz::ui::isInLandscapeMode();
    // Centres the 40 by 40 indicator, swapping width and height in landscape: bounds of 320 by 480
    // give the origin (140, 220) upright and (220, 140) in landscape. viewWillAppear places it
    // again from the root's real size.
    const platform::Point origin =
        landscape ? platform::Point{h / 2 - 20, w / 2 - 20} : platform::Point{w / 2 - 20, h / 2 - 20};
    mLoadingView->setFrame({origin, {40, 40}});
    mLoadingView->setHidesWhenStopped(true);
    root->addSubview(mLoadingView.get());
}

platform::WebView* VZWebViewController::webView()
{
    (void)view();
    return mWebView.get();
}

void VZWebViewController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    setTitle(getTitle());
    platform::View* root = view();
    root->sizeToFit();
    root->addSubview(mWebView.get());
    mWebView->setFrame(root->bounds());
    mWebView->setAlpha(1);
    mWebView->layoutIfNeeded();
    const platform::Size size = root->bounds().size;
    // Rounding keeps the indicator on whole points: a height of 367 gives 163.5, which becomes
    // 164.
    mLoadingView->setFrame({{std::round(size.width / 2 - 20), std::round(size.height / 2 - 20)}, {40, 40}});
    // The web view was added again just above, so the indicator is raised afterwards to stay
    // visible over the page.
    root->bringSubviewToFront(mLoadingView.get());
    // Tells a page that is already loaded which way the screen is now turned, since a later
    // appearance does not request the content again.
    if (!vz::ui::isLargeScreen())
        (void)mWebView->stringByEvaluatingJavaScriptFromString(
            std::string("setOrientation('") + (vz::ui::isInLandscapeMode() ? "landscape" : "portrait") +
            "')");
    if (!m_didFirstLoad)
        loadWebContent();
}

void VZWebViewController::viewWillDisappear(bool animated)
{
    VZViewController::viewWillDisappear(animated);
}

Ref<platform::URLRequest>
VZWebViewController::signedRequestForAction(const std::string& action,
                                            const std::optional<OAuthURLRequestParameter::List>& parameters)
{
    const Ref<VZProvider> provider = vz::ui::provider();
    if (!provider)
    {
        platform::log("VZWebViewController: no provider to sign the request for \"" + action + "\"");
        return {};
    }
    // The web view loads the signed request itself: no action request runs for it, so the notice
    // and request type the provider would use for one have nothing to do.
    const Ref<OAuthAPIRequestLoader> loader =
        provider->getRequestForAction(action, parameters, "GET", VZDelegate(), VZDelegate());
    return loader ? loader->getConfiguredRequest() : Ref<platform::URLRequest>();
}

void VZWebViewController::loadWebContent()
{
    (void)view();
    // Set before the request is made, so when no request can be signed the next appearance does
    // not try again; an explicit call to loadWebContent still does.
    m_didFirstLoad = true;
    const bool landscape = vz::ui::isInLandscapeMode();
    OAuthURLRequestParameter::List parameters;
    // A parameter whose initialization fails is left out and the rest of the request goes ahead.
    const auto add = [&parameters](const std::string& name, const std::string& value)
    {
        auto parameter = platform::make<OAuthURLRequestParameter>();
        if (parameter->initWithName(name, value))
            parameters.push_back(parameter);
    };
    add("landscape", landscape ? "1" : "0");
    // A large screen reports "ipad" whichever way it is turned; there the "landscape" parameter
    // alone carries the rotation.
    add("orientation", vz::ui::isLargeScreen() ? "ipad" : landscape ? "landscape" : "Portrait");
    // The subclass's parameters are appended, so one with the name "landscape" or "orientation" is
    // sent beside the built-in one and does not replace it.
    if (auto more = getParameters())
        parameters.insert(parameters.end(), more->begin(), more->end());
    if (auto request = signedRequestForAction(getAction(), parameters))
        mWebView->loadRequest(request);
}

bool VZWebViewController::showsKitServerPage() const
{
    return vz::ui::web::isKitServerDocument(mWebView ? mWebView->mainDocumentURL().get() : nullptr,
                                            setting("server-url"));
}

bool VZWebViewController::shouldStartLoadWithRequest(platform::WebView& webView,
                                                     const Ref<platform::URLRequest>& request,
                                                     platform::WebViewNavigationType)
{
    const Ref<platform::URL>& url = request ? request->URL() : Ref<platform::URL>();
    // With no address there is nothing to judge, so the load goes ahead.
    if (!url)
        return true;
    if (url->scheme() == "vadozidor")
    {
        // The test looks at the page now shown, not at the link, because a link of this scheme
        // says nothing about who wrote it.
        if (!showsKitServerPage())
        {
            const auto& shown = webView.mainDocumentURL();
            platform::log("VZWebViewController: a \"vadozidor\" link from a page not of the kit's server (" +
                          (shown ? shown->absoluteString() : std::string("none")) + ") is ignored");
            return false;
        }
        if (const auto link = vz::ui::web::splitBridgeLink(*url))
        {
            // The dictionary is asked for once per controller and then kept, so an override whose
            // answer changes later has no effect.
            if (!mDispatch)
                mDispatch = getDispatchDictionary();
            const auto entry = mDispatch->find(link->action);
            if (entry != mDispatch->end())
                if (WebAction action = webActionForMethod(entry->second))
                {
                    (void)action(link->arguments);
                    // The link counts as handled once its action was found, even if the action
                    // declined; "vadozidor:push" without an argument does nothing and is not
                    // loaded either.
                    return false;
                }
        }
        // Reached by a link with more than one "?", with an action not in the dictionary, or whose
        // method name has no action.
        return true;
    }
    // The answer of openURL is dropped, so a store link that the system does not take is not
    // loaded in the page as a fallback.
    if (vz::ui::web::hostIs(*url, setting("store-link-host")))
    {
        (void)platform::Application::sharedApplication().openURL(url->absoluteString());
        return false;
    }
    if (vz::ui::web::hostIs(*url, setting("oauth-redirect-host")))
    {
        const auto action = vz::ui::web::redirectAction(*url, listSetting("oauth-redirect-path-prefixes"));
        if (!action || !showsKitServerPage())
        {
            platform::log("VZWebViewController: a link to the OAuth redirect host is loaded unsigned: " +
                          url->absoluteString());
            return true;
        }
        // The original navigation is vetoed and the signed request loaded in its place. It carries
        // the path alone, as no parameters are passed on. When signing fails, the link is dropped
        // and the page stays.
        if (auto signedRequest = signedRequestForAction(*action, std::nullopt))
            webView.loadRequest(signedRequest);
        return false;
    }
    return true;
}

void VZWebViewController::webViewDidStartLoad(platform::WebView&)
{
    mLoadingView->startAnimating();
}

void VZWebViewController::webViewDidFinishLoad(platform::WebView&)
{
    mLoadingView->stopAnimating();
}

void VZWebViewController::didFailLoadWithError(platform::WebView& webView, const platform::Error& error)
{
    if (error.code == -999 || error.code == 102)
    {
        // A cancelled load, or one the engine broke off (a navigation vetoed, a reply it cannot
        // show), changes nothing of the page shown. The indicator still goes once nothing loads:
        // else it would turn for ever over a load that has ended.
        if (!webView.isLoading())
            mLoadingView->stopAnimating();
        return;
    }
    mLoadingView->stopAnimating();
    webView.loadHTMLString(vz::ui::web::errorPageHTML(error), {});
}

bool VZWebViewController::_webActionPopController(const Arguments&)
{
    platform::NavigationController* navigation = navigationController();
    if (!navigation)
        return false;
    // True only when the navigation controller hands back a controller it popped.
    return bool(navigation->popViewControllerAnimated(true));
}

bool VZWebViewController::_webActionPushController(const Arguments& arguments)
{
    // Exactly one argument is expected: "push?Scores" passes, while "push" and "push?A&B" are
    // declined.
    if (!arguments || arguments->size() != 1)
        return false;
    Ref<platform::ViewController> page = VZControllerLoader::load(arguments->front(), this);
    platform::NavigationController* navigation = navigationController();
    if (!page || !navigation)
        return false;
    navigation->pushViewController(page, true);
    return true;
}

bool VZWebViewController::_webActionPushIPurchase(const Arguments& arguments)
{
    if (!arguments || arguments->size() != 1 || !descriptionMaker())
        return false;
    // The argument is the application id and "dedicatedClient" the banner placement. The maker may
    // answer with no page, which is checked below before anything is pushed.
    Ref<platform::ViewController> page = descriptionMaker()(arguments->front(), "dedicatedClient");
    platform::NavigationController* navigation = navigationController();
    if (!page || !navigation)
        return false;
    navigation->pushViewController(page, true);
    return true;
}
