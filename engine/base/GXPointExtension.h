#pragma once
// Point arithmetic on the engine's point record, the affine-to-GL matrix conversion and rounding
// up to powers of two. Single precision, no state.

#include "engine/base/GXTypes.h"

#include <cmath>
#include <cstdint>

[[nodiscard]] constexpr CGPoint gxp(float x, float y)
{
    return {x, y};
}
[[nodiscard]] constexpr CGPoint gxpNeg(CGPoint v)
{
    return {-v.x, -v.y};
}
[[nodiscard]] constexpr CGPoint gxpAdd(CGPoint a, CGPoint b)
{
    return {a.x + b.x, a.y + b.y};
}
[[nodiscard]] constexpr CGPoint gxpSub(CGPoint a, CGPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
[[nodiscard]] constexpr CGPoint gxpMult(CGPoint v, float s)
{
    return {v.x * s, v.y * s};
}
[[nodiscard]] constexpr CGPoint gxpMidpoint(CGPoint a, CGPoint b)
{
    return gxpMult(gxpAdd(a, b), 0.5f);
}
[[nodiscard]] constexpr float gxpDot(CGPoint a, CGPoint b)
{
    return a.x * b.x + a.y * b.y;
}
[[nodiscard]] constexpr float gxpCross(CGPoint a, CGPoint b)
{
    return a.x * b.y - a.y * b.x;
}
[[nodiscard]] constexpr CGPoint gxpPerp(CGPoint v)
{
    return {-v.y, v.x};
}
[[nodiscard]] constexpr CGPoint gxpRPerp(CGPoint v)
{
    return {v.y, -v.x};
}
[[nodiscard]] constexpr float gxpLengthSQ(CGPoint v)
{
    return gxpDot(v, v);
}
[[nodiscard]] inline float gxpDistance(CGPoint a, CGPoint b)
{
    return std::sqrt(gxpLengthSQ(gxpSub(a, b)));
}

[[nodiscard]] bool gxpFuzzyEqual(CGPoint a, CGPoint b, float var);
[[nodiscard]] float gxpToAngle(CGPoint v);
[[nodiscard]] float gxpLength(CGPoint v);
[[nodiscard]] CGPoint gxpCompMult(CGPoint a, CGPoint b);
// Positive angles (radians) turn counter-clockwise in GL space.
[[nodiscard]] CGPoint gxpRotateByAngle(CGPoint v, CGPoint pivot, float angle);
// alpha * b + (1 - alpha) * a; alpha is not clamped.
[[nodiscard]] CGPoint gxpLerp(CGPoint a, CGPoint b, float alpha);
// v / |v|; the zero vector gives (NaN, NaN).
[[nodiscard]] CGPoint gxpNormalize(CGPoint v);
// Lines through A and B and through C and D; S and T locate the meeting point along AB and CD.
// Answers false (and leaves S and T alone) for degenerate or parallel lines.
[[nodiscard]] bool gxpLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T);

// The smallest power of two >= x (0 gives 0; above 2^31 wraps to 0).
[[nodiscard]] std::uint32_t gxNextPOT(std::uint32_t x);

// Column-major 4x4 GL matrix of an affine transform.
void CGAffineToGL(const CGAffineTransform* t, GLfloat* m);
