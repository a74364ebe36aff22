#pragma once
// Opening a player's profile page from any page: the profile page's area installs the handler when
// it registers; until then (or for no player) nothing opens.

#include "platform/foundation/Object.h"

#include <functional>

class VZUser;

namespace vz::pages
{

using ShowProfileHandler = std::function<void(const platform::Ref<VZUser>& user)>;

void setShowProfileHandler(ShowProfileHandler handler);
void showProfileForUser(const platform::Ref<VZUser>& user);

} // namespace vz::pages
