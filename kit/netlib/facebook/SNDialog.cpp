#include "kit/netlib/facebook/SNDialog.h"

#include "platform/foundation/Application.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URL.h"

#include <algorithm>
#include <cctype>

using platform::Ref;

namespace
{
void append(platform::Data& data, std::string_view text)
{
    data.append(text.data(), text.size());
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

SNDialog::SNDialog(Ref<SNSession> session, Ref<platform::WebEngine> engine)
    : m_session(session ? session : Ref<SNSession>(SNSession::session()))
{
    View::initWithFrame({{0, 0}, {320, 480}});
    m_webView = platform::WebView::webViewWithFrame({{10, 40}, {300, 430}}, std::move(engine));
    m_webView->setDelegate(this);
    addSubview(m_webView.get());
}

SNDialog::~SNDialog()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

std::string SNDialog::queryString(const platform::Dictionary& params)
{
    std::string text;
    for (const auto& [name, value] : params)
    {
        if (!text.empty())
            text += "&";
        text += platform::url::percentEncode(name) + "=" + platform::url::percentEncode(value.stringValue());
    }
    return text;
}

void SNDialog::show(platform::View* inView)
{
    load();
    if (inView && superview() != inView)
        inView->addSubview(this);
    m_showing = true;
}

void SNDialog::loadURL(const std::string& url, const std::string& method, const platform::Dictionary& get,
                       const platform::Dictionary& post)
{
    const SNEndpoints& ends = SNSession::endpoints();
    if (!ends.networkDomains.empty())
    {
        platform::Dictionary props{{"Name", "test_cookie"},
                                   {"Value", "1"},
                                   {"Path", "/"},
                                   {"Domain", "." + ends.networkDomains.front()}};
        if (auto cookie = platform::HTTPCookie::cookieWithProperties(props))
            platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(cookie);
    }
    std::string full = get.empty() ? url : url + "?" + queryString(get);
    m_loadingURL = full;
    auto request = platform::URLRequest::requestWithURL(platform::URL::URLWithString(full));
    if (!request || !request->URL())
        return dismissWithError(platform::net::urlError(platform::kURLErrorBadURL, nullptr), false);
    request->setHTTPMethod(method);
    if (lower(method) == "post")
    {
        const std::string boundary = SNRequest::kStringBoundary;
        request->setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
        if (!post.empty())
        {
            platform::Data body;
            append(body, "--" + boundary + "\r\n");
            for (const auto& [name, value] : post)
            {
                append(body, "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
                append(body, value.stringValue());
                append(body, "\r\n--" + boundary + "\r\n");
            }
            request->setHTTPBody(std::move(body));
        }
    }
    m_webView->loadRequest(request);
}

bool SNDialog::currentPageIsOnNetworkHost() const
{
    const Ref<platform::URLRequest>& page = m_webView->request();
    if (!page || !page->URL())
        return false;
    const std::string host = lower(page->URL()->host());
    for (const std::string& domain : SNSession::endpoints().networkDomains)
        if (platform::net::domainMatches(host, lower(domain)))
            return true;
    return false;
}

bool SNDialog::shouldStartLoadWithRequest(platform::WebView&, const Ref<platform::URLRequest>& request,
                                          platform::WebViewNavigationType type)
{
    if (!request || !request->URL())
        return false;
    const Ref<platform::URL>& url = request->URL();
    const std::string text = url->absoluteString();
    if (lower(url->scheme()) == "snclient")
    {
        // A page from elsewhere (a link followed off the network) cannot end the dialog.
        if (!currentPageIsOnNetworkHost())
            return false;
        const std::string rest = text.substr(text.find(':') + 1);
        if (rest.rfind("cancel", 0) == 0)
            dismissWithSuccess(false, true);
        else
            dialogDidSucceed(text);
        return false;
    }
    if ((m_loadingURL && text == *m_loadingURL) || type != platform::WebViewNavigationType::LinkClicked)
        return true;
    if (m_delegate && !m_delegate->dialogShouldOpenURLInExternalBrowser(*this, text))
        return false;
    platform::Application::sharedApplication().openURL(text);
    return false;
}

void SNDialog::webViewDidFinishLoad(platform::WebView& webView)
{
    m_title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    (void)webView.stringByEvaluatingJavaScriptFromString("document.body.removeAttribute('orientation');");
}

void SNDialog::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    if (error.domain == "WebKitErrorDomain" && error.code == 102)
        return;
    dismissWithError(error, true);
}

void SNDialog::dialogDidSucceed(const std::string&)
{
    dismissWithSuccess(true, true);
}

void SNDialog::dismissWithSuccess(bool success, bool)
{
    if (!m_showing)
        return;
    Ref<SNDialog> keep(this);
    if (m_delegate)
    {
        if (success)
            m_delegate->dialogDidSucceed(*this);
        else
            m_delegate->dialogDidCancel(*this);
    }
    finish();
}

void SNDialog::dismissWithError(const platform::Error& error, bool)
{
    if (!m_showing)
        return;
    Ref<SNDialog> keep(this);
    if (m_delegate)
        m_delegate->dialogDidFailWithError(*this, error);
    finish();
}

void SNDialog::finish()
{
    dialogWillDisappear();
    m_loadingURL.reset();
    m_showing = false;
    m_webView->stopLoading();
    removeFromSuperview();
}

SNLoginDialog::~SNLoginDialog()
{
    if (m_getSessionRequest)
    {
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
    }
}

void SNLoginDialog::load()
{
    platform::Dictionary get;
    get.set("snclient", "1");
    get.set("connect_display", "touch");
    get.set("api_key", m_session ? m_session->apiKey() : std::string());
    get.set("next", "snclient://success");
    loadURL(SNSession::endpoints().webBase + "/login.php", "GET", get, {});
}

std::optional<std::string> SNLoginDialog::authToken(const std::string& url)
{
    const auto q = url.find('?');
    if (q == std::string::npos)
        return std::nullopt;
    const std::string query = url.substr(q + 1);
    const auto at = query.find("auth_token=");
    if (at == std::string::npos)
        return std::nullopt;
    const auto start = at + std::string("auth_token=").size();
    const auto end = query.find('&', start);
    return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SNLoginDialog::dialogDidSucceed(const std::string& url)
{
    std::optional<std::string> token = authToken(url);
    if (!token || !m_session)
        return;
    if (m_getSessionRequest)
    {
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
    }
    platform::Dictionary params;
    params.set("auth_token", platform::url::percentDecode(*token));
    if (!m_session->apiSecret())
        params.set("generate_session_secret", "1");
    m_getSessionRequest = SNRequest::requestWithSession(m_session.get(), this);
    if (m_session->getSessionProxy())
        m_getSessionRequest->post(*m_session->getSessionProxy(), params);
    else
        m_getSessionRequest->call("facebook.auth.getSession", params);
}

void SNLoginDialog::requestDidLoad(SNRequest&, const platform::Value& result)
{
    Ref<SNLoginDialog> keep(this);
    m_getSessionRequest = Ref<SNRequest>();
    const auto uid = static_cast<std::uint64_t>(result["uid"].integerValue());
    const platform::Value& key = result["session_key"];
    const platform::Value& secret = result["secret"];
    const float expires = result["expires"].floatValue();
    m_session->begin(uid, key.isString() ? std::optional<std::string>(key.string()) : std::nullopt,
                     secret.isString() ? std::optional<std::string>(secret.string()) : std::nullopt,
                     expires != 0.0f ? std::optional<double>(double{expires}) : std::nullopt);
    m_session->resume();
    dismissWithSuccess(true, true);
}

void SNLoginDialog::requestDidFailWithError(SNRequest&, const platform::Error& error)
{
    Ref<SNLoginDialog> keep(this);
    m_getSessionRequest = Ref<SNRequest>();
    dismissWithError(error, true);
}

void SNLoginDialog::dialogWillDisappear()
{
    (void)webView().stringByEvaluatingJavaScriptFromString("email.blur();");
    if (m_getSessionRequest)
    {
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
        m_getSessionRequest = Ref<SNRequest>();
    }
    if (m_session && !m_session->isConnected())
        m_session->cancelLogin();
}

SNPermissionDialog::~SNPermissionDialog()
{
    if (m_reloadTimer)
        m_reloadTimer->invalidate();
}

void SNPermissionDialog::dialogDidSucceed(const std::string& url)
{
    if (m_renewing)
        return SNLoginDialog::dialogDidSucceed(url);
    if (m_permission == "offline_access" && url == "snclient:success")
    {
        // The timer is invalidated in the destructor, so the raw pointer never outlives the dialog.
        m_reloadTimer = platform::Timer::scheduledTimer(0.01, false,
                                                        [this](platform::Timer&)
                                                        {
                                                            m_reloadTimer = Ref<platform::Timer>();
                                                            m_renewing = true;
                                                            SNLoginDialog::load();
                                                        });
        return;
    }
    dismissWithSuccess(true, true);
}

void SNPermissionDialog::load()
{
    m_renewing = false;
    platform::Dictionary get;
    get.set("display", "touch");
    get.set("api_key", m_session ? m_session->apiKey() : std::string());
    get.set("session_key", m_session && m_session->sessionKey() ? *m_session->sessionKey() : std::string());
    get.set("ext_perm", m_permission);
    get.set("next", "snclient:success");
    get.set("cancel", "snclient:cancel");
    loadURL(SNSession::endpoints().webBase + "/connect/prompt_permission.php", "GET", get, {});
}
