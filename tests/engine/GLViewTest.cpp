/*
 * Checks how a headless GL view picks its colour format, sizes its buffers, presents frames and
 * reports GL errors, and how the configuration object reads the same GL. The two plain tests cover
 * pure conversions and need no context; the others run on a fixture that first resets the engine
 * singletons. A drawing test makes a view, lays it out so that its buffers exist, gives it to the
 * shared director and runs a scene. The two tests that provoke a GL error open their log capture
 * after the set-up, so that the lines they look at come from the step under test.
 */
#include "EngineTestSupport.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/GXPointExtension.h"
#include "engine/core/ES1Renderer.h"
#include "engine/core/GXScene.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Log.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

class GLViewTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        // This override hides the base set-up, so the engine reset has to be called by hand; the
        // inherited TearDown resets again afterwards.
        enginetest::EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
    }
};

TEST(GLViewFormatTest, OnlyThe565NameSelects16BitColour)
{
    EXPECT_EQ(EAGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<GLenum>(GL_RGB565_OES));
    EXPECT_EQ(EAGLView::convertPixelFormat(platform::kEAGLColorFormatRGBA8),
              static_cast<GLenum>(GL_RGBA8_OES));
    // An unknown name is no error: it falls back to RGBA8.
    EXPECT_EQ(EAGLView::convertPixelFormat("anything else"), static_cast<GLenum>(GL_RGBA8_OES));
}

TEST(ConfigurationTest, VersionPacking)
{
    // Each dotted part fills one byte from the top down and absent parts stay zero, so packed
    // versions compare in order as plain integers.
    EXPECT_EQ(GXConfiguration::packVersion("4.2.1"), 0x04020100u);
    EXPECT_EQ(GXConfiguration::packVersion("3.1"), 0x03010000u);
    EXPECT_EQ(GXConfiguration::packVersion("4"), 0x04000000u);
    EXPECT_EQ(GXConfiguration::packVersion("3.2"), 0x03020000u);
    // Four bytes hold four parts, so the fifth is dropped.
    EXPECT_EQ(GXConfiguration::packVersion("1.2.3.4.5"), 0x01020304u);
    EXPECT_EQ(GXConfiguration::packVersion(""), 0u);
}

TEST_F(GLViewTest, ViewBuffersFollowTheSizeAndScale)
{
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    ASSERT_TRUE(view);
    // With no format arguments a view is 16-bit colour without depth.
    EXPECT_EQ(view->pixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(view->depthFormat(), 0u);
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), CGSizeMake(320, 480));
    view->setContentScaleFactor(2);
    // Buffers are sized at layout, so the new scale is followed by a second one: 320x480 points at
    // scale 2 make 640x960 pixels.
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), CGSizeMake(640, 960));
    EXPECT_EQ(view->convertPointFromViewToSurface(gxp(10, 20)), gxp(20, 40));
    const CGRect r = view->convertRectFromViewToSurface(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(r, CGRectMake(2, 4, 6, 8));
    EXPECT_NE(static_cast<ES1Renderer*>(view->renderer())->description().find("size = 640x960>"),
              std::string::npos);
}

TEST_F(GLViewTest, DepthBufferIsMadeAtLayout)
{
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 64, 64), platform::kEAGLColorFormatRGBA8,
                                        GL_DEPTH_COMPONENT16_OES);
    ASSERT_TRUE(view);
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), CGSizeMake(64, 64));
    // A failed query leaves the variable untouched, so starting from zero makes it fail the check
    // below.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // The GL may grant a deeper buffer than the 16 bits asked for.
    EXPECT_GE(depthBits, 16);
    GXDirector::sharedDirector()->setOpenGLView(view.get());
    auto scene = GXScene::node();
    GXDirector::sharedDirector()->runWithScene(scene.get());
    GXDirector::sharedDirector()->drawScene();
    EXPECT_EQ(view->layer()->presentCount(), 1u);
}

TEST_F(GLViewTest, MultisamplingWithoutTheExtensionCannotCompleteItsBuffers)
{
    if (platform::gl::hasExtension("GL_APPLE_framebuffer_multisample"))
        GTEST_SKIP() << "not applicable: this GL has multisampling, so there is no refusal to check";
    platform::LogCapture capture;
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 64, 64), platform::kEAGLColorFormatRGBA8, 0, false,
                                        nullptr, true, 16);
    ASSERT_TRUE(view);
    auto* renderer = static_cast<ES1Renderer*>(view->renderer());
    // Sixteen samples were asked for; without the extension the renderer settles on none.
    EXPECT_EQ(renderer->samplesToUse(), 0u);
    // The refusal comes back as a return value, and the loop below checks that no GL error was
    // logged along the way.
    EXPECT_FALSE(renderer->resizeFromLayer(view->layer()));
    for (const std::string& line : capture.lines())
        EXPECT_EQ(line.find("OpenGL error"), std::string::npos) << line;
}

// A GL error reaches the platform log (where tests and users read it), not standard output.
TEST_F(GLViewTest, AGLErrorIsLoggedWithWhereItWasMet)
{
    auto view = enginetest::attachHeadlessView(32, 32);
    ASSERT_TRUE(view);
    platform::LogCapture capture;
    gx::checkGLError("the check");
    EXPECT_TRUE(capture.lines().empty()) << "no error yet";
    glEnable(0x7fff); // not a capability: GL_INVALID_ENUM
    // The error flag stays set in the GL until it is read, so this later call still finds it.
    gx::checkGLError("the check");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"OpenGL error 0x0500 in the check"});
}

// In debug builds the engine checks after its GL calls, so an error made while drawing is reported
// with the engine function that met it.
TEST_F(GLViewTest, DebugBuildsReportAGLErrorMetWhileDrawing)
{
    auto view = enginetest::attachHeadlessView(32, 32);
    ASSERT_TRUE(view);
    auto scene = GXScene::node();
    scene->addChild(GXLayerColor::layerWithColor(gxc4(255, 0, 0, 255)).get());
    GXDirector::sharedDirector()->runWithScene(scene.get());
    // The first frame is drawn before the capture opens, which keeps anything it logs out of the
    // result.
    GXDirector::sharedDirector()->drawScene();
    platform::LogCapture capture;
    glEnable(0x7fff);
    GXDirector::sharedDirector()->drawScene();
    // Whichever engine check runs first picks the error up, so only the text before the function
    // name is compared.
    const bool reported = capture.contains("OpenGL error 0x0500 in ");
#ifndef NDEBUG
    EXPECT_TRUE(reported);
    capture.clear();
    // Reading the flag cleared it, so the next frame has nothing to report.
    GXDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(capture.lines().empty()) << "an error is reported once";
#else
    EXPECT_FALSE(reported) << "release builds do not check while drawing";
#endif
}

TEST_F(GLViewTest, ConfigurationReadsTheGL)
{
    auto view = enginetest::attachHeadlessView(32, 32);
    ASSERT_TRUE(view);
    GXConfiguration* c = GXConfiguration::sharedConfiguration();
    EXPECT_GT(c->maxTextureSize(), 0);
    EXPECT_GT(c->maxModelviewStackDepth(), 0);
    // This is 4.2.1 in the packed form, one byte for each part.
    EXPECT_EQ(c->OSVersion(), 0x04020100u);
    EXPECT_TRUE(c->checkForGLExtension("GL_OES_framebuffer_object"));
    EXPECT_FALSE(c->checkForGLExtension("GL_OES_framebuffer")) << "a prefix is not an extension";
    EXPECT_FALSE(c->checkForGLExtension(""));
    // The answer depends on the GL in use, so it is compared with the platform's own query instead
    // of a fixed value.
    EXPECT_EQ(c->supportsDiscardFramebuffer(), platform::gl::hasExtension("GL_EXT_discard_framebuffer"));
}

} // namespace
