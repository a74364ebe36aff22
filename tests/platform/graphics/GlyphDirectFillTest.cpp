// Text in a plain colour is painted straight into the bitmap's memory for the common layouts; the
// pixels equal those of the same text painted through Cairo, byte for byte, over a background that
// is already there, in every placement and every layout that takes the direct path.

#include "platform/graphics/Font.h"
#include "platform/graphics/GlyphMaskCache.h"
#include "platform/graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{

constexpr int kW = 150, kH = 44;
constexpr int kRowPadding = 12; // rows longer than their pixels: the padding stays as it was
// Glyphs that overlap their neighbours ("f", "j") and stand alone.
constexpr const char* kText = "Reef 42, fjord gold!";

struct Format
{
    const char* name;
    int bytesPerPixel;
    bool grey;    // device grey, no alpha
    bool noSpace; // alpha only
    std::uint32_t info;
};

const Format kFormats[] = {
    {"RGBA", 4, false, false, std::uint32_t(ImageAlphaInfo::PremultipliedLast) | BitmapByteOrder32Big},
    {"BGRA", 4, false, false, std::uint32_t(ImageAlphaInfo::PremultipliedFirst) | BitmapByteOrder32Little},
    {"ARGB", 4, false, false, std::uint32_t(ImageAlphaInfo::PremultipliedFirst) | BitmapByteOrder32Big},
    {"RGBX", 4, false, false, std::uint32_t(ImageAlphaInfo::NoneSkipLast) | BitmapByteOrder32Big},
    {"XRGBLittle", 4, false, false, std::uint32_t(ImageAlphaInfo::NoneSkipFirst) | BitmapByteOrder32Little},
    {"XRGB", 4, false, false, std::uint32_t(ImageAlphaInfo::NoneSkipFirst) | BitmapByteOrder32Big},
    {"Grey", 1, true, false, std::uint32_t(ImageAlphaInfo::None)},
    {"Alpha", 1, false, true, std::uint32_t(ImageAlphaInfo::Only)},
};

struct Placement
{
    const char* name;
    float x, y;                 // the text's origin in points (fractions land between pixels)
    float scale;                // of the context's transform
    float rgba[4];              // the fill colour
    float alpha;                // the context's alpha
    Rect clip;                  // in points; empty: no clip
    bool clipPath;              // the clip as a path of the same rectangle rather than clipToRect
    float rotation = 0;         // of the context's transform about the bitmap's centre, radians
    const char* text = nullptr; // nullptr: kText
};

const Placement kPlacements[] = {
    {"WholePixels", 4, 14, 1, {0.9f, 0.5f, 0.1f, 1}, 1, {}, false},
    {"BetweenPixels", 4.3f, 13.7f, 1, {0.9f, 0.5f, 0.1f, 1}, 1, {}, false},
    {"Scaled", 2.15f, 6.4f, 1.75f, {0.2f, 0.6f, 0.9f, 1}, 1, {}, false},
    {"White", 3.5f, 12.25f, 1, {1, 1, 1, 1}, 1, {}, false},
    {"HalfTransparentColour", 3.6f, 11.2f, 1, {0.9f, 0.5f, 0.1f, 0.5f}, 1, {}, false},
    {"HalfTransparentGrey", 3.6f, 11.2f, 1, {0.7f, 0.7f, 0.7f, 0.45f}, 1, {}, false},
    {"ContextAlpha", 5.1f, 12.9f, 1, {0.3f, 0.8f, 0.4f, 1}, 0.6f, {}, false},
    {"ContextAlphaAndTransparentColour", 5.1f, 12.9f, 1.3f, {1, 1, 1, 0.7f}, 0.35f, {}, false},
    {"ClippedToWholePixels", 2.4f, 12.5f, 1, {0.9f, 0.5f, 0.1f, 1}, 1, {{30, 8}, {50, 20}}, false},
    {"ClippedAndScaled", 2.4f, 6.5f, 2, {0.9f, 0.5f, 0.1f, 0.8f}, 1, {{10.5f, 4}, {20, 10}}, false},
    {"ClippedByAPath", 2.4f, 12.5f, 1, {1, 1, 1, 1}, 1, {{30, 8}, {50, 20}}, true},
    {"ClippedBetweenPixels", 2.4f, 12.5f, 1, {0.9f, 0.5f, 0.1f, 1}, 1, {{30.5f, 8.25f}, {50, 20}}, false},
    {"Rotated", 30, 2, 1, {0.9f, 0.5f, 0.1f, 1}, 1, {}, false, 0.4f},
    {"UpsideDown", 10, 20, 1, {1, 1, 1, 1}, 1, {}, false, 3.14159265f},
    // A long run whose glyphs run right to left on the bitmap, in many small pieces.
    {"UpsideDownLongRun",
     20,
     40,
     0.35f,
     {0.2f, 0.6f, 0.9f, 0.9f},
     1,
     {},
     false,
     3.14159265f,
     "il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|il|"},
};

void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.name;
}

// What is already in the memory: a valid picture of every layout (premultiplied components never
// above their alpha), varied from pixel to pixel so that painting over it shows in each byte.
std::vector<std::uint8_t> background(const Format& f, int bytesPerRow)
{
    std::vector<std::uint8_t> memory(std::size_t(bytesPerRow) * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < bytesPerRow; ++x)
        {
            std::uint8_t& byte = memory[std::size_t(y) * bytesPerRow + x];
            const int px = x / f.bytesPerPixel, channel = x % f.bytesPerPixel;
            if (px >= kW)
            {
                byte = 0x5A; // row padding
                continue;
            }
            const auto level = static_cast<std::uint8_t>((px * 7 + y * 13) % 200);
            if (f.bytesPerPixel == 1)
                byte = level;
            else
                byte = static_cast<std::uint8_t>(channel == 0 ? 0 : level / 2 + channel * 10);
        }
    if (f.bytesPerPixel == 4)
    {
        const std::uint32_t alphaInfo = f.info & BitmapAlphaInfoMask;
        const bool little = (f.info & BitmapByteOrderMask) == BitmapByteOrder32Little;
        const bool first = alphaInfo == std::uint32_t(ImageAlphaInfo::PremultipliedFirst) ||
                           alphaInfo == std::uint32_t(ImageAlphaInfo::NoneSkipFirst);
        const bool skip = alphaInfo == std::uint32_t(ImageAlphaInfo::NoneSkipLast) ||
                          alphaInfo == std::uint32_t(ImageAlphaInfo::NoneSkipFirst);
        // The alpha (or skipped) byte: first in memory for "first" big-endian and "last" little-endian.
        const int alphaByte = first != little ? 0 : 3;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                std::uint8_t* p = &memory[std::size_t(y) * bytesPerRow + x * 4];
                // Skipped bytes are 255, as the layout keeps them.
                const auto a = skip ? std::uint8_t(255) : static_cast<std::uint8_t>(120 + (x + y) % 136);
                for (int c = 0; c < 4; ++c)
                    p[c] = c == alphaByte ? a : std::min<std::uint8_t>(p[c == 0 ? 3 : c], a);
            }
    }
    return memory;
}

std::vector<Glyph> glyphsOf(const Typeface& face, const std::string& text)
{
    std::vector<Glyph> glyphs;
    for (char c : text)
        glyphs.push_back(face.glyphForCodePoint(static_cast<unsigned char>(c)));
    return glyphs;
}

std::vector<std::uint8_t> drawn(const Format& f, const Placement& p, bool direct)
{
    const int bytesPerRow = kW * f.bytesPerPixel + kRowPadding;
    std::vector<std::uint8_t> memory = background(f, bytesPerRow);
    Ref<ColorSpace> space = f.noSpace ? Ref<ColorSpace>()
                            : f.grey  ? ColorSpace::deviceGray()
                                      : ColorSpace::deviceRGB();
    auto ctx = GraphicsContext::createBitmap(memory.data(), kW, kH, 8, bytesPerRow, space, f.info);
    EXPECT_TRUE(ctx) << f.name;
    if (!ctx)
        return {};
    auto font = Font::systemFontOfSize(19);
    EXPECT_TRUE(font);
    if (!font)
        return {};
    const std::vector<Glyph> glyphs = glyphsOf(*font->typeface(), p.text ? p.text : kText);
    ctx->translateCTM(kW / 2.0f, kH / 2.0f);
    ctx->rotateCTM(p.rotation);
    ctx->translateCTM(-kW / 2.0f, -kH / 2.0f);
    ctx->scaleCTM(p.scale, p.scale);
    if (!p.clip.isEmpty())
    {
        if (p.clipPath)
        {
            ctx->beginPath();
            ctx->addRect(p.clip);
            ctx->clip();
        }
        else
            ctx->clipToRect(p.clip);
    }
    ctx->setRGBFillColor(p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
    ctx->setAlpha(p.alpha);
    ctx->setFont(font->typeface());
    ctx->setFontSize(19);
    GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
    cache.setFillsMemoryDirectly(direct);
    ctx->showGlyphsAtPoint(p.x, p.y, glyphs.data(), glyphs.size());
    cache.setFillsMemoryDirectly(true);
    return memory;
}

class DirectTextFill : public testing::TestWithParam<std::tuple<Format, Placement>>
{
};

TEST_P(DirectTextFill, PaintsTheSamePixelsAsCairo)
{
    const auto& [format, placement] = GetParam();
    const std::vector<std::uint8_t> direct = drawn(format, placement, true);
    const std::vector<std::uint8_t> general = drawn(format, placement, false);
    ASSERT_EQ(direct.size(), general.size());
    const int bytesPerRow = kW * format.bytesPerPixel + kRowPadding;
    const std::vector<std::uint8_t> before = background(format, bytesPerRow);
    long changed = 0, differing = 0;
    std::size_t first = direct.size();
    for (std::size_t i = 0; i < direct.size(); ++i)
    {
        changed += general[i] != before[i];
        if (direct[i] != general[i])
        {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0) << "first differing byte at row " << first / bytesPerRow << ", byte "
                            << first % bytesPerRow << ": " << int(direct[first]) << " painted directly, "
                            << int(general[first]) << " through Cairo";
    EXPECT_GT(changed, 40) << "the text drew";
}

// The clip a restore brings back holds for text painted straight into memory as for the rest: a
// clip set inside a saved state no longer cuts the text after the restore, and a clip of nothing
// leaves everything as it was.
TEST(DirectTextFill, FollowsTheClipThroughSaveAndRestore)
{
    auto font = Font::systemFontOfSize(19);
    ASSERT_TRUE(font);
    const std::vector<Glyph> glyphs = glyphsOf(*font->typeface(), kText);
    GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
    std::vector<std::uint8_t> pictures[2];
    for (int direct = 0; direct < 2; ++direct)
    {
        std::vector<std::uint8_t>& memory = pictures[direct];
        memory.assign(std::size_t(kW) * kH, 0);
        auto ctx = GraphicsContext::createBitmap(memory.data(), kW, kH, 8, kW, ColorSpace::deviceGray(),
                                                 std::uint32_t(ImageAlphaInfo::None));
        ASSERT_TRUE(ctx);
        ctx->setGrayFillColor(1, 1);
        ctx->setFont(font->typeface());
        ctx->setFontSize(19);
        cache.setFillsMemoryDirectly(direct == 1);
        ctx->saveGState();
        ctx->clipToRect({{0, 0}, {0, float(kH)}});
        ctx->showGlyphsAtPoint(3, 12, glyphs.data(), glyphs.size());
        EXPECT_EQ(memory, std::vector<std::uint8_t>(memory.size(), 0)) << "a clip of nothing paints nothing";
        ctx->saveGState();
        ctx->clipToRect({{0, 0}, {40, float(kH)}});
        ctx->restoreGState();
        ctx->restoreGState();
        ctx->showGlyphsAtPoint(3, 12, glyphs.data(), glyphs.size());
        cache.setFillsMemoryDirectly(true);
        int right = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 40; x < kW; ++x)
                right += memory[std::size_t(y) * kW + x] != 0;
        EXPECT_GT(right, 100) << "the restored state has no clip";
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndPlacements, DirectTextFill,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(kPlacements)),
                         [](const testing::TestParamInfo<std::tuple<Format, Placement>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

} // namespace
