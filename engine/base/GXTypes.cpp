/*
 * Tests a point against a rectangle whose size may be negative: width -10 at x 10 covers 0 up to,
 * not including, 10.
 */
#include "engine/base/GXTypes.h"

#include <algorithm>

bool CGRectContainsPoint(const CGRect& r, CGPoint p)
{
    const float x0 = std::min(r.origin.x, r.origin.x + r.size.width);
    const float x1 = std::max(r.origin.x, r.origin.x + r.size.width);
    const float y0 = std::min(r.origin.y, r.origin.y + r.size.height);
    const float y1 = std::max(r.origin.y, r.origin.y + r.size.height);
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}
