#pragma once
// The account set-up pages: the base of every account form (the hidden device identifier, the
// re-bootstrap after a log-in form, where the flow goes on completion or cancel), the new account's
// name form ("NewAccount"), the found account ("ExistingAccount", and "ExistingAccountMultiple"
// with a user picker), the switch-account list ("UseNewOrOldAccount") and the page that links
// social networks and sets the sharing switches ("LinkSocialNetworks"). Main thread.
//
// A log-in form or an account switch replaces the player's stored credentials only once the new
// bootstrap has succeeded: a failed bootstrap puts the earlier credentials and player back and shows
// the dead-end page, never the logged-in confirmation.

#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/services/VZEndpointTable.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZSelectUserWidget.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

#include <optional>
#include <string>

namespace vz::account
{

// The player's stored access credentials and local user, kept while a new bootstrap runs.
struct KeptLogin
{
    std::optional<std::string> token;
    std::optional<std::string> secret;
    platform::Ref<VZUser> user;

    [[nodiscard]] static KeptLogin current();
    // Puts the credentials and the player back (nothing for an empty record).
    void restore() const;
};

// "ShowMessageAndReturn" with its page title, message title and message (empty texts leave the
// part out).
[[nodiscard]] platform::Ref<platform::ViewController>
messagePage(const std::string& pageTitle, const std::string& messageTitle, const std::string& message);

// Slides a navigation bar in (from above to y = 4) or out (from y = 4 to above) over 0.5 s.
void customAnimateNavigationController(platform::NavigationController* nav, bool animateIn);

} // namespace vz::account

// The account's forms; the login pages among them are the credential login pages other areas open
// by name.
class VZAccountSetupBaseController : public VZFormControllerHelper, public VZCredentialLoginPage
{
public:
    [[nodiscard]] virtual platform::Ref<platform::ViewController> controllerToPushOnCompletion()
    {
        return {};
    }
    [[nodiscard]] virtual bool isComplete() { return true; }
    [[nodiscard]] virtual std::optional<std::string> overrideUserIdToBootstrapWith() { return std::nullopt; }

    void setCompletionDelegate(const VZDelegate& d) { mCompletionDelegate = d; }
    void setCancelDelegate(const VZDelegate& d) { mCancelDelegate = d; }
    [[nodiscard]] bool addingAdditionalCredential() const { return mAddingAdditionalCredential; }
    void setAddingAdditionalCredential(bool adding) override { mAddingAdditionalCredential = adding; }
    // Where the page returns when it is done, before the pages found on its stack.
    void setControllerToPopTo(platform::ViewController* page) override
    {
        m_controllerToPopTo = platform::Ref<platform::ViewController>(page);
    }

    // "ShowMessageAndReturn" saying who is logged in, titled "Switch Accounts", no back button.
    [[nodiscard]] static platform::Ref<platform::ViewController> getStandardLoggedInController();

    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    // Adding a credential: marks the non-device credential and moves on when complete. Otherwise a
    // new bootstrap with the device's credentials: success goes on to the completion; failure puts
    // the earlier player back and shows the dead-end page.
    void onFormSubmitted() override;
    void onBootstrapDone();
    void onBootstrapFailed();
    void pushCompletionControllerOrPopOut();
    void popOutOfAccountFlow();
    [[nodiscard]] virtual platform::ViewController* getControllerToPopTo();
    [[nodiscard]] bool isInModalController();
    virtual void cancelSetup();
    // The kit-account login page hides its intro-flow spacer; other forms have none.
    void setHideIntroFlowSpacer(bool) override {}

    static constexpr const char* kLoginFailedMessage =
        "VadoZidor was unable to log you in at this time.  Some features will be unavailable until the "
        "next time you are online.";

    platform::Ref<platform::Label> privacyDisclosure;

protected:
    VZDelegate mCancelDelegate;
    VZDelegate mCompletionDelegate;
    bool mAddingAdditionalCredential = false;

private:
    vz::account::KeptLogin m_keptLogin;
    platform::Ref<platform::ViewController> m_controllerToPopTo;
};

class VZNewAccountController : public VZFormControllerHelper
{
public:
    static constexpr const char* kBlankNameMessage = "Please enter a name for your account.";

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setHideNavigationBar(bool v) { m_hideNavigationBar = v; }
    void setAllowNavigatingBack(bool v) { m_allowNavigatingBack = v; }
    void setCloseDashboardOnCompletion(bool v) { m_closeDashboardOnCompletion = v; }
    void setCompleteDelegate(const VZDelegate& d) { mOnCompletionDelegate = d; }
    void setCancelDelegate(const VZDelegate& d) { mOnCancelDelegate = d; }
    void hideContentFrame();
    void hideIntroFlowViews();

    // Accept: an empty field takes its placeholder; the unchanged name goes straight on.
    void onSubmitName();
    void _useDefaultName();
    void _alreadyCreatedAccount();
    void continueFlow();
    void dismiss();
    void cancelled();
    void popBackToMe();

    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::nameUpdate).path; }
    std::string singularResourceName() override { return "user"; }
    std::string getHTTPMethod() override { return vz::endpoint(vz::Api::nameUpdate).method; }
    void populateViewDataMap(VZViewDataMap& map) override;
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return true; }
    void onFormSubmitted() override;
    void onPresentingErrorDialog() override;
    void textFieldDidBeginEditing(platform::TextField& field) override;

    static constexpr int kNameFieldTag = 10;

    platform::Ref<platform::View> contentView;
    platform::Ref<platform::View> dedirLogoLargeView;
    platform::Ref<platform::Label> appNameLabel;
    platform::Ref<platform::TextField> nameEntryField;
    platform::Ref<VZImageView> profileImageView;
    platform::Ref<platform::Button> acceptNameButton;
    platform::Ref<platform::Button> useDefaultNameButton;
    platform::Ref<platform::Button> alreadyHaveAccountButton;
    [[nodiscard]] platform::View* nameLoadingView() const { return m_loadingView.get(); }
    [[nodiscard]] bool areIntroFlowViewsHidden() const { return m_areIntroFlowViewsHidden; }

private:
    void removeNameLoadingView();
    void showNameLoadingView(const std::string& text);

    bool m_hasBeenDismissed = false;
    std::string m_desiredName;
    platform::Ref<platform::View> m_loadingView;
    VZDelegate mOnCompletionDelegate;
    VZDelegate mOnCancelDelegate;
    bool m_hideNavigationBar = false;
    bool m_allowNavigatingBack = false;
    bool m_closeDashboardOnCompletion = false;
    bool m_areIntroFlowViewsHidden = false;
};

class VZExistingAccountController : public VZViewController,
                                    public VZCallbackable,
                                    public VZSelectUserWidgetDelegate
{
public:
    // "ExistingAccountMultiple" gets the user picker.
    void setMultiple(bool multiple) { m_multiple = multiple; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }

    void setCompleteDelegate(const VZDelegate& d) { mOnCompletionDelegate = d; }
    void _ok();
    void _edit();
    void _thisIsntMe();
    void selectUserWidgetDidSelectUser(VZSelectUserWidget& widget, VZUser& user) override;
    void continueFlow();
    void dismiss();
    void onBootstrapFailure();
    void popBackToMe();

    platform::Ref<platform::Label> appNameLabel;
    platform::Ref<platform::Label> usernameLabel;
    platform::Ref<platform::Label> scoreLabel;
    platform::Ref<VZImageView> profileImageView;
    platform::Ref<VZSelectUserWidget> selectUserWidget;
    platform::Ref<platform::Button> editButton;
    platform::Ref<platform::Button> okButton;

private:
    bool m_multiple = false;
    bool m_hasBeenDismissed = false;
    VZDelegate mOnCompletionDelegate;
};

class VZExistingAccountMultipleController : public VZExistingAccountController
{
public:
    VZExistingAccountMultipleController() { setMultiple(true); }
};

class VZUseNewOrOldAccountController : public VZTableSequenceControllerHelper
{
public:
    VZUseNewOrOldAccountController();
    void viewDidLoad() override;
    platform::Ref<VZService> getService() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    bool usePlainTableSectionHeaders() override { return false; }
    bool allowPagination() override { return false; }
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& path) override;
    bool canReceiveCallbacksNow() override { return true; }
    void clickedUseOld();
    void _bootstrapSuccess();
    void _bootstrapFailure();
    void _popBackToRoot();

    platform::Ref<platform::Button> footerButton;

private:
    vz::account::KeptLogin m_keptLogin;
};

class VZLinkSocialNetworksController : public VZViewController, public VZCallbackable
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }

    void setCompleteDelegate(const VZDelegate& d) { mOnCompletionDelegate = d; }
    void onImportFromFacebook();
    void onImportFromTwitter();
    void onSkip();
    [[nodiscard]] static bool hasSessionSeenLinkSocialNetworksScreen();
    static void invalidateSessionSeenLinkSocialNetworksScreen();

    platform::Ref<platform::Button> mBtnConnectTwitter;
    platform::Ref<platform::Button> mBtnConnectFacebook;
    platform::Ref<platform::Switch> mShareLocationSwitch;
    platform::Ref<platform::Switch> mShareOnlineStatusSwitch;
    platform::Ref<platform::Label> mAppNameLabel;

private:
    void pushCredentialPage(const std::string& name);

    bool mShareLocationOriginalState = false;
    bool mShareOnlineStatusOriginalState = false;
    VZDelegate mOnCompletionDelegate;
};
