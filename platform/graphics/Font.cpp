/*
 * Pairs a typeface found by name with a point size and turns the face's font units into points
 * through scale(). The system fonts use the same lookup with fixed names, so they too come back
 * empty when it fails. The metrics use the face unchecked, relying on fontWithName to build no
 * Font without one.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/PlatformFonts.h"

namespace platform
{

Ref<Font> Font::fontWithName(const std::string& name, float size)
{
    auto face = Typeface::createWithFontName(name);
    if (!face)
        return {};
    return Ref<Font>(new Font(name, face, size));
}

Ref<Font> Font::systemFontOfSize(float size)
{
    return fontWithName(SystemFontName, size);
}
Ref<Font> Font::boldSystemFontOfSize(float size)
{
    return fontWithName(BoldSystemFontName, size);
}
Ref<Font> Font::italicSystemFontOfSize(float size)
{
    return fontWithName(ItalicSystemFontName, size);
}

Ref<Font> Font::fontWithSize(float size) const
{
    if (size == m_size)
        return Ref<Font>(const_cast<Font*>(this));
    return Ref<Font>(new Font(m_name, m_face, size));
}

std::string Font::familyName() const
{
    auto dash = m_name.find('-');
    return dash == std::string::npos ? m_name : m_name.substr(0, dash);
}

float Font::ascender() const
{
    return static_cast<float>(m_face->ascent()) * scale();
}
float Font::descender() const
{
    return static_cast<float>(m_face->descent()) * scale();
}
float Font::lineHeight() const
{
    // Descent is negative, so subtracting it adds: ascent 800, descent -200 and leading 0 give
    // 1000 units, which at 1000 units per em and size 14 is 14 points.
    return static_cast<float>(m_face->ascent() - m_face->descent() + m_face->leading()) * scale();
}
float Font::capHeight() const
{
    return static_cast<float>(m_face->capHeight()) * scale();
}
float Font::xHeight() const
{
    return static_cast<float>(m_face->xHeight()) * scale();
}

} // namespace platform
