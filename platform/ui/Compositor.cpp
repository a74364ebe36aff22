#include "platform/ui/Compositor.h"

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace platform::compositor
{
namespace
{

// The GL frames last turned into Cairo surfaces, so that a frame presented once is converted once.
struct FrameSurfaceCache
{
    // A frame is known by its object and its serial: the presenting context writes a frame object
    // again (with a new serial) once nothing holds it, and the cache must not be what holds it.
    struct Entry
    {
        std::weak_ptr<const RGBAFrame> frame;
        std::uint64_t serial = 0;
        bool opaque = true;
        cairo_surface_t* surface = nullptr;
    };
    std::array<Entry, 4> entries;
    std::size_t next = 0;

    ~FrameSurfaceCache()
    {
        for (auto& e : entries)
            if (e.surface)
                cairo_surface_destroy(e.surface);
    }

    cairo_surface_t* surfaceFor(const std::shared_ptr<const RGBAFrame>& frame, bool opaque)
    {
        for (auto& e : entries)
            if (e.serial == frame->serial && e.opaque == opaque && e.frame.lock() == frame)
                return e.surface;
        Entry& e = entries[next++ % entries.size()];
        // An opaque frame is an RGB24 surface: Cairo then copies it instead of blending it.
        const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        if (e.surface && (cairo_image_surface_get_width(e.surface) != frame->width ||
                          cairo_image_surface_get_height(e.surface) != frame->height ||
                          cairo_image_surface_get_format(e.surface) != format))
        {
            cairo_surface_destroy(e.surface);
            e.surface = nullptr;
        }
        e.frame = frame;
        e.serial = frame->serial;
        e.opaque = opaque;
        if (!e.surface)
            e.surface = cairo_image_surface_create(format, frame->width, frame->height);
        cairo_surface_flush(e.surface);
        unsigned char* data = cairo_image_surface_get_data(e.surface);
        int stride = cairo_image_surface_get_stride(e.surface);
        for (int y = 0; y < frame->height; ++y)
        {
            const std::uint8_t* in = frame->pixels.data() + std::size_t(y) * std::size_t(frame->width) * 4;
            auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
            if (opaque)
            {
                // Alpha 255 leaves the colour as it is.
                for (int x = 0; x < frame->width; ++x, in += 4)
                    out[x] = 0xFF000000u | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
                continue;
            }
            for (int x = 0; x < frame->width; ++x, in += 4)
            {
                std::uint32_t a = opaque ? 255 : in[3];
                // The GL frame is straight alpha: Cairo wants it premultiplied.
                std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(e.surface);
        return e.surface;
    }
};

FrameSurfaceCache& frameCache()
{
    static thread_local FrameSurfaceCache cache;
    return cache;
}

void drawSurfaceInRect(cairo_t* cr, cairo_surface_t* s, const Rect& r, cairo_filter_t filter)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (w <= 0 || h <= 0 || r.size.width <= 0 || r.size.height <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.origin.x, r.origin.y);
    cairo_scale(cr, r.size.width / w, r.size.height / h);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawContents(cairo_t* cr, View& view, const Rect& b, float scale, double t, bool presentation);

// The view's own picture and its subviews, in the view's own coordinates.
void drawOwnAndSubviews(cairo_t* cr, View& view, const Rect& b, float scale, double t, bool presentation)
{
    if (GLLayer* gl = view.glLayer())
        if (auto frame = gl->sharedLastPresentedFrame(); frame && !frame->empty())
            drawSurfaceInRect(cr, frameCache().surfaceFor(frame, gl->isOpaque()), b, CAIRO_FILTER_NEAREST);
    if (cairo_surface_t* contents = view.layer()->displayedContents(scale))
        drawSurfaceInRect(cr, contents, b, CAIRO_FILTER_GOOD);
    // Drawing may change the tree (a view's drawRect), so the children are copied first: into a
    // list kept per depth, so that a steady composition allocates nothing.
    static thread_local std::vector<std::vector<Ref<View>>> childLists;
    static thread_local std::size_t depth = 0;
    const std::size_t mine = depth;
    if (childLists.size() <= mine)
        childLists.resize(mine + 1);
    // Indexed each time: a deeper level may grow childLists and move the lists.
    const auto& subviews = view.subviews();
    childLists[mine].assign(subviews.begin(), subviews.end());
    depth = mine + 1;
    for (std::size_t i = 0; i < childLists[mine].size(); ++i)
        composeView(cr, *childLists[mine][i], scale, t, presentation);
    depth = mine;
    childLists[mine].clear();
}

void offsetFor(const Transition& tr, float p, const Rect& b, Point& newOffset, Point& oldOffset)
{
    float w = b.size.width, h = b.size.height;
    Point dir; // where the movement comes from
    switch (tr.subtype())
    {
    case TransitionSubtype::FromRight:
        dir = {w, 0};
        break;
    case TransitionSubtype::FromLeft:
        dir = {-w, 0};
        break;
    case TransitionSubtype::FromTop:
        dir = {0, -h};
        break;
    case TransitionSubtype::FromBottom:
        dir = {0, h};
        break;
    }
    newOffset = {0, 0};
    oldOffset = {0, 0};
    switch (tr.type())
    {
    case TransitionType::MoveIn:
        newOffset = {dir.x * (1 - p), dir.y * (1 - p)};
        break;
    case TransitionType::Push:
        newOffset = {dir.x * (1 - p), dir.y * (1 - p)};
        oldOffset = {-dir.x * p, -dir.y * p};
        break;
    case TransitionType::Reveal:
        oldOffset = {-dir.x * p, -dir.y * p};
        break;
    case TransitionType::Fade:
        break;
    }
}

void drawContents(cairo_t* cr, View& view, const Rect& b, float scale, double t, bool presentation)
{
    Layer* layer = view.layer();
    const Transition* tr = presentation ? layer->runningTransition() : nullptr;
    cairo_surface_t* old = tr ? layer->transitionSnapshot() : nullptr;
    if (!tr)
    {
        drawOwnAndSubviews(cr, view, b, scale, t, presentation);
        return;
    }
    float p = tr->progressAt(t);
    Point newOffset, oldOffset;
    offsetFor(*tr, p, b, newOffset, oldOffset);
    cairo_save(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_clip(cr);
    auto drawOld = [&](double alpha)
    {
        if (!old)
            return;
        cairo_save(cr);
        cairo_translate(cr, oldOffset.x, oldOffset.y);
        int w = cairo_image_surface_get_width(old), h = cairo_image_surface_get_height(old);
        cairo_translate(cr, b.origin.x, b.origin.y);
        cairo_scale(cr, b.size.width / std::max(1, w), b.size.height / std::max(1, h));
        cairo_set_source_surface(cr, old, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    };
    auto drawNew = [&](double alpha)
    {
        cairo_save(cr);
        cairo_translate(cr, newOffset.x, newOffset.y);
        if (alpha < 1)
            cairo_push_group(cr);
        drawOwnAndSubviews(cr, view, b, scale, t, presentation);
        if (alpha < 1)
        {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    };
    switch (tr->type())
    {
    case TransitionType::Reveal:
        drawNew(1);
        drawOld(1);
        break;
    case TransitionType::Fade:
        drawOld(1 - p);
        drawNew(p);
        break;
    case TransitionType::MoveIn:
    case TransitionType::Push:
        drawOld(1);
        drawNew(1);
        break;
    }
    cairo_restore(cr);
}

} // namespace

void composeView(cairo_t* cr, View& view, float scale, double t, bool presentation)
{
    if (view.isHidden())
        return;
    Layer::Values v = presentation ? view.layer()->presentationValues(t) : view.layer()->modelValues();
    if (v.opacity <= 0)
        return;
    const Rect& b = v.bounds;
    cairo_save(cr);
    cairo_translate(cr, v.position.x, v.position.y);
    const AffineTransform& m = v.transform;
    if (!m.isIdentity())
    {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        // A singular transform (scale 0) shows nothing.
        if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f)
        {
            cairo_restore(cr);
            return;
        }
        cairo_transform(cr, &cm);
    }
    cairo_translate(cr, -b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2);
    if (view.clipsToBounds())
    {
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
        cairo_clip(cr);
    }
    bool group = v.opacity < 1;
    if (group)
        cairo_push_group(cr);
    drawContents(cr, view, b, scale, t, presentation);
    if (group)
    {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, v.opacity);
    }
    cairo_restore(cr);
}

cairo_surface_t* snapshotSubtree(View& view, float scale)
{
    Rect b = view.bounds();
    int w = int(std::ceil(b.size.width * scale - 0.001f));
    int h = int(std::ceil(b.size.height * scale - 0.001f));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return nullptr;
    view.layoutIfNeeded();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -b.origin.x, -b.origin.y);
    drawOwnAndSubviews(cr, view, b, scale, 0, false);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

namespace
{

// Tells backing bitmaps apart: a view's redrawn bitmap is a new surface, which gets a new tag
// even when the allocator hands out the old one's address.
const cairo_user_data_key_t kContentsTagKey{};
std::atomic<std::uintptr_t> g_nextContentsTag{0};

std::uint64_t contentsTag(cairo_surface_t* s)
{
    if (!s)
        return 0;
    void* tag = cairo_surface_get_user_data(s, &kContentsTagKey);
    if (!tag)
    {
        tag = reinterpret_cast<void*>(++g_nextContentsTag);
        if (cairo_surface_set_user_data(s, &kContentsTagKey, tag, nullptr) != CAIRO_STATUS_SUCCESS)
            return ++g_nextContentsTag; // untagged: never equal to an earlier step
    }
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(tag));
}

// The box in device space that the rectangle covers under the context's present transform.
void deviceBounds(cairo_t* cr, const Rect& r, double& x0, double& y0, double& x1, double& y1)
{
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    const double xs[2] = {r.origin.x, double(r.origin.x) + r.size.width};
    const double ys[2] = {r.origin.y, double(r.origin.y) + r.size.height};
    for (double x : xs)
        for (double y : ys)
        {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
}

struct Collector
{
    cairo_t* cr;
    float scale;
    double t;
    std::vector<DrawnView>& steps;
    int width, height;
    bool volatileDrawing = false; // a transition runs: its picture is not described by the steps

    void own(View& view, const Rect& b, double opacity, const double clip[4], bool clips)
    {
        DrawnView d;
        d.view = &view;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        d.matrix[0] = m.xx, d.matrix[1] = m.yx, d.matrix[2] = m.xy, d.matrix[3] = m.yy, d.matrix[4] = m.x0,
        d.matrix[5] = m.y0;
        d.bounds[0] = b.origin.x, d.bounds[1] = b.origin.y, d.bounds[2] = b.size.width,
        d.bounds[3] = b.size.height;
        std::copy(clip, clip + 4, d.clip);
        d.opacity = opacity;
        d.clips = clips;
        if (GLLayer* gl = view.glLayer())
            if (auto frame = gl->sharedLastPresentedFrame(); frame && !frame->empty())
            {
                d.glFrame = frame.get();
                d.glSerial = frame->serial;
                d.glOpaque = gl->isOpaque();
            }
        d.contents = contentsTag(view.layer()->displayedContents(scale));
        if (view.layer()->runningTransition())
            volatileDrawing = true;
        // The pixels the bounds cover, one more on each side for smoothing and filtering.
        double x0, y0, x1, y1;
        deviceBounds(cr, b, x0, y0, x1, y1);
        x0 = std::max(x0, clip[0]), y0 = std::max(y0, clip[1]);
        x1 = std::min(x1, clip[2]), y1 = std::min(y1, clip[3]);
        auto clampTo = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
        if (x1 > x0 && y1 > y0)
        {
            d.box[0] = clampTo(std::floor(x0) - 1, width);
            d.box[1] = clampTo(std::floor(y0) - 1, height);
            d.box[2] = clampTo(std::ceil(x1) + 1, width);
            d.box[3] = clampTo(std::ceil(y1) + 1, height);
        }
        steps.push_back(d);
    }

    void children(View& view, double opacity, const double clip[4])
    {
        for (const Ref<View>& child : view.subviews())
            subtree(*child, opacity, clip);
    }

    // Walks the tree as composeView draws it.
    void subtree(View& view, double opacity, const double clip[4])
    {
        if (view.isHidden())
            return;
        Layer::Values v = view.layer()->presentationValues(t);
        if (v.opacity <= 0)
            return;
        const Rect& b = v.bounds;
        cairo_save(cr);
        cairo_translate(cr, v.position.x, v.position.y);
        const AffineTransform& m = v.transform;
        if (!m.isIdentity())
        {
            if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f)
            {
                cairo_restore(cr);
                return;
            }
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
            cairo_transform(cr, &cm);
        }
        cairo_translate(cr, -b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2);
        double inner[4] = {clip[0], clip[1], clip[2], clip[3]};
        if (view.clipsToBounds())
        {
            double x0, y0, x1, y1;
            deviceBounds(cr, b, x0, y0, x1, y1);
            // Rounded out: a clip between pixels still lets part of its edge pixels through.
            inner[0] = std::max(inner[0], std::floor(x0)), inner[1] = std::max(inner[1], std::floor(y0));
            inner[2] = std::min(inner[2], std::ceil(x1)), inner[3] = std::min(inner[3], std::ceil(y1));
        }
        const double o = opacity * v.opacity;
        own(view, b, o, inner, view.clipsToBounds());
        children(view, o, inner);
        cairo_restore(cr);
    }
};

std::array<int, 4> unite(std::array<int, 4> a, const int b[4])
{
    if (b[2] <= b[0] || b[3] <= b[1])
        return a;
    if (a[2] <= a[0] || a[3] <= a[1])
        return {b[0], b[1], b[2], b[3]};
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

} // namespace

bool DrawnView::sameDrawing(const DrawnView& o) const
{
    return view == o.view && std::equal(matrix, matrix + 6, o.matrix) &&
           std::equal(bounds, bounds + 4, o.bounds) && std::equal(clip, clip + 4, o.clip) &&
           opacity == o.opacity && glFrame == o.glFrame && glSerial == o.glSerial && glOpaque == o.glOpaque &&
           contents == o.contents && clips == o.clips && std::equal(box, box + 4, o.box);
}

KeptPicture::~KeptPicture()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

RGBAFrame composeWindow(Window& window, double t)
{
    RGBAFrame out;
    KeptPicture kept;
    composeWindow(window, t, out, kept);
    return out;
}

void composeWindow(Window& window, double t, RGBAFrame& out, KeptPicture& kept)
{
    Rect b = window.bounds();
    float scale = window.screenScale();
    auto px = [](float v) { return v > 0 && v < 65536 ? int(std::lround(v)) : 0; };
    const int width = px(b.size.width * scale);
    const int height = px(b.size.height * scale);
    out.serial = 0;
    if (width == 0 || height == 0)
    {
        out.width = out.height = 0;
        out.pixels.clear();
        kept.m_valid = false;
        return;
    }
    window.layoutIfNeeded();
    cairo_surface_t*& s = kept.m_surface;
    if (s && (cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height))
    {
        cairo_surface_destroy(s);
        s = nullptr;
        kept.m_valid = false;
    }
    if (!s)
    {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        kept.m_valid = false;
    }
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (out.pixels.size() != bytes)
    {
        out.pixels.clear();
        out.pixels.shrink_to_fit();
        out.pixels.resize(bytes);
        kept.m_valid = false;
    }
    if (out.pixels.data() != kept.m_outData || out.width != width || out.height != height)
        kept.m_valid = false;
    out.width = width;
    out.height = height;

    // What the picture is made of now, against what the kept one was made of.
    const bool hidden = window.isHidden();
    const float alpha = window.alpha();
    std::vector<DrawnView>& steps = kept.m_next;
    steps.clear();
    cairo_t* cr = cairo_create(s);
    bool volatileDrawing = true;
    if (!hidden)
    {
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -b.origin.x, -b.origin.y);
        Collector c{cr, scale, t, steps, width, height};
        const double all[4] = {0, 0, double(width), double(height)};
        c.own(window, b, alpha, all, false);
        c.children(window, alpha, all);
        volatileDrawing = c.volatileDrawing;
        cairo_restore(cr);
    }
    std::array<int, 4> damage{0, 0, width, height};
    if (kept.m_valid && !volatileDrawing && hidden == kept.m_hidden && alpha == kept.m_alpha)
    {
        // The steps before the first and after the last that differ are drawn as they were.
        const std::vector<DrawnView>& old = kept.m_steps;
        std::size_t prefix = 0;
        while (prefix < old.size() && prefix < steps.size() && old[prefix].sameDrawing(steps[prefix]))
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < old.size() - prefix && suffix < steps.size() - prefix &&
               old[old.size() - 1 - suffix].sameDrawing(steps[steps.size() - 1 - suffix]))
            ++suffix;
        damage = {0, 0, 0, 0};
        for (std::size_t i = prefix; i < old.size() - suffix; ++i)
            damage = unite(damage, old[i].box);
        for (std::size_t i = prefix; i < steps.size() - suffix; ++i)
            damage = unite(damage, steps[i].box);
    }
    // A running transition is drawn from its progress, which the steps do not hold: the picture
    // that follows is drawn whole again.
    kept.m_valid = !volatileDrawing;
    kept.m_hidden = hidden;
    kept.m_alpha = alpha;
    kept.m_outData = out.pixels.data();
    std::swap(kept.m_steps, kept.m_next);
    kept.m_redrawn = damage;
    const int x0 = damage[0], y0 = damage[1], x1 = damage[2], y1 = damage[3];
    if (x1 <= x0 || y1 <= y0)
    {
        cairo_destroy(cr);
        return;
    }
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (!hidden)
    {
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -b.origin.x, -b.origin.y);
        if (alpha < 1)
            cairo_push_group(cr);
        drawOwnAndSubviews(cr, window, b, scale, t, true);
        if (alpha < 1)
        {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = y0; y < y1; ++y)
    {
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        std::uint8_t* o = out.pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x0)) * 4;
        for (int x = x0; x < x1; ++x, o += 4)
        {
            std::uint32_t p = in[x];
            o[0] = std::uint8_t(p >> 16);
            o[1] = std::uint8_t(p >> 8);
            o[2] = std::uint8_t(p);
            o[3] = 255;
        }
    }
}

} // namespace platform::compositor
