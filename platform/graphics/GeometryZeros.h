#pragma once
// The foundation's points, sizes, rectangles and affine transforms, with the zero records under the
// names the graphics code uses.

#include "platform/foundation/Geometry.h"

namespace platform
{

inline constexpr Point PointZero = kPointZero;
inline constexpr Size SizeZero = kSizeZero;
inline constexpr Rect RectZero = kRectZero;

} // namespace platform
