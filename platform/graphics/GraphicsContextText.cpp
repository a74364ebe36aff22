// GraphicsContext's text: the font, size, matrix and drawing mode, and the drawing of glyphs, from
// their cached coverage masks where it can, in their own colours for a colour bitmap face, or
// from their outlines.

#include "platform/graphics/GraphicsContext.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContextInternal.h"
#include "platform/graphics/PlatformImage.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace platform
{

// Draws a run in two passes: the first finds a cached mask and a pixel position for each glyph,
// the second paints the masks by the cheapest route that gives the right result. Those routes are,
// in order, glyph groups straight into memory, one summed mask straight into memory, and one
// summed mask through Cairo. The pen movement is returned on every path, including those that
// paint nothing, because showGlyphs moves the text position by it.
float GraphicsContext::Impl::fillGlyphsFromMasks(const Glyph* glyphs, const int* advances, std::size_t count,
                                                 const AffineTransform& T, float scale)
{
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_t text;
    cairo_matrix_init(&text, T.a * scale, T.b * scale, T.c * scale, T.d * scale, 0, 0);
    cairo_matrix_t linearCtm = ctm;
    // The masks depend on scale, rotation and skew but not on position, so the translation is left
    // out here. It comes back below through the glyph's origin, which lets one mask serve the same
    // glyph in many places.
    linearCtm.x0 = linearCtm.y0 = 0;
    cairo_matrix_t linear;
    cairo_matrix_multiply(&linear, &text, &linearCtm);
    const cairo_antialias_t antialias = cairo_get_antialias(cr);
    GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
    constexpr int kSteps = GlyphMaskCache::kSubpixelSteps;

    cache.makeRoomFor(count); // the masks placed below stay where they are until drawn
    // paintGlyphsApart reads this same scratch list rather than taking it as an argument, so it
    // must be filled before that call and left alone until the painting is done.
    auto& placed = textScratch().placedGlyphs;
    placed.clear();
    float pen = 0;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (std::size_t i = 0; i < count; ++i)
    {
        double ox = T.a * pen + T.tx, oy = T.b * pen + T.ty;
        cairo_matrix_transform_point(&ctm, &ox, &oy);
        // The pen moves before any of the skips below, so a glyph that is not drawn still takes up
        // its width.
        pen += static_cast<float>(advances[i]) * scale;
        // Written as a negated "less than" because comparisons with not-a-number are false, so
        // such an origin is skipped too. The limit also keeps the whole-pixel conversions below
        // within int.
        if (!(std::fabs(ox) < 1e7 && std::fabs(oy) < 1e7))
            continue; // far outside any surface (or not a number): nothing to draw
        // Rounding to a step comes before splitting off the whole pixel, so a fraction close to 1
        // carries into the next pixel. floor keeps the sub-steps from 0 to kSteps - 1 for negative
        // positions too: if kSteps were 4, ox = -0.3 would give step -1, whole pixel -1 and
        // sub-step 3.
        const double stepsX = std::round(ox * kSteps), stepsY = std::round(oy * kSteps);
        const int wholeX = static_cast<int>(std::floor(stepsX / kSteps));
        const int wholeY = static_cast<int>(std::floor(stepsY / kSteps));
        const int subX = static_cast<int>(stepsX) - wholeX * kSteps;
        const int subY = static_cast<int>(stepsY) - wholeY * kSteps;
        const GlyphMask& m = cache.mask(gs.font, glyphs[i], linear, subX, subY, antialias);
        if (!m.data)
            continue;
        // left and top lead from the origin's pixel to the mask's top-left corner, in device
        // pixels with y down.
        const int x = wholeX + m.left, y = wholeY + m.top;
        placed.push_back({&m, {x, y}});
        minX = std::min(minX, double(x)), minY = std::min(minY, double(y));
        maxX = std::max(maxX, double(x + m.width));
        maxY = std::max(maxY, double(y + m.height));
    }
    if (placed.empty())
        return pen;
    // A plain colour without shadow under a clip of whole pixels is painted straight into the
    // memory; anything else goes through Cairo.
    const bool direct = cache.fillsMemoryDirectly() && !gs.shadow && !gs.fill.pattern && gs.clipIsBox;
    // The glyphs' coverage, summed into one mask over their box, then one fill through it.
    Box cover = intersect(Box{static_cast<int>(std::max(0.0, minX)), static_cast<int>(std::max(0.0, minY)),
                              static_cast<int>(std::min(double(W()), maxX)),
                              static_cast<int>(std::min(double(H()), maxY))},
                          direct ? gs.clip : clipBox());
    // Here the box is cut to both the surface and the clip. The direct routes rely on that, since
    // paintCoverage checks no bounds of its own.
    if (cover.empty())
        return pen;
    // A false result means nothing was painted, so going on with the whole run does not paint any
    // glyph twice.
    if (direct && paintGlyphsApart(cover))
        return pen;
    const int coverW = cover.x1 - cover.x0, coverH = cover.y1 - cover.y0;
    // Cairo requires its own row alignment for a surface over foreign memory: an A8 row 5 pixels
    // wide takes 8 bytes.
    const int coverStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, coverW);
    std::vector<std::uint8_t>& coverage = cache.coverageBuffer(std::size_t(coverStride) * coverH);
    for (const auto& p : placed)
        addMask(p, cover, coverage.data(), coverStride);
    if (direct)
    {
        // No beginPaint or endPaint around this: the pixels written are the caller's own memory,
        // not the Cairo surface.
        paintCoverage(coverage.data(), coverStride, cover, solidFill());
        return pen;
    }
    // The surface borrows the coverage buffer without copying it. It is created after the masks
    // are summed, so Cairo sees finished bytes, and it is destroyed before the buffer can be used
    // again.
    cairo_surface_t* coverSurface =
        cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, coverW, coverH, coverStride);
    Box b = beginPaint(cover);
    cairo_save(cr);
    if (gs.alpha < 1.0f)
        cairo_push_group(cr);
    // The source is set under the user space (a gradient or pattern keeps to it); the mask is
    // placed in device pixels.
    setSource(gs.fill);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, coverSurface, cover.x0, cover.y0);
    if (gs.alpha < 1.0f)
    {
        // Popping the group brings back the state from before the push, so the identity matrix set
        // for the mask does not reach this paint. The alpha is applied once, to the finished run.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, gs.alpha);
    }
    cairo_restore(cr);
    endPaint(b);
    cairo_surface_destroy(coverSurface);
    return pen;
}

// Works out all groups and tests them before the first pixel is painted, which is what lets the
// caller start over when the result is false. Painting group by group equals painting one summed
// mask only while no two groups share a pixel; where they did, the colour would be blended twice
// instead of the coverage being added.
bool GraphicsContext::Impl::paintGlyphsApart(Box cover)
{
    auto& groups = textScratch().glyphGroups;
    const auto& placedGlyphs = textScratch().placedGlyphs;
    groups.clear();
    for (std::size_t i = 0; i < placedGlyphs.size(); ++i)
    {
        const auto& [mask, at] = placedGlyphs[i];
        const Box box =
            intersect({at.first, at.second, at.first + mask->width, at.second + mask->height}, cover);
        if (box.empty())
            continue;
        // Only the latest group is tried. Boxes spanning x 0–10, 9–18 and 20–30 on one line give
        // two groups, 0–18 with two glyphs and 20–30 with one.
        if (!groups.empty() && overlap(groups.back().box, box))
        {
            Box& joint = groups.back().box;
            joint = {std::min(joint.x0, box.x0), std::min(joint.y0, box.y0), std::max(joint.x1, box.x1),
                     std::max(joint.y1, box.y1)};
            // The range from first to last may include glyphs skipped above as cut away, while
            // count leaves them out. They do no harm in the range, as addMask finds nothing of
            // them inside the box.
            groups.back().last = i + 1;
            ++groups.back().count;
        }
        else
            groups.push_back({box, i, i + 1, 1});
    }
    // Text runs along x: groups each right of all before them are apart; otherwise compare them
    // pairwise while there are few.
    bool ordered = true;
    // The furthest right edge so far, not just the previous group's, so a wide early group is not
    // forgotten.
    int right = INT_MIN;
    for (const auto& g : groups)
    {
        ordered = ordered && g.box.x0 >= right;
        right = std::max(right, g.box.x1);
    }
    if (!ordered)
    {
        // Bounds the pairwise test: 64 groups need at most 2016 comparisons.
        if (groups.size() > 64)
            return false;
        // A joint box can grow back over an earlier group, and text running leftwards or turned is
        // not ordered in x, so each pair is compared.
        for (std::size_t a = 0; a < groups.size(); ++a)
            for (std::size_t b = a + 1; b < groups.size(); ++b)
                if (overlap(groups[a].box, groups[b].box))
                    return false;
    }
    GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
    const pixelrows::SolidOver solid = solidFill();
    for (const auto& g : groups)
    {
        if (g.count == 1)
        {
            // first is the glyph that opened the group, so with a count of 1 it is the visible
            // one. The row pointer skips what was cut off: a mask placed at x = -3 starts at its
            // fourth column.
            const auto& [mask, at] = placedGlyphs[g.first];
            const Box box = g.box;
            const std::uint8_t* rows =
                mask->data + std::size_t(box.y0 - at.second) * mask->stride + (box.x0 - at.first);
            Box painted = box;
            // A glyph not cut at either side may be painted in whole blocks of its padded rows
            // (the padding covers nothing, so what lies under it stays as it was).
            const int padded = mask->stride;
            // The wider box must still end within the surface. For a mask 11 wide with rows of 16
            // bytes on a surface 100 wide, x = 80 allows the full 16, while x = 90 stays at 11.
            if (box.x0 == at.first && box.x1 == at.first + mask->width && box.x0 + padded <= W())
                painted.x1 = box.x0 + padded;
            paintCoverage(rows, mask->stride, painted, solid);
            continue;
        }
        // Rows padded to whole blocks too (the padding stays zero).
        const int w = g.box.x1 - g.box.x0, h = g.box.y1 - g.box.y0;
        constexpr int kPad = GlyphMask::kRowPadding;
        // Rounds up to a multiple of kPad: if it were 16, a width of 18 would give 32.
        const int stride = (w + kPad - 1) / kPad * kPad;
        // addMask adds to what is already there, so the sum needs a buffer that starts at zero.
        std::vector<std::uint8_t>& coverage = cache.coverageBuffer(std::size_t(stride) * h);
        for (std::size_t i = g.first; i < g.last; ++i)
            addMask(placedGlyphs[i], g.box, coverage.data(), stride);
        Box painted = g.box;
        if (g.box.x0 + stride <= W())
            painted.x1 = g.box.x0 + stride;
        paintCoverage(coverage.data(), stride, painted, solid);
    }
    return true;
}

// Source and destination are offset separately, each from its own corner. A mask 6 wide placed at
// x = 8, added to a box starting at x = 10, is read from column 2 and written to column 0, 4
// pixels wide. A mask wholly outside the box adds nothing.
void GraphicsContext::Impl::addMask(const std::pair<const GlyphMask*, std::pair<int, int>>& placed, Box box,
                                    std::uint8_t* coverage, int stride)
{
    const auto& [mask, at] = placed;
    const int x0 = std::max(at.first, box.x0), x1 = std::min(at.first + mask->width, box.x1);
    const int y0 = std::max(at.second, box.y0), y1 = std::min(at.second + mask->height, box.y1);
    if (x1 > x0 && y1 > y0)
        pixelrows::addCoverageRect(mask->data + std::size_t(y0 - at.second) * mask->stride + (x0 - at.first),
                                   mask->stride, coverage + std::size_t(y0 - box.y0) * stride + (x0 - box.x0),
                                   stride, x1 - x0, y1 - y0);
}

// Expects a box inside the surface and already cut to the clip, and knows nothing of shadows,
// patterns or blend modes. Callers come here only when those do not apply. On a 4-byte layout with
// 400 bytes a row, pixel (3, 2) starts at byte 812.
void GraphicsContext::Impl::paintCoverage(const std::uint8_t* coverage, int coverStride, Box cover,
                                          const pixelrows::SolidOver& s)
{
    const int n = cover.x1 - cover.x0, rows = cover.y1 - cover.y0;
    const int bpr = static_cast<int>(self->m_bytesPerRow);
    std::uint8_t* first =
        self->m_data + std::size_t(cover.y0) * bpr + std::size_t(cover.x0) * bytesPerPixel();
    switch (layout)
    {
    case Layout::Grey8:
        pixelrows::overGrey(coverage, coverStride, first, bpr, n, rows, s);
        break;
    case Layout::Alpha8:
        pixelrows::overAlpha(coverage, coverStride, first, bpr, n, rows, s);
        break;
    case Layout::RGB32:
        pixelrows::overRGB32(coverage, coverStride, first, bpr, n, rows, s, index, skipAlpha);
        break;
    }
}

pixelrows::SolidOver GraphicsContext::Impl::solidFill() const
{
    // The colour and alpha rounded as Cairo rounds a source colour (to 16 bits, premultiplied,
    // then to 8) and a paint's alpha.
    auto component = [](double v)
    { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v * 65535.0 + 0.5) >> 8); };
    auto unit = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
    // The colour is multiplied by its alpha before rounding: red 1 at alpha 0.5 gives 32768 of
    // 65535, stored as 128, and full opacity gives 255.
    const double a = unit(gs.fill.rgba[3]);
    pixelrows::SolidOver s;
    s.r = component(unit(gs.fill.rgba[0]) * a);
    s.g = component(unit(gs.fill.rgba[1]) * a);
    s.b = component(unit(gs.fill.rgba[2]) * a);
    s.a = component(a);
    // The context's alpha stays apart from the colour's, as a second factor, just as the Cairo
    // route applies it in a separate paint.
    s.alpha = gs.alpha < 1.0f ? component(gs.alpha) : std::uint8_t(255);
    return s;
}

// Each glyph is a painting call of its own, with its own beginPaint and endPaint, so with a shadow
// set each one casts its own. The fill colour plays no part. Without draw only the pen moves, as
// it does for a glyph without a usable bitmap.
float GraphicsContext::Impl::paintColorGlyphs(const Typeface& font, const Glyph* glyphs, const int* advances,
                                              std::size_t count, const AffineTransform& T, float scale,
                                              bool draw)
{
    float pen = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float at = pen;
        pen += static_cast<float>(advances[i]) * scale;
        const auto bitmap = draw ? font.colorGlyph(glyphs[i]) : nullptr;
        if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || bitmap->pixelsPerEm <= 0)
            continue;
        // Bitmap pixel (u, v), v down, lies at text point (pen + (left + u)·s, (top − v)·s).
        const double s = double(gs.fontSize) / bitmap->pixelsPerEm;
        const double ox = at + bitmap->left * s, oy = bitmap->top * s;
        cairo_matrix_t m;
        // The negated c and d turn the bitmap's downward rows into the text space's upward y.
        cairo_matrix_init(&m, T.a * s, T.b * s, -T.c * s, -T.d * s, T.a * ox + T.c * oy + T.tx,
                          T.b * ox + T.d * oy + T.ty);
        // Cairo reads the bitmap's pixels in place, so the bitmap has to live until the surface is
        // destroyed at the end of this pass.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap->pixels.data())),
            CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height, bitmap->width * 4);
        // The guard copies the path in user coordinates and adds it back under the transform
        // current at the end of the pass, so each cairo_save in between must be matched by then.
        PathGuard guard(cr);
        cairo_save(cr);
        cairo_transform(cr, &m);
        cairo_rectangle(cr, 0, 0, bitmap->width, bitmap->height);
        // The rectangle stays in the path after this, as device points; pathBox measures it and
        // cairo_clip then uses it up.
        cairo_restore(cr);
        Box b = beginPaint(pathBox(false));
        cairo_save(cr);
        // Some blend modes also change pixels where the source is empty. The clip holds that
        // effect to the glyph's rectangle.
        cairo_clip(cr);
        cairo_transform(cr, &m);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_set_source(cr, pattern);
        cairo_set_operator(cr, toCairo(gs.blend));
        cairo_paint_with_alpha(cr, gs.alpha);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
        endPaint(b);
        cairo_surface_destroy(image);
    }
    return pen;
}

void GraphicsContext::setFont(const Ref<Typeface>& font)
{
    m_impl->gs.font = font;
}
void GraphicsContext::setFontSize(float size)
{
    m_impl->gs.fontSize = size;
}
const Ref<Typeface>& GraphicsContext::font() const
{
    return m_impl->gs.font;
}
float GraphicsContext::fontSize() const
{
    return m_impl->gs.fontSize;
}
void GraphicsContext::setTextMatrix(const AffineTransform& t)
{
    m_textMatrix = t;
}
void GraphicsContext::setTextDrawingMode(TextDrawingMode mode)
{
    m_impl->gs.textMode = mode;
}
// Replaces only the translation, so a scale or rotation set by setTextMatrix stays in force.
void GraphicsContext::setTextPosition(float x, float y)
{
    m_textMatrix.tx = x;
    m_textMatrix.ty = y;
}

void GraphicsContext::showGlyphsAtPoint(float x, float y, const Glyph* glyphs, std::size_t count)
{
    setTextPosition(x, y);
    showGlyphs(glyphs, count);
}

// Picks one of three routes. A colour bitmap face comes first, whatever the mode or blend; plain
// filling with normal blending uses cached masks; the rest builds outlines into one Cairo path.
// Each route yields the pen movement in text space, which then moves the text position, so a
// following call continues where this one ended.
void GraphicsContext::showGlyphs(const Glyph* glyphs, std::size_t count)
{
    Impl& im = *m_impl;
    const Ref<Typeface>& font = im.gs.font;
    // Returning here leaves the text position where it was.
    if (!font || count == 0 || !glyphs)
        return;
    // From font units to text space: at size 20 with 1000 units per em, an advance of 500 moves
    // the pen by 10.
    const float scale = im.gs.fontSize / static_cast<float>(font->unitsPerEm());
    std::vector<int>& advances = Impl::textScratch().advances;
    advances.resize(count);
    font->getGlyphAdvances(glyphs, count, advances.data());
    const AffineTransform& T = m_textMatrix;
    float pen = 0; // along the text space x axis, in text space units
    bool draw = im.gs.textMode != TextDrawingMode::Invisible;
    if (font->hasColorBitmaps())
        pen = im.paintColorGlyphs(*font, glyphs, advances.data(), count, T, scale, draw);
    else if (im.gs.textMode == TextDrawingMode::Fill && im.gs.blend == BlendMode::Normal)
    {
        pen = im.fillGlyphsFromMasks(glyphs, advances.data(), count, T, scale);
    }
    else
    {
        // The glyphs are built in the context's one current path, so the caller's path is put
        // aside and comes back when the guard ends.
        Impl::PathGuard guard(im.cr);
        for (std::size_t i = 0; draw && i < count; ++i)
        {
            auto outline = font->glyphOutline(glyphs[i]);
            if (outline)
            {
                // Walks the points alongside the operations: a move or line takes one, a cubic
                // three, a close none.
                std::size_t k = 0;
                // Applies size, pen and text matrix but not the context's transform, which Cairo
                // applies as the points are added.
                auto user = [&](Point p)
                {
                    float gx = p.x * scale + pen, gy = p.y * scale;
                    return Point{T.a * gx + T.c * gy + T.tx, T.b * gx + T.d * gy + T.ty};
                };
                for (auto op : outline->ops)
                {
                    switch (op)
                    {
                    case GlyphOutline::Op::Move:
                    {
                        Point q = user(outline->points[k++]);
                        cairo_move_to(im.cr, q.x, q.y);
                        break;
                    }
                    case GlyphOutline::Op::Line:
                    {
                        Point q = user(outline->points[k++]);
                        cairo_line_to(im.cr, q.x, q.y);
                        break;
                    }
                    case GlyphOutline::Op::Cubic:
                    {
                        Point a = user(outline->points[k]), b = user(outline->points[k + 1]),
                              c = user(outline->points[k + 2]);
                        k += 3;
                        cairo_curve_to(im.cr, a.x, a.y, b.x, b.y, c.x, c.y);
                        break;
                    }
                    case GlyphOutline::Op::Close:
                        cairo_close_path(im.cr);
                        break;
                    }
                }
            }
            pen += static_cast<float>(advances[i]) * scale;
        }
        if (draw)
        {
            bool stroke =
                im.gs.textMode == TextDrawingMode::Stroke || im.gs.textMode == TextDrawingMode::FillStroke;
            // Fill reaches this point only with a blend mode other than normal. The run is one
            // path, so overlapping glyphs are blended once.
            bool fill =
                im.gs.textMode == TextDrawingMode::Fill || im.gs.textMode == TextDrawingMode::FillStroke;
            cairo_set_fill_rule(im.cr, CAIRO_FILL_RULE_WINDING);
            Box b = im.pathBox(stroke);
            b = im.beginPaint(b);
            if (fill)
                im.paintPath(im.gs.fill, false, true);
            if (stroke)
                im.paintPath(im.gs.stroke, true, true);
            im.endPaint(b);
        }
        else
        {
            for (std::size_t i = 0; i < count; ++i)
                pen += static_cast<float>(advances[i]) * scale;
        }
    }
    // The text position moves past the glyphs.
    m_textMatrix.tx += T.a * pen;
    // T refers to m_textMatrix itself, but only a and b are read, which these additions leave
    // alone. With text turned a quarter (a = 0, b = 1), a pen movement of 10 raises ty by 10.
    m_textMatrix.ty += T.b * pen;
}

} // namespace platform
