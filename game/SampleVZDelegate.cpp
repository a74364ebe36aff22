#include "game/SampleVZDelegate.h"

#include "engine/GXDirector.h"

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
        return false;
    }
    return false;
}

GXDirector* SampleVZDelegate::director() const
{
    return m_director ? m_director : GXDirector::sharedDirector();
}

void SampleVZDelegate::dashboardDidAppear()
{
    director()->pause();
    director()->stopAnimation();
}

void SampleVZDelegate::dashboardDidDisappear()
{
    director()->resume();
    director()->startAnimation();
}
