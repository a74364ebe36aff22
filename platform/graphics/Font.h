#pragma once
// The platform's font object: a platform font (see PlatformFonts.h) at a point size, with its
// metrics in points. ascender and descender are the font's hhea values scaled to the size
// (descender negative), lineHeight adds the line gap, and leading is the line height as the
// platform reports it.

#include "platform/foundation/Object.h"
#include "platform/graphics/Typeface.h"

#include <string>

namespace platform
{

class Font : public Object
{
public:
    // fontWithName:size: — empty when the platform has no font of that name.
    static Ref<Font> fontWithName(const std::string& name, float size);
    static Ref<Font> systemFontOfSize(float size);
    static Ref<Font> boldSystemFontOfSize(float size);
    static Ref<Font> italicSystemFontOfSize(float size);
    // The platform's standard sizes.
    static float systemFontSize() { return 14; }
    static float smallSystemFontSize() { return 12; }
    static float labelFontSize() { return 17; }
    static float buttonFontSize() { return 18; }

    // The same face at another size (the receiver itself when the size is its own).
    [[nodiscard]] Ref<Font> fontWithSize(float size) const;

    [[nodiscard]] const std::string& fontName() const { return m_name; }
    [[nodiscard]] std::string familyName() const;
    [[nodiscard]] float pointSize() const { return m_size; }
    [[nodiscard]] float ascender() const;
    [[nodiscard]] float descender() const;
    [[nodiscard]] float lineHeight() const;
    [[nodiscard]] float leading() const { return lineHeight(); }
    [[nodiscard]] float capHeight() const;
    [[nodiscard]] float xHeight() const;
    [[nodiscard]] const Ref<Typeface>& typeface() const { return m_face; }

    [[nodiscard]] bool isEqual(const Font& o) const { return m_face == o.m_face && m_size == o.m_size; }

private:
    Font(std::string name, Ref<Typeface> face, float size)
        : m_name(std::move(name)), m_face(std::move(face)), m_size(size)
    {
    }
    [[nodiscard]] float scale() const { return m_size / static_cast<float>(m_face->unitsPerEm()); }
    std::string m_name;
    Ref<Typeface> m_face;
    float m_size;
};

} // namespace platform
