#pragma once
// A view that shows a web page through a page engine (WebEngine): loads by request (GET, and POST
// through the platform's URL connection with the reply shown as the page), HTML strings, scripts
// with a string result, the delegate's veto on every main-frame navigation with its type, the
// start/finish/fail calls with the platform's error codes, and a picture of the page.
//
// Cookies are shared with the platform's cookie store: the store's cookies are handed to the
// engine before each load, and the engine's are copied into the store when a load finishes (before
// the delegate hears of it).
//
// Used on the main thread only; the delegate's calls come through its run loop (default mode).

#include "platform/net/URLRequest.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/WebEngine.h"

#include <chrono>
#include <memory>
#include <string>

namespace platform
{

class WebView;
class URLConnection;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    // Every main-frame navigation, the view's own loads included (their type is Other). NO stops
    // it and nothing more is reported for it.
    virtual bool shouldStartLoadWithRequest(WebView& webView, const Ref<URLRequest>& request,
                                            WebViewNavigationType navigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const Error& error) {}
};

class WebView : public View, private WebEngineClient
{
public:
    // A web view on the given engine, or on a new WebKitEngine when engine is empty.
    static Ref<WebView> webViewWithFrame(Rect frame, Ref<WebEngine> engine = {});
    ~WebView() override;

    // Not retained.
    [[nodiscard]] WebViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }

    // GET (and any method without a body) is loaded by the engine. POST (or any request with a
    // body) is put to the delegate, sent through the URL connection with the platform's cookies,
    // and its reply is shown as the page of the request's URL. A request without a URL is ignored.
    void loadRequest(const Ref<URLRequest>& request);
    void loadHTMLString(const std::string& html, const Ref<URL>& baseURL);
    void reload();
    // Stops the load in progress; a POST in flight is cancelled.
    void stopLoading();
    // The request of the last navigation the delegate let through (or of loadRequest).
    [[nodiscard]] const Ref<URLRequest>& request() const { return m_request; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The URL of the document the main frame shows now (empty before the first one): it changes
    // when a load commits, so a load that is cancelled or fails early leaves it as it was.
    [[nodiscard]] const Ref<URL>& mainDocumentURL() const { return m_documentURL; }
    // While the delegate decides a navigation: the frame that asked for it (a page embedded in the
    // main document asks as a sub-frame). The view's own loads are the main frame's.
    [[nodiscard]] const WebNavigationSource& navigationSource() const { return m_navigationSource; }

    [[nodiscard]] std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    [[nodiscard]] bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }

    // The page's picture at the view's size (pixels = points here), taken now. It is also what the
    // window's picture shows in this view's frame: the view's layer gets it after each finished
    // load and at each call.
    [[nodiscard]] RGBAFrame picture();

    [[nodiscard]] WebEngine& engine() const { return *m_engine; }

    // The first subview: a scroll view the size of the web view holding two image views, the
    // decorations at the page's top and bottom edges (without pictures here, and hidden: the edge
    // shadows show only while a page is pulled past its end). Pages of the kit hide the image views
    // too. The scroll view takes no touches: they stay with the web view.
    [[nodiscard]] ScrollView* scrollView() const { return m_scrollView.get(); }

    bool initWithFrame(Rect frame) override;
    void setFrame(Rect frame) override;
    [[nodiscard]] const char* className() const override { return "WebView"; }

    WebView() = default;

private:
    class PostLoader;
    friend class PostLoader;

    void engineDecideNavigation(const std::string& url, const std::string& method, WebViewNavigationType type,
                                const WebNavigationSource& source, std::function<void(bool)> decide) override;
    void engineDidStartLoad() override;
    void engineDidCommitLoad(const std::string& url) override;
    void engineDidFinishLoad() override;
    void engineDidFailLoad(const Error& error) override;

    void pushCookies();
    // Takes the page's picture and gives it to the view's layer; empty when there is none.
    std::shared_ptr<const RGBAFrame> presentPicture();
    // Gives frame, the page's picture, to the view's layer (nothing when it is empty).
    std::shared_ptr<const RGBAFrame> presentPicture(RGBAFrame frame);
    // After a resize of a shown page, or a load that ended with a picture of another shape: takes
    // the picture again once the engine gives one of the view's shape (the engine lays the page out
    // again on its own time), trying every twentieth of a second of the run loop's clock for two
    // seconds of real time since the first try, then keeping the last picture.
    void retakePictureAfterResize(std::chrono::steady_clock::time_point since);
    [[nodiscard]] bool pictureFitsBounds(const RGBAFrame& frame) const;
    void postFinished(const std::string& body, const std::string& url);
    void postFailed(const Error& error);
    void cancelPost();

    WebViewDelegate* m_delegate = nullptr;
    Ref<WebEngine> m_engine;
    Ref<URLRequest> m_request;
    Ref<URL> m_documentURL;
    WebNavigationSource m_navigationSource;
    Ref<ScrollView> m_scrollView;
    Ref<URLConnection> m_post;
    Ref<PostLoader> m_postLoader;
    bool m_loading = false;
    bool m_showingPost = false;
    bool m_scalesPageToFit = false;
    Ref<Timer> m_pictureRetake;
};

} // namespace platform
