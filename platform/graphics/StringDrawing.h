#pragma once
// The platform's string drawing and measuring for its own fonts, into the current context with
// the view convention (user space y-down from the top-left; glyphs upright), in the context's
// current fill colour.
//
// Layout: lines are one line height (Font::lineHeight) apart, the first baseline one ascender
// below the top. Line feeds, carriage returns (alone or before a line feed) and the Unicode line
// and paragraph separators end a line. Word wrap breaks after the last space that fits (spaces at
// a break are not counted in the line's width); a word wider than the line breaks at the
// character that overflows. Character wrap breaks at that character. A line limit (from a height,
// or one line for the single-line calls) makes the last line clip (clip, word and character
// wrap) or truncate with "…" at its tail, head or middle. Measured sizes are rounded up to whole
// points; the drawn size is the measured one.

#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryZeros.h"
#include "platform/graphics/GraphicsContext.h"

#include <string_view>

namespace platform
{

enum class LineBreakMode
{
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment
{
    Left = 0,
    Center = 1,
    Right = 2,
};

// sizeWithFont: one line, no limit (line breaks read as spaces).
[[nodiscard]] Size sizeWithFont(std::string_view text, const Font& font);
// sizeWithFont:forWidth:lineBreakMode: one line within a width.
[[nodiscard]] Size sizeWithFont(std::string_view text, const Font& font, float width, LineBreakMode mode);
// sizeWithFont:constrainedToSize:(lineBreakMode:) lines within a size (a height below one line
// still allows one line).
[[nodiscard]] Size sizeWithFont(std::string_view text, const Font& font, Size constrained,
                                LineBreakMode mode = LineBreakMode::WordWrap);

// drawAtPoint:withFont: one line from a point (its top-left).
Size drawAtPoint(std::string_view text, Point point, const Font& font);
// drawAtPoint:forWidth:withFont:lineBreakMode:
Size drawAtPoint(std::string_view text, Point point, float width, const Font& font, LineBreakMode mode);
// drawInRect:withFont:(lineBreakMode:(alignment:)) lines inside a rectangle.
Size drawInRect(std::string_view text, const Rect& rect, const Font& font,
                LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

// The same into a given context instead of the current one.
Size drawInRect(GraphicsContext& ctx, std::string_view text, const Rect& rect, const Font& font,
                LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

// The lines a layout makes (for tests and label views): their text and unrounded width.
struct TextLine
{
    std::u32string text;
    float width = 0;
};
[[nodiscard]] std::vector<TextLine> layoutLines(std::string_view text, const Font& font, float width,
                                                std::size_t maxLines, LineBreakMode mode);

} // namespace platform
