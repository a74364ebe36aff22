#pragma once
// Opening a game's profile page from any page: the game pages' area installs the handler when it
// registers; until then (or for no game) nothing opens.

#include "platform/foundation/Object.h"

#include <functional>
#include <string>

class VZUser;

namespace vz::pages
{

// The game's id and the player to compare the local player with (or none).
using ShowGameProfileHandler =
    std::function<void(const std::string& gameId, const platform::Ref<VZUser>& compareTo)>;

void setShowGameProfileHandler(ShowGameProfileHandler handler);
void showGameProfile(const std::string& gameId, const platform::Ref<VZUser>& compareTo);

} // namespace vz::pages
