#include "kit/facebook/SNKitLogout.h"

#include "kit/facebook/SNSession.h"

namespace vz::facebook
{

void logOutSocialNetworkSession()
{
    if (SNSession* shared = SNSession::session())
    {
        platform::Ref<SNSession> keep(shared); // a delegate may drop the last reference
        keep->logout();
        return;
    }
    // A session object with no application: its log-out of a session that is not connected clears
    // what an earlier run saved. It is the shared one only while it lives here.
    auto saved = platform::make<SNSession>(std::nullopt, std::nullopt, std::nullopt);
    saved->logout();
}

} // namespace vz::facebook
