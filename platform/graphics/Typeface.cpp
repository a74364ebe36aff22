/*
 * Opens a font face with FreeType from bytes in memory and serves its metrics, names, raw tables,
 * glyph indices, advances, boxes, outlines and colour bitmaps. The factories form a chain: a name
 * becomes a path, a path becomes bytes, and createWithData turns the bytes into a face whose
 * metrics are read once and kept. Queries that load glyphs or touch a cache take the face's lock,
 * because FreeType loads each glyph into one slot that the next load overwrites. Advances,
 * outlines and colour bitmaps are copied out of FreeType into caches, so later requests skip the
 * load.
 */
#include "platform/graphics/Typeface.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/PlatformFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H
#include FT_ADVANCES_H

#include <climits>
#include <map>
#include <mutex>

namespace platform
{

// Each face has a FreeType library of its own, so two faces share no FreeType state and the lock
// of one need not cover the other.
struct Typeface::Impl
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Data bytes; // FreeType reads the face from these; they live as long as the face
    mutable std::mutex lock;
    // Holds successful loads only, blank glyphs included; a glyph that failed to load is tried
    // again on the next request.
    mutable std::map<Glyph, std::shared_ptr<const GlyphOutline>> outlines;
    static constexpr std::size_t kColorGlyphsKept = 256;
    // Also holds null for glyphs found to have no colour bitmap, so that they are not loaded
    // again.
    mutable std::map<Glyph, std::shared_ptr<const ColorGlyph>> colorGlyphs;
    bool colorBitmaps = false;
    int unitsPerEm = 0;
    // Unhinted advances looked up so far, by glyph (kUnknownAdvance: not yet); text asks for the
    // same glyphs' advances on every layout and every draw.
    static constexpr std::int32_t kUnknownAdvance = INT32_MIN;
    mutable std::vector<std::int32_t> advances;
    // Raw tables read so far, by tag (nothing: the font has none); text layout asks for its
    // character map on every call.
    mutable std::map<std::uint32_t, std::optional<Data>> tables;
    int ascent = 0, descent = 0, lineGap = 0, capHeight = 0, xHeight = 0;
    float italicAngle = 0;
    Rect bbox;

    // The face is closed before the library that made it. This body runs before the members are
    // destroyed, so bytes is still there while FreeType closes the face. Either handle can be null
    // when createWithData gave up early.
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Top of a glyph's outline in font units, for fonts whose OS/2 table lacks the heights.
    int topOf(char32_t c)
    {
        // Index 0 is the missing-glyph shape, whose height says nothing about c, so it yields 0
        // just as a failed load does. FT_LOAD_NO_SCALE keeps the coordinates in font units, so
        // yMax needs no conversion. No lock is taken here: createWithData calls this before any
        // other thread can have the face.
        FT_UInt g = FT_Get_Char_Index(face, c);
        if (g == 0 ||
            FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return 0;
        FT_BBox box;
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        return static_cast<int>(box.yMax);
    }
};

Typeface::Typeface() : m_impl(std::make_unique<Impl>()) {}
Typeface::~Typeface() = default;

// The early returns let tf go, and Impl's destructor then closes whatever had been opened by that
// point.
Ref<Typeface> Typeface::createWithData(Data data, int faceIndex)
{
    if (data.empty())
        return {};
    Ref<Typeface> tf(new Typeface);
    Impl& im = *tf->m_impl;
    // The bytes move into Impl before the face is opened, because FT_New_Memory_Face keeps the
    // pointer it is given and does not copy the data.
    im.bytes = std::move(data);
    if (FT_Init_FreeType(&im.library) != 0)
        return {};
    // FreeType takes a negative index as a question about the file and not as a face to load, so
    // it is turned away first.
    if (faceIndex < 0 ||
        FT_New_Memory_Face(im.library, im.bytes.bytes(), static_cast<FT_Long>(im.bytes.length()), faceIndex,
                           &im.face) != 0)
        return {};
    // Scalable (TrueType/OpenType) faces, or faces of colour bitmaps with their sizes; a Unicode map
    // when they have one.
    im.colorBitmaps = !FT_IS_SCALABLE(im.face) && FT_HAS_COLOR(im.face) && im.face->num_fixed_sizes > 0;
    im.unitsPerEm = im.face->units_per_EM;
    if (im.colorBitmaps)
    {
        // FreeType gives bitmap faces no units per em; their metrics are in the 'head' table's.
        auto head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(im.face, FT_SFNT_HEAD));
        im.unitsPerEm = head ? head->Units_Per_EM : 0;
    }
    // A face with neither outlines nor colour bitmaps has nothing to draw, and without units per
    // em its font units could not be scaled to a size.
    if ((!FT_IS_SCALABLE(im.face) && !im.colorBitmaps) || im.unitsPerEm == 0)
        return {};
    if (im.colorBitmaps)
    {
        // Bitmaps come at the largest size the face has and are scaled when drawn.
        int best = 0;
        // The comparison is strict, so the first of equal sizes wins: heights of 20, 96 and 96
        // pixels per em select index 1. A size must be selected here because colorGlyph loads
        // glyphs at the current size.
        for (int i = 1; i < im.face->num_fixed_sizes; ++i)
            if (im.face->available_sizes[i].y_ppem > im.face->available_sizes[best].y_ppem)
                best = i;
        if (FT_Select_Size(im.face, best) != 0)
            return {};
    }
    // The result is not checked, as a face without a Unicode map is still accepted;
    // glyphForCodePoint looks at the selected map itself and answers 0 for such a face.
    FT_Select_Charmap(im.face, FT_ENCODING_UNICODE);

    auto hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(im.face, FT_SFNT_HHEA));
    auto os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(im.face, FT_SFNT_OS2));
    auto post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(im.face, FT_SFNT_POST));
    if (hhea)
    {
        im.ascent = hhea->Ascender;
        im.descent = hhea->Descender;
        im.lineGap = hhea->Line_Gap;
    }
    else
    {
        im.ascent = im.face->ascender;
        im.descent = im.face->descender;
        // The height is the distance between baselines, so the gap is what remains after ascent
        // and descent. The descender is negative and is therefore added: height 1200, ascender 900
        // and descender -200 leave 1200 - 900 - 200 = 100.
        im.lineGap = im.face->height - im.face->ascender + im.face->descender;
    }
    // FreeType reports version 0xFFFF for a missing OS/2 table, and that value would pass the test
    // for 2 or later on its own.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2)
    {
        im.capHeight = os2->sCapHeight;
        im.xHeight = os2->sxHeight;
    }
    else
    {
        im.capHeight = im.topOf(U'H');
        im.xHeight = im.topOf(U'x');
    }
    // The angle is stored as 16.16 fixed point: -786432 / 65536 gives -12 degrees. Without a
    // 'post' table it stays 0.
    if (post)
        im.italicAngle = static_cast<float>(post->italicAngle) / 65536.0f;
    // FreeType gives two corners while Rect takes an origin and a size: x from -100 to 900 becomes
    // origin -100 and width 1000.
    FT_BBox b = im.face->bbox;
    im.bbox = Rect(static_cast<float>(b.xMin), static_cast<float>(b.yMin),
                   static_cast<float>(b.xMax - b.xMin), static_cast<float>(b.yMax - b.yMin));
    return tf;
}

Ref<Typeface> Typeface::createWithFile(const std::string& path, int faceIndex)
{
    auto data = Data::contentsOfFile(path);
    if (!data)
        return {};
    auto tf = createWithData(std::move(*data), faceIndex);
    if (tf)
        tf->m_path = path;
    return tf;
}

// Handles are shared by path, so two names that resolve to one file get the same Typeface. The map
// keeps a Ref to each, which holds the faces for the life of the program. Failures are not
// remembered: the next call tries the file again and logs again.
Ref<Typeface> Typeface::createWithFontName(const std::string& name)
{
    static std::mutex lock;
    static std::map<std::string, Ref<Typeface>> byPath;
    auto path = platformFontPath(name);
    if (!path)
        return {};
    // The lock stays held through the load, so two threads asking for the same font cannot both
    // open it and end up with different handles.
    std::lock_guard<std::mutex> guard(lock);
    auto it = byPath.find(*path);
    if (it != byPath.end())
        return it->second;
    auto tf = createWithFile(*path);
    if (!tf)
    {
        logf("Font: cannot load the platform font %s from %s", name.c_str(), path->c_str());
        return {};
    }
    byPath[*path] = tf;
    return tf;
}

// This getter and the metric getters after it need no lock, as createWithData writes these values
// before it returns the handle and nothing changes them afterwards.
int Typeface::unitsPerEm() const
{
    return m_impl->unitsPerEm;
}
int Typeface::ascent() const
{
    return m_impl->ascent;
}
int Typeface::descent() const
{
    return m_impl->descent;
}
int Typeface::leading() const
{
    return m_impl->lineGap;
}
int Typeface::capHeight() const
{
    return m_impl->capHeight;
}
int Typeface::xHeight() const
{
    return m_impl->xHeight;
}
Rect Typeface::fontBBox() const
{
    return m_impl->bbox;
}
float Typeface::italicAngle() const
{
    return m_impl->italicAngle;
}
std::size_t Typeface::numberOfGlyphs() const
{
    return static_cast<std::size_t>(m_impl->face->num_glyphs);
}

std::string Typeface::postScriptName() const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    const char* n = FT_Get_Postscript_Name(m_impl->face);
    return n ? n : "";
}

std::string Typeface::fullName() const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    const FT_Face f = m_impl->face;
    std::string family = f->family_name ? f->family_name : "";
    std::string style = f->style_name ? f->style_name : "";
    // The name table's full name (id 4), from a Unicode or Mac Roman record.
    FT_UInt n = FT_Get_Sfnt_Name_Count(f);
    // The first name record with id 4 in an encoding handled below wins; others are passed over.
    // The strings are not null-terminated, so the loops go by string_len.
    for (FT_UInt i = 0; i < n; ++i)
    {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(f, i, &name) != 0 || name.name_id != 4)
            continue;
        std::string out;
        // Mac Roman agrees with ASCII below 0x80; bytes above that are left out of the result.
        if (name.platform_id == 1 && name.encoding_id == 0)
        {
            for (FT_UInt k = 0; k < name.string_len; ++k)
                if (name.string[k] < 0x80)
                    out += static_cast<char>(name.string[k]);
            return out;
        }
        if (name.platform_id == 0 || (name.platform_id == 3 && name.encoding_id == 1))
        {
            // These records hold big-endian 16-bit units: the bytes 00 41 make 0x41, 'A'. Units
            // from 0x80 up are left out, and the bound k + 1 ignores an odd last byte.
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
            {
                unsigned c = (unsigned(name.string[k]) << 8) | name.string[k + 1];
                if (c < 0x80)
                    out += static_cast<char>(c);
            }
            return out;
        }
    }
    // With no usable record the name is put together from family and style: "Sample" and "Bold"
    // give "Sample Bold", while "Sample" and "Regular" give just "Sample".
    return style.empty() || style == "Regular" ? family : family + " " + style;
}

std::optional<Data> Typeface::copyTableForTag(std::uint32_t tag) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto known = m_impl->tables.find(tag);
    if (known == m_impl->tables.end())
    {
        std::optional<Data> table;
        // A null buffer with length 0 makes FreeType report the table's size, and the second call
        // then fills a buffer of that size. An empty table or a failed read is stored as nothing,
        // so a missing table is looked up only once.
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(m_impl->face, tag, 0, nullptr, &length) == 0 && length != 0)
        {
            Data out;
            out.setLength(length);
            if (FT_Load_Sfnt_Table(m_impl->face, tag, 0, out.mutableBytes(), &length) == 0)
                table = std::move(out);
        }
        known = m_impl->tables.emplace(tag, std::move(table)).first;
    }
    if (!known->second)
        return std::nullopt;
    return Data(known->second->bytes(), known->second->length());
}

Glyph Typeface::glyphForCodePoint(char32_t c) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    // Through a map of another encoding, such as a symbol map, c would be taken as a different
    // kind of code and could return an unrelated glyph.
    if (!m_impl->face->charmap || m_impl->face->charmap->encoding != FT_ENCODING_UNICODE)
        return 0;
    FT_UInt g = FT_Get_Char_Index(m_impl->face, c);
    // Glyph has 16 bits, so a larger index becomes 0 (no glyph); a plain cast would turn 0x10005
    // into glyph 5.
    return g > 0xFFFF ? 0 : static_cast<Glyph>(g);
}

bool Typeface::getGlyphAdvances(const Glyph* glyphs, std::size_t count, int* advances) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto& known = m_impl->advances;
    // The table gets one entry per glyph on first use. If the face has no glyphs it stays empty,
    // and the range check below rejects every index before the table is read.
    if (known.empty() && m_impl->face->num_glyphs > 0)
        known.assign(static_cast<std::size_t>(m_impl->face->num_glyphs), Impl::kUnknownAdvance);
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (glyphs[i] >= m_impl->face->num_glyphs)
        {
            ok = false;
            break;
        }
        std::int32_t& cached = known[glyphs[i]];
        if (cached == Impl::kUnknownAdvance)
        {
            FT_Fixed adv = 0;
            if (FT_Get_Advance(m_impl->face, glyphs[i], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv) != 0)
            {
                ok = false;
                break;
            }
            cached = static_cast<std::int32_t>(adv);
        }
        advances[i] = cached;
    }
    // One bad glyph clears the whole output, including advances already written: for glyphs 5, 9
    // and one out of range the caller gets 0, 0, 0. The advances cached on the way remain valid.
    if (!ok)
        for (std::size_t i = 0; i < count; ++i)
            advances[i] = 0;
    return ok;
}

bool Typeface::getGlyphBBoxes(const Glyph* glyphs, std::size_t count, Rect* boxes) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    FT_Face f = m_impl->face;
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Each box starts out empty, so bad and blank glyphs need no further handling. Unlike
        // getGlyphAdvances, a bad glyph does not stop the loop: the others still get their boxes,
        // and only the return value reports it.
        boxes[i] = Rect();
        if (glyphs[i] >= f->num_glyphs ||
            FT_Load_Glyph(f, glyphs[i], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        {
            ok = false;
            continue;
        }
        if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_points == 0)
            continue;
        FT_BBox b;
        FT_Outline_Get_BBox(&f->glyph->outline, &b);
        boxes[i] = Rect(static_cast<float>(b.xMin), static_cast<float>(b.yMin),
                        static_cast<float>(b.xMax - b.xMin), static_cast<float>(b.yMax - b.yMin));
    }
    return ok;
}

namespace
{

// State carried between the FreeType callbacks below. FreeType reports no end of contour, so open
// records that a Close is still owed; current is the pen position, which conicTo needs as the
// start of its curve.
struct OutlineBuilder
{
    GlyphOutline* out;
    Point current;
    bool open = false;
};

Point pt(const FT_Vector* v)
{
    return {static_cast<float>(v->x), static_cast<float>(v->y)};
}

// A new contour first closes the one before it; glyphOutline closes the last one. Like the other
// callbacks this returns 0, since any other value makes FT_Outline_Decompose stop with an error.
int moveTo(const FT_Vector* to, void* user)
{
    auto b = static_cast<OutlineBuilder*>(user);
    if (b->open)
        b->out->ops.push_back(GlyphOutline::Op::Close);
    b->out->ops.push_back(GlyphOutline::Op::Move);
    b->out->points.push_back(pt(to));
    b->current = pt(to);
    b->open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto b = static_cast<OutlineBuilder*>(user);
    b->out->ops.push_back(GlyphOutline::Op::Line);
    b->out->points.push_back(pt(to));
    b->current = pt(to);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto b = static_cast<OutlineBuilder*>(user);
    Point p0 = b->current, c = pt(control), p = pt(to);
    // Each cubic control point lies two thirds of the way from an end point to the quadratic
    // control point, which gives exactly the same curve. From (0,0) through control (30,60) to
    // (60,0), c1 is (20,40) and c2 is (40,40).
    Point c1{p0.x + 2.0f / 3.0f * (c.x - p0.x), p0.y + 2.0f / 3.0f * (c.y - p0.y)};
    Point c2{p.x + 2.0f / 3.0f * (c.x - p.x), p.y + 2.0f / 3.0f * (c.y - p.y)};
    b->out->ops.push_back(GlyphOutline::Op::Cubic);
    b->out->points.insert(b->out->points.end(), {c1, c2, p});
    b->current = p;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto b = static_cast<OutlineBuilder*>(user);
    b->out->ops.push_back(GlyphOutline::Op::Cubic);
    b->out->points.insert(b->out->points.end(), {pt(c1), pt(c2), pt(to)});
    b->current = pt(to);
    return 0;
}

} // namespace

bool Typeface::hasColorBitmaps() const
{
    return m_impl->colorBitmaps;
}

bool Typeface::isBold() const
{
    return (m_impl->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

std::shared_ptr<const ColorGlyph> Typeface::colorGlyph(Glyph g) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->colorGlyphs.find(g);
    if (it != m_impl->colorGlyphs.end())
        return it->second;
    FT_Face f = m_impl->face;
    std::shared_ptr<ColorGlyph> out;
    // The order of the tests matters: the index is checked before the load, and the slot is read
    // only after the load has succeeded.
    if (m_impl->colorBitmaps && g < f->num_glyphs && FT_Load_Glyph(f, g, FT_LOAD_COLOR) == 0 &&
        f->glyph->format == FT_GLYPH_FORMAT_BITMAP && f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
    {
        const FT_Bitmap& b = f->glyph->bitmap;
        out = std::make_shared<ColorGlyph>();
        out->width = static_cast<int>(b.width);
        out->height = static_cast<int>(b.rows);
        out->left = f->glyph->bitmap_left;
        out->top = f->glyph->bitmap_top;
        out->pixelsPerEm = f->size->metrics.y_ppem;
        out->pixels.resize(std::size_t(b.width) * b.rows);
        // FreeType's BGRA bytes are premultiplied: the native 0xAARRGGBB word on a little-endian
        // machine, read byte by byte so the order holds on any.
        for (unsigned y = 0; y < b.rows; ++y)
        {
            // Rows are stepped by pitch and not by width * 4, as FreeType may pad them; the copy
            // in pixels is packed without gaps.
            const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
            for (unsigned x = 0; x < b.width; ++x)
            {
                const unsigned char* p = row + std::size_t(x) * 4;
                // The bytes come in the order B, G, R, A: 10 20 30 FF in hex becomes 0xFF302010.
                out->pixels[std::size_t(y) * b.width + x] = (std::uint32_t(p[3]) << 24) |
                                                            (std::uint32_t(p[2]) << 16) |
                                                            (std::uint32_t(p[1]) << 8) | p[0];
            }
        }
    }
    // A face of thousands of large bitmaps keeps only the ones in recent use.
    if (m_impl->colorGlyphs.size() >= Impl::kColorGlyphsKept)
        m_impl->colorGlyphs.clear();
    m_impl->colorGlyphs.emplace(g, out);
    return out;
}

std::shared_ptr<const GlyphOutline> Typeface::glyphOutline(Glyph g) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->outlines.find(g);
    if (it != m_impl->outlines.end())
        return it->second;
    FT_Face f = m_impl->face;
    if (g >= f->num_glyphs ||
        FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return nullptr;
    auto outline = std::make_shared<GlyphOutline>();
    if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        // The two zeros are shift and delta, so coordinates reach the callbacks unchanged in font
        // units. A blank glyph calls none of them and yields an empty outline, which is not null.
        FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        OutlineBuilder b{outline.get(), {}, false};
        if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &b) != 0)
            return nullptr;
        if (b.open)
            outline->ops.push_back(GlyphOutline::Op::Close);
    }
    m_impl->outlines.emplace(g, outline);
    return outline;
}

} // namespace platform
