/*
 * Lays text out into lines, then measures or draws them. The public calls go through layoutLines,
 * which splits the text into paragraphs, has shape find glyphs and advances, and cuts lines with
 * breakLine or truncate. measure turns the lines into a size, and drawLines shapes each line again
 * to show it. The drawing calls return the size of the lines they laid out, even when there is no
 * current context to draw into. Nothing is kept between calls.
 */
#include "platform/graphics/StringDrawing.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/FontFallback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform
{
namespace
{

constexpr char32_t kEllipsis = 0x2026;
// Stands for "no limit". The tests are written as !(x < kLargest), so infinity and NaN count as
// unlimited too.
constexpr float kLargest = std::numeric_limits<float>::max();

bool isBreak(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85;
}
bool isSpace(char32_t c)
{
    // The no-break space U+00A0 is included, so a line can also end after it.
    return c == ' ' || c == '\t' || c == 0xA0;
}

// Glyphs and advances (points) of a run of code points. A character the font has no glyph for
// takes the glyph of a fallback face (faces[face[i] - 1]; 0: the font's own).
struct Shaped
{
    // glyphs, advances and face run parallel, one entry per code point. Layout depends on this
    // when it uses a character index to look up an advance.
    std::vector<Glyph> glyphs;
    std::vector<float> advances;
    std::vector<std::uint8_t> face;
    std::vector<Ref<Typeface>> faces;
};

Shaped shape(const std::u32string& text, const Font& font)
{
    Shaped s;
    const Typeface& own = *font.typeface();
    s.glyphs.reserve(text.size());
    // A tab takes the glyph and width of one space.
    for (char32_t c : text)
        s.glyphs.push_back(own.glyphForCodePoint(c == '\t' ? U' ' : c));
    std::vector<int> adv(s.glyphs.size());
    own.getGlyphAdvances(s.glyphs.data(), s.glyphs.size(), adv.data());
    // Advances come in font units: 1024 units in a face of 2048 per em at 12 points are 6 points.
    const float scale = font.pointSize() / static_cast<float>(own.unitsPerEm());
    s.advances.reserve(adv.size());
    for (int a : adv)
        s.advances.push_back(static_cast<float>(a) * scale);
    s.face.assign(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Glyph 0 means that the face lacks the character.
        if (s.glyphs[i] != 0 || !needsGlyph(text[i]))
            continue;
        Ref<Typeface> other = fallbackTypefaceFor(text[i], own.isBold());
        const Glyph g = other ? other->glyphForCodePoint(text[i]) : Glyph(0);
        int advance = 0;
        // Without a usable fallback the character keeps glyph 0 and the advance of the font's own
        // face. The test of g comes first because other may be null, and g is 0 then.
        if (g == 0 || !other->getGlyphAdvances(&g, 1, &advance))
            continue;
        auto known = std::find(s.faces.begin(), s.faces.end(), other);
        if (known == s.faces.end())
        {
            // face is one byte and 0 means the font's own face, so at most 255 fallback faces can
            // be numbered. Characters that would need a further one keep glyph 0.
            if (s.faces.size() == 255)
                continue;
            known = s.faces.insert(s.faces.end(), other);
        }
        s.face[i] = static_cast<std::uint8_t>(known - s.faces.begin() + 1);
        s.glyphs[i] = g;
        // Scaled by the fallback's own units per em, which may differ from the font's.
        s.advances[i] =
            static_cast<float>(advance) * font.pointSize() / static_cast<float>(other->unitsPerEm());
    }
    return s;
}

// Draws shaped glyphs from a baseline point, each run of one face in one call.
void showShaped(GraphicsContext& ctx, const Shaped& s, const Font& font, float x, float baseline)
{
    std::size_t begin = 0;
    while (begin < s.glyphs.size())
    {
        std::size_t end = begin + 1;
        // Faces 0 0 1 1 0 make three calls, as one call can show glyphs of one face only.
        while (end < s.glyphs.size() && s.face[end] == s.face[begin])
            ++end;
        ctx.setFont(s.face[begin] == 0 ? font.typeface() : s.faces[s.face[begin] - 1]);
        ctx.showGlyphsAtPoint(x, baseline, s.glyphs.data() + begin, end - begin);
        // The pen moves by the advances used in layout, so what is drawn matches the measured
        // width.
        for (std::size_t i = begin; i < end; ++i)
            x += s.advances[i];
        begin = end;
    }
}

float widthOf(const std::u32string& text, const Font& font)
{
    float w = 0;
    for (float a : shape(text, font).advances)
        w += a;
    return w;
}

// The widest form of text with an ellipsis that fits width, in the truncation mode.
TextLine truncate(const std::u32string& text, const Font& font, float width, LineBreakMode mode)
{
    Shaped s = shape(text, font);
    float total = 0;
    for (float a : s.advances)
        total += a;
    // Text that fits comes back unchanged, without an ellipsis.
    if (total <= width)
        return {text, total};
    const float ell = widthOf(std::u32string(1, kEllipsis), font);
    const std::size_t n = text.size();
    // Running sums give the width of any head or tail at once, so the loops below need not shape
    // the text for each trial.
    std::vector<float> prefix(n + 1, 0), suffix(n + 1, 0); // widths of the first / last k characters
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + s.advances[i];
    for (std::size_t i = 0; i < n; ++i)
        suffix[i + 1] = suffix[i] + s.advances[n - 1 - i];
    auto trimEnd = [](std::u32string t)
    {
        while (!t.empty() && isSpace(t.back()))
            t.pop_back();
        return t;
    };
    auto trimStart = [](std::u32string t)
    {
        std::size_t k = 0;
        while (k < t.size() && isSpace(t[k]))
            ++k;
        return t.substr(k);
    };
    std::u32string out;
    // keep is the number of characters retained and drops by one until they fit beside the
    // ellipsis. Ten characters of 6 points with an ellipsis of 10 in a width of 40 keep 5 at the
    // tail, as 30 + 10 fits. At 0 the ellipsis stands alone, even if it is wider than width.
    std::size_t keep = n;
    switch (mode)
    {
    case LineBreakMode::HeadTruncation:
        while (keep > 0 && suffix[keep] + ell > width)
            --keep;
        out = std::u32string(1, kEllipsis) + trimStart(text.substr(n - keep));
        break;
    case LineBreakMode::MiddleTruncation:
        // An odd keep gives the extra character to the head: 5 of "abcdefghij" make "abc…ij".
        while (keep > 0 && prefix[(keep + 1) / 2] + suffix[keep / 2] + ell > width)
            --keep;
        out = trimEnd(text.substr(0, (keep + 1) / 2)) + kEllipsis + trimStart(text.substr(n - keep / 2));
        break;
    default: // tail
        while (keep > 0 && prefix[keep] + ell > width)
            --keep;
        out = trimEnd(text.substr(0, keep)) + kEllipsis;
        break;
    }
    // Measured afresh, because the trims may have removed spaces that the sums included.
    return {out, widthOf(out, font)};
}

// Where a line that starts at begin must end to fit width (exclusive), and where the next starts.
void breakLine(const std::u32string& p, const std::vector<float>& adv, std::size_t begin, float width,
               LineBreakMode mode, std::size_t* end, std::size_t* next)
{
    float w = 0;
    std::size_t k = begin;
    while (k < p.size() && (isSpace(p[k]) || w + adv[k] <= width))
    {
        // Spaces always join the line; they are dropped at a break.
        w += adv[k];
        ++k;
    }
    // Everything left fits, trailing spaces included.
    if (k >= p.size())
    {
        *end = *next = p.size();
        return;
    }
    // k is the first character that does not fit, and never a space. With 10 points per character
    // and a width of 45, "ab cd ef" stops at the "d", k = 4. Word wrap goes back to 3, just after
    // the space, and makeLine trims the line to "ab". Character wrap ends at 4 with "ab c".
    std::size_t breakAt = k;
    if (mode != LineBreakMode::CharacterWrap)
    {
        // The last space before the overflowing character ends the line.
        std::size_t j = k;
        // Reaching begin means that a single word fills the line; breakAt then stays at the
        // overflowing character.
        while (j > begin && !isSpace(p[j - 1]))
            --j;
        if (j > begin)
            breakAt = j;
    }
    // This also keeps the loop in layoutLines moving when the width is too small for any
    // character.
    if (breakAt == begin)
        breakAt = begin + 1; // at least one character per line
    *end = breakAt;
    // Spaces can be left here only after such a forced one-character line, since otherwise breakAt
    // stands on a non-space.
    std::size_t n = breakAt;
    while (n < p.size() && isSpace(p[n]))
        ++n;
    *next = n;
}

TextLine makeLine(const std::u32string& p, const std::vector<float>& adv, std::size_t b, std::size_t e)
{
    // Trailing spaces leave both text and width, so they do not shift centred or right-aligned
    // lines. Leading spaces of a paragraph stay.
    while (e > b && isSpace(p[e - 1]))
        --e;
    TextLine line{p.substr(b, e - b), 0};
    for (std::size_t i = b; i < e; ++i)
        line.width += adv[i];
    return line;
}

std::size_t linesForHeight(float height, const Font& font)
{
    float lh = font.lineHeight();
    // 0 is the "no limit" value of maxLines.
    if (!(height < kLargest) || lh <= 0)
        return 0;
    // The small addend keeps a height of exactly three lines from counting as two when the
    // division yields 2.99999. A height of 50 with lines of 20 gives 2 lines, and a height of 5
    // still gives 1.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(height / lh + 1e-4f)));
}

Size roundUp(float w, float h)
{
    return {std::ceil(w), std::ceil(h)};
}

Size measure(const std::vector<TextLine>& lines, const Font& font)
{
    float w = 0;
    for (const auto& l : lines)
        w = std::max(w, l.width);
    // Rounded once, after multiplying: three lines of 14.5 make 43.5 and so 44, not 45. No lines
    // give a size of 0 × 0.
    return roundUp(w, font.lineHeight() * static_cast<float>(lines.size()));
}

void drawLines(GraphicsContext& ctx, const std::vector<TextLine>& lines, Point origin, float width,
               const Font& font, TextAlignment alignment)
{
    // Kept apart from the saved graphics state and put back after it, so the caller's text matrix
    // survives.
    AffineTransform savedText = ctx.textMatrix();
    ctx.saveGState();
    ctx.setFont(font.typeface());
    ctx.setFontSize(font.pointSize());
    // The −1 flips the glyphs, which would otherwise stand on their heads in y-down space.
    ctx.setTextMatrix(AffineTransform{1, 0, 0, -1, 0, 0});
    ctx.setTextDrawingMode(TextDrawingMode::Fill);
    float top = origin.y;
    for (const auto& line : lines)
    {
        float x = origin.x;
        // Alignment needs a real width; unlimited lines start at origin.x. A line of 60 in a width
        // of 100 moves by 20 when centred and by 40 when right-aligned.
        if (width < kLargest)
        {
            if (alignment == TextAlignment::Center)
                x += (width - line.width) * 0.5f;
            else if (alignment == TextAlignment::Right)
                x += width - line.width;
        }
        showShaped(ctx, shape(line.text, font), font, x, top + font.ascender());
        top += font.lineHeight();
    }
    ctx.restoreGState();
    ctx.setTextMatrix(savedText);
}

} // namespace

std::vector<TextLine> layoutLines(std::string_view text, const Font& font, float width, std::size_t maxLines,
                                  LineBreakMode mode)
{
    std::u32string all = toUTF32(text);
    if (maxLines == 1)
    {
        // One line: line breaks read as spaces (a CR LF pair as one).
        std::u32string one;
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            // The CR is dropped and the LF after it becomes the space, so "a\r\nb" reads "a b".
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                continue;
            one += isBreak(all[i]) ? U' ' : all[i];
        }
        all = one;
    }
    // Paragraphs.
    std::vector<std::u32string> paragraphs(1);
    // Each break opens a new paragraph, so text that ends in one has an empty last paragraph, and
    // that takes up a line too.
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        if (isBreak(all[i]))
        {
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                ++i;
            paragraphs.emplace_back();
        }
        else
            paragraphs.back() += all[i];
    }
    if (all.empty())
        return {};

    std::vector<TextLine> lines;
    const bool truncating = mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
                            mode == LineBreakMode::MiddleTruncation;
    for (std::size_t pi = 0; pi < paragraphs.size(); ++pi)
    {
        const std::u32string& p = paragraphs[pi];
        Shaped s = shape(p, font);
        std::size_t begin = 0;
        // Runs at least once, which gives an empty paragraph its blank line.
        do
        {
            const bool last = maxLines != 0 && lines.size() + 1 == maxLines;
            std::size_t end = p.size(), next = p.size();
            if (!(width < kLargest))
                end = next = p.size();
            else
                breakLine(p, s.advances, begin, width, mode, &end, &next);
            // Text remains either in this paragraph or in a later one.
            const bool more = next < p.size() || pi + 1 < paragraphs.size();
            if (last && more && truncating)
            {
                // The rest of the paragraph, truncated to the width.
                std::u32string rest = p.substr(begin);
                // Takes all of the remainder, not just what breakLine allowed, because head and
                // middle truncation show its last characters.
                lines.push_back(truncate(rest, font, width < kLargest ? width : kLargest, mode));
                return lines;
            }
            if (last && more && mode == LineBreakMode::Clip && maxLines == 1)
            {
                // A clipped single line keeps everything that starts inside the width.
                lines.push_back(makeLine(p, s.advances, begin, p.size()));
                // The text may be longer than the reported width; drawAtPoint with a width cuts
                // the excess with its clip rectangle.
                lines.back().width = std::min(lines.back().width, width);
                return lines;
            }
            lines.push_back(makeLine(p, s.advances, begin, end));
            if (last)
                return lines;
            begin = next;
        } while (begin < p.size());
    }
    return lines;
}

Size sizeWithFont(std::string_view text, const Font& font)
{
    // Without a width limit nothing overflows, so the mode has no effect here.
    return measure(layoutLines(text, font, kLargest, 1, LineBreakMode::Clip), font);
}

Size sizeWithFont(std::string_view text, const Font& font, float width, LineBreakMode mode)
{
    return measure(layoutLines(text, font, width, 1, mode), font);
}

Size sizeWithFont(std::string_view text, const Font& font, Size constrained, LineBreakMode mode)
{
    return measure(layoutLines(text, font, constrained.width, linesForHeight(constrained.height, font), mode),
                   font);
}

Size drawAtPoint(std::string_view text, Point point, const Font& font)
{
    GraphicsContext* ctx = currentContext();
    auto lines = layoutLines(text, font, kLargest, 1, LineBreakMode::Clip);
    if (ctx)
        drawLines(*ctx, lines, point, kLargest, font, TextAlignment::Left);
    return measure(lines, font);
}

Size drawAtPoint(std::string_view text, Point point, float width, const Font& font, LineBreakMode mode)
{
    GraphicsContext* ctx = currentContext();
    auto lines = layoutLines(text, font, width, 1, mode);
    if (ctx)
    {
        ctx->saveGState();
        // One line high and width wide, which cuts the characters that Clip mode leaves beyond the
        // edge.
        ctx->clipToRect(Rect(point.x, point.y, width, font.lineHeight()));
        drawLines(*ctx, lines, point, width, font, TextAlignment::Left);
        ctx->restoreGState();
    }
    return measure(lines, font);
}

Size drawInRect(GraphicsContext& ctx, std::string_view text, const Rect& rect, const Font& font,
                LineBreakMode mode, TextAlignment alignment)
{
    auto lines = layoutLines(text, font, rect.size.width, linesForHeight(rect.size.height, font), mode);
    drawLines(ctx, lines, rect.origin, rect.size.width, font, alignment);
    return measure(lines, font);
}

Size drawInRect(std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode,
                TextAlignment alignment)
{
    GraphicsContext* ctx = currentContext();
    // Uses the same width and line limit as the drawing path, so the size does not depend on a
    // context being there.
    if (!ctx)
        return measure(layoutLines(text, font, rect.size.width, linesForHeight(rect.size.height, font), mode),
                       font);
    return drawInRect(*ctx, text, rect, font, mode, alignment);
}

} // namespace platform
