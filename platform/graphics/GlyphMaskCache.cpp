/*
 * Turns glyph outlines into small coverage bitmaps and hands out references to the kept copies. A
 * request tries a table of recent answers, then the map, and only then fills the outline with
 * Cairo, trims the result and stores it. The recent table and the references handed out point into
 * the map, so clearing it ends them all. A caller therefore calls makeRoomFor once before a run
 * and finishes drawing that run before calling it again.
 */
#include "platform/graphics/GlyphMaskCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform
{
namespace
{

std::int32_t fixed(double v)
{
    // The clamp keeps the result inside 32 bits: 32000 * 65536 is 2,097,152,000, below the limit
    // of 2,147,483,647. A value of 1.5 becomes 98304.
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -32000.0, 32000.0) * 65536.0));
}

} // namespace

GlyphMaskCache& GlyphMaskCache::forThisThread()
{
    // One cache per thread means no locking, so the cache and its masks must stay on the thread
    // that asked for them.
    static thread_local GlyphMaskCache cache;
    return cache;
}

GlyphMaskCache::~GlyphMaskCache()
{
    clear();
}

void GlyphMaskCache::clear()
{
    // These entries point into m_masks, so both are emptied together; one left behind would lead
    // to a freed mask.
    m_recent.fill({});
    m_masks.clear();
}

std::vector<std::uint8_t>& GlyphMaskCache::coverageBuffer(std::size_t size)
{
    if (m_coverage.size() < size)
        m_coverage.resize(size);
    // Only the first size bytes are zeroed. A buffer grown by a longer run keeps its length, and
    // the bytes past size may hold old sums.
    std::fill(m_coverage.begin(), m_coverage.begin() + static_cast<std::ptrdiff_t>(size), std::uint8_t(0));
    return m_coverage;
}

void GlyphMaskCache::makeRoomFor(std::size_t count)
{
    // With 4090 masks kept, a run of 6 still fits and a run of 10 clears the cache. mask() does
    // not check the capacity itself, as clearing there would break references already given to the
    // same run.
    if (m_masks.size() + count > kCapacity)
        clear();
}

std::size_t GlyphMaskCache::KeyHash::operator()(const Key& k) const
{
    std::size_t h = std::hash<const void*>()(k.font);
    auto mix = [&h](std::uint64_t v)
    { h ^= std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.glyph);
    // Each value goes through uint32 first, so a negative one does not spread its sign bits over
    // the other half.
    mix(std::uint64_t(std::uint32_t(k.xx)) << 32 | std::uint32_t(k.yx));
    mix(std::uint64_t(std::uint32_t(k.xy)) << 32 | std::uint32_t(k.yy));
    mix(std::uint64_t(std::uint8_t(k.subX)) << 16 | std::uint64_t(std::uint8_t(k.subY)) << 8 |
        std::uint8_t(k.antialias));
    return h;
}

const GlyphMask& GlyphMaskCache::mask(const Ref<Typeface>& font, Glyph g, const cairo_matrix_t& linear,
                                      int subX, int subY, cairo_antialias_t antialias)
{
    // A run asks with one transform for all its glyphs: its key values are worked out once.
    if (linear.xx != m_lastLinear.xx || linear.yx != m_lastLinear.yx || linear.xy != m_lastLinear.xy ||
        linear.yy != m_lastLinear.yy || !m_haveLastLinear)
    {
        m_lastLinear = linear;
        m_haveLastLinear = true;
        m_lastFixed = {fixed(linear.xx), fixed(linear.yx), fixed(linear.xy), fixed(linear.yy)};
    }
    Key key{font.get(),
            g,
            m_lastFixed[0],
            m_lastFixed[1],
            m_lastFixed[2],
            m_lastFixed[3],
            static_cast<std::int8_t>(subX),
            static_cast<std::int8_t>(subY),
            static_cast<std::int8_t>(antialias)};
    // Most glyphs asked for were asked for just before (the same label drawn again, the same
    // letters in a run): a small table of recent answers saves hashing the key.
    Recent& recent =
        m_recent[(std::size_t(g) * 16 + std::size_t(subX) * 5 + std::size_t(subY)) % m_recent.size()];
    // Different keys share slots, so the whole key is compared. With subX 3 and subY 0, glyph 8
    // gives 128 + 15 = 143 and glyph 40 gives 655 % 512 = 143; the later one takes the slot over.
    if (recent.mask && recent.key == key)
        return *recent.mask;
    if (auto it = m_masks.find(key); it != m_masks.end())
    {
        recent = {key, &it->second.mask};
        return it->second.mask;
    }
    Entry made =
        rasterise(*font, g, linear, double(subX) / kSubpixelSteps, double(subY) / kSubpixelSteps, antialias);
    made.font = font;
    ++m_rasterised;
    // Growing the map does not move its elements, so earlier references hold. Moving the entry in
    // keeps its byte buffer at the same address, so mask.data stays right.
    const GlyphMask& kept = m_masks.emplace(key, std::move(made)).first->second.mask;
    recent = {key, &kept};
    return kept;
}

GlyphMaskCache::Entry GlyphMaskCache::rasterise(const Typeface& font, Glyph g, const cairo_matrix_t& linear,
                                                double dx, double dy, cairo_antialias_t antialias)
{
    Entry made;
    GlyphMask& result = made.mask;
    auto outline = font.glyphOutline(g);
    // A glyph without an outline is returned with null data, and mask() stores that answer too, so
    // a space is not tried again.
    if (!outline || outline->points.empty())
        return made;
    auto device = [&](Point p)
    {
        double x = p.x, y = p.y;
        return std::pair{linear.xx * x + linear.xy * y + dx, linear.yx * x + linear.yy * y + dy};
    };
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (Point p : outline->points)
    {
        auto [x, y] = device(p);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The curves stay inside their control points' box; one pixel more for the antialiased edge.
    const double kLargest = 4096;
    // Bounds the size of the surface made below. A larger glyph comes back with null data, just as
    // a space does.
    if (!(maxX - minX < kLargest) || !(maxY - minY < kLargest))
        return made;
    result.left = static_cast<int>(std::floor(minX)) - 1;
    result.top = static_cast<int>(std::floor(minY)) - 1;
    // With x from 2.3 to 7.6, left is 2 - 1 = 1 and width is 8 + 1 - 1 = 8, which covers pixel
    // columns 1 to 8.
    const int width = static_cast<int>(std::ceil(maxX)) + 1 - result.left;
    const int height = static_cast<int>(std::ceil(maxY)) + 1 - result.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return made;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, antialias);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Moves device pixel (left, top) to the surface's corner, since the points below are still in
    // device coordinates.
    cairo_translate(cr, -result.left, -result.top);
    // Walks the flat point list in step with the ops: Move and Line take one point, Cubic takes
    // three and Close none.
    std::size_t k = 0;
    for (auto op : outline->ops)
    {
        switch (op)
        {
        case GlyphOutline::Op::Move:
        {
            auto [x, y] = device(outline->points[k++]);
            cairo_move_to(cr, x, y);
            break;
        }
        case GlyphOutline::Op::Line:
        {
            auto [x, y] = device(outline->points[k++]);
            cairo_line_to(cr, x, y);
            break;
        }
        case GlyphOutline::Op::Cubic:
        {
            auto [ax, ay] = device(outline->points[k]);
            auto [bx, by] = device(outline->points[k + 1]);
            auto [cx, cy] = device(outline->points[k + 2]);
            k += 3;
            cairo_curve_to(cr, ax, ay, bx, by, cx, cy);
            break;
        }
        case GlyphOutline::Op::Close:
            cairo_close_path(cr);
            break;
        }
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo must finish its pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    // Kept cut to the rows and columns the glyph covers, so that summing a run's coverage passes
    // over no empty margin.
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The box starts inside out and its far edges are exclusive, so a surface with no covered
    // pixel leaves x1 <= x0 and is caught below.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (data[std::size_t(y) * stride + x] != 0)
            {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0 || y1 <= y0)
    {
        cairo_surface_destroy(surface);
        return made;
    }
    result.left += x0;
    result.top += y0;
    result.width = x1 - x0;
    result.height = y1 - y0;
    constexpr int kPad = GlyphMask::kRowPadding;
    // Rounds up to a whole block: width 17 gives stride 32, and width 16 stays 16.
    result.stride = (result.width + kPad - 1) / kPad * kPad;
    // The trailing () zeroes the buffer, which is what makes the padding after each row zero.
    made.bytes.reset(new std::uint8_t[std::size_t(result.stride) * result.height]());
    for (int y = 0; y < result.height; ++y)
        std::memcpy(made.bytes.get() + std::size_t(y) * result.stride,
                    data + std::size_t(y0 + y) * stride + x0, std::size_t(result.width));
    cairo_surface_destroy(surface);
    // Points at the entry's own copy, as the Cairo surface and its pixels are gone by now.
    result.data = made.bytes.get();
    return made;
}

} // namespace platform
