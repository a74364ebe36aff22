// Composing a tablet window at scale 2 (1536 × 2048 pixels): a full-window opaque picture in the
// place of the GL view's frame, then 50 drawn views (a background and a line of text each) over
// it. Each frame recomposes the whole window; "one changed" also redraws one view's bitmap. The
// difference between the two, against the whole-window cost, is what decides whether damage
// rectangles are worth keeping.

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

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

struct Scene
{
    Ref<Window> window;
    std::vector<Ref<TextBox>> boxes;

    Scene()
    {
        window = Window::windowWithFrame({0, 0, 768, 1024});
        window->setScreenScale(2);
        // The GL view's frame: one opaque full-window picture.
        beginImageContext({768, 1024}, true, 2);
        currentContext()->setRGBFillColor(0.2f, 0.4f, 0.6f, 1);
        currentContext()->fillRect({0, 0, 768, 1024});
        auto picture = imageFromCurrentImageContext();
        endImageContext();
        auto game = ImageView::imageViewWithImage(picture);
        game->setFrame({0, 0, 768, 1024});
        window->addSubview(game.get());
        for (int i = 0; i < 50; ++i)
        {
            auto b = make<TextBox>();
            (void)b->initWithFrame({float(20 + (i % 5) * 148), float(20 + (i / 5) * 98), 140, 40});
            window->addSubview(b.get());
            boxes.push_back(b);
        }
        (void)window->composedFrame();
    }
};

void ComposeTablet2xNothingChanged(benchmark::State& state)
{
    Scene s;
    for (auto _ : state)
    {
        s.window->setNeedsCompose();
        RGBAFrame f = s.window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xNothingChanged)->Unit(benchmark::kMillisecond);

void ComposeTablet2xOneLabelChanged(benchmark::State& state)
{
    Scene s;
    int n = 0;
    for (auto _ : state)
    {
        s.boxes[7]->text = "Leaderboards " + std::to_string(++n);
        s.boxes[7]->setNeedsDisplay();
        RGBAFrame f = s.window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xOneLabelChanged)->Unit(benchmark::kMillisecond);

void ComposeTablet2xServedFromTheLastPicture(benchmark::State& state)
{
    Scene s;
    for (auto _ : state)
    {
        RGBAFrame f = s.window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(ComposeTablet2xServedFromTheLastPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
