#include "kit/pages/account/VZFacebookAccount.h"

#include "kit/pages/account/VZAccountPageViews.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/facebook/VZSNDialog.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSettings.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/net/URL.h"
#include "platform/ui/Label.h"

#include <algorithm>

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace
{
using vz::account::post;

std::string setting(const std::string& key)
{
    VZSettings* settings = VZSettings::Instance();
    return settings ? settings->getSetting(key).value_or("") : std::string();
}

void showStatus(platform::ImageView* view, const char* name)
{
    if (view)
        view->setImage(VZImageLoader::loadImage(name), name);
}
} // namespace

VZFacebookAccountController::~VZFacebookAccountController()
{
    if (m_fbSession)
    {
        auto& list = m_fbSession->delegates();
        list.erase(std::remove(list.begin(), list.end(), static_cast<SNSessionDelegate*>(this)), list.end());
    }
    for (SNDialog* dialog :
         {static_cast<SNDialog*>(m_loginDialog.get()), static_cast<SNDialog*>(m_permissionDialog.get())})
        if (dialog)
            dialog->setDelegate(nullptr);
}

void VZFacebookAccountController::loadView()
{
    const Rect b = vz::ui::dashboardBounds();
    auto v = View::viewWithFrame({0, 0, b.size.width - 12, b.size.height - 12});
    v->setBackgroundColor(platform::Color::colorWithWhite(0.93f, 1));
    fbLoggedInStatusImageView = platform::make<platform::ImageView>();
    (void)fbLoggedInStatusImageView->initWithFrame({20, 20, 20, 20});
    v->addSubview(fbLoggedInStatusImageView.get());
    privacyDisclosure = platform::Label::labelWithFrame({20, 120, b.size.width - 52, 40});
    privacyDisclosure->setText("VadoZidor never posts to Facebook without asking you.");
    privacyDisclosure->setNumberOfLines(0);
    v->addSubview(privacyDisclosure.get());
    setView(v);
}

void VZFacebookAccountController::viewDidLoad()
{
    VZAccountSetupBaseController::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
}

void VZFacebookAccountController::viewWillAppear(bool animated)
{
    VZAccountSetupBaseController::viewWillAppear(animated);
    showStatus(fbLoggedInStatusImageView.get(), "VadoZidorStatusIconNotificationFailure.png");
    post(VZNSNotificationFullscreenFrameOn);
}

void VZFacebookAccountController::viewDidAppear(bool animated)
{
    VZAccountSetupBaseController::viewDidAppear(animated);
    if (!m_skipLoginOnAppear)
        promptToLogin();
}

void VZFacebookAccountController::viewWillDisappear(bool animated)
{
    VZAccountSetupBaseController::viewWillDisappear(animated);
    closeLoginDialog();
    post(VZNSNotificationFullscreenFrameOff);
}

std::string VZFacebookAccountController::getFormSubmissionUrl()
{
    return m_updateServerPostingPermissions ? vz::endpoint(vz::Api::extendedCredentials).path : loginUrl();
}

void VZFacebookAccountController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    VZAccountSetupBaseController::addHiddenParameters(writer);
    writer.io("credential_type", std::string("snclient"));
    if (m_updateServerPostingPermissions)
        writer.io("credential[has_extended_credentials]", std::string("true"));
}

void VZFacebookAccountController::onAfterFormSubmitted()
{
    m_updateServerPostingPermissions = false;
}

void VZFacebookAccountController::promptToLogin()
{
    if (m_loginDialog)
        return;
    logoutFromFacebook();
    const std::string key = setting("facebook-application-key");
    std::string callback = setting("facebook-callback-url");
    if (callback.empty())
        callback = setting("server-url");
    auto session = SNSession::sessionForApplicationWithProxy(key, callback + "snclient/get_session", this);
    m_loginDialog = platform::make<VZSNDialog>(session, dialogWebEngine());
    m_loginDialog->setDelegate(this);
    if (vz::ui::isLargeScreen())
        static_cast<VZSNDialog*>(m_loginDialog.get())->showInView(view());
    else
        m_loginDialog->show();
}

void VZFacebookAccountController::logoutFromFacebook()
{
    if (m_fbSession)
        m_fbSession->logout();
    m_fbuid = 0;
    m_fbSession = nullptr;
}

void VZFacebookAccountController::closeLoginDialog()
{
    if (!m_loginDialog)
        return;
    Ref<SNLoginDialog> dialog = std::move(m_loginDialog);
    m_loginDialog = nullptr;
    if (const auto& session = dialog->session())
    {
        auto& list = session->delegates();
        list.erase(std::remove(list.begin(), list.end(), static_cast<SNSessionDelegate*>(this)), list.end());
    }
    dialog->setDelegate(nullptr);
    dialog->dismissWithSuccess(false, true);
}

void VZFacebookAccountController::displayError(const std::string& message)
{
    m_loginDialog = nullptr;
    platform::AlertView::alertWithTitle("Facebook Error", message, nullptr, "Ok", {})->show();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void VZFacebookAccountController::sessionDidLogin(SNSession& session, std::uint64_t uid)
{
    m_fbuid = uid;
    m_fbSession = Ref<SNSession>(&session);
    showStatus(fbLoggedInStatusImageView.get(), "VadoZidorStatusIconNotificationSuccess.png");
    closeLoginDialog();
    _sessionDidLogin();
    if (m_getPostingPermission)
    {
        m_permissionDialog = platform::make<SNPermissionDialog>(m_fbSession, dialogWebEngine());
        m_permissionDialog->setDelegate(this);
        m_permissionDialog->setPermission("publish_stream");
        m_permissionDialog->show();
    }
}

void VZFacebookAccountController::submitPostingPermission()
{
    m_updateServerPostingPermissions = true;
    submitForm();
}

void VZFacebookAccountController::dialogDidSucceed(SNDialog& dialog)
{
    if (&dialog == m_loginDialog.get())
        return;
    submitPostingPermission();
}

void VZFacebookAccountController::dialogDidCancel(SNDialog&)
{
    closeLoginDialog();
}

void VZFacebookAccountController::dialogDidFailWithError(SNDialog&, const platform::Error& error)
{
    displayError(error.localizedDescription());
}

bool VZFacebookAccountController::dialogShouldOpenURLInExternalBrowser(SNDialog&, const std::string& url)
{
    m_urlToLaunch = url;
    std::string host;
    if (auto parsed = platform::URL::URLWithString(url))
        host = parsed->host();
    platform::AlertView::alertWithTitle("Open Link In Safari",
                                        "Exit " + VadoZidor::applicationDisplayName().value_or("") +
                                            " and open " + host + " in Safari?",
                                        this, "Cancel", {"Open Link"})
        ->show();
    return false;
}

void VZFacebookAccountController::clickedButtonAtIndex(platform::AlertBase&, int index)
{
    if (index == 1 && !m_urlToLaunch.empty())
        platform::Application::sharedApplication().openURL(m_urlToLaunch);
}

// --- login page ---

void VZFacebookAccountLoginController::viewWillAppear(bool animated)
{
    (void)view();
    if (!findFriendsLabel)
    {
        findFriendsLabel = platform::Label::labelWithFrame({20, 70, view()->bounds().size.width - 40, 40});
        findFriendsLabel->setText("Your Facebook friends with VadoZidor become your friends here.");
        findFriendsLabel->setNumberOfLines(0);
        view()->addSubview(findFriendsLabel.get());
    }
    if (!mAddingAdditionalCredential && privacyDisclosure)
    {
        Rect f = privacyDisclosure->frame();
        f.origin.y = findFriendsLabel->frame().origin.y;
        privacyDisclosure->setFrame(f);
        findFriendsLabel->setHidden(true);
    }
    VZFacebookAccountController::viewWillAppear(animated);
}

void VZFacebookAccountLoginController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    VZFacebookAccountController::addHiddenParameters(writer);
    writer.io("credential[fbuid]", std::to_string(static_cast<long long>(fbuid())));
    const SNSession* session = fbSession();
    writer.io("credential[session_key]", session ? session->sessionKey().value_or("") : std::string());
    if (mAddingAdditionalCredential)
        writer.io("enable_stream_integration", std::string("true"));
}

std::string VZFacebookAccountLoginController::getLoadingScreenText() const
{
    return mAddingAdditionalCredential ? "Connecting To Facebook" : "Logging In To VadoZidor";
}

void VZFacebookAccountLoginController::onAfterFormSubmitted()
{
    m_isComplete = getPostingPermission() ? updateServerPostingPermissions() : true;
    VZFacebookAccountController::onAfterFormSubmitted();
}

void VZFacebookAccountLoginController::onFormSubmitted()
{
    VZFacebookAccountController::onFormSubmitted();
    if (m_wantToUpdatePostingPermissions)
    {
        m_wantToUpdatePostingPermissions = false;
        submitPostingPermission();
    }
    m_initialFormHasBeenSubmitted = true;
}

void VZFacebookAccountLoginController::dialogDidSucceed(SNDialog& dialog)
{
    if (&dialog == permissionDialog() && !m_initialFormHasBeenSubmitted)
    {
        m_wantToUpdatePostingPermissions = true;
        return;
    }
    VZFacebookAccountController::dialogDidSucceed(dialog);
}

void VZFacebookAccountLoginController::dialogDidCancel(SNDialog& dialog)
{
    VZFacebookAccountController::dialogDidCancel(dialog);
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

Ref<ViewController> VZFacebookAccountLoginController::controllerToPushOnCompletion()
{
    VadoZidor::setLoggedInUserHasSnclientCredential(true);
    if (mAddingAdditionalCredential)
        return vz::account::messagePage(
            "Finding Friends", "Connected to Facebook",
            "Your VadoZidor account is now connected to Facebook. Any of your Facebook "
            "friends with VadoZidor will be added to your My Friends list.");
    return getStandardLoggedInController();
}

ViewController* VZFacebookAccountLoginController::getControllerToPopTo()
{
    return controllerToPopTo ? controllerToPopTo.get() : VZFacebookAccountController::getControllerToPopTo();
}

// --- extended credential ---

void VZFacebookExtendedCredentialController::displayError(const std::string& message)
{
    platform::AlertView::alertWithTitle("Facebook Error", message, nullptr, "Ok", {})->show();
    m_onFailure.invoke(nullptr);
}

void VZFacebookExtendedCredentialController::dialogDidCancel(SNDialog&)
{
    closeLoginDialog();
    m_onCancel.invoke(nullptr);
}

void VZFacebookExtendedCredentialController::getExtendedCredentials(const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure,
                                                                    const VZDelegate& onCancel)
{
    m_onSuccess = onSuccess;
    m_onFailure = onFailure;
    m_onCancel = onCancel;
    m_skipLoginOnAppear = true;
    setGetPostingPermission(true);
    promptToLogin();
}
