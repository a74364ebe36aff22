#pragma once
// What the sources of GraphicsContext (GraphicsContext.cpp, GraphicsContextPath.cpp and
// GraphicsContextText.cpp) share and nothing else includes: the pixel layouts, paints, device
// boxes and graphics states, the Cairo helpers, and the context's Cairo-backed state (Impl).

#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/GlyphMaskCache.h"
#include "platform/graphics/PixelRows.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform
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
void blurAlpha(std::uint8_t* data, int w, int h, int stride, float radius);

cairo_operator_t toCairo(BlendMode m);

// Nearest for "none", bilinear for "low", and otherwise bilinear with box filtering when scaling
// down (exact copies at whole-pixel offsets either way).
cairo_filter_t filterFor(InterpolationQuality q);

// An image as a Cairo surface: ARGB32 premultiplied, or A8 for alpha-only images.
cairo_surface_t* surfaceFor(const Image& image);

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
    [[nodiscard]] Box boxOfUser(double x0, double y0, double x1, double y1) const;

    [[nodiscard]] Box clampBox(double minx, double miny, double maxx, double maxy) const;

    [[nodiscard]] Box clipBox() const;

    // After the clip changed: whether it is now one box of whole device pixels, and which.
    void noteClip();

    [[nodiscard]] static Box intersect(Box a, Box b)
    {
        return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    }

    [[nodiscard]] Box pathBox(bool stroke) const;

    // Caller's memory → Cairo surface, for a box.
    void load(Box b);

    // Cairo surface → caller's memory, for a box.
    void store(Box b);

    [[nodiscard]] int bytesPerPixel() const { return layout == Layout::RGB32 ? 4 : 1; }

    // Around a painting call: the box widened for the shadow, loaded; with a shadow, the call
    // paints into a group that endPaint composes (shadow first, then the group).
    Box beginPaint(Box b);

    void endPaint(Box b);

    void setSource(const Paint& p);

    // Paints the current Cairo path with a paint, with the gstate's alpha and blend mode.
    void paintPath(const Paint& paint, bool stroke, bool preserve);

    // Fills glyphs (Fill mode, normal blending) from their cached coverage masks, in place of
    // filling their outlines each time; returns how far the pen moved, in text space units.
    float fillGlyphsFromMasks(const Glyph* glyphs, const int* advances, std::size_t count,
                              const AffineTransform& T, float scale);

    [[nodiscard]] static bool overlap(Box a, Box b)
    {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    }

    // Paints the placed glyphs straight into the memory, each glyph whose box meets no other's from
    // its own mask, and the coverage of glyphs whose boxes meet summed first over their joint box
    // (coverage adds up before it is painted, as for one mask of the whole run). False, having
    // painted nothing, when the glyphs do not fall into groups apart from one another.
    bool paintGlyphsApart(Box cover);

    // Adds a placed glyph's coverage, cut to a box, into coverage laid over that box.
    static void addMask(const std::pair<const GlyphMask*, std::pair<int, int>>& placed, Box box,
                        std::uint8_t* coverage, int stride);

    // Paints a solid colour through coverage over a box straight into the memory.
    void paintCoverage(const std::uint8_t* coverage, int coverStride, Box cover,
                       const pixelrows::SolidOver& s);

    // The fill colour (a plain colour) and the alpha as painted straight into the memory.
    [[nodiscard]] pixelrows::SolidOver solidFill() const;

    // Paints the glyphs of a colour bitmap face in their own colours, each bitmap scaled from the
    // face's bitmap size to the font size; returns how far the pen moved, in text space units.
    float paintColorGlyphs(const Typeface& font, const Glyph* glyphs, const int* advances, std::size_t count,
                           const AffineTransform& T, float scale, bool draw);

    // Keeps the caller's current path aside while a call draws a shape of its own.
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

} // namespace platform
