// A headless frame at the sizes the host runs: clear, present (read-back into the layer), and the
// window's composed picture, for phone and tablet at scale 1 and 2. The floor under which no
// engine frame can go.

#include "platform/gl/GLContext.h"
#include "platform/gl/GLLayer.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace
{

// Everything one headless frame needs, kept alive together: make() builds it in order, and its
// result has to be true before a benchmark draws. The context is a member because the destructor
// needs it to delete the GL names.
struct HeadlessView
{
    Ref<Window> window;
    Ref<View> view;
    Ref<GLLayer> layer;
    Ref<GLContext> context;
    GLuint framebuffer = 0, renderbuffer = 0;

    // Width and height are points and scale turns them into pixels, so 768 × 1024 at scale 2 is a
    // 1536 × 2048 drawable.
    bool make(float width, float height, float scale)
    {
        window = Window::windowWithFrame({{0, 0}, {width, height}});
        window->setScreenScale(scale);
        view = View::viewWithFrame({{0, 0}, {width, height}});
        layer = GLLayer::layer();
        layer->setBounds({{0, 0}, {width, height}});
        layer->setContentsScale(scale);
        layer->setOpaque(true);
        layer->setDrawableProperties({{kEAGLDrawablePropertyColorFormat, kEAGLColorFormatRGB565}});
        view->setGLLayer(layer);
        window->addSubview(view.get());
        context = GLContext::context();
        // The GL calls below act on the current context, so a failure here returns before any name
        // is generated.
        if (!context || !GLContext::setCurrentContext(context))
            return false;
        glGenFramebuffersOES(1, &framebuffer);
        glGenRenderbuffersOES(1, &renderbuffer);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                     renderbuffer);
        // The storage goes to the renderbuffer bound above and takes its size and colour format
        // from the layer, so the layer is set up first. Completeness is asked last, since an
        // attachment without storage is incomplete.
        return context->renderbufferStorage(GL_RENDERBUFFER_OES, layer.get()) &&
               glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }
    ~HeadlessView()
    {
        // Also runs after a failed make(), when the names may still be 0, which GL ignores on
        // deletion. The names belong to this context, so it is made current again first.
        if (context && GLContext::setCurrentContext(context))
        {
            glDeleteFramebuffersOES(1, &framebuffer);
            glDeleteRenderbuffersOES(1, &renderbuffer);
        }
        GLContext::setCurrentContext(nullptr);
    }
};

// Arguments: width and height in points, scale.
void BM_HeadlessFrame(benchmark::State& state)
{
    HeadlessView v;
    if (!v.make(float(state.range(0)), float(state.range(1)), float(state.range(2))))
    {
        // SkipWithError does not leave the function, hence the return.
        state.SkipWithError("no OpenGL ES 1 context");
        return;
    }
    float shade = 0;
    for (auto _ : state)
    {
        // Rises by 0.01 a frame and returns to 0 after the first value above 1, which GL clamps.
        shade = shade > 1 ? 0 : shade + 0.01f;
        glClearColor(shade, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        v.context->presentRenderbuffer(GL_RENDERBUFFER_OES);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = double(v.layer->pixelWidth()) * v.layer->pixelHeight();
}

// The same frame, then the window's composed picture (what a screenshot or the SDL window reads).
void BM_HeadlessFrameComposed(benchmark::State& state)
{
    HeadlessView v;
    if (!v.make(float(state.range(0)), float(state.range(1)), float(state.range(2))))
    {
        state.SkipWithError("no OpenGL ES 1 context");
        return;
    }
    for (auto _ : state)
    {
        // No clear colour is set here, so each round clears to GL's initial one.
        glClear(GL_COLOR_BUFFER_BIT);
        v.context->presentRenderbuffer(GL_RENDERBUFFER_OES);
        // composedFrame() returns the picture by value, so that copy is part of the time.
        RGBAFrame f = v.window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b)
{
    // The names follow the order in which the benchmarks read range(0) to range(2).
    b->ArgNames({"w", "h", "scale"});
    for (int scale : {1, 2})
    {
        b->Args({320, 480, scale});
        b->Args({768, 1024, scale});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_HeadlessFrame)->Apply(sizes);
BENCHMARK(BM_HeadlessFrameComposed)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
