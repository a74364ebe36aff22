/*
 * Draws into a layer's renderbuffer, presents it, and checks the pixels captured from it.
 * bdtest::Surface supplies the context, layer and framebuffer in one go; tests about contexts
 * themselves make theirs by hand and finish with none current, because the current context is
 * state of the thread and would carry over into the next test. Tests that draw or need a context
 * ask requireGL first and return early when it says no. The GLLayer and WritePNG tests run without
 * GL.
 */
#include "GLTestSupport.h"

#include "platform/gl/Frame.h"

#include "tests/support/LargestAllocation.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <EGL/egl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

using namespace platform;

namespace
{

// Tolerance is not the difference the test allows, which is 1 throughout. It picks the rounding in
// stored: 8 for the 5 and 6 bit channels of RGB565, 0 for plain 8-bit storage.
struct ClearCase
{
    const char* format;
    float scale;
    float r, g, b;
    int tolerance;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.format << " at scale " << c.scale << ", clear colour (" << c.r << ", " << c.g << ", " << c.b
        << "), tolerance " << c.tolerance;
}

// What a clear value becomes after storage at `bits` bits and an 8-bit read-back.
int stored(float value, int bits, int tolerance)
{
    // Here bits plays no part: the value is rounded straight to 8 bits.
    if (tolerance <= 1)
        return int(std::lround(value * 255));
    int max = (1 << bits) - 1;
    int v = int(std::lround(value * max));
    // Widens to 8 bits by repeating the top bits below the value, so full stays 255. For 0.25 at 5
    // bits, 7.75 rounds to 8, and 64 | 2 gives 66; for 0.5 at 6 bits, 31.5 rounds to 32, and 128 |
    // 2 gives 130. Fewer than 4 bits would make the right shift negative.
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

class ClearAndPresent : public testing::TestWithParam<ClearCase>
{
};

TEST_P(ClearAndPresent, CapturedFrameHasTheClearColourAndTheLayersPixelSize)
{
    if (!bdtest::requireGL())
        return;
    const ClearCase& c = GetParam();
    bdtest::Surface s;
    ASSERT_TRUE(s.make(40, 60, c.scale, c.format));
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));

    RGBAFrame frame = s.layer->lastPresentedFrame();
    // Bounds are in points and the frame in pixels: 40 by 60 at scale 2 gives 80 by 120.
    ASSERT_EQ(frame.width, int(40 * c.scale));
    ASSERT_EQ(frame.height, int(60 * c.scale));
    ASSERT_EQ(frame.pixels.size(), std::size_t(frame.width) * frame.height * 4);
    // Wrapped in a std::string so that the text is compared and not two addresses.
    bool is565 = std::string(c.format) == kEAGLColorFormatRGB565;
    int er = stored(c.r, 5, c.tolerance), eg = stored(c.g, is565 ? 6 : 8, c.tolerance),
        eb = stored(c.b, 5, c.tolerance);
    // RGBA8 keeps 8 bits in all channels; a tolerance of 0 selects that rounding and replaces the
    // values worked out above.
    if (!is565)
        er = stored(c.r, 8, 0), eg = stored(c.g, 8, 0), eb = stored(c.b, 8, 0);
    // Three corners and the middle show a clear or a copy that covered only part of the frame.
    for (auto [x, y] :
         {std::pair{0, 0}, {frame.width - 1, 0}, {0, frame.height - 1}, {frame.width / 2, frame.height / 2}})
    {
        const std::uint8_t* p = frame.pixel(x, y);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p[0], er, 1) << x << "," << y;
        EXPECT_NEAR(p[1], eg, 1) << x << "," << y;
        EXPECT_NEAR(p[2], eb, 1) << x << "," << y;
        // Opaque for both formats, although RGB565 has no bits for alpha.
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_EQ(s.layer->presentCount(), 1u);
    // The free function, asked without a layer, must give the same picture as the layer itself.
    EXPECT_EQ(lastPresentedFrame().pixels, frame.pixels);
}

INSTANTIATE_TEST_SUITE_P(Formats, ClearAndPresent,
                         testing::Values(ClearCase{kEAGLColorFormatRGB565, 1, 1, 0, 0, 8},
                                         ClearCase{kEAGLColorFormatRGB565, 2, 0, 1, 0, 8},
                                         ClearCase{kEAGLColorFormatRGB565, 1, 0.25f, 0.5f, 0.75f, 8},
                                         ClearCase{kEAGLColorFormatRGBA8, 1, 0, 0, 1, 0},
                                         ClearCase{kEAGLColorFormatRGBA8, 2, 0.2f, 0.4f, 0.6f, 0}),
                         [](const testing::TestParamInfo<ClearCase>& i)
                         {
                             // Test names may hold only letters, digits and underscores, so the
                             // format is spelled out here and the scale is cut to a whole number.
                             // The index keeps names apart: the first and third case are both
                             // RGB565 at scale 1 and become RGB565AtScale1Case0 and
                             // RGB565AtScale1Case2.
                             std::string format =
                                 i.param.format == std::string(kEAGLColorFormatRGB565) ? "RGB565" : "RGBA8";
                             return format + "AtScale" + std::to_string(int(i.param.scale)) + "Case" +
                                    std::to_string(i.index);
                         });

TEST(GLContext, CapturedFrameListsTheTopRowFirst)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(16, 16, 1, kEAGLColorFormatRGBA8));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL rows count from the bottom: paint the bottom quarter red.
    glEnable(GL_SCISSOR_TEST);
    // Covers GL rows 0 to 3. With the top row first these are rows 12 to 15 of the captured frame,
    // so the colour changes between rows 11 and 12.
    glScissor(0, 0, 16, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    RGBAFrame f = s.layer->lastPresentedFrame();
    // The packed value has red in the highest byte and alpha in the lowest, so this is opaque
    // blue.
    EXPECT_EQ(f.rgba(3, 0), 0x0000FFFFu);
    EXPECT_EQ(f.rgba(3, 11), 0x0000FFFFu);
    EXPECT_EQ(f.rgba(3, 12), 0xFF0000FFu);
    EXPECT_EQ(f.rgba(3, 15), 0xFF0000FFu);
}

// A steady run presents into a few frame objects over and over; a frame somebody still holds is
// never written again.
TEST(GLContext, PresentsReuseTheirFramesButNeverOneThatIsStillHeld)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(16, 16, 1, kEAGLColorFormatRGBA8));
    auto presentColour = [&](float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return s.context->presentRenderbuffer(GL_RENDERBUFFER_OES);
    };
    ASSERT_TRUE(presentColour(1, 0, 0));
    // Holding the shared pointer, here and for green, is what keeps these two frames from being
    // presented into again.
    std::shared_ptr<const RGBAFrame> red = s.layer->sharedLastPresentedFrame();
    ASSERT_TRUE(presentColour(0, 1, 0));
    std::shared_ptr<const RGBAFrame> green = s.layer->sharedLastPresentedFrame();
    std::set<const RGBAFrame*> objects;
    for (int i = 0; i < 20; ++i)
    {
        // Black and blue take turns, so a present that showed an older frame would fail the colour
        // check.
        ASSERT_TRUE(presentColour(0, 0, float(i % 2)));
        std::shared_ptr<const RGBAFrame> shown = s.layer->sharedLastPresentedFrame();
        EXPECT_EQ(shown->rgba(8, 8), i % 2 ? 0x0000FFFFu : 0x000000FFu);
        EXPECT_NE(shown, red);
        EXPECT_NE(shown, green);
        // A raw pointer, so that noting the frame does not hold it; shown lets go at the end of
        // the round and the frame can be used again.
        objects.insert(shown.get());
    }
    // After twenty more presents the two held frames still have their own colours.
    EXPECT_EQ(red->rgba(8, 8), 0xFF0000FFu);
    EXPECT_EQ(green->rgba(8, 8), 0x00FF00FFu);
    EXPECT_LE(objects.size(), 3u) << "the presents kept making new frames";
}

#if defined(__SANITIZE_ADDRESS__)
// After the first presents, a present makes no allocation the size of a frame. Allocations are
// watched through the sanitizer runtime's hooks, so the test exists in the sanitizer build only.
TEST(GLContext, SteadyPresentsAllocateNoFrame)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(64, 64, 2, kEAGLColorFormatRGBA8));
    // Unwatched presents come first, so that the frames to be reused exist before allocations are
    // measured.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    bdtest::LargestAllocation largest;
    ASSERT_TRUE(largest.available()) << "the sanitizer runtime's allocation hooks";
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    // 64 points at scale 2 are 128 pixels a side, so a frame takes 128 * 128 * 4 = 65536 bytes; a
    // single allocation of that size fails the test.
    EXPECT_LT(largest.bytes(), std::size_t(128) * 128 * 4);
}
#endif

TEST(GLContext, PresentLeavesTheCallersBindingsAsTheyWere)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(8, 8, 1, kEAGLColorFormatRGBA8));
    ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    GLint fb = 0, rb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fb);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &rb);
    EXPECT_EQ(GLuint(fb), s.framebuffer);
    EXPECT_EQ(GLuint(rb), s.renderbuffer);
    EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    // GL keeps an error until it is asked for, so this also catches one raised during the present.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLContext, StorageAndPresentRefuseWhatTheyCannotServe)
{
    if (!bdtest::requireGL())
        return;
    auto c = GLContext::context();
    ASSERT_TRUE(c);
    ASSERT_TRUE(GLContext::setCurrentContext(c));
    auto layer = GLLayer::layer();
    // A layer that could be served, so the two refusals that follow come from the missing
    // renderbuffer.
    layer->setBounds({{0, 0}, {10, 10}});
    // Nothing bound.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
    EXPECT_FALSE(c->renderbufferStorage(GL_RENDERBUFFER_OES, layer.get()));
    EXPECT_FALSE(c->presentRenderbuffer(GL_RENDERBUFFER_OES));

    GLuint rb = 0;
    // Its 4 by 4 storage, made below, is also what the width check near the end of the test looks
    // for.
    glGenRenderbuffersOES(1, &rb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    // A renderbuffer that was not allocated from a layer cannot be presented.
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 4, 4);
    EXPECT_FALSE(c->presentRenderbuffer(GL_RENDERBUFFER_OES));
    // A layer without pixels, a wrong target, no layer.
    auto empty = GLLayer::layer();
    // No bounds were set, which leaves this layer with no pixels.
    EXPECT_FALSE(c->renderbufferStorage(GL_RENDERBUFFER_OES, empty.get()));
    EXPECT_FALSE(c->renderbufferStorage(GL_TEXTURE_2D, layer.get()));
    EXPECT_FALSE(c->renderbufferStorage(GL_RENDERBUFFER_OES, nullptr));
    // A layer larger than the GL allows leaves the earlier storage as it was.
    auto huge = GLLayer::layer();
    // 100000 pixels wide, with an ordinary height, so the width alone is the reason to refuse.
    huge->setBounds({{0, 0}, {1e5f, 10}});
    EXPECT_FALSE(c->renderbufferStorage(GL_RENDERBUFFER_OES, huge.get()));
    GLint w = 0;
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    // Still the width from glRenderbufferStorageOES: the refusal came before the old storage was
    // touched.
    EXPECT_EQ(w, 4);
    // Deleted while the context is still current, since GL calls have nothing to act on
    // afterwards.
    glDeleteRenderbuffersOES(1, &rb);
    GLContext::setCurrentContext(nullptr);
}

TEST(GLLayer, ColourFormatIsRGB565OnlyForTheExact565Name)
{
    auto layer = GLLayer::layer();
    EXPECT_EQ(layer->colorFormat(), kEAGLColorFormatRGBA8);
    // Besides the two real names, a string that only resembles the 565 name and the bare number
    // 565 must both fall back to RGBA8, the same format a layer has before any property is set.
    for (auto [value, expected] :
         {std::pair<Value, const char*>{Value(kEAGLColorFormatRGB565), kEAGLColorFormatRGB565},
          {Value(kEAGLColorFormatRGBA8), kEAGLColorFormatRGBA8},
          {Value("EAGLColorFormatRGB565"), kEAGLColorFormatRGBA8},
          {Value(565), kEAGLColorFormatRGBA8}})
    {
        layer->setDrawableProperties({{kEAGLDrawablePropertyColorFormat, value}});
        EXPECT_EQ(layer->colorFormat(), expected);
    }
}

TEST(GLLayer, PixelSizeIsBoundsTimesScale)
{
    auto layer = GLLayer::layer();
    // The origin is not zero, to show that it has no part in the size: 320 * 2 is 640 and 480 * 2
    // is 960.
    layer->setBounds({{5, 7}, {320, 480}});
    layer->setContentsScale(2);
    EXPECT_EQ(layer->pixelWidth(), 640);
    EXPECT_EQ(layer->pixelHeight(), 960);
    layer->setContentsScale(0);
    EXPECT_EQ(layer->pixelWidth(), 0);
    // Converting a NaN to an int is undefined in C++, so the layer has to catch it before the
    // conversion and report 0.
    layer->setContentsScale(std::nanf(""));
    EXPECT_EQ(layer->pixelHeight(), 0);
}

TEST(GLContext, CurrentContextIsPerThread)
{
    if (!bdtest::requireGL())
        return;
    auto a = GLContext::context();
    auto b = GLContext::context(RenderingAPI::OpenGLES1, a->sharegroup());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->sharegroup(), a->sharegroup());
    ASSERT_TRUE(GLContext::setCurrentContext(a));
    // A marker that is never followed. Starting from null, the later check for null would pass
    // even if the worker had not run.
    GLContext* seenBefore = reinterpret_cast<GLContext*>(1);
    GLContext* seenAfter = nullptr;
    bool made = false;
    std::thread worker(
        [&]
        {
            seenBefore = GLContext::currentContext();
            made = GLContext::setCurrentContext(b);
            seenAfter = GLContext::currentContext();
            GLContext::setCurrentContext(nullptr);
        });
    // The join puts the worker's writes before the reads below, so plain variables are enough.
    worker.join();
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_TRUE(made);
    EXPECT_EQ(seenAfter, b.get());
    // What the worker made current and then cleared has not touched this thread.
    EXPECT_EQ(GLContext::currentContext(), a.get());
    // The current context is held while current.
    int held = a->retainCount();
    ASSERT_TRUE(GLContext::setCurrentContext(nullptr));
    EXPECT_EQ(a->retainCount(), held - 1);
    EXPECT_EQ(GLContext::currentContext(), nullptr);
}

TEST(GLContext, AThreadThatEndsWithAContextCurrentReleasesIt)
{
    if (!bdtest::requireGL())
        return;
    auto c = GLContext::context();
    ASSERT_TRUE(c);
    int before = c->retainCount();
    bool made = false;
    // The thread ends without clearing its context, so the release must come from the end of the
    // thread itself.
    std::thread worker([&] { made = GLContext::setCurrentContext(c); });
    worker.join();
    EXPECT_TRUE(made);
    EXPECT_EQ(c->retainCount(), before);
    // Free for another thread now.
    ASSERT_TRUE(GLContext::setCurrentContext(c));
    // Returns null when no context is current, which makes it a simple proof that GL calls work.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLContext::setCurrentContext(nullptr);
}

TEST(GLContext, MakingCurrentAgainRepairsAChangeMadeBehindItsBack)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(8, 8, 1, kEAGLColorFormatRGBA8));
    // Another library on this thread switches EGL to a context of its own (here: none).
    EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    // By the class's own record this context was never replaced. Trusting that record and
    // returning early would leave EGL with no context, so the state of EGL itself must count.
    ASSERT_TRUE(GLContext::setCurrentContext(s.context));
    EXPECT_EQ(eglGetCurrentContext(), s.context->nativeContext());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Taken away a second time, now with no setCurrentContext before the present.
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    // Presenting reads this context's renderbuffer all the same.
    ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    EXPECT_EQ(s.layer->lastPresentedFrame().rgba(4, 4), 0x00FF00FFu);
}

TEST(GLContext, ExtensionsAreGatedByTheirExactName)
{
    if (!bdtest::requireGL())
        return;
    auto c = GLContext::context();
    ASSERT_TRUE(GLContext::setCurrentContext(c));
    EXPECT_TRUE(gl::hasExtension("GL_OES_framebuffer_object"));
    // The start of a real name: a plain substring search would wrongly find it.
    EXPECT_FALSE(gl::hasExtension("GL_OES_framebuffer"));
    // A substring search finds empty text in any string, so this needs a refusal of its own.
    EXPECT_FALSE(gl::hasExtension(""));
    // Absent here, though a function pointer for it is there.
    EXPECT_FALSE(gl::hasExtension("GL_APPLE_framebuffer_multisample"));
    EXPECT_NE(platform_glResolveMultisampleFramebufferAPPLE, nullptr);
    EXPECT_NE(gl::extensions().find("GL_OES_framebuffer_object"), std::string::npos);
    GLContext::setCurrentContext(nullptr);
    // The answer belongs to the current context: the name found a moment ago is absent once there
    // is none.
    EXPECT_FALSE(gl::hasExtension("GL_OES_framebuffer_object"));
    EXPECT_EQ(gl::extensions(), "");
}

TEST(GLContext, TextureMadeOnAWorkerWithASharedContextIsSampledByTheMainContext)
{
    if (!bdtest::requireGL())
        return;
    bdtest::Surface s;
    ASSERT_TRUE(s.make(32, 32, 1, kEAGLColorFormatRGBA8));

    GLuint texture = 0;
    // Stays false when the worker returns early, so a failure over there is reported by the
    // assertion after the join.
    bool workerOK = false;
    std::thread worker(
        [&]
        {
            // Joining the group of the main context is what makes the texture's name mean the same
            // object in both.
            auto aux = GLContext::context(RenderingAPI::OpenGLES1, s.context->sharegroup());
            if (!aux || !GLContext::setCurrentContext(aux))
                return;
            const std::uint8_t texels[4 * 4] = {20, 200, 90, 255, 20, 200, 90, 255,
                                                20, 200, 90, 255, 20, 200, 90, 255};
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The default minifying filter uses mipmaps. With level 0 alone the texture would then
            // be incomplete and the quad would be drawn untextured.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            glFinish(); // the upload is complete before the main context samples it
            workerOK = glGetError() == GL_NO_ERROR;
            GLContext::setCurrentContext(nullptr);
        });
    worker.join();
    ASSERT_TRUE(workerOK);
    ASSERT_NE(texture, 0u);
    // Setting and clearing the context on the worker has left this thread's own in place.
    ASSERT_EQ(GLContext::currentContext(), s.context.get());
    EXPECT_TRUE(glIsTexture(texture));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit becomes one pixel of the 32 by 32 surface, so the quad below covers pixels 8 to 23
    // both ways.
    glOrthof(0, 32, 0, 32, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat vertices[] = {8, 8, 24, 8, 8, 24, 24, 24};
    const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texel replaces the fragment's colour, so the result can be compared exactly, with no
    // vertex colour mixed in.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    // The arrays are read during this call, not when the pointers are set, so both must still
    // exist here.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    ASSERT_TRUE(s.context->presentRenderbuffer(GL_RENDERBUFFER_OES));

    RGBAFrame f = s.layer->lastPresentedFrame();
    // 20, 200, 90 and 255 in hex are 14, C8, 5A and FF.
    EXPECT_EQ(f.rgba(16, 16), 0x14C85AFFu); // inside the quad: the worker's texel
    EXPECT_EQ(f.rgba(2, 2), 0x000000FFu);   // outside: the clear colour
    glDeleteTextures(1, &texture);
}

TEST(GLContext, ObjectsOfAGroupOutliveTheContextThatMadeThem)
{
    if (!bdtest::requireGL())
        return;
    auto first = GLContext::context();
    ASSERT_TRUE(first);
    // This reference keeps the group, and the texture in it, once the first context has gone.
    Ref<ShareGroup> group = first->sharegroup();
    ASSERT_TRUE(GLContext::setCurrentContext(first));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; it becomes a texture when first bound, and glIsTexture
    // would say no without this.
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glFinish();
    // Must come before the reset: a current context is held, so dropping the local reference alone
    // would not end it.
    GLContext::setCurrentContext(nullptr);
    first.reset();

    auto second = GLContext::context(RenderingAPI::OpenGLES1, group);
    ASSERT_TRUE(second);
    ASSERT_TRUE(GLContext::setCurrentContext(second));
    EXPECT_TRUE(glIsTexture(texture));
    GLContext::setCurrentContext(nullptr);
}

// ---- PNG ----

TEST(WritePNG, RoundTripsThroughAnIndependentReader)
{
    bdtest::TempDir dir;
    RGBAFrame f;
    f.width = 3;
    f.height = 2;
    // Six pixels of four bytes. The alphas 40, 0 and 128 in the second row would show up a writer
    // that drops alpha or multiplies the colours by it.
    f.pixels = {255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255,
                10,  20, 30, 40,  0, 0,   0, 0,   255, 255, 255, 128};
    std::string path = dir.file("frame.png");
    std::string error;
    ASSERT_TRUE(writePNG(f, path, &error)) << error;
    RGBAFrame back = bdtest::readPNG(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, f.pixels);
    // Nothing else is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A temporary file left behind by the writer would be a second name here.
    EXPECT_EQ(names, std::vector<std::string>{"frame.png"});
}

TEST(WritePNG, FailsCleanlyOnABadPathOrFrame)
{
    bdtest::TempDir dir;
    RGBAFrame f;
    f.width = 1;
    f.height = 1;
    f.pixels = {1, 2, 3, 4};
    std::string error;
    // The directory named in the path does not exist, and writePNG is not to create it.
    EXPECT_FALSE(writePNG(f, dir.file("missing/x.png"), &error));
    EXPECT_FALSE(error.empty());
    RGBAFrame shortFrame = f;
    // Two pixels need 8 bytes and the frame still has 4, so writing it would read past the end of
    // the data.
    shortFrame.width = 2;
    std::string path = dir.file("short.png");
    // The error text is optional: this call passes no string for it.
    EXPECT_FALSE(writePNG(shortFrame, path));
    // The refusal comes without a file appearing under the target name.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(writePNG(RGBAFrame{}, path));
}

} // namespace
