#include "platform/web/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/ImageView.h"
#include "platform/web/WebKitEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform
{

// Collects the reply of a POST and hands it to the view (which it does not retain: the view
// cancels the load when it goes).
class WebView::PostLoader : public Object, public URLConnectionDelegate
{
public:
    explicit PostLoader(WebView* view) : m_view(view) {}
    void detach() { m_view = nullptr; }

    void didReceiveResponse(URLConnection&, const Ref<URLResponse>& response) override
    {
        m_body.clear();
        if (response && response->URL())
            m_url = response->URL()->absoluteString();
    }
    void didReceiveData(URLConnection&, const Data& data) override { m_body += data.toString(); }
    void didFinishLoading(URLConnection&) override
    {
        if (m_view)
            m_view->postFinished(m_body, m_url);
    }
    void didFailWithError(URLConnection&, const Error& error) override
    {
        if (m_view)
            m_view->postFailed(error);
    }
    void setURL(std::string url) { m_url = std::move(url); }

private:
    WebView* m_view;
    std::string m_body;
    std::string m_url;
};

Ref<WebView> WebView::webViewWithFrame(Rect frame, Ref<WebEngine> engine)
{
    auto view = make<WebView>();
    view->m_engine = engine ? std::move(engine) : Ref<WebEngine>(WebKitEngine::create());
    view->m_engine->setClient(view.get());
    view->initWithFrame(frame);
    return view;
}

WebView::~WebView()
{
    if (m_pictureRetake)
        m_pictureRetake->invalidate();
    cancelPost();
    if (m_engine)
        m_engine->setClient(nullptr);
}

bool WebView::initWithFrame(Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    const Size size = frame.size;
    m_scrollView = ScrollView::scrollViewWithFrame({{0, 0}, size});
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_scrollView->setContentSize(size);
    m_scrollView->setUserInteractionEnabled(false);
    constexpr float kEdge = 10;
    for (const auto& [edge, mask] :
         {std::pair{Rect{{0, 0}, {size.width, kEdge}}, AutoresizingFlexibleBottomMargin},
          std::pair{Rect{{0, size.height - kEdge}, {size.width, kEdge}}, AutoresizingFlexibleTopMargin}})
    {
        auto decoration = make<ImageView>();
        (void)decoration->initWithFrame(edge);
        decoration->setAutoresizingMask(AutoresizingFlexibleWidth | mask);
        // Edge shadows show only while a page is pulled past its end, which this view never does.
        decoration->setHidden(true);
        m_scrollView->addSubview(decoration.get());
    }
    insertSubview(m_scrollView.get(), 0);
    return true;
}

void WebView::setFrame(Rect frame)
{
    const Size before = bounds().size;
    View::setFrame(frame);
    if (!m_engine)
        return;
    m_engine->setSize(std::max(1, int(std::lround(frame.size.width))),
                      std::max(1, int(std::lround(frame.size.height))));
    // A page already shown keeps the picture of its old size until it is taken again: a picture
    // laid out for another size would be drawn squeezed into the new frame. A load under way takes
    // its picture when it ends.
    if (frame.size != before && glLayer() && !m_loading)
        retakePictureAfterResize(std::chrono::steady_clock::now());
}

bool WebView::pictureFitsBounds(const RGBAFrame& frame) const
{
    // The same shape as the view, at whatever scale the engine draws.
    const Size size = bounds().size;
    return !frame.empty() && std::abs(frame.width * size.height - frame.height * size.width) <=
                                 std::max(size.width, size.height);
}

void WebView::retakePictureAfterResize(std::chrono::steady_clock::time_point since)
{
    if (m_pictureRetake)
        m_pictureRetake->invalidate();
    m_pictureRetake =
        Timer::scheduledTimer(0.05, false,
                              [this, since](Timer&)
                              {
                                  m_pictureRetake = {};
                                  if (m_loading)
                                      return;
                                  RGBAFrame frame = m_engine->snapshot();
                                  // The engine's layout takes real time, whatever the
                                  // run loop's clock says.
                                  const bool timeLeft =
                                      std::chrono::steady_clock::now() - since < std::chrono::seconds(2);
                                  if (pictureFitsBounds(frame) || !timeLeft)
                                      presentPicture(std::move(frame));
                                  else
                                      retakePictureAfterResize(since);
                              });
}

void WebView::pushCookies()
{
    m_engine->setCookies(HTTPCookieStorage::sharedHTTPCookieStorage().cookies());
}

void WebView::loadRequest(const Ref<URLRequest>& request)
{
    if (!request || !request->URL())
        return;
    const bool hasBody = !request->HTTPBody().empty() || request->HTTPMethod() == "POST";
    if (!hasBody)
    {
        cancelPost();
        pushCookies();
        m_engine->loadURL(request->URL()->absoluteString());
        return;
    }
    // The engine cannot send a body: the platform's connection sends it (with the store's
    // cookies) and the reply becomes the page.
    if (m_delegate && !m_delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other))
        return;
    cancelPost();
    m_engine->stopLoading();
    m_request = request;
    m_postLoader = make<PostLoader>(this);
    m_postLoader->setURL(request->URL()->absoluteString());
    m_post = URLConnection::connectionWithRequest(request, m_postLoader.get());
    m_loading = true;
    if (m_delegate)
        m_delegate->webViewDidStartLoad(*this);
}

void WebView::postFinished(const std::string& body, const std::string& url)
{
    m_post = {};
    m_postLoader = {};
    pushCookies();
    m_showingPost = true;
    m_engine->loadAlternateHTML(body, url, url);
}

void WebView::postFailed(const Error& error)
{
    m_post = {};
    m_postLoader = {};
    m_loading = false;
    if (m_delegate)
        m_delegate->didFailLoadWithError(*this, error);
}

void WebView::cancelPost()
{
    if (m_postLoader)
        m_postLoader->detach();
    if (m_post)
        m_post->cancel();
    m_post = {};
    m_postLoader = {};
}

void WebView::loadHTMLString(const std::string& html, const Ref<URL>& baseURL)
{
    cancelPost();
    pushCookies();
    m_engine->loadHTML(html, baseURL ? baseURL->absoluteString() : std::string("about:blank"));
}

void WebView::reload()
{
    pushCookies();
    m_engine->reload();
}

void WebView::stopLoading()
{
    const bool posting = bool(m_post);
    cancelPost();
    m_engine->stopLoading();
    if (posting)
        m_loading = false;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    return m_engine->evaluateScript(script);
}

std::shared_ptr<const RGBAFrame> WebView::presentPicture()
{
    return presentPicture(m_engine->snapshot());
}

std::shared_ptr<const RGBAFrame> WebView::presentPicture(RGBAFrame frame)
{
    if (frame.empty())
        return {};
    if (!glLayer())
        setGLLayer(GLLayer::layer());
    glLayer()->setBounds({{0, 0}, {float(frame.width), float(frame.height)}});
    auto shown = std::make_shared<const RGBAFrame>(std::move(frame));
    glLayer()->present(shown);
    return shown;
}

RGBAFrame WebView::picture()
{
    auto shown = presentPicture();
    return shown ? *shown : RGBAFrame{};
}

void WebView::engineDecideNavigation(const std::string& url, const std::string& method,
                                     WebViewNavigationType type, const WebNavigationSource& source,
                                     std::function<void(bool)> decide)
{
    auto request = URLRequest::requestWithURL(URL::URLWithString(url));
    if (!request->URL())
    {
        // Text the URL parser refuses is no navigation the delegate could judge.
        decide(false);
        return;
    }
    request->setHTTPMethod(method.empty() ? std::string("GET") : method);
    m_navigationSource = source;
    const bool go = !m_delegate || m_delegate->shouldStartLoadWithRequest(*this, request, type);
    m_navigationSource = WebNavigationSource{};
    if (go)
        m_request = request;
    decide(go);
}

void WebView::engineDidStartLoad()
{
    m_loading = true;
    if (m_showingPost)
    {
        // The reply of a POST being shown: its start was reported when the POST went out.
        m_showingPost = false;
        return;
    }
    if (m_delegate)
        m_delegate->webViewDidStartLoad(*this);
}

void WebView::engineDidCommitLoad(const std::string& url)
{
    m_documentURL = URL::URLWithString(url);
}

void WebView::engineDidFinishLoad()
{
    m_loading = false;
    m_showingPost = false;
    // The cookies and the picture are asked for together: the engine answers both in one wait.
    WebEngine::FinishedPage page = m_engine->cookiesAndSnapshot();
    auto& store = HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : page.cookies)
        store.setCookie(cookie);
    // A view resized while the page loaded may get a picture still laid out at its old size.
    if (!pictureFitsBounds(page.picture))
        retakePictureAfterResize(std::chrono::steady_clock::now());
    presentPicture(std::move(page.picture));
    if (m_delegate)
        m_delegate->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const Error& error)
{
    m_loading = false;
    m_showingPost = false;
    if (m_delegate)
        m_delegate->didFailLoadWithError(*this, error);
}

} // namespace platform
