#include "platform/gl/GLContext.h"
#include "platform/ui/Window.h"
#include "tests/platform/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// A view showing a GL layer that has presented one frame of a single colour.
struct GLSurfaceView
{
    Ref<View> view;
    Ref<GLContext> context;
    GLuint framebuffer = 0, renderbuffer = 0;

    bool make(Rect frame, float scale, float r, float g, float b, const char* format = kEAGLColorFormatRGBA8,
              bool opaque = true)
    {
        view = View::viewWithFrame(frame);
        view->setContentScaleFactor(scale);
        auto layer = GLLayer::layer();
        layer->setBounds({{0, 0}, frame.size});
        layer->setContentsScale(scale);
        layer->setOpaque(opaque);
        layer->setDrawableProperties({{kEAGLDrawablePropertyColorFormat, format}});
        view->setGLLayer(layer);
        context = GLContext::context();
        if (!context || !GLContext::setCurrentContext(context))
            return false;
        if (!bdtest::attachLayerRenderbuffer(*context, *layer, framebuffer, renderbuffer))
            return false;
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return present();
    }
    bool present()
    {
        GLContext::setCurrentContext(context);
        return context->presentRenderbuffer(GL_RENDERBUFFER_OES);
    }
    ~GLSurfaceView() { GLContext::setCurrentContext(nullptr); }
};

class Compositor : public testing::Test
{
protected:
    void SetUp() override
    {
        BD_REQUIRE_GL();
        window = Window::windowWithFrame({{0, 0}, {40, 60}});
        window->setScreenScale(2);
    }
    Ref<Window> window;
};

TEST_F(Compositor, TheGLViewsFrameLandsInItsPlaceOverBlack)
{
    GLSurfaceView gl;
    ASSERT_TRUE(gl.make({{0, 30}, {40, 30}}, 2, 1, 0, 0));
    window->addSubview(gl.view.get());
    RGBAFrame f = window->composedFrame();
    ASSERT_EQ(f.width, 80);
    ASSERT_EQ(f.height, 120);
    EXPECT_EQ(f.rgba(10, 10), 0x000000FFu);
    EXPECT_EQ(f.rgba(10, 59), 0x000000FFu);
    EXPECT_EQ(f.rgba(10, 60), 0xFF0000FFu);
    EXPECT_EQ(f.rgba(79, 119), 0xFF0000FFu);
}

TEST_F(Compositor, HiddenAndHalfTransparentViewsAndTreeOrder)
{
    GLSurfaceView red, blue;
    ASSERT_TRUE(red.make({{0, 0}, {40, 60}}, 2, 1, 0, 0));
    ASSERT_TRUE(blue.make({{0, 0}, {20, 60}}, 2, 0, 0, 1));
    window->addSubview(red.view.get());
    window->addSubview(blue.view.get());
    RGBAFrame f = window->composedFrame();
    EXPECT_EQ(f.rgba(5, 5), 0x0000FFFFu); // blue is above red
    EXPECT_EQ(f.rgba(60, 5), 0xFF0000FFu);
    blue.view->setAlpha(0.5f);
    f = window->composedFrame();
    const std::uint8_t* p = f.pixel(5, 5);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[2], 128, 1);
    blue.view->setHidden(true);
    EXPECT_EQ(window->composedFrame().rgba(5, 5), 0xFF0000FFu);
}

TEST_F(Compositor, PresentsReachTheWindowThatShowsTheView)
{
    GLSurfaceView gl;
    ASSERT_TRUE(gl.make({{0, 0}, {40, 60}}, 2, 0, 1, 0));
    int observed = 0;
    window->setFrameObserver([&](Window&) { ++observed; });
    window->addSubview(gl.view.get());
    ASSERT_TRUE(gl.present());
    ASSERT_TRUE(gl.present());
    EXPECT_EQ(observed, 2);
    EXPECT_EQ(window->frameCount(), 2u);
    gl.view->removeFromSuperview();
    ASSERT_TRUE(gl.present());
    EXPECT_EQ(observed, 2);
}

// The presenting context writes its frame objects again once nothing holds them: every composed
// picture still shows the colour of the present just before it.
TEST_F(Compositor, EachComposedPictureShowsTheLatestPresentAcrossReusedFrames)
{
    GLSurfaceView gl;
    ASSERT_TRUE(gl.make({{0, 0}, {40, 60}}, 2, 0, 0, 0));
    window->addSubview(gl.view.get());
    const std::uint32_t colours[] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu, 0x00FFFFFFu};
    for (int round = 0; round < 3; ++round)
    {
        for (std::uint32_t colour : colours)
        {
            glClearColor(float(colour >> 24) / 255, float((colour >> 16) & 0xFF) / 255,
                         float((colour >> 8) & 0xFF) / 255, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_TRUE(gl.present());
            EXPECT_EQ(window->composedFrame().rgba(40, 60), colour) << "round " << round;
        }
    }
}

TEST_F(Compositor, AFrameOfAnotherSizeIsScaledIntoTheView)
{
    GLSurfaceView gl;
    ASSERT_TRUE(gl.make({{0, 0}, {40, 60}}, 1, 0, 0, 1)); // presented at scale 1 into a scale-2 window
    window->addSubview(gl.view.get());
    RGBAFrame f = window->composedFrame();
    EXPECT_EQ(f.rgba(79, 119), 0x0000FFFFu);
    EXPECT_EQ(f.rgba(0, 0), 0x0000FFFFu);
}

} // namespace

namespace
{

TEST_F(Compositor, KitViewsAreDrawnOverTheGLFrameInOnePicture)
{
    GLSurfaceView gl;
    ASSERT_TRUE(gl.make({{0, 0}, {40, 60}}, 2, 0, 0, 1));
    window->addSubview(gl.view.get());
    auto badge = View::viewWithFrame({10, 10, 10, 10});
    badge->setBackgroundColor(Color::colorWithRed(1, 1, 0, 1));
    window->addSubview(badge.get());
    auto translucent = View::viewWithFrame({0, 40, 40, 20});
    translucent->setBackgroundColor(Color::colorWithWhite(1, 0.5f));
    window->addSubview(translucent.get());
    RGBAFrame f = window->composedFrame();
    EXPECT_EQ(f.rgba(4, 4), 0x0000FFFFu);   // the GL frame
    EXPECT_EQ(f.rgba(25, 25), 0xFFFF00FFu); // the kit view over it
    const std::uint8_t* p = f.pixel(4, 100);
    EXPECT_NEAR(p[0], 128, 2); // half white over blue
    EXPECT_NEAR(p[2], 255, 1);
    // A new GL frame recomposes under the kit views.
    GLContext::setCurrentContext(gl.context);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(gl.present());
    f = window->composedFrame();
    EXPECT_EQ(f.rgba(4, 4), 0x00FF00FFu);
    EXPECT_EQ(f.rgba(25, 25), 0xFFFF00FFu);
}

} // namespace

namespace
{

struct ReadBackCase
{
    const char* name;
    const char* format;
    Size size; // points, at scale 1
    bool opaque;
};

// A GL frame is drawn from the layout the context read it in (16-bit rows from the bottom, say):
// the window's picture is the same as the one made from the frame turned into RGBA first, whatever
// the renderbuffer's format, an odd width (rows that Cairo cannot view in place) or an alpha that
// counts.
TEST_F(Compositor, AFrameReadInItsOwnFormatComposesAsItsRGBAPictureDoes)
{
    for (const ReadBackCase& c :
         {ReadBackCase{"16-bit", kEAGLColorFormatRGB565, {40, 60}, true},
          ReadBackCase{"16-bit, odd width", kEAGLColorFormatRGB565, {15, 9}, true},
          ReadBackCase{"16-bit, not opaque", kEAGLColorFormatRGB565, {16, 10}, false},
          ReadBackCase{"32-bit", kEAGLColorFormatRGBA8, {40, 60}, true},
          ReadBackCase{"32-bit, odd width, alpha", kEAGLColorFormatRGBA8, {15, 9}, false}})
    {
        SCOPED_TRACE(c.name);
        const Rect frame{{0, 0}, c.size};
        GLSurfaceView gl;
        ASSERT_TRUE(gl.make(frame, 1, 0.1f, 0.2f, 0.3f, c.format, c.opaque));
        // Bands of other colours from the bottom (GL's first rows) and a column, half transparent
        // in places.
        glEnable(GL_SCISSOR_TEST);
        const float colours[][4] = {{1, 0, 0, 1}, {0.55f, 0.7f, 0.05f, 0.5f}, {0.02f, 0.9f, 0.6f, 1}};
        for (int i = 0; i < 3; ++i)
        {
            glScissor(0, i * 3, int(c.size.width), 2);
            glClearColor(colours[i][0], colours[i][1], colours[i][2], colours[i][3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glScissor(int(c.size.width) - 3, 0, 2, int(c.size.height));
        glClearColor(0.8f, 0.4f, 0.95f, 0.25f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        ASSERT_TRUE(gl.present());
        GLLayer& layer = *gl.view->glLayer();
        auto read = layer.sharedLastGLFrame();
        ASSERT_TRUE(read);
        if (c.format == std::string(kEAGLColorFormatRGB565))
        {
            // Read as stored where the driver reads it so; then only the layout differs from RGBA.
            GLint readFormat = 0, readType = 0;
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
            if (readFormat == GL_RGB && readType == GL_UNSIGNED_SHORT_5_6_5)
            {
                EXPECT_EQ(read->format, GLFrame::Format::RGB565);
            }
        }
        // The driver's own RGBA of the same renderbuffer, top row first, is what the frame converts to.
        const int w = read->width, h = read->height;
        std::vector<std::uint8_t> driver(std::size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        const RGBAFrame rgba = layer.lastPresentedFrame();
        ASSERT_EQ(rgba.width, w);
        ASSERT_EQ(rgba.height, h);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(rgba.pixels.data() + std::size_t(y) * w * 4,
                                     driver.data() + std::size_t(h - 1 - y) * w * 4, std::size_t(w) * 4))
                << "row " << y;

        auto shown = Window::windowWithFrame(frame);
        shown->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
        shown->addSubview(gl.view.get());
        auto reference = Window::windowWithFrame(frame);
        reference->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
        auto copyView = View::viewWithFrame(frame);
        auto copyLayer = GLLayer::layer();
        copyLayer->setBounds(frame);
        copyLayer->setOpaque(c.opaque);
        copyView->setGLLayer(copyLayer);
        reference->addSubview(copyView.get());
        copyLayer->present(std::make_shared<const RGBAFrame>(rgba));
        const RGBAFrame a = shown->composedFrame(), b = reference->composedFrame();
        ASSERT_EQ(a.width, b.width);
        EXPECT_TRUE(a.pixels == b.pixels);
    }
}

} // namespace
