#pragma once
// The title menu's "Dashboard" item: opens the social kit's dashboard over the running game (it
// logs "brinedash: menu item Dashboard"; without the kit it says the kit is not started).

#include "engine/menus/GXMenuItem.h"

namespace host
{

// Where it sits, in points from the window's centre (y up): between the Dive button and the title.
inline constexpr float kDashboardItemY = 100;

[[nodiscard]] platform::Ref<GXMenuItem> makeDashboardMenuItem();

} // namespace host
