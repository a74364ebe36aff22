#pragma once
// The game's title, a text label at the top of the host's scene: its text, font, colour and the
// box it takes (for the scene and for the tests that look for it in a screenshot).

#include "engine/base/GXTypes.h"
#include "engine/core/GXLabelTTF.h"

#include "platform/foundation/Object.h"

namespace host
{

inline constexpr const char* kTitleText = "Brinedash";
inline constexpr const char* kTitleFont = "Marker Felt";
inline constexpr float kTitleFontSize = 32;            // points
inline constexpr gxColor3B kTitleColor{150, 255, 225}; // mint, unlike anything else in the scene
inline constexpr float kTitleCentreBelowTop = 44;      // points from the window's top

// The title label placed at the top centre of a window of that size in points.
[[nodiscard]] platform::Ref<GXLabelTTF> makeTitleLabel(CGSize winSize);
// The title's box in points, y up from the bottom-left, at a content scale: the size the text
// measures in pixels at that scale, divided by it, centred where the label stands.
[[nodiscard]] CGRect titleRect(CGSize winSize, float contentScale);

} // namespace host
