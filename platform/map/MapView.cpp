/*
 * Draws a Web-Mercator world and keeps annotation views placed over it. The visible region is the
 * shared state: scale, tile zoom, graticule and view positions are all derived from it. Region
 * changes, drags and resizes pass through regionThatFits and then updateAnnotationViews, which
 * asks the delegate for missing views, moves the rest, places the callout and repaints the
 * background. The delegate hears of a region change only after that pass. Timers and the callout's
 * handler hold a plain pointer to the map, so the destructor has to stop them.
 */
#include "platform/map/MapView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace platform
{

namespace
{

constexpr double kMaxLatitude = 85.0511287798066; // where the square Web-Mercator world ends

double clampLatitude(double lat)
{
    return std::clamp(lat, -kMaxLatitude, kMaxLatitude);
}

// Web-Mercator: the world as the unit square, x to the east from the antimeridian, y to the south
// from the top.
double mercatorX(double lon)
{
    // Longitude 0 gives 0.5 and 180 gives 1. Longitudes beyond ±180 fall outside 0 to 1, and
    // callers wrap them where it matters.
    return (lon + 180.0) / 360.0;
}
double mercatorY(double lat)
{
    const double phi = clampLatitude(lat) * std::numbers::pi / 180.0;
    // The equator gives 0.5, the northern limit 0 and the southern limit 1. Without the clamp the
    // logarithm would run off towards infinity at the poles.
    return 0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
}
double longitudeOf(double x)
{
    return x * 360.0 - 180.0;
}
double latitudeOf(double y)
{
    return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180.0 / std::numbers::pi;
}

// The Mercator height a latitude span covers around its centre.
double mercatorHeight(double centerLat, double latitudeDelta)
{
    // The southern edge has the larger y, so the result is positive. Both edges are clamped, so
    // the part of a span beyond the end of the map adds no height.
    return mercatorY(centerLat - latitudeDelta / 2) - mercatorY(centerLat + latitudeDelta / 2);
}

// The latitude span around centreLat that covers the given Mercator height (by bisection: the
// height grows with the span).
double latitudeDeltaFor(double centerLat, double height)
{
    double low = 0, high = 2 * kMaxLatitude;
    // Even the widest span cannot cover the height, so there is nothing to search for.
    if (mercatorHeight(centerLat, high) <= height)
        return high;
    // Sixty halvings shrink the interval from about 170 degrees to below 1e-15.
    for (int i = 0; i < 60; ++i)
    {
        const double mid = (low + high) / 2;
        (mercatorHeight(centerLat, mid) < height ? low : high) = mid;
    }
    return (low + high) / 2;
}

// Mercator units per point for a region shown in width × height points.
double scaleOf(const CoordinateRegion& r, double width, double height)
{
    // The axis needing more map per point wins, so the whole region fits. A span of 90 degrees
    // across 320 points is 0.25 / 320 units per point.
    return std::max(r.span.longitudeDelta / 360.0 / width,
                    mercatorHeight(r.center.latitude, r.span.latitudeDelta) / height);
}

double wrapHalf(double dx)
{
    // Brings a horizontal difference into [-0.5, 0.5), the shorter way round the world: 0.9
    // becomes -0.1. fmod keeps the sign of its argument, hence the correction for negative
    // results.
    dx = std::fmod(dx + 0.5, 1.0);
    if (dx < 0)
        dx += 1.0;
    return dx - 0.5;
}

} // namespace

// --- annotation views ---

Ref<AnnotationView> AnnotationView::viewWithAnnotation(Ref<MapAnnotation> annotation,
                                                       std::string reuseIdentifier)
{
    auto view = make<AnnotationView>();
    // A view keeps this size until setImage gives it the size of a picture.
    view->initWithFrame({{0, 0}, {16, 16}});
    view->m_annotation = std::move(annotation);
    view->m_reuseIdentifier = std::move(reuseIdentifier);
    return view;
}

void AnnotationView::setImage(Ref<PlatformImage> image)
{
    m_image = std::move(image);
    if (!m_image)
        return;
    // The centre is held while the size changes, so the view stays over its coordinate. An empty
    // image leaves the frame as it was.
    const Point c = center();
    const Size s = m_image->size();
    setFrame({{c.x - s.width / 2, c.y - s.height / 2}, s});
}

void AnnotationView::touchesEnded(const TouchSet& touches, Event*)
{
    // Only a single tap lifted inside the view selects, and only while the view sits directly in a
    // map.
    for (const Touch* t : touches)
        if (t->tapCount() == 1 && pointInside(t->locationInView(this), nullptr))
            if (auto* map = dynamic_cast<MapView*>(superview()); map && m_annotation)
            {
                map->selectAnnotation(m_annotation, true);
                return;
            }
}

// --- the map ---

Ref<MapView> MapView::mapViewWithFrame(Rect frame)
{
    auto map = make<MapView>();
    map->initWithFrame(frame);
    // Needs the frame first: without a size, regionThatFits cannot match the spans to the aspect
    // ratio.
    map->m_region = map->regionThatFits(map->m_region);
    return map;
}

MapView::~MapView()
{
    // Both timers call back into this map, so neither may fire once it is gone. Dismissing the
    // callout also takes its handler off the accessory controls.
    if (m_animation)
        m_animation->invalidate();
    if (m_loadAnnouncement)
        m_loadAnnouncement->invalidate();
    if (m_callout)
        m_callout->dismiss();
}

void MapView::selectAnnotation(const Ref<MapAnnotation>& annotation, bool animated)
{
    if (!annotation || annotation == m_selected)
        return;
    // The old selection goes before the new annotation is checked, so asking for one that is not
    // on the map, or has no view, leaves nothing selected.
    if (m_selected)
        deselectAnnotation(m_selected, animated);
    // Annotations far outside the visible area have no view and so cannot be selected.
    AnnotationView* view = viewForAnnotation(annotation);
    if (std::find(m_annotations.begin(), m_annotations.end(), annotation) == m_annotations.end() || !view)
        return;
    m_selected = annotation;
    view->setSelected(true, animated);
    if (!view->canShowCallout() || annotation->title().empty())
        return;
    m_callout = CalloutView::calloutForAnnotationView(
        *view,
        [this, annotation](Control& control)
        {
            // The view is looked up at the time of the tap, since the one shown at selection may
            // have been recycled.
            if (AnnotationView* shown = viewForAnnotation(annotation); shown && m_delegate)
                m_delegate->calloutAccessoryControlTapped(*this, *shown, control);
        });
    addSubview(m_callout.get());
    placeCallout();
}

void MapView::deselectAnnotation(const Ref<MapAnnotation>& annotation, bool animated)
{
    if (!annotation || annotation != m_selected)
        return;
    if (AnnotationView* view = viewForAnnotation(annotation))
        view->setSelected(false, animated);
    // The argument may be m_selected itself, as in selectAnnotation and touchesEnded, so
    // annotation must not be read after this line.
    m_selected = {};
    if (m_callout)
        m_callout->dismiss();
    m_callout = {};
}

std::vector<Ref<MapAnnotation>> MapView::selectedAnnotations() const
{
    if (!m_selected)
        return {};
    return {m_selected};
}

void MapView::placeCallout()
{
    if (!m_callout || !m_selected)
        return;
    AnnotationView* view = viewForAnnotation(m_selected);
    if (!view)
        return;
    const Rect f = view->frame();
    m_callout->placeAbove({f.origin.x + f.size.width / 2, f.origin.y}, bounds());
    // Annotation views added after the callout would otherwise cover it.
    bringSubviewToFront(m_callout.get());
}

CoordinateRegion MapView::regionThatFits(CoordinateRegion region) const
{
    CoordinateRegion r = region;
    // A region with a NaN or infinite part is answered with the current one, which makes setRegion
    // do nothing.
    if (!std::isfinite(r.center.latitude) || !std::isfinite(r.center.longitude) ||
        !std::isfinite(r.span.latitudeDelta) || !std::isfinite(r.span.longitudeDelta))
        return m_region;
    r.center.latitude = clampLatitude(r.center.latitude);
    // Wraps the longitude into -180 to 180: 190 becomes -170.
    r.center.longitude =
        longitudeOf(mercatorX(r.center.longitude) - std::floor(mercatorX(r.center.longitude)));
    // The lower bounds keep the spans above zero, because the scale and the graticule step divide
    // by values derived from them.
    r.span.longitudeDelta = std::clamp(r.span.longitudeDelta, 1e-7, 360.0);
    r.span.latitudeDelta = std::clamp(r.span.latitudeDelta, 1e-7, 2 * kMaxLatitude);
    const double width = bounds().size.width, height = bounds().size.height;
    if (width <= 0 || height <= 0)
        return r;
    const double xScale = r.span.longitudeDelta / 360.0 / width;
    const double yScale = mercatorHeight(r.center.latitude, r.span.latitudeDelta) / height;
    // The span that needs less map per point is widened until both axes share one scale, so the
    // requested area stays visible. With yScale 0.001 and a width of 300, the longitude span
    // becomes 108 degrees.
    if (xScale < yScale)
        r.span.longitudeDelta = std::min(360.0, yScale * width * 360.0);
    else if (yScale < xScale)
        r.span.latitudeDelta = latitudeDeltaFor(r.center.latitude, xScale * height);
    return r;
}

void MapView::setRegion(CoordinateRegion region, bool animated)
{
    const CoordinateRegion fitted = regionThatFits(region);
    if (fitted == m_region)
        return;
    // Finishes the running change first, so its report reaches the delegate before the new region
    // takes effect.
    if (m_animation)
        endAnimation(false);
    m_region = fitted;
    // The map jumps to the new region at once, animated or not; the timer below only delays the
    // report to the delegate.
    updateAnnotationViews();
    if (!animated || m_animationDuration <= 0)
    {
        regionChanged(false);
        return;
    }
    m_animation = Timer::scheduledTimer(m_animationDuration, false, [this](Timer&) { endAnimation(true); });
}

void MapView::setCenterCoordinate(LocationCoordinate2D center, bool animated)
{
    setRegion({center, m_region.span}, animated);
}

void MapView::endAnimation(bool)
{
    if (m_animation)
        m_animation->invalidate();
    // Cleared before the delegate runs, so a setRegion from inside the callback finds no animation
    // to end.
    m_animation = {};
    regionChanged(true);
}

void MapView::regionChanged(bool animated)
{
    if (m_delegate)
        m_delegate->regionDidChangeAnimated(*this, animated);
}

void MapView::setFrame(Rect frame)
{
    // The base class goes first because regionThatFits reads the new bounds.
    View::setFrame(frame);
    // The same region, fitted to the new aspect ratio (no region-change call: nobody moved the map).
    m_region = regionThatFits(m_region);
    updateAnnotationViews();
}

void MapView::layoutSubviews()
{
    updateAnnotationViews();
}

void MapView::setTileFolder(std::string folder)
{
    m_tileFolder = std::move(folder);
    m_tiles.clear();
    // -1 stands for no tiles; tileZoom passes it on and drawTiles then draws nothing.
    m_deepestZoom = -1;
    std::error_code error;
    if (!m_tileFolder.empty())
        for (int z = 0; z <= 22; ++z)
        {
            // Zoom folders must run from 0 without a gap: with 0, 1 and 3 present the deepest zoom
            // is 1. With the error code argument, a folder that cannot be read counts as missing
            // instead of throwing.
            if (!std::filesystem::is_directory(m_tileFolder + "/" + std::to_string(z), error))
                break;
            m_deepestZoom = z;
        }
    showBackground();
}

int MapView::tileZoom() const
{
    const double width = bounds().size.width, height = bounds().size.height;
    if (m_deepestZoom < 0 || width <= 0 || height <= 0)
        return -1;
    const double worldPoints = 1.0 / scaleOf(m_region, width, height);
    // Picks the zoom whose tiles come closest to their natural size: a world three tiles wide
    // gives log2(3) = 1.58 and so zoom 2. The clamp then stretches the deepest tiles when the map
    // is closer in than the folder goes.
    const int z = int(std::lround(std::log2(worldPoints / kTileSize)));
    return std::clamp(z, 0, m_deepestZoom);
}

void MapView::drawTiles(cairo_t* cr, int width, int height) const
{
    const int z = tileZoom();
    if (z < 0)
        return;
    // The world is n tiles wide and n tiles high at this zoom.
    const long n = 1L << z;
    const double s = scaleOf(m_region, width, height);
    // The view's left and top edges in Mercator units; columns may run past the antimeridian.
    const double left = mercatorX(m_region.center.longitude) - width / 2.0 * s;
    const double top = mercatorY(m_region.center.latitude) - height / 2.0 * s;
    const double tilePoints = 1.0 / n / s;
    // Columns are not limited to 0 to n - 1, because the world repeats sideways. Rows are limited,
    // since there is no map above or below the square.
    const long firstColumn = long(std::floor(left * n)),
               lastColumn = long(std::floor((left + width * s) * n));
    const long firstRow = std::max(0L, long(std::floor(top * n)));
    const long lastRow = std::min(n - 1, long(std::floor((top + height * s) * n)));
    for (long column = firstColumn; column <= lastColumn; ++column)
        for (long row = firstRow; row <= lastRow; ++row)
        {
            // % keeps the sign of a negative column, so n is added before the second one: column
            // -1 with n = 4 reads folder 3.
            const long x = ((column % n) + n) % n;
            const std::string path = m_tileFolder + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" +
                                     std::to_string(row) + ".png";
            auto found = m_tiles.find(path);
            if (found == m_tiles.end())
            {
                // The cache is emptied whole when it reaches 256 entries; tiles still in view are
                // simply read again.
                if (m_tiles.size() >= 256)
                    m_tiles.clear();
                cairo_surface_t* tile = cairo_image_surface_create_from_png(path.c_str());
                // Left empty when the file cannot be used, and cached that way, so a missing tile
                // is not looked for on disk at each repaint. cairo returns an error surface rather
                // than null, so that one is destroyed too.
                std::shared_ptr<cairo_surface_t> kept;
                if (cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(tile) > 0 && cairo_image_surface_get_height(tile) > 0)
                    kept.reset(tile, cairo_surface_destroy);
                else
                    cairo_surface_destroy(tile);
                found = m_tiles.emplace(path, kept).first;
            }
            if (!found->second)
                continue;
            cairo_surface_t* tile = found->second.get();
            cairo_save(cr);
            // Uses the unwrapped column, so a tile repeated past the antimeridian lands beside its
            // neighbour.
            cairo_translate(cr, (double(column) / n - left) / s, (double(row) / n - top) / s);
            // Scaling by the picture's own pixel size lets tiles of any resolution fill the same
            // square.
            cairo_scale(cr, tilePoints / cairo_image_surface_get_width(tile),
                        tilePoints / cairo_image_surface_get_height(tile));
            cairo_set_source_surface(cr, tile, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(tile),
                            cairo_image_surface_get_height(tile));
            cairo_fill(cr);
            cairo_restore(cr);
        }
}

void MapView::showBackground()
{
    // Nothing is painted outside a window; didMoveToWindow calls this again once there is one.
    if (!window())
        return;
    RGBAFrame picture = backgroundPicture();
    if (picture.empty())
        return;
    if (!glLayer())
        setGLLayer(GLLayer::layer());
    glLayer()->setBounds({{0, 0}, {float(picture.width), float(picture.height)}});
    glLayer()->present(std::make_shared<const RGBAFrame>(std::move(picture)));
}

void MapView::didMoveToWindow()
{
    showBackground();
    if (!window() || m_announcedLoad)
        return;
    // Set when the timer is started, so moving between windows does not announce the load twice.
    m_announcedLoad = true;
    // A timer the map invalidates when it goes, rather than a posted call holding it: the map's
    // owners (and with them its delegate) may let it go before the run loop turns, and the call
    // must then not come.
    m_loadAnnouncement = Timer::scheduledTimer(0, false,
                                               [this](Timer&)
                                               {
                                                   m_loadAnnouncement = {};
                                                   if (m_delegate)
                                                       m_delegate->mapViewDidFinishLoadingMap(*this);
                                               });
}

Point MapView::convertCoordinateToPointToView(LocationCoordinate2D c, const View* view) const
{
    const Rect b = bounds();
    const double width = b.size.width, height = b.size.height;
    if (width <= 0 || height <= 0)
        return convertPointToView(b.origin, view);
    const double s = scaleOf(m_region, width, height);
    // Takes the shorter way round: with the centre at -170, longitude 170 appears 20 degrees to
    // the west instead of 340 to the east.
    const double dx = wrapHalf(mercatorX(c.longitude) - mercatorX(m_region.center.longitude));
    const double dy = mercatorY(c.latitude) - mercatorY(m_region.center.latitude);
    const Point p{float(b.origin.x + width / 2 + dx / s), float(b.origin.y + height / 2 + dy / s)};
    return convertPointToView(p, view);
}

LocationCoordinate2D MapView::convertPointToCoordinateFromView(Point point, const View* view) const
{
    const Point p = convertPointFromView(point, view);
    const Rect b = bounds();
    const double width = b.size.width, height = b.size.height;
    if (width <= 0 || height <= 0)
        return m_region.center;
    const double s = scaleOf(m_region, width, height);
    const double x = mercatorX(m_region.center.longitude) + (p.x - b.origin.x - width / 2) * s;
    const double y = mercatorY(m_region.center.latitude) + (p.y - b.origin.y - height / 2) * s;
    // Points above or below the world give its limiting latitude, and points beside it wrap round
    // to a valid longitude.
    return {latitudeOf(std::clamp(y, 0.0, 1.0)), longitudeOf(x - std::floor(x))};
}

void MapView::addAnnotation(const Ref<MapAnnotation>& annotation)
{
    if (!annotation ||
        std::find(m_annotations.begin(), m_annotations.end(), annotation) != m_annotations.end())
        return;
    m_annotations.push_back(annotation);
    updateAnnotationViews();
}

void MapView::addAnnotations(const std::vector<Ref<MapAnnotation>>& annotations)
{
    // Collects the new annotations first, so the views are updated and the background repainted
    // once for the whole batch.
    for (const auto& a : annotations)
        if (a && std::find(m_annotations.begin(), m_annotations.end(), a) == m_annotations.end())
            m_annotations.push_back(a);
    updateAnnotationViews();
}

void MapView::removeAnnotation(const Ref<MapAnnotation>& annotation)
{
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const std::vector<Ref<MapAnnotation>>& annotations)
{
    for (const auto& a : annotations)
    {
        auto it = std::find(m_annotations.begin(), m_annotations.end(), a);
        if (it == m_annotations.end())
            continue;
        // Runs before the erase because m_views is keyed by the annotation's address: the entry
        // has to go before the map gives up its reference.
        recycle(a);
        m_annotations.erase(it);
    }
}

AnnotationView* MapView::viewForAnnotation(const Ref<MapAnnotation>& annotation) const
{
    auto it = m_views.find(annotation.get());
    return it == m_views.end() ? nullptr : it->second.get();
}

Ref<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier)
{
    auto it = m_reusable.find(identifier);
    if (it == m_reusable.end() || it->second.empty())
        return {};
    // Taken out of the pool before it is handed over, so the same view is not given out twice.
    Ref<AnnotationView> view = it->second.back();
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

void MapView::recycle(const Ref<MapAnnotation>& annotation)
{
    // Has to come first: deselectAnnotation finds the view through m_views to clear its selected
    // state.
    if (annotation == m_selected)
        deselectAnnotation(annotation);
    auto it = m_views.find(annotation.get());
    if (it == m_views.end())
        return;
    // This reference keeps the view alive while the map entry and the superview let go of it.
    Ref<AnnotationView> view = it->second;
    m_views.erase(it);
    view->removeFromSuperview();
    view->setAnnotation({});
    // Becomes available to dequeueReusableAnnotationViewWithIdentifier under the identifier it was
    // created with.
    m_reusable[view->reuseIdentifier()].push_back(view);
}

void MapView::updateAnnotationViews()
{
    const Rect b = bounds();
    // Views are kept for one full map size beyond each edge: on a map 320 wide, from -320 to 640.
    // They are thus in place before they scroll into sight.
    const float marginX = b.size.width, marginY = b.size.height;
    // Copied: the delegate may add or remove annotations while asked for a view.
    const std::vector<Ref<MapAnnotation>> annotations = m_annotations;
    for (const auto& annotation : annotations)
    {
        const Point p = convertCoordinateToPointToView(annotation->coordinate(), this);
        const bool inSight = p.x >= b.origin.x - marginX && p.x <= b.origin.x + b.size.width + marginX &&
                             p.y >= b.origin.y - marginY && p.y <= b.origin.y + b.size.height + marginY;
        if (!inSight)
        {
            // Also ends the selection, so a selected annotation dragged far enough away loses its
            // callout.
            recycle(annotation);
            continue;
        }
        Ref<AnnotationView> view;
        if (auto it = m_views.find(annotation.get()); it != m_views.end())
            view = it->second;
        else
        {
            if (m_delegate)
                view = m_delegate->viewForAnnotation(*this, annotation);
            if (!view)
                view = AnnotationView::viewWithAnnotation(annotation, {});
            // A view from the reuse pool had its annotation cleared by recycle, so it is set here
            // whoever supplied the view.
            view->setAnnotation(annotation);
            m_views[annotation.get()] = view;
            addSubview(view.get());
        }
        const Point offset = view->centerOffset();
        view->setCenter({p.x + offset.x, p.y + offset.y});
    }
    // Follows the loop because the callout hangs on the selected view's new position and must lie
    // above views just added.
    placeCallout();
    showBackground();
}

void MapView::touchesBegan(const TouchSet& touches, Event*)
{
    // Only one finger steers the map; further fingers are ignored until it lifts or is cancelled.
    if (!m_panTouch && !touches.empty())
    {
        m_panTouch = touches.front();
        m_panned = false;
    }
}

void MapView::touchesMoved(const TouchSet& touches, Event*)
{
    for (const Touch* t : touches)
    {
        if (t != m_panTouch)
            continue;
        const Point now = t->locationInView(this), before = t->previousLocationInView(this);
        if (now == before)
            continue;
        // The coordinate under the finger follows it: the centre moves the other way.
        const Rect b = bounds();
        // A finger moving 10 points right on a map 320 wide makes the point at x = 150 the new
        // centre instead of 160.
        const Point centre{b.origin.x + b.size.width / 2 - (now.x - before.x),
                           b.origin.y + b.size.height / 2 - (now.y - before.y)};
        if (m_animation)
            endAnimation(false);
        m_region = regionThatFits({convertPointToCoordinateFromView(centre, this), m_region.span});
        // The delegate is not told during the drag; touchesEnded or touchesCancelled reports it
        // once.
        m_panned = true;
        updateAnnotationViews();
    }
}

void MapView::touchesEnded(const TouchSet& touches, Event*)
{
    for (const Touch* t : touches)
    {
        if (t != m_panTouch)
            continue;
        m_panTouch = nullptr;
        // Tap counts matter only for a finger that never moved the map; after a drag, lifting just
        // reports the region.
        if (m_panned)
        {
            m_panned = false;
            regionChanged(false);
        }
        else if (t->tapCount() == 1)
            deselectAnnotation(m_selected, true);
        else if (t->tapCount() == 2)
        {
            // Half the span, about the tapped point: the new centre is halfway to it.
            const Rect b = bounds();
            const Point tap = t->locationInView(this);
            // On a map 320 wide, a tap at x = 240 makes 200 the new centre. The tapped place, 40
            // points to its right, is 80 away at half the span and so still lies at 240.
            const Point centre{(b.origin.x + b.size.width / 2 + tap.x) / 2,
                               (b.origin.y + b.size.height / 2 + tap.y) / 2};
            setRegion({convertPointToCoordinateFromView(centre, this),
                       {m_region.span.latitudeDelta / 2, m_region.span.longitudeDelta / 2}},
                      true);
        }
    }
}

void MapView::touchesCancelled(const TouchSet& touches, Event*)
{
    for (const Touch* t : touches)
        if (t == m_panTouch)
        {
            m_panTouch = nullptr;
            // The map has already moved, so a cancelled drag is reported like a finished one; a
            // cancelled tap does nothing.
            if (m_panned)
                regionChanged(false);
            m_panned = false;
        }
}

double MapView::graticuleStep() const
{
    const double width = bounds().size.width;
    const double pointsPerDegree = width > 0 ? width / m_region.span.longitudeDelta : 0;
    // Takes the finest step whose lines lie at least 40 points apart. A span of 5 degrees across
    // 320 points is 64 points per degree and gives step 1; a span of 10 gives 32 and so step 10.
    for (double step : {0.1, 1.0, 10.0})
        if (step * pointsPerDegree >= 40)
            return step;
    return 10.0;
}

RGBAFrame MapView::backgroundPicture() const
{
    RGBAFrame frame;
    const int width = int(std::lround(bounds().size.width)), height = int(std::lround(bounds().size.height));
    // The empty frame tells showBackground that there is nothing to present.
    if (width <= 0 || height <= 0)
        return frame;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    auto colour = [cr](std::uint32_t c)
    {
        // Colours are packed as red, green, blue, alpha from the highest byte down.
        cairo_set_source_rgba(cr, (c >> 24) / 255.0, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                              (c & 0xff) / 255.0);
    };
    colour(kWaterColor);
    cairo_paint(cr);
    colour(kGraticuleColor);
    cairo_set_line_width(cr, 1);
    const double step = graticuleStep();
    const Point origin = bounds().origin;
    const LocationCoordinate2D topLeft = convertPointToCoordinateFromView(origin, this);
    const LocationCoordinate2D bottomRight =
        convertPointToCoordinateFromView({origin.x + float(width), origin.y + float(height)}, this);
    // Meridians: walk east from the left edge across the visible longitudes (across 180° too).
    double west = topLeft.longitude;
    double east = bottomRight.longitude;
    // Across the antimeridian the right edge has the smaller longitude: 170 to -170 becomes 170 to
    // 190.
    if (east <= west)
        east += 360;
    // With the whole world in view both edges wrap to about the same longitude, so the full turn
    // is set outright.
    if (m_region.span.longitudeDelta >= 360)
        east = west + 360;
    // Starts at the first multiple of the step inside the view: west 12.3 with step 10 starts at
    // 20. Values above 180 are fine, since the conversion wraps them.
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step)
    {
        const Point p = convertCoordinateToPointToView({m_region.center.latitude, lon}, this);
        // The half pixel centres a line of width 1 on one pixel column, where it would otherwise
        // blur over two.
        const double x = std::floor(p.x - origin.x) + 0.5;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, height);
    }
    for (double lat = std::ceil(bottomRight.latitude / step) * step; lat <= topLeft.latitude; lat += step)
    {
        const Point p = convertCoordinateToPointToView({lat, m_region.center.longitude}, this);
        const double y = std::floor(p.y - origin.y) + 0.5;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, width, y);
    }
    cairo_stroke(cr);
    // Drawn after the graticule, so the lines show only where no opaque tile covers them.
    drawTiles(cr, width, height);
    cairo_destroy(cr);
    // cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t(width) * height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the source steps by stride while the output is packed at four bytes a
    // pixel.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* in = data + std::size_t(y) * stride + std::size_t(x) * 4;
            // Assembles the bytes lowest first into alpha, red, green, blue from the top, which
            // matches cairo's native-endian ARGB32 on a little-endian machine. The output below is
            // in RGBA byte order.
            const std::uint32_t p = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 |
                                    std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
            std::uint8_t* out = frame.pixels.data() + (std::size_t(y) * width + x) * 4;
            // Opaque throughout: the water is painted first.
            out[0] = std::uint8_t(p >> 16);
            out[1] = std::uint8_t(p >> 8);
            out[2] = std::uint8_t(p);
            out[3] = std::uint8_t(p >> 24);
        }
    // Comes after the copy, because data points into the surface.
    cairo_surface_destroy(surface);
    return frame;
}

} // namespace platform
