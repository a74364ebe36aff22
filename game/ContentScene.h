#pragma once
// Two showcase screens reached from the title menu: a fire of particles over the sea, and the
// reef tile map. Each has a "Back" item to the title screen and logs "brinedash: showing <name>".

#include "engine/GXScene.h"

#include "platform/foundation/Object.h"

namespace host
{

[[nodiscard]] platform::Ref<GXScene> makeParticleScene();
[[nodiscard]] platform::Ref<GXScene> makeTileMapScene();

} // namespace host
