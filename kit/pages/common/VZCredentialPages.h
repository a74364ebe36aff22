#pragma once
// What the social networks' credential pages offer the pages that open them by name: the login
// pages link a network account and come back to a given page; the extended-credential pages obtain
// posting rights and then report exactly one outcome.

#include "kit/kernel/VZDelegate.h"
#include "platform/ui/ViewController.h"

// "FacebookAccountLogin", "TwitterAccountLogin", "HttpCredentialsCreate" (securing the account)
// and "VadoZidorAccountLogin".
class VZCredentialLoginPage
{
public:
    virtual ~VZCredentialLoginPage() = default;
    // The account is added to the player's linked ones (rather than replacing the player).
    virtual void setAddingAdditionalCredential(bool adding) = 0;
    // The page the login returns to when it is done (not retained).
    virtual void setControllerToPopTo(platform::ViewController* page) = 0;
    // Ask for posting rights together with the login (Facebook only).
    virtual void setGetPostingPermission(bool get) {}
    // The kit login page shown from the settings leaves out the intro flow's spacer.
    virtual void setHideIntroFlowSpacer(bool hide) {}
};

// "FacebookExtendedCredential" and "TwitterExtendedCredential".
class VZExtendedCredentialController
{
public:
    virtual ~VZExtendedCredentialController() = default;
    // Calls exactly one of the three when it is done.
    virtual void getExtendedCredentials(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                        const VZDelegate& onCancel) = 0;
};
