// The content layer's hot paths: a frame of a 1,000-particle quad system against the bare frame
// of the same size (allocations per frame must stay 0), reading a map with a 256 x 256 zlib layer,
// and reading a 1 MB JSON document with the engine's reader against the kernel's JSON coder.

#include "engine/base/base64.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXTexture2D.h"
#include "engine/json/GXJSONDeserializer.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/tilemaps/GXTMXXMLParser.h"

#include "platform/gl/GLContext.h"

#include "bench/support/AllocationCounter.h"

#ifdef BD_BENCH_WITH_KERNEL_JSON
#include "kit/kernel/VZJsonCoder.h"
#endif

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{

// Times headless frames with and without a particle system, the reading of a tile map, and the
// reading of a large JSON text. Both frame benchmarks go through particleFrames and differ only in
// the particle count, so their difference is the cost of the system. The map and JSON inputs are
// built in memory before the timed loops, so building them is not measured. particleFrames purges
// the shared director before it starts and again at the end of a run, so one run's scene is not
// carried into the next.
void particleFrames(benchmark::State& state, unsigned particles)
{
    if (!platform::gl::isAvailable())
    {
        state.SkipWithError("no OpenGL ES 1.1 context can be made here");
        return;
    }
    GXDirector::purgeSharedDirector();
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(view.get());
    view->layoutSubviews();
    auto scene = GXScene::node();
    // Stays null when particles is 0; the loop and the final particle counter both test for that.
    platform::Ref<GXParticleSystemQuad> system;
    if (particles > 0)
    {
        std::vector<gxColor4B> pixels(32 * 32, gxColor4B{255, 255, 255, 255});
        auto texture = platform::make<GXTexture2D>();
        (void)texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 32, 32,
                                    CGSizeMake(32, 32));
        system = platform::make<GXParticleSystemQuad>();
        (void)system->initWithTotalParticles(particles);
        system->setDuration(kGXParticleDurationInfinity);
        system->setLife(2);
        // Emission balances retirement: 1000 particles give 500 a second, and with a life of 2
        // seconds about 1000 are alive at once.
        system->setEmissionRate(static_cast<float>(particles) / 2);
        system->setSpeed(80);
        system->setAngleVar(180);
        system->setStartSize(12);
        system->setEndSize(kGXParticleStartSizeEqualToEndSize);
        system->setStartColor({1, 0.5f, 0.2f, 1});
        system->setPosition(CGPointMake(160, 240));
        system->setTexture(texture.get());
        scene->addChild(system.get());
        // 180 steps of 1/60 s make 3 seconds, longer than the 2-second life, so the system is past
        // its build-up before anything is measured.
        for (int i = 0; i < 180; ++i) // fill it
            system->update(1.f / 60);
    }
    director->runWithScene(scene.get());
    // The loop below advances the system itself with a fixed 1/60 s update, so the step does not
    // depend on how long a frame takes.
    director->pause();
    // Draws one frame ahead of the loop, which keeps the work of a first frame out of the time and
    // the counts.
    director->drawScene();
    long long allocations = 0, updateAllocations = 0;
    for (auto _ : state)
    {
        bdbench::resetAllocationCount();
        bdbench::countAllocations(true);
        if (system)
            system->update(1.f / 60);
        // The count is read here without a reset, so the later reading covers the update and the
        // draw together. If the update made 2 allocations and the draw 3, this total grows by 2
        // and the frame total by 5.
        updateAllocations += bdbench::allocationCount();
        director->drawScene();
        bdbench::countAllocations(false);
        allocations += bdbench::allocationCount();
    }
    // When allocations are not counted, both counters are left out rather than reported as zero.
    if (bdbench::kCountsAllocations)
    {
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / state.iterations();
        // The particle system's own update: emitting, moving, retiring and writing the quads.
        state.counters["update_allocations_per_frame"] =
            static_cast<double>(updateAllocations) / state.iterations();
    }
    state.counters["particles"] = system ? system->particleCount() : 0;
    GXDirector::purgeSharedDirector();
}

void BM_QuadParticles1000Frame(benchmark::State& state)
{
    particleFrames(state, 1000);
}
void BM_BareFrame(benchmark::State& state)
{
    particleFrames(state, 0);
}

// Packs three bytes into 24 bits and writes them as four 6-bit characters, padding a short last
// group with '='. The single byte 77 gives v = 0x4D0000, indexes 19 and 16, and so "TQ==". Empty
// input gives an empty string.
std::string base64(const std::vector<unsigned char>& bytes)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        unsigned v = bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

void BM_TMXLoad256x256Zlib(benchmark::State& state)
{
    const unsigned n = 256 * 256;
    std::vector<unsigned char> raw(n * 4);
    // Each tile takes four bytes, low byte first, and only the low byte is set. The values run
    // from 1 to 8 (tiles 0, 1 and 2 get 1, 8 and 7), so no tile is 0, the empty tile in TMX.
    for (unsigned i = 0; i < n; ++i)
        raw[i * 4] = static_cast<unsigned char>(1 + (i * 7) % 8);
    uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedLength);
    compress(packed.data(), &packedLength, raw.data(), static_cast<uLong>(raw.size()));
    // compress has replaced the worst-case bound in packedLength with the real length; without
    // this cut, the unused tail would be encoded into the document too.
    packed.resize(packedLength);
    const std::string doc =
        "<map orientation=\"orthogonal\" width=\"256\" height=\"256\" tilewidth=\"32\" "
        "tileheight=\"32\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" "
        "tileheight=\"32\"><image source=\"t.png\"/></tileset><layer name=\"l\" width=\"256\" "
        "height=\"256\"><data encoding=\"base64\" compression=\"zlib\">" +
        base64(packed) + "</data></layer></map>";
    const platform::Data data = platform::Data::fromString(doc);
    for (auto _ : state)
    {
        auto info = platform::make<GXTMXMapInfo>();
        (void)info->initWithTMXData(data, "/tmp");
        // Expects one entry per tile, 65,536 in all, not one per byte of the unpacked layer.
        if (info->layers().empty() || info->layers()[0]->tiles_.size() != n)
            state.SkipWithError("the layer did not read");
        benchmark::DoNotOptimize(info);
    }
    // The rate is per byte of XML, base64 text included, not per byte of unpacked tile data.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.size()));
}

// Builds the text once, on the first call, and returns the same string afterwards, so the JSON
// readers get identical input. The size is tested before each record is added, so the result ends
// slightly over 1 MiB.
const std::string& megabyteDocument()
{
    static const std::string doc = []
    {
        std::string s = "{\"scores\":[";
        for (int i = 0; s.size() < 1024 * 1024; ++i)
        {
            if (i > 0)
                s += ',';
            s += "{\"cc_playername\":\"diver " + std::to_string(i) +
                 " \\u00e9\",\"cc_score\":" + std::to_string(i * 37) +
                 ",\"cc_ratio\":" + std::to_string(i / 7.0) + ",\"tags\":[true,false,null,\"reef\"]}";
        }
        return s + "]}";
    }();
    return doc;
}

void BM_JSONRead1MB_Engine(benchmark::State& state)
{
    // The conversion to Data happens once, outside the loop, so only the deserializing is timed.
    const platform::Data data = platform::Data::fromString(megabyteDocument());
    for (auto _ : state)
    {
        auto v = GXJSONDeserializer::deserializer()->deserializeAsDictionary(data);
        if (!v)
            state.SkipWithError("did not read");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(data.length()));
}

#ifdef BD_BENCH_WITH_KERNEL_JSON
void BM_JSONRead1MB_KernelCoder(benchmark::State& state)
{
    const std::string& doc = megabyteDocument();
    for (auto _ : state)
    {
        auto v = VZJsonCoder::decodeJsonValue(doc);
        if (!v)
            state.SkipWithError("did not read");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.size()));
}
// Registered inside the conditional block because the function exists only when the kernel coder
// is built in.
BENCHMARK(BM_JSONRead1MB_KernelCoder)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_QuadParticles1000Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMXLoad256x256Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONRead1MB_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
