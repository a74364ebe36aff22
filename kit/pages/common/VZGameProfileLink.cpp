/*
 * Keeps one process-wide handler for opening a game's profile; setting it again replaces the
 * former one, and an empty handler turns the link off.
 */
#include "kit/pages/common/VZGameProfileLink.h"

#include "kit/core/VZUser.h"

namespace vz::pages
{

namespace
{
ShowGameProfileHandler& handler()
{
    static ShowGameProfileHandler h;
    return h;
}
} // namespace

void setShowGameProfileHandler(ShowGameProfileHandler h)
{
    handler() = std::move(h);
}

void showGameProfile(const std::string& gameId, const platform::Ref<VZUser>& compareTo)
{
    if (!gameId.empty() && handler())
        handler()(gameId, compareTo);
}

} // namespace vz::pages
