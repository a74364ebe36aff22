// The bitmap context drawn through Cairo with the phone's coordinate rules: the context's making, its
// graphics state (transform, clip, colours, line, shadow, alpha and blending), the painting of
// rectangles, ellipses, images and gradients, and the loading and storing of the caller's pixels
// around each painting call. Paths are in GraphicsContextPath.cpp, text in GraphicsContextText.cpp
// and the current-context stack in GraphicsContextStack.cpp.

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

// Three box blurs of an alpha mask in place, close to a gaussian of the given radius.
void blurAlpha(std::uint8_t* data, int w, int h, int stride, float radius)
{
    // Half the radius becomes the reach of one box on each side: a radius of 4 gives r = 2, a
    // window of 5 pixels. A radius of 0.9 rounds to r = 0 and leaves the mask as it is.
    int r = static_cast<int>(std::lround(radius / 2));
    if (r <= 0 || w <= 0 || h <= 0)
        return;
    // The passes write in place, so each row or column is first copied here and read from the
    // copy. Sized by the longer side, the one buffer serves both directions.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](std::uint8_t* base, int n, int step)
    {
        for (int i = 0; i < n; ++i)
            line[i] = base[i * step];
        // A running sum over the window around pixel 0 starts the pass. Places outside the line
        // count as zero, so the mask fades out at the bitmap's edges.
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < n) ? line[i] : 0;
        for (int i = 0; i < n; ++i)
        {
            // The cost per pixel does not grow with r, since one value enters the sum and one
            // leaves. With r = 1, the line {0, 90, 0} keeps the sum at 90 at all three places and
            // becomes {30, 30, 30}. The division rounds down.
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

// The switch has no default label, so a compiler can warn of a mode left out. A value outside the
// enumeration falls through to plain source-over.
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
    // The caller owns the surface returned and must destroy it. On failure Cairo gives an error
    // surface and not null, so callers test its status before drawing.
    const int w = static_cast<int>(image.width()), h = static_cast<int>(image.height());
    if (!image.colorSpace())
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
            return s;
        // Cairo wants a flush before its pixels are written directly and a mark-dirty after, or it
        // may go on using stale contents.
        cairo_surface_flush(s);
        auto rgba = image.rgba8(true);
        std::uint8_t* dst = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        // The source is packed with four bytes a pixel and no row padding, while Cairo's rows have
        // their own stride, so the two offsets are worked out separately. Only the fourth byte,
        // the alpha, is kept.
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
            // ARGB32 is a native 32-bit word with alpha on top, so building it by shifts is right
            // for either byte order. The bytes 16, 32, 48, 255 become 0xFF102030.
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            row[x] =
                (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Turns a user-space rectangle into a box of device pixels. All four corners are mapped because a
// rotation can put opposite corners at the same x: after a 45-degree turn (0,0) and (10,10) do so.
// The base flip also swaps top and bottom, so the minimum and maximum must be taken after mapping.
Box GraphicsContext::Impl::boxOfUser(double x0, double y0, double x1, double y1) const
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

// Rounds outward and adds one pixel on each side, so partly covered edge pixels are inside, then
// limits the box to the bitmap. On a bitmap 200 wide, 10.3 to 20.2 becomes 9 to 22. A shape wholly
// to the left ends with x1 below x0, so users of a box check for emptiness first.
Box GraphicsContext::Impl::clampBox(double minx, double miny, double maxx, double maxy) const
{
    Box b;
    // Only NaN differs from itself. With no usable extent the whole bitmap is taken: a box too
    // large costs time, while one too small would leave out painted pixels.
    if (!(minx == minx) || !(maxx == maxx) || !(miny == miny) || !(maxy == maxy))
        return {0, 0, W(), H()};
    b.x0 = static_cast<int>(std::max(0.0, std::floor(std::max(-1e9, minx)) - 1));
    b.y0 = static_cast<int>(std::max(0.0, std::floor(std::max(-1e9, miny)) - 1));
    b.x1 = static_cast<int>(std::min(static_cast<double>(W()), std::ceil(std::min(1e9, maxx)) + 1));
    b.y1 = static_cast<int>(std::min(static_cast<double>(H()), std::ceil(std::min(1e9, maxy)) + 1));
    return b;
}

// Cairo reports the extents in user space, so they are mapped back to pixels. Under a rotation
// this is a box around a box and may be larger than the clip itself, which costs extra copying but
// does not change the picture.
Box GraphicsContext::Impl::clipBox() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return boxOfUser(x0, y0, x1, y1);
}

// Records in the graphics state whether the clip is a single rectangle on whole pixels, and which
// one. It has to run after each change of the clip, or the record would describe the former one.
// The flag starts false, so a clip Cairo cannot list as rectangles stays marked as no box.
void GraphicsContext::Impl::noteClip()
{
    gs.clipIsBox = false;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles <= 1)
    {
        // An empty list means everything is clipped away. That is still a box, just an empty one.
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
            // The tolerance absorbs the rounding from the trip through user space. An edge at 10.5
            // covers half a pixel, so such a clip is not recorded as a box.
            auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3 && std::fabs(v) < 1e9; };
            if (whole(minx) && whole(miny) && whole(maxx) && whole(maxy))
            {
                gs.clipIsBox = true;
                gs.clip = {static_cast<int>(std::round(minx)), static_cast<int>(std::round(miny)),
                           static_cast<int>(std::round(maxx)), static_cast<int>(std::round(maxy))};
            }
        }
    }
    // The list must be freed on every outcome, also when its status is an error.
    cairo_rectangle_list_destroy(list);
}

// The pixels that painting the current path can touch, cut to the clip. The stroke extents depend
// on the line width, joins and transform in force, so those must not change between this call and
// the painting.
Box GraphicsContext::Impl::pathBox(bool stroke) const
{
    double x0, y0, x1, y1;
    if (stroke)
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    else
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    return intersect(boxOfUser(x0, y0, x1, y1), clipBox());
}

// Copies the box from the bitmap memory into Cairo's pixels. It is done for each painting call
// since the caller can write to that memory in between.
void GraphicsContext::Impl::load(Box b)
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
        // The two sides step differently: a grey pixel is one byte in the bitmap memory but four
        // in Cairo's RGB24 pixels.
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
                // index holds the byte offsets of red, green, blue and alpha within a pixel. When
                // alpha is skipped, the fourth byte is padding of any value, so the pixel is taken
                // as opaque.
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

// The reverse of load. Its box must lie within the one loaded for this call, because it copies
// every pixel in it, painted or not, and Cairo's other pixels may be undefined or out of date.
void GraphicsContext::Impl::store(Box b)
{
    if (b.empty())
        return;
    // Drawing may still be pending inside Cairo; the flush completes it before the pixels are
    // read.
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
                // The padding byte is written as 255 for each pixel of the box, whatever it held
                // before.
                p[index[3]] = skipAlpha ? 255 : static_cast<std::uint8_t>(v >> 24);
            }
            break;
        }
    }
}

// Opens a painting call: makes the box ready and, with a shadow, redirects drawing into a group.
// The caller must go on with the returned box, which may be larger than the one passed in, and
// must close with endPaint while the shadow setting is unchanged, since both test it to pair the
// group's push and pop.
Box GraphicsContext::Impl::beginPaint(Box b)
{
    if (gs.shadow && !b.empty())
    {
        // The box grows by the offset and the blur on both sides, whichever way the shadow falls.
        // Blur 4 with offset (3, -5) gives a spread of 6, so dx = 9 and dy = 11, and {50, 50, 60,
        // 60} becomes {41, 39, 69, 71} before the cut to the clip.
        int spread = static_cast<int>(std::ceil(gs.shadowBlur)) + 2;
        int dx = static_cast<int>(std::ceil(std::fabs(gs.shadowDX))) + spread;
        int dy = static_cast<int>(std::ceil(std::fabs(gs.shadowDY))) + spread;
        b = intersect({b.x0 - dx, b.y0 - dy, b.x1 + dx, b.y1 + dy}, clipBox());
    }
    load(b);
    // The group is pushed for an empty box too, because endPaint pops one whenever the shadow is
    // on.
    if (gs.shadow)
        cairo_push_group(cr);
    return b;
}

// Closes a painting call. With a shadow, the shape waits in the group: its alpha is blurred and
// painted in the shadow colour, then the shape goes on top. The store comes last, so that the
// bitmap memory receives both.
void GraphicsContext::Impl::endPaint(Box b)
{
    if (gs.shadow)
    {
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_save(cr);
        // From here on user space is device space, so the shadow's offset and blur count in pixels
        // and do not turn or scale with the transform. The group's own matrix is reset to match,
        // or the shape would land elsewhere. The clip still holds.
        cairo_identity_matrix(cr);
        cairo_matrix_t id;
        cairo_matrix_init_identity(&id);
        cairo_pattern_set_matrix(group, &id);
        // An alpha-only target drops the shape's colours and keeps its coverage. If it cannot be
        // made, the shadow is left out and the shape is still painted.
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, W(), H());
        if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS)
        {
            cairo_t* mc = cairo_create(mask);
            cairo_set_source(mc, group);
            cairo_paint(mc);
            cairo_destroy(mc);
            cairo_surface_flush(mask);
            // The mask's bytes are changed behind Cairo's back, hence the flush before and the
            // mark-dirty after.
            blurAlpha(cairo_image_surface_get_data(mask), W(), H(), cairo_image_surface_get_stride(mask),
                      gs.shadowBlur);
            cairo_surface_mark_dirty(mask);
            cairo_set_source_rgba(cr, gs.shadowRGBA[0], gs.shadowRGBA[1], gs.shadowRGBA[2], gs.shadowRGBA[3]);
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

// Sets the source from a paint. A pattern image takes precedence over the colour components.
void GraphicsContext::Impl::setSource(const Paint& p)
{
    if (p.pattern && p.pattern->CGImage())
    {
        cairo_surface_t* s = surfaceFor(*p.pattern->CGImage());
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
        // The pattern holds its own reference to the surface, so only the local one is given up
        // here; the same goes for the pattern once it is the source.
        cairo_surface_destroy(s);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
        // Tiles fixed to the bitmap, upright in memory order, whatever the transform.
        cairo_matrix_t m;
        // A pattern's matrix maps user space to pattern space. Using the current transform for it
        // makes pattern space equal device space, so a tile 8 pixels wide repeats every 8 device
        // pixels even under a scale of 2.
        cairo_get_matrix(cr, &m);
        cairo_pattern_set_matrix(pat, &m);
        cairo_set_source(cr, pat);
        cairo_pattern_destroy(pat);
        return;
    }
    cairo_set_source_rgba(cr, p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
}

// Paints Cairo's current path with the blend mode and alpha of the graphics state. The path is
// kept for the caller if preserve is set and cleared otherwise. For fills the fill rule is the one
// already set on the Cairo context.
void GraphicsContext::Impl::paintPath(const Paint& paint, bool stroke, bool preserve)
{
    cairo_operator_t op = toCairo(gs.blend);
    // These four operators also change the destination where the source is empty, so a plain fill
    // would affect pixels outside the shape.
    bool unbounded = op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
                     op == CAIRO_OPERATOR_DEST_ATOP;
    if (unbounded && !stroke)
    {
        // Cairo applies these operators to the whole clip; the platform only under the shape.
        cairo_save(cr);
        // The shape becomes the clip and the paint covers all of it. The preserving form keeps the
        // path, which Cairo's save and restore leave alone, so preserve can still be honoured
        // below.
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
        // Inside the group the shape was drawn opaquely with plain source-over; the blend mode and
        // alpha are applied once, here, to the finished result. At full alpha this detour is
        // skipped and the shape is drawn directly.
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

Ref<Gradient> Gradient::createWithColorComponents(const Ref<ColorSpace>& space, const float* components,
                                                  const float* locations, std::size_t count)
{
    // Without a colour space, components or stops, the result is a null reference.
    if (!space || !components || count == 0)
        return {};
    Ref<Gradient> g(new Gradient);
    int n = space->numberOfComponents();
    for (std::size_t i = 0; i < count; ++i)
    {
        // Each stop takes n colour components and one alpha, so in an RGB space the third stop
        // starts at float 8.
        Stop s{};
        const float* c = components + i * (n + 1);
        // Without locations the stops are spread evenly: three land at 0, 0.5 and 1. A single stop
        // is put at 0, which avoids dividing by zero.
        s.location = locations ? locations[i] : (count == 1 ? 0.0f : float(i) / float(count - 1));
        // A grey stop is widened to RGB by repeating its one component, with alpha second. The
        // other branch reads four floats, which fits spaces of three components.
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
    // The back pointer lets load and store reach the bitmap memory and its row length, which are
    // kept in the context.
    m_impl->self = this;
}
// Defined here, where the full type of Impl is included, because unique_ptr needs it to delete the
// object.
GraphicsContext::~GraphicsContext() = default;

// Makes a context over the caller's memory, or over memory of its own when data is null. The
// caller's memory is used in place and not copied, so it must outlive the context and hold
// bytesPerRow times height bytes. Any unsupported combination gives a null reference.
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
        // Without a colour space there is only coverage to store, so alpha-only is the one layout
        // accepted.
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
        // Cairo has no grey format, so drawing is done in RGB and converted row by row in load and
        // store.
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
        // The remaining alpha settings, None among them, are refused for RGB bitmaps.
        default:
            logf("GraphicsContext: unsupported RGB bitmap alpha info %u", static_cast<unsigned>(alpha));
            return {};
        }
        if (order != BitmapByteOrderDefault && order != BitmapByteOrder32Big &&
            order != BitmapByteOrder32Little)
            return {};
        // Word order R,G,B,A (last) or A,R,G,B (first); little-endian words reverse the bytes.
        int word[4] = {first ? 1 : 0, first ? 2 : 1, first ? 3 : 2, first ? 0 : 3};
        // Alpha-first in little-endian order gives word {1, 2, 3, 0} and index {2, 1, 0, 3}, so
        // the bytes lie in memory as blue, green, red, alpha. The default order is treated like
        // big-endian.
        for (int i = 0; i < 4; ++i)
            im.index[i] = order == BitmapByteOrder32Little ? 3 - word[i] : word[i];
        im.layout = Layout::RGB32;
        ctx->m_bytesPerPixel = 4;
        // Cairo ignores the top byte of RGB24 and treats the surface as opaque, which matches a
        // bitmap whose alpha is skipped.
        format = im.skipAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    }
    // Computed in 64 bits so that the product cannot wrap. Zero bytes per row asks for packed
    // rows: an RGB bitmap 100 pixels wide gets 400, a request for 399 is refused, and 416 leaves
    // 16 bytes of padding in each row.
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
        // Memory of its own starts as zeros, so a context with alpha begins fully transparent.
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
    // The surface only borrows these pixels, so cairoPixels must stay allocated as long as the
    // surface is in use.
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
    // Cairo applies the latest transform first, so y is negated and then moved: in a bitmap 100
    // high, y = 30 becomes -30 and then row 70.
    cairo_scale(im.cr, 1, -1);
    // Nothing is loaded yet: each drawing call loads the box it paints from the memory first.
    return ctx;
}

// Reads the bitmap memory and not Cairo's pixels. It is up to date because each painting call ends
// by storing its box there.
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

// The state is split between gs and Cairo, so both stacks are pushed together and must stay at the
// same depth. The clip record in gs thus returns along with Cairo's clip.
void GraphicsContext::saveGState()
{
    m_impl->stack.push_back(m_impl->gs);
    cairo_save(m_impl->cr);
}

void GraphicsContext::restoreGState()
{
    // A restore without a save is ignored. Passed on to Cairo, it would put the context in an
    // error state in which nothing more is drawn.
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
    // A zero determinant means the matrix cannot be inverted. It is ignored, since Cairo would
    // enter a lasting error state on it.
    if (t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m;
    // Cairo takes the values in the order xx, yx, xy, yy, x0, y0, which is a, b, c, d, tx, ty. The
    // new transform then acts on coordinates before those already set.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_impl->cr, &m);
}

// The flip negates the y parts and measures y from the bottom. In a bitmap 100 high, moved by (10,
// 20), Cairo holds yy = -1 and y0 = 80, which come back as d = 1 and ty = 20.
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
    // cairo_clip uses up the current path, so the guard has to be in place before the rectangle is
    // added.
    Impl::PathGuard guard(m_impl->cr);
    cairo_rectangle(m_impl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(m_impl->cr);
    m_impl->noteClip();
}

void GraphicsContext::clip()
{
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_WINDING);
    // Intersects the clip with the current path and clears that path. A clip can only shrink this
    // way; restoring an earlier state widens it again.
    cairo_clip(m_impl->cr);
    m_impl->noteClip();
}

void GraphicsContext::eoClip()
{
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(m_impl->cr);
    // The fill rule stays set on the Cairo context, so it is put back to winding; otherwise later
    // fills that do not set it would leave holes.
    cairo_set_fill_rule(m_impl->cr, CAIRO_FILL_RULE_WINDING);
    m_impl->noteClip();
}

Rect GraphicsContext::clipBoundingBox() const
{
    // The result is in user space, so the same clip gives other numbers after the transform
    // changes.
    double x0, y0, x1, y1;
    cairo_clip_extents(m_impl->cr, &x0, &y0, &x1, &y1);
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
            static_cast<float>(y1 - y0)};
}

void GraphicsContext::setFillColorWithColor(const Color& c)
{
    // The pattern is overwritten along with the components, so one from an earlier colour does not
    // linger. Both are kept side by side because drawImage colours alpha-only images from the
    // components alone.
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
    // Negative widths count as zero. The width, cap, join and antialiasing live in Cairo's own
    // state and not in gs; cairo_save and cairo_restore carry them.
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
    // A null or fully transparent colour turns the shadow off, which spares each painting call the
    // group and the mask. The components then keep their old values, which go unused while the
    // flag is false.
    gs.shadow = color != nullptr && color->alpha() > 0;
    gs.shadowDX = offset.width;
    gs.shadowDY = offset.height;
    gs.shadowBlur = std::max(0.0f, blur);
    if (color)
        std::copy(color->rgba().begin(), color->rgba().end(), gs.shadowRGBA);
}

void GraphicsContext::setShadow(Size offset, float blur)
{
    // The default shadow is black at one third alpha. The reference keeps the colour alive during
    // the call, which copies its components.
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

// Works outside beginPaint and endPaint, so the shadow, alpha and blend mode have no effect on
// clearing; the clip does.
void GraphicsContext::clearRect(const Rect& r)
{
    Impl& im = *m_impl;
    Impl::PathGuard guard(im.cr);
    cairo_rectangle(im.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    Box b = im.pathBox(false);
    // The load is needed even though the rectangle is erased: the box includes a margin around it,
    // and store would otherwise write undefined pixels there.
    im.load(b);
    cairo_save(im.cr);
    cairo_set_operator(im.cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(im.cr);
    cairo_restore(im.cr);
    im.store(b);
}

// The order matters here: the path must exist before pathBox can measure it, the pixels must be
// loaded before painting, and endPaint must get the box beginPaint returned, since a shadow
// enlarges it.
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
    // Measured as a stroke because half the line lies outside the rectangle: a width of 4 reaches
    // 2 units beyond each edge.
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
    // A zero side would make the scale below singular, which Cairo answers with an error state.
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
    // Limits the image to its rectangle. The clip is set after beginPaint and undone before
    // endPaint, so it does not cut off a shadow that falls outside the rectangle.
    cairo_clip(im.cr);
    // The image's top row at the rectangle's top (its larger y in user space).
    cairo_translate(im.cr, r.origin.x, r.origin.y + r.size.height);
    // Image rows run down while user y runs up, hence the negative scale. A 50 by 20 image in a
    // 100 by 40 rectangle at (10, 10) starts at y = 50 with scale (2, -2): row 0 lies at y = 50
    // and the bottom edge at 50 - 40 = 10.
    cairo_scale(im.cr, r.size.width / image.width(), -r.size.height / image.height());
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
    // Filtering at the border samples beyond the image. Padding repeats the edge pixels there,
    // where transparent ones would fade the edges.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, filterFor(im.gs.interpolation));
    cairo_set_operator(im.cr, toCairo(im.gs.blend));
    if (!image.colorSpace())
    {
        // Alpha-only images paint the fill colour through their alpha.
        cairo_set_source_rgba(im.cr, im.gs.fill.rgba[0], im.gs.fill.rgba[1], im.gs.fill.rgba[2],
                              im.gs.fill.rgba[3] * im.gs.alpha);
        // cairo_mask takes no alpha of its own, so the context's alpha was multiplied into the
        // source colour above.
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
    // The tiles cover the whole clip, so that is the box to load and store, however small a single
    // tile is.
    Box b = im.clipBox();
    b = im.beginPaint(b);
    cairo_save(im.cr);
    cairo_translate(im.cr, tile.origin.x, tile.origin.y + tile.size.height);
    // Places one tile as drawImage places an image; the repeating pattern then continues it in
    // both directions from that origin.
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
    // The points are in user space and follow the transform in force when the pattern is set as
    // the source.
    cairo_pattern_t* pat = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& s : g.stops())
        cairo_pattern_add_color_stop_rgba(pat, s.location, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
    // Cairo extends both ends or neither; one-sided extension is drawn as both.
    cairo_pattern_set_extend(pat, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    // A gradient has no shape of its own and paints over the whole clip, so callers bound it by
    // clipping first. Without extension, the area before the start and past the end is
    // transparent.
    Box b = im.clipBox();
    b = im.beginPaint(b);
    cairo_save(im.cr);
    cairo_set_source(im.cr, pat);
    cairo_set_operator(im.cr, toCairo(im.gs.blend));
    cairo_paint_with_alpha(im.cr, im.gs.alpha);
    cairo_restore(im.cr);
    // Only the local reference is dropped. It is released after the painting, on the one path that
    // follows the check for empty stops.
    cairo_pattern_destroy(pat);
    im.endPaint(b);
}

} // namespace platform
