#pragma once
// Plane geometry records (points, sizes, rectangles in points, single precision as on the device)
// and their text forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}", which sprite-sheet and settings
// files carry.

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

inline constexpr Point kPointZero{};
inline constexpr Size kSizeZero{};
inline constexpr Rect kRectZero{};

[[nodiscard]] constexpr Point makePoint(float x, float y) { return {x, y}; }
[[nodiscard]] constexpr Size makeSize(float w, float h) { return {w, h}; }
[[nodiscard]] constexpr Rect makeRect(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

[[nodiscard]] bool pointEqualToPoint(Point a, Point b);
[[nodiscard]] bool sizeEqualToSize(Size a, Size b);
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
