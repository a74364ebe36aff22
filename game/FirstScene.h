#pragma once
// The host application's first scene until the game's own screens exist: a colour layer and a
// gradient layer over the whole window, the top one taking touches and logging where they land.

#include "engine/GXScene.h"

#include "platform/foundation/Object.h"

namespace host
{

[[nodiscard]] platform::Ref<GXScene> makeFirstScene();

} // namespace host
