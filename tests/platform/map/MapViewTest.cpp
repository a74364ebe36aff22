// The map view: region fitting, projected annotation views and their reuse, the region-change
// calls (animated ones on the virtual clock), and the graticule background.

#include "platform/map/MapView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace
{

struct Calls : MapViewDelegate
{
    std::vector<bool> regionChanges;
    int finishedLoading = 0;
    int viewsAsked = 0;
    Ref<AnnotationView> viewForAnnotation(MapView& map, const Ref<MapAnnotation>& annotation) override
    {
        ++viewsAsked;
        auto view = map.dequeueReusableAnnotationViewWithIdentifier("HighScore");
        if (!view)
        {
            view = AnnotationView::viewWithAnnotation(annotation, "HighScore");
            view->setFrame({{0, 0}, {30, 30}});
            view->setCenterOffset({0, -15});
            view->setCanShowCallout(true);
        }
        return view;
    }
    void mapViewDidFinishLoadingMap(MapView&) override { ++finishedLoading; }
    void regionDidChangeAnimated(MapView&, bool animated) override { regionChanges.push_back(animated); }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        RunLoop::current().runMode(kDefaultRunLoopMode, 0);
}

struct MapViewTest : ::testing::Test
{
    Ref<MapView> map = MapView::mapViewWithFrame({{0, 0}, {400, 400}});
    Calls calls;
    void SetUp() override { map->setDelegate(&calls); }
};

TEST_F(MapViewTest, ThreePinsSitAtTheirProjectedPoints)
{
    // A flat span: the longitudes decide the scale, and the latitudes are widened to the square view.
    map->setRegion({{0, 0}, {1, 40}});
    std::vector<Ref<MapAnnotation>> pins = {
        make<PointAnnotation>(LocationCoordinate2D{0, 0}, "centre"),
        make<PointAnnotation>(LocationCoordinate2D{0, 10}, "east"),
        make<PointAnnotation>(LocationCoordinate2D{10, 0}, "north"),
    };
    map->addAnnotations(pins);
    // 40° of longitude over 400 points: 10 points a degree along the equator; 10° north is
    // ln(tan(50°)) / 2π of the Mercator square, 100.51 points, up.
    const std::vector<Point> expected = {{200, 200}, {300, 200}, {200, 99.49f}};
    ASSERT_EQ(calls.viewsAsked, 3);
    for (std::size_t i = 0; i < pins.size(); ++i)
    {
        SCOPED_TRACE(pins[i]->title());
        const Point p = map->convertCoordinateToPointToView(pins[i]->coordinate(), map.get());
        EXPECT_NEAR(p.x, expected[i].x, 0.05);
        EXPECT_NEAR(p.y, expected[i].y, 0.05);
        AnnotationView* view = map->viewForAnnotation(pins[i]);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->superview(), map.get());
        EXPECT_EQ(view->annotation(), pins[i]);
        EXPECT_NEAR(view->center().x, expected[i].x, 0.05);
        EXPECT_NEAR(view->center().y, expected[i].y - 15, 0.05) << "the centre offset is applied";
        // And back again.
        const LocationCoordinate2D back = map->convertPointToCoordinateFromView(p, map.get());
        EXPECT_NEAR(back.latitude, pins[i]->coordinate().latitude, 1e-4);
        EXPECT_NEAR(back.longitude, pins[i]->coordinate().longitude, 1e-4);
    }
}

TEST_F(MapViewTest, TheDriversDumpHoldsThePinViewsAtTheProjectedPoints)
{
    auto window = Window::windowWithFrame({{0, 0}, {400, 440}});
    map->setFrame({{0, 40}, {400, 400}});
    window->addSubview(map.get());
    map->setRegion({{0, 0}, {1, 40}});
    map->addAnnotations({make<PointAnnotation>(LocationCoordinate2D{0, 0}, "centre"),
                         make<PointAnnotation>(LocationCoordinate2D{0, 10}, "east"),
                         make<PointAnnotation>(LocationCoordinate2D{10, 0}, "north")});
    platform::testing::UIDriver driver(*window);
    const std::string dump = driver.dumpTree();
    // Each pin view's frame in window points: 30 × 30, its centre 15 points above the projected
    // point (the centre offset), the map 40 points down the window.
    std::vector<std::vector<double>> frames;
    const std::string mark = "\"class\":\"AnnotationView\"";
    for (std::size_t at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at + 1))
    {
        const std::size_t open = dump.find("\"frame\":[", at);
        ASSERT_NE(open, std::string::npos);
        std::vector<double> numbers;
        const char* p = dump.c_str() + open + 9;
        for (int i = 0; i < 4; ++i)
        {
            char* end = nullptr;
            numbers.push_back(std::strtod(p, &end));
            p = end + 1;
        }
        frames.push_back(numbers);
    }
    const std::vector<std::vector<double>> expected = {
        {185, 210, 30, 30}, {285, 210, 30, 30}, {185, 109.49, 30, 30}};
    ASSERT_EQ(frames.size(), expected.size()) << dump;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(frames[i][k], expected[i][k], 0.011) << "pin " << i << " value " << k;
    EXPECT_NE(dump.find("\"class\":\"MapView\""), std::string::npos);
}

TEST_F(MapViewTest, PointsInAnotherViewAndAcrossThe180thMeridian)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    map->setFrame({{10, 50}, {300, 300}});
    window->addSubview(map.get());
    map->setRegion({{0, 180}, {1, 30}});
    // 10 points a degree; 179° east is 10 points left of the centre, 179° west 10 points right.
    const Point west = map->convertCoordinateToPointToView({0, 179}, nullptr);
    const Point east = map->convertCoordinateToPointToView({0, -179}, nullptr);
    EXPECT_NEAR(west.x, 10 + 150 - 10, 0.05);
    EXPECT_NEAR(east.x, 10 + 150 + 10, 0.05);
    EXPECT_NEAR(east.y, 50 + 150, 0.05);
}

TEST_F(MapViewTest, TheRegionIsFittedToTheViewsAspectRatio)
{
    auto wide = MapView::mapViewWithFrame({{0, 0}, {400, 200}});
    struct Case
    {
        CoordinateRegion asked;
        double longitudeDelta;
        double latitudeDelta; // < 0: as asked
    };
    const std::vector<Case> cases = {
        // A square span on a 2:1 view at the equator: longitudes widened to twice the Mercator
        // height of ±5° (a little more than 20°).
        {{{0, 0}, {10, 10}}, 20.0254, -1},
        // A wide span: latitudes widened to cover half the Mercator width of 40°.
        {{{0, 0}, {1, 40}}, 40.0, 19.8992},
        // More than the world's width is the world, and the latitudes cover half its height.
        {{{0, 0}, {10, 500}}, 360.0, 133.0265},
    };
    for (const auto& c : cases)
    {
        const CoordinateRegion fitted = wide->regionThatFits(c.asked);
        EXPECT_NEAR(fitted.span.longitudeDelta, c.longitudeDelta, 0.01);
        EXPECT_NEAR(fitted.span.latitudeDelta,
                    c.latitudeDelta < 0 ? c.asked.span.latitudeDelta : c.latitudeDelta, 0.01);
        EXPECT_EQ(fitted.center, c.asked.center);
        wide->setRegion(c.asked);
        EXPECT_EQ(wide->region(), fitted) << "the region reads back as fitted";
    }
    // Centres beyond the projection's edge are brought inside it, longitudes into [-180, 180).
    const CoordinateRegion edge = wide->regionThatFits({{89, 190}, {1, 2}});
    EXPECT_NEAR(edge.center.latitude, 85.0511, 1e-3);
    EXPECT_NEAR(edge.center.longitude, -170, 1e-9);
    // Numbers that are none leave the region as it is.
    const CoordinateRegion before = wide->region();
    wide->setRegion({{NAN, 0}, {1, 1}});
    EXPECT_EQ(wide->region(), before);
}

TEST_F(MapViewTest, OneRegionChangeCallPerChange)
{
    map->setRegion({{10, 10}, {5, 5}});
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{false}));
    map->setRegion({{10, 10}, {5, 5}});
    EXPECT_EQ(calls.regionChanges.size(), 1u) << "the same region is no change";
    map->setCenterCoordinate({20, 10});
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{false, false}));
}

TEST_F(MapViewTest, AnAnimatedChangeCallsOnceAfterItsDurationOnTheClock)
{
    ScopedVirtualClock clock;
    map->setRegionAnimationDuration(0.3);
    const CoordinateRegion target = map->regionThatFits({{45, 7}, {2, 2}});
    map->setRegion(target, true);
    EXPECT_EQ(map->region(), target) << "the region reads back at once";
    settle();
    EXPECT_TRUE(calls.regionChanges.empty());
    clock->advance(0.29);
    settle();
    EXPECT_TRUE(calls.regionChanges.empty());
    clock->advance(0.02);
    settle();
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{true}));
    clock->advance(5);
    settle();
    EXPECT_EQ(calls.regionChanges.size(), 1u);

    // A second animation replacing a first: the first reports when replaced, the second at its end.
    map->setRegion({{46, 7}, {2, 2}}, true);
    clock->advance(0.1);
    settle();
    map->setRegion({{47, 7}, {2, 2}}, true);
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{true, true}));
    clock->advance(0.31);
    settle();
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{true, true, true}));
}

TEST_F(MapViewTest, ViewsLeavingTheRegionOrRemovedAreReused)
{
    map->setRegion({{0, 0}, {40, 40}});
    auto a = make<PointAnnotation>(LocationCoordinate2D{0, 0});
    auto b = make<PointAnnotation>(LocationCoordinate2D{0, 100});
    map->addAnnotation(a);
    map->addAnnotation(b);
    EXPECT_TRUE(map->viewForAnnotation(a));
    EXPECT_FALSE(map->viewForAnnotation(b)) << "far out of sight: no view";
    EXPECT_EQ(calls.viewsAsked, 1);
    AnnotationView* first = map->viewForAnnotation(a);
    first->setSelected(true);

    // Move over to b: a's view leaves and serves b.
    map->setRegion({{0, 100}, {40, 40}});
    EXPECT_FALSE(map->viewForAnnotation(a));
    ASSERT_TRUE(map->viewForAnnotation(b));
    EXPECT_EQ(map->viewForAnnotation(b), first);
    EXPECT_EQ(first->annotation(), b);
    EXPECT_FALSE(first->isSelected()) << "prepared for reuse";
    EXPECT_EQ(calls.viewsAsked, 2);

    map->removeAnnotation(b);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(map->annotations().size(), 1u);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("HighScore").get(), first);
    EXPECT_FALSE(map->dequeueReusableAnnotationViewWithIdentifier("HighScore"));
    // Adding the same annotation twice keeps one.
    map->addAnnotation(a);
    EXPECT_EQ(map->annotations().size(), 1u);
}

// Touches made by hand and sent through the window, as the touch input does.
struct Finger
{
    Window& window;
    View& view;
    Ref<Touch> touch;
    Finger(Window& w, View& v, Point at, unsigned taps = 1) : window(w), view(v)
    {
        touch = make<Touch>(1, &w, at, platform::clock().now(), taps);
        touch->setView(&v, {});
        send(TouchPhase::Began);
    }
    void send(TouchPhase phase)
    {
        touch->setPhase(phase, platform::clock().now());
        auto event = make<Event>(platform::clock().now(), std::vector<Ref<Touch>>{touch});
        window.sendEvent(event.get());
    }
    void moveTo(Point p)
    {
        touch->moveTo(p);
        send(TouchPhase::Moved);
    }
    void lift() { send(TouchPhase::Ended); }
};

TEST_F(MapViewTest, ADragPansWithOneRegionChangeAndADoubleTapZoomsAboutThePoint)
{
    ScopedVirtualClock clock;
    auto window = Window::windowWithFrame({{0, 0}, {400, 400}});
    window->addSubview(map.get());
    map->setRegion({{0, 0}, {1, 40}}); // 10 points a degree
    calls.regionChanges.clear();
    auto pin = make<PointAnnotation>(LocationCoordinate2D{0, 5});
    map->addAnnotation(pin);

    Finger drag(*window, *map, {200, 200});
    drag.moveTo({250, 200});
    drag.moveTo({300, 200});
    EXPECT_TRUE(calls.regionChanges.empty()) << "not while the finger is down";
    EXPECT_NEAR(map->viewForAnnotation(pin)->center().x, 350, 0.05) << "pins follow the map";
    drag.lift();
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{false}));
    EXPECT_NEAR(map->centerCoordinate().longitude, -10, 1e-4);
    EXPECT_NEAR(map->region().span.longitudeDelta, 40, 1e-9);

    // A double tap at the pin: half the span, and the pin stays under the finger.
    const Point before = map->convertCoordinateToPointToView(pin->coordinate(), map.get());
    Finger tap(*window, *map, before, 2);
    tap.lift();
    EXPECT_NEAR(map->region().span.longitudeDelta, 20, 1e-6);
    const Point after = map->convertCoordinateToPointToView(pin->coordinate(), map.get());
    EXPECT_NEAR(after.x, before.x, 0.05);
    EXPECT_NEAR(after.y, before.y, 0.05);
    EXPECT_EQ(calls.regionChanges.size(), 1u);
    clock->advance(map->regionAnimationDuration());
    settle();
    EXPECT_EQ(calls.regionChanges, (std::vector<bool>{false, true}));

    // A single tap changes nothing.
    Finger single(*window, *map, {100, 100});
    single.lift();
    clock->advance(1);
    settle();
    EXPECT_EQ(calls.regionChanges.size(), 2u);
}

TEST_F(MapViewTest, FinishedLoadingOnceAfterItIsInAWindow)
{
    settle();
    EXPECT_EQ(calls.finishedLoading, 0);
    auto window = Window::windowWithFrame({{0, 0}, {400, 400}});
    window->addSubview(map.get());
    EXPECT_EQ(calls.finishedLoading, 0) << "through the run loop";
    settle();
    EXPECT_EQ(calls.finishedLoading, 1);
    map->removeFromSuperview();
    window->addSubview(map.get());
    settle();
    EXPECT_EQ(calls.finishedLoading, 1);
}

TEST(MapViewLoading, AMapLetGoBeforeTheRunLoopTurnsNeverCallsItsDelegate)
{
    Calls calls;
    {
        auto map = MapView::mapViewWithFrame({{0, 0}, {400, 400}});
        map->setDelegate(&calls);
        auto window = Window::windowWithFrame({{0, 0}, {400, 400}});
        window->addSubview(map.get());
    }
    settle();
    EXPECT_EQ(calls.finishedLoading, 0) << "the map is gone: nothing may call its delegate";
}

TEST_F(MapViewTest, TheBackgroundIsWaterWithAGraticule)
{
    struct Case
    {
        CoordinateRegion region;
        double step;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 40}}, 10.0},   // 10 points a degree: lines every 10°, 100 points apart
        {{{0, 0}, {1, 4}}, 1.0},     // 100 points a degree
        {{{0, 0}, {0.1, 0.4}}, 0.1}, // 1000 points a degree
        {{{0, 0}, {1, 120}}, 10.0},  // the coarsest, even when closer than 40 points
    };
    for (const auto& c : cases)
    {
        map->setRegion(c.region);
        EXPECT_EQ(map->graticuleStep(), c.step);
    }
    map->setRegion({{0, 5}, {1, 40}}); // 10 points a degree: the meridian 0° at x = 150
    RGBAFrame picture = map->backgroundPicture();
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 400);
    // Meridians every 10° (x = 50, 150, 250, 350), parallels at 0° and ±10° (y = 200, 99, 300).
    EXPECT_EQ(picture.rgba(150, 250), MapView::kGraticuleColor);
    EXPECT_EQ(picture.rgba(155, 250), MapView::kWaterColor);
    EXPECT_EQ(picture.rgba(70, 200), MapView::kGraticuleColor) << "the equator";
    EXPECT_EQ(picture.rgba(70, 205), MapView::kWaterColor);
    EXPECT_EQ(picture.rgba(70, 300), MapView::kGraticuleColor) << "10° south";
}

// The fixture maker's tiles: land where x + y is even, water elsewhere.
constexpr std::uint32_t kTileLand = 0xd2e6b4ff, kTileWater = 0x8cb4dcff;

TEST_F(MapViewTest, TilesOfTheFolderAreDrawnInPlaceAndAMissingOneLeavesThePlainBackground)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    bdtest::TempDir dir;
    const std::string tiles = dir.file("tiles");
    bdtest::ChildProcess maker(
        {"/usr/bin/python3", bdtest::sourceDir() + "/tools/map/make_tiles.py", tiles, "2"});
    ASSERT_EQ(maker.wait(), 0);

    EXPECT_EQ(map->tileZoom(), -1) << "no folder";
    map->setTileFolder(tiles);
    struct Zoom
    {
        double longitudeDelta;
        int zoom;
    };
    // 400 points wide: the whole world is 400 points (z 1: 200-point tiles), then 1 600 (z 3, but
    // the folder ends at 2), and a folder without levels draws none.
    for (const Zoom& z : {Zoom{360, 1}, Zoom{90, 2}})
    {
        map->setRegion({{0, 0}, {1, z.longitudeDelta}});
        EXPECT_EQ(map->tileZoom(), z.zoom) << z.longitudeDelta;
    }

    struct Case
    {
        double centerLongitude;
        Point at;
        std::uint32_t colour;
    };
    const std::vector<Case> cases = {
        {0, {100, 100}, kTileLand},  // 1/0/0
        {0, {300, 100}, kTileWater}, // 1/1/0
        {0, {100, 300}, kTileWater}, // 1/0/1
        {0, {300, 300}, kTileLand},  // 1/1/1
        // Centred on the 180th meridian: the left half shows the eastern column again.
        {180, {100, 100}, kTileWater}, // 1/1/0
        {180, {300, 100}, kTileLand},  // 1/0/0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.centerLongitude << " at " << c.at.x << "," << c.at.y);
        map->setRegion({{0, c.centerLongitude}, {170, 360}});
        ASSERT_EQ(map->tileZoom(), 1);
        EXPECT_EQ(map->backgroundPicture().rgba(int(c.at.x), int(c.at.y)), c.colour);
    }

    // A missing tile and a broken one: the plain background in their places, the others drawn.
    std::filesystem::remove(tiles + "/1/1/1.png");
    std::ofstream(tiles + "/1/0/1.png") << "not a picture";
    map->setTileFolder(tiles);
    map->setRegion({{0, 0}, {170, 360}});
    const RGBAFrame picture = map->backgroundPicture();
    const auto plain = [](std::uint32_t c)
    { return c == MapView::kWaterColor || c == MapView::kGraticuleColor; };
    EXPECT_PRED1(plain, picture.rgba(300, 300));
    EXPECT_PRED1(plain, picture.rgba(100, 300));
    EXPECT_EQ(picture.rgba(100, 100), kTileLand);

    // In a window, the map shows it beneath its pins.
    auto window = Window::windowWithFrame({{0, 0}, {400, 400}});
    window->makeKeyAndVisible();
    window->addSubview(map.get());
    EXPECT_EQ(window->composedFrame().rgba(100, 100), kTileLand);
    map->setRegion({{0, 180}, {170, 360}});
    EXPECT_EQ(window->composedFrame().rgba(100, 100), kTileWater) << "redrawn for the new region";
}

// Pins with a portrait on the left and a detail button on the right of their callouts.
struct CalloutCalls : Calls
{
    std::vector<std::pair<AnnotationView*, Control*>> accessoryTaps;
    Ref<AnnotationView> viewForAnnotation(MapView& map, const Ref<MapAnnotation>& annotation) override
    {
        Ref<AnnotationView> view = Calls::viewForAnnotation(map, annotation);
        view->setLeftCalloutAccessoryView(View::viewWithFrame({{0, 0}, {30, 30}}));
        view->setRightCalloutAccessoryView(Button::buttonWithType(ButtonType::DetailDisclosure));
        view->setCanShowCallout(annotation->title() != "Quiet");
        return view;
    }
    void calloutAccessoryControlTapped(MapView&, AnnotationView& view, Control& control) override
    {
        accessoryTaps.emplace_back(&view, &control);
    }
};

TEST_F(MapViewTest, ATappedPinShowsItsCalloutAboveItWithItsAccessories)
{
    ScopedVirtualClock clock;
    CalloutCalls callouts;
    map->setDelegate(&callouts);
    auto window = Window::windowWithFrame({{0, 0}, {400, 400}});
    window->makeKeyAndVisible();
    window->addSubview(map.get());
    map->setRegion({{0, 0}, {1, 40}});
    auto ann = make<PointAnnotation>(LocationCoordinate2D{0, 0}, "Ann [1.2 kms]", "Rank in area 1. 100");
    auto bob = make<PointAnnotation>(LocationCoordinate2D{0, 8}, "Bob");
    auto quiet = make<PointAnnotation>(LocationCoordinate2D{0, -8}, "Quiet");
    map->addAnnotations({ann, bob, quiet});
    const auto tapOn = [&](View& view)
    {
        const Rect f = view.frame();
        Finger finger(*window, view,
                      view.superview()->convertPointToView(
                          {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2}, nullptr));
        finger.lift();
    };
    // The callout sits with its bottom centre on the pin view's top centre, within the map.
    const auto expectAbove = [&](const Ref<MapAnnotation>& annotation)
    {
        CalloutView* callout = map->calloutView();
        ASSERT_NE(callout, nullptr);
        EXPECT_EQ(callout->superview(), map.get());
        const Rect pin = map->viewForAnnotation(annotation)->frame(), c = callout->frame();
        EXPECT_NEAR(c.origin.y + c.size.height, pin.origin.y, 1e-3);
        EXPECT_NEAR(c.origin.x + c.size.width / 2, pin.origin.x + pin.size.width / 2, 1e-3);
        EXPECT_EQ(map->subviews().back().get(), callout) << "above the pins";
    };

    AnnotationView* annView = map->viewForAnnotation(ann);
    ASSERT_NE(annView, nullptr);
    const std::size_t changes = callouts.regionChanges.size();
    tapOn(*annView);
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<MapAnnotation>>{ann}));
    EXPECT_TRUE(annView->isSelected());
    expectAbove(ann);
    CalloutView* callout = map->calloutView();
    EXPECT_EQ(callout->titleLabel()->text(), "Ann [1.2 kms]");
    ASSERT_NE(callout->subtitleLabel(), nullptr);
    EXPECT_EQ(callout->subtitleLabel()->text(), "Rank in area 1. 100");
    EXPECT_EQ(annView->leftCalloutAccessoryView()->superview(), callout);
    EXPECT_EQ(annView->rightCalloutAccessoryView()->superview(), callout);
    EXPECT_LT(annView->leftCalloutAccessoryView()->frame().origin.x, callout->titleLabel()->frame().origin.x);
    EXPECT_GT(annView->rightCalloutAccessoryView()->frame().origin.x,
              callout->titleLabel()->frame().origin.x + callout->titleLabel()->frame().size.width);
    EXPECT_EQ(callouts.regionChanges.size(), changes) << "a tap on a pin does not move the map";

    // The detail button reports its tap with the pin's view; a tap on the bubble changes nothing.
    tapOn(*annView->rightCalloutAccessoryView());
    ASSERT_EQ(callouts.accessoryTaps.size(), 1u);
    EXPECT_EQ(callouts.accessoryTaps[0].first, annView);
    EXPECT_EQ(callouts.accessoryTaps[0].second, annView->rightCalloutAccessoryView());
    tapOn(*callout->titleLabel());
    EXPECT_EQ(map->calloutView(), callout);

    // Another pin takes the selection; a title alone makes no subtitle line.
    tapOn(*map->viewForAnnotation(bob));
    EXPECT_FALSE(annView->isSelected());
    EXPECT_EQ(annView->rightCalloutAccessoryView()->superview(), nullptr) << "given back";
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<MapAnnotation>>{bob}));
    expectAbove(bob);
    EXPECT_EQ(map->calloutView()->titleLabel()->text(), "Bob");
    EXPECT_EQ(map->calloutView()->subtitleLabel(), nullptr);

    // The callout follows its pin when the map pans.
    Finger drag(*window, *map, {200, 300});
    drag.moveTo({170, 310});
    drag.lift();
    expectAbove(bob);

    // A pin that shows no callout is selected without one.
    tapOn(*map->viewForAnnotation(quiet));
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<Ref<MapAnnotation>>{quiet}));
    EXPECT_EQ(map->calloutView(), nullptr);

    // A tap on the map's background deselects; so does removing the selected annotation.
    map->selectAnnotation(ann);
    ASSERT_NE(map->calloutView(), nullptr);
    Finger background(*window, *map, {390, 390});
    background.lift();
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_EQ(map->calloutView(), nullptr);
    map->selectAnnotation(ann);
    map->removeAnnotation(ann);
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_EQ(map->calloutView(), nullptr);
    for (const auto& sub : map->subviews())
        EXPECT_EQ(dynamic_cast<CalloutView*>(sub.get()), nullptr);
}

} // namespace
