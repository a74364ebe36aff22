/*
 * Rectangle and affine transform arithmetic. Points are row vectors, x' = a*x + c*y + tx and y' =
 * b*x + d*y + ty, and the other transform functions follow that rule. Translate, rotate and scale
 * each build a simple matrix and put it in front of the given one through CGAffineTransformConcat,
 * so the new step acts on a point first.
 */
#include "engine/GXTypes.h"

#include <algorithm>
#include <cmath>

// Half-open, so of two rectangles side by side only one contains a point on the shared edge. The
// min and max accept negative sizes: origin x 10 with width -4 covers 6 up to, but not including,
// 10.
bool CGRectContainsPoint(const CGRect& r, CGPoint p)
{
    const float x0 = std::min(r.origin.x, r.origin.x + r.size.width);
    const float x1 = std::max(r.origin.x, r.origin.x + r.size.width);
    const float y0 = std::min(r.origin.y, r.origin.y + r.size.height);
    const float y1 = std::max(r.origin.y, r.origin.y + r.size.height);
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return {a, b, c, d, tx, ty};
}

// The result applies t1 and then t2, so the order of the arguments matters.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The offset goes through t: moving by 3 under a scale of 2 adds 6 to tx.
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, float tx, float ty)
{
    return CGAffineTransformConcat(CGAffineTransform{1, 0, 0, 1, tx, ty}, t);
}

CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return CGAffineTransformConcat(CGAffineTransform{c, s, -s, c, 0, 0}, t);
}

CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, float sx, float sy)
{
    return CGAffineTransformConcat(CGAffineTransform{sx, 0, 0, sy, 0, 0}, t);
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0.f)
        return t;
    const float inv = 1.f / det;
    return {t.d * inv,
            -t.b * inv,
            -t.c * inv,
            t.a * inv,
            (t.c * t.ty - t.d * t.tx) * inv,
            (t.b * t.tx - t.a * t.ty) * inv};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// Gives the upright box around the four moved corners, as a rotation can make any of them the
// outermost. A 4 x 2 rectangle at the origin turned by 90 degrees becomes origin (-2, 0), size 2 x
// 4.
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t)
{
    const CGPoint corners[4] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y}, t),
        CGPointApplyAffineTransform({r.origin.x, r.origin.y + r.size.height}, t),
        CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y + r.size.height}, t),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}
