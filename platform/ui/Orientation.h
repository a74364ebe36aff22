#pragma once
// Interface orientations. The window stays portrait-shaped; a landscape interface is a view
// turned by a quarter turn about the window's centre with its bounds' sides swapped.

#include "platform/foundation/Geometry.h"

#include <optional>
#include <string_view>

namespace platform
{

class View;

enum class InterfaceOrientation
{
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

[[nodiscard]] bool isLandscape(InterfaceOrientation o);
// Radians the interface is turned by: 0, π, π/2 (landscape right), −π/2 (landscape left).
[[nodiscard]] float rotationAngle(InterfaceOrientation o);
// The rotation with its entries rounded to exact 0 and ±1.
[[nodiscard]] AffineTransform transformForOrientation(InterfaceOrientation o);
// A size as the interface sees it (sides swapped in landscape).
[[nodiscard]] Size orientedSize(Size portrait, InterfaceOrientation o);
// Turns view to show the interface in orientation over a window-space area (usually the window's
// bounds or application frame): centred on it, turned, bounds sides swapped in landscape.
void orientView(View& view, const Rect& area, InterfaceOrientation o);
// "portrait", "portrait-upside-down", "landscape-left", "landscape-right", or 1–4.
[[nodiscard]] std::optional<InterfaceOrientation> interfaceOrientationNamed(std::string_view name);

} // namespace platform
