/*
 * Maps an orientation to an angle, a matrix and a size, and orientView uses the last two to lay a
 * view over an area.
 */
#include "platform/ui/Orientation.h"

#include "platform/ui/View.h"

#include <numbers>

namespace platform
{

bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

float rotationAngle(InterfaceOrientation o)
{
    constexpr float pi = std::numbers::pi_v<float>;
    switch (o)
    {
    case InterfaceOrientation::Portrait:
        return 0;
    case InterfaceOrientation::PortraitUpsideDown:
        return pi;
    case InterfaceOrientation::LandscapeRight:
        return pi / 2;
    case InterfaceOrientation::LandscapeLeft:
        return -pi / 2;
    }
    // Reached only by a value outside the four enumerators, which counts as portrait.
    return 0;
}

AffineTransform transformForOrientation(InterfaceOrientation o)
{
    switch (o)
    {
    case InterfaceOrientation::Portrait:
        return {};
    case InterfaceOrientation::PortraitUpsideDown:
        return {-1, 0, 0, -1, 0, 0};
    case InterfaceOrientation::LandscapeRight:
        // The first four entries are cos, sin, -sin and cos of rotationAngle's result; for π/2
        // that is 0, 1, -1, 0. Computing them in floats would leave tiny non-zero values.
        return {0, 1, -1, 0, 0, 0};
    case InterfaceOrientation::LandscapeLeft:
        return {0, -1, 1, 0, 0, 0};
    }
    return {};
}

Size orientedSize(Size portrait, InterfaceOrientation o)
{
    return isLandscape(o) ? Size{portrait.height, portrait.width} : portrait;
}

void orientView(View& view, const Rect& area, InterfaceOrientation o)
{
    view.setTransform(transformForOrientation(o));
    Size s = orientedSize(area.size, o);
    // Placed by bounds and centre, which do not depend on the turn. A landscape area {0, 20, 320,
    // 460} gives bounds of 460 by 320 and centre (160, 250), so the turned view covers the area
    // exactly.
    view.setBounds({{0, 0}, s});
    view.setCenter({area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2});
}

std::optional<InterfaceOrientation> interfaceOrientationNamed(std::string_view name)
{
    // Matching is exact and case-sensitive, and the digits equal the enum's values; other text
    // gives nullopt.
    if (name == "portrait" || name == "1")
        return InterfaceOrientation::Portrait;
    if (name == "portrait-upside-down" || name == "2")
        return InterfaceOrientation::PortraitUpsideDown;
    if (name == "landscape-right" || name == "3")
        return InterfaceOrientation::LandscapeRight;
    if (name == "landscape-left" || name == "4")
        return InterfaceOrientation::LandscapeLeft;
    return std::nullopt;
}

} // namespace platform
