// GraphicsContext's current path: building it (lines, curves, arcs, rectangles, ellipses) and
// filling, stroking or clipping with it.

#include "platform/graphics/GraphicsContext.h"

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

// Builds and paints the current path, which lives in the Cairo context itself rather than in the
// graphics state. Cairo takes each point through the transform in force when it is added, so a
// later change of transform leaves earlier points where they are. The building calls append to
// that one path; fillPath, eoFillPath and strokePath hand over to drawPath, which paints the path
// and then empties it.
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
    // Cairo itself would treat such a line as a move and start a subpath at (x, y).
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
    // The same curve as a cubic: each control point lies two thirds of the way from an end to (cx,
    // cy). From (0, 0) by (3, 3) to (6, 0) they are (2, 2) and (4, 2).
    cairo_curve_to(m_impl->cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
}

// Cairo draws a line from the current point, if there is one, to the arc's start, and shifts a1 by
// full turns to suit the direction: 0 to π/2 is a quarter turn, or three quarters when clockwise.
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
    // With no real corner the path just runs to (x1, y1). Past this test theta is neither 0 nor π,
    // so the divisions below have non-zero divisors.
    if (lu == 0 || lv == 0 || radius <= 0 || std::fabs(cross) < 1e-9 * lu * lv)
    {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double cosTheta = ux * vx + uy * vy;
    double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0)); // angle between the two lines
    // From (0, 0) with corner (10, 0), then (10, 10), and radius 2: theta is π/2, dist 2, the
    // tangent points (8, 0) and (10, 2), the centre (8, 2).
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
    // A zero scale would put the Cairo context into an error state, and later drawing would do
    // nothing.
    if (r.width() == 0 || r.height() == 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    // Keeps the arc from being joined to the current point by a line. The path is not part of what
    // cairo_restore brings back, so the ellipse stays while the scaling goes.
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
    // Both paints preserve the path, so the stroke still finds it after the fill, and the stroke's
    // inner half lies over the fill.
    if (fill)
        im.paintPath(im.gs.fill, false, true);
    if (stroke)
        im.paintPath(im.gs.stroke, true, true);
    cairo_new_path(im.cr);
    // The rule is Cairo state that outlasts this call, so an even-odd fill must not leave it set.
    cairo_set_fill_rule(im.cr, CAIRO_FILL_RULE_WINDING);
    im.endPaint(b);
}

} // namespace platform
