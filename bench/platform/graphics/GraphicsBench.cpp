// The image and text paths a texture load takes: PNG decoding, drawing a decoded image into a
// power-of-two RGBA bitmap (clear, translate, draw), and drawing a word-wrapped label into a grey
// bitmap; and the glyph drawing alone (a run of 20 glyphs into a kept context), painted straight
// into the memory or through Cairo, into the grey layout of the engine's labels and the BGRA layout
// of the views' layers.

#include "platform/graphics/Font.h"
#include "platform/graphics/GlyphMaskCache.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/StringDrawing.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{

// Pixels are RGBA with alpha last and colours not premultiplied. Alpha runs from 128 to 255, so
// drawing the image has real blending to do. At x = 200, y = 10 the bytes are 200, 10, 194 and
// 200.
Ref<Image> gradientImage(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The cast comes first so that the offset is computed in size_t rather than int.
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y),
            p[2] = static_cast<std::uint8_t>(x ^ y), p[3] = static_cast<std::uint8_t>(128 + (x & 127));
        }
    return Image::create(w, h, 8, 32, w * 4, ColorSpace::deviceRGB(),
                         static_cast<std::uint32_t>(ImageAlphaInfo::Last), px.data(), px.size());
}

void DecodePNG(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // Encoded once, outside the timed loop, so only decoding is measured.
    auto png = gradientImage(side, side)->pngRepresentation();
    for (auto _ : state)
    {
        auto img = Image::decode(*png);
        benchmark::DoNotOptimize(img.get());
    }
    // Counts the compressed bytes, so the rate depends on how well the gradient packs and is not a
    // rate of decoded pixels.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(png->length()));
}
BENCHMARK(DecodePNG)->Arg(64)->Arg(256)->Arg(512);

void ImageIntoTextureBitmap(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // Smaller than the bitmap both ways, as a picture padded to a power of two is: for side 128 it
    // is 96 × 86, for 512 it is 384 × 342.
    auto img = gradientImage(side - side / 4, side - side / 3);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(side) * side * 4);
    for (auto _ : state)
    {
        // Made anew each round over the same buffer, so the cost of creating a context is in the
        // figure.
        auto ctx = GraphicsContext::createBitmap(
            buffer.data(), side, side, 8, side * 4, ColorSpace::deviceRGB(),
            static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast) | BitmapByteOrder32Big);
        // The buffer still holds the last round's picture, and the image is translucent: without
        // the clear the rounds would blend into each other.
        ctx->clearRect(Rect(0, 0, float(side), float(side)));
        // The origin is at the bottom left, so the image is moved up to lie against the top edge,
        // in the first rows of memory. For side 128 the shift is 128 - 86 = 42.
        ctx->translateCTM(0, float(side - img->height()));
        ctx->drawImage(Rect(0, 0, float(img->width()), float(img->height())), *img);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(ImageIntoTextureBitmap)->Arg(128)->Arg(512);

void LabelIntoGreyBitmap(benchmark::State& state)
{
    auto font = Font::systemFontOfSize(18);
    const int W = 256, H = 64;
    std::vector<std::uint8_t> buffer(W * H);
    for (auto _ : state)
    {
        // Text blends over what is there, so soft glyph edges would grow brighter each round
        // without this. The fill is timed along with the drawing.
        std::fill(buffer.begin(), buffer.end(), 0);
        auto ctx = GraphicsContext::createBitmap(buffer.data(), W, H, 8, W, ColorSpace::deviceGray(),
                                                 static_cast<std::uint32_t>(ImageAlphaInfo::None));
        ctx->setGrayFillColor(1, 1);
        // These two steps turn the y axis downwards for the text layout: a point at y becomes 64 -
        // y, so y = 0 is the top edge. The move has to come before the flip, as each step works in
        // the coordinates the one before it left.
        ctx->translateCTM(0, H);
        ctx->scaleCTM(1, -1);
        drawInRect(*ctx, "Score: 12345 — best of the day", Rect(0, 0, W, H), *font, LineBreakMode::WordWrap,
                   TextAlignment::Center);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(LabelIntoGreyBitmap);

// range(0): 0 grey, 1 BGRA; range(1): 1 straight into the memory, 0 through Cairo.
void ShowGlyphs(benchmark::State& state)
{
    const bool bgra = state.range(0) == 1;
    const bool direct = state.range(1) == 1;
    auto font = Font::systemFontOfSize(24);
    const Typeface& face = *font->typeface();
    std::vector<Glyph> glyphs;
    // Glyphs are looked up before the loop, leaving only their drawing in the time. The cast keeps
    // a signed char from widening to a huge code point.
    for (char c : std::string("Score: 001234 points"))
        glyphs.push_back(face.glyphForCodePoint(static_cast<unsigned char>(c)));
    const int W = 280, H = 32;
    // With no memory and a row length of 0 given, the context provides its own, read back through
    // data(). Alpha first in a little-endian 32-bit word puts the bytes in memory as B, G, R, A.
    auto ctx = bgra ? GraphicsContext::createBitmap(nullptr, W, H, 8, 0, ColorSpace::deviceRGB(),
                                                    std::uint32_t(ImageAlphaInfo::PremultipliedFirst) |
                                                        BitmapByteOrder32Little)
                    : GraphicsContext::createBitmap(nullptr, W, H, 8, 0, ColorSpace::deviceGray(),
                                                    std::uint32_t(ImageAlphaInfo::None));
    ctx->setGrayFillColor(1, 1);
    ctx->setFont(font->typeface());
    ctx->setFontSize(24);
    // This setting belongs to the thread's cache, not to the context, so it outlasts this
    // benchmark unless set back.
    GlyphMaskCache::forThisThread().setFillsMemoryDirectly(direct);
    // Picks one of eight starting points an eighth of a pixel apart: x goes 2.0, 2.125 and so on
    // to 2.875, then back to 2.0.
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Over what the last round drew, at a changing place between pixels.
        ctx->showGlyphsAtPoint(2.0f + float(i++ % 8) / 8.0f, 8, glyphs.data(), glyphs.size());
        benchmark::DoNotOptimize(ctx->data());
    }
    // Later cases on this thread draw directly again, whichever way this one went.
    GlyphMaskCache::forThisThread().setFillsMemoryDirectly(true);
    state.SetLabel(std::string(bgra ? "BGRA" : "grey") + (direct ? ", direct" : ", through Cairo"));
    // An item is one glyph, 20 a round, so the rate reads as glyphs per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(glyphs.size()));
}
BENCHMARK(ShowGlyphs)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
