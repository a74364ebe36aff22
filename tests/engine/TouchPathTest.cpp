// A touch from the platform's input to a layer: window, hit test, GL view, dispatcher, layer.

#include "EngineTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXScene.h"
#include "engine/nodes/GXLayer.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Ref;

namespace
{

// Records where touches begin, in its own node space, and counts how many end.
class TouchLayer : public GXLayer
{
public:
    static Ref<TouchLayer> make()
    {
        auto l = platform::make<TouchLayer>();
        l->init();
        l->setIsTouchEnabled(true);
        return l;
    }
    void gxTouchesBegan(const GXTouchSet& touches, platform::Event*) override
    {
        for (platform::Touch* t : touches)
            began.push_back(convertTouchToNodeSpace(t));
    }
    void gxTouchesEnded(const GXTouchSet& touches, platform::Event*) override
    {
        ended += int(touches.size());
    }
    std::vector<CGPoint> began;
    int ended = 0;
};

class TouchPathTest : public enginetest::EngineTest
{
protected:
    // Clears the dispatcher here as well, because a failed ASSERT leaves the test before the
    // director is ended and could leave the layer registered.
    void TearDown() override
    {
        GXTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        enginetest::EngineTest::TearDown();
    }
};

// The tap at (10, 20) in a 480-high view should arrive as (10, 460), since 480 - 20 = 460 and x is
// unchanged. The layer is never moved or scaled, so its node space matches GL space.
TEST_F(TouchPathTest, AnInjectedTapReachesTheLayerInGLCoordinates)
{
    // Without GL the test returns early and checks nothing.
    if (!bdtest::requireGL())
        return;
    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    ASSERT_TRUE(view);
    window->addSubview(view.get());
    window->makeKeyAndVisible();
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(view.get());

    auto scene = GXScene::node();
    auto layer = TouchLayer::make();
    scene->addChild(layer.get());
    director->runWithScene(scene.get());
    // Draws a frame before any input, so that the scene is up when the tap arrives.
    director->drawScene();

    platform::TouchInput input(window.get());
    ASSERT_TRUE(input.begin(1, {10, 20}));
    ASSERT_TRUE(input.end(1, {10, 20}));
    // Guards the index below; exactly one began is expected for the one finger.
    ASSERT_EQ(layer->began.size(), 1u);
    // The view's y runs down from the top; GL's runs up from the bottom.
    EXPECT_EQ(layer->began[0], gxp(10, 460));
    EXPECT_EQ(layer->ended, 1);

    GXDirector::sharedDirector()->end();
    // Ending the director must itself unregister the layer; this is checked before TearDown
    // empties the dispatcher anyway.
    EXPECT_TRUE(GXTouchDispatcher::sharedDispatcher()->standardHandlers().empty());
    window->removeFromSuperview();
}

} // namespace
