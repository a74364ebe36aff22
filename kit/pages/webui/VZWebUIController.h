#pragma once
// The kit's web-based screens: the page framework of the web UI cache shown in a web view under a
// native navigation bar. The page calls the kit by navigating to "vadozidor://action/<name>?<JSON>"
// and the kit answers by running scripts in the page (calls into its "VZ" object).
//
// Calls are obeyed only while the document shown is a file below the cache root or a page of the
// kit's server; every script sent back is built from JSON values (server replies re-serialised,
// texts as JSON strings, callback names only as dotted identifiers); API requests from the page go
// through an allow-list of paths and methods; the device identifier is not handed to page script.
// Main thread only.

#include "kit/core/VZXPRequest.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VZWebUILoadingView : public platform::View
{
public:
    static platform::Ref<VZWebUILoadingView> viewWithFrame(platform::Rect frame);
    bool initWithFrame(platform::Rect frame) override;
    void show();
    void hide();
    [[nodiscard]] platform::ActivityIndicatorView* spinnerView() const { return m_spinner.get(); }
    [[nodiscard]] platform::Label* labelView() const { return m_label.get(); }

private:
    platform::Ref<platform::ActivityIndicatorView> m_spinner;
    platform::Ref<platform::Label> m_label;
};

class VZWebUIController : public platform::ViewController,
                          public platform::WebViewDelegate,
                          public platform::NavigationBarDelegate,
                          public VZWebViewManifestDelegate,
                          public VZWebUICrashReporterDelegate
{
public:
    using Options = std::optional<platform::Value>;
    using Handler = std::function<void(const Options&)>;

    // A method and a path prefix that page-issued API requests may use.
    struct ApiRule
    {
        std::string method;
        std::string pathPrefix;
    };

    [[nodiscard]] static platform::Ref<VZWebUIController> controllerWithPath(const std::string& path);
    [[nodiscard]] bool initWithRootPage(const std::string& rootPage, const std::string& initialPath);
    [[nodiscard]] bool initWithPath(const std::string& path) { return initWithRootPage("index.html", path); }
    [[nodiscard]] bool initForSpecWithPath(const std::string& path)
    {
        return initWithRootPage("spec.html", path);
    }
    ~VZWebUIController() override;

    // A later mapping of the same name replaces the earlier one.
    void mapAction(const std::string& name, Handler handler);
    [[nodiscard]] const std::vector<std::string>& actions() const { return m_actionNames; }

    // Hooks.
    [[nodiscard]] virtual platform::Ref<platform::PlatformImage> navBarBackgroundImage() { return {}; }
    [[nodiscard]] virtual bool shouldUnloadViewOnMemoryWarning() { return false; }
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    [[nodiscard]] static std::string dpiName() { return vz::webui::dpiName(); }
    std::string executeJavascript(const std::string& script);
    void dispatchAction(const platform::URL& url);
    void dispatchAction(const std::string& name, const Options& options);
    [[nodiscard]] static Options optionsForAction(const platform::URL& url);
    [[nodiscard]] platform::Value environmentData();
    [[nodiscard]] std::string _clientBootJSON();
    void replaceFlow(const std::string& flow);
    void showLoadingScreen();
    // Nested options as "name=value" pairs joined by "&", names and values percent-encoded.
    [[nodiscard]] static std::string queryStringForOptions(const platform::Dictionary& options);
    // Before the interface turns (orientations 1-4).
    void willRotateToInterfaceOrientation(int orientation);

    // The API allow-list (the default: the XP API's own paths, "xp/", with GET, POST, PUT and
    // DELETE, without the kit's session paths).
    static void setApiAllowList(std::vector<ApiRule> rules);
    [[nodiscard]] static bool isApiRequestAllowed(const std::string& method, const std::string& path);
    // The page engine of new web views; empty (the default) makes the real engine. For tests.
    static void setWebEngineMaker(std::function<platform::Ref<platform::WebEngine>()> maker);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning();

    // The cache and the crash report.
    void webViewCacheItemReady(const std::string& path) override;
    void crashReporterFinished() override;

    // The web view.
    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    // The bar.
    bool navigationBarShouldPopItem(platform::NavigationBar& bar, platform::NavigationItem& item) override;
    void didTapBarButton(platform::BarButtonItem& button);
    void setPageTitle(const std::string& title, platform::NavigationItem* item);

    [[nodiscard]] platform::WebView* webView() const { return m_webView.get(); }
    [[nodiscard]] platform::NavigationBar* navBar() const { return m_navBar.get(); }
    [[nodiscard]] VZWebUILoadingView* loadingView() const { return m_loadingView.get(); }
    [[nodiscard]] platform::ImageView* transitionImage() const { return m_transitionImage.get(); }
    [[nodiscard]] bool envIsLoaded() const { return m_envIsLoaded; }
    [[nodiscard]] VZWebUICrashReporter* crashReporter() const { return m_crashReporter.get(); }
    [[nodiscard]] const std::string& rootPage() const { return m_rootPage; }
    [[nodiscard]] const std::string& initialPath() const { return m_initialPath; }

    // The actions.
    void actionBatch(const Options& options);
    void actionStartLoading(const Options& options);
    void actionContentLoaded(const Options& options);
    void actionBack();
    void actionAddBarButton(const Options& options);
    void actionAlert(const Options& options);
    void actionConfirm(const Options& options);
    void actionChoose(const Options& options);
    void actionDismiss();
    void actionReload();
    void actionApiRequest(const Options& options);
    void actionWriteSetting(const Options& options);
    void actionReadSetting(const Options& options);

private:
    void animatePush();
    void animatePop();
    void slide(float direction);
    void resetLoadedState();

    platform::Ref<platform::WebView> m_webView;
    platform::Ref<platform::NavigationBar> m_navBar;
    platform::Ref<platform::View> m_navBarBackground;
    platform::Ref<VZWebUILoadingView> m_loadingView;
    platform::Ref<platform::ImageView> m_transitionImage;
    std::map<std::string, Handler> m_actionMap;
    std::vector<std::string> m_actionNames;
    std::string m_rootPage;
    std::string m_initialPath;
    platform::Ref<VZWebUICrashReporter> m_crashReporter;
    bool m_envIsLoaded = false;
    // The boot after a crash report: one that fails again reports no more.
    bool m_bootingAfterCrashReport = false;
    bool m_backTriggeredFromCode = false;
};

// Answers a page's API request back to the page by its request id.
class VZXPGenericRequestHandler : public platform::Object, public VZXPResponseText
{
public:
    [[nodiscard]] static platform::Ref<VZXPGenericRequestHandler>
    handlerWithWebView(const platform::Ref<VZWebUIController>& controller, const std::string& requestId);
    void onResponseText(const std::optional<std::string>& text, int responseCode) override;

private:
    platform::Ref<VZWebUIController> mWebView;
    std::string mRequestId;
};
