/*
 * Reads bitmap font descriptions and lays text out with them. A label asks FNTConfigLoadFile for
 * its font, which comes from the cache or is parsed line by line into a glyph table and a kerning
 * map; the label then opens the font's image as its sprite batch. Each change of text hides the
 * existing sprites, and createFontChars shows, moves or adds one for each drawable UTF-16 unit,
 * finding it by a tag equal to the unit's index. Colour and opacity are kept in the label as well
 * as in the sprites, so that sprites made later get them too.
 */
#include "engine/core/GXLabelBMFont.h"

#include "engine/base/GXFileUtils.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

using platform::Ref;

// ---------------------------------------------------------------------------------------------------
// Reading fnt text

namespace
{

// Line feed is left out because the parser has already split the text at it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// A line split at every "=": piece k (k > 0) is the value after the k-th "=" followed by the name of
// the next key.
class Pieces
{
public:
    // Makes one piece more than there are "=" signs, so a line without any gives a single piece.
    // For "char id=65 x=10" the pieces are "char id", "65 x" and "10". The pieces are views, so
    // the text behind the line must outlive this object.
    explicit Pieces(std::string_view line)
    {
        std::size_t start = 0;
        for (;;)
        {
            const std::size_t eq = line.find('=', start);
            pieces_.push_back(
                line.substr(start, eq == std::string_view::npos ? std::string_view::npos : eq - start));
            if (eq == std::string_view::npos)
                break;
            start = eq + 1;
        }
    }

    [[nodiscard]] std::size_t count() const { return pieces_.size(); }
    [[nodiscard]] std::string_view piece(std::size_t k) const { return pieces_[k]; }

    // The name before the k-th "=": the last word of piece k - 1.
    [[nodiscard]] std::string_view keyBefore(std::size_t k) const
    {
        // In the example "65 x", the scan back from the end stops at the blank and leaves "x".
        // Needs k of at least 1 and below count().
        std::string_view p = pieces_[k - 1];
        while (!p.empty() && isBlank(p.back()))
            p.remove_suffix(1);
        std::size_t i = p.size();
        while (i > 0 && !isBlank(p[i - 1]))
            --i;
        return p.substr(i);
    }

    // The integer value of the key at piece k: blanks, an optional sign, digits, then only blanks and
    // at most the next key's name.
    bool number(std::size_t k, std::string_view key, int* value, std::string* why) const
    {
        // The count is tested first because keyBefore indexes the pieces without a check. On
        // failure value stays untouched and why gets only the end of a sentence, which the
        // parser's fail completes with the line number and kind.
        if (k >= count() || keyBefore(k) != key)
        {
            *why = "has no \"" + std::string(key) + "\" value where it belongs";
            return false;
        }
        std::string_view p = pieces_[k];
        std::size_t i = 0;
        while (i < p.size() && isBlank(p[i]))
            ++i;
        if (i < p.size() && (p[i] == '-' || p[i] == '+'))
            ++i;
        const std::size_t digits = i;
        while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])))
            ++i;
        // A sign alone, or no digits at all, fails here.
        bool ok = i > digits;
        if (ok && i < p.size())
        {
            // After the number: blanks, then nothing or one word (the next key).
            if (!isBlank(p[i]))
                ok = false;
            // What follows the digits may hold one word at most: "12 yoffset" passes, while "12 3
            // yoffset" fails on the inner blank and "12.5 x" already failed on the dot.
            std::string_view rest = p.substr(i);
            while (!rest.empty() && isBlank(rest.front()))
                rest.remove_prefix(1);
            while (!rest.empty() && isBlank(rest.back()))
                rest.remove_suffix(1);
            if (rest.find_first_of(" \t") != std::string_view::npos)
                ok = false;
        }
        if (!ok)
        {
            *why = "has a \"" + std::string(key) + "\" value that is not a whole number";
            return false;
        }
        *value = platform::intValue(p);
        return true;
    }

private:
    std::vector<std::string_view> pieces_;
};

} // namespace

bool GXBMFontConfiguration::parseConfigText(std::string_view text, const std::string& fntFile,
                                            std::string* error)
{
    // Parsing fills a separate object, so a damaged line can return at once without leaving this
    // one half changed. It lives on the heap because the 2048-entry glyph table is large for a
    // stack.
    auto fresh = std::make_unique<GXBMFontConfiguration>();
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    std::string why;
    auto fail = [&](const char* kind)
    {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": the " + kind + " line " + why;
        return false;
    };
    // With five bytes and a line break at index 2, lines start at 0 and 3; then start becomes 6
    // and the loop ends. An empty text still gets one pass, with an empty line that matches no
    // branch. Lines of an unknown kind are passed over in the same way.
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (startsWith(line, "info face"))
            continue;
        if (startsWith(line, "common lineHeight"))
        {
            int height = 0;
            if (!Pieces(line).number(1, "lineHeight", &height, &why))
                return fail("common");
            fresh->commonHeight_ = static_cast<std::uint32_t>(height);
        }
        else if (startsWith(line, "page id"))
        {
            // For a line such as page id=0 file="font.png", piece 1 is "0 file" and piece 2 is the
            // quoted name. The page number itself is not read.
            Pieces pieces(line);
            if (pieces.count() < 3 || pieces.keyBefore(2) != "file")
            {
                why = "has no \"file\" value where it belongs";
                return fail("page");
            }
            const std::string_view value = pieces.piece(2);
            const std::size_t open = value.find('"');
            // Passing npos on when there is no opening quote lets the one test below catch a
            // missing quote of either kind as well as an empty name.
            const std::size_t close = open == std::string_view::npos ? open : value.find('"', open + 1);
            if (close == std::string_view::npos || close == open + 1)
            {
                why = "has no quoted image file name";
                return fail("page");
            }
            fresh->atlasName_ =
                platform::stringByAppendingPathComponent(platform::stringByDeletingLastPathComponent(fntFile),
                                                         value.substr(open + 1, close - open - 1));
        }
        else if (startsWith(line, "chars c"))
            continue;
        else if (startsWith(line, "char"))
        {
            // This branch must come after the "chars c" one, since the prefix "char" matches the
            // count line too. The keys must stand in exactly this order; anything after xadvance
            // is not examined, apart from its own value's ending.
            Pieces pieces(line);
            int id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, xa = 0;
            if (!pieces.number(1, "id", &id, &why) || !pieces.number(2, "x", &x, &why) ||
                !pieces.number(3, "y", &y, &why) || !pieces.number(4, "width", &w, &why) ||
                !pieces.number(5, "height", &h, &why) || !pieces.number(6, "xoffset", &xo, &why) ||
                !pieces.number(7, "yoffset", &yo, &why) || !pieces.number(8, "xadvance", &xa, &why))
                return fail("char");
            // A negative id becomes a very large unsigned number, so the single upper bound also
            // keeps it from indexing before the table. Such a line is counted and skipped, not
            // treated as damage.
            const auto charID = static_cast<std::uint32_t>(id);
            if (charID >= kMaxChars)
            {
                ++fresh->ignoredGlyphs_;
                continue;
            }
            // A second line with the same id overwrites the first.
            gxBMFontDef& def = fresh->BMFontArray_[charID];
            def.charID = charID;
            def.rect = CGRectMake(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                  static_cast<float>(h));
            def.xOffset = xo;
            def.yOffset = yo;
            def.xAdvance = xa;
        }
        else if (startsWith(line, "kernings count"))
            continue;
        else if (startsWith(line, "kerning first"))
        {
            Pieces pieces(line);
            int first = 0, second = 0, amount = 0;
            if (!pieces.number(1, "first", &first, &why) || !pieces.number(2, "second", &second, &why) ||
                !pieces.number(3, "amount", &amount, &why))
                return fail("kerning");
            // Packs the pair into one key: 65 and 86 give 65 x 65536 + 86 = 4259926. The mask
            // keeps a large second id from spilling into the first one's half.
            // kerningAmountForFirst must build its key the same way, and a repeated pair keeps the
            // last amount.
            const std::uint32_t key =
                static_cast<std::uint32_t>(first) * 65536u + (static_cast<std::uint32_t>(second) & 0xffffu);
            fresh->kerning_[key] = amount;
        }
    }
    // Reached only when no line was refused, so the new contents replace the old ones as a whole.
    std::copy(std::begin(fresh->BMFontArray_), std::end(fresh->BMFontArray_), std::begin(BMFontArray_));
    commonHeight_ = fresh->commonHeight_;
    padding_ = fresh->padding_;
    atlasName_ = std::move(fresh->atlasName_);
    kerning_ = std::move(fresh->kerning_);
    ignoredGlyphs_ = fresh->ignoredGlyphs_;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// GXBMFontConfiguration

Ref<GXBMFontConfiguration> GXBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile)
{
    auto c = platform::make<GXBMFontConfiguration>();
    return c->initWithFNTfile(fntFile) ? c : nullptr;
}

bool GXBMFontConfiguration::initWithFNTfile(const std::string& fntFile)
{
    kerning_.clear();
    const std::optional<platform::Data> data =
        platform::Data::contentsOfFile(GXFileUtils::fullPathFromRelativePath(fntFile));
    if (!data)
        return true; // an unreadable file has no lines: a font without glyphs
    // The view points into data, which lasts until this method returns; the parser copies out what
    // it keeps.
    const std::string_view text(reinterpret_cast<const char*>(data->bytes()), data->length());
    std::string error;
    if (!parseConfigText(text, fntFile, &error))
    {
        platform::logf("Bitmap font: cannot read %s: %s", fntFile.c_str(), error.c_str());
        return false;
    }
    if (ignoredGlyphs_ > 0)
        platform::logf("Bitmap font: %s: %u glyphs with ids of 2048 or more are ignored", fntFile.c_str(),
                       ignoredGlyphs_);
    return true;
}

const gxBMFontDef& GXBMFontConfiguration::fontDef(std::uint32_t charID) const
{
    // Static, so the reference returned for an id outside the table stays valid. An id inside the
    // table that the font doesn't list gives an equally blank entry, with an empty rectangle and
    // no advance.
    static const gxBMFontDef none{};
    return charID < kMaxChars ? BMFontArray_[charID] : none;
}

std::string GXBMFontConfiguration::description() const
{
    return platform::format("<GXBMFontConfiguration = %08X | Kernings:%d | Image = %s>",
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                            static_cast<int>(kerning_.size()), atlasName_.c_str());
}

namespace
{
// Keyed by the file name exactly as given, so two spellings of one path are parsed and held
// separately. The map is created on first use.
std::map<std::string, Ref<GXBMFontConfiguration>>& configurations()
{
    static std::map<std::string, Ref<GXBMFontConfiguration>> cache;
    return cache;
}
} // namespace

// The caller gets a plain pointer to an object the cache holds; to use it beyond a purge, the
// caller needs a Ref of its own, as the label has. An unreadable file is cached as a font without
// glyphs, but a damaged one is not cached, so the next request reads it again.
GXBMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    auto& cache = configurations();
    auto found = cache.find(fntFile);
    if (found != cache.end())
        return found->second.get();
    Ref<GXBMFontConfiguration> c = GXBMFontConfiguration::configurationWithFNTFile(fntFile);
    if (!c)
        return nullptr;
    // Taken before the move below, which leaves c empty.
    GXBMFontConfiguration* raw = c.get();
    cache.emplace(fntFile, std::move(c));
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// GXLabelBMFont

Ref<GXLabelBMFont> GXLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile)
{
    auto l = platform::make<GXLabelBMFont>();
    return l->initWithString(string, fntFile) ? l : nullptr;
}

Ref<GXLabelBMFont> GXLabelBMFont::bitmapFontAtlasWithString(const std::string& string,
                                                            const std::string& fntFile)
{
    return labelWithString(string, fntFile);
}

void GXLabelBMFont::purgeCachedData()
{
    // Labels in use keep their fonts through their own Ref; the next request for a name parses its
    // file afresh.
    configurations().clear();
}

bool GXLabelBMFont::initWithString(const std::string& string, const std::string& fntFile)
{
    configuration_ = Ref<GXBMFontConfiguration>(FNTConfigLoadFile(fntFile));
    if (!configuration_)
        return false;
    // Room for one sprite per UTF-16 unit, the same unit createFontChars steps through, and for at
    // least one when the text is empty.
    const auto capacity = static_cast<std::uint32_t>(platform::utf16Length(string));
    if (!GXSpriteBatchNode::initWithFile(configuration_->atlasName(), std::max<std::uint32_t>(capacity, 1)))
        return false;
    // These are set before setString because the layout copies colour, opacity and the
    // premultiplied flag into the sprites it makes.
    opacity_ = 255;
    color_ = gxWHITE;
    contentSize_ = contentSizeInPixels_ = CGSize{0, 0};
    opacityModifyRGB_ = texture() && texture()->hasPremultipliedAlpha();
    anchorPoint_ = CGPoint{0.5f, 0.5f};
    setString(string);
    return true;
}

void GXLabelBMFont::setString(const std::string& text)
{
    string_ = text;
    // Sprites are hidden, not removed, so the layout can use them again. Going from five
    // characters to two shows tags 0 and 1 again and leaves tags 2 to 4 hidden.
    if (GXArray* kids = children())
        for (platform::Object* child : *kids)
            static_cast<GXNode*>(child)->setVisible(false);
    createFontChars();
}

std::int32_t GXLabelBMFont::kerningAmountForFirst(std::uint16_t first, std::uint16_t second) const
{
    const auto& table = configuration_->kerning();
    if (table.empty())
        return 0;
    // No mask is needed here, as second is already 16 bits wide. A pair the font doesn't list
    // counts as 0.
    auto found = table.find(static_cast<std::uint32_t>(first) * 65536u + second);
    return found == table.end() ? 0 : found->second;
}

void GXLabelBMFont::createFontChars()
{
    const std::u16string chars = platform::toUTF16(string_);
    const std::size_t n = chars.size();
    if (n == 0)
        return;
    // A line break in the last position is not counted, so "a", break, "b" makes two lines but
    // "a", break makes one.
    int lines = 1;
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (chars[j] == u'\n')
            ++lines;
    const auto h = static_cast<std::int32_t>(configuration_->commonHeight());
    std::int32_t nextX = 0;
    // y grows upwards, so the first line starts highest: with height 20 and three lines, the lines
    // start at 40, 20 and 0.
    std::int32_t nextY = h * (lines - 1);
    // Stands for "no character before", so the first glyph finds no kerning unless the font lists
    // a pair that begins with 65535.
    std::uint16_t prev = 0xFFFF;
    std::int32_t longest = 0;
    for (std::size_t j = 0; j < n; ++j)
    {
        const std::uint16_t c = chars[j];
        if (c == u'\n')
        {
            nextX = 0;
            nextY -= h;
            continue;
        }
        // This also drops both halves of a surrogate pair. The index still moves on, so tags have
        // gaps at skipped characters and line breaks.
        if (c >= GXBMFontConfiguration::kMaxChars)
            continue; // no glyph can exist for it
        const std::int32_t kerning = kerningAmountForFirst(prev, c);
        const gxBMFontDef& def = configuration_->fontDef(c);
        const int tag = static_cast<int>(j);
        auto* sprite = static_cast<GXSprite*>(getChildByTag(tag));
        if (sprite)
        {
            sprite->setTextureRectInPixels(def.rect, false, def.rect.size);
            sprite->setVisible(true);
            // A reused sprite may carry an older opacity, and the label's own value is applied
            // further down only when it is not 255.
            sprite->setOpacity(255);
        }
        else
        {
            auto fresh = platform::make<GXSprite>();
            if (!fresh->initWithBatchNodeRectInPixels(this, def.rect))
                continue;
            // The label's child list keeps the sprite alive after fresh goes out of scope, which
            // the code below relies on.
            addChild(fresh.get(), 0, tag);
            sprite = fresh.get();
        }
        sprite->setPositionInPixels(CGPoint{static_cast<float>(nextX) + static_cast<float>(def.xOffset) +
                                                def.rect.size.width * 0.5f + static_cast<float>(kerning),
                                            static_cast<float>(nextY) + static_cast<float>(h - def.yOffset) -
                                                def.rect.size.height * 0.5f});
        // Kerning is added here as well, so it shifts the rest of the line and not just this
        // glyph.
        nextX += def.xAdvance + kerning;
        prev = c;
        sprite->setOpacityModifyRGB(opacityModifyRGB_);
        sprite->setColor(color_);
        if (opacity_ != 255)
            sprite->setOpacity(opacity_);
        longest = std::max(longest, nextX);
    }
    // The width is the furthest pen position of any line, measured by advances and not by the
    // glyphs' drawn edges.
    setContentSizeInPixels(CGSize{static_cast<float>(longest), static_cast<float>(h * lines)});
}

void GXLabelBMFont::setColor(gxColor3B color)
{
    color_ = color;
    // The cast holds because createFontChars adds only sprites. Hidden ones are updated along with
    // the visible ones.
    if (GXArray* kids = children())
        for (platform::Object* child : *kids)
            static_cast<GXSprite*>(child)->setColor(color);
}

void GXLabelBMFont::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    if (GXArray* kids = children())
        for (platform::Object* child : *kids)
            static_cast<GXSprite*>(child)->setOpacity(opacity);
}

void GXLabelBMFont::setOpacityModifyRGB(bool modify)
{
    opacityModifyRGB_ = modify;
    if (GXArray* kids = children())
        for (platform::Object* child : *kids)
            static_cast<GXSprite*>(child)->setOpacityModifyRGB(modify);
}

void GXLabelBMFont::setAnchorPoint(CGPoint point)
{
    // An exact comparison, so even a tiny difference causes a new layout.
    if (point.x == anchorPoint_.x && point.y == anchorPoint_.y)
        return;
    GXSpriteBatchNode::setAnchorPoint(point);
    createFontChars();
}
