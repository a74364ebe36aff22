#pragma once
// The network's pages in a pop-up over the application: a web view whose pages end the dialog by
// navigating to the "snclient" scheme ("snclient:cancel" cancels, anything else succeeds). Such a
// navigation is obeyed only while the page shown is on one of the network's hosts; from any other
// page it is dropped. SNLoginDialog turns the auth token of its success into a session;
// SNPermissionDialog asks for one extended permission; SNStreamDialog shows the feed page.
//
// The frame: a grey rounded border, a blue title band with the icon, the title and a close button,
// the web view under it and a spinner over it while a page loads. It pops in (scaled 0.001, 1.1,
// 0.9, 1), follows the status bar's orientation, makes room for the keyboard in landscape on a
// phone, and fades out before it leaves its window. All on the main thread.

#include "kit/facebook/SNRequest.h"
#include "kit/facebook/SNSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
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
    static constexpr float kBorderWidth = 10;
    static constexpr float kTitleMarginX = 8;
    static constexpr float kTitleMarginY = 4;
    static constexpr float kPadding = 10;
    static constexpr double kTransitionDuration = 0.3;
    // Red, green, blue, alpha.
    static constexpr float kBorderGray[4] = {0.3f, 0.3f, 0.3f, 0.8f};
    static constexpr float kFacebookBlue[4] = {0.42578125f, 0.515625f, 0.703125f, 1.0f};
    static constexpr float kBorderBlue[4] = {0.23f, 0.35f, 0.6f, 1.0f};
    static constexpr float kBorderBlack[4] = {0.3f, 0.3f, 0.3f, 1.0f};

    // A dialog on the shared session; engine empty means the real page engine.
    explicit SNDialog(platform::Ref<SNSession> session = {}, platform::Ref<platform::WebEngine> engine = {});
    ~SNDialog() override;

    void setDelegate(SNDialogDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] SNDialogDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] const platform::Ref<SNSession>& session() const { return m_session; }
    [[nodiscard]] std::string title() const { return m_titleLabel->text(); }
    void setTitle(const std::string& title) { m_titleLabel->setText(title); }
    [[nodiscard]] platform::WebView& webView() const { return *m_webView; }
    [[nodiscard]] platform::Label& titleLabel() const { return *m_titleLabel; }
    [[nodiscard]] platform::ImageView& iconView() const { return *m_iconView; }
    [[nodiscard]] platform::Button& closeButton() const { return *m_closeButton; }
    [[nodiscard]] platform::ActivityIndicatorView& spinner() const { return *m_spinner; }
    // Between show and the start of the close.
    [[nodiscard]] bool isShowing() const { return m_showing; }
    [[nodiscard]] const std::optional<std::string>& loadingURL() const { return m_loadingURL; }
    // The status-bar orientation the dialog was last sized for (1–4).
    [[nodiscard]] int orientation() const { return m_orientation; }
    [[nodiscard]] bool isShowingKeyboard() const { return m_showingKeyboard; }

    // Loads the first page, lays the frame out, puts it in the key window (else the application's
    // first window) and pops it in.
    void show();
    // Closes as cancelled (the close button's action).
    void cancel() { dismissWithSuccess(false, true); }
    virtual void load() {}
    // GET or POST (multipart body) of url with the parameters; names and values fully escaped.
    void loadURL(const std::string& url, const std::string& method, const platform::Dictionary& get,
                 const platform::Dictionary& post);
    void dismissWithSuccess(bool success, bool animated);
    void dismissWithError(const platform::Error& error, bool animated);

    // The query-string form of the parameters (fully escaped), in their order.
    [[nodiscard]] static std::string queryString(const platform::Dictionary& params);
    // The rotation of the interface for a status-bar orientation (identity for another number).
    [[nodiscard]] static platform::AffineTransform transformForOrientation(int orientation);

    // Sizes and places the dialog for the status bar's orientation; with transform, also turns it.
    void sizeToFitOrientation(bool transform);
    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "SNDialog"; }

    // Notification handlers (public so that the notification centre's targets can name them).
    void deviceOrientationDidChange(const platform::Notification& notification);
    virtual void keyboardWillShow(const platform::Notification& notification);
    virtual void keyboardWillHide(const platform::Notification& notification);

protected:
    // A "snclient" success navigation; the default closes the dialog with success.
    virtual void dialogDidSucceed(const std::string& url);
    virtual void dialogWillAppear() {}
    virtual void dialogWillDisappear() {}
    // The frame's own keyboard handling (landscape on a phone makes the web view cover the band).
    void frameKeyboardWillShow();
    void frameKeyboardWillHide();

    // Web view delegate.
    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

    platform::Ref<SNSession> m_session; // held for the dialog's life

private:
    [[nodiscard]] bool currentPageIsOnNetworkHost() const;
    [[nodiscard]] bool shouldRotateToOrientation(int orientation) const;
    void updateWebOrientation();
    void addObservers();
    void removeObservers();
    void bounce(int step);
    void close(bool animated);
    void postDismissCleanup();

    SNDialogDelegate* m_delegate = nullptr;
    std::optional<std::string> m_loadingURL;
    platform::Ref<platform::WebView> m_webView;
    platform::Ref<platform::ActivityIndicatorView> m_spinner;
    platform::Ref<platform::ImageView> m_iconView;
    platform::Ref<platform::Label> m_titleLabel;
    platform::Ref<platform::Button> m_closeButton;
    int m_orientation = 1;
    bool m_showingKeyboard = false;
    // The web view grew for the keyboard and must shrink back when it hides.
    bool m_grownForKeyboard = false;
    bool m_showing = false;
    bool m_observing = false;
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

// The feed-publishing page, sent as a multipart POST with the four story texts.
class SNStreamDialog : public SNDialog
{
public:
    using SNDialog::SNDialog;
    void load() override;
    [[nodiscard]] const std::string& attachment() const { return m_attachment; }
    void setAttachment(std::string v) { m_attachment = std::move(v); }
    [[nodiscard]] const std::string& actionLinks() const { return m_actionLinks; }
    void setActionLinks(std::string v) { m_actionLinks = std::move(v); }
    [[nodiscard]] const std::string& targetId() const { return m_targetId; }
    void setTargetId(std::string v) { m_targetId = std::move(v); }
    [[nodiscard]] const std::string& userMessagePrompt() const { return m_userMessagePrompt; }
    void setUserMessagePrompt(std::string v) { m_userMessagePrompt = std::move(v); }

private:
    std::string m_attachment;
    std::string m_actionLinks;
    std::string m_targetId;
    std::string m_userMessagePrompt;
};
