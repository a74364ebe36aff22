/*
 * Holds the point operations that are not inline in the header, plus the power-of-two rounding and
 * matrix conversion. Each works only on its arguments and keeps nothing between calls.
 */
#include "engine/base/GXPointExtension.h"

#include <cfloat>

// Tests each axis separately with inclusive bounds, so the tolerance is a square around a, not a
// circle.
bool gxpFuzzyEqual(CGPoint a, CGPoint b, float var)
{
    return a.x - var <= b.x && b.x <= a.x + var && a.y - var <= b.y && b.y <= a.y + var;
}

float gxpToAngle(CGPoint v)
{
    return std::atan2(v.y, v.x);
}

float gxpLength(CGPoint v)
{
    return std::sqrt(v.y * v.y + v.x * v.x);
}

CGPoint gxpCompMult(CGPoint a, CGPoint b)
{
    return {a.x * b.x, a.y * b.y};
}

// Rotates the offset from the pivot, then adds the pivot back: (2, 0) about (1, 0) by a quarter
// turn gives (1, 1), up to rounding.
CGPoint gxpRotateByAngle(CGPoint v, CGPoint pivot, float angle)
{
    const CGPoint r = gxpSub(v, pivot);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {pivot.x + r.x * c - r.y * s, pivot.y + r.y * c + r.x * s};
}

CGPoint gxpLerp(CGPoint a, CGPoint b, float alpha)
{
    return gxpAdd(gxpMult(a, 1.f - alpha), gxpMult(b, alpha));
}

CGPoint gxpNormalize(CGPoint v)
{
    return gxpMult(v, 1.f / gxpLength(v));
}

bool gxpLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T)
{
    if (gxpFuzzyEqual(gxpSub(D, C), CGPointZero, FLT_EPSILON) ||
        gxpFuzzyEqual(gxpSub(B, A), CGPointZero, FLT_EPSILON))
        return false;
    const CGPoint u = gxpSub(D, C);
    const CGPoint w = gxpSub(B, A);
    const CGPoint p = gxpSub(A, C);
    const float uu = gxpDot(u, u);
    const float ww = gxpDot(w, w);
    const float uw = gxpDot(u, w);
    // Zero when the directions are parallel, so the division below needs this test first.
    const float den = uu * ww - uw * uw;
    if (std::fabs(den) < FLT_EPSILON)
        return false;
    const float pu = gxpDot(p, u);
    const float pw = gxpDot(p, w);
    // For A(0,0), B(2,0), C(1,-1), D(1,1): den is 16, s = 8 / 16 and t = 2 / 4, both 0.5, meeting
    // at (1, 0). Values outside 0 to 1 lie beyond the given points.
    const float s = (pu * uw - pw * uu) / den;
    const float t = (pu + uw * s) / uu;
    if (S)
        *S = s;
    if (T)
        *T = t;
    return true;
}

std::uint32_t gxNextPOT(std::uint32_t x)
{
    // Subtracting first keeps exact powers unchanged. The shifts then fill every bit below the
    // highest: 5 becomes 4, then 7, then 8.
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

// Needs room for 16 floats at m. The translation goes in the fourth column, and z passes through
// unchanged.
void CGAffineToGL(const CGAffineTransform* t, GLfloat* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.f;
    m[0] = t->a;
    m[1] = t->b;
    m[4] = t->c;
    m[5] = t->d;
    m[12] = t->tx;
    m[13] = t->ty;
    m[10] = 1.f;
    m[15] = 1.f;
}
