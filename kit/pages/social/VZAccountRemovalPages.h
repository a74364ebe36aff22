#pragma once
// Two pages the settings open: disconnecting a linked Facebook or Twitter credential, and removing
// the player's account from this device (which logs the player out). Both change the server's state
// and so are sent as POST.

#include "kit/services/VZEndpointTable.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"

#include <functional>
#include <string>

class VZRemoveCredentialController : public VZFormControllerHelper, public platform::AlertDelegate
{
public:
    // The settings row's set-up operations.
    void setupForFacebook();
    void setupForTwitter();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::credentialRemove).path; }
    std::string getHTTPMethod() override { return vz::endpoint(vz::Api::credentialRemove).method; }
    std::string singularResourceName() override { return "users"; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onFormSubmitted() override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;
    bool canReceiveCallbacksNow() override { return true; }

    // The submit button: at once with an e-mail credential, else after the warning sheet.
    void onSubmitPressed();

    [[nodiscard]] const std::string& credentialType() const { return m_credentialType; }
    [[nodiscard]] const std::string& credentialSpokenName() const { return m_credentialSpokenName; }
    [[nodiscard]] platform::ActionSheet* warningSheet() const { return m_sheet.get(); }

    platform::Ref<platform::Label> warningText, warningTextTwo, headerTitle;
    VZPointer<VZDefaultButton> submitButton;

private:
    void setUp(const std::string& type, const std::string& spoken, const std::string& title);
    std::string m_credentialType;
    std::string m_credentialSpokenName;
    std::function<void()> m_submitted;
    platform::Ref<platform::ActionSheet> m_sheet;
};

class VZRemoveDeviceFromAccountController : public VZFormControllerHelper, public platform::AlertDelegate
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::userLeavesDevice).path; }
    std::string getHTTPMethod() override { return vz::endpoint(vz::Api::userLeavesDevice).method; }
    std::string singularResourceName() override { return "users"; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onFormSubmitted() override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;
    bool canReceiveCallbacksNow() override { return true; }

    [[nodiscard]] platform::ActionSheet* warningSheet() const { return m_sheet.get(); }

    platform::Ref<platform::Label> warningText, titleLabel;
    VZPointer<VZDefaultButton> submitButton;

private:
    platform::Ref<platform::ActionSheet> m_sheet;
};
