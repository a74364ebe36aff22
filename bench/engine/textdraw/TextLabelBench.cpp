// Text labels: making 1,000 labels of 20 characters and changing one label's text 10,000 times,
// in a platform font and in a font file of the bundle (the engine's own layout and glyph drawing),
// against drawing the same strings with Cairo's own text call into an A8 surface of the same size
// (no GL upload there), all in one run, ending with the measured-and-drawn case beside Cairo's and
// their ratio. Headless; the label cases need an OpenGL ES context.

#include "engine/core/GXLabelTTF.h"
#include "engine/textdraw/TFFontManager.h"
#include "engine/textdraw/TFStringDrawing.h"

#include "bench/support/PeerRatio.h"

#include "platform/foundation/Bundle.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/GraphicsContext.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h> // cairo_ft_font_face_create_for_ft_face: Cairo's text over the same font file
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>

namespace
{

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";
constexpr float kSize = 24;

// Twenty characters each.
const std::array<std::string, 4> kTexts = {"Score: 001234 points", "Depth 120 m, dive 07",
                                           "Brinedash high score", "Level 3 - the reef!!"};

struct GLScope
{
    GLScope()
    {
        if (platform::gl::isAvailable())
            context = platform::GLContext::context();
        if (context)
            platform::GLContext::setCurrentContext(context);
        platform::Bundle::setMainBundlePath(kFontDir);
    }
    ~GLScope() { platform::GLContext::setCurrentContext(nullptr); }
    platform::Ref<platform::GLContext> context;
};

// "Helvetica" is a platform font; "DejaVuSans" only a file of the bundle, drawn by the engine.
const char* fontName(int which)
{
    return which == 0 ? "Helvetica" : "DejaVuSans";
}

void BM_MakeLabel(benchmark::State& state)
{
    GLScope gl;
    if (!gl.context)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* font = fontName(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state)
    {
        auto label = GXLabelTTF::labelWithString(kTexts[i++ % kTexts.size()], font, kSize);
        benchmark::DoNotOptimize(label.get());
    }
    state.SetLabel(font);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeLabel)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_SetLabelString(benchmark::State& state)
{
    GLScope gl;
    if (!gl.context)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* font = fontName(static_cast<int>(state.range(0)));
    auto label = GXLabelTTF::labelWithString(kTexts[0], font, kSize);
    std::size_t i = 0;
    for (auto _ : state)
        label->setString(kTexts[++i % kTexts.size()]);
    state.SetLabel(font);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetLabelString)->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The engine's own measuring and drawing into a grey bitmap, without the GL upload: the part of a
// label that the Cairo case below compares with.
void BM_EngineMeasureAndDraw(benchmark::State& state)
{
    platform::Bundle::setMainBundlePath(kFontDir);
    const auto font = TFFontManager::sharedManager()->tfFontWithName("DejaVuSans", kSize);
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string& text = kTexts[i++ % kTexts.size()];
        const platform::Size size = sizeWithTFFont(text, *font);
        auto ctx = platform::GraphicsContext::createBitmap(
            nullptr, static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height), 8, 0,
            platform::ColorSpace::deviceGray(), static_cast<std::uint32_t>(platform::ImageAlphaInfo::None));
        ctx->setGrayFillColor(1, 1);
        ctx->translateCTM(0, size.height);
        ctx->scaleCTM(1, -1);
        platform::pushContext(ctx);
        (void)drawInRect(text, {0, 0, size.width, size.height}, *font, platform::LineBreakMode::WordWrap,
                         platform::TextAlignment::Center);
        platform::popContext();
        benchmark::DoNotOptimize(ctx->data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineMeasureAndDraw)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Measuring only: the layout of the same strings.
void BM_EngineMeasure(benchmark::State& state)
{
    platform::Bundle::setMainBundlePath(kFontDir);
    const auto font = TFFontManager::sharedManager()->tfFontWithName("DejaVuSans", kSize);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeWithTFFont(kTexts[i++ % kTexts.size()], *font));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineMeasure)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Cairo's own text: measure with cairo_text_extents and draw with cairo_show_text into an A8
// surface of that size, in the same font file at the same size.
void BM_CairoShowText(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, (std::string(kFontDir) + "/DejaVuSans.ttf").c_str(), 0, &face) != 0)
    {
        state.SkipWithError("cannot open the font");
        return;
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string& text = kTexts[i++ % kTexts.size()];
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* measure = cairo_create(probe);
        cairo_set_font_face(measure, cairoFace);
        cairo_set_font_size(measure, kSize);
        cairo_text_extents_t extents;
        cairo_text_extents(measure, text.c_str(), &extents);
        cairo_font_extents_t fontExtents;
        cairo_font_extents(measure, &fontExtents);
        cairo_destroy(measure);
        cairo_surface_destroy(probe);
        const int w = static_cast<int>(extents.x_advance + 1), h = static_cast<int>(fontExtents.height + 1);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(surface);
        cairo_set_font_face(cr, cairoFace);
        cairo_set_font_size(cr, kSize);
        cairo_move_to(cr, 0, fontExtents.ascent);
        cairo_show_text(cr, text.c_str());
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoShowText)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bdbench::runWithPeerRatios(
        argc, argv, {{"BM_EngineMeasureAndDraw/iterations:10000", "BM_CairoShowText/iterations:10000"}});
}
