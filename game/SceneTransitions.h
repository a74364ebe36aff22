#pragma once
// The scene transitions by the names the host's --transition option takes.

#include "engine/base/GXTypes.h"
#include "engine/core/GXScene.h"

#include <string>
#include <vector>

namespace host
{

// "fade", "crossfade", "pageturn", … in the order --help lists them.
[[nodiscard]] const std::vector<std::string>& transitionNames();
[[nodiscard]] bool isTransitionName(const std::string& name);
// The scene wrapped in the named transition of the given length; the scene itself for an empty
// or unknown name, or when the transition cannot be made.
[[nodiscard]] platform::Ref<GXScene> withTransition(const std::string& name, gxTime duration, GXScene* scene);

// How long the host's scene changes take.
inline constexpr gxTime kSceneChangeSeconds = 1.0f;

// Replaces the running scene with scene through the named transition (none for ""), logging
// "brinedash: transition NAME" when there is one.
void changeScene(const std::string& transition, GXScene* scene);

} // namespace host
