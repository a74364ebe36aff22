#include "kit/pages/webui/VZWebNavController.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "kit/pages/webui/VZWebUIScript.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZWebLinks.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

using platform::Ref;

namespace
{

std::mutex& screensMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::string, std::set<std::string>>& allowedScreens()
{
    static std::map<std::string, std::set<std::string>> screens;
    return screens;
}

constexpr const char* kFailedTitle = "Failed to load";
constexpr const char* kFailedMessage =
    "Sorry, but we had a problem displaying this screen.  Please try again soon.";

std::string setting(const std::string& key)
{
    VZSettings* s = VZSettings::Instance();
    return s ? s->getSetting(key).value_or("") : std::string();
}

// A bar button's picture, fetched through the run loop with a size and time cap.
class ImageFetch : public platform::Object, public platform::URLConnectionDelegate
{
public:
    using Done = std::function<void(Ref<platform::PlatformImage>)>;
    static Ref<ImageFetch> start(const Ref<platform::URL>& url, Done done)
    {
        auto f = platform::make<ImageFetch>();
        f->m_done = std::move(done);
        if (url->isFileURL())
        {
            // A picture of the cache is read on a thread of its own, and handed over on the main one.
            const std::string path = url->path();
            platform::Thread::detachNew(
                [f, path]
                {
                    std::optional<platform::Data> data;
                    std::error_code ec;
                    const auto size = std::filesystem::file_size(path, ec);
                    if (!ec && size <= VZWebNavController::kBarButtonImageMaxBytes)
                        data = platform::Data::contentsOfFile(path);
                    platform::performOnMainThread(
                        [f, data]
                        {
                            f->m_ok = bool(data);
                            if (data)
                                f->m_bytes.assign(data->bytes(), data->bytes() + data->length());
                            f->finish();
                        },
                        false);
                },
                "webnav-image");
            return f;
        }
        auto request = platform::URLRequest::requestWithURL(
            url, platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
            VZWebNavController::kBarButtonImageTimeOut);
        f->m_connection = platform::URLConnection::connectionWithRequest(request, f.get());
        if (!f->m_connection)
            return {};
        return f;
    }
    void cancel()
    {
        m_done = {};
        if (m_connection)
            m_connection->cancel();
        m_connection = {};
    }
    void didReceiveResponse(platform::URLConnection&, const Ref<platform::URLResponse>& response) override
    {
        auto http = platform::ref_cast<platform::HTTPURLResponse>(response);
        m_ok = !http || http->statusCode() == 200;
        m_bytes.clear();
    }
    void didReceiveData(platform::URLConnection& connection, const platform::Data& data) override
    {
        if (m_bytes.size() + data.length() > VZWebNavController::kBarButtonImageMaxBytes)
        {
            m_ok = false;
            connection.cancel();
            finish();
            return;
        }
        m_bytes.insert(m_bytes.end(), data.bytes(), data.bytes() + data.length());
    }
    void didFinishLoading(platform::URLConnection&) override { finish(); }
    void didFailWithError(platform::URLConnection&, const platform::Error&) override
    {
        m_ok = false;
        finish();
    }

private:
    void finish()
    {
        Done done = std::move(m_done);
        m_done = {};
        m_connection = {};
        if (!done)
            return;
        Ref<platform::PlatformImage> image;
        if (m_ok && !m_bytes.empty())
            image = platform::PlatformImage::imageWithData(platform::Data(m_bytes.data(), m_bytes.size()));
        done(image);
    }
    Done m_done;
    Ref<platform::URLConnection> m_connection;
    std::vector<std::uint8_t> m_bytes;
    bool m_ok = true;
};

} // namespace

// ---- levels

Ref<VZWebNavContentController>
VZWebNavContentController::controllerWithWebView(Ref<platform::WebView> webView,
                                                 Ref<platform::ImageView> imageView, bool isInset)
{
    auto c = platform::make<VZWebNavContentController>();
    if (!c->initWithWebView(std::move(webView), std::move(imageView), isInset))
        return {};
    return c;
}

bool VZWebNavContentController::initWithWebView(Ref<platform::WebView> webView,
                                                Ref<platform::ImageView> imageView, bool)
{
    m_webView = std::move(webView);
    m_imageView = std::move(imageView);
    m_isInset = false;
    return true;
}

void VZWebNavContentController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    const platform::Rect bounds = view()->bounds();
    if (m_imageView)
        m_imageView->setFrame(bounds);
    if (m_webView)
    {
        m_webView->setFrame(bounds);
        m_webView->setBackgroundColor(platform::Color::clearColor());
        m_webView->setOpaque(false);
        view()->addSubview(m_webView.get());
    }
}

void VZWebNavContentController::freeze()
{
    if (!m_webView || !m_imageView)
        return;
    m_imageView->setFrame(m_webView->frame());
    const platform::RGBAFrame picture = m_webView->picture();
    if (!picture.empty())
    {
        auto image =
            platform::Image::create(std::uint32_t(picture.width), std::uint32_t(picture.height), 8, 32,
                                    std::uint32_t(picture.width) * 4, platform::ColorSpace::deviceRGB(),
                                    std::uint32_t(platform::ImageAlphaInfo::PremultipliedLast),
                                    picture.pixels.data(), picture.pixels.size());
        if (image)
            m_imageView->setImage(platform::PlatformImage::imageWithCGImage(image));
    }
    view()->addSubview(m_imageView.get());
    view()->bringSubviewToFront(m_imageView.get());
}

void VZWebNavContentController::thaw()
{
    if (!m_webView)
        return;
    // Every level fills its own bounds, so the thawed page does too.
    m_webView->setFrame(view()->bounds());
    view()->addSubview(m_webView.get());
    view()->bringSubviewToFront(m_webView.get());
}

// ---- construction

Ref<VZWebNavController> VZWebNavController::controllerWithTitle(const std::string& title,
                                                                const std::string& htmlPath,
                                                                bool useContentFrame)
{
    auto c = platform::make<VZWebNavController>();
    if (!c->initWithTitle(title, htmlPath, useContentFrame))
        return {};
    return c;
}

bool VZWebNavController::initWithTitle(const std::string& title, const std::string& htmlPath, bool)
{
    setTitle(title);
    m_dismissOnPopToRoot = false;
    m_useContentFrame = false;
    if (!VZWebViewManifestService::trackPath(htmlPath, this))
    {
        const std::string file = vz::webui::confinedJoin(VZWebViewManifestService::rootPath(), htmlPath);
        if (!file.empty())
            m_url = platform::URL::fileURLWithPath(file);
    }
    mapAction("startLoading", [this](const Options& o) { actionStartLoading(o); });
    mapAction("domLoaded", [this](const Options& o) { actionDomLoaded(o); });
    mapAction("navPop", [this](const Options&) { actionNavPop(); });
    mapAction("alert", [this](const Options& o) { actionAlert(o); });
    mapAction("addBarButton", [this](const Options& o) { actionAddBarButton(o); });
    mapAction("dismissNavController", [this](const Options&) { actionDismissNavController(); });
    mapAction("log", [](const Options&) {});
    return true;
}

VZWebNavController::~VZWebNavController()
{
    platform::cancelPreviousPerformRequests(this);
    if (auto* fetch = static_cast<ImageFetch*>(m_imageFetch.get()))
        fetch->cancel();
    if (m_webView)
    {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
}

void VZWebNavController::mapAction(const std::string& name, Handler handler)
{
    m_actionMap["/" + name] = std::move(handler);
}

void VZWebNavController::allowScreen(const std::string& name, std::set<std::string> keys)
{
    std::lock_guard lock(screensMutex());
    allowedScreens()[name] = std::move(keys);
}

void VZWebNavController::forbidAllScreens()
{
    std::lock_guard lock(screensMutex());
    allowedScreens().clear();
}

bool VZWebNavController::isScreenAllowed(const std::string& name)
{
    std::lock_guard lock(screensMutex());
    return allowedScreens().count(name) > 0;
}

// ---- views

void VZWebNavController::viewDidLoad()
{
    VZFramedNavigationController::viewDidLoad();
    platform::View* v = view();
    v->setClipsToBounds(true);
    v->setBackgroundColor(platform::Color::colorWithWhite(0.8f, 1.0f));
    v->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    platform::performAfterDelay(
        this,
        [this]
        {
            if (platform::NavigationBar* bar = navigationBar())
                bar->setFrame({0, 0, bar->frame().size.width, bar->frame().size.height});
        },
        0.05);
    platform::Rect frame = v->frame();
    if (vz::ui::isInLandscapeMode())
        std::swap(frame.size.width, frame.size.height);
    const platform::Rect content{frame.origin.x, frame.origin.y, frame.size.width,
                                 frame.size.height - platform::NavigationBar::kHeight};
    m_transitionImage = platform::make<platform::ImageView>();
    (void)m_transitionImage->initWithFrame(content);
    m_transitionImage->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                           platform::AutoresizingFlexibleHeight);
    m_transitionImage->setContentMode(platform::ContentMode::TopLeft);
    m_webView = platform::WebView::webViewWithFrame(content, VZWebViewController::makeWebEngine());
    m_webView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
    m_webView->setDelegate(this);
    m_webView->setAlpha(0.0f);
    if (m_url)
        loadInitialRequest();
    auto first = VZWebNavContentController::controllerWithWebView(m_webView, m_transitionImage, false);
    first->setTitle(title());
    first->navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Close", platform::BarButtonItemStyle::Bordered,
        [this](platform::BarButtonItem&) { actionDismissNavController(); }));
    VZFramedNavigationController::pushViewController(first, false);
}

void VZWebNavController::viewWillAppear(bool animated)
{
    VZFramedNavigationController::viewWillAppear(animated);
    if (!m_url)
        showLoadingIndicator();
}

// ---- cache and loads

void VZWebNavController::webViewCacheItemReady(const std::string& path)
{
    const std::string file = vz::webui::confinedJoin(VZWebViewManifestService::rootPath(), path);
    if (file.empty())
        return;
    auto url = platform::URL::fileURLWithPath(file);
    // The page is loaded already when the cache answered at once.
    if (m_url && m_initialRequestLoaded && m_url->isEqual(*url))
        return;
    m_url = url;
    if (isViewLoaded())
        loadInitialRequest();
}

void VZWebNavController::loadInitialRequest()
{
    if (!m_url || !m_webView)
        return;
    OAuthURLRequestParameter::List parameters = {
        OAuthURLRequestParameter::parameterWithName("landscape", vz::ui::isInLandscapeMode() ? "1" : "0"),
        OAuthURLRequestParameter::parameterWithName("orientation",
                                                    std::to_string(vz::ui::dashboardOrientation())),
        OAuthURLRequestParameter::parameterWithName("server_url", setting("server-url")),
    };
    std::string query;
    for (const auto& p : parameters)
        query += (query.empty() ? "" : "&") + p->URLEncodedParameterString();
    auto url = platform::URL::URLWithString(m_url->absoluteString() + "?" + query);
    m_initialRequestLoaded = true;
    m_webView->loadRequest(platform::URLRequest::requestWithURL(url ? url : m_url));
    showLoadingIndicator();
}

std::string VZWebNavController::executeJavascript(const std::string& script)
{
    return m_webView ? m_webView->stringByEvaluatingJavaScriptFromString(script) : std::string();
}

bool VZWebNavController::shouldStartLoadWithRequest(platform::WebView& webView,
                                                    const Ref<platform::URLRequest>& request,
                                                    platform::WebViewNavigationType)
{
    const Ref<platform::URL>& url = request ? request->URL() : Ref<platform::URL>();
    if (!url)
        return false;
    if (url->scheme() == "vadozidor")
    {
        // Only from the main frame of a trusted page: a frame embedded in it is not the page.
        const bool trusted = vz::webui::isTrustedBridgeCall(webView, VZWebViewManifestService::rootPath());
        if (!trusted)
            platform::log(
                "VZWebNavController: refusing a call from " +
                (webView.navigationSource().mainFrame ? std::string() : std::string("a frame inside ")) +
                (webView.mainDocumentURL() ? webView.mainDocumentURL()->absoluteString() : std::string("?")));
        else if (url->host() == "action" || url->host() == "controller")
        {
            // Run after the refusal has reached the engine (the page waits for it).
            Ref<VZWebNavController> self(this);
            Ref<platform::URL> call = url;
            platform::performOnMainThread(
                [self, call]
                {
                    if (call->host() == "action")
                        self->performAction(*call);
                    else
                        self->pushControllerURL(*call);
                },
                false);
        }
        return false;
    }
    for (const char* key : {"store-link-host", "affiliate-link-host"})
    {
        const std::string host = setting(key);
        if (!host.empty() && vz::ui::web::hostIs(*url, host))
        {
            (void)platform::Application::sharedApplication().openURL(url->absoluteString());
            return false;
        }
    }
    return true;
}

void VZWebNavController::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    platform::AlertView::alertWithTitle(kFailedTitle, kFailedMessage, nullptr, "OK", {})->show();
    platform::log("VZWebNavController load error: " + error.localizedDescription());
    hideLoadingIndicator();
    if (viewControllers().size() < 2 && m_dismissOnPopToRoot)
        dismissModalViewControllerAnimated(true);
}

// ---- calls from the page

VZWebNavController::Options VZWebNavController::optionsForAction(const platform::URL& url)
{
    Options options;
    if (!url.query())
        return options;
    std::string text = *url.query();
    for (std::size_t at = text.find("%20"); at != std::string::npos; at = text.find("%20", at + 1))
        text.replace(at, 3, " ");
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        const std::size_t eq = piece.find('=');
        const std::string key = piece.substr(0, eq);
        std::string value;
        if (eq != std::string::npos)
        {
            value = piece.substr(eq + 1);
            value = value.substr(0, value.find('='));
        }
        options[key] = value;
    }
    return options;
}

void VZWebNavController::performAction(const platform::URL& url)
{
    auto it = m_actionMap.find(url.encodedPath());
    if (it == m_actionMap.end())
    {
        platform::log("Unhandled ACTION: " + url.absoluteString());
        return;
    }
    Ref<VZWebNavController> keep(this);
    Handler handler = it->second;
    handler(optionsForAction(url));
}

void VZWebNavController::pushControllerURL(const platform::URL& url)
{
    std::string name = url.path();
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    pushControllerName(name, optionsForAction(url));
}

void VZWebNavController::pushControllerName(const std::string& name, const Options& options)
{
    std::set<std::string> keys;
    {
        std::lock_guard lock(screensMutex());
        auto it = allowedScreens().find(name);
        if (it == allowedScreens().end())
        {
            platform::log("VZWebNavController: the page may not open the screen " + name);
            return;
        }
        keys = it->second;
    }
    platform::Dictionary params;
    for (const auto& [key, value] : options)
        if (keys.count(key))
            params.set(key, platform::Value(value));
    auto screen = VZControllerLoader::loadWithParamsDictionary(name, params, nullptr);
    if (!screen)
        return;
    platform::ViewController* top = topViewController();
    if (!screen->navigationItem()->rightBarButtonItem() && top &&
        top->navigationItem()->rightBarButtonItem() && !executeJavascript("VZ.flags.globalBarButton").empty())
        screen->navigationItem()->setRightBarButtonItem(
            Ref<platform::BarButtonItem>(top->navigationItem()->rightBarButtonItem()));
    pushViewController(screen, true);
}

void VZWebNavController::pushURLString(const std::string& text)
{
    if (!m_webView)
        return;
    Ref<platform::URL> base = m_webView->mainDocumentURL();
    auto url = base ? platform::URL::URLWithString(text, base) : platform::URL::URLWithString(text);
    if (!url)
        return;
    (void)executeJavascript("VZ.navigateToUrl(" + vz::webui::jsString(url->absoluteString()) + ", {})");
}

// ---- actions

VZWebNavContentController* VZWebNavController::topContentLevel() const
{
    return dynamic_cast<VZWebNavContentController*>(topViewController());
}

void VZWebNavController::actionStartLoading(const Options& options)
{
    if (VZWebNavContentController* top = topContentLevel())
    {
        showLoadingIndicator();
        top->freeze();
        if (m_webView)
            m_webView->setAlpha(0.0f);
    }
    auto level = VZWebNavContentController::controllerWithWebView(m_webView, m_transitionImage, false);
    auto title = options.find("title");
    level->setTitle(title == options.end() ? std::string() : title->second);
    pushViewController(level, true);
}

void VZWebNavController::actionDomLoaded(const Options& options)
{
    hideLoadingIndicator();
    if (m_webView)
    {
        m_webView->setAlpha(0.0f);
        platform::View::beginAnimations("fadeIn");
        m_webView->setAlpha(1.0f);
        platform::View::commitAnimations();
    }
    platform::ViewController* top = topViewController();
    if (!top)
        return;
    if (!top->navigationItem()->rightBarButtonItem() &&
        (options.count("barButton") || options.count("barButtonImage")))
        actionAddBarButton(options);
    auto title = options.find("title");
    if (top->title().empty() && title != options.end() && !title->second.empty())
        top->setTitle(title->second);
    auto titleImage = options.find("titleImage");
    if (!top->navigationItem()->titleView() && titleImage != options.end() && titleImage->second != "null")
    {
        // The picture is fetched like a bar button's, from the cache or the kit's server only.
        Ref<platform::URL> base = m_webView ? m_webView->mainDocumentURL() : Ref<platform::URL>();
        auto url = base ? platform::URL::URLWithString(titleImage->second, base) : Ref<platform::URL>();
        if (url && vz::webui::isTrustedDocument(url.get(), VZWebViewManifestService::rootPath()))
        {
            Ref<platform::ViewController> page(top);
            const float width = navigationBar() ? navigationBar()->frame().size.width / 2 : 160;
            m_imageFetch =
                ImageFetch::start(url,
                                  [page, width](Ref<platform::PlatformImage> image)
                                  {
                                      if (!image || page->navigationItem()->titleView())
                                          return;
                                      auto view = platform::ImageView::imageViewWithImage(image);
                                      view->setFrame({0, 0, width, platform::NavigationBar::kHeight});
                                      view->setOpaque(false);
                                      page->navigationItem()->setTitleView(view);
                                  });
        }
    }
    if (VZWebNavContentController* content = topContentLevel())
    {
        content->freeze();
        content->thaw();
    }
}

void VZWebNavController::actionNavPop()
{
    popViewControllerAnimated(true);
}

void VZWebNavController::actionAlert(const Options& options)
{
    auto get = [&](const char* k)
    {
        auto it = options.find(k);
        return it == options.end() ? std::string() : it->second;
    };
    platform::AlertView::alertWithTitle(get("title"), get("message"), nullptr, "OK", {})->show();
}

void VZWebNavController::actionAddBarButton(const Options& options)
{
    auto tap = [this](platform::BarButtonItem& b) { didTapBarButton(b); };
    auto image = options.find("barButtonImage");
    auto title = options.find("barButton");
    if (image != options.end() && !image->second.empty())
    {
        Ref<platform::URL> base = m_webView ? m_webView->mainDocumentURL() : Ref<platform::URL>();
        auto url = base ? platform::URL::URLWithString(image->second, base)
                        : platform::URL::URLWithString(image->second);
        if (url && vz::webui::isTrustedDocument(url.get(), VZWebViewManifestService::rootPath()))
        {
            Ref<VZWebNavController> self(this);
            m_imageFetch = ImageFetch::start(
                url,
                [self, tap](Ref<platform::PlatformImage> picture)
                {
                    self->setRightButtonLater(picture ? platform::BarButtonItem::itemWithImage(
                                                            picture, platform::BarButtonItemStyle::Plain, tap)
                                                      : Ref<platform::BarButtonItem>());
                });
            return;
        }
        platform::log("VZWebNavController: no bar button picture from " + image->second);
    }
    if (title != options.end())
        setRightButtonLater(platform::BarButtonItem::itemWithTitle(
            title->second, platform::BarButtonItemStyle::Bordered, tap));
    else
        setRightButtonLater({});
}

void VZWebNavController::setRightButtonLater(Ref<platform::BarButtonItem> button)
{
    platform::performAfterDelay(
        this,
        [this, button]
        {
            if (platform::ViewController* top = topViewController())
                top->navigationItem()->setRightBarButtonItem(button);
        },
        0.1);
}

void VZWebNavController::didTapBarButton(platform::BarButtonItem& button)
{
    (void)executeJavascript("VZ.tappedBarButton()");
    if (button.title() == "Edit")
    {
        button.setTitle("Done");
        button.setStyle(platform::BarButtonItemStyle::Done);
    }
    else if (button.title() == "Done")
    {
        button.setTitle("Edit");
        button.setStyle(platform::BarButtonItemStyle::Bordered);
    }
}

void VZWebNavController::actionDismissNavController()
{
    if (auto* root = dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()))
        root->dismissModalViewControllerAnimated(true);
    else
        dismissModalViewControllerAnimated(true);
}

// ---- levels

void VZWebNavController::pushViewController(Ref<platform::ViewController> page, bool)
{
    VZFramedNavigationController::pushViewController(std::move(page), true);
}

Ref<platform::ViewController> VZWebNavController::popViewControllerAnimated(bool animated)
{
    const auto& stack = viewControllers();
    auto* top = stack.empty() ? nullptr : dynamic_cast<VZWebNavContentController*>(stack.back().get());
    auto* below =
        stack.size() < 2 ? nullptr : dynamic_cast<VZWebNavContentController*>(stack[stack.size() - 2].get());
    if (top)
        top->freeze();
    if (below)
    {
        below->thaw();
        if (top)
        {
            if (m_webView)
                m_webView->setAlpha(0.0f);
            (void)executeJavascript("VZ.goBack()");
        }
    }
    return VZFramedNavigationController::popViewControllerAnimated(animated);
}

std::vector<Ref<platform::ViewController>> VZWebNavController::popToRootViewControllerAnimated(bool)
{
    if (m_dismissOnPopToRoot)
    {
        actionDismissNavController();
        return {};
    }
    return VZFramedNavigationController::popToRootViewControllerAnimated(true);
}
