/*
 * Makes the account pages, their table cells and the approval controllers available by class name
 * through the shared class registry. The credential forms among them also publish one settable
 * key, the adding flag, on the class record that define returns. Once the classes are known, the
 * last step installs the account flow.
 */
#include "kit/pages/account/VZAccountPages.h"

#include "kit/kernel/VZClass.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/pages/account/VZAccountForms.h"
#include "kit/pages/account/VZAccountSetup.h"
#include "kit/pages/account/VZFacebookAccount.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/pages/account/VZUserCells.h"
#include "kit/pages/account/VZWebApprovalController.h"

namespace
{

// The credential login pages that other pages open by name take the adding flag as a key.
void declareCredentialLoginKeys(VZClass* page)
{
    // The setter belongs to VZAccountSetupBaseController, so only classes derived from it may be
    // passed here. With the flag true, the base's onFormSubmitted treats a success as one more
    // credential for the present login instead of a change of login.
    page->addProperty("addingAdditionalCredential",
                      &VZAccountSetupBaseController::setAddingAdditionalCredential);
}

} // namespace

namespace vz::pages
{

// Must run before a page is looked up under one of these names. A name is a plain string beside
// the class it stands for, so renaming a class does not change its key and the two have to be kept
// in step by hand.
void registerAccountPages()
{
    auto& registry = vz::ClassRegistry::shared();
    registry.define<VZUserCell>("VZUserCell");
    registry.define<VZSelectableUserCell>("VZSelectableUserCell");
    registry.define<VZUserDedirApprovalController>("VZUserDedirApprovalController");
    registry.define<VZDoBootstrapController>("VZDoBootstrapController");
    registry.define<VZGameCenterIntegrationController>("VZGameCenterIntegrationController");
    registry.define<VZNewAccountController>("VZNewAccountController");
    registry.define<VZExistingAccountController>("VZExistingAccountController");
    // The several-users page is the same class with its user picker.
    registry.define<VZExistingAccountMultipleController>("VZExistingAccountMultipleController");
    registry.define<VZUseNewOrOldAccountController>("VZUseNewOrOldAccountController");
    registry.define<VZLinkSocialNetworksController>("VZLinkSocialNetworksController");
    // The record returned by define goes straight into the helper, so the key is attached to this
    // class as it is registered.
    declareCredentialLoginKeys(
        registry.define<VZVadoZidorAccountLoginController>("VZVadoZidorAccountLoginController"));
    declareCredentialLoginKeys(
        registry.define<VZHttpCredentialsCreateController>("VZHttpCredentialsCreateController"));
    registry.define<VZSelectAccountTypeController>("VZSelectAccountTypeController");
    declareCredentialLoginKeys(
        registry.define<VZTwitterAccountLoginController>("VZTwitterAccountLoginController"));
    registry.define<VZTwitterExtendedCredentialController>("VZTwitterExtendedCredentialController");
    registry.define<VZChangeEmailController>("VZChangeEmailController");
    registry.define<VZChangeNameController>("VZChangeNameController");
    registry.define<VZChangePasswordController>("VZChangePasswordController");
    registry.define<VZResetPasswordController>("VZResetPasswordController");
    registry.define<VZUsersCredentialCell>("VZUsersCredentialCell");
    declareCredentialLoginKeys(
        registry.define<VZFacebookAccountLoginController>("VZFacebookAccountLoginController"));
    registry.define<VZFacebookExtendedCredentialController>("VZFacebookExtendedCredentialController");
    registry.define<VZWebApprovalController>("VZWebApprovalController");
    registry.define<VZEnableVadoZidorInDashboardController>("VZEnableVadoZidorInDashboardController");
    // Kept last, so the classes above are already registered when the flow is installed.
    vz::account::installAccountFlow();
}

} // namespace vz::pages
