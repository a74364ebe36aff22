#pragma once
// The older bridge of the kit's web screens inside the kit's framed navigation: one web view shows
// a page of the web UI cache, each page the content announces becomes a native level that borrows
// the shared web view, and the page calls the kit with "vadozidor://action/<name>?k=v" (a mapped
// action) and "vadozidor://controller/<Name>?k=v" (a native screen pushed by name).
//
// Those links are obeyed only while the document shown is a file below the cache root or a page of
// the kit's server; native screens and their properties come from an allow-list; bar-button
// pictures are fetched without blocking, with a size and time cap, from the cache or the kit's
// server only. Main thread only.

#include "kit/kernel/VZDelegate.h"
#include "kit/pages/webui/VZWebViewCacheLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// One navigation level: shows the shared web view, or its frozen picture while another level does.
class VZWebNavContentController : public VZViewController
{
public:
    [[nodiscard]] static platform::Ref<VZWebNavContentController>
    controllerWithWebView(platform::Ref<platform::WebView> webView,
                          platform::Ref<platform::ImageView> imageView, bool isInset);
    [[nodiscard]] bool initWithWebView(platform::Ref<platform::WebView> webView,
                                       platform::Ref<platform::ImageView> imageView, bool isInset);
    void viewDidLoad() override;
    void freeze();
    void thaw();
    [[nodiscard]] platform::WebView* webView() const { return m_webView.get(); }
    [[nodiscard]] platform::ImageView* imageView() const { return m_imageView.get(); }

private:
    platform::Ref<platform::WebView> m_webView;
    platform::Ref<platform::ImageView> m_imageView;
    bool m_isInset = false;
};

class VZWebNavController : public VZFramedNavigationController,
                           public platform::WebViewDelegate,
                           public VZWebViewManifestDelegate,
                           public VZCallbackable
{
public:
    using Options = std::map<std::string, std::string>;
    using Handler = std::function<void(const Options&)>;
    static constexpr double kBarButtonImageTimeOut = 10;
    static constexpr std::size_t kBarButtonImageMaxBytes = 256 * 1024;

    [[nodiscard]] static platform::Ref<VZWebNavController>
    controllerWithTitle(const std::string& title, const std::string& htmlPath, bool useContentFrame);
    [[nodiscard]] virtual bool initWithTitle(const std::string& title, const std::string& htmlPath,
                                             bool useContentFrame);
    ~VZWebNavController() override;

    // Stored under "/" followed by the name; a later mapping of the name replaces it.
    void mapAction(const std::string& name, Handler handler);

    // The native screens that pages may push, each with the properties they may set.
    static void allowScreen(const std::string& name, std::set<std::string> keys);
    static void forbidAllScreens();
    [[nodiscard]] static bool isScreenAllowed(const std::string& name);

    [[nodiscard]] const platform::Ref<platform::URL>& url() const { return m_url; }
    [[nodiscard]] bool dismissOnPopToRoot() const { return m_dismissOnPopToRoot; }
    void setDismissOnPopToRoot(bool on) { m_dismissOnPopToRoot = on; }
    [[nodiscard]] platform::WebView* webView() const { return m_webView.get(); }
    [[nodiscard]] platform::ImageView* transitionImage() const { return m_transitionImage.get(); }

    void webViewCacheItemReady(const std::string& path) override;
    void loadInitialRequest();
    void performAction(const platform::URL& url);
    // The query of a call: "%20" becomes a space, pieces split at "&" and at "=" (a piece without
    // "=" is a key with an empty value; a later piece replaces an earlier one of the same key).
    [[nodiscard]] static Options optionsForAction(const platform::URL& url);
    void pushControllerURL(const platform::URL& url);
    void pushControllerName(const std::string& name, const Options& options);
    void pushURLString(const std::string& text);

    bool canReceiveCallbacksNow() override { return true; }
    void viewDidLoad() override;
    // Still waiting for the cache to have the page: the loading indicator shows until it loads.
    void viewWillAppear(bool animated) override;
    void pushViewController(platform::Ref<platform::ViewController> page, bool animated) override;
    platform::Ref<platform::ViewController> popViewControllerAnimated(bool animated) override;
    std::vector<platform::Ref<platform::ViewController>>
    popToRootViewControllerAnimated(bool animated) override;

    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(platform::WebView&) override {}
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    void didTapBarButton(platform::BarButtonItem& button);
    // The "Close" button's action.
    virtual void actionDismissNavController();

    // The actions.
    void actionStartLoading(const Options& options);
    void actionDomLoaded(const Options& options);
    void actionNavPop();
    void actionAlert(const Options& options);
    void actionAddBarButton(const Options& options);

protected:
    std::string executeJavascript(const std::string& script);
    void setRightButtonLater(platform::Ref<platform::BarButtonItem> button);
    VZWebNavContentController* topContentLevel() const;

    platform::Ref<platform::URL> m_url;
    std::map<std::string, Handler> m_actionMap;
    bool m_dismissOnPopToRoot = false;
    bool m_useContentFrame = false;
    bool m_initialRequestLoaded = false;
    platform::Ref<platform::WebView> m_webView;
    platform::Ref<platform::ImageView> m_transitionImage;
    platform::Ref<platform::Object> m_imageFetch;
};
