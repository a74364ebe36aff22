// Composing a tablet window at scale 2 (1536 × 2048 pixels). The game's GL view fills the window
// and presents a new frame before every composition, as a running game does; "dashboard open" adds
// 50 drawn views over it (a background and a line of text each), "game alone" has the GL view only.
// The goal is a dashboard-open frame within 1.15 × the game-alone frame, with no allocation in a
// steady frame (reported as allocs/frame). The other cases compose without a new game frame:
// with nothing changed (composition forced), with one label changed, and serving the kept picture.

#include "bench/support/AllocationCounter.h"
#include "bench/support/PeerRatio.h"
#include "platform/gl/GLLayer.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{

struct TextBox : View
{
    std::string text = "Leaderboards 12";
    Ref<Font> font = Font::boldSystemFontOfSize(15);
    void drawRect(Rect) override
    {
        GraphicsContext* ctx = currentContext();
        ctx->setRGBFillColor(0.1f, 0.1f, 0.12f, 0.8f);
        ctx->fillRect(bounds());
        ctx->setRGBFillColor(1, 1, 1, 1);
        drawInRect(text, rectInset(bounds(), 6, 8), *font);
    }
};

std::shared_ptr<RGBAFrame> gameFrame(std::uint8_t shade)
{
    auto f = std::make_shared<RGBAFrame>();
    f->width = 1536;
    f->height = 2048;
    f->pixels.resize(std::size_t(f->width) * std::size_t(f->height) * 4);
    for (std::size_t i = 0; i < f->pixels.size(); i += 4)
    {
        f->pixels[i] = std::uint8_t(i / 4 % 256);
        f->pixels[i + 1] = shade;
        f->pixels[i + 2] = std::uint8_t(i / 4 / 1536 % 256);
        f->pixels[i + 3] = 255;
    }
    return f;
}

struct Scene
{
    Ref<Window> window;
    Ref<View> game;
    Ref<GLLayer> layer;
    // Two frames presented in turn, written again with a new serial each time, as the presenting
    // context reuses its frames.
    std::array<std::shared_ptr<RGBAFrame>, 2> frames{gameFrame(40), gameFrame(90)};
    std::uint64_t serial = 0;
    std::vector<Ref<TextBox>> boxes;

    explicit Scene(bool dashboard)
    {
        window = Window::windowWithFrame({0, 0, 768, 1024});
        window->setScreenScale(2);
        game = View::viewWithFrame({0, 0, 768, 1024});
        layer = GLLayer::layer();
        layer->setBounds({0, 0, 768, 1024});
        layer->setContentsScale(2);
        layer->setOpaque(true);
        game->setGLLayer(layer);
        window->addSubview(game.get());
        present();
        if (dashboard)
            for (int i = 0; i < 50; ++i)
            {
                auto b = make<TextBox>();
                (void)b->initWithFrame({float(20 + (i % 5) * 148), float(20 + (i / 5) * 98), 140, 40});
                window->addSubview(b.get());
                boxes.push_back(b);
            }
        (void)window->composedPicture();
    }
    void present()
    {
        auto& f = frames[serial % frames.size()];
        f->serial = ++serial;
        layer->present(f);
    }
};

void reportAllocations(benchmark::State& state, long long count)
{
    if (bdbench::kCountsAllocations)
        state.counters["allocs/frame"] = double(count) / double(state.iterations());
}

void steadyFrames(benchmark::State& state, bool dashboard)
{
    Scene s(dashboard);
    // Warm up: the frame surfaces and the kept picture are made once.
    for (int i = 0; i < 3; ++i)
    {
        s.present();
        (void)s.window->composedPicture();
    }
    bdbench::resetAllocationCount();
    bdbench::countAllocations(true);
    for (auto _ : state)
    {
        s.present();
        const RGBAFrame& f = s.window->composedPicture();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    bdbench::countAllocations(false);
    reportAllocations(state, bdbench::allocationCount());
}

void FrameTablet2xGameAlone(benchmark::State& state)
{
    steadyFrames(state, false);
}

void FrameTablet2xDashboardOpen(benchmark::State& state)
{
    steadyFrames(state, true);
}

// Alternating, so that a change in the machine's load reaches both alike.
BENCHMARK(FrameTablet2xGameAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameTablet2xDashboardOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameTablet2xGameAlone)->Unit(benchmark::kMillisecond)->Name("FrameTablet2xGameAlone/again");
BENCHMARK(FrameTablet2xDashboardOpen)
    ->Unit(benchmark::kMillisecond)
    ->Name("FrameTablet2xDashboardOpen/again");

void ComposeTablet2xNothingChanged(benchmark::State& state)
{
    Scene s(true);
    for (auto _ : state)
    {
        s.window->setNeedsCompose();
        const RGBAFrame& f = s.window->composedPicture();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xNothingChanged)->Unit(benchmark::kMillisecond);

void ComposeTablet2xOneLabelChanged(benchmark::State& state)
{
    Scene s(true);
    int n = 0;
    for (auto _ : state)
    {
        s.boxes[7]->text = "Leaderboards " + std::to_string(++n);
        s.boxes[7]->setNeedsDisplay();
        const RGBAFrame& f = s.window->composedPicture();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xOneLabelChanged)->Unit(benchmark::kMillisecond);

void ComposeTablet2xServedFromTheLastPicture(benchmark::State& state)
{
    Scene s(true);
    for (auto _ : state)
    {
        const RGBAFrame& f = s.window->composedPicture();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xServedFromTheLastPicture)->Unit(benchmark::kMillisecond);

// The same served as a copy (what composedFrame() gives).
void CopyTablet2xOfTheLastPicture(benchmark::State& state)
{
    Scene s(true);
    for (auto _ : state)
    {
        RGBAFrame f = s.window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(CopyTablet2xOfTheLastPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The game alone is the "peer": the ratio is its frame over the dashboard-open frame (goal:
    // at least 1 / 1.15 = 0.87).
    return bdbench::runWithPeerRatios(argc, argv,
                                      {{"FrameTablet2xDashboardOpen", "FrameTablet2xGameAlone"},
                                       {"FrameTablet2xDashboardOpen/again", "FrameTablet2xGameAlone/again"}});
}
