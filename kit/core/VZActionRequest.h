#pragma once
// Decides on the main thread how one signed request starts (login flow first, through an in-game
// notice, or silently) and, when it fails, turns the failure into the kit's error screens by HTTP
// status before the failure travels on to the caller.

#include "kit/core/VZNotificationData.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

class VZActionRequest : public platform::Object, public VZCallbackable
{
public:
    [[nodiscard]] static platform::Ref<VZActionRequest>
    actionRequestWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                            platform::Ref<VZNotificationData> notice, bool requiringAuthentication);
    [[nodiscard]] bool initWithLoader(const platform::Ref<OAuthAPIRequestLoader>& loader, int requestType,
                                      platform::Ref<VZNotificationData> notice, bool requiringAuthentication);

    // Main thread only.
    void dispatch();

    [[nodiscard]] bool requiresAuthentication() const noexcept { return mRequiresAuthentication; }
    void setRequestDoesNotExpectAuthentication() noexcept { mRequiresAuthentication = false; }
    [[nodiscard]] const platform::Ref<VZNotificationData>& notice() const noexcept { return mNoticeData; }
    [[nodiscard]] bool failedNotAuthorized() const noexcept { return mPreviousHttpStatusCode == 401; }
    [[nodiscard]] int previousHttpStatusCode() const noexcept { return mPreviousHttpStatusCode; }
    // Drops the hold on a loader that will never start, and the provider forgets it.
    void abandonInLightOfASeriousError();
    [[nodiscard]] bool holdsLoader() const noexcept { return static_cast<bool>(mLoader); }

    void _onFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);
    // True when the failure was handled (reported) here.
    bool _checkAndHandleHttpErrors(OAuthAPIRequestLoader& loader);

    bool canReceiveCallbacksNow() override { return true; }

    // The facade's login flow for a request held back for a logged-in user: it opens no screen,
    // reports the problem and abandons the request.
    static void launchLoginFlowForRequest(const platform::Ref<VZActionRequest>& request);
    // What that flow reports (the facade's launchLoginFlowAndShowDashboard): the show-dashboard flag
    // makes it a notice rather than the game's login-aborted call.
    static void reportLoginFlow(bool showDashboard, const platform::Ref<VZActionRequest>& request);

private:
    static void reportFailureBeforeLogIn(OAuthAPIRequestLoader& loader);

    platform::Ref<OAuthAPIRequestLoader> mLoader;
    int mRequestType = 0;
    platform::Ref<VZNotificationData> mNoticeData;
    int mPreviousHttpStatusCode = 0;
    bool mRequiresAuthentication = true;
};
