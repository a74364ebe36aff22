#pragma once
// The host application's first scene, opened from the title menu until the game's own screens exist: a colour
// layer and a gradient layer over the whole window (the gradient takes touches and logs where they land), a
// shoal of animated sprites from the bundle's sprite sheet in one batch node, and the game's title in a text
// label at the top; a "Back" item at the bottom right leads back to the title menu.

#include "engine/core/GXScene.h"
#include "engine/menus/GXMenuItem.h"

#include "platform/foundation/Object.h"

namespace host
{

// back runs when the "Back" item is activated (by a touch, a script's tap or the Escape key).
[[nodiscard]] platform::Ref<GXScene> makeFirstScene(GXMenuItem::Block back);

} // namespace host
