// The start-up a host application goes through, headless: a display-link director on a GL view in
// a window, a layer scene run with runWithScene, frames stepped by hand, the window's picture read.

#include "EngineTestSupport.h"

#include "engine/core/GXScene.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/gl/DisplayLink.h"
#include "platform/ui/Window.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

// Takes a director through an application's start: its type is chosen, a GL view is attached
// inside a key window, and a scene runs for 60 frames. Colours in the composed window picture are
// then compared with those of the layers. Pacing is set through a static call and outlives the
// test, so TearDown puts Timed back, even when an assertion has ended the body early.
class HostStartTest : public enginetest::EngineTest
{
protected:
    void TearDown() override
    {
        enginetest::EngineTest::TearDown();
        platform::DisplayLink::setPacing(platform::DisplayLink::Pacing::Timed);
    }
};

TEST_F(HostStartTest, LayerSceneShowsInTheWindowPicture)
{
    if (!bdtest::requireGL())
        return;
    platform::DisplayLink::setPacing(platform::DisplayLink::Pacing::Manual);
    if (!GXDirector::setDirectorType(kGXDirectorTypeDisplayLink))
    {
        ASSERT_TRUE(GXDirector::setDirectorType(kGXDirectorTypeNSTimer));
    }
    auto* director = static_cast<GXDirectorIOS*>(GXDirector::sharedDirector());

    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), platform::kEAGLColorFormatRGB565, 0);
    ASSERT_TRUE(view);
    window->addSubview(view.get());
    window->makeKeyAndVisible();
    director->setOpenGLView(view.get());
    director->setDeviceOrientation(kGXDeviceOrientationPortrait);
    view->layoutIfNeeded();

    auto scene = GXScene::node();
    scene->addChild(GXLayerColor::layerWithColor(gxc4(0, 0, 255, 255)).get());
    auto gradient = GXLayerGradient::layerWithColor(gxc4(255, 0, 0, 255), gxc4(0, 255, 0, 255));
    gradient->changeHeight(240);
    scene->addChild(gradient.get());
    director->runWithScene(scene.get());

    // Each pass fires the link, then gives the main run loop one turn with a zero timeout, so the
    // loop doesn't wait for real time to pass.
    for (int frame = 0; frame < 60; ++frame)
    {
        platform::DisplayLink::refresh();
        platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
    }
    EXPECT_GE(window->frameCount(), 60u);

    const platform::RGBAFrame picture = window->composedFrame();
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 480);
    // Upper half blue; lower half the gradient, red at its top, green at the bottom (RGB565).
    EXPECT_EQ(picture.rgba(160, 100) & 0xF8FCF800u, 0x0000F800u);
    // Rows count down from the top, so the 240-high gradient at the bottom of the 480-high window
    // covers rows 240 to 479. Rows 242 and 478 lie just inside its ends, and the bounds 240 and 16
    // leave room for blending and RGB565 rounding.
    const std::uint8_t* top = picture.pixel(160, 242);
    const std::uint8_t* bottom = picture.pixel(160, 478);
    ASSERT_TRUE(top && bottom);
    EXPECT_GE(top[0], 240);
    EXPECT_LE(top[1], 16);
    EXPECT_LE(bottom[0], 16);
    EXPECT_GE(bottom[1], 240);

    GXDirector::purgeSharedDirector();
    EXPECT_EQ(platform::DisplayLink::refresh(), 0) << "the director's link is gone";
    window->removeFromSuperview();
}

} // namespace
