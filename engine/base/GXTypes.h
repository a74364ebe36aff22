#pragma once
// The engine's value records: colours, blend functions, grid sizes, the packed vertex and quad
// records handed to GL as interleaved client arrays (their byte layout is fixed), the frame time
// type, and the geometry records (the platform's points, sizes, rectangles and affine transforms).

#include <cstdint>

#include "platform/foundation/Geometry.h"

#include "platform/gl/GL.h"

// Time step of a frame, in seconds.
using gxTime = float;

// The names the engine's code uses for the geometry records.
using CGPoint = platform::Point;
using CGSize = platform::Size;
using CGRect = platform::Rect;
using CGAffineTransform = platform::AffineTransform;

inline constexpr CGPoint CGPointZero = platform::kPointZero;
inline constexpr CGSize CGSizeZero = platform::kSizeZero;
inline constexpr CGRect CGRectZero = platform::kRectZero;
inline constexpr CGAffineTransform CGAffineTransformIdentity = CGAffineTransform::identity();

[[nodiscard]] constexpr CGPoint CGPointMake(float x, float y)
{
    return platform::makePoint(x, y);
}
[[nodiscard]] constexpr CGSize CGSizeMake(float w, float h)
{
    return platform::makeSize(w, h);
}
[[nodiscard]] constexpr CGRect CGRectMake(float x, float y, float w, float h)
{
    return platform::makeRect(x, y, w, h);
}
[[nodiscard]] constexpr bool CGPointEqualToPoint(CGPoint a, CGPoint b)
{
    return platform::pointEqualToPoint(a, b);
}
[[nodiscard]] constexpr bool CGSizeEqualToSize(CGSize a, CGSize b)
{
    return platform::sizeEqualToSize(a, b);
}
// Exact member equality (unlike platform::rectEqualToRect, which compares standardized rectangles).
[[nodiscard]] constexpr bool CGRectEqualToRect(const CGRect& a, const CGRect& b)
{
    return a == b;
}
// Half-open on the rectangle's edges as given (origin and origin + size, either order).
[[nodiscard]] bool CGRectContainsPoint(const CGRect& r, CGPoint p);

// Affine transform arithmetic: the foundation's transform; each modifier applies its change before
// the given transform (in node space).
[[nodiscard]] constexpr CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx,
                                                                float ty)
{
    return {a, b, c, d, tx, ty};
}
[[nodiscard]] inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, float tx,
                                                                  float ty)
{
    return t.translate(tx, ty);
}
[[nodiscard]] inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, float radians)
{
    return t.rotate(radians);
}
[[nodiscard]] inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, float sx, float sy)
{
    return t.scale(sx, sy);
}
// t1 followed by t2.
[[nodiscard]] inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1,
                                                               const CGAffineTransform& t2)
{
    return t1.concat(t2);
}
// A non-invertible transform is returned unchanged.
[[nodiscard]] inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    return t.invert();
}
[[nodiscard]] inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t)
{
    return t.apply(p);
}
// The axis-aligned box of the transformed rectangle.
[[nodiscard]] inline CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t)
{
    return t.apply(r);
}

struct gxColor3B
{
    GLubyte r, g, b;
    friend bool operator==(const gxColor3B&, const gxColor3B&) = default;
};
[[nodiscard]] constexpr gxColor3B gxc3(GLubyte r, GLubyte g, GLubyte b)
{
    return {r, g, b};
}

namespace gx
{
// Each channel times opacity / 255 (whole numbers, rounded down): the colour drawn with a texture whose
// alpha is premultiplied.
[[nodiscard]] constexpr gxColor3B colorTimesOpacity(gxColor3B c, GLubyte opacity)
{
    return {static_cast<GLubyte>(c.r * opacity / 255), static_cast<GLubyte>(c.g * opacity / 255),
            static_cast<GLubyte>(c.b * opacity / 255)};
}
} // namespace gx

struct gxColor4B
{
    GLubyte r, g, b, a;
    friend bool operator==(const gxColor4B&, const gxColor4B&) = default;
};
[[nodiscard]] constexpr gxColor4B gxc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    return {r, g, b, a};
}

struct gxColor4F
{
    GLfloat r, g, b, a;
    friend bool operator==(const gxColor4F&, const gxColor4F&) = default;
};

inline constexpr gxColor3B gxWHITE{255, 255, 255};
inline constexpr gxColor3B gxYELLOW{255, 255, 0};
inline constexpr gxColor3B gxBLUE{0, 0, 255};
inline constexpr gxColor3B gxGREEN{0, 255, 0};
inline constexpr gxColor3B gxRED{255, 0, 0};
inline constexpr gxColor3B gxMAGENTA{255, 0, 255};
inline constexpr gxColor3B gxBLACK{0, 0, 0};
inline constexpr gxColor3B gxORANGE{255, 127, 0};
inline constexpr gxColor3B gxGRAY{166, 166, 166};

struct gxBlendFunc
{
    std::uint32_t src;
    std::uint32_t dst;
    friend bool operator==(const gxBlendFunc&, const gxBlendFunc&) = default;
};

struct gxGridSize
{
    std::int32_t x;
    std::int32_t y;
    friend bool operator==(const gxGridSize&, const gxGridSize&) = default;
};

struct gxVertex2F
{
    GLfloat x, y;
};
struct gxVertex3F
{
    GLfloat x, y, z;
};
struct gxTex2F
{
    GLfloat u, v;
};

struct gxPointSprite
{
    gxVertex2F pos;
    gxColor4B color;
    GLfloat size;
};

// Corners bottom-left, bottom-right, top-left, top-right.
struct gxQuad2
{
    gxVertex2F bl, br, tl, tr;
};
struct gxQuad3
{
    gxVertex3F bl, br, tl, tr;
};

struct gxV2F_C4B_T2F
{
    gxVertex2F vertices;
    gxColor4B colors;
    gxTex2F texCoords;
};

struct gxV3F_C4B_T2F
{
    gxVertex3F vertices;
    gxColor4B colors;
    gxTex2F texCoords;
};

// Corners bottom-left, bottom-right, top-left, top-right.
struct gxV2F_C4B_T2F_Quad
{
    gxV2F_C4B_T2F bl, br, tl, tr;
};

// Corners top-left, bottom-left, top-right, bottom-right.
struct gxV3F_C4B_T2F_Quad
{
    gxV3F_C4B_T2F tl, bl, tr, br;
};

static_assert(sizeof(gxVertex2F) == 8 && sizeof(gxVertex3F) == 12 && sizeof(gxTex2F) == 8);
static_assert(sizeof(gxColor4B) == 4 && sizeof(gxPointSprite) == 16 && sizeof(gxQuad3) == 48);
static_assert(sizeof(gxV2F_C4B_T2F) == 20 && sizeof(gxV2F_C4B_T2F_Quad) == 80);
static_assert(sizeof(gxV3F_C4B_T2F) == 24 && sizeof(gxV3F_C4B_T2F_Quad) == 96);
