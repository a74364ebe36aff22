#pragma once
// Plane geometry records (points, sizes, rectangles in points, single precision as on the device),
// affine transforms over them, and their text forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}",
// which sprite-sheet and settings files carry.

#include <string>
#include <string_view>

namespace platform
{

struct Point
{
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size
{
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect
{
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}

    // Member forms of the free functions below, read on the standardized rectangle.
    [[nodiscard]] float minX() const;
    [[nodiscard]] float minY() const;
    [[nodiscard]] float maxX() const;
    [[nodiscard]] float maxY() const;
    [[nodiscard]] float midX() const;
    [[nodiscard]] float midY() const;
    [[nodiscard]] float width() const;
    [[nodiscard]] float height() const;
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] Rect standardized() const;
    [[nodiscard]] bool containsPoint(Point p) const;
    [[nodiscard]] Rect intersection(const Rect& o) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A transform (a, b, c, d, tx, ty) maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty);
// "translate/scale/rotate T" means the new step is applied before T (in the transformed space).
struct AffineTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform makeTranslation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform makeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeRotation(float angle);

    [[nodiscard]] constexpr bool isIdentity() const { return *this == AffineTransform{}; }
    // this, then t.
    [[nodiscard]] AffineTransform concat(const AffineTransform& t) const;
    [[nodiscard]] AffineTransform translate(float x, float y) const;
    [[nodiscard]] AffineTransform scale(float sx, float sy) const;
    [[nodiscard]] AffineTransform rotate(float angle) const;
    // The inverse (each entry times the reciprocal of the determinant), or the transform itself when
    // it cannot be inverted.
    [[nodiscard]] AffineTransform invert() const;
    [[nodiscard]] Point apply(Point p) const;
    [[nodiscard]] Size apply(Size s) const;
    // The axis-aligned box of the rectangle's transformed corners (origin and origin + size, as given).
    [[nodiscard]] Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

inline constexpr Point kPointZero{};
inline constexpr Size kSizeZero{};
inline constexpr Rect kRectZero{};

[[nodiscard]] constexpr Point makePoint(float x, float y)
{
    return {x, y};
}
[[nodiscard]] constexpr Size makeSize(float w, float h)
{
    return {w, h};
}
[[nodiscard]] constexpr Rect makeRect(float x, float y, float w, float h)
{
    return {{x, y}, {w, h}};
}

[[nodiscard]] constexpr bool pointEqualToPoint(Point a, Point b)
{
    return a == b;
}
[[nodiscard]] constexpr bool sizeEqualToSize(Size a, Size b)
{
    return a == b;
}
[[nodiscard]] bool rectEqualToRect(Rect a, Rect b);

// A rectangle with a negative width or height is read as the same area with a positive one.
[[nodiscard]] Rect rectStandardize(Rect r);
[[nodiscard]] float rectGetMinX(Rect r);
[[nodiscard]] float rectGetMaxX(Rect r);
[[nodiscard]] float rectGetMidX(Rect r);
[[nodiscard]] float rectGetMinY(Rect r);
[[nodiscard]] float rectGetMaxY(Rect r);
[[nodiscard]] float rectGetMidY(Rect r);
[[nodiscard]] float rectGetWidth(Rect r);
[[nodiscard]] float rectGetHeight(Rect r);
[[nodiscard]] bool rectIsEmpty(Rect r);

// Half-open: the minimum edges are inside, the maximum edges are not.
[[nodiscard]] bool rectContainsPoint(Rect r, Point p);
[[nodiscard]] bool rectContainsRect(Rect outer, Rect inner);
// True when the rectangles share an area (touching edges do not count); empty ones never intersect.
[[nodiscard]] bool rectIntersectsRect(Rect a, Rect b);
// The shared area, or kRectZero when there is none.
[[nodiscard]] Rect rectIntersection(Rect a, Rect b);
[[nodiscard]] Rect rectUnion(Rect a, Rect b);
[[nodiscard]] Rect rectOffset(Rect r, float dx, float dy);
[[nodiscard]] Rect rectInset(Rect r, float dx, float dy);

// "{3, 4}", "{{0, 0}, {10, 20}}" (numbers printed with %g).
[[nodiscard]] std::string stringFromPoint(Point p);
[[nodiscard]] std::string stringFromSize(Size s);
[[nodiscard]] std::string stringFromRect(Rect r);

// Tolerant readers: blanks anywhere are ignored, braces and commas separate numbers, and a part that
// is missing or cannot be read as a number reads 0 (so "" gives the zero record).
[[nodiscard]] Point pointFromString(std::string_view text);
[[nodiscard]] Size sizeFromString(std::string_view text);
[[nodiscard]] Rect rectFromString(std::string_view text);

} // namespace platform
