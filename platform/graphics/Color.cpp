/*
 * Builds colours as four floats clamped to 0..1 plus a model, with an optional pattern image held
 * beside them. The named colours go through colorWithWhite or colorWithRed, and that choice fixes
 * the model which isEqual later compares. The setters' role is taken by the factories: a pattern
 * is attached to the fresh object before it is returned, and colorWithAlphaComponent makes a new
 * colour and leaves the receiver as it was.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/PlatformImage.h"

#include <algorithm>

namespace platform
{
namespace
{

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

Ref<Color> Color::colorWithRed(float r, float g, float b, float a)
{
    return Ref<Color>(new Color(ColorSpace::Model::RGB, {clamp01(r), clamp01(g), clamp01(b), clamp01(a)}));
}

Ref<Color> Color::colorWithWhite(float w, float a)
{
    w = clamp01(w);
    return Ref<Color>(new Color(ColorSpace::Model::Monochrome, {w, w, w, clamp01(a)}));
}

Ref<Color> Color::colorWithPatternImage(Ref<PlatformImage> image)
{
    // The components are opaque black, which is what a caller reading only rgba() gets for a
    // pattern colour.
    Ref<Color> c(new Color(ColorSpace::Model::RGB, {0, 0, 0, 1}));
    c->m_pattern = std::move(image);
    return c;
}

Ref<PlatformImage> Color::patternImage() const
{
    return ref_cast<PlatformImage>(m_pattern);
}

Ref<Color> Color::blackColor()
{
    return colorWithWhite(0, 1);
}
Ref<Color> Color::darkGrayColor()
{
    return colorWithWhite(1.0f / 3.0f, 1);
}
Ref<Color> Color::lightGrayColor()
{
    return colorWithWhite(2.0f / 3.0f, 1);
}
Ref<Color> Color::whiteColor()
{
    return colorWithWhite(1, 1);
}
Ref<Color> Color::grayColor()
{
    return colorWithWhite(0.5f, 1);
}
Ref<Color> Color::clearColor()
{
    return colorWithWhite(0, 0);
}
Ref<Color> Color::redColor()
{
    return colorWithRed(1, 0, 0, 1);
}
Ref<Color> Color::greenColor()
{
    return colorWithRed(0, 1, 0, 1);
}
Ref<Color> Color::blueColor()
{
    return colorWithRed(0, 0, 1, 1);
}
Ref<Color> Color::cyanColor()
{
    return colorWithRed(0, 1, 1, 1);
}
Ref<Color> Color::yellowColor()
{
    return colorWithRed(1, 1, 0, 1);
}
Ref<Color> Color::magentaColor()
{
    return colorWithRed(1, 0, 1, 1);
}
Ref<Color> Color::orangeColor()
{
    return colorWithRed(1, 0.5f, 0, 1);
}
Ref<Color> Color::purpleColor()
{
    return colorWithRed(0.5f, 0, 0.5f, 1);
}
Ref<Color> Color::brownColor()
{
    return colorWithRed(0.6f, 0.4f, 0.2f, 1);
}

Ref<Color> Color::colorWithAlphaComponent(float a) const
{
    Ref<Color> c(new Color(m_model, {m_rgba[0], m_rgba[1], m_rgba[2], clamp01(a)}));
    c->m_pattern = m_pattern;
    return c;
}

bool Color::isEqual(const Color& o) const
{
    // A pattern on either side decides alone: components and alpha are not looked at, and a
    // pattern colour never equals a plain one.
    if (m_pattern || o.m_pattern)
        return m_pattern == o.m_pattern;
    // The comparison is exact, on clamped values: colorWithWhite(2, 1) stores 1, 1, 1, 1 and so
    // equals whiteColor().
    return m_model == o.m_model && m_rgba == o.m_rgba;
}

} // namespace platform
