/*
 * Stops the shared or given director while the kit's dashboard is up and sets it going again when
 * the dashboard has gone. The frame-rate counter is hidden one step earlier, before the dashboard
 * appears, and one flag carries its state over to the resume.
 */
#include "game/SampleVZDelegate.h"

#include "engine/core/GXDirector.h"
#include "platform/foundation/Log.h"

// Has to agree with the methods the class overrides: a selector answered with false here is one
// the game declares it does not handle.
bool SampleVZDelegate::respondsToSelector(Selector selector) const
{
    switch (selector)
    {
    case Selector::dashboardWillAppear:
    case Selector::dashboardDidAppear:
    case Selector::dashboardWillDisappear:
    case Selector::dashboardDidDisappear:
    case Selector::userLoggedIn:
    case Selector::showCustomVadoZidorApprovalScreen:
        return true;
    case Selector::offlineUserLoggedIn:
    case Selector::userLoggedOut:
    case Selector::privateIgnoreSocialNetworks:
    case Selector::userAttemptingToLogin:
    case Selector::userLoggedInToGameCenter:
    // The kit logs a damaged store itself; the game has nothing of its own to do.
    case Selector::offlineStoreWasReset:
        return false;
    }
    return false;
}

GXDirector* SampleVZDelegate::director() const
{
    return m_director ? m_director : GXDirector::sharedDirector();
}

void SampleVZDelegate::dashboardWillAppear()
{
    if (director()->displayFPS())
    {
        // Set only when the counter was on, so a player who never had it does not get it
        // afterwards.
        m_fpsWasShown = true;
        director()->setDisplayFPS(false);
    }
}

void SampleVZDelegate::dashboardDidAppear()
{
    platform::log("brinedash: the game pauses under the kit's dashboard");
    director()->pause();
    director()->stopAnimation();
}

void SampleVZDelegate::dashboardDidDisappear()
{
    platform::log("brinedash: the game resumes");
    if (m_fpsWasShown)
        director()->setDisplayFPS(true);
    // Cleared for the next dashboard, which may open with the counter off.
    m_fpsWasShown = false;
    director()->resume();
    director()->startAnimation();
}

void SampleVZDelegate::userLoggedIn(const std::string& userId)
{
    platform::logf("brinedash: the kit logged in player %s", userId.c_str());
}
