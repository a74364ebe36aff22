#pragma once
// The one CPU compositor (Cairo) that makes a window's picture: it walks the view tree back to
// front on presentation values, concatenating each view's transform about its centre, and for
// each visible view draws the GL layer's last frame, then the view's backing bitmap, then its
// subviews (clipped when the view clips to its bounds). A running transition draws the kept
// picture and the new subtree offset by its progress. A window keeps its last picture between
// compositions and draws again only the pixels of the views whose drawing changed; when a scroll
// view's content moved by whole pixels, the kept pixels of its area move with it and only the newly
// shown strip (and what else changed) is drawn, as long as nothing that stays in place can show
// through the moved pixels (planScrollMove). A GL frame in a renderbuffer's 16-bit layout is drawn
// from its own pixels (Cairo widens them as it draws them); one in RGBA is turned into a surface
// once per present.

#include "platform/gl/Frame.h"

#include <array>
#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform
{

class View;
class Window;

namespace compositor
{
// One drawing step of a composition: a view's own picture (its GL frame, its backing bitmap) as
// drawn, and what decides its pixels. Two equal steps draw the same pixels.
struct DrawnView
{
    const void* view = nullptr;
    double matrix[6] = {}; // user space (the view's own coordinates) to the picture's pixels
    double bounds[4] = {}; // the view's bounds in its own coordinates
    double clip[4] = {};   // the pixels its ancestors' clips leave (x0, y0, x1, y1)
    double opacity = 1;    // the product of its own and its ancestors' opacities
    const void* glFrame = nullptr;
    std::uint64_t glSerial = 0;
    bool glOpaque = false;
    std::uint64_t contents = 0; // the backing bitmap's tag (0: none)
    bool clips = false;
    int box[4] = {};      // the pixels it can touch (x0, y0, x1, y1), clipped
    int depth = 0;        // in the tree: the window 0, its subviews 1, ...
    bool scrolls = false; // the view is a scroll view
    // The part of clip that the clipping views inside the nearest enclosing scroll view leave
    // (±1e300 where nothing inside it clips): what moves with the scroll view's content.
    double local[4] = {};
    bool clipWhole = false; // every clip that applies is an upright rectangle at whole pixels
    // The backing bitmap is opaque and drawn pixel for pixel (at whole pixels, unscaled, opacity
    // 1), so it hides whatever lies under coverBox; uniform when it is also of one colour.
    bool cover = false;
    bool uniform = false;
    int coverBox[4] = {};
    [[nodiscard]] bool sameDrawing(const DrawnView& o) const;
};

// How a composition reused the kept picture for a scroll: the pixels of the scroll view's area
// that stay in sight were moved by (dx, dy) and only the painted boxes drawn again.
struct ScrollMove
{
    bool moved = false;
    int dx = 0, dy = 0;
    std::array<int, 4> area{}; // the scroll view's pixels (x0, y0, x1, y1)
    std::vector<std::array<int, 4>> painted;
};

// Decides whether the picture made of steps old can become the one made of steps now by moving
// the pixels of one scroll view's area and drawing again only the newly shown strip and what else
// changed: true (and move filled) when exactly one scroll view's content moved by whole pixels,
// the pixels that stay in sight hide everything under the content (the scroll view's own
// one-coloured opaque background, or the content's opaque bitmaps), what lies over the area is
// drawn again, and what is drawn again takes less than three quarters of the area. False whenever
// that cannot be told: the caller then draws the changed boxes.
[[nodiscard]] bool planScrollMove(const std::vector<DrawnView>& old, const std::vector<DrawnView>& now,
                                  ScrollMove& move);

// What a window keeps between its compositions: the picture surface (reused while the window's
// pixel size stays the same) and the drawing steps of the last picture, so that the next one
// redraws only the pixels whose steps changed.
class KeptPicture
{
public:
    KeptPicture() = default;
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;
    ~KeptPicture();

    // The pixels (x0, y0, x1, y1) the last composition redrew (drew or moved); all of them when it
    // drew everything.
    [[nodiscard]] const std::array<int, 4>& lastRedrawn() const { return m_redrawn; }
    // How the last composition moved a scroll view's pixels (moved false when it did not).
    [[nodiscard]] const ScrollMove& lastScrollMove() const { return m_move; }

    // The picture itself: width × height 32-bit words 0xAARRGGBB in native byte order (Cairo's
    // ARGB32, opaque), rows stride bytes apart; nullptr before the first composition.
    [[nodiscard]] const std::uint8_t* pixels() const;
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    [[nodiscard]] int stride() const;
    // The pixels redrawn since the last call (the union of the compositions' redrawn boxes), and
    // forgets them: what a viewer of pixels() has to copy again.
    std::array<int, 4> takeChanged();

private:
    friend void composeWindow(Window& window, double t, RGBAFrame& out, KeptPicture& kept);
    friend void composeWindow(Window& window, double t, KeptPicture& kept);
    void compose(Window& window, double t, RGBAFrame* out);
    cairo_surface_t* m_surface = nullptr;
    std::vector<DrawnView> m_steps, m_next;
    bool m_valid = false; // m_surface holds the picture m_steps describe
    const std::uint8_t* m_outData = nullptr;
    float m_alpha = 1;
    bool m_hidden = false;
    std::array<int, 4> m_redrawn{};
    ScrollMove m_move;
    // Redrawn and not yet copied into the RGBA output / not yet taken by a viewer of pixels().
    std::array<int, 4> m_pendingOut{}, m_changed{};
};

// Lays out and redraws what needs it, then composes the window at clock time t: bounds × screen
// scale pixels, black where nothing is drawn, opaque everywhere.
[[nodiscard]] RGBAFrame composeWindow(Window& window, double t);
// The same into out, whose pixel storage is reused when it already has the size, with the surfaces
// kept from the window's last composition. When out still holds that composition's picture, only
// the pixels of the views whose drawing changed (where they were and where they are) are drawn
// again; nothing at all when nothing changed.
void composeWindow(Window& window, double t, RGBAFrame& out, KeptPicture& kept);
// The same without the RGBA output: the picture stays in kept (KeptPicture::pixels()), and the
// next composition into an RGBA output copies what this one redrew.
void composeWindow(Window& window, double t, KeptPicture& kept);
// The subtree of view at its model values, in its own coordinates (its bounds at the surface's
// origin), as a new ARGB32 surface of bounds × scale pixels (the caller destroys it); nullptr
// when empty.
[[nodiscard]] cairo_surface_t* snapshotSubtree(View& view, float scale);
// Draws view (and its subtree) with cr's matrix mapping the view's superview coordinates.
void composeView(cairo_t* cr, View& view, float scale, double t, bool presentation);
} // namespace compositor

} // namespace platform
