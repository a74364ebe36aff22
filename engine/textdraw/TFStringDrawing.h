#pragma once
// Measuring and drawing text in TrueType fonts the platform's own text drawing does not know (the
// application's font files): characters are mapped to glyphs through the font's own character
// map, advances come from the font (no kerning), and one routine lays the text out for both
// measuring and drawing, so a measured size is always the drawn one.
//
// Layout, in a box of width W and height H: lines break at line feeds, next-line characters and
// carriage returns (a CR LF pair is one break); a line that is full breaks at the last word start
// or space (word wrap, head and middle truncation), at the overflowing character (character wrap,
// and clip on the last line), and the last line allowed (by a line count or by H) ends the text; in
// tail truncation it ends with U+2026. The first line is always laid out, and every line holds at
// least one character. Line height is the tallest font's leading on the line, the baseline one
// line ascender below the line's top. Drawing uses y down from the top-left of the box.
//
// Plain-text calls read as one run in one font, filled with the context's fill colour; the font is
// one held by a Ref (TFFont's factories make no other kind).

#include "engine/textdraw/TFAttributedString.h"
#include "engine/textdraw/TFFont.h"

#include "platform/foundation/Geometry.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/Typeface.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The largest float: the "unlimited" width and height of the single-line calls.
inline constexpr float TFLargestFloat = std::numeric_limits<float>::max();

namespace tf
{

// One glyph run of a laid-out line: glyphs of one attribute run, drawn in one call.
struct LineSegment
{
    std::size_t run = 0;       //!< position of the attribute run
    std::vector<Glyph> glyphs; //!< the ellipsis, when the line has one, ends the last segment
    //! the fallback face of characters the run's font has no glyph for; null: the run's font
    platform::Ref<platform::Typeface> face;
    float x = 0;     //!< where the segment starts, after alignment
    float width = 0; //!< sum of the glyphs' advances
};

struct LaidOutLine
{
    std::size_t start = 0; //!< first unit of the line in the work text
    std::size_t end = 0;   //!< one past its last unit (before the ellipsis)
    float top = 0;
    float height = 0;
    float ascender = 0;
    float width = 0;
    bool ellipsis = false;
    std::vector<LineSegment> segments;
};

struct Layout
{
    std::u16string text; //!< the work text (line breaks read as spaces in one-line mode)
    std::vector<LaidOutLine> lines;
    platform::Size size; //!< largest line width, sum of line heights
};

// Lays the text out (text and runs as the attributed string holds them).
[[nodiscard]] Layout layoutText(std::u16string_view text, const std::vector<TFAttributeRun>& runs,
                                platform::Size constrained, unsigned numberOfLines,
                                platform::LineBreakMode mode, platform::TextAlignment alignment);

// Lays out and, when draw is true, draws into the current context with the box's origin at (0, 0)
// (no context: nothing is drawn). Answers the laid-out size, unrounded.
platform::Size drawOrSizeTextConstrainedToSize(bool draw, std::u16string_view text,
                                               const std::vector<TFAttributeRun>& runs,
                                               platform::Size constrained, unsigned numberOfLines,
                                               platform::LineBreakMode mode,
                                               platform::TextAlignment alignment, bool ignoreColors);
// Saves the current context's state, sets the upright text matrix, moves to the rectangle's origin,
// draws, restores.
platform::Size drawTextInRect(platform::Rect rect, std::u16string_view text,
                              const std::vector<TFAttributeRun>& runs, platform::LineBreakMode mode,
                              platform::TextAlignment alignment, unsigned numberOfLines, bool ignoreColors);

// The default attributes of a run that lacks them: the system font at 12 points, black, clear,
// no underline.
[[nodiscard]] const TFAttributes& defaultAttributes();
// The run list of a plain text in one font. The run holds a reference to the font, so the font must
// be one made by its factories (owned through a Ref), as every TFFont is.
[[nodiscard]] std::vector<TFAttributeRun> attributeRunForFont(const TFFont& font);

} // namespace tf

// --- plain text in one font (drawing returns the laid-out size, sizing rounds it up) ---
platform::Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font,
                          platform::LineBreakMode mode, platform::TextAlignment alignment,
                          unsigned numberOfLines);
platform::Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font,
                          platform::LineBreakMode mode, platform::TextAlignment alignment);
platform::Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font,
                          platform::LineBreakMode mode);
platform::Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font);
platform::Size drawAtPoint(std::string_view text, platform::Point point, float width, const TFFont& font,
                           platform::LineBreakMode mode);
platform::Size drawAtPoint(std::string_view text, platform::Point point, const TFFont& font);
[[nodiscard]] platform::Size sizeWithTFFont(std::string_view text, const TFFont& font,
                                            platform::Size constrained, platform::LineBreakMode mode,
                                            unsigned numberOfLines);
[[nodiscard]] platform::Size sizeWithTFFont(std::string_view text, const TFFont& font,
                                            platform::Size constrained, platform::LineBreakMode mode);
[[nodiscard]] platform::Size sizeWithTFFont(std::string_view text, const TFFont& font,
                                            platform::Size constrained);
[[nodiscard]] platform::Size sizeWithTFFont(std::string_view text, const TFFont& font);

// --- the same with a font handle and a size ---
platform::Size drawInRect(std::string_view text, platform::Rect rect,
                          const platform::Ref<platform::Typeface>& font, float pointSize,
                          platform::LineBreakMode mode, platform::TextAlignment alignment);
platform::Size drawInRect(std::string_view text, platform::Rect rect,
                          const platform::Ref<platform::Typeface>& font, float pointSize,
                          platform::LineBreakMode mode);
platform::Size drawInRect(std::string_view text, platform::Rect rect,
                          const platform::Ref<platform::Typeface>& font, float pointSize);
platform::Size drawAtPoint(std::string_view text, platform::Point point,
                           const platform::Ref<platform::Typeface>& font, float pointSize);
[[nodiscard]] platform::Size sizeWithCGFont(std::string_view text,
                                            const platform::Ref<platform::Typeface>& font, float pointSize,
                                            platform::Size constrained, platform::LineBreakMode mode);
[[nodiscard]] platform::Size sizeWithCGFont(std::string_view text,
                                            const platform::Ref<platform::Typeface>& font, float pointSize,
                                            platform::Size constrained);
[[nodiscard]] platform::Size sizeWithCGFont(std::string_view text,
                                            const platform::Ref<platform::Typeface>& font, float pointSize);
