// Ten image views cross-fading at once in a phone window: each frame every one redraws (its
// picture, then the incoming one at the fade's alpha, both clipped to the rounded path and
// scaled) and the window is composed.

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZImageView.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{

Ref<PlatformImage> picture(float r, float g)
{
    beginImageContext({80, 80}, true, 1);
    currentContext()->setRGBFillColor(r, g, 0.5f, 1);
    currentContext()->fillRect({0, 0, 80, 80});
    auto p = imageFromCurrentImageContext();
    endImageContext();
    return p;
}

void TenFadingImageViews(benchmark::State& state)
{
    VZImageCache::initializeCache();
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setScreenScale(float(state.range(0)));
    std::vector<VZPointer<VZImageView>> views;
    for (int i = 0; i < 10; ++i)
    {
        auto v =
            VZImageView::imageViewWithFrame({float(10 + (i % 5) * 60), float(40 + (i / 5) * 80), 50, 50});
        v->setShouldScaleImageToFillRect(true);
        v->setUnframed(true);
        v->setCrossFadeDuration(1000); // stays mid-fade for the whole run
        v->setImage(picture(0.2f, 0.3f));
        std::string key = "bench:" + std::to_string(i);
        VZImageCache::sharedInstance()->store(picture(0.8f, 0.1f), key);
        v->setImageUrl(key, true);
        window->addSubview(v.get());
        views.push_back(v);
    }
    for (auto _ : state)
    {
        for (auto& v : views)
            v->setNeedsDisplay();
        RGBAFrame f = window->composedFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    views.clear();
    VZImageCache::shutdownCache();
}
BENCHMARK(TenFadingImageViews)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
