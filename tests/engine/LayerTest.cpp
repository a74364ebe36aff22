/*
 * Checks the engine's layers in two stages. The first tests read a layer's state directly: its
 * box, corner vertices and colours, its entries in the shared touch dispatcher and accelerometer,
 * and its parent in a multiplex. The drawing tests then put layers in a scene, render frames into
 * a headless 320 x 480 view and compare pixels, GL blend state and draw-call counts. The director,
 * dispatcher, accelerometer, content scale and main bundle path are shared by the whole process,
 * so the order in which a test sets them up, and what it leaves in them, matters.
 */
#include "EngineTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/nodes/GXLayer.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Ref;

namespace
{

class LayerTest : public enginetest::EngineTest
{
protected:
    // The touch tests count the handlers in the shared dispatcher, so it is emptied here, before
    // the engine itself is torn down.
    void TearDown() override
    {
        GXTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        enginetest::EngineTest::TearDown();
    }
};

// The channels are compared exactly, and with EXPECT rather than ASSERT, so one wrong colour
// reports every channel that differs.
void expectColor(const gxColor4B& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

TEST_F(LayerTest, PlainLayerCoversTheWindowFromItsCorner)
{
    auto layer = GXLayer::node();
    EXPECT_FALSE(layer->isRelativeAnchorPoint());
    // The anchor is at the centre, yet the box starts at (0, 0): with isRelativeAnchorPoint false
    // the anchor does not shift the layer, and its position means its lower-left corner.
    EXPECT_EQ(layer->anchorPoint(), gxp(0.5f, 0.5f));
    EXPECT_EQ(layer->contentSize(), GXDirector::sharedDirector()->winSize());
    const CGRect box = layer->boundingBox();
    EXPECT_EQ(box.origin, CGPointZero);
    EXPECT_EQ(box.size, layer->contentSize());
}

TEST_F(LayerTest, ColorLayerCornersFollowTheSizeInPixels)
{
    (void)GXDirector::sharedDirector(); // made first: a new director resets the scale to 1
    // At a scale of 2 the layer of 100 x 50 points has corners reaching 200 x 100 pixels. The
    // scale must be set before the layer is made, because the vertices read below are worked out
    // with it.
    __gxContentScaleFactor = 2.f;
    auto layer = GXLayerColor::layerWithColor(gxc4(1, 2, 3, 4), 100, 50);
    // Corner order is lower left, lower right, upper left, upper right, so index 3 holds the full
    // width and height.
    const gxVertex2F* v = layer->squareVertices();
    EXPECT_EQ(v[0].x, 0.f);
    EXPECT_EQ(v[1].x, 200.f);
    EXPECT_EQ(v[1].y, 0.f);
    EXPECT_EQ(v[2].y, 100.f);
    EXPECT_EQ(v[3].x, 200.f);
    EXPECT_EQ(v[3].y, 100.f);
    for (int i = 0; i < 4; ++i)
        expectColor(layer->squareColors()[i], 1, 2, 3, 4);
    // A resize must rewrite the vertices: 10 points become 20 pixels, while contentSize stays in
    // points.
    layer->changeHeight(10);
    EXPECT_EQ(layer->squareVertices()[3].y, 20.f);
    EXPECT_EQ(layer->contentSize(), CGSizeMake(100, 10));
    // Opacity lands in the alpha of the stored corner colours and leaves red, green and blue
    // alone.
    layer->setOpacity(9);
    expectColor(layer->squareColors()[2], 1, 2, 3, 9);
}

// One gradient direction, with the corner colours it must give for a red start and a blue end.
struct GradientCase
{
    CGPoint vector;
    bool compressed;
    gxColor4B expected[4]; // lower left, lower right, upper left, upper right
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const GradientCase& c, std::ostream* os)
{
    *os << "vector (" << c.vector.x << ", " << c.vector.y << ")" << (c.compressed ? ", compressed" : "");
}

class GradientTest : public LayerTest, public ::testing::WithParamInterface<GradientCase>
{
};

TEST_P(GradientTest, CornerColoursFollowTheVector)
{
    const GradientCase& c = GetParam();
    auto g = GXLayerGradient::layerWithColor(gxc4(255, 0, 0, 255), gxc4(0, 0, 255, 255), c.vector);
    // Nothing is called between this setter and the reads below, so the setter itself has to
    // recompute the corners.
    g->setCompressedInterpolation(c.compressed);
    for (int i = 0; i < 4; ++i)
    {
        // A failure is reported from inside expectColor, so the trace adds which corner was being
        // compared.
        SCOPED_TRACE(i);
        const gxColor4B& e = c.expected[i];
        expectColor(g->squareColors()[i], e.r, e.g, e.b, e.a);
    }
}

constexpr gxColor4B kRed{255, 0, 0, 255};
constexpr gxColor4B kBlue{0, 0, 255, 255};

// The start colour lies where the vector comes from: {0, -1} points down, so the top corners are
// red. Compressed, the corners reach the pure colours. Uncompressed, the expected values match
// weights of (1 + 0.7071) / 2 = 0.854 and 0.146: 255 x 0.854 gives 217 and 255 x 0.146 gives 37,
// fractions dropped. On the diagonal the weights already run from 1 to 0, so both modes agree.
INSTANTIATE_TEST_SUITE_P(
    Vectors, GradientTest,
    ::testing::Values(
        GradientCase{{0, -1}, true, {kBlue, kBlue, kRed, kRed}},
        GradientCase{{1, 0}, true, {kRed, kBlue, kRed, kBlue}},
        GradientCase{
            {0, -1}, false, {{37, 0, 217, 255}, {37, 0, 217, 255}, {217, 0, 37, 255}, {217, 0, 37, 255}}},
        // Along the diagonal: lower left weight 1, upper right 0, the others 0.5.
        GradientCase{{1, 1}, false, {kRed, {127, 0, 127, 255}, {127, 0, 127, 255}, kBlue}},
        GradientCase{{1, 1}, true, {kRed, {127, 0, 127, 255}, {127, 0, 127, 255}, kBlue}},
        // No direction: the flat start colour.
        GradientCase{{0, 0}, true, {kRed, kRed, kRed, kRed}}));

// Without a vector the gradient runs downwards: corner 2 (upper left) has the start colour and
// corner 0 (lower left) the end colour. The two colours' own alphas are kept apart from the
// layer's opacity, which starts at 255 and multiplies them.
TEST_F(LayerTest, GradientOpacitiesScaleWithTheLayerOpacity)
{
    auto g = GXLayerGradient::layerWithColor(gxc4(255, 0, 0, 200), gxc4(0, 0, 255, 100));
    EXPECT_EQ(g->opacity(), 255);
    expectColor(g->squareColors()[2], 255, 0, 0, 200);
    expectColor(g->squareColors()[0], 0, 0, 255, 100);
    g->setOpacity(128);
    // 200 x 128/255 = 100.39 -> 100; 100 x 128/255 = 50.19 -> 50.
    expectColor(g->squareColors()[2], 255, 0, 0, 100);
    expectColor(g->squareColors()[0], 0, 0, 255, 50);
}

// A handler exists while two things hold together: touch is enabled and the layer is running. The
// steps change one of them at a time and count the handlers after each.
TEST_F(LayerTest, TouchRegistrationFollowsTheRunningState)
{
    GXTouchDispatcher* dispatcher = GXTouchDispatcher::sharedDispatcher();
    auto layer = GXLayer::node();
    layer->setIsTouchEnabled(true);
    EXPECT_TRUE(dispatcher->standardHandlers().empty()) << "not running: nothing registered yet";
    layer->onEnter();
    ASSERT_EQ(dispatcher->standardHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->standardHandlers()[0]->priority(), 0);
    layer->setIsTouchEnabled(true);
    EXPECT_EQ(dispatcher->standardHandlers().size(), 1u) << "same value: no second registration";
    // On a running layer the switch acts at once, in both directions, without waiting for the next
    // onEnter or onExit.
    layer->setIsTouchEnabled(false);
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
    layer->setIsTouchEnabled(true);
    EXPECT_EQ(dispatcher->standardHandlers().size(), 1u);
    // The flag is still on here, so it is the exit alone that removes the handler.
    layer->onExit();
    EXPECT_TRUE(dispatcher->standardHandlers().empty());

    auto quiet = GXLayer::node();
    quiet->setIsTouchEnabled(true);
    quiet->setIsTouchEnabled(false);
    quiet->onEnter();
    EXPECT_TRUE(dispatcher->standardHandlers().empty()) << "disabled before it entered: never registers";
    quiet->onExit();
}

TEST_F(LayerTest, AccelerometerDelegateFollowsTheRunningState)
{
    platform::Accelerometer* accelerometer = platform::Accelerometer::sharedAccelerometer();
    auto first = GXLayer::node(), second = GXLayer::node();
    // Set before the layer enters, the flag takes effect in onEnterTransitionDidFinish, one step
    // later than touch registration, which happens in onEnter.
    first->setIsAccelerometerEnabled(true);
    first->onEnter();
    EXPECT_EQ(accelerometer->delegate(), nullptr) << "not before the entering transition has finished";
    first->onEnterTransitionDidFinish();
    EXPECT_EQ(accelerometer->delegate(), static_cast<platform::AccelerometerDelegate*>(first.get()));

    second->onEnter();
    second->onEnterTransitionDidFinish();
    // This layer is already running, so enabling takes the delegate over immediately.
    second->setIsAccelerometerEnabled(true);
    EXPECT_EQ(accelerometer->delegate(), static_cast<platform::AccelerometerDelegate*>(second.get()))
        << "one delegate for the process: the latest takes it";
    // Leaving clears the process's one delegate, whichever layer holds it: second holds it when
    // first exits.
    first->onExit();
    EXPECT_EQ(accelerometer->delegate(), nullptr);
    second->onExit();

    {
        // The block drops the last reference without calling onExit, so destroying the layer must
        // clear the delegate; otherwise the accelerometer would keep a dangling pointer.
        auto doomed = GXLayer::node();
        doomed->onEnter();
        doomed->setIsAccelerometerEnabled(true);
        EXPECT_EQ(accelerometer->delegate(), static_cast<platform::AccelerometerDelegate*>(doomed.get()));
    }
    EXPECT_EQ(accelerometer->delegate(), nullptr) << "a layer that goes away does not stay the delegate";
}

TEST_F(LayerTest, MultiplexShowsOneLayerAndCanLetGoOfIt)
{
    auto a = GXLayer::node(), b = GXLayer::node();
    // The first layer of the list is shown straight away. The shown layer is a child of the
    // multiplex, while the other waits without a parent.
    auto m = GXLayerMultiplex::layerWithLayers({a, b});
    ASSERT_TRUE(m);
    EXPECT_EQ(a->parent(), m.get());
    EXPECT_EQ(b->parent(), nullptr);
    m->switchTo(1);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), m.get());
    // Two layers give the valid indices 0 and 1; 5 leaves the current choice as it was.
    m->switchTo(5); // refused
    EXPECT_EQ(m->enabledLayer(), 1u);

    GXLayer* weakB = b.get();
    // The test gives up its own reference first, so that the multiplex is left as the holder of
    // the layer.
    b.reset();
    // The slot let go is the one shown now (1), not the one passed in. Indices do not move up:
    // slot 1 stays, but empty.
    m->switchToAndReleaseMe(0);
    EXPECT_EQ(a->parent(), m.get());
    EXPECT_EQ(m->children()->count(), 1u);
    (void)weakB;    // released with its last reference: the multiplex no longer holds it
    m->switchTo(1); // the released slot cannot be shown again
    EXPECT_EQ(m->enabledLayer(), 0u);
    EXPECT_FALSE(GXLayerMultiplex::layerWithLayers({}));
}

// --- drawn headless ----------------------------------------------------------------------------------

class LayerDrawTest : public LayerTest
{
protected:
    // A fatal failure here makes gtest skip the test body, so a body that runs after the ASSERT
    // can use the view unchecked.
    void SetUp() override
    {
        LayerTest::SetUp();
        if (!bdtest::requireGL())
            return;
        view = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view);
    }

    platform::RGBAFrame frameOf(GXScene* scene) { return enginetest::drawnFrame(view.get(), scene); }

    // Rows count from the bottom: in a frame 480 high, y = 478 is near the top edge.
    static gxColor4B at(const platform::RGBAFrame& f, int x, int y) { return enginetest::pixelAt(f, x, y); }

    // The tolerance absorbs rounding in blending and interpolation. Alpha is not compared.
    static void expectNear(gxColor4B c, int r, int g, int b, int tolerance = 2)
    {
        EXPECT_LE(std::abs(c.r - r), tolerance) << int(c.r) << " vs " << r;
        EXPECT_LE(std::abs(c.g - g), tolerance) << int(c.g) << " vs " << g;
        EXPECT_LE(std::abs(c.b - b), tolerance) << int(c.b) << " vs " << b;
    }

    // Declared before the view, so virtual time is in place before SetUp runs and is still there
    // when the view is destroyed.
    platform::ScopedVirtualClock clock;
    Ref<EAGLView> view;
};

TEST_F(LayerDrawTest, ColourAndGradientLayersFillTheWindow)
{
    auto scene = GXScene::node();
    // Blue on the left half, a red-to-green gradient (top to bottom) on the right half.
    auto left = GXLayerColor::layerWithColor(gxc4(0, 0, 255, 255), 160, 480);
    auto right = GXLayerGradient::layerWithColor(gxc4(255, 0, 0, 255), gxc4(0, 255, 0, 255));
    // Made without a size, the gradient covers the window, so it is narrowed to 160 and then moved
    // to begin where the left layer ends.
    right->changeWidth(160);
    right->setPosition(gxp(160, 0));
    scene->addChild(left.get());
    scene->addChild(right.get());

    const platform::RGBAFrame f = frameOf(scene.get());
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 480);
    for (auto [x, y] : {std::pair{5, 5}, {80, 240}, {154, 474}})
        expectNear(at(f, x, y), 0, 0, 255);
    expectNear(at(f, 240, 478), 255, 0, 0, 3);   // top: the start colour
    expectNear(at(f, 240, 1), 0, 255, 0, 3);     // bottom: the end colour
    expectNear(at(f, 240, 240), 127, 127, 0, 3); // halfway
    EXPECT_EQ(at(f, 240, 240).a, 255);
}

TEST_F(LayerDrawTest, TranslucentColourLayerBlendsAndRestoresTheDefaultBlendFunction)
{
    auto scene = GXScene::node();
    auto white = GXLayerColor::layerWithColor(gxc4(255, 255, 255, 128));
    scene->addChild(white.get());
    const platform::RGBAFrame f = frameOf(scene.get());
    // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) over the black clear colour: about half white.
    expectNear(at(f, 160, 240), 128, 128, 128, 2);

    // The layer blends with its own function, so it must put the default back after drawing, or
    // nodes drawn later would inherit the wrong blending.
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(LayerDrawTest, InvisibleLayerLeavesTheClearColour)
{
    auto scene = GXScene::node();
    auto red = GXLayerColor::layerWithColor(gxc4(255, 0, 0, 255));
    red->setVisible(false);
    scene->addChild(red.get());
    const platform::RGBAFrame f = frameOf(scene.get());
    // Tolerance 0: with nothing drawn the clear colour must come back exactly.
    expectNear(at(f, 160, 240), 0, 0, 0, 0);
}

TEST_F(LayerDrawTest, ColourAndGradientLayerDrawsCountAsDrawCalls)
{
    auto scene = GXScene::node();
    auto opaque = GXLayerColor::layerWithColor(gxc4(0, 0, 255, 255), 160, 480);
    auto translucent = GXLayerColor::layerWithColor(gxc4(255, 255, 255, 128));
    auto gradient = GXLayerGradient::layerWithColor(gxc4(255, 0, 0, 255), gxc4(0, 255, 0, 255));
    auto hidden = GXLayerColor::layerWithColor(gxc4(255, 0, 0, 255));
    hidden->setVisible(false);
    for (GXNode* layer : {static_cast<GXNode*>(opaque.get()), static_cast<GXNode*>(translucent.get()),
                          static_cast<GXNode*>(gradient.get()), static_cast<GXNode*>(hidden.get())})
        scene->addChild(layer);
    // Reset right before the frame, so that draws made during setup are not counted. Three of the
    // four layers are visible.
    gx::resetDrawCallCount();
    (void)frameOf(scene.get());
    EXPECT_EQ(gx::drawCallCount(), 3u) << "one per visible layer";
}

TEST_F(LayerDrawTest, FrameRateCounterIsDrawnAtTheOrigin)
{
    platform::Bundle::setMainBundlePath(bdtest::sourceDir() + "/assets");
    // The counter's label is made with the GL defaults, once the bundle is there.
    enginetest::resetEngine();
    // The reset comes after SetUp attached its view, so the fresh engine needs a new one.
    view = enginetest::attachHeadlessView(320, 480);
    ASSERT_TRUE(view);
    GXDirector* director = GXDirector::sharedDirector();
    director->setDisplayFPS(true);
    auto scene = GXScene::node();
    director->runWithScene(scene.get());
    director->setNextDeltaTimeZero(true);
    director->drawScene();
    for (int i = 0; i < 8; ++i)
    {
        // Time is moved by hand, which keeps the displayed rate independent of the machine's
        // speed.
        clock->advance(1.0 / 60);
        director->drawScene();
    }
    const platform::RGBAFrame f = view->layer()->lastPresentedFrame();
    int lit = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            if (at(f, x, y).r > 64 || at(f, x, y).g > 64 || at(f, x, y).b > 64)
                ++lit;
    EXPECT_GT(lit, 20) << "the counter's digits in the lower-left corner";
    // A block of the same size away from the corner must stay dark, which shows that the lit
    // pixels belong to the counter and not to the whole frame.
    int litElsewhere = 0;
    for (int y = 100; y < 124; ++y)
        for (int x = 100; x < 164; ++x)
            if (at(f, x, y).r > 64)
                ++litElsewhere;
    EXPECT_EQ(litElsewhere, 0);
    platform::Bundle::setMainBundlePath(".");
}

TEST_F(LayerDrawTest, LandscapeOrientationTurnsTheDrawing)
{
    // Turning the 320 x 480 view swaps the window size to 480 x 320. The strip is made afterwards,
    // in landscape points.
    static_cast<GXDirectorIOS*>(GXDirector::sharedDirector())
        ->setDeviceOrientation(kGXDeviceOrientationLandscapeLeft);
    ASSERT_EQ(GXDirector::sharedDirector()->winSize(), CGSizeMake(480, 320));
    auto scene = GXScene::node();
    // The left 100 points of the landscape window.
    auto strip = GXLayerColor::layerWithColor(gxc4(0, 255, 0, 255), 100, 320);
    scene->addChild(strip.get());
    const platform::RGBAFrame f = frameOf(scene.get());
    // Landscape left turns the picture: its left edge lies along one end of the portrait buffer.
    const int greenTop = at(f, 160, 470).g, greenBottom = at(f, 160, 10).g;
    // The samples lie 10 pixels from either end of the 480-pixel side, and the strip covers 100
    // pixels at one of them. The test requires one full green end, but leaves open which.
    EXPECT_NE(greenTop, greenBottom);
    EXPECT_EQ(std::max(greenTop, greenBottom), 255);
}

} // namespace
