/*
 * Checks what views look like once a window composes them, mostly by reading single pixels of the
 * composed frame. The fixture window is 40 by 60 points at screen scale 2, so its pictures are 80
 * by 120 pixels, and a virtual clock lets tests step animations through the driver. The tests
 * cover placement, redrawing, clipping, alpha, rotation, animations and transitions, as well as
 * rendering into an image and saving a snapshot.
 */
#include "platform/foundation/Clock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/PNGReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace
{

Ref<View> coloured(Rect frame, Ref<Color> c)
{
    auto v = View::viewWithFrame(frame);
    v->setBackgroundColor(std::move(c));
    return v;
}

// A view that draws with the drawing context: a red square in its top-left quarter.
struct QuarterView : View
{
    // Tells a real redraw from a composition that reuses what the view drew before.
    int draws = 0;
    void drawRect(Rect) override
    {
        ++draws;
        GraphicsContext* ctx = currentContext();
        ctx->setRGBFillColor(1, 0, 0, 1);
        Rect b = bounds();
        ctx->fillRect({0, 0, b.size.width / 2, b.size.height / 2});
    }
};

class Drawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 40, 60});
        window->setScreenScale(2);
    }
    // Takes points and reads the pixel at twice the position, matching the scale set in SetUp:
    // at(25, 25) reads pixel 50, 50.
    std::uint32_t at(float x, float y) { return window->composedFrame().rgba(int(x * 2), int(y * 2)); }
    // Declared before the window, so it is in place when SetUp makes the window and is destroyed
    // after it.
    ScopedVirtualClock clock;
    Ref<Window> window;
};

TEST_F(Drawing, BackgroundsAndDrawRectLandInPlaceAtTheScreenScale)
{
    window->addSubview(coloured({10, 10, 20, 20}, Color::greenColor()).get());
    auto q = make<QuarterView>();
    ASSERT_TRUE(q->initWithFrame({0, 40, 20, 20}));
    window->addSubview(q.get());
    RGBAFrame f = window->composedFrame();
    ASSERT_EQ(f.width, 80);
    // The green view covers points 10 to 30, which is pixels 20 to 59; 19 and 60 are the first
    // ones outside.
    EXPECT_EQ(f.rgba(19, 19), 0x000000FFu);
    EXPECT_EQ(f.rgba(20, 20), 0x00FF00FFu);
    EXPECT_EQ(f.rgba(59, 59), 0x00FF00FFu);
    EXPECT_EQ(f.rgba(60, 60), 0x000000FFu);
    // The view starts at pixel row 80 and its red quarter is 20 by 20 pixels, so column 30 and row
    // 110 fall in the part left undrawn.
    EXPECT_EQ(f.rgba(2, 82), 0xFF0000FFu); // the drawn quarter
    EXPECT_EQ(f.rgba(30, 82), 0x000000FFu);
    EXPECT_EQ(f.rgba(2, 110), 0x000000FFu);
    EXPECT_EQ(q->draws, 1);
}

TEST_F(Drawing, NothingChangedComposesNothingAndAChangeRedrawsOnlyThatView)
{
    auto q = make<QuarterView>();
    ASSERT_TRUE(q->initWithFrame({0, 0, 20, 20}));
    window->addSubview(q.get());
    (void)window->composedFrame();
    std::uint64_t composed = window->composeCount();
    (void)window->composedFrame();
    EXPECT_EQ(window->composeCount(), composed);
    // The 20 by 20 view moves to origin 10, 10 and keeps its size, so its drawn content still
    // fits.
    q->setCenter({20, 20});
    (void)window->composedFrame();
    EXPECT_EQ(window->composeCount(), composed + 1);
    EXPECT_EQ(q->draws, 1); // moved, not redrawn
    q->setNeedsDisplay();
    (void)window->composedFrame();
    EXPECT_EQ(q->draws, 2);
}

TEST_F(Drawing, ClippingAlphaAndTransforms)
{
    auto parent = coloured({0, 0, 20, 20}, Color::blueColor());
    auto child = coloured({10, 10, 30, 30}, Color::redColor());
    parent->addSubview(child.get());
    window->addSubview(parent.get());
    // Point 25, 25 is inside the child, which spans 10 to 40, but outside the parent, which ends
    // at 20. It stays red only until the parent clips.
    EXPECT_EQ(at(25, 25), 0xFF0000FFu);
    parent->setClipsToBounds(true);
    EXPECT_EQ(at(25, 25), 0x000000FFu);
    EXPECT_EQ(at(15, 15), 0xFF0000FFu);

    // Half alpha over black.
    parent->setAlpha(0.5f);
    RGBAFrame half = window->composedFrame();
    // Pixel 10, 10 is point 5, 5, where the child does not reach: the parent's blue of 255 at half
    // alpha gives about 128.
    EXPECT_NEAR(half.pixel(10, 10)[2], 128, 2);
    parent->setAlpha(1);

    // A quarter turn about the centre: a 40 × 10 bar becomes a 10 × 40 one.
    parent->removeFromSuperview();
    auto bar = coloured({0, 25, 40, 10}, Color::whiteColor());
    window->addSubview(bar.get());
    EXPECT_EQ(at(2, 30), 0xFFFFFFFFu);
    // The bar turns about 20, 30 and then covers x 15 to 25 and y 10 to 50, which leaves 2, 30
    // black and reaches 20, 12 and 20, 48.
    bar->setTransform(AffineTransform::makeRotation(float(M_PI / 2)));
    EXPECT_EQ(at(2, 30), 0x000000FFu);
    EXPECT_EQ(at(20, 12), 0xFFFFFFFFu);
    EXPECT_EQ(at(20, 48), 0xFFFFFFFFu);
}

TEST_F(Drawing, TheCompositorDrawsPresentationValuesWhileAnAnimationRuns)
{
    auto v = coloured({0, 0, 10, 10}, Color::whiteColor());
    window->addSubview(v.get());
    // The frame set between begin and commit is animated from x 0 to 30 instead of taking effect
    // at once on screen.
    View::beginAnimations("move");
    View::setAnimationDuration(1);
    View::setAnimationCurve(AnimationCurve::Linear);
    v->setFrame({30, 0, 10, 10});
    View::commitAnimations();
    platform::testing::UIDriver driver(*window);
    driver.advance(0.5);
    // Half way: x 15…25.
    EXPECT_EQ(at(16, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(2, 5), 0x000000FFu);
    // The final frame covers x 30 to 40; black here shows that the compositor does not draw it
    // early.
    EXPECT_EQ(at(32, 5), 0x000000FFu);
    driver.advance(0.5);
    EXPECT_EQ(at(32, 5), 0xFFFFFFFFu);
}

TEST_F(Drawing, AMoveInTransitionShowsTheNewPicturePartWayAtOneThird)
{
    auto container = View::viewWithFrame({0, 0, 40, 60});
    window->addSubview(container.get());
    auto oldView = coloured({0, 0, 40, 60}, Color::redColor());
    container->addSubview(oldView.get());

    auto t = Transition::animation();
    t->setType(TransitionType::MoveIn);
    t->setSubtype(TransitionSubtype::FromTop);
    t->setDuration(0.5);
    t->setTimingFunction(TimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut));
    // Added while red is still the content: red is the picture being covered, and the green view
    // put in below is the one that moves in.
    container->layer()->addAnimation(t, "transition");
    oldView->removeFromSuperview();
    container->addSubview(coloured({0, 0, 40, 60}, Color::greenColor()).get());

    platform::testing::UIDriver driver(*window);
    // Easing makes the progress at this time differ from one third, so a linear slide would put
    // the edge somewhere else.
    driver.advance(0.5 / 3);
    // The new picture has come down from the top by the curve's progress at one third.
    float p = TimingFunction::functionWithName("easeInEaseOut")->evaluate(1.f / 3);
    float edge = 60 * p; // its bottom edge, in points
    EXPECT_EQ(at(20, edge - 2), 0x00FF00FFu);
    EXPECT_EQ(at(20, edge + 2), 0xFF0000FFu);
    // An edge near 0 or 60 would mean one picture fills nearly everything, and the two probes
    // would say little about a move part way.
    EXPECT_GT(edge, 5);
    EXPECT_LT(edge, 55);
    // The total is now past the half second duration, so green has reached the bottom.
    driver.advance(0.5);
    EXPECT_EQ(at(20, 58), 0x00FF00FFu);
}

TEST_F(Drawing, RenderInContextDrawsTheSubtreeUpright)
{
    auto v = coloured({0, 0, 20, 20}, Color::blueColor());
    v->addSubview(coloured({0, 0, 20, 10}, Color::redColor()).get());
    beginImageContext({20, 20}, false, 1);
    // The context is current only between begin and end, so the image is also fetched before
    // endImageContext.
    v->layer()->renderInContext(*currentContext());
    auto image = imageFromCurrentImageContext();
    endImageContext();
    ASSERT_TRUE(image);
    auto px = image->CGImage()->rgba8(true);
    // Red on top (row 2), blue below (row 15).
    EXPECT_EQ(px[(2 * 20 + 5) * 4 + 0], 255);
    // The offset is row times width plus column, times 4 bytes: (15 * 20 + 5) * 4 = 1220, and 2
    // more for blue.
    EXPECT_EQ(px[(15 * 20 + 5) * 4 + 2], 255);
    EXPECT_EQ(px[(15 * 20 + 5) * 4 + 0], 0);
}

TEST_F(Drawing, TheDriversSnapshotIsTheComposedPicture)
{
    window->addSubview(coloured({10, 10, 20, 20}, Color::greenColor()).get());
    bdtest::TempDir dir;
    platform::testing::UIDriver driver(*window);
    std::string path = dir.path() + "/shot.png";
    // PNG is lossless, so the picture read back must match byte for byte and not just nearly.
    ASSERT_TRUE(driver.snapshot(path));
    RGBAFrame shot = bdtest::readPNG(path);
    RGBAFrame composed = window->composedFrame();
    ASSERT_EQ(shot.width, composed.width);
    EXPECT_EQ(shot.pixels, composed.pixels);
}

} // namespace
