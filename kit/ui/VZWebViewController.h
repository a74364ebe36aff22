#pragma once
// The base of the kit's pages that show a page of the kit's server: it loads a signed request for
// the page's service action into a web view, shows an activity indicator while loading, shows a
// small HTML error page when a load fails, and lets the page drive the native navigation through
// links of the kit's scheme "vadozidor" ("vadozidor:push?Name", "vadozidor:pop").
//
// Those links are obeyed only while the page shown comes from the kit's server (vz::ui::web::
// isKitServerDocument against "server-url"); from any other page they are neither obeyed nor
// loaded. A link to the service's OAuth redirect host ("oauth-redirect-host") is signed only from
// the kit's pages and only for the paths "oauth-redirect-path-prefixes" allows (comma-separated);
// otherwise it loads as a plain link. A link to the platform store's host ("store-link-host") is
// handed to the system. Main thread only.

#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VZWebViewController : public VZViewController, public platform::WebViewDelegate
{
public:
    using Arguments = std::optional<std::vector<std::string>>;
    // A page action: answers YES when it acted.
    using WebAction = std::function<bool(const Arguments&)>;

    ~VZWebViewController() override;

    // --- Overridables, with their defaults.
    [[nodiscard]] virtual std::string getAction() { return ""; }
    [[nodiscard]] virtual std::string getTitle() { return ""; }
    [[nodiscard]] virtual std::string notificationString() { return "Downloading."; }
    [[nodiscard]] virtual std::optional<OAuthURLRequestParameter::List> getParameters()
    {
        return std::nullopt;
    }
    // Action name -> method name: "pop", "push" and "ipurchase".
    [[nodiscard]] virtual std::map<std::string, std::string> getDispatchDictionary();
    // The method of that name, or empty when the page does not answer it. Pages that add actions
    // to the dispatch dictionary answer their methods here and hand the rest to the base.
    [[nodiscard]] virtual WebAction webActionForMethod(const std::string& methodName);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The page keeps its view.
    virtual void didReceiveMemoryWarning() {}

    // Loads the view when needed.
    [[nodiscard]] platform::WebView* webView();
    [[nodiscard]] platform::ActivityIndicatorView* loadingView() const { return mLoadingView.get(); }
    [[nodiscard]] bool didFirstLoad() const { return m_didFirstLoad; }

    // Requests the page's content (signed, through the facade's provider) into the web view.
    void loadWebContent();

    // The actions of the default dispatch dictionary.
    bool _webActionPopController(const Arguments& arguments);
    bool _webActionPushController(const Arguments& arguments);
    bool _webActionPushIPurchase(const Arguments& arguments);

    // The web view's delegate.
    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    // The page engine of the kit's new web views; empty (the default) makes the real engine. For tests.
    static void setWebEngineMaker(std::function<platform::Ref<platform::WebEngine>()> maker);
    // An engine for a new web view of the kit: the maker's, else empty (the real engine).
    [[nodiscard]] static platform::Ref<platform::WebEngine> makeWebEngine();
    // The application description page of an application id with a banner placement, made by the
    // dashboard's pages; without one, "ipurchase" finds no page.
    using ApplicationDescriptionMaker = std::function<platform::Ref<platform::ViewController>(
        const std::string& applicationId, const std::string& placement)>;
    static void setApplicationDescriptionMaker(ApplicationDescriptionMaker maker);

private:
    // The signed GET of a service action (request type 2, authentication required), or empty.
    platform::Ref<platform::URLRequest>
    signedRequestForAction(const std::string& action,
                           const std::optional<OAuthURLRequestParameter::List>& parameters);
    [[nodiscard]] bool showsKitServerPage() const;
    void releaseWebView();

    platform::Ref<platform::WebView> mWebView;
    platform::Ref<platform::ActivityIndicatorView> mLoadingView;
    std::optional<std::map<std::string, std::string>> mDispatch;
    bool m_didFirstLoad = false;
};
