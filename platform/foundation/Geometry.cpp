#include "platform/foundation/Geometry.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform
{

bool rectEqualToRect(Rect a, Rect b)
{
    return rectStandardize(a) == rectStandardize(b);
}

Rect rectStandardize(Rect r)
{
    if (r.size.width < 0)
    {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0)
    {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

float rectGetMinX(Rect r)
{
    return rectStandardize(r).origin.x;
}
float rectGetMaxX(Rect r)
{
    r = rectStandardize(r);
    return r.origin.x + r.size.width;
}
float rectGetMidX(Rect r)
{
    r = rectStandardize(r);
    return r.origin.x + r.size.width / 2;
}
float rectGetMinY(Rect r)
{
    return rectStandardize(r).origin.y;
}
float rectGetMaxY(Rect r)
{
    r = rectStandardize(r);
    return r.origin.y + r.size.height;
}
float rectGetMidY(Rect r)
{
    r = rectStandardize(r);
    return r.origin.y + r.size.height / 2;
}
float rectGetWidth(Rect r)
{
    return std::abs(r.size.width);
}
float rectGetHeight(Rect r)
{
    return std::abs(r.size.height);
}
bool rectIsEmpty(Rect r)
{
    return r.size.width == 0 || r.size.height == 0;
}

bool rectContainsPoint(Rect r, Point p)
{
    r = rectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool rectContainsRect(Rect outer, Rect inner)
{
    outer = rectStandardize(outer);
    inner = rectStandardize(inner);
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           rectGetMaxX(inner) <= rectGetMaxX(outer) && rectGetMaxY(inner) <= rectGetMaxY(outer);
}

Rect rectIntersection(Rect a, Rect b)
{
    if (rectIsEmpty(a) || rectIsEmpty(b))
        return kRectZero;
    a = rectStandardize(a);
    b = rectStandardize(b);
    const float x0 = std::max(a.origin.x, b.origin.x);
    const float y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(rectGetMaxX(a), rectGetMaxX(b));
    const float y1 = std::min(rectGetMaxY(a), rectGetMaxY(b));
    if (x1 <= x0 || y1 <= y0)
        return kRectZero;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool rectIntersectsRect(Rect a, Rect b)
{
    return !rectIsEmpty(rectIntersection(a, b));
}

Rect rectUnion(Rect a, Rect b)
{
    if (rectIsEmpty(a))
        return rectStandardize(b);
    if (rectIsEmpty(b))
        return rectStandardize(a);
    const float x0 = std::min(rectGetMinX(a), rectGetMinX(b));
    const float y0 = std::min(rectGetMinY(a), rectGetMinY(b));
    const float x1 = std::max(rectGetMaxX(a), rectGetMaxX(b));
    const float y1 = std::max(rectGetMaxY(a), rectGetMaxY(b));
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

Rect rectOffset(Rect r, float dx, float dy)
{
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect rectInset(Rect r, float dx, float dy)
{
    r = rectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return kRectZero;
    return r;
}

std::string stringFromPoint(Point p)
{
    return format("{%g, %g}", double{p.x}, double{p.y});
}
std::string stringFromSize(Size s)
{
    return format("{%g, %g}", double{s.width}, double{s.height});
}
std::string stringFromRect(Rect r)
{
    return format("{{%g, %g}, {%g, %g}}", double{r.origin.x}, double{r.origin.y}, double{r.size.width},
                  double{r.size.height});
}

namespace
{

// Reads up to n numbers separated by braces, commas and blanks; unreadable or missing ones are 0.
template <std::size_t N> void readNumbers(std::string_view text, float (&out)[N])
{
    std::string s(text);
    std::size_t count = 0;
    std::size_t i = 0;
    auto isSeparator = [](char c)
    { return c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (std::size_t k = 0; k < N; ++k)
        out[k] = 0;
    while (i < s.size() && count < N)
    {
        while (i < s.size() && isSeparator(s[i]) && s[i] != ',')
            ++i;
        if (i >= s.size())
            break;
        if (s[i] == ',')
        {
            // An empty part between commas.
            ++count;
            ++i;
            continue;
        }
        const char* begin = s.c_str() + i;
        char* end = nullptr;
        const float v = std::strtof(begin, &end);
        if (end != begin)
            out[count] = v;
        i += static_cast<std::size_t>(end - begin);
        // Skip the rest of an unreadable part up to its separator.
        while (i < s.size() && !isSeparator(s[i]))
            ++i;
        ++count;
        // Consume the blanks, braces and at most one comma that end this part.
        while (i < s.size() && isSeparator(s[i]) && s[i] != ',')
            ++i;
        if (i < s.size() && s[i] == ',')
            ++i;
    }
}

} // namespace

Point pointFromString(std::string_view text)
{
    float v[2];
    readNumbers(text, v);
    return {v[0], v[1]};
}

Size sizeFromString(std::string_view text)
{
    float v[2];
    readNumbers(text, v);
    return {v[0], v[1]};
}

Rect rectFromString(std::string_view text)
{
    float v[4];
    readNumbers(text, v);
    return {{v[0], v[1]}, {v[2], v[3]}};
}

float Rect::minX() const
{
    return rectGetMinX(*this);
}
float Rect::minY() const
{
    return rectGetMinY(*this);
}
float Rect::maxX() const
{
    return rectGetMaxX(*this);
}
float Rect::maxY() const
{
    return rectGetMaxY(*this);
}
float Rect::midX() const
{
    return rectGetMidX(*this);
}
float Rect::midY() const
{
    return rectGetMidY(*this);
}
float Rect::width() const
{
    return rectGetWidth(*this);
}
float Rect::height() const
{
    return rectGetHeight(*this);
}
bool Rect::isEmpty() const
{
    return rectIsEmpty(*this);
}
Rect Rect::standardized() const
{
    return rectStandardize(*this);
}
bool Rect::containsPoint(Point p) const
{
    return rectContainsPoint(*this, p);
}
Rect Rect::intersection(const Rect& o) const
{
    return rectIntersection(*this, o);
}

AffineTransform AffineTransform::makeRotation(float angle)
{
    const float co = std::cos(angle);
    const float s = std::sin(angle);
    return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::translate(float x, float y) const
{
    return makeTranslation(x, y).concat(*this);
}
AffineTransform AffineTransform::scale(float sx, float sy) const
{
    return makeScale(sx, sy).concat(*this);
}
AffineTransform AffineTransform::rotate(float angle) const
{
    return makeRotation(angle).concat(*this);
}

AffineTransform AffineTransform::invert() const
{
    const float det = a * d - b * c;
    if (det == 0)
        return *this;
    const float inv = 1 / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Point AffineTransform::apply(Point p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}
Size AffineTransform::apply(Size s) const
{
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const
{
    const Point corners[4] = {
        apply(r.origin),
        apply(Point{r.origin.x + r.size.width, r.origin.y}),
        apply(Point{r.origin.x, r.origin.y + r.size.height}),
        apply(Point{r.origin.x + r.size.width, r.origin.y + r.size.height}),
    };
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& q : corners)
    {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

} // namespace platform
