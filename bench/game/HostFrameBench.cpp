// The host's frame on a tablet at scale 2 (1536 x 2048 pixels), headless: one pass of the host's
// own loop (the application delegate's iterate: the director draws the title menu and the GL view
// presents it, read back into its layer).
//
// - GameAlone: the title menu running, one pass a frame, as the headless host runs. Its peer is the
//   floor, a small EGL program on the same driver: it fills a renderbuffer of the same size and
//   format (a clear) and reads it back in the driver's own read format.
// - GameAloneRead: the host's GL view cleared and presented (the read-back into the layer), as the
//   floor does: what the host adds to the driver's work for a frame. Goal: within 1.2 x of the
//   floor. The game's own drawing (GameAlone less this) is the engine's and the driver's.
// - GameAloneComposed: a pass, then the window's composed picture as RGBA (what a screenshot reads).
// - PageOpen: an opaque page over the game, as the kit's dashboard puts it: the game dimmed around
//   a 640 x 480 frame of rows, with a ticker strip scrolling its message; the director paused and
//   stopped, as the game's kit delegate does when the dashboard has appeared. A pass, then the
//   composed picture. Goal: within a frame (16.7 ms); "budget" is 16.7 ms over the wall time of a
//   frame (at least 1 meets it), "presents" the game's presents meanwhile (none: no read-back),
//   "redrawn px/frame" the pixels drawn again a frame (the ticker's strip: 1280 x 60 at most).
// - GameAloneShown, PageOpenShown: the same passes with the picture shown in an SDL window, as the
//   host does in a window (only when a display is there, Xvfb for one: DISPLAY=:N).
//
// CPU times are the whole process's (the software renderer draws on threads of its own).
// Run: build/dev/bench/game/bench_host_frame

#include "bench/support/PeerRatio.h"
#include "game/BrinedashAppDelegate.h"

#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace
{

constexpr int kWidth = 1536, kHeight = 2048;
constexpr double kFrameBudgetMs = 1000.0 / 60;

// The host as main() starts it, headless on a tablet at scale 2, without the kit (no settings file).
class Host
{
public:
    Host()
    {
        m_data = std::filesystem::temp_directory_path() / ("bench-host-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_data);
        host::HostOptions options;
        options.headless = true;
        options.device = host::DeviceFamily::Tablet;
        options.scale = 2;
        options.dataDirectory = m_data.string();
        options.resourcesDirectory = BD_SOURCE_DIR "/assets";
        options.kitSettings = (m_data / "no-kit-settings.plist").string();
        FileLocations::setDataDirectory(options.dataDirectory);
        Bundle::setMainBundlePath(options.resourcesDirectory);
        Device::setProfile(DeviceProfile::tablet(2));
        m_delegate = std::make_unique<BrinedashAppDelegate>(options);
        m_delegate->applicationDidFinishLaunching(Application::sharedApplication());
    }
    ~Host()
    {
        if (m_delegate)
            m_delegate->applicationWillTerminate(Application::sharedApplication());
        m_delegate.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    [[nodiscard]] bool ok() const
    {
        return m_delegate && m_delegate->window() && m_delegate->exitCode() == 0;
    }
    [[nodiscard]] Window& window() const { return *m_delegate->window(); }

    // One pass of the host's loop.
    void pass() { m_delegate->iterate(Application::sharedApplication()); }
    // A pass, then the picture.
    const RGBAFrame& frame()
    {
        pass();
        return window().composedPicture();
    }

private:
    std::filesystem::path m_data;
    std::unique_ptr<BrinedashAppDelegate> m_delegate;
};

Host& sharedHost()
{
    static Host host;
    return host;
}

bool startGame(benchmark::State& state, Host& host)
{
    if (!host.ok())
    {
        state.SkipWithError("the host did not start (no OpenGL ES 1 context?)");
        return false;
    }
    GXDirector::sharedDirector()->resume();
    GXDirector::sharedDirector()->startAnimation();
    for (int i = 0; i < 5; ++i)
        (void)host.frame();
    return true;
}

void GameAlone(benchmark::State& state)
{
    Host& host = sharedHost();
    if (!startGame(state, host))
        return;
    const std::uint64_t presents = host.window().frameCount();
    for (auto _ : state)
        host.pass();
    if (host.window().frameCount() - presents < std::uint64_t(state.iterations()))
        state.SkipWithError("the game did not present a frame in every pass");
}

void GameAloneRead(benchmark::State& state)
{
    Host& host = sharedHost();
    if (!startGame(state, host))
        return;
    EAGLView* view = GXDirector::sharedDirector()->openGLView();
    float shade = 0;
    for (auto _ : state)
    {
        shade = shade > 1 ? 0 : shade + 0.01f;
        glClearColor(shade, 0.35f, 0.55f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view->swapBuffers();
    }
}

void GameAloneComposed(benchmark::State& state)
{
    Host& host = sharedHost();
    if (!startGame(state, host))
        return;
    for (auto _ : state)
    {
        const RGBAFrame& f = host.frame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

// The dimmed game around a 640 x 480 frame of rows and a ticker, as the dashboard shows on a tablet.
struct Page
{
    Ref<View> dimming, frame, strip;
    Ref<Label> ticker;

    explicit Page(Window& window)
    {
        const Rect b = window.bounds();
        dimming = View::viewWithFrame(b);
        dimming->setBackgroundColor(Color::colorWithWhite(0, 0.6f));
        window.addSubview(dimming.get());
        const Rect box{(b.size.width - 640) / 2, (b.size.height - 480) / 2, 640, 480};
        frame = View::viewWithFrame(box);
        frame->setBackgroundColor(Color::colorWithWhite(0.45f, 1));
        frame->setOpaque(true);
        window.addSubview(frame.get());
        for (int i = 0; i < 8; ++i)
        {
            auto row = Label::labelWithFrame({8, float(40 + i * 54), 624, 50});
            row->setText(std::to_string(i + 1) + ". Player " + std::to_string(1000 - i * 37));
            row->setBackgroundColor(Color::colorWithWhite(0.97f, 1));
            row->setFont(Font::boldSystemFontOfSize(18));
            frame->addSubview(row.get());
        }
        strip = View::viewWithFrame({0, 0, 640, 30});
        strip->setBackgroundColor(Color::colorWithWhite(0.12f, 1));
        strip->setClipsToBounds(true);
        frame->addSubview(strip.get());
        ticker = Label::labelWithFrame({0, 4, 300, 22});
        ticker->setText("Second Player beat your score");
        ticker->setTextColor(Color::colorWithWhite(1, 1));
        ticker->setBackgroundColor(Color::colorWithWhite(0.12f, 1));
        strip->addSubview(ticker.get());
        scroll();
    }
    ~Page()
    {
        ticker->layer()->removeAllAnimations();
        dimming->removeFromSuperview();
        frame->removeFromSuperview();
    }
    // From the strip's right end to past its left one at 75 points a second, as the ticker does.
    void scroll() const
    {
        ticker->setTransform(AffineTransform::makeTranslation(640, 0));
        View::beginAnimations("scrollText");
        View::setAnimationDuration((640 + 300) / 75.0);
        View::setAnimationCurve(AnimationCurve::Linear);
        ticker->setTransform(AffineTransform::makeTranslation(-300, 0));
        View::commitAnimations();
    }
};

// What shows the picture in a window, when a display is there.
std::unique_ptr<WindowHost>& shownIn()
{
    static std::unique_ptr<WindowHost> host =
        WindowHost::displayAvailable() ? WindowHost::open(sharedHost().window(), "host frame") : nullptr;
    return host;
}

void pageFrames(benchmark::State& state, bool shown)
{
    Host& host = sharedHost();
    if (!host.ok())
    {
        state.SkipWithError("the host did not start (no OpenGL ES 1 context?)");
        return;
    }
    WindowHost* window = shown ? shownIn().get() : nullptr;
    if (shown && !window)
    {
        state.SkipWithError("no display to show the picture on");
        return;
    }
    Page page(host.window());
    // As the game's kit delegate does once the dashboard has appeared.
    GXDirector::sharedDirector()->pause();
    GXDirector::sharedDirector()->stopAnimation();
    double redrawn = 0;
    auto frame = [&]
    {
        if (!window)
        {
            benchmark::DoNotOptimize(host.frame().pixels.data());
            // What that composition drew again (the native picture was not asked for meanwhile).
            const auto box = host.window().composedNativePicture().changed;
            redrawn += double(std::max(0, box[2] - box[0])) * std::max(0, box[3] - box[1]);
            return;
        }
        host.pass();
        window->show();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    const std::uint64_t presents = host.window().frameCount();
    double wall = 0;
    redrawn = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["presents"] = double(host.window().frameCount() - presents);
    state.counters["budget"] = kFrameBudgetMs / (wall / double(state.iterations()));
    if (!window)
        state.counters["redrawn px/frame"] = redrawn / double(state.iterations());
    GXDirector::sharedDirector()->resume();
    GXDirector::sharedDirector()->startAnimation();
}

void PageOpen(benchmark::State& state)
{
    pageFrames(state, false);
}

void PageOpenShown(benchmark::State& state)
{
    pageFrames(state, true);
}

void GameAloneShown(benchmark::State& state)
{
    Host& host = sharedHost();
    WindowHost* window = shownIn().get();
    if (!window)
    {
        state.SkipWithError("no display to show the picture on");
        return;
    }
    if (!startGame(state, host))
        return;
    for (auto _ : state)
    {
        host.pass();
        window->show();
    }
}

// The floor: a context of its own on the same driver, a renderbuffer of the host's size and format,
// filled by a clear and read back in the format the driver reads it in without converting.
class Floor
{
public:
    Floor()
    {
        m_display = eglGetCurrentDisplay();
        m_previous = eglGetCurrentContext();
        m_draw = eglGetCurrentSurface(EGL_DRAW);
        m_read = eglGetCurrentSurface(EGL_READ);
        auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (m_display == EGL_NO_DISPLAY && platformDisplay)
            m_display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr) ||
            !eglBindAPI(EGL_OPENGL_ES_API))
            return;
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(m_display, attributes, &config, 1, &count) || count < 1)
            return;
        const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, version);
        if (m_context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return;
        auto genFramebuffers =
            reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(eglGetProcAddress("glGenFramebuffersOES"));
        auto bindFramebuffer =
            reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(eglGetProcAddress("glBindFramebufferOES"));
        auto genRenderbuffers =
            reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(eglGetProcAddress("glGenRenderbuffersOES"));
        auto bindRenderbuffer =
            reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(eglGetProcAddress("glBindRenderbufferOES"));
        auto storage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(eglGetProcAddress("glRenderbufferStorageOES"));
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(
            eglGetProcAddress("glFramebufferRenderbufferOES"));
        auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
            eglGetProcAddress("glCheckFramebufferStatusOES"));
        GLuint framebuffer = 0, renderbuffer = 0;
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
        genRenderbuffers(1, &renderbuffer);
        bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
        storage(GL_RENDERBUFFER_OES, GL_RGB565_OES, kWidth, kHeight);
        attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
        if (status(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
            return;
        GLint format = 0, type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &type);
        m_format = GLenum(format);
        m_type = GLenum(type);
        m_pixels.resize(std::size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_ok = true;
    }
    ~Floor()
    {
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        eglMakeCurrent(m_display, m_draw, m_read, m_previous);
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    void frame(float shade)
    {
        glClearColor(shade, 0.35f, 0.55f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glReadPixels(0, 0, kWidth, kHeight, m_format, m_type, m_pixels.data());
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT, m_previous = EGL_NO_CONTEXT;
    EGLSurface m_draw = EGL_NO_SURFACE, m_read = EGL_NO_SURFACE;
    GLenum m_format = GL_RGBA, m_type = GL_UNSIGNED_BYTE;
    std::vector<unsigned char> m_pixels;
    bool m_ok = false;
};

void FillAndReadBackFloor(benchmark::State& state)
{
    (void)sharedHost(); // the same process state as the host's cases
    Floor floor;
    if (!floor.ok())
    {
        state.SkipWithError("no OpenGL ES 1 context with a 16-bit renderbuffer");
        return;
    }
    float shade = 0;
    for (auto _ : state)
    {
        shade = shade > 1 ? 0 : shade + 0.01f;
        floor.frame(shade);
    }
}

// Alternating, so that a change in the machine's load reaches both alike.
BENCHMARK(GameAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FillAndReadBackFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(GameAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Name("GameAlone/again");
BENCHMARK(FillAndReadBackFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Name("FillAndReadBackFloor/again");
BENCHMARK(GameAloneRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FillAndReadBackFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Name("FillAndReadBackFloor/third");
BENCHMARK(GameAloneRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Name("GameAloneRead/again");
BENCHMARK(GameAloneComposed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(PageOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(GameAloneShown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(PageOpenShown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bdbench::runWithPeerRatios(
        argc, argv,
        {{"GameAlone/process_time", "FillAndReadBackFloor/process_time"},
         {"GameAlone/again/process_time", "FillAndReadBackFloor/again/process_time"},
         {"GameAloneRead/process_time", "FillAndReadBackFloor/third/process_time"},
         {"GameAloneRead/again/process_time", "FillAndReadBackFloor/again/process_time"}});
}
