#pragma once
// Affine transforms in float over the foundation's points, sizes and rectangles, with the platform's rules:
// a transform (a, b, c, d, tx, ty) maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty), and
// "translate/scale/rotate T" means the new step is applied before T.

#include "platform/foundation/Geometry.h"

#include <cmath>

namespace platform
{

inline constexpr Point PointZero = kPointZero;
inline constexpr Size SizeZero = kSizeZero;
inline constexpr Rect RectZero = kRectZero;

struct AffineTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeRotation(float angle)
    {
        float s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }

    [[nodiscard]] bool isIdentity() const { return *this == AffineTransform{}; }
    // this, then t.
    [[nodiscard]] AffineTransform concat(const AffineTransform& t) const
    {
        return {a * t.a + b * t.c,           a * t.b + b * t.d,           c * t.a + d * t.c,
                c * t.b + d * t.d,           tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    [[nodiscard]] AffineTransform translate(float x, float y) const { return makeTranslation(x, y).concat(*this); }
    [[nodiscard]] AffineTransform scale(float sx, float sy) const { return makeScale(sx, sy).concat(*this); }
    [[nodiscard]] AffineTransform rotate(float angle) const { return makeRotation(angle).concat(*this); }
    // The inverse, or the transform itself when it cannot be inverted (as the platform answers).
    [[nodiscard]] AffineTransform invert() const
    {
        float det = a * d - b * c;
        if (det == 0)
            return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    [[nodiscard]] Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The smallest rectangle holding the transformed corners.
    [[nodiscard]] Rect apply(const Rect& r) const
    {
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p)
        {
            x0 = std::fmin(x0, q.x), x1 = std::fmax(x1, q.x);
            y0 = std::fmin(y0, q.y), y1 = std::fmax(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace platform
