#pragma once
// A TrueType font (the platform's font handle) over FreeType: metrics in font units as the font's
// own tables give them, raw tables by tag, glyph indices, unhinted advances, bounding boxes and
// outlines. Safe to use from several threads (one lock per face).
//
// Metric sources: ascent, descent and leading (line gap) from 'hhea'; cap height and x-height from
// 'OS/2' (version 2 and later; otherwise the top of 'H' and 'x'); bounding box from 'head'; italic
// angle from 'post'.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/GeometryZeros.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

using Glyph = std::uint16_t;

// Builds a 32-bit table tag from four characters: tableTag("cmap").
constexpr std::uint32_t tableTag(const char (&t)[5])
{
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// A colour glyph of a bitmap face (colour emoji): premultiplied 32-bit pixels in the native order
// of 0xAARRGGBB, rows top down, at the face's bitmap size in pixels per em; left and top place
// the bitmap's top-left from the glyph origin in those pixels (top: up from the baseline).
struct ColorGlyph
{
    int width = 0, height = 0;
    int left = 0, top = 0;
    int pixelsPerEm = 0;
    std::vector<std::uint32_t> pixels;
};

// A glyph outline in font units, y up: cubic segments only (quadratic ones are raised).
struct GlyphOutline
{
    enum class Op : std::uint8_t
    {
        Move,
        Line,
        Cubic,
        Close
    };
    std::vector<Op> ops;
    std::vector<Point> points; // Move/Line: 1 point, Cubic: 3 points, Close: none
};

class Typeface : public Object
{
public:
    ~Typeface() override;

    // CGFontCreateWithDataProvider: the font in the bytes; empty Ref when they are not a font.
    // faceIndex picks a face of a font collection. Outline faces, and faces whose glyphs are
    // colour bitmaps only (colour emoji), are taken.
    static Ref<Typeface> createWithData(Data data, int faceIndex = 0);
    // The font in a file (CGDataProviderCreateWithURL + CGFontCreateWithDataProvider).
    static Ref<Typeface> createWithFile(const std::string& path, int faceIndex = 0);
    // CGFontCreateWithFontName: a platform font by name (see PlatformFonts.h); one shared
    // handle per name; empty when the platform has no font of that name.
    static Ref<Typeface> createWithFontName(const std::string& name);

    [[nodiscard]] int unitsPerEm() const;             // CGFontGetUnitsPerEm
    [[nodiscard]] int ascent() const;                 // CGFontGetAscent
    [[nodiscard]] int descent() const;                // CGFontGetDescent (negative below the baseline)
    [[nodiscard]] int leading() const;                // CGFontGetLeading
    [[nodiscard]] int capHeight() const;              // CGFontGetCapHeight
    [[nodiscard]] int xHeight() const;                // CGFontGetXHeight
    [[nodiscard]] Rect fontBBox() const;              // CGFontGetFontBBox
    [[nodiscard]] float italicAngle() const;          // CGFontGetItalicAngle, degrees
    [[nodiscard]] std::size_t numberOfGlyphs() const; // CGFontGetNumberOfGlyphs
    [[nodiscard]] std::string postScriptName() const; // CGFontCopyPostScriptName
    [[nodiscard]] std::string fullName() const;       // CGFontCopyFullName

    // CGFontCopyTableForTag: the raw bytes of a table, or nothing when the font has none.
    [[nodiscard]] std::optional<Data> copyTableForTag(std::uint32_t tag) const;

    // The glyph of a Unicode code point through the font's Unicode character map; 0 when none.
    [[nodiscard]] Glyph glyphForCodePoint(char32_t c) const;
    // CGFontGetGlyphAdvances: unhinted advances in font units. False (all 0) when a glyph is
    // outside the font.
    bool getGlyphAdvances(const Glyph* glyphs, std::size_t count, int* advances) const;
    // CGFontGetGlyphBBoxes: exact outline boxes in font units (empty for blank glyphs).
    bool getGlyphBBoxes(const Glyph* glyphs, std::size_t count, Rect* boxes) const;
    // The outline in font units (cached); null for a glyph outside the font.
    [[nodiscard]] std::shared_ptr<const GlyphOutline> glyphOutline(Glyph g) const;

    // Whether the glyphs are colour bitmaps (no outlines), drawn through colorGlyph.
    [[nodiscard]] bool hasColorBitmaps() const;
    // The colour bitmap of a glyph at the face's largest bitmap size (cached); null when the glyph
    // has none.
    [[nodiscard]] std::shared_ptr<const ColorGlyph> colorGlyph(Glyph g) const;
    // Whether the face calls itself bold.
    [[nodiscard]] bool isBold() const;

    // The file this face was read from ("" for fonts made from data).
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    Typeface();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
};

} // namespace platform
