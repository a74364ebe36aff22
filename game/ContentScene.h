#pragma once
// Two showcase screens reached from the title menu: a fire of particles over the sea, and the
// reef tile map. Each has a "Back" item to the title screen and logs "brinedash: showing <name>".

#include "engine/core/GXScene.h"

#include "platform/foundation/Object.h"

#include <string>

namespace host
{

// Back goes to a new title screen through the named transition (see SceneTransitions.h), which
// that screen's own scene changes keep.
[[nodiscard]] platform::Ref<GXScene> makeParticleScene(const std::string& transition = {});
[[nodiscard]] platform::Ref<GXScene> makeTileMapScene(const std::string& transition = {});

} // namespace host
