#include "kit/core/VZActionRequest.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZReachability.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

namespace
{

const char* const kUnknownError = "An unknown error has occurred. Please try again.";
const char* const kTryAgain = "Please try your request again in a few moments.";
const char* const kLoginFailed = "Unable to login to VadoZidor. Restart to try again.";

void displayErrorMessage(const std::string& message)
{
    VadoZidor::subsystems().screens->showErrorMessage(message, false);
}

void startLoad(const platform::Ref<OAuthAPIRequestLoader>& loader)
{
    // Asynchronous loads run on the kit's HTTP thread.
    oauth::setLoadThread(VadoZidor::getHttpThread());
    loader->loadSynchronously(false);
}

} // namespace

platform::Ref<VZActionRequest>
VZActionRequest::actionRequestWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                                         platform::Ref<VZNotificationData> notice,
                                         bool requiringAuthentication)
{
    auto request = platform::make<VZActionRequest>();
    if (!request->initWithLoader(loader, requestType, std::move(notice), requiringAuthentication))
        return nullptr;
    return request;
}

bool VZActionRequest::initWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                                     platform::Ref<VZNotificationData> notice, bool requiringAuthentication)
{
    if (!loader)
        return false;
    mLoader = loader;
    // The loader's failure now first visits this request on the main thread; the delegate keeps the
    // request alive as long as the loader holds it.
    const VZDelegate previous = loader->getOnFailure();
    loader->setOnFailure(VZDelegate(this, &VZActionRequest::_onFailure, previous, nullptr));
    mRequestType = requestType;
    mNoticeData = std::move(notice);
    mRequiresAuthentication = requiringAuthentication;
    return true;
}

void VZActionRequest::dispatch()
{
    if (!mLoader)
        return;
    auto provider = VZProvider::shared();
    auto* reachability = VZReachability::Instance();
    const bool reachable = reachability && reachability->isGameServerReachable();
    if (reachable && mRequiresAuthentication && !(provider && provider->isAuthenticated()))
    {
        launchLoginFlowForRequest(platform::Ref<VZActionRequest>(this));
        return;
    }
    auto loader = std::move(mLoader);
    mLoader = nullptr;
    auto screens = VadoZidor::subsystems().screens;
    if (screens->isShowingFullScreen())
        startLoad(loader);
    else if (mRequestType == 1 || mRequestType == 2)
        screens->showBackgroundNoticeForLoader(loader, mNoticeData, [loader] { startLoad(loader); });
    else if (mRequestType == 0 || mRequestType == 3)
        startLoad(loader);
    else
    {
        // An unknown type starts nothing: the loader will never finish, so the provider forgets it.
        platform::log("VZActionRequest: request type " + std::to_string(mRequestType) + " starts nothing");
        if (provider)
            provider->forgetRequest(loader.get());
    }
}

void VZActionRequest::abandonInLightOfASeriousError()
{
    auto loader = std::move(mLoader);
    mLoader = nullptr;
    if (!loader)
        return;
    if (auto provider = VZProvider::shared())
        provider->forgetRequest(loader.get());
}

void VZActionRequest::launchLoginFlowForRequest(const platform::Ref<VZActionRequest>& request)
{
    VadoZidor::launchLoginFlowAndShowDashboard(VadoZidor::subsystems().screens->isDashboardHubOpen(),
                                               request);
}

void VZActionRequest::reportLoginFlow(bool showDashboard, const platform::Ref<VZActionRequest>& request)
{
    auto screens = VadoZidor::subsystems().screens;
    if (screens->isShowingFullScreen())
        displayErrorMessage(kLoginFailed);
    else if (showDashboard || VadoZidor::shouldAutomaticallyPromptLogin() ||
             (request && request->failedNotAuthorized()))
        screens->showNotice(kLoginFailed, 2, 3, false);
    else
        VadoZidor::loginWasAborted(false);
    if (request)
        request->abandonInLightOfASeriousError();
}

void VZActionRequest::_onFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    platform::Ref<OAuthAPIRequestLoader> keep(loader);
    if (loader && !VadoZidor::isSuccessfullyBootstrapped())
        reportFailureBeforeLogIn(*loader);
    if (loader && loader->error())
        VadoZidor::connectionLostDuringSession(loader->error());
    if (loader && mRequestType != 3 && !_checkAndHandleHttpErrors(*loader) && loader->error())
    {
        const platform::Error& error = *loader->error();
        const std::string message =
            error.localizedDescription() + " (" + error.domain + " [" + std::to_string(error.code) + "])";
        auto screens = VadoZidor::subsystems().screens;
        if (screens->isDashboardHubOpen() && (error.code == -1009 || error.code == -1004))
            screens->showErrorMessageWithOfflineButton(message);
        else
            displayErrorMessage(message);
    }
    if (nextCall)
        nextCall->invokeWith(keep);
}

// Before a player is logged in every request is a step of getting there (the device's accounts,
// the set-up pages): one that fails says why in the log, as a failed log-in does, and the set-up
// page that shows the failure finds the cause kept.
void VZActionRequest::reportFailureBeforeLogIn(OAuthAPIRequestLoader& loader)
{
    auto response = loader.oauthResponse();
    const int status = response && platform::ref_cast<platform::HTTPURLResponse>(response->urlResponse())
                           ? response->statusCode()
                           : 0;
    // The reply says why the service refused (a 401's "oauth_problem": the player's token or the
    // game's key).
    const std::string body(reinterpret_cast<const char*>(loader.data().bytes()), loader.data().length());
    if (auto failure = vz::loginFailureFor(loader.error(), status, vz::serverURLSetting(), body))
        vz::reportLoginFailure(*failure);
}

bool VZActionRequest::_checkAndHandleHttpErrors(OAuthAPIRequestLoader& loader)
{
    const bool errorScreensAllowed = VadoZidor::areErrorScreensAllowed();
    auto response = loader.oauthResponse();
    if (!response || !platform::ref_cast<platform::HTTPURLResponse>(response->urlResponse()))
        return false;
    const int status = response->statusCode();
    mPreviousHttpStatusCode = status;
    const std::string body(reinterpret_cast<const char*>(loader.data().bytes()), loader.data().length());
    switch (status)
    {
    case 401:
        if (!mRequiresAuthentication)
            return false;
        // Why the service refused is in the reply ("oauth_problem=..."): the player's token, most
        // often, which the screen's message does not say.
        if (auto failure = vz::loginFailureFor(std::nullopt, status, vz::serverURLSetting(), body))
            vz::reportRequestFailure(*failure);
        displayErrorMessage(kUnknownError);
        return true;
    case 426:
        VadoZidor::displayUpgradeRequiredErrorMessage(body);
        return errorScreensAllowed;
    case 430:
        return true;
    case 450:
        VadoZidor::displayServerMaintenanceNotice(body);
        return errorScreensAllowed;
    case 403:
    case 406:
        return false;
    default:
        break;
    }
    if (status >= 400)
    {
        if (loader.error())
            return false;
        displayErrorMessage(kTryAgain);
        return true;
    }
    return false;
}
