// The image-to-texture pipeline by stage (PNG and JPEG decoding, drawing into the power-of-two
// buffer with the 16-bit conversions and the upload) and inflating a zlib stream, headless.

#include "engine/base/ZipUtils.h"
#include "engine/core/GXTexture2D.h"

#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace
{

// Times image decoding, texture creation and zlib inflation on inputs generated in memory, so no
// picture files are needed. makeImage supplies the pictures: the decode benchmarks encode one
// before their loops, and the texture benchmark wraps one as its source. Only the texture
// benchmark needs a GL context, which GLScope makes current for the length of a run. That
// benchmark also changes the default pixel format shared by all textures, and sets it to RGBA8888
// when it ends.
platform::Ref<platform::Image> makeImage(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // i is a byte offset, and the casts keep the low 8 bits. Red changes at every pixel, green
    // every 8 pixels and blue every 512; alpha runs from 128 to 252 in steps of 4, so no pixel is
    // fully opaque.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = static_cast<std::uint8_t>(i * 7);
        pixels[i + 1] = static_cast<std::uint8_t>(i >> 5);
        pixels[i + 2] = static_cast<std::uint8_t>(i >> 11);
        pixels[i + 3] = static_cast<std::uint8_t>(128 + (i & 127));
    }
    return platform::Image::create(width, height, 8, 32, width * 4, platform::ColorSpace::deviceRGB(),
                                   static_cast<std::uint32_t>(platform::ImageAlphaInfo::Last), pixels.data(),
                                   pixels.size());
}

// Holds the context current while in scope. context stays null when GL is unavailable or no
// context could be made, so callers must test it before any GL work. The destructor clears the
// current context before the member releases its reference.
struct GLScope
{
    GLScope()
    {
        if (platform::gl::isAvailable())
            context = platform::GLContext::context();
        if (context)
            platform::GLContext::setCurrentContext(context);
    }
    ~GLScope() { platform::GLContext::setCurrentContext(nullptr); }
    platform::Ref<platform::GLContext> context;
};

void BM_DecodePNG(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    // Integer division gives pictures of 480 x 320 and 1024 x 682.
    const auto png = makeImage(side, side * 2 / 3)->pngRepresentation();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Image::decodePNG(*png));
}
BENCHMARK(BM_DecodePNG)->Arg(480)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    // JPEG stores no alpha, so only the colour pattern reaches this decoder.
    const auto jpeg = makeImage(side, side * 2 / 3)->jpegRepresentation(0.9f);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Image::decodeJPEG(*jpeg));
}
BENCHMARK(BM_DecodeJPEG)->Arg(480)->Arg(1024)->Unit(benchmark::kMillisecond);

// Drawing into the power-of-two buffer, converting and uploading, per pixel format.
void BM_TextureFromImage(benchmark::State& state)
{
    GLScope gl;
    if (!gl.context)
    {
        state.SkipWithError("no OpenGL ES 1.1 context");
        return;
    }
    const auto side = static_cast<std::uint32_t>(state.range(0));
    const auto format = static_cast<GXTexture2DPixelFormat>(state.range(1));
    const auto image = platform::PlatformImage::imageWithCGImage(makeImage(side, side * 2 / 3));
    // initWithImage takes no format argument, so the format is chosen through this shared default
    // before the loop.
    GXTexture2D::setDefaultAlphaPixelFormat(format);
    for (auto _ : state)
    {
        // The texture is released at the end of each iteration, so that cost is part of the time.
        // gl is declared earlier and therefore outlives it.
        auto texture = platform::make<GXTexture2D>();
        benchmark::DoNotOptimize(texture->initWithImage(image.get()));
    }
    GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGBA8888);
}
// Two sizes by four formats make eight runs. The smallest power-of-two sizes that hold the
// pictures are 512 x 512 and 1024 x 1024.
BENCHMARK(BM_TextureFromImage)
    ->ArgsProduct({{480, 1024},
                   {kGXTexture2DPixelFormat_RGBA8888, kGXTexture2DPixelFormat_RGB565,
                    kGXTexture2DPixelFormat_RGBA4444, kGXTexture2DPixelFormat_RGB5A1}})
    ->Unit(benchmark::kMillisecond);

// 4 MiB of tile-like data (16-bit numbers that change slowly), as a map layer stores it.
void BM_InflateZlib(benchmark::State& state)
{
    std::vector<std::uint8_t> data(4u << 20);
    for (std::size_t i = 0; i < data.size(); i += 4)
    {
        // Values cycle from 1 to 97: offset 384 gives 97 and offset 388 gives 1 again. The upper
        // three bytes of each entry are therefore zero.
        const auto gid = static_cast<std::uint32_t>((i / 4) % 97 + 1);
        data[i] = static_cast<std::uint8_t>(gid);
        data[i + 1] = static_cast<std::uint8_t>(gid >> 8);
    }
    uLongf packedLength = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(packedLength);
    // packedLength goes in as the buffer's capacity and comes back as the packed size, which the
    // resize then applies.
    compress2(packed.data(), &packedLength, data.data(), static_cast<uLong>(data.size()), 6);
    packed.resize(packedLength);
    for (auto _ : state)
    {
        unsigned char* out = nullptr;
        benchmark::DoNotOptimize(gxInflateMemory(packed.data(), static_cast<unsigned>(packed.size()), &out));
        // The caller owns the inflated buffer; without this, each iteration would leak it. Freeing
        // null does nothing, so out may still be null here.
        std::free(out);
    }
    // Counts the 4 MiB of inflated output, not the packed input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
