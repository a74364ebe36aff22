#include "platform/ui/Compositor.h"

#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform::compositor
{
namespace
{

// The GL frames last turned into Cairo surfaces, so that a frame presented once is converted once.
// A 16-bit frame as the context read it back is not converted at all: its surface is a view of the
// frame's own pixels (the rows from the bottom, read with a negative stride), which Cairo widens as
// it draws.
struct FrameSurfaceCache
{
    // A frame is known by its object and its serial: the presenting context writes a frame object
    // again (with a new serial) once nothing holds it, and the cache must not be what holds it.
    struct Entry
    {
        std::weak_ptr<const void> frame;
        std::uint64_t serial = 0;
        bool opaque = true;
        cairo_surface_t* surface = nullptr;
        const std::uint8_t* viewed = nullptr; // the pixels a view surface shows (nullptr: a copy)
    };
    std::array<Entry, 4> entries;
    std::size_t next = 0;

    ~FrameSurfaceCache()
    {
        for (auto& e : entries)
            if (e.surface)
                cairo_surface_destroy(e.surface);
    }

    Entry* find(const std::shared_ptr<const void>& frame, std::uint64_t serial, bool opaque)
    {
        for (auto& e : entries)
            if (e.serial == serial && e.opaque == opaque && e.frame.lock() == frame)
                return &e;
        return nullptr;
    }

    // The entry to fill for a new frame: the one that showed the same pixels before when there is
    // one (a reused frame object), else the next in turn. Its surface is kept when it has the size,
    // the format and (for a view) the pixels.
    Entry& entryFor(const std::shared_ptr<const void>& frame, int width, int height, cairo_format_t format,
                    const std::uint8_t* viewed)
    {
        Entry* e = nullptr;
        for (auto& candidate : entries)
            if (candidate.frame.lock() == frame)
                e = &candidate;
        if (!e)
            e = &entries[next++ % entries.size()];
        if (e->surface && (cairo_image_surface_get_width(e->surface) != width ||
                           cairo_image_surface_get_height(e->surface) != height ||
                           cairo_image_surface_get_format(e->surface) != format || e->viewed != viewed))
        {
            cairo_surface_destroy(e->surface);
            e->surface = nullptr;
        }
        e->frame = frame;
        e->viewed = viewed;
        return *e;
    }

    cairo_surface_t* surfaceFor(const std::shared_ptr<const GLFrame>& frame, bool opaque)
    {
        // A 16-bit frame has no alpha: it is opaque whatever the layer says.
        const bool packed = frame->format == GLFrame::Format::RGB565;
        if (packed)
            opaque = true;
        if (Entry* e = find(frame, frame->serial, opaque))
            return e->surface;
        const std::size_t row = frame->rowBytes();
        const std::uint8_t* bottom = frame->pixels.data() + row * std::size_t(frame->height - 1);
        if (packed && row % 4 == 0 && row <= std::size_t(INT32_MAX))
        {
            Entry& e = entryFor(frame, frame->width, frame->height, CAIRO_FORMAT_RGB16_565, bottom);
            e.serial = frame->serial;
            e.opaque = opaque;
            if (!e.surface)
                e.surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bottom),
                                                                CAIRO_FORMAT_RGB16_565, frame->width,
                                                                frame->height, -int(row));
            else
                cairo_surface_mark_dirty(e.surface);
            return e.surface;
        }
        Entry& e = copyEntry(frame, frame->width, frame->height, frame->serial, opaque);
        convert(
            e.surface, frame->height, opaque,
            [&](int y) { return frame->pixels.data() + std::size_t(frame->height - 1 - y) * row; }, packed);
        return e.surface;
    }

    cairo_surface_t* surfaceFor(const std::shared_ptr<const RGBAFrame>& frame, bool opaque)
    {
        if (Entry* e = find(frame, frame->serial, opaque))
            return e->surface;
        Entry& e = copyEntry(frame, frame->width, frame->height, frame->serial, opaque);
        convert(
            e.surface, frame->height, opaque,
            [&](int y) { return frame->pixels.data() + std::size_t(y) * std::size_t(frame->width) * 4; },
            false);
        return e.surface;
    }

private:
    Entry& copyEntry(const std::shared_ptr<const void>& frame, int width, int height, std::uint64_t serial,
                     bool opaque)
    {
        // An opaque frame is an RGB24 surface: Cairo then copies it instead of blending it.
        const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        Entry& e = entryFor(frame, width, height, format, nullptr);
        e.serial = serial;
        e.opaque = opaque;
        if (!e.surface)
            e.surface = cairo_image_surface_create(format, width, height);
        return e;
    }

    // Fills the surface from rows of RGBA bytes (or of 16-bit words when packed), the top row
    // given by row(0).
    template <class RowAt>
    static void convert(cairo_surface_t* surface, int height, bool opaque, RowAt row, bool packed)
    {
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int width = cairo_image_surface_get_width(surface);
        for (int y = 0; y < height; ++y)
        {
            const std::uint8_t* in = row(y);
            auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
            if (packed)
            {
                for (int x = 0; x < width; ++x, in += 2)
                {
                    std::uint16_t v;
                    std::memcpy(&v, in, 2);
                    const std::uint32_t r = v >> 11, g = (v >> 5) & 0x3f, b = v & 0x1f;
                    out[x] =
                        0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
                }
                continue;
            }
            if (opaque)
            {
                // Alpha 255 leaves the colour as it is.
                for (int x = 0; x < width; ++x, in += 4)
                    out[x] = 0xFF000000u | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
                continue;
            }
            for (int x = 0; x < width; ++x, in += 4)
            {
                std::uint32_t a = in[3];
                // The GL frame is straight alpha: Cairo wants it premultiplied.
                std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(surface);
    }
};

FrameSurfaceCache& frameCache()
{
    static thread_local FrameSurfaceCache cache;
    return cache;
}

// The GL layer's last frame as a Cairo surface (nullptr when it has none), with the frame itself,
// held while the surface is drawn: a view surface shows the frame's own pixels.
struct GLPicture
{
    cairo_surface_t* surface = nullptr;
    std::shared_ptr<const void> frame;
};

GLPicture glSurface(GLLayer& gl)
{
    if (auto frame = gl.sharedLastGLFrame())
        return frame->empty() ? GLPicture{} : GLPicture{frameCache().surfaceFor(frame, gl.isOpaque()), frame};
    if (auto frame = gl.sharedLastPresentedFrame(); frame && !frame->empty())
        return {frameCache().surfaceFor(frame, gl.isOpaque()), frame};
    return {};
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
        if (const GLPicture picture = glSurface(*gl); picture.surface)
            drawSurfaceInRect(cr, picture.surface, b, CAIRO_FILTER_NEAREST);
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

// What a backing bitmap's pixels are, read once per bitmap (a redrawn one is a new surface): kept
// as the surface's user data.
const cairo_user_data_key_t kContentsLookKey{};
constexpr std::uintptr_t kLookRead = 1, kLookOpaque = 2, kLookUniform = 4;

std::uintptr_t contentsLook(cairo_surface_t* s)
{
    if (void* known = cairo_surface_get_user_data(s, &kContentsLookKey))
        return std::uintptr_t(known);
    std::uintptr_t look = kLookRead;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (data && w > 0 && h > 0 && cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32)
    {
        std::uint32_t first;
        std::memcpy(&first, data, 4);
        bool opaque = true, uniform = true;
        for (int y = 0; y < h && opaque; ++y)
        {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
            for (int x = 0; x < w; ++x)
            {
                if ((row[x] >> 24) != 0xFF)
                {
                    opaque = false;
                    break;
                }
                uniform = uniform && row[x] == first;
            }
        }
        if (opaque)
            look |= kLookOpaque | (uniform ? kLookUniform : 0);
    }
    if (cairo_surface_set_user_data(s, &kContentsLookKey, reinterpret_cast<void*>(look), nullptr) !=
        CAIRO_STATUS_SUCCESS)
        return kLookRead; // not kept: taken as neither opaque nor uniform
    return look;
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

constexpr double kNoClip[4] = {-1e300, -1e300, 1e300, 1e300};

struct Collector
{
    cairo_t* cr;
    float scale;
    double t;
    std::vector<DrawnView>& steps;
    int width, height;
    bool volatileDrawing = false; // a transition runs: its picture is not described by the steps

    // The clips that apply to a view's drawing, in device pixels.
    struct Clips
    {
        double all[4];   // rounded out to whole pixels
        double local[4]; // those inside the nearest enclosing scroll view (see DrawnView::local)
        bool whole;      // each an upright rectangle at whole pixels: none cuts a pixel
        bool scrolled;   // a scroll view or inside one: what a scroll may move or hide behind
    };

    void own(View& view, const Rect& b, double opacity, const Clips& c, bool clips, int depth, bool scrolls)
    {
        const double* clip = c.all;
        DrawnView d;
        d.depth = depth;
        d.scrolls = scrolls;
        d.clipWhole = c.whole;
        std::copy(c.local, c.local + 4, d.local);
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
        {
            if (auto frame = gl->sharedLastGLFrame())
            {
                if (!frame->empty())
                {
                    d.glFrame = frame.get();
                    d.glSerial = frame->serial;
                    d.glOpaque = gl->isOpaque();
                }
            }
            else if (auto rgba = gl->sharedLastPresentedFrame(); rgba && !rgba->empty())
            {
                d.glFrame = rgba.get();
                d.glSerial = rgba->serial;
                d.glOpaque = gl->isOpaque();
            }
        }
        cairo_surface_t* contents = view.layer()->displayedContents(scale);
        d.contents = contentsTag(contents);
        // Only where a scroll can use it: reading a bitmap's pixels costs a pass over them.
        if (contents && opacity == 1 && c.whole && c.scrolled)
            coverOf(d, m, b, contents);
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

    // A bitmap drawn unscaled at whole pixels: where it is opaque, nothing under it shows.
    static void coverOf(DrawnView& d, const cairo_matrix_t& m, const Rect& b, cairo_surface_t* contents)
    {
        if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
            return;
        const int w = cairo_image_surface_get_width(contents), h = cairo_image_surface_get_height(contents);
        const double x0 = m.xx * b.origin.x + m.x0, y0 = m.yy * b.origin.y + m.y0;
        auto whole = [](double v) { return std::fabs(v - std::round(v)) <= 1e-6 && std::fabs(v) < 1e8; };
        if (std::fabs(m.xx * b.size.width - w) > 1e-6 || std::fabs(m.yy * b.size.height - h) > 1e-6 ||
            !whole(x0) || !whole(y0))
            return;
        const std::uintptr_t look = contentsLook(contents);
        if (!(look & kLookOpaque))
            return;
        const int left = int(std::round(x0)), top = int(std::round(y0));
        d.cover = true;
        d.uniform = (look & kLookUniform) != 0;
        d.coverBox[0] = std::max(left, int(std::ceil(d.clip[0])));
        d.coverBox[1] = std::max(top, int(std::ceil(d.clip[1])));
        d.coverBox[2] = std::min(left + w, int(std::floor(d.clip[2])));
        d.coverBox[3] = std::min(top + h, int(std::floor(d.clip[3])));
    }

    void children(View& view, double opacity, const Clips& clips, int depth)
    {
        for (const Ref<View>& child : view.subviews())
            subtree(*child, opacity, clips, depth);
    }

    // Walks the tree as composeView draws it.
    void subtree(View& view, double opacity, const Clips& clips, int depth)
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
        Clips inner = clips;
        double* all = inner.all;
        double* local = inner.local;
        const bool scrolls = dynamic_cast<ScrollView*>(&view) != nullptr;
        if (view.clipsToBounds())
        {
            double x0, y0, x1, y1;
            deviceBounds(cr, b, x0, y0, x1, y1);
            cairo_matrix_t cm;
            cairo_get_matrix(cr, &cm);
            auto whole = [](double v) { return std::fabs(v - std::round(v)) <= 1e-6; };
            inner.whole =
                inner.whole && cm.xy == 0 && cm.yx == 0 && whole(x0) && whole(y0) && whole(x1) && whole(y1);
            // Rounded out: a clip between pixels still lets part of its edge pixels through.
            x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
            all[0] = std::max(all[0], x0), all[1] = std::max(all[1], y0);
            all[2] = std::min(all[2], x1), all[3] = std::min(all[3], y1);
            if (!scrolls)
            {
                local[0] = std::max(local[0], x0), local[1] = std::max(local[1], y0);
                local[2] = std::min(local[2], x1), local[3] = std::min(local[3], y1);
            }
        }
        // A scroll view's own clip stays in place while its content moves: the content's local clips
        // start at it.
        if (scrolls)
        {
            std::copy(kNoClip, kNoClip + 4, local);
            inner.scrolled = true;
        }
        const double o = opacity * v.opacity;
        own(view, b, o, inner, view.clipsToBounds(), depth, scrolls);
        children(view, o, inner, depth + 1);
        cairo_restore(cr);
    }
};

// Moves the pixels of the scroll view's area that stay in sight by the move's (dx, dy).
void moveKeptPixels(cairo_surface_t* s, const ScrollMove& move)
{
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
    const std::array<int, 4>& a = move.area;
    const int x0 = std::max(a[0], a[0] + move.dx), x1 = std::min(a[2], a[2] + move.dx);
    const int y0 = std::max(a[1], a[1] + move.dy), y1 = std::min(a[3], a[3] + move.dy);
    if (x1 <= x0 || y1 <= y0)
        return;
    const std::size_t bytes = std::size_t(x1 - x0) * 4;
    auto row = [&](int y)
    {
        std::memmove(data + std::size_t(y) * stride + std::size_t(x0) * 4,
                     data + std::size_t(y - move.dy) * stride + std::size_t(x0 - move.dx) * 4, bytes);
    };
    // Rows move towards where they go without overwriting rows still to be moved.
    if (move.dy > 0)
        for (int y = y1 - 1; y >= y0; --y)
            row(y);
    else
        for (int y = y0; y < y1; ++y)
            row(y);
    cairo_surface_mark_dirty(s);
}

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
           contents == o.contents && clips == o.clips && std::equal(box, box + 4, o.box) &&
           depth == o.depth && scrolls == o.scrolls && std::equal(local, local + 4, o.local) &&
           clipWhole == o.clipWhole;
}

KeptPicture::~KeptPicture()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

const std::uint8_t* KeptPicture::pixels() const
{
    return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr;
}

int KeptPicture::width() const
{
    return m_surface ? cairo_image_surface_get_width(m_surface) : 0;
}

int KeptPicture::height() const
{
    return m_surface ? cairo_image_surface_get_height(m_surface) : 0;
}

int KeptPicture::stride() const
{
    return m_surface ? cairo_image_surface_get_stride(m_surface) : 0;
}

std::array<int, 4> KeptPicture::takeChanged()
{
    std::array<int, 4> changed = m_changed;
    m_changed = {};
    return changed;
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
    kept.compose(window, t, &out);
}

void composeWindow(Window& window, double t, KeptPicture& kept)
{
    kept.compose(window, t, nullptr);
}

void KeptPicture::compose(Window& window, double t, RGBAFrame* out)
{
    Rect b = window.bounds();
    float scale = window.screenScale();
    auto px = [](float v) { return v > 0 && v < 65536 ? int(std::lround(v)) : 0; };
    const int width = px(b.size.width * scale);
    const int height = px(b.size.height * scale);
    const std::array<int, 4> all{0, 0, width, height};
    if (out)
        out->serial = 0;
    if (width == 0 || height == 0)
    {
        if (out)
        {
            out->width = out->height = 0;
            out->pixels.clear();
        }
        m_valid = false;
        return;
    }
    window.layoutIfNeeded();
    cairo_surface_t*& s = m_surface;
    if (s && (cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height))
    {
        cairo_surface_destroy(s);
        s = nullptr;
        m_valid = false;
    }
    if (!s)
    {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        m_valid = false;
        m_changed = m_pendingOut = {};
    }
    // Whether the output holds the picture but for m_pendingOut.
    bool outHeld = false;
    if (out)
    {
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
        if (out->pixels.size() != bytes)
        {
            out->pixels.clear();
            out->pixels.shrink_to_fit();
            out->pixels.resize(bytes);
        }
        else
            outHeld = out->pixels.data() == m_outData && out->width == width && out->height == height;
        out->width = width;
        out->height = height;
    }

    // What the picture is made of now, against what the kept one was made of.
    const bool hidden = window.isHidden();
    const float alpha = window.alpha();
    std::vector<DrawnView>& steps = m_next;
    steps.clear();
    cairo_t* cr = cairo_create(s);
    bool volatileDrawing = true;
    if (!hidden)
    {
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -b.origin.x, -b.origin.y);
        Collector c{cr, scale, t, steps, width, height};
        Collector::Clips clips{{0, 0, double(width), double(height)}, {}, true, false};
        std::copy(kNoClip, kNoClip + 4, clips.local);
        c.own(window, b, alpha, clips, false, 0, false);
        c.children(window, alpha, clips, 1);
        volatileDrawing = c.volatileDrawing;
        cairo_restore(cr);
    }
    std::array<int, 4> damage = all;
    m_move.moved = false;
    const bool keeps = m_valid && !volatileDrawing && hidden == m_hidden && alpha == m_alpha;
    if (keeps && planScrollMove(m_steps, steps, m_move))
    {
        // The pixels that stay in sight move; then the painted boxes are drawn from nothing.
        moveKeptPixels(s, m_move);
        damage = {0, 0, 0, 0};
        const std::array<int, 4>& a = m_move.area;
        const std::array<int, 4> kept{std::max(a[0], a[0] + m_move.dx), std::max(a[1], a[1] + m_move.dy),
                                      std::min(a[2], a[2] + m_move.dx), std::min(a[3], a[3] + m_move.dy)};
        damage = unite(damage, kept.data());
        for (std::array<int, 4>& box : m_move.painted)
        {
            box = {std::clamp(box[0], 0, width), std::clamp(box[1], 0, height), std::clamp(box[2], 0, width),
                   std::clamp(box[3], 0, height)};
            damage = unite(damage, box.data());
        }
    }
    else if (keeps)
    {
        // The steps before the first and after the last that differ are drawn as they were.
        const std::vector<DrawnView>& old = m_steps;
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
    m_valid = !volatileDrawing;
    m_hidden = hidden;
    m_alpha = alpha;
    std::swap(m_steps, m_next);
    m_redrawn = damage;
    m_changed = unite(m_changed, damage.data());
    m_pendingOut = unite(m_pendingOut, damage.data());
    const int x0 = damage[0], y0 = damage[1], x1 = damage[2], y1 = damage[3];
    bool paints = x1 > x0 && y1 > y0;
    if (m_move.moved)
    {
        paints = false;
        for (const std::array<int, 4>& box : m_move.painted)
            if (box[2] > box[0] && box[3] > box[1])
            {
                cairo_rectangle(cr, box[0], box[1], box[2] - box[0], box[3] - box[1]);
                paints = true;
            }
    }
    else if (paints)
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    if (paints)
    {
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
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    if (!out)
        return;
    // The output gets what it does not hold yet, in RGBA byte order.
    const std::array<int, 4> copy = outHeld ? m_pendingOut : all;
    m_pendingOut = {};
    m_outData = out->pixels.data();
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = copy[1]; y < copy[3]; ++y)
    {
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        std::uint8_t* o =
            out->pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(copy[0])) * 4;
        for (int x = copy[0]; x < copy[2]; ++x, o += 4)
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
