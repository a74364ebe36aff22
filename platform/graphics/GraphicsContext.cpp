#include "platform/graphics/GraphicsContext.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/GlyphMaskCache.h"
#include "platform/graphics/PixelRows.h"
#include "platform/graphics/PlatformImage.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace platform
{

namespace
{

enum class Layout
{
    RGB32, // 4 bytes a pixel, Cairo ARGB32 (with alpha) or RGB24 (skip) beside it
    Grey8, // 1 byte a pixel, Cairo RGB24 beside it
    Alpha8 // 1 byte a pixel, Cairo A8 beside it
};

struct Paint
{
    float rgba[4] = {0, 0, 0, 1};
    Ref<PlatformImage> pattern;
};

// A device-space box of whole pixels, y down from the top row (memory order).
struct Box
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct GState
{
    Paint fill;
    Paint stroke;
    float alpha = 1;
    BlendMode blend = BlendMode::Normal;
    Ref<Typeface> font;
    float fontSize = 0;
    TextDrawingMode textMode = TextDrawingMode::Fill;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    bool shadow = false;
    float shadowDX = 0, shadowDY = 0, shadowBlur = 0; // base space: dy > 0 is up
    float shadowRGBA[4] = {0, 0, 0, 1.0f / 3.0f};
    // The clip as a box of whole device pixels, when it is one (no clip: the whole bitmap).
    bool clipIsBox = true;
    Box clip{0, 0, 1 << 30, 1 << 30};
};

// Three box blurs of an alpha mask in place, close to a gaussian of the given radius.
void blurAlpha(std::uint8_t* data, int w, int h, int stride, float radius)
{
    int r = static_cast<int>(std::lround(radius / 2));
    if (r <= 0 || w <= 0 || h <= 0)
        return;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](std::uint8_t* base, int n, int step)
    {
        for (int i = 0; i < n; ++i)
            line[i] = base[i * step];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < n) ? line[i] : 0;
        for (int i = 0; i < n; ++i)
        {
            base[i * step] = static_cast<std::uint8_t>(sum / (2 * r + 1));
            int add = i + r + 1, drop = i - r;
            sum += (add < n ? line[add] : 0) - (drop >= 0 ? line[drop] : 0);
        }
    };
    for (int k = 0; k < 3; ++k)
    {
        for (int y = 0; y < h; ++y)
            pass(data + y * stride, w, 1);
        for (int x = 0; x < w; ++x)
            pass(data + x, h, stride);
    }
}

cairo_operator_t toCairo(BlendMode m)
{
    switch (m)
    {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// Nearest for "none", bilinear for "low", and otherwise bilinear with box filtering when scaling
// down (exact copies at whole-pixel offsets either way).
cairo_filter_t filterFor(InterpolationQuality q)
{
    switch (q)
    {
    case InterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
        return CAIRO_FILTER_BILINEAR;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// An image as a Cairo surface: ARGB32 premultiplied, or A8 for alpha-only images.
cairo_surface_t* surfaceFor(const Image& image)
{
    const int w = static_cast<int>(image.width()), h = static_cast<int>(image.height());
    if (!image.colorSpace())
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
            return s;
        cairo_surface_flush(s);
        auto rgba = image.rgba8(true);
        std::uint8_t* dst = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst[y * stride + x] = rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
        cairo_surface_mark_dirty(s);
        return s;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        return s;
    cairo_surface_flush(s);
    auto rgba = image.rgba8(true);
    std::uint8_t* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
    {
        auto row = reinterpret_cast<std::uint32_t*>(dst + y * stride);
        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            row[x] =
                (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

thread_local std::vector<Ref<GraphicsContext>> t_contexts;
thread_local std::vector<std::pair<GraphicsContext*, float>> t_imageContexts; // context, scale

} // namespace

struct GraphicsContext::Impl
{
    Layout layout = Layout::RGB32;
    bool skipAlpha = false;
    int index[4] = {0, 1, 2, 3}; // memory offsets of R, G, B, A within a pixel
    std::vector<std::uint8_t> owned;
    std::unique_ptr<std::uint8_t[]>
        cairoPixels; // the surface's pixels (outlive it: freed after ~Impl's body)
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    GState gs;
    std::vector<GState> stack;
    GraphicsContext* self = nullptr;
    // Scratch space of drawing text, kept per thread so that drawing text does not allocate (nor
    // does a new context).
    struct GlyphGroup
    {
        Box box;
        std::size_t first, last, count;
    };
    struct TextScratch
    {
        std::vector<std::pair<const GlyphMask*, std::pair<int, int>>> placedGlyphs;
        std::vector<int> advances;
        std::vector<GlyphGroup> glyphGroups;
    };
    static TextScratch& textScratch()
    {
        static thread_local TextScratch scratch;
        return scratch;
    }

    ~Impl()
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    [[nodiscard]] int W() const { return static_cast<int>(self->m_width); }
    [[nodiscard]] int H() const { return static_cast<int>(self->m_height); }

    // The device box of a user-space rectangle, widened by a pixel for antialiasing and cut to
    // the surface.
    [[nodiscard]] Box boxOfUser(double x0, double y0, double x1, double y1) const
    {
        double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
        for (int i = 0; i < 4; ++i)
        {
            double x = xs[i], y = ys[i];
            cairo_user_to_device(cr, &x, &y);
            minx = std::min(minx, x), maxx = std::max(maxx, x);
            miny = std::min(miny, y), maxy = std::max(maxy, y);
        }
        return clampBox(minx, miny, maxx, maxy);
    }

    [[nodiscard]] Box clampBox(double minx, double miny, double maxx, double maxy) const
    {
        Box b;
        if (!(minx == minx) || !(maxx == maxx) || !(miny == miny) || !(maxy == maxy))
            return {0, 0, W(), H()};
        b.x0 = static_cast<int>(std::max(0.0, std::floor(std::max(-1e9, minx)) - 1));
        b.y0 = static_cast<int>(std::max(0.0, std::floor(std::max(-1e9, miny)) - 1));
        b.x1 = static_cast<int>(std::min(static_cast<double>(W()), std::ceil(std::min(1e9, maxx)) + 1));
        b.y1 = static_cast<int>(std::min(static_cast<double>(H()), std::ceil(std::min(1e9, maxy)) + 1));
        return b;
    }

    [[nodiscard]] Box clipBox() const
    {
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        return boxOfUser(x0, y0, x1, y1);
    }

    // After the clip changed: whether it is now one box of whole device pixels, and which.
    void noteClip()
    {
        gs.clipIsBox = false;
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles <= 1)
        {
            if (list->num_rectangles == 0)
            {
                gs.clipIsBox = true;
                gs.clip = {};
            }
            else
            {
                const cairo_rectangle_t& r = list->rectangles[0];
                double xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
                double ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
                double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
                for (int i = 0; i < 4; ++i)
                {
                    cairo_user_to_device(cr, &xs[i], &ys[i]);
                    minx = std::min(minx, xs[i]), maxx = std::max(maxx, xs[i]);
                    miny = std::min(miny, ys[i]), maxy = std::max(maxy, ys[i]);
                }
                auto whole = [](double v)
                { return std::fabs(v - std::round(v)) < 1e-3 && std::fabs(v) < 1e9; };
                if (whole(minx) && whole(miny) && whole(maxx) && whole(maxy))
                {
                    gs.clipIsBox = true;
                    gs.clip = {static_cast<int>(std::round(minx)), static_cast<int>(std::round(miny)),
                               static_cast<int>(std::round(maxx)), static_cast<int>(std::round(maxy))};
                }
            }
        }
        cairo_rectangle_list_destroy(list);
    }

    [[nodiscard]] static Box intersect(Box a, Box b)
    {
        return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    }

    [[nodiscard]] Box pathBox(bool stroke) const
    {
        double x0, y0, x1, y1;
        if (stroke)
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        else
            cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        return intersect(boxOfUser(x0, y0, x1, y1), clipBox());
    }

    // Caller's memory → Cairo surface, for a box.
    void load(Box b)
    {
        if (b.empty())
            return;
        cairo_surface_flush(surface);
        std::uint8_t* dst = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const std::uint8_t* src = self->m_data;
        const std::size_t bpr = self->m_bytesPerRow;
        const int n = b.x1 - b.x0;
        for (int y = b.y0; y < b.y1; ++y)
        {
            const std::uint8_t* s = src + y * bpr + b.x0 * bytesPerPixel();
            std::uint8_t* d = dst + y * stride + b.x0 * (layout == Layout::Alpha8 ? 1 : 4);
            switch (layout)
            {
            case Layout::Alpha8:
                std::memcpy(d, s, static_cast<std::size_t>(n));
                break;
            case Layout::Grey8:
                pixelrows::greyToCairo(s, d, n);
                break;
            case Layout::RGB32:
                for (int x = 0; x < n; ++x)
                {
                    const std::uint8_t* p = s + x * 4;
                    std::uint32_t a = skipAlpha ? 255u : p[index[3]];
                    std::uint32_t r = p[index[0]], g = p[index[1]], bl = p[index[2]];
                    // Premultiplied components above their alpha cannot be drawn over; clamp.
                    r = std::min(r, a), g = std::min(g, a), bl = std::min(bl, a);
                    const std::uint32_t v = (a << 24) | (r << 16) | (g << 8) | bl;
                    std::memcpy(d + x * 4, &v, 4);
                }
                break;
            }
        }
        cairo_surface_mark_dirty_rectangle(surface, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    }

    // Cairo surface → caller's memory, for a box.
    void store(Box b)
    {
        if (b.empty())
            return;
        cairo_surface_flush(surface);
        const std::uint8_t* src = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::uint8_t* dst = self->m_data;
        const std::size_t bpr = self->m_bytesPerRow;
        const int n = b.x1 - b.x0;
        for (int y = b.y0; y < b.y1; ++y)
        {
            const std::uint8_t* s = src + y * stride + b.x0 * (layout == Layout::Alpha8 ? 1 : 4);
            std::uint8_t* d = dst + y * bpr + b.x0 * bytesPerPixel();
            switch (layout)
            {
            case Layout::Alpha8:
                std::memcpy(d, s, static_cast<std::size_t>(n));
                break;
            case Layout::Grey8:
                pixelrows::cairoToGrey(s, d, n);
                break;
            case Layout::RGB32:
                for (int x = 0; x < n; ++x)
                {
                    std::uint32_t v;
                    std::memcpy(&v, s + x * 4, 4);
                    std::uint8_t* p = d + x * 4;
                    p[index[0]] = static_cast<std::uint8_t>(v >> 16);
                    p[index[1]] = static_cast<std::uint8_t>(v >> 8);
                    p[index[2]] = static_cast<std::uint8_t>(v);
                    p[index[3]] = skipAlpha ? 255 : static_cast<std::uint8_t>(v >> 24);
                }
                break;
            }
        }
    }

    [[nodiscard]] int bytesPerPixel() const { return layout == Layout::RGB32 ? 4 : 1; }

    // Around a painting call: the box widened for the shadow, loaded; with a shadow, the call
    // paints into a group that endPaint composes (shadow first, then the group).
    Box beginPaint(Box b)
    {
        if (gs.shadow && !b.empty())
        {
            int spread = static_cast<int>(std::ceil(gs.shadowBlur)) + 2;
            int dx = static_cast<int>(std::ceil(std::fabs(gs.shadowDX))) + spread;
            int dy = static_cast<int>(std::ceil(std::fabs(gs.shadowDY))) + spread;
            b = intersect({b.x0 - dx, b.y0 - dy, b.x1 + dx, b.y1 + dy}, clipBox());
        }
        load(b);
        if (gs.shadow)
            cairo_push_group(cr);
        return b;
    }

    void endPaint(Box b)
    {
        if (gs.shadow)
        {
            cairo_pattern_t* group = cairo_pop_group(cr);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_matrix_t id;
            cairo_matrix_init_identity(&id);
            cairo_pattern_set_matrix(group, &id);
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, W(), H());
            if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS)
            {
                cairo_t* mc = cairo_create(mask);
                cairo_set_source(mc, group);
                cairo_paint(mc);
                cairo_destroy(mc);
                cairo_surface_flush(mask);
                blurAlpha(cairo_image_surface_get_data(mask), W(), H(), cairo_image_surface_get_stride(mask),
                          gs.shadowBlur);
                cairo_surface_mark_dirty(mask);
                cairo_set_source_rgba(cr, gs.shadowRGBA[0], gs.shadowRGBA[1], gs.shadowRGBA[2],
                                      gs.shadowRGBA[3]);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                // Base space is y-up; device rows run down.
                cairo_mask_surface(cr, mask, gs.shadowDX, -gs.shadowDY);
            }
            cairo_surface_destroy(mask);
            cairo_set_source(cr, group);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(group);
        }
        store(b);
    }

    void setSource(const Paint& p)
    {
        if (p.pattern && p.pattern->CGImage())
        {
            cairo_surface_t* s = surfaceFor(*p.pattern->CGImage());
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
            cairo_surface_destroy(s);
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
            // Tiles fixed to the bitmap, upright in memory order, whatever the transform.
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_pattern_set_matrix(pat, &m);
            cairo_set_source(cr, pat);
            cairo_pattern_destroy(pat);
            return;
        }
        cairo_set_source_rgba(cr, p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
    }

    // Paints the current Cairo path with a paint, with the gstate's alpha and blend mode.
    void paintPath(const Paint& paint, bool stroke, bool preserve)
    {
        cairo_operator_t op = toCairo(gs.blend);
        bool unbounded = op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT ||
                         op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_DEST_ATOP;
        if (unbounded && !stroke)
        {
            // Cairo applies these operators to the whole clip; the platform only under the shape.
            cairo_save(cr);
            cairo_clip_preserve(cr);
            setSource(paint);
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, gs.alpha);
            cairo_restore(cr);
            if (!preserve)
                cairo_new_path(cr);
            return;
        }
        cairo_save(cr);
        setSource(paint);
        cairo_set_operator(cr, toCairo(gs.blend));
        if (gs.alpha < 1.0f)
        {
            // Group so the alpha applies to the whole shape.
            cairo_push_group(cr);
            setSource(paint);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            if (stroke)
                cairo_stroke_preserve(cr);
            else
                cairo_fill_preserve(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, toCairo(gs.blend));
            cairo_paint_with_alpha(cr, gs.alpha);
        }
        else if (stroke)
            cairo_stroke_preserve(cr);
        else
            cairo_fill_preserve(cr);
        cairo_restore(cr);
        if (!preserve)
            cairo_new_path(cr);
    }

    // Keeps the caller's current path aside while a call draws a shape of its own.
    // Fills glyphs (Fill mode, normal blending) from their cached coverage masks, in place of
    // filling their outlines each time; returns how far the pen moved, in text space units.
    float fillGlyphsFromMasks(const Glyph* glyphs, const int* advances, std::size_t count,
                              const AffineTransform& T, float scale)
    {
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        cairo_matrix_t text;
        cairo_matrix_init(&text, T.a * scale, T.b * scale, T.c * scale, T.d * scale, 0, 0);
        cairo_matrix_t linearCtm = ctm;
        linearCtm.x0 = linearCtm.y0 = 0;
        cairo_matrix_t linear;
        cairo_matrix_multiply(&linear, &text, &linearCtm);
        const cairo_antialias_t antialias = cairo_get_antialias(cr);
        GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
        constexpr int kSteps = GlyphMaskCache::kSubpixelSteps;

        cache.makeRoomFor(count); // the masks placed below stay where they are until drawn
        auto& placed = textScratch().placedGlyphs;
        placed.clear();
        float pen = 0;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (std::size_t i = 0; i < count; ++i)
        {
            double ox = T.a * pen + T.tx, oy = T.b * pen + T.ty;
            cairo_matrix_transform_point(&ctm, &ox, &oy);
            pen += static_cast<float>(advances[i]) * scale;
            if (!(std::fabs(ox) < 1e7 && std::fabs(oy) < 1e7))
                continue; // far outside any surface (or not a number): nothing to draw
            const double stepsX = std::round(ox * kSteps), stepsY = std::round(oy * kSteps);
            const int wholeX = static_cast<int>(std::floor(stepsX / kSteps));
            const int wholeY = static_cast<int>(std::floor(stepsY / kSteps));
            const int subX = static_cast<int>(stepsX) - wholeX * kSteps;
            const int subY = static_cast<int>(stepsY) - wholeY * kSteps;
            const GlyphMask& m = cache.mask(gs.font, glyphs[i], linear, subX, subY, antialias);
            if (!m.data)
                continue;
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
        Box cover = intersect(
            Box{static_cast<int>(std::max(0.0, minX)), static_cast<int>(std::max(0.0, minY)),
                static_cast<int>(std::min(double(W()), maxX)), static_cast<int>(std::min(double(H()), maxY))},
            direct ? gs.clip : clipBox());
        if (cover.empty())
            return pen;
        if (direct && paintGlyphsApart(cover))
            return pen;
        const int coverW = cover.x1 - cover.x0, coverH = cover.y1 - cover.y0;
        const int coverStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, coverW);
        std::vector<std::uint8_t>& coverage = cache.coverageBuffer(std::size_t(coverStride) * coverH);
        for (const auto& p : placed)
            addMask(p, cover, coverage.data(), coverStride);
        if (direct)
        {
            paintCoverage(coverage.data(), coverStride, cover, solidFill());
            return pen;
        }
        cairo_surface_t* coverSurface = cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8,
                                                                            coverW, coverH, coverStride);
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
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, gs.alpha);
        }
        cairo_restore(cr);
        endPaint(b);
        cairo_surface_destroy(coverSurface);
        return pen;
    }

    [[nodiscard]] static bool overlap(Box a, Box b)
    {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    }

    // Paints the placed glyphs straight into the memory, each glyph whose box meets no other's from
    // its own mask, and the coverage of glyphs whose boxes meet summed first over their joint box
    // (coverage adds up before it is painted, as for one mask of the whole run). False, having
    // painted nothing, when the glyphs do not fall into groups apart from one another.
    bool paintGlyphsApart(Box cover)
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
            if (!groups.empty() && overlap(groups.back().box, box))
            {
                Box& joint = groups.back().box;
                joint = {std::min(joint.x0, box.x0), std::min(joint.y0, box.y0), std::max(joint.x1, box.x1),
                         std::max(joint.y1, box.y1)};
                groups.back().last = i + 1;
                ++groups.back().count;
            }
            else
                groups.push_back({box, i, i + 1, 1});
        }
        // Text runs along x: groups each right of all before them are apart; otherwise compare them
        // pairwise while there are few.
        bool ordered = true;
        int right = INT_MIN;
        for (const auto& g : groups)
        {
            ordered = ordered && g.box.x0 >= right;
            right = std::max(right, g.box.x1);
        }
        if (!ordered)
        {
            if (groups.size() > 64)
                return false;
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
                const auto& [mask, at] = placedGlyphs[g.first];
                const Box box = g.box;
                const std::uint8_t* rows =
                    mask->data + std::size_t(box.y0 - at.second) * mask->stride + (box.x0 - at.first);
                Box painted = box;
                // A glyph not cut at either side may be painted in whole blocks of its padded rows
                // (the padding covers nothing, so what lies under it stays as it was).
                const int padded = mask->stride;
                if (box.x0 == at.first && box.x1 == at.first + mask->width && box.x0 + padded <= W())
                    painted.x1 = box.x0 + padded;
                paintCoverage(rows, mask->stride, painted, solid);
                continue;
            }
            // Rows padded to whole blocks too (the padding stays zero).
            const int w = g.box.x1 - g.box.x0, h = g.box.y1 - g.box.y0;
            constexpr int kPad = GlyphMask::kRowPadding;
            const int stride = (w + kPad - 1) / kPad * kPad;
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

    // Adds a placed glyph's coverage, cut to a box, into coverage laid over that box.
    static void addMask(const std::pair<const GlyphMask*, std::pair<int, int>>& placed, Box box,
                        std::uint8_t* coverage, int stride)
    {
        const auto& [mask, at] = placed;
        const int x0 = std::max(at.first, box.x0), x1 = std::min(at.first + mask->width, box.x1);
        const int y0 = std::max(at.second, box.y0), y1 = std::min(at.second + mask->height, box.y1);
        if (x1 > x0 && y1 > y0)
            pixelrows::addCoverageRect(
                mask->data + std::size_t(y0 - at.second) * mask->stride + (x0 - at.first), mask->stride,
                coverage + std::size_t(y0 - box.y0) * stride + (x0 - box.x0), stride, x1 - x0, y1 - y0);
    }

    // Paints a solid colour through coverage over a box straight into the memory.
    void paintCoverage(const std::uint8_t* coverage, int coverStride, Box cover,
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

    // The fill colour (a plain colour) and the alpha as painted straight into the memory.
    [[nodiscard]] pixelrows::SolidOver solidFill() const
    {
        // The colour and alpha rounded as Cairo rounds a source colour (to 16 bits, premultiplied,
        // then to 8) and a paint's alpha.
        auto component = [](double v)
        { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v * 65535.0 + 0.5) >> 8); };
        auto unit = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
        const double a = unit(gs.fill.rgba[3]);
        pixelrows::SolidOver s;
        s.r = component(unit(gs.fill.rgba[0]) * a);
        s.g = component(unit(gs.fill.rgba[1]) * a);
        s.b = component(unit(gs.fill.rgba[2]) * a);
        s.a = component(a);
        s.alpha = gs.alpha < 1.0f ? component(gs.alpha) : std::uint8_t(255);
        return s;
    }

    // Paints the glyphs of a colour bitmap face in their own colours, each bitmap scaled from the
    // face's bitmap size to the font size; returns how far the pen moved, in text space units.
    float paintColorGlyphs(const Typeface& font, const Glyph* glyphs, const int* advances, std::size_t count,
                           const AffineTransform& T, float scale, bool draw)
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
            cairo_matrix_init(&m, T.a * s, T.b * s, -T.c * s, -T.d * s, T.a * ox + T.c * oy + T.tx,
                              T.b * ox + T.d * oy + T.ty);
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap->pixels.data())),
                CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height, bitmap->width * 4);
            PathGuard guard(cr);
            cairo_save(cr);
            cairo_transform(cr, &m);
            cairo_rectangle(cr, 0, 0, bitmap->width, bitmap->height);
            cairo_restore(cr);
            Box b = beginPaint(pathBox(false));
            cairo_save(cr);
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

    struct PathGuard
    {
        cairo_t* cr;
        cairo_path_t* saved = nullptr;
        explicit PathGuard(cairo_t* c) : cr(c)
        {
            saved = cairo_copy_path(cr);
            cairo_new_path(cr);
        }
        ~PathGuard()
        {
            cairo_new_path(cr);
            if (saved)
            {
                if (saved->status == CAIRO_STATUS_SUCCESS && saved->num_data > 0)
                    cairo_append_path(cr, saved);
                cairo_path_destroy(saved);
            }
        }
        PathGuard(const PathGuard&) = delete;
        PathGuard& operator=(const PathGuard&) = delete;
    };
};

Ref<Gradient> Gradient::createWithColorComponents(const Ref<ColorSpace>& space, const float* components,
                                                  const float* locations, std::size_t count)
{
    if (!space || !components || count == 0)
        return {};
    Ref<Gradient> g(new Gradient);
    int n = space->numberOfComponents();
    for (std::size_t i = 0; i < count; ++i)
    {
        Stop s{};
        const float* c = components + i * (n + 1);
        s.location = locations ? locations[i] : (count == 1 ? 0.0f : float(i) / float(count - 1));
        if (n == 1)
            s.rgba[0] = s.rgba[1] = s.rgba[2] = c[0], s.rgba[3] = c[1];
        else
            s.rgba[0] = c[0], s.rgba[1] = c[1], s.rgba[2] = c[2], s.rgba[3] = c[3];
        g->m_stops.push_back(s);
    }
    return g;
}

GraphicsContext::GraphicsContext() : m_impl(std::make_unique<Impl>())
{
    m_impl->self = this;
}
GraphicsContext::~GraphicsContext() = default;

Ref<GraphicsContext> GraphicsContext::createBitmap(void* data, std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t bpc, std::uint32_t bytesPerRow,
                                                   const Ref<ColorSpace>& space, std::uint32_t bitmapInfo)
{
    auto limits = imageLimits();
    if (width == 0 || height == 0 || width > limits.maxWidth || height > limits.maxHeight || bpc != 8)
    {
        logf("GraphicsContext: unsupported bitmap %ux%u, %u bits per component", width, height, bpc);
        return {};
    }
    Ref<GraphicsContext> ctx(new GraphicsContext);
    Impl& im = *ctx->m_impl;
    auto alpha = static_cast<ImageAlphaInfo>(bitmapInfo & BitmapAlphaInfoMask);
    std::uint32_t order = bitmapInfo & BitmapByteOrderMask;
    cairo_format_t format;
    if (!space)
    {
        if (alpha != ImageAlphaInfo::Only)
            return {};
        im.layout = Layout::Alpha8;
        ctx->m_bytesPerPixel = 1;
        format = CAIRO_FORMAT_A8;
    }
    else if (space->model() == ColorSpace::Model::Monochrome)
    {
        if (alpha != ImageAlphaInfo::None)
        {
            log("GraphicsContext: a grey bitmap context has no alpha");
            return {};
        }
        im.layout = Layout::Grey8;
        ctx->m_bytesPerPixel = 1;
        format = CAIRO_FORMAT_RGB24;
    }
    else
    {
        bool first;
        switch (alpha)
        {
        case ImageAlphaInfo::PremultipliedLast:
            first = false;
            break;
        case ImageAlphaInfo::PremultipliedFirst:
            first = true;
            break;
        case ImageAlphaInfo::NoneSkipLast:
            first = false, im.skipAlpha = true;
            break;
        case ImageAlphaInfo::NoneSkipFirst:
            first = true, im.skipAlpha = true;
            break;
        default:
            logf("GraphicsContext: unsupported RGB bitmap alpha info %u", static_cast<unsigned>(alpha));
            return {};
        }
        if (order != BitmapByteOrderDefault && order != BitmapByteOrder32Big &&
            order != BitmapByteOrder32Little)
            return {};
        // Word order R,G,B,A (last) or A,R,G,B (first); little-endian words reverse the bytes.
        int word[4] = {first ? 1 : 0, first ? 2 : 1, first ? 3 : 2, first ? 0 : 3};
        for (int i = 0; i < 4; ++i)
            im.index[i] = order == BitmapByteOrder32Little ? 3 - word[i] : word[i];
        im.layout = Layout::RGB32;
        ctx->m_bytesPerPixel = 4;
        format = im.skipAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    }
    std::uint64_t tight = static_cast<std::uint64_t>(width) * ctx->m_bytesPerPixel;
    if (bytesPerRow == 0)
        bytesPerRow = static_cast<std::uint32_t>(tight);
    if (bytesPerRow < tight)
    {
        logf("GraphicsContext: %u bytes per row is too few for %u pixels", bytesPerRow, width);
        return {};
    }
    ctx->m_width = width;
    ctx->m_height = height;
    ctx->m_bytesPerRow = bytesPerRow;
    ctx->m_alphaInfo = alpha;
    ctx->m_bitmapInfo = bitmapInfo;
    ctx->m_space = space;
    if (data)
        ctx->m_data = static_cast<std::uint8_t*>(data);
    else
    {
        im.owned.assign(static_cast<std::size_t>(bytesPerRow) * height, 0);
        ctx->m_data = im.owned.data();
    }
    // Cairo's pixels start undefined: every call loads the box it paints from the memory before it
    // draws and stores only that box back, so no pixel is seen that was not loaded; leaving them
    // uncleared saves writing four bytes a pixel for each new context.
    const int cairoStride = cairo_format_stride_for_width(format, static_cast<int>(width));
    if (cairoStride > 0)
        im.cairoPixels.reset(new (std::nothrow) std::uint8_t[std::size_t(cairoStride) * height]);
    if (!im.cairoPixels)
    {
        log("GraphicsContext: out of memory");
        return {};
    }
    im.surface = cairo_image_surface_create_for_data(im.cairoPixels.get(), format, static_cast<int>(width),
                                                     static_cast<int>(height), cairoStride);
    if (cairo_surface_status(im.surface) != CAIRO_STATUS_SUCCESS)
    {
        log("GraphicsContext: out of memory");
        return {};
    }
    im.cr = cairo_create(im.surface);
    // The base space: y up from the bottom-left.
    cairo_translate(im.cr, 0, height);
    cairo_scale(im.cr, 1, -1);
    // Nothing is loaded yet: each drawing call loads the box it paints from the memory first.
    return ctx;
}

Ref<Image> GraphicsContext::createImage() const
{
    std::uint32_t bpp = m_bytesPerPixel * 8;
    std::uint32_t info = m_bitmapInfo;
    return Image::create(m_width, m_height, 8, bpp, m_bytesPerRow, m_space, info, m_data,
                         static_cast<std::size_t>(m_bytesPerRow) * m_height);
}

std::vector<std::uint8_t> GraphicsContext::rgba8() const
{
    auto img = createImage();
    return img ? img->rgba8(true) : std::vector<std::uint8_t>();
}

void GraphicsContext::saveGState()
{
    m_impl->stack.push_back(m_impl->gs);
    cairo_save(m_impl->cr);
}

void GraphicsContext::restoreGState()
{
    if (m_impl->stack.empty())
        return;
    m_impl->gs = m_impl->stack.back();
    m_impl->stack.pop_back();
    // The path is not part of the state here or in Cairo: it stays as it is.
    cairo_restore(m_impl->cr);
}

void GraphicsContext::translateCTM(float tx, float ty)
{
    cairo_translate(m_impl->cr, tx, ty);
}
void GraphicsContext::scaleCTM(float sx, float sy)
{
    if (sx == 0 || sy == 0)
        return; // Cairo refuses singular matrices; nothing could be drawn anyway
    cairo_scale(m_impl->cr, sx, sy);
}
void GraphicsContext::rotateCTM(float angle)
{
    cairo_rotate(m_impl->cr, angle);
}

void GraphicsContext::concatCTM(const AffineTransform& t)
{
    if (t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_impl->cr, &m);
}

AffineTransform GraphicsContext::getCTM() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_impl->cr, &m);
    // Undo the base flip: device y-up = H − cairo y.
    return {static_cast<float>(m.xx),  static_cast<float>(-m.yx), static_cast<float>(m.xy),
            static_cast<float>(-m.yy), static_cast<float>(m.x0),  static_cast<float>(m_height - m.y0)};
}

void GraphicsContext::clipToRect(const Rect& r)
{
    Impl::PathGuard guard(m_impl->cr);
    cairo_rectangle(m_impl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(m_impl->cr);
    m_impl->noteClip();
}

void GraphicsContext::clip()
{
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_impl->cr);
    m_impl->noteClip();
}

void GraphicsContext::eoClip()
{
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(m_impl->cr);
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_WINDING);
    m_impl->noteClip();
}

Rect GraphicsContext::clipBoundingBox() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(m_impl->cr, &x0, &y0, &x1, &y1);
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
            static_cast<float>(y1 - y0)};
}

void GraphicsContext::setFillColorWithColor(const Color& c)
{
    auto& p = m_impl->gs.fill;
    std::copy(c.rgba().begin(), c.rgba().end(), p.rgba);
    p.pattern = c.patternImage();
}

void GraphicsContext::setStrokeColorWithColor(const Color& c)
{
    auto& p = m_impl->gs.stroke;
    std::copy(c.rgba().begin(), c.rgba().end(), p.rgba);
    p.pattern = c.patternImage();
}

void GraphicsContext::setGrayFillColor(float g, float a)
{
    setFillColorWithColor(*Color::colorWithWhite(g, a));
}
void GraphicsContext::setGrayStrokeColor(float g, float a)
{
    setStrokeColorWithColor(*Color::colorWithWhite(g, a));
}
void GraphicsContext::setRGBFillColor(float r, float g, float b, float a)
{
    setFillColorWithColor(*Color::colorWithRed(r, g, b, a));
}
void GraphicsContext::setRGBStrokeColor(float r, float g, float b, float a)
{
    setStrokeColorWithColor(*Color::colorWithRed(r, g, b, a));
}
void GraphicsContext::setLineWidth(float w)
{
    cairo_set_line_width(m_impl->cr, std::max(0.0f, w));
}
void GraphicsContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_impl->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                   : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
}
void GraphicsContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_impl->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                    : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                              : CAIRO_LINE_JOIN_MITER);
}
void GraphicsContext::setShadowWithColor(Size offset, float blur, const Color* color)
{
    GState& gs = m_impl->gs;
    gs.shadow = color != nullptr && color->alpha() > 0;
    gs.shadowDX = offset.width;
    gs.shadowDY = offset.height;
    gs.shadowBlur = std::max(0.0f, blur);
    if (color)
        std::copy(color->rgba().begin(), color->rgba().end(), gs.shadowRGBA);
}

void GraphicsContext::setShadow(Size offset, float blur)
{
    auto c = Color::colorWithWhite(0, 1.0f / 3.0f);
    setShadowWithColor(offset, blur, c.get());
}

void GraphicsContext::setAlpha(float a)
{
    m_impl->gs.alpha = std::clamp(a, 0.0f, 1.0f);
}
void GraphicsContext::setBlendMode(BlendMode mode)
{
    m_impl->gs.blend = mode;
}
void GraphicsContext::setShouldAntialias(bool on)
{
    cairo_set_antialias(m_impl->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void GraphicsContext::setInterpolationQuality(InterpolationQuality q)
{
    m_impl->gs.interpolation = q;
}

void GraphicsContext::clearRect(const Rect& r)
{
    Impl& im = *m_impl;
    Impl::PathGuard guard(im.cr);
    cairo_rectangle(im.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    Box b = im.pathBox(false);
    im.load(b);
    cairo_save(im.cr);
    cairo_set_operator(im.cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(im.cr);
    cairo_restore(im.cr);
    im.store(b);
}

void GraphicsContext::fillRect(const Rect& r)
{
    Impl& im = *m_impl;
    Impl::PathGuard guard(im.cr);
    cairo_rectangle(im.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    Box b = im.pathBox(false);
    b = im.beginPaint(b);
    im.paintPath(im.gs.fill, false, false);
    im.endPaint(b);
}

void GraphicsContext::strokeRect(const Rect& r)
{
    Impl& im = *m_impl;
    Impl::PathGuard guard(im.cr);
    cairo_rectangle(im.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    Box b = im.pathBox(true);
    b = im.beginPaint(b);
    im.paintPath(im.gs.stroke, true, false);
    im.endPaint(b);
}

void GraphicsContext::fillEllipseInRect(const Rect& r)
{
    Impl::PathGuard guard(m_impl->cr);
    addEllipseInRect(r);
    fillPath();
}

void GraphicsContext::strokeEllipseInRect(const Rect& r)
{
    Impl::PathGuard guard(m_impl->cr);
    addEllipseInRect(r);
    strokePath();
}

void GraphicsContext::drawImage(const Rect& r, const Image& image)
{
    Impl& im = *m_impl;
    if (r.size.width == 0 || r.size.height == 0)
        return;
    cairo_surface_t* s = surfaceFor(image);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return;
    }
    Impl::PathGuard guard(im.cr);
    cairo_rectangle(im.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    Box b = im.pathBox(false);
    b = im.beginPaint(b);
    cairo_save(im.cr);
    cairo_clip(im.cr);
    // The image's top row at the rectangle's top (its larger y in user space).
    cairo_translate(im.cr, r.origin.x, r.origin.y + r.size.height);
    cairo_scale(im.cr, r.size.width / image.width(), -r.size.height / image.height());
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, filterFor(im.gs.interpolation));
    cairo_set_operator(im.cr, toCairo(im.gs.blend));
    if (!image.colorSpace())
    {
        // Alpha-only images paint the fill colour through their alpha.
        cairo_set_source_rgba(im.cr, im.gs.fill.rgba[0], im.gs.fill.rgba[1], im.gs.fill.rgba[2],
                              im.gs.fill.rgba[3] * im.gs.alpha);
        cairo_mask(im.cr, pat);
    }
    else
    {
        cairo_set_source(im.cr, pat);
        cairo_paint_with_alpha(im.cr, im.gs.alpha);
    }
    cairo_pattern_destroy(pat);
    cairo_restore(im.cr);
    cairo_surface_destroy(s);
    im.endPaint(b);
}

void GraphicsContext::drawTiledImage(const Rect& tile, const Image& image)
{
    Impl& im = *m_impl;
    if (tile.size.width == 0 || tile.size.height == 0)
        return;
    cairo_surface_t* s = surfaceFor(image);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return;
    }
    Box b = im.clipBox();
    b = im.beginPaint(b);
    cairo_save(im.cr);
    cairo_translate(im.cr, tile.origin.x, tile.origin.y + tile.size.height);
    cairo_scale(im.cr, tile.size.width / image.width(), -tile.size.height / image.height());
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, filterFor(im.gs.interpolation));
    cairo_set_source(im.cr, pat);
    cairo_set_operator(im.cr, toCairo(im.gs.blend));
    cairo_paint_with_alpha(im.cr, im.gs.alpha);
    cairo_pattern_destroy(pat);
    cairo_restore(im.cr);
    cairo_surface_destroy(s);
    im.endPaint(b);
}

void GraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end, std::uint32_t options)
{
    Impl& im = *m_impl;
    if (g.stops().empty())
        return;
    cairo_pattern_t* pat = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& s : g.stops())
        cairo_pattern_add_color_stop_rgba(pat, s.location, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
    // Cairo extends both ends or neither; one-sided extension is drawn as both.
    cairo_pattern_set_extend(pat, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    Box b = im.clipBox();
    b = im.beginPaint(b);
    cairo_save(im.cr);
    cairo_set_source(im.cr, pat);
    cairo_set_operator(im.cr, toCairo(im.gs.blend));
    cairo_paint_with_alpha(im.cr, im.gs.alpha);
    cairo_restore(im.cr);
    cairo_pattern_destroy(pat);
    im.endPaint(b);
}

void GraphicsContext::beginPath()
{
    cairo_new_path(m_impl->cr);
}
void GraphicsContext::moveToPoint(float x, float y)
{
    cairo_move_to(m_impl->cr, x, y);
}
void GraphicsContext::addLineToPoint(float x, float y)
{
    if (!cairo_has_current_point(m_impl->cr))
        return; // the platform ignores a line without a start
    cairo_line_to(m_impl->cr, x, y);
}
void GraphicsContext::addCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (!cairo_has_current_point(m_impl->cr))
        return;
    cairo_curve_to(m_impl->cr, c1x, c1y, c2x, c2y, x, y);
}

void GraphicsContext::addQuadCurveToPoint(float cx, float cy, float x, float y)
{
    if (!cairo_has_current_point(m_impl->cr))
        return;
    double x0, y0;
    cairo_get_current_point(m_impl->cr, &x0, &y0);
    cairo_curve_to(m_impl->cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
}

void GraphicsContext::addArc(float x, float y, float radius, float a0, float a1, int clockwise)
{
    // User space starts y-up, so increasing angles turn counter-clockwise, as Cairo's arc does here.
    if (clockwise)
        cairo_arc_negative(m_impl->cr, x, y, radius, a0, a1);
    else
        cairo_arc(m_impl->cr, x, y, radius, a0, a1);
}

void GraphicsContext::addArcToPoint(float x1, float y1, float x2, float y2, float radius)
{
    cairo_t* cr = m_impl->cr;
    if (!cairo_has_current_point(cr))
        return;
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    double cross = ux * vy - uy * vx;
    if (lu == 0 || lv == 0 || radius <= 0 || std::fabs(cross) < 1e-9 * lu * lv)
    {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double cosTheta = ux * vx + uy * vy;
    double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0)); // angle between the two lines
    double dist = radius / std::tan(theta / 2);                // corner to tangent points
    double t0x = x1 + ux * dist, t0y = y1 + uy * dist;
    double t1x = x1 + vx * dist, t1y = y1 + vy * dist;
    // Centre along the bisector.
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    double cd = radius / std::sin(theta / 2);
    double cx = x1 + bx / lb * cd, cy = y1 + by / lb * cd;
    double a0 = std::atan2(t0y - cy, t0x - cx), a1 = std::atan2(t1y - cy, t1x - cx);
    cairo_line_to(cr, t0x, t0y);
    // Turn the short way from the first tangent point to the second.
    if (cross > 0)
        cairo_arc_negative(cr, cx, cy, radius, a0, a1);
    else
        cairo_arc(cr, cx, cy, radius, a0, a1);
}

void GraphicsContext::addRect(const Rect& r)
{
    cairo_rectangle(m_impl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void GraphicsContext::addEllipseInRect(const Rect& r)
{
    cairo_t* cr = m_impl->cr;
    if (r.width() == 0 || r.height() == 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void GraphicsContext::closePath()
{
    if (cairo_has_current_point(m_impl->cr))
        cairo_close_path(m_impl->cr);
}

bool GraphicsContext::isPathEmpty() const
{
    cairo_path_t* p = cairo_copy_path(m_impl->cr);
    bool empty = !p || p->num_data == 0;
    if (p)
        cairo_path_destroy(p);
    return empty;
}

Point GraphicsContext::getPathCurrentPoint() const
{
    double x = 0, y = 0;
    if (cairo_has_current_point(m_impl->cr))
        cairo_get_current_point(m_impl->cr, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void GraphicsContext::fillPath()
{
    drawPath(PathDrawingMode::Fill);
}
void GraphicsContext::eoFillPath()
{
    drawPath(PathDrawingMode::EOFill);
}
void GraphicsContext::strokePath()
{
    drawPath(PathDrawingMode::Stroke);
}

void GraphicsContext::drawPath(PathDrawingMode mode)
{
    Impl& im = *m_impl;
    bool eo = mode == PathDrawingMode::EOFill || mode == PathDrawingMode::EOFillStroke;
    bool fill = mode != PathDrawingMode::Stroke;
    bool stroke = mode == PathDrawingMode::Stroke || mode == PathDrawingMode::FillStroke ||
                  mode == PathDrawingMode::EOFillStroke;
    cairo_set_fill_rule(im.cr, eo ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    Box b = im.pathBox(stroke);
    b = im.beginPaint(b);
    if (fill)
        im.paintPath(im.gs.fill, false, true);
    if (stroke)
        im.paintPath(im.gs.stroke, true, true);
    cairo_new_path(im.cr);
    cairo_set_fill_rule(im.cr, CAIRO_FILL_RULE_WINDING);
    im.endPaint(b);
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

void GraphicsContext::showGlyphs(const Glyph* glyphs, std::size_t count)
{
    Impl& im = *m_impl;
    const Ref<Typeface>& font = im.gs.font;
    if (!font || count == 0 || !glyphs)
        return;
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
        Impl::PathGuard guard(im.cr);
        for (std::size_t i = 0; draw && i < count; ++i)
        {
            auto outline = font->glyphOutline(glyphs[i]);
            if (outline)
            {
                std::size_t k = 0;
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
    m_textMatrix.ty += T.b * pen;
}

void pushContext(const Ref<GraphicsContext>& c)
{
    t_contexts.push_back(c);
}

void popContext()
{
    if (!t_contexts.empty())
        t_contexts.pop_back();
}

GraphicsContext* currentContext()
{
    return t_contexts.empty() ? nullptr : t_contexts.back().get();
}

void beginImageContext(Size size, bool opaque, float scale)
{
    if (scale <= 0)
        scale = 1;
    auto w = static_cast<std::uint32_t>(std::ceil(size.width * scale));
    auto h = static_cast<std::uint32_t>(std::ceil(size.height * scale));
    auto info = static_cast<std::uint32_t>(opaque ? ImageAlphaInfo::NoneSkipLast
                                                  : ImageAlphaInfo::PremultipliedLast) |
                BitmapByteOrder32Big;
    auto ctx = GraphicsContext::createBitmap(nullptr, std::max(1u, w), std::max(1u, h), 8, 0,
                                             ColorSpace::deviceRGB(), info);
    if (!ctx)
    {
        // Still balance the pairs the caller will make.
        t_contexts.push_back(nullptr);
        t_imageContexts.emplace_back(nullptr, scale);
        return;
    }
    ctx->translateCTM(0, static_cast<float>(ctx->height()));
    ctx->scaleCTM(scale, -scale);
    t_contexts.push_back(ctx);
    t_imageContexts.emplace_back(ctx.get(), scale);
}

Ref<PlatformImage> imageFromCurrentImageContext()
{
    GraphicsContext* c = currentContext();
    if (!c || t_imageContexts.empty() || t_imageContexts.back().first != c)
        return {};
    auto img = c->createImage();
    if (!img)
        return {};
    return PlatformImage::imageWithCGImage(img, t_imageContexts.back().second, ImageOrientation::Up);
}

void endImageContext()
{
    if (t_imageContexts.empty())
        return;
    GraphicsContext* c = t_imageContexts.back().first;
    t_imageContexts.pop_back();
    if (!t_contexts.empty() && t_contexts.back().get() == c)
        t_contexts.pop_back();
}

} // namespace platform
