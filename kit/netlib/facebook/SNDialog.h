#pragma once
// The network's pages in a pop-up over the application: a web view whose pages end the dialog by
// navigating to the "snclient" scheme ("snclient:cancel" cancels, anything else succeeds). Such a
// navigation is obeyed only while the page shown is on one of the network's hosts; from any other
// page it is dropped. SNLoginDialog turns the auth token of its success into a session;
// SNPermissionDialog asks for one extended permission.

#include "kit/netlib/facebook/SNRequest.h"
#include "kit/netlib/facebook/SNSession.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

#include <optional>
#include <string>

class SNDialog;

class SNDialogDelegate
{
public:
    virtual ~SNDialogDelegate() = default;
    virtual void dialogDidSucceed(SNDialog& /*dialog*/) {}
    virtual void dialogDidCancel(SNDialog& /*dialog*/) {}
    virtual void dialogDidFailWithError(SNDialog& /*dialog*/, const platform::Error& /*error*/) {}
    // NO keeps a clicked link to another page from opening anywhere.
    virtual bool dialogShouldOpenURLInExternalBrowser(SNDialog& /*dialog*/, const std::string& /*url*/)
    {
        return true;
    }
};

class SNDialog : public platform::View, public platform::WebViewDelegate
{
public:
    static constexpr const char* kDefaultTitle = "Connect to Facebook";

    // A dialog on the shared session; engine empty means the real page engine.
    explicit SNDialog(platform::Ref<SNSession> session = {}, platform::Ref<platform::WebEngine> engine = {});
    ~SNDialog() override;

    void setDelegate(SNDialogDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] SNDialogDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] const platform::Ref<SNSession>& session() const { return m_session; }
    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    [[nodiscard]] platform::WebView& webView() const { return *m_webView; }
    [[nodiscard]] bool isShowing() const { return m_showing; }
    [[nodiscard]] const std::optional<std::string>& loadingURL() const { return m_loadingURL; }

    // Loads the first page and shows the dialog (in the given view, when one is given).
    void show(platform::View* inView = nullptr);
    virtual void load() {}
    // GET or POST (multipart body) of url with the parameters; names and values fully escaped.
    void loadURL(const std::string& url, const std::string& method, const platform::Dictionary& get,
                 const platform::Dictionary& post);
    void dismissWithSuccess(bool success, bool animated);
    void dismissWithError(const platform::Error& error, bool animated);

    // The query-string form of the parameters (fully escaped), in their order.
    [[nodiscard]] static std::string queryString(const platform::Dictionary& params);

protected:
    // A "snclient" success navigation; the default closes the dialog with success.
    virtual void dialogDidSucceed(const std::string& url);
    virtual void dialogWillDisappear() {}

    // Web view delegate.
    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    platform::Ref<SNSession> m_session; // held for the dialog's life

private:
    [[nodiscard]] bool currentPageIsOnNetworkHost() const;
    void finish();

    SNDialogDelegate* m_delegate = nullptr;
    std::optional<std::string> m_loadingURL;
    platform::Ref<platform::WebView> m_webView;
    std::string m_title = kDefaultTitle;
    bool m_showing = false;
};

class SNLoginDialog : public SNDialog, public SNRequestDelegate
{
public:
    using SNDialog::SNDialog;
    ~SNLoginDialog() override;
    void load() override;
    // The token of a success URL ("auth_token=" in its query, up to the next "&").
    [[nodiscard]] static std::optional<std::string> authToken(const std::string& url);
    [[nodiscard]] SNRequest* getSessionRequest() const { return m_getSessionRequest.get(); }

protected:
    void dialogDidSucceed(const std::string& url) override;
    void dialogWillDisappear() override;
    void requestDidLoad(SNRequest& request, const platform::Value& result) override;
    void requestDidFailWithError(SNRequest& request, const platform::Error& error) override;

private:
    platform::Ref<SNRequest> m_getSessionRequest;
};

// For "offline_access" the granted permission is followed by the login page in the same dialog, so
// that the session is renewed.
class SNPermissionDialog : public SNLoginDialog
{
public:
    using SNLoginDialog::SNLoginDialog;
    ~SNPermissionDialog() override;
    void setPermission(std::string permission) { m_permission = std::move(permission); }
    [[nodiscard]] const std::string& permission() const { return m_permission; }
    void load() override;

protected:
    void dialogDidSucceed(const std::string& url) override;

private:
    std::string m_permission;
    bool m_renewing = false;
    platform::Ref<platform::Timer> m_reloadTimer;
};
