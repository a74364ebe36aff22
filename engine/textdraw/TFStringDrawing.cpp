/*
 * Lays out UTF-16 text with attribute runs into lines and glyph segments of a single face, then
 * measures or draws them. The plain and attributed entry points end in
 * drawOrSizeTextConstrainedToSize, which calls layoutText and, when asked to draw, replays the
 * lines on the current context. Layouter maps runs to glyphs and advances on demand, taking
 * character maps from a shared cache and filling gaps from fallback faces. Segments name their run
 * by index, so drawing must use the run list the layout was given.
 */
#include "engine/textdraw/TFStringDrawing.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/FontFallback.h"
#include "platform/graphics/GraphicsContext.h"

#include <unicode/uchar.h> // u_charType / U_GET_GC_MASK: the alphanumeric categories L, M, N

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

using platform::LineBreakMode;
using platform::Ref;
using platform::Size;
using platform::TextAlignment;

namespace tf
{
namespace
{

constexpr char16_t kEllipsis = 0x2026;

bool isHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

bool isNewline(char16_t u)
{
    // LF, VT, FF and CR are contiguous from 0x0A to 0x0D. Layouter turns all of these units into
    // spaces when a single line is asked for.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Alphanumerics (letters, marks, digits) and the opening punctuation that starts a word.
bool isWordStart(char32_t c)
{
    // An opening bracket or quote counts as part of the word it precedes, so a line may break
    // before "(word" but not between the bracket and the letter. An apostrophe inside "don't"
    // likewise continues the word and offers no break.
    switch (c)
    {
    case '(':
    case '[':
    case '{':
    case '\'':
    case '"':
    case 0x2019:
    case 0x02BC:
        return true;
    default:
        break;
    }
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// The character map of each face, parsed once per face and kept for the next layouts (null: the
// face has no usable map). The last few faces are kept, each held with its map, so a face's
// address cannot come back as another face's while its entry lives.
class GlyphTableCache
{
public:
    static std::shared_ptr<const GlyphTable> tableFor(const platform::Ref<platform::Typeface>& face)
    {
        // Never destroyed: faces are not let go during the exit, after their font library may be.
        static auto* cache = new GlyphTableCache;
        return cache->find(face);
    }

private:
    static constexpr std::size_t kFacesKept = 16;

    struct Entry
    {
        platform::Ref<platform::Typeface> face;
        std::shared_ptr<const GlyphTable> table;
    };

    // Searches under the lock, parses without it and locks again to store, so a long parse does
    // not hold up other threads. Two threads that miss the same face together both parse and both
    // insert, with equal maps. A null map is stored as well, which spares a face without a usable
    // map from being parsed at each layout.
    std::shared_ptr<const GlyphTable> find(const platform::Ref<platform::Typeface>& face)
    {
        {
            std::lock_guard lock(lock_);
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].face.get() == face.get())
                {
                    // The most recent first, so the faces in use stay when others come.
                    std::rotate(entries_.begin(), entries_.begin() + std::ptrdiff_t(i),
                                entries_.begin() + std::ptrdiff_t(i) + 1);
                    return entries_.front().table;
                }
        }
        std::shared_ptr<const GlyphTable> table;
        if (const auto bytes = face->copyTableForTag(platform::tableTag("cmap")))
            table = GlyphTable::parse({bytes->bytes(), bytes->length()});
        std::lock_guard lock(lock_);
        // Hits and new entries both go to the front, so the back is the entry unused for longest,
        // and the list does not grow past kFacesKept.
        if (entries_.size() == kFacesKept)
            entries_.pop_back();
        entries_.insert(entries_.begin(), Entry{face, table});
        return table;
    }

    std::mutex lock_;
    std::vector<Entry> entries_;
};

// One attribute run over the work text, its glyphs mapped when the layout first enters it.
struct RunData
{
    // The run covers units [start, end). The vectors units, glyphs, advances and face run in
    // parallel, indexed by the character's position within the run.
    std::size_t start = 0;
    std::size_t end = 0;
    const TFAttributes* attributes = nullptr;
    Ref<TFFont> font;
    std::shared_ptr<const GlyphTable> table;
    bool mapped = false;
    std::vector<std::size_t> units; //!< first unit of each character
    std::vector<Glyph> glyphs;      //!< one per character
    std::vector<float> advances;    //!< points
    //! per character: 0, the font's own glyph, else faces[face - 1], the fallback face of a
    //! character the font lacks
    std::vector<std::uint8_t> face;
    std::vector<Ref<platform::Typeface>> faces;
};

// Gives the characters the run's font has no glyph for the glyph and advance of a fallback face.
void mapFallbacks(const std::u16string& text, RunData& d)
{
    // Filled before the early return, because the segment loop in layoutText reads face for runs
    // that get no fallbacks too.
    d.face.assign(d.glyphs.size(), 0);
    // A font without a usable character map draws its missing glyph throughout, as it always has.
    if (!d.font || !d.font->cgFont() || !d.table)
        return;
    const bool bold = d.font->cgFont()->isBold();
    for (std::size_t k = 0; k < d.glyphs.size(); ++k)
    {
        if (d.glyphs[k] != 0)
            continue;
        const std::size_t at = d.units[k];
        char32_t c = text[at];
        if (isHigh(text[at]) && at + 1 < d.end && isLow(text[at + 1]))
            c = (char32_t(text[at] - 0xD800) << 10) + (text[at + 1] - 0xDC00) + 0x10000;
        if (!platform::needsGlyph(c))
            continue;
        Ref<platform::Typeface> other = platform::fallbackTypefaceFor(c, bold);
        const Glyph g = other ? other->glyphForCodePoint(c) : Glyph(0);
        int advance = 0;
        // The glyph test comes first: it is 0 when there is no fallback face, and the short
        // circuit then keeps other from being dereferenced.
        if (g == 0 || !other->getGlyphAdvances(&g, 1, &advance))
            continue;
        auto known = std::find(d.faces.begin(), d.faces.end(), other);
        if (known == d.faces.end())
        {
            // The face index is one byte and 0 means the run's own font, so a run can name 255
            // fallback faces. A character that would need one more keeps the missing glyph.
            if (d.faces.size() == 255)
                continue;
            known = d.faces.insert(d.faces.end(), other);
        }
        d.face[k] = static_cast<std::uint8_t>(known - d.faces.begin() + 1);
        d.glyphs[k] = g;
        // The fallback face has its own units per em, so the run font's ratio would give a wrong
        // width. An advance of 600 at 12 points and 1000 units per em is 7.2 points.
        d.advances[k] =
            static_cast<float>(advance) * d.font->pointSize() / static_cast<float>(other->unitsPerEm());
    }
}

const TFAttributeValue* valueOrDefault(const TFAttributes& attributes, const char* key)
{
    // A key that is present wins over the default even when its value has an unexpected type; the
    // callers sort that out when they unpack the variant.
    auto it = attributes.find(key);
    if (it != attributes.end())
        return &it->second;
    const auto& defaults = defaultAttributes();
    it = defaults.find(key);
    return it == defaults.end() ? nullptr : &it->second;
}

Ref<TFFont> fontOf(const TFAttributes& attributes)
{
    const auto* v = valueOrDefault(attributes, TFFontAttributeName);
    // A null font or a value of another type leads to the default font. That one can be null too,
    // when the platform font could not be made, so callers test the result.
    const auto* font = v ? std::get_if<Ref<TFFont>>(v) : nullptr;
    if (font && *font)
        return *font;
    const auto* fallback = std::get_if<Ref<TFFont>>(&defaultAttributes().at(TFFontAttributeName));
    return fallback ? *fallback : nullptr;
}

Ref<platform::Color> colorOf(const TFAttributes& attributes, const char* key)
{
    const auto* v = valueOrDefault(attributes, key);
    const auto* color = v ? std::get_if<Ref<platform::Color>>(v) : nullptr;
    // Unlike fontOf, a value of the wrong type does not lead back to the default: the answer is
    // null and the drawing code sets no colour.
    return color ? *color : nullptr;
}

long long underlineOf(const TFAttributes& attributes)
{
    const auto* v = valueOrDefault(attributes, TFUnderlineStyleAttributeName);
    if (!v)
        return 0;
    if (const auto* i = std::get_if<long long>(v))
        return *i;
    // A style stored as a floating-point number is truncated, so 1.0 counts as 1.
    if (const auto* d = std::get_if<double>(v))
        return static_cast<long long>(*d);
    return 0;
}

void mapAdvances(const TFFont& font, const std::vector<Glyph>& glyphs, std::vector<float>& advances)
{
    // Sized before the early returns, so there is one advance per glyph even when the face is
    // missing or refuses.
    advances.assign(glyphs.size(), 0.f);
    if (glyphs.empty() || !font.cgFont())
        return;
    std::vector<int> units(glyphs.size());
    if (!font.cgFont()->getGlyphAdvances(glyphs.data(), glyphs.size(), units.data()))
        return; // the font refuses: zero advances
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        advances[i] = static_cast<float>(units[i]) * font.ratio();
}

class Layouter
{
public:
    // Copies the text and clamps the runs to it, but keeps only pointers to the attributes. The
    // run list must therefore outlive this object, while the caller's text need not.
    Layouter(std::u16string_view text, const std::vector<TFAttributeRun>& runs, unsigned numberOfLines)
    {
        text_.assign(text.begin(), text.end());
        if (numberOfLines == 1)
        {
            std::u16string work;
            for (std::size_t i = 0; i < text_.size(); ++i)
            {
                // A CR LF pair gives one space, not two: "a\r\nb" becomes "a b".
                if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')
                    ++i;
                work.push_back(isNewline(text_[i]) ? u' ' : text_[i]);
            }
            text_ = std::move(work);
        }
        // An empty list is replaced by one run without attributes, so runs_ has a front element
        // and the defaults supply font and colours. It is static because the runs point into it.
        static const std::vector<TFAttributeRun> none{TFAttributeRun{}};
        const auto& list = runs.empty() ? none : runs;
        const std::size_t length = text_.size();
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            RunData r;
            r.start = std::min(list[i].index, length);
            // Each run ends where the next begins, kept between its own start and the text length.
            // Indexes 0, 5 and 9 over 7 units give [0,5), [5,7) and the empty [7,7).
            r.end = i + 1 < list.size() ? std::min(std::max(list[i + 1].index, r.start), length) : length;
            r.attributes = &list[i].attributes;
            runs_.push_back(std::move(r));
        }
        // Units before the first index are given to the first run, so the text is covered from its
        // start.
        runs_.front().start = 0;
    }

    std::u16string& text() { return text_; }
    std::vector<RunData>& runs() { return runs_; }

    // Maps a run when it is first needed, so runs beyond the last line laid out are not mapped at
    // all. The references returned stay valid because runs_ does not change size after
    // construction.
    RunData& run(std::size_t r)
    {
        RunData& d = runs_[r];
        if (d.mapped)
            return d;
        d.mapped = true;
        d.font = fontOf(*d.attributes);
        if (d.font && d.font->cgFont())
            d.table = GlyphTableCache::tableFor(d.font->cgFont());
        // Steps over the text as mapCharacters does, within the same bounds, which keeps units and
        // glyphs equally long. A surrogate pair split between two runs counts as two characters.
        for (std::size_t i = d.start; i < d.end; ++i)
        {
            d.units.push_back(i);
            if (isHigh(text_[i]) && i + 1 < d.end && isLow(text_[i + 1]))
                ++i;
        }
        d.glyphs.assign(d.units.size(), 0);
        const std::size_t count = d.end - d.start;
        if (d.table && count)
            d.table->mapCharacters(text_.data() + d.start, count, d.glyphs.data());
        if (d.font)
            mapAdvances(*d.font, d.glyphs, d.advances);
        else
            d.advances.assign(d.glyphs.size(), 0.f);
        // Has to come last, because it overwrites the glyphs and advances of the characters the
        // font lacks.
        mapFallbacks(text_, d);
        return d;
    }

    // The run that holds unit index pos: the last non-empty run starting at or before it.
    std::size_t runAt(std::size_t pos) const
    {
        // 0 is also the answer when every run is empty.
        std::size_t r = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].start <= pos && runs_[i].end > runs_[i].start)
                r = i;
        return r;
    }

    std::size_t glyphIndex(std::size_t r, std::size_t pos)
    {
        const auto& units = run(r).units;
        // For characters starting at units 0, 1 and 3, position 3 answers 2. A position at the
        // run's end answers the number of characters, one past the last glyph.
        return static_cast<std::size_t>(std::lower_bound(units.begin(), units.end(), pos) - units.begin());
    }

    Glyph ellipsisGlyph(std::size_t r)
    {
        RunData& d = run(r);
        // Stays 0, the missing glyph, when the run has no map or the map has no ellipsis; fallback
        // faces are not tried for it.
        Glyph g = 0;
        if (d.table)
            d.table->mapCharacters(&kEllipsis, 1, &g);
        return g;
    }

    float ellipsisAdvance(std::size_t r, Glyph g)
    {
        RunData& d = run(r);
        std::vector<float> adv;
        if (d.font)
            mapAdvances(*d.font, {g}, adv);
        return adv.empty() ? 0.f : adv[0];
    }

private:
    std::u16string text_;
    std::vector<RunData> runs_;
};

struct BreakPoint
{
    // What a line needs to return to its last break opportunity once it overflows. Height and
    // width are those reached before the character at pos, so that character is left out of both.
    bool valid = false;
    std::size_t pos = 0;
    std::size_t glyph = 0;
    std::size_t run = 0;
    float lineHeight = 0;
    float width = 0;
};

float leadingOf(const RunData& d)
{
    return d.font ? d.font->leading() : 0.f;
}
float ascenderOf(const RunData& d)
{
    return d.font ? d.font->ascender() : 0.f;
}

} // namespace

const TFAttributes& defaultAttributes()
{
    // Built on first use and shared by every text. The font entry is present even when it holds a
    // null font, so looking the key up with at() in fontOf cannot throw.
    static const TFAttributes defaults = []
    {
        TFAttributes d;
        const auto system = platform::Font::systemFontOfSize(12);
        d[TFFontAttributeName] = TFFont::fontWithUIFont(system.get());
        d[TFForegroundColorAttributeName] = platform::Color::blackColor();
        d[TFBackgroundColorAttributeName] = platform::Color::clearColor();
        d[TFUnderlineStyleAttributeName] = 0LL;
        return d;
    }();
    return defaults;
}

std::vector<TFAttributeRun> attributeRunForFont(const TFFont& font)
{
    TFAttributes a;
    // The cast only satisfies the Ref constructor. A single run at index 0 covers the whole text.
    a[TFFontAttributeName] = Ref<TFFont>(const_cast<TFFont*>(&font));
    return {TFAttributeRun{0, std::move(a)}};
}

// Fills lines greedily. The inner loop walks characters until a newline, the end of the text or an
// overflow decides where the line ends; the remainder of the outer loop collects the glyph ranges,
// adds the ellipsis, aligns and emits segments. pos, r and gi belong together as the text unit,
// the run that holds it and the glyph within that run, so a change of pos or run outside the
// normal advance needs gi looked up again.
Layout layoutText(std::u16string_view input, const std::vector<TFAttributeRun>& runList, Size constrained,
                  unsigned numberOfLines, LineBreakMode mode, TextAlignment alignment)
{
    Layouter L(input, runList, numberOfLines);
    const std::u16string& text = L.text();
    const std::size_t len = text.size();
    const float W = constrained.width;
    const float H = constrained.height;

    Layout out;
    std::size_t pos = 0;
    std::size_t r = L.runAt(0);
    float top = 0;
    unsigned lineNo = 0;
    bool done = false;
    // Empty text gives no lines and a zero size. A newline at the very end opens no further line:
    // "a\n" is one line, because next already equals the length.
    while (pos < len && !done)
    {
        ++lineNo;
        // A line count of 0 means no limit, so only the height or the end of the text can then
        // make a line the last.
        bool last = numberOfLines != 0 && lineNo == numberOfLines;
        if (pos >= L.run(r).end)
            r = L.runAt(pos);
        const RunData& startData = L.run(r);
        float lineHeight = leadingOf(startData);
        float lineAscender = ascenderOf(startData);
        float width = 0;
        BreakPoint bp;
        bool inWord = false;
        const std::size_t startPos = pos;
        const std::size_t startRun = r;
        std::size_t gi = L.glyphIndex(r, pos);
        const std::size_t startGlyph = gi;

        // The line shows [startPos, endPos) and the following one begins at next. The units
        // between them, a newline or the spaces at a break, are consumed without being drawn.
        std::size_t endPos = pos, endRun = r, endGlyph = gi, next = pos;
        float lineWidth = 0, usedHeight = lineHeight;
        for (;;)
        {
            if (pos >= len)
            {
                endPos = next = pos;
                endRun = r;
                endGlyph = gi;
                lineWidth = width;
                usedHeight = lineHeight;
                // next equals the length here, which also keeps a text that fits completely from
                // getting an ellipsis.
                last = true;
                break;
            }
            bool full = false;
            if (pos >= L.run(r).end)
            {
                r = L.runAt(pos);
                gi = L.glyphIndex(r, pos);
                const RunData& d = L.run(r);
                if (leadingOf(d) > lineHeight)
                {
                    lineHeight = leadingOf(d);
                    // A taller run met inside the line raises its height. If its ascender does not
                    // fit below top, the line is closed as full and as the last one: top 30 and
                    // ascender 12 exceed a height of 40.
                    if (top + ascenderOf(d) > H)
                    {
                        last = true;
                        full = true;
                    }
                }
                lineAscender = std::max(lineAscender, ascenderOf(d));
            }
            RunData& d = L.run(r);
            const char16_t u = text[pos];
            // The distance to the next character's first unit, 2 for a surrogate pair and
            // otherwise 1. For the last character of the run, the run's end takes the place of the
            // next entry.
            const std::size_t units = (gi + 1 < d.units.size() ? d.units[gi + 1] : d.end) - pos;
            if (!full)
            {
                char32_t c = u;
                if (units == 2)
                    c = (char32_t(u - 0xD800) << 10) + (text[pos + 1] - 0xDC00) + 0x10000;
                // A space leaves inWord as it was, so the word after it does not move the break
                // point. In "one two" it stays at index 3, and the width stored with it excludes
                // the space.
                if (c == ' ')
                    bp = {true, pos, gi, r, lineHeight, width};
                else if (isWordStart(c))
                {
                    // Only the first character of a word offers a break. A hyphen clears inWord,
                    // so "well-known" can also break at index 5, before the k, and the hyphen
                    // stays on the first line.
                    if (!inWord)
                        bp = {true, pos, gi, r, lineHeight, width};
                    inWord = true;
                }
                else
                    inWord = false;

                if (u == '\n' || u == 0x85 || u == '\r')
                {
                    endPos = pos;
                    endRun = r;
                    endGlyph = gi;
                    lineWidth = width;
                    usedHeight = lineHeight;
                    // CR LF is consumed as one line end; otherwise the LF would open an empty line
                    // of its own.
                    next = pos + ((u == '\r' && pos + 1 < len && text[pos + 1] == '\n') ? 2 : 1);
                    break;
                }
                const float advance = d.advances[gi];
                // The first character of a line always joins it, so every line makes progress.
                if (width + advance <= W || pos == startPos)
                {
                    width += advance;
                    pos += units;
                    ++gi;
                    continue;
                }
            }
            // The line is full.
            if (top + lineHeight + ascenderOf(L.run(r)) > H)
                last = true;
            // The line is cut at the current character when the mode asks for it, when no break
            // point lies after its start, as in a word wider than the line, or when a clipped last
            // line should fill the width instead of ending at a word.
            const bool atCharacter = mode == LineBreakMode::CharacterWrap ||
                                     !(bp.valid && bp.pos > startPos) ||
                                     (mode == LineBreakMode::Clip && last);
            if (atCharacter || pos == startPos)
            {
                endPos = next = pos;
                endRun = r;
                endGlyph = gi;
                lineWidth = width;
                usedHeight = lineHeight;
                break;
            }
            endPos = bp.pos;
            endRun = bp.run;
            endGlyph = bp.glyph;
            lineWidth = bp.width;
            usedHeight = bp.lineHeight;
            // A further line needs room only for its ascender, not for its full height. With top
            // 0, line height 15 and ascender 12, a height of 27 allows a second line and 26 does
            // not. The test is repeated here with the height and run of the break point, which can
            // differ from those at the overflow.
            if (!last && top + bp.lineHeight + ascenderOf(L.run(bp.run)) > H)
                last = true;
            next = bp.pos;
            // Spaces at a word break belong to neither line, so the next line does not begin with
            // an indent.
            while (next < len && text[next] == ' ')
                ++next;
            // The run has to go back together with the position. The outer loop looks for another
            // run only when pos is past the end of r, not when it lies before its start.
            r = bp.run;
            break;
        }

        LaidOutLine line;
        line.start = startPos;
        line.end = endPos;
        line.top = top;
        line.height = usedHeight;
        line.ascender = lineAscender;

        // Per-run glyph ranges of the line.
        struct Piece
        {
            std::size_t run, g0, g1;
        };
        std::vector<Piece> pieces;
        // The first run is cut at startGlyph and the last at endGlyph, while runs between them are
        // taken whole. A line from glyph 4 of run 0 to glyph 3 of run 2 gives run 0 from 4 to its
        // end, all of run 1, and glyphs 0 to 2 of run 2.
        for (std::size_t k = startRun; k <= endRun && k < L.runs().size(); ++k)
        {
            RunData& d = L.run(k);
            if (d.end <= d.start && k != endRun)
                continue;
            const std::size_t g0 = k == startRun ? startGlyph : 0;
            const std::size_t g1 = k == endRun ? endGlyph : d.glyphs.size();
            if (g1 < g0)
                continue;
            pieces.push_back({k, g0, g1});
        }

        Glyph ellipsis = 0;
        float ellipsisAdvance = 0;
        // The ellipsis marks text left over after the last line, so a last line that reaches the
        // end of the text does not get one.
        const bool truncate = last && next < len && mode == LineBreakMode::TailTruncation;
        if (truncate)
        {
            std::size_t charCount = 0;
            for (const auto& p : pieces)
                charCount += p.g1 - p.g0;
            // The ellipsis is taken from the font of the last run on the line. dropLast chooses it
            // again when trimming reaches a run with another font, since glyph and advance both
            // depend on it.
            std::size_t ellRun = pieces.empty() ? endRun : pieces.back().run;
            ellipsis = L.ellipsisGlyph(ellRun);
            ellipsisAdvance = L.ellipsisAdvance(ellRun, ellipsis);
            auto dropLast = [&]
            {
                // Emptied pieces at the end are removed before a character is taken. Both callers
                // hold charCount above 1, so the piece this stops at still has a glyph to give up.
                while (!pieces.empty() && pieces.back().g1 == pieces.back().g0 && pieces.size() > 1)
                    pieces.pop_back();
                Piece& p = pieces.back();
                --p.g1;
                lineWidth -= L.run(p.run).advances[p.g1];
                --charCount;
                if (L.run(p.run).font != L.run(ellRun).font)
                {
                    ellRun = p.run;
                    ellipsis = L.ellipsisGlyph(ellRun);
                    ellipsisAdvance = L.ellipsisAdvance(ellRun, ellipsis);
                }
            };
            auto lastIsSpace = [&]
            {
                for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                    if (it->g1 > it->g0)
                        return text[L.run(it->run).units[it->g1 - 1]] == u' ';
                return false;
            };
            // Drops characters until the ellipsis fits, then any spaces before it. With a width of
            // 50, a line of 48, an ellipsis of 8 and characters of 6, one drop gives 42 + 8 = 50,
            // which fits. The first character stays even when it and the ellipsis together are too
            // wide.
            while (charCount > 1)
            {
                if (lineWidth + ellipsisAdvance <= W)
                {
                    while (charCount > 1 && lastIsSpace())
                        dropLast();
                    break;
                }
                dropLast();
            }
            // The ellipsis is attached to the last piece, so emptied ones must go first or it
            // would be drawn with the attributes of a run no longer shown.
            while (pieces.size() > 1 && pieces.back().g1 == pieces.back().g0)
                pieces.pop_back();
            lineWidth += ellipsisAdvance;
            line.ellipsis = true;
            if (pieces.empty())
                pieces.push_back({ellRun, 0, 0});
            if (!pieces.empty())
            {
                const Piece& p = pieces.back();
                // The end becomes the first unit that is no longer shown: the start of the first
                // dropped character, or the run's end when the piece reaches it.
                line.end = p.g1 < L.run(p.run).units.size() ? L.run(p.run).units[p.g1] : L.run(p.run).end;
            }
        }
        line.width = lineWidth;

        // Measured from the left edge of the constraint; the origin of the rect is added when
        // drawing. A line of 120 in a width of 200 starts at 40 when centred and at 80 on the
        // right.
        float x = 0;
        if (alignment == TextAlignment::Center)
            x = (W - lineWidth) * 0.5f;
        else if (alignment == TextAlignment::Right)
            x = W - lineWidth;
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            const Piece& p = pieces[i];
            RunData& d = L.run(p.run);
            // One segment per stretch of one face.
            std::size_t g = p.g0;
            // The body runs at least once, so an empty piece still yields a segment, which the
            // ellipsis may need.
            do
            {
                LineSegment seg;
                seg.run = p.run;
                seg.x = x;
                // A change of face ends the segment, because one face is set for each call that
                // shows glyphs. Face indexes 0, 0, 1, 1, 0 give three segments.
                const std::uint8_t face = g < p.g1 ? d.face[g] : 0;
                if (face != 0)
                    seg.face = d.faces[face - 1];
                for (; g < p.g1 && d.face[g] == face; ++g)
                {
                    seg.glyphs.push_back(d.glyphs[g]);
                    seg.width += d.advances[g];
                }
                x += seg.width;
                line.segments.push_back(std::move(seg));
            } while (g < p.g1);
            if (line.ellipsis && i + 1 == pieces.size())
            {
                // The ellipsis is the run font's glyph.
                if (line.segments.back().face)
                {
                    LineSegment seg;
                    seg.run = p.run;
                    seg.x = x;
                    line.segments.push_back(std::move(seg));
                }
                line.segments.back().glyphs.push_back(ellipsis);
                line.segments.back().width += ellipsisAdvance;
                x += ellipsisAdvance;
            }
        }

        out.size.width = std::max(out.size.width, lineWidth);
        out.size.height += usedHeight;
        top += usedHeight;
        out.lines.push_back(std::move(line));
        pos = next;
        if (last)
            done = true;
    }
    // Line positions index this working text. For a single line it has spaces in place of
    // newlines, so it can differ from the input.
    out.text = text;
    return out;
}

Size drawOrSizeTextConstrainedToSize(bool draw, std::u16string_view text,
                                     const std::vector<TFAttributeRun>& runs, Size constrained,
                                     unsigned numberOfLines, LineBreakMode mode, TextAlignment alignment,
                                     bool ignoreColors)
{
    const Layout layout = layoutText(text, runs, constrained, numberOfLines, mode, alignment);
    // The layout is complete by now, so the size returned is the same whether or not anything is
    // drawn. Without a context a draw request only measures.
    platform::GraphicsContext* ctx = draw ? platform::currentContext() : nullptr;
    if (!ctx)
        return layout.size;
    // Mirrors the single empty run Layouter uses for an empty list, so seg.run is a valid index
    // here too.
    static const std::vector<TFAttributeRun> none{TFAttributeRun{}};
    const auto& list = runs.empty() ? none : runs;
    for (const auto& line : layout.lines)
    {
        for (const auto& seg : line.segments)
        {
            const TFAttributes& attributes = list[seg.run].attributes;
            const Ref<TFFont> font = fontOf(attributes);
            if (!font)
                continue;
            // A fallback segment has its own face but keeps the run's point size, as mapFallbacks
            // assumed for its advances.
            ctx->setFont(seg.face ? seg.face : font->cgFont());
            ctx->setFontSize(font->pointSize());
            if (!ignoreColors)
            {
                const auto background = colorOf(attributes, TFBackgroundColorAttributeName);
                if (background && !background->isEqual(*platform::Color::clearColor()))
                {
                    ctx->setBlendMode(platform::BlendMode::Normal);
                    ctx->setFillColorWithColor(*background);
                    ctx->fillRect({seg.x, line.top, seg.width, line.height});
                }
                // Set after the background is painted, because both use the same fill colour; in
                // the other order the glyphs would be drawn in the background colour.
                if (const auto foreground = colorOf(attributes, TFForegroundColorAttributeName))
                    ctx->setFillColorWithColor(*foreground);
            }
            // The line's largest ascender places the baseline for all its segments, so runs of
            // different sizes stand on one line. A top of 20 and an ascender of 12 put it at 32.
            const float baseline = line.top + line.ascender;
            if (!seg.glyphs.empty())
                ctx->showGlyphsAtPoint(seg.x, baseline, seg.glyphs.data(), seg.glyphs.size());
            // A non-zero low byte of the style asks for an underline; higher bits are ignored. It
            // is a bar 1 point high at the baseline, as wide as the segment and in the current
            // fill colour.
            if ((underlineOf(attributes) & 0xFF) != 0)
                ctx->fillRect({seg.x, baseline, seg.width, 1});
        }
    }
    return layout.size;
}

Size drawTextInRect(platform::Rect rect, std::u16string_view text, const std::vector<TFAttributeRun>& runs,
                    LineBreakMode mode, TextAlignment alignment, unsigned numberOfLines, bool ignoreColors)
{
    platform::GraphicsContext* ctx = platform::currentContext();
    if (!ctx)
        return drawOrSizeTextConstrainedToSize(false, text, runs, rect.size, numberOfLines, mode, alignment,
                                               ignoreColors);
    // The text matrix is kept by hand and put back after the graphics state is restored, so the
    // caller finds its own matrix again.
    const platform::AffineTransform oldMatrix = ctx->textMatrix();
    ctx->saveGState();
    // Layout positions grow downwards while glyph outlines grow upwards from the baseline, so the
    // vertical axis of the glyphs is flipped.
    ctx->setTextMatrix({1, 0, 0, -1, 0, 0});
    // The layout starts at 0, 0, so the origin is moved to the corner of the rect instead of being
    // added to each segment.
    ctx->translateCTM(rect.origin.x, rect.origin.y);
    ctx->setTextDrawingMode(platform::TextDrawingMode::Fill);
    const Size size = drawOrSizeTextConstrainedToSize(true, text, runs, rect.size, numberOfLines, mode,
                                                      alignment, ignoreColors);
    ctx->restoreGState();
    ctx->setTextMatrix(oldMatrix);
    return size;
}

} // namespace tf

namespace
{

Size roundedUp(Size s)
{
    // Measured sizes go up to whole points, so a frame made from one is not a fraction too small:
    // 40.2 becomes 41. The draw functions return their size unrounded.
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size plainDraw(std::string_view text, platform::Rect rect, const TFFont& font, LineBreakMode mode,
               TextAlignment alignment, unsigned lines)
{
    // Colours are ignored because this run has only a font: the default black would otherwise
    // replace the fill colour the caller has set on the context.
    return tf::drawTextInRect(rect, platform::toUTF16(text), tf::attributeRunForFont(font), mode, alignment,
                              lines, true);
}

} // namespace

Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font, LineBreakMode mode,
                TextAlignment alignment, unsigned numberOfLines)
{
    return plainDraw(text, rect, font, mode, alignment, numberOfLines);
}
Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font, LineBreakMode mode,
                TextAlignment alignment)
{
    // 0 lines means as many as the height of the rect allows.
    return plainDraw(text, rect, font, mode, alignment, 0);
}
Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font, LineBreakMode mode)
{
    return plainDraw(text, rect, font, mode, TextAlignment::Left, 0);
}
Size drawInRect(std::string_view text, platform::Rect rect, const TFFont& font)
{
    return plainDraw(text, rect, font, LineBreakMode::WordWrap, TextAlignment::Left, 0);
}
Size drawAtPoint(std::string_view text, platform::Point point, float width, const TFFont& font,
                 LineBreakMode mode)
{
    // One line with practically unlimited height, so only the width can cut the text, and newlines
    // are drawn as spaces.
    return plainDraw(text, {point.x, point.y, width, TFLargestFloat}, font, mode, TextAlignment::Left, 1);
}
Size drawAtPoint(std::string_view text, platform::Point point, const TFFont& font)
{
    return drawAtPoint(text, point, TFLargestFloat, font, LineBreakMode::Clip);
}
Size sizeWithTFFont(std::string_view text, const TFFont& font, Size constrained, LineBreakMode mode,
                    unsigned numberOfLines)
{
    // Alignment moves segments sideways but does not enter the size, so any value would serve
    // here.
    return roundedUp(tf::drawOrSizeTextConstrainedToSize(false, platform::toUTF16(text),
                                                         tf::attributeRunForFont(font), constrained,
                                                         numberOfLines, mode, TextAlignment::Left, true));
}
Size sizeWithTFFont(std::string_view text, const TFFont& font, Size constrained, LineBreakMode mode)
{
    return sizeWithTFFont(text, font, constrained, mode, 0);
}
Size sizeWithTFFont(std::string_view text, const TFFont& font, Size constrained)
{
    return sizeWithTFFont(text, font, constrained, LineBreakMode::WordWrap, 0);
}
Size sizeWithTFFont(std::string_view text, const TFFont& font)
{
    // The natural size of the text on one line: with no effective width limit nothing wraps, and
    // newlines count as spaces.
    return sizeWithTFFont(text, font, {TFLargestFloat, TFLargestFloat}, LineBreakMode::Clip, 1);
}

namespace
{
Ref<TFFont> fontFor(const Ref<platform::Typeface>& face, float size)
{
    // Null for a missing face or one without units per em. The functions below then draw nothing
    // and answer an empty size.
    return TFFont::fontWithCGFont(face, size);
}
} // namespace

Size drawInRect(std::string_view text, platform::Rect rect, const Ref<platform::Typeface>& font,
                float pointSize, LineBreakMode mode, TextAlignment alignment)
{
    const auto f = fontFor(font, pointSize);
    return f ? drawInRect(text, rect, *f, mode, alignment) : Size{};
}
Size drawInRect(std::string_view text, platform::Rect rect, const Ref<platform::Typeface>& font,
                float pointSize, LineBreakMode mode)
{
    return drawInRect(text, rect, font, pointSize, mode, TextAlignment::Left);
}
Size drawInRect(std::string_view text, platform::Rect rect, const Ref<platform::Typeface>& font,
                float pointSize)
{
    return drawInRect(text, rect, font, pointSize, LineBreakMode::WordWrap, TextAlignment::Left);
}
Size drawAtPoint(std::string_view text, platform::Point point, const Ref<platform::Typeface>& font,
                 float pointSize)
{
    const auto f = fontFor(font, pointSize);
    return f ? drawAtPoint(text, point, *f) : Size{};
}
Size sizeWithCGFont(std::string_view text, const Ref<platform::Typeface>& font, float pointSize,
                    Size constrained, LineBreakMode mode)
{
    const auto f = fontFor(font, pointSize);
    return f ? sizeWithTFFont(text, *f, constrained, mode) : Size{};
}
Size sizeWithCGFont(std::string_view text, const Ref<platform::Typeface>& font, float pointSize,
                    Size constrained)
{
    return sizeWithCGFont(text, font, pointSize, constrained, LineBreakMode::WordWrap);
}
Size sizeWithCGFont(std::string_view text, const Ref<platform::Typeface>& font, float pointSize)
{
    const auto f = fontFor(font, pointSize);
    return f ? sizeWithTFFont(text, *f) : Size{};
}

// --- attributed drawing ---

Size TFAttributedString::drawInRect(platform::Rect rect, LineBreakMode mode, TextAlignment alignment,
                                    unsigned numberOfLines) const
{
    // Colours are honoured here: a run without its own gets the default black on clear, whatever
    // fill colour the context had before.
    return tf::drawTextInRect(rect, buffer_, runs_, mode, alignment, numberOfLines, false);
}
Size TFAttributedString::drawInRect(platform::Rect rect, LineBreakMode mode, TextAlignment alignment) const
{
    return drawInRect(rect, mode, alignment, 0);
}
Size TFAttributedString::drawInRect(platform::Rect rect, LineBreakMode mode) const
{
    return drawInRect(rect, mode, TextAlignment::Left, 0);
}
Size TFAttributedString::drawInRect(platform::Rect rect) const
{
    return drawInRect(rect, LineBreakMode::WordWrap, TextAlignment::Left, 0);
}
Size TFAttributedString::drawAtPoint(platform::Point point, float width, LineBreakMode mode) const
{
    // As with plain text, the limit of one line turns newlines into spaces and leaves the width as
    // the only bound.
    return drawInRect({point.x, point.y, width, TFLargestFloat}, mode, TextAlignment::Left, 1);
}
Size TFAttributedString::drawAtPoint(platform::Point point) const
{
    return drawAtPoint(point, TFLargestFloat, LineBreakMode::Clip);
}
Size TFAttributedString::sizeConstrainedToSize(Size size, LineBreakMode mode, unsigned numberOfLines) const
{
    // Uses the same buffer and runs as drawInRect, so equal width, height, mode and line limit
    // give the same line breaks as the draw.
    return roundedUp(tf::drawOrSizeTextConstrainedToSize(false, buffer_, runs_, size, numberOfLines, mode,
                                                         TextAlignment::Left, false));
}
Size TFAttributedString::sizeConstrainedToSize(Size size, LineBreakMode mode) const
{
    return sizeConstrainedToSize(size, mode, 0);
}
Size TFAttributedString::sizeConstrainedToSize(Size size) const
{
    return sizeConstrainedToSize(size, LineBreakMode::WordWrap, 0);
}
Size TFAttributedString::size() const
{
    return sizeConstrainedToSize({TFLargestFloat, TFLargestFloat}, LineBreakMode::Clip, 1);
}
