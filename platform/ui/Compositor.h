#pragma once
// The one CPU compositor (Cairo) that makes a window's picture: it walks the view tree back to
// front on presentation values, concatenating each view's transform about its centre, and for
// each visible view draws the GL layer's last frame, then the view's backing bitmap, then its
// subviews (clipped when the view clips to its bounds). A running transition draws the kept
// picture and the new subtree offset by its progress.

#include "platform/gl/Frame.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform
{

class View;
class Window;

namespace compositor
{
// What a window keeps between its compositions: the picture surface (reused while the window's
// pixel size stays the same).
class KeptPicture
{
public:
    KeptPicture() = default;
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;
    ~KeptPicture();

private:
    friend void composeWindow(Window& window, double t, RGBAFrame& out, KeptPicture& kept);
    cairo_surface_t* m_surface = nullptr;
};

// Lays out and redraws what needs it, then composes the window at clock time t: bounds × screen
// scale pixels, black where nothing is drawn, opaque everywhere.
[[nodiscard]] RGBAFrame composeWindow(Window& window, double t);
// The same into out, whose pixel storage is reused when it already has the size (every pixel is
// written), with the surfaces kept from the window's last composition.
void composeWindow(Window& window, double t, RGBAFrame& out, KeptPicture& kept);
// The subtree of view at its model values, in its own coordinates (its bounds at the surface's
// origin), as a new ARGB32 surface of bounds × scale pixels (the caller destroys it); nullptr
// when empty.
[[nodiscard]] cairo_surface_t* snapshotSubtree(View& view, float scale);
// Draws view (and its subtree) with cr's matrix mapping the view's superview coordinates.
void composeView(cairo_t* cr, View& view, float scale, double t, bool presentation);
} // namespace compositor

} // namespace platform
