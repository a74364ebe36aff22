#pragma once
// The kit's log-out as the social-network client takes part in it.

namespace vz::facebook
{

// Logs the shared session out; without one, forgets the session saved by an earlier run (its key
// and secret in the keychain, its user in the defaults) and the network's cookies, so that nothing
// of it comes back at the next start.
void logOutSocialNetworkSession();

} // namespace vz::facebook
