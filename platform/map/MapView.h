#pragma once
// A map of a region on a Web-Mercator projection of the view's bounds, with annotations shown by
// reusable annotation views, and a plain background (water colour and a graticule).
//
// Region fitting: the region asked for is widened along its smaller side to the view's aspect
// ratio (its centre kept), so that region() reads back what the view shows. Latitudes are kept
// within the projection's ±85.0511°.
//
// Region changes: the delegate hears regionDidChangeAnimated once per change. Without animation
// it comes at once, at the end of setRegion. With animation the region reads back the new value at
// once and the call comes after regionAnimationDuration() seconds of clock time (a virtual clock in
// tests); an animation replaced by another before its end reports its change at that moment
// (animated NO). Setting the region it already shows is no change.
//
// Touches: a drag pans the map (the coordinate under the finger follows it) and reports one region
// change when the finger lifts; a double tap zooms in twice about the tapped point, as an animated
// region change.
//
// Annotation views exist for the annotations whose point lies within the bounds (and a margin of
// the view's own size); views of annotations that leave them, or are removed, wait for reuse under
// their reuse identifier.

#include "platform/foundation/RunLoop.h"
#include "platform/gl/Frame.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/location/Location.h"
#include "platform/map/CalloutView.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform
{

struct CoordinateSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    friend bool operator==(const CoordinateSpan&, const CoordinateSpan&) = default;
};

struct CoordinateRegion
{
    LocationCoordinate2D center;
    CoordinateSpan span;
    friend bool operator==(const CoordinateRegion&, const CoordinateRegion&) = default;
};

enum class MapType
{
    Standard = 0,
    Satellite = 1,
    Hybrid = 2,
};

// What a map shows a view for (the platform's annotation protocol).
class MapAnnotation : public Object
{
public:
    [[nodiscard]] virtual LocationCoordinate2D coordinate() const = 0;
    [[nodiscard]] virtual std::string title() const { return {}; }
    [[nodiscard]] virtual std::string subtitle() const { return {}; }
};

class PointAnnotation : public MapAnnotation
{
public:
    PointAnnotation(LocationCoordinate2D coordinate, std::string title = {}, std::string subtitle = {})
        : m_coordinate(coordinate), m_title(std::move(title)), m_subtitle(std::move(subtitle))
    {
    }
    [[nodiscard]] LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(LocationCoordinate2D c) { m_coordinate = c; }
    [[nodiscard]] std::string title() const override { return m_title; }
    [[nodiscard]] std::string subtitle() const override { return m_subtitle; }

private:
    LocationCoordinate2D m_coordinate;
    std::string m_title;
    std::string m_subtitle;
};

class AnnotationView : public View
{
public:
    // initWithAnnotation:reuseIdentifier:. The frame is the image's size (16×16 without one).
    static Ref<AnnotationView> viewWithAnnotation(Ref<MapAnnotation> annotation, std::string reuseIdentifier);

    [[nodiscard]] const Ref<MapAnnotation>& annotation() const { return m_annotation; }
    void setAnnotation(Ref<MapAnnotation> annotation) { m_annotation = std::move(annotation); }
    [[nodiscard]] const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Called when the map hands the view out again; by default clears the selection.
    virtual void prepareForReuse() { m_selected = false; }

    [[nodiscard]] const Ref<PlatformImage>& image() const { return m_image; }
    // Sizes the view to the image.
    void setImage(Ref<PlatformImage> image);
    // Where the view's centre sits relative to the annotation's point, in points.
    [[nodiscard]] Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(Point offset) { m_centerOffset = offset; }
    [[nodiscard]] bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool can) { m_canShowCallout = can; }
    [[nodiscard]] View* leftCalloutAccessoryView() const { return m_left.get(); }
    void setLeftCalloutAccessoryView(Ref<View> view) { m_left = std::move(view); }
    [[nodiscard]] View* rightCalloutAccessoryView() const { return m_right.get(); }
    void setRightCalloutAccessoryView(Ref<View> view) { m_right = std::move(view); }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false) { m_selected = selected; }

    // A single tap on the view selects its annotation in the map it is shown by (the map then
    // shows its callout); its touches do not pan the map.
    void touchesBegan(const TouchSet& touches, Event* event) override {}
    void touchesMoved(const TouchSet& touches, Event* event) override {}
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override {}
    [[nodiscard]] const char* className() const override { return "AnnotationView"; }

    AnnotationView() = default;

private:
    Ref<MapAnnotation> m_annotation;
    std::string m_reuseIdentifier;
    Ref<PlatformImage> m_image;
    Point m_centerOffset{};
    bool m_canShowCallout = false;
    bool m_selected = false;
    Ref<View> m_left;
    Ref<View> m_right;
};

class MapView;

class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation that comes into sight; empty gives the map's plain view.
    virtual Ref<AnnotationView> viewForAnnotation(MapView& map, const Ref<MapAnnotation>& annotation)
    {
        return {};
    }
    // Once, after the map was first put in a window (through the run loop); not when the map is
    // gone by then.
    virtual void mapViewDidFinishLoadingMap(MapView& map) {}
    virtual void regionDidChangeAnimated(MapView& map, bool animated) {}
    // A control among the callout's accessory views was tapped.
    virtual void calloutAccessoryControlTapped(MapView& map, AnnotationView& view, Control& control) {}
};

class MapView : public View
{
public:
    static Ref<MapView> mapViewWithFrame(Rect frame);
    ~MapView() override;

    // Not retained.
    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] MapViewDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] MapType mapType() const { return m_mapType; }
    void setMapType(MapType type) { m_mapType = type; }

    [[nodiscard]] CoordinateRegion region() const { return m_region; }
    void setRegion(CoordinateRegion region, bool animated = false);
    [[nodiscard]] LocationCoordinate2D centerCoordinate() const { return m_region.center; }
    void setCenterCoordinate(LocationCoordinate2D center, bool animated = false);
    // The region as fitted to this view's bounds (what setRegion would store).
    [[nodiscard]] CoordinateRegion regionThatFits(CoordinateRegion region) const;
    // Seconds an animated region change takes; 0.3 unless set.
    [[nodiscard]] double regionAnimationDuration() const { return m_animationDuration; }
    void setRegionAnimationDuration(double seconds) { m_animationDuration = seconds; }

    void addAnnotation(const Ref<MapAnnotation>& annotation);
    void addAnnotations(const std::vector<Ref<MapAnnotation>>& annotations);
    void removeAnnotation(const Ref<MapAnnotation>& annotation);
    void removeAnnotations(const std::vector<Ref<MapAnnotation>>& annotations);
    [[nodiscard]] const std::vector<Ref<MapAnnotation>>& annotations() const { return m_annotations; }
    // Selecting shows the annotation's callout above its view, when the view can show one and the
    // annotation has a title; one annotation is selected at a time. A single tap on the map's
    // background deselects. An annotation that leaves sight or is removed is deselected.
    void selectAnnotation(const Ref<MapAnnotation>& annotation, bool animated = false);
    void deselectAnnotation(const Ref<MapAnnotation>& annotation, bool animated = false);
    [[nodiscard]] std::vector<Ref<MapAnnotation>> selectedAnnotations() const;
    // The callout shown, or nullptr.
    [[nodiscard]] CalloutView* calloutView() const { return m_callout.get(); }

    // The view shown for an annotation, or nullptr when none is (out of sight, or not added).
    [[nodiscard]] AnnotationView* viewForAnnotation(const Ref<MapAnnotation>& annotation) const;
    // A view waiting for reuse under the identifier (prepared for reuse), or empty.
    [[nodiscard]] Ref<AnnotationView>
    dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // The coordinate's point in view's coordinates (nullptr: the window).
    [[nodiscard]] Point convertCoordinateToPointToView(LocationCoordinate2D coordinate,
                                                       const View* view) const;
    // The coordinate under a point given in view's coordinates (nullptr: the window).
    [[nodiscard]] LocationCoordinate2D convertPointToCoordinateFromView(Point point, const View* view) const;

    // The background at the view's size: water colour with a graticule every 10°, 1° or 0.1°
    // (the finest that keeps lines at least 40 points apart), and over it the tiles of the tile
    // folder when one is set. It is what the map shows beneath its annotation views (redrawn when
    // the region or the size changes while the map is in a window).
    [[nodiscard]] RGBAFrame backgroundPicture() const;
    [[nodiscard]] double graticuleStep() const;

    // A folder of Web-Mercator tiles, "z/x/y.png" of 256 × 256 pixels (tools/map/make_tiles.py
    // makes them); empty (the default) for the plain background. A missing or unreadable tile
    // leaves the plain background showing in its place.
    void setTileFolder(std::string folder);
    [[nodiscard]] const std::string& tileFolder() const { return m_tileFolder; }
    // The zoom level drawn: the one whose tile pixels come closest to one point, at most the
    // deepest level the folder holds; -1 without tiles.
    [[nodiscard]] int tileZoom() const;
    static constexpr int kTileSize = 256;
    static constexpr std::uint32_t kWaterColor = 0xa5c8e6ff;
    static constexpr std::uint32_t kGraticuleColor = 0x5a82aaff;

    void setFrame(Rect frame) override;
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "MapView"; }
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

    MapView() = default;

protected:
    void didMoveToWindow() override;

private:
    void regionChanged(bool animated);
    void endAnimation(bool finished);
    void updateAnnotationViews();
    void showBackground();
    void placeCallout();
    void drawTiles(cairo_t* cr, int width, int height) const;
    void recycle(const Ref<MapAnnotation>& annotation);

    MapViewDelegate* m_delegate = nullptr;
    MapType m_mapType = MapType::Standard;
    CoordinateRegion m_region{{0, 0}, {180, 360}};
    double m_animationDuration = 0.3;
    Ref<Timer> m_animation;
    std::vector<Ref<MapAnnotation>> m_annotations;
    std::map<const MapAnnotation*, Ref<AnnotationView>> m_views;
    std::map<std::string, std::vector<Ref<AnnotationView>>> m_reusable;
    bool m_announcedLoad = false;
    Ref<Timer> m_loadAnnouncement;
    Ref<MapAnnotation> m_selected;
    Ref<CalloutView> m_callout;
    std::string m_tileFolder;
    int m_deepestZoom = -1;
    // Decoded tiles by path (a missing one as nullptr), dropped when the folder changes.
    mutable std::map<std::string, std::shared_ptr<cairo_surface_t>> m_tiles;
    const Touch* m_panTouch = nullptr;
    bool m_panned = false;
};

} // namespace platform
