#pragma once
// The Facebook account pages: logging in to the kit with Facebook or adding Facebook to the account
// ("FacebookAccountLogin"), and obtaining the right to post to the player's stream for a caller that
// waits on three callbacks ("FacebookExtendedCredential"). Each runs the social-network client's
// login dialog over the page, then tells the kit's server about the Facebook user and session
// through the account-form machinery. The login page orders its two submissions: the login (or
// credential) always goes first, the posting permission after its reply. Main thread.

#include "kit/facebook/SNDialog.h"
#include "kit/facebook/SNSession.h"
#include "kit/pages/account/VZAccountForms.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/web/WebEngine.h"

#include <cstdint>

class VZFacebookAccountController : public VZAccountSetupBaseController,
                                    public SNSessionDelegate,
                                    public SNDialogDelegate,
                                    public platform::AlertDelegate
{
public:
    ~VZFacebookAccountController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    [[nodiscard]] virtual std::string loginUrl() { return {}; }
    std::string getFormSubmissionUrl() override;
    bool shouldUseOAuth() override { return mAddingAdditionalCredential; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onAfterFormSubmitted() override;
    void onPresentingErrorDialog() override { promptToLogin(); }

    void promptToLogin();
    void logoutFromFacebook();
    void closeLoginDialog();
    virtual void displayError(const std::string& message);
    [[nodiscard]] bool getPostingPermission() const { return m_getPostingPermission; }
    void setGetPostingPermission(bool v) override { m_getPostingPermission = v; }

    // The client's calls.
    void sessionDidLogin(SNSession& session, std::uint64_t uid) override;
    void dialogDidSucceed(SNDialog& dialog) override;
    void dialogDidCancel(SNDialog& dialog) override;
    void dialogDidFailWithError(SNDialog& dialog, const platform::Error& error) override;
    bool dialogShouldOpenURLInExternalBrowser(SNDialog& dialog, const std::string& url) override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;

    [[nodiscard]] std::uint64_t fbuid() const { return m_fbuid; }
    [[nodiscard]] SNSession* fbSession() const { return m_fbSession.get(); }
    [[nodiscard]] SNDialog* loginDialog() const { return m_loginDialog.get(); }
    [[nodiscard]] SNPermissionDialog* permissionDialog() const { return m_permissionDialog.get(); }
    [[nodiscard]] const std::string& urlToLaunch() const { return m_urlToLaunch; }
    [[nodiscard]] bool updateServerPostingPermissions() const { return m_updateServerPostingPermissions; }

    platform::Ref<platform::ImageView> fbLoggedInStatusImageView;

protected:
    // What the subclass does once logged in (the login page submits its form).
    virtual void _sessionDidLogin() {}
    // The permission dialog's success: the form goes to "extended_credentials.xml".
    void submitPostingPermission();
    // The page the dialogs show their pages with (empty: the platform's engine).
    [[nodiscard]] virtual platform::Ref<platform::WebEngine> dialogWebEngine() { return {}; }

    bool m_skipLoginOnAppear = false;

private:
    std::uint64_t m_fbuid = 0;
    platform::Ref<SNSession> m_fbSession;
    std::string m_urlToLaunch;
    bool m_getPostingPermission = false;
    platform::Ref<SNLoginDialog> m_loginDialog;
    platform::Ref<SNPermissionDialog> m_permissionDialog;
    bool m_updateServerPostingPermissions = false;
};

class VZFacebookAccountLoginController : public VZFacebookAccountController
{
public:
    void viewWillAppear(bool animated) override;
    std::string loginUrl() override
    {
        return mAddingAdditionalCredential ? vz::endpoint(vz::Api::credentialAdd).path
                                           : vz::endpoint(vz::Api::logIn).path;
    }
    std::string singularResourceName() override
    {
        return mAddingAdditionalCredential ? "users_credential" : "credential";
    }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    [[nodiscard]] std::string getLoadingScreenText() const override;
    bool isComplete() override { return m_isComplete; }
    void onAfterFormSubmitted() override;
    void onFormSubmitted() override;
    void dialogDidSucceed(SNDialog& dialog) override;
    void dialogDidCancel(SNDialog& dialog) override;
    platform::Ref<platform::ViewController> controllerToPushOnCompletion() override;
    platform::ViewController* getControllerToPopTo() override;

    platform::Ref<platform::Label> findFriendsLabel;
    platform::Ref<platform::ViewController> controllerToPopTo;

protected:
    void _sessionDidLogin() override { onSubmitForm(nullptr); }

private:
    bool m_isComplete = false;
    bool m_wantToUpdatePostingPermissions = false;
    bool m_initialFormHasBeenSubmitted = false;
};

class VZFacebookExtendedCredentialController : public VZFacebookAccountController,
                                               public VZExtendedCredentialController
{
public:
    std::string singularResourceName() override { return "credential"; }
    void onFormSubmitted() override { m_onSuccess.invoke(nullptr); }
    void displayError(const std::string& message) override;
    void dialogDidCancel(SNDialog& dialog) override;
    void getExtendedCredentials(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                const VZDelegate& onCancel) override;

private:
    VZDelegate m_onSuccess, m_onFailure, m_onCancel;
};
