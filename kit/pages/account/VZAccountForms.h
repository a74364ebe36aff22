#pragma once
// The account's credential forms and the account forms: the kit-account login ("VadoZidorAccountLogin",
// e-mail and password), securing the account ("HttpCredentialsCreate"), the choice between Facebook
// and Twitter ("SelectAccountType"), the Twitter login and extended-credential forms, the change
// e-mail / name / password and reset-password forms, and the row of one linked credential with the
// table of the three known credential types. Main thread.
//
// Passwords are typed with secure entry and never kept by the pages: their fields are emptied as
// soon as a submission has started, and no page logs a field's value.

#include "kit/pages/account/VZAccountSetup.h"
#include "kit/services/VZEndpointTable.h"
#include "kit/ui/VZFramedNavigationController.h"

#include <optional>
#include <string>
#include <vector>

// VZExtendedCredentialController, the pages that obtain a further right from the player for a caller
// that waits on three callbacks, comes with the credential pages' interfaces (VZAccountSetup.h).

namespace vz::account
{
// A form page built in code: text fields by tag (secure ones for passwords) and a submit button.
struct FieldSpec
{
    int tag;
    const char* label;
    bool secure;
};
void buildFormView(VZFormControllerHelper& page, const std::vector<FieldSpec>& fields,
                   const std::string& submitTitle);
// Empties the secure text fields of the page (after a submission has started).
void clearSecureFields(platform::View& root);
// Whether a form that carries a password may go to the server of this address: only over https
// (the kit's HTTP client verifies the certificate), or to this machine's own loopback address.
[[nodiscard]] bool mayCarryPassword(const std::string& serverUrl);
// For a password form about to be sent: when "server-url" may not carry it, nothing is sent, the
// form fails as a refused request does (its error alert) and its password fields are emptied; true
// then.
[[nodiscard]] bool refuseInsecurePasswordForm(VZFormControllerHelper& form);
} // namespace vz::account

class VZVadoZidorAccountLoginController : public VZAccountSetupBaseController
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void submitForm() override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::logIn).path; }
    bool shouldUseOAuth() override { return false; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onAfterFormSubmitted() override;
    platform::Ref<platform::ViewController> controllerToPushOnCompletion() override
    {
        return getStandardLoggedInController();
    }

    void createNewAccount();
    void usedOtherAccountType();
    void cancelSetup() override;
    void setHideIntroFlowSpacer(bool hide) override;
    void _bootstrapSucceeded();
    void _bootstrapFailed();

    static constexpr const char* kNewAccountFailedMessage =
        "There was an error creating a new account. Please verify you are online and try again.";

    platform::Ref<platform::View> contentView;
    platform::Ref<platform::ScrollView> scrollView;
    platform::Ref<platform::View> introFlowSpacer;
};

class VZHttpCredentialsCreateController : public VZAccountSetupBaseController
{
public:
    void loadView() override;
    void submitForm() override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::credentialAdd).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onAfterFormSubmitted() override;
    void onFormSubmitted() override;
    platform::Ref<platform::ViewController> controllerToPushOnCompletion() override;
};

class VZSelectAccountTypeController : public VZAccountSetupBaseController
{
public:
    void loadView() override;
    void registerActionsNow() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void _onPressedTwitter() { _pushAccountSetupControllerFor("Twitter"); }
    void _onPressedFacebook() { _pushAccountSetupControllerFor("Facebook"); }
    void _pushAccountSetupControllerFor(const std::string& network);

    platform::Ref<platform::Label> socialNetworkNotice;
    platform::Ref<platform::Label> vadoZidorNotice;
    platform::Ref<platform::Button> twitterButton;
    platform::Ref<platform::Button> facebookButton;
};

class VZTwitterAccountLoginController : public VZAccountSetupBaseController
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void submitForm() override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override;
    bool shouldUseOAuth() override { return mAddingAdditionalCredential; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    [[nodiscard]] std::string getLoadingScreenText() const override;
    void onAfterFormSubmitted() override;
    platform::Ref<platform::ViewController> controllerToPushOnCompletion() override;
    platform::ViewController* getControllerToPopTo() override;
    void setupForConnectTwitter() { setAddingAdditionalCredential(true); }

    platform::Ref<platform::Button> submitButton;
    platform::Ref<platform::View> contentView;
    platform::Ref<platform::Label> integrationInfoLabel;
    platform::Ref<platform::ViewController> controllerToPopTo;
};

class VZTwitterExtendedCredentialController : public VZFormControllerHelper,
                                              public VZExtendedCredentialController
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void submitForm() override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::extendedCredentials).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onAfterFormSubmitted() override;
    void onFormSubmitted() override;
    void onPresentingErrorDialog() override;
    void getExtendedCredentials(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                const VZDelegate& onCancel) override;
    void cancel();
    void dismiss();

private:
    VZDelegate m_onSuccess, m_onFailure, m_onCancel;
};

// The account forms (signed POSTs): each pushes "ShowMessageAndReturn" on success.
class VZChangeEmailController : public VZFormControllerHelper, public VZProfileFrame
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "http_basic_credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::emailUpdate).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override;
    void onGetEmailSuccess(platform::Ref<VZPaginatedSeries> series);
    void onGetEmailFailure();

    platform::Ref<platform::Label> currentEmailLabel;
    platform::Ref<platform::TextField> newEmailField;

private:
    std::string m_emailAttemptingToClaim;
};

class VZChangeNameController : public VZFormControllerHelper, public VZProfileFrame
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::nameUpdate).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override;

    platform::Ref<platform::Label> currentNameLabel;

private:
    std::string m_nameAttemptingToClaim;
};

// Keeps no copy of the passwords: it notes only whether the new one and its confirmation were given,
// empties the three fields once the submission has started, and takes its message from the reply.
class VZChangePasswordController : public VZFormControllerHelper, public VZProfileFrame
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void submitForm() override;
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string singularResourceName() override { return "http_basic_credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::passwordUpdate).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onBeforeFormSubmitted() override;
    void onAfterFormSubmitted() override;
    void onFormSubmitted() override;
    // The reply's "message" element when it has one, else the text for what was given.
    [[nodiscard]] static std::string successMessage(const std::string& replyBody, bool bothGiven);

    platform::Ref<platform::TextField> oldPasswordField;
    platform::Ref<platform::TextField> passwordField;
    platform::Ref<platform::TextField> passwordConfirmationField;

private:
    bool m_bothGiven = false;
};

class VZResetPasswordController : public VZFormControllerHelper, public VZProfileFrame
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::passwordReset).path; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onFormSubmitted() override;

    platform::Ref<platform::Button> resetButton;
};

// One row of the known credential types.
struct VZKnownCredential
{
    std::string credentialType;
    std::optional<std::string> buttonImage;
    std::string screenName;
    std::optional<std::string> cellText;
};

class VZUsersCredentialCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool respondsToSetOwner() const override { return true; }
    void setOwner(platform::Object* owner) override { m_owner = owner; }
    [[nodiscard]] const char* className() const override { return "VZUsersCredentialCell"; }

    [[nodiscard]] static const VZKnownCredential* getKnownCredential(const std::string& type);
    [[nodiscard]] static std::optional<std::string> getCredentialImage(const std::string& type);
    [[nodiscard]] static std::optional<std::string> getCredentialCellText(const std::string& type);
    [[nodiscard]] static std::optional<std::string> getCredentialControllerName(const std::string& type);

private:
    platform::Object* m_owner = nullptr; // the owning table page, not retained
};
