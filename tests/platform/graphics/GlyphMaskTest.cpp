// Text is filled from cached glyph coverage: the pictures match filling the glyphs' outlines in
// place, the same text drawn again rasterises nothing, and the paint, alpha and clip still apply.

#include "platform/graphics/Font.h"
#include "platform/graphics/GlyphMaskCache.h"
#include "platform/graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Draws text into small in-memory bitmaps and judges the result by the bytes left there. The
// outline tests draw one string twice, through showGlyphsAtPoint and as a hand-built path of the
// same glyphs, then measure how far the two pictures differ. The cache tests clear or read the
// calling thread's glyph cache around a draw, and the clip test counts inked pixels on each side
// of an edge. A canvas must have its transform, colour, font and size set before its text is
// drawn.
constexpr int kW = 160, kH = 48;

struct Canvas
{
    // Must stay ahead of ctx: members initialise in declaration order, and the context is given
    // this buffer's address. It also outlives the context, since destruction runs in reverse.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(std::size_t(kW) * kH * 4, 0);
    Ref<GraphicsContext> ctx =
        GraphicsContext::createBitmap(memory.data(), kW, kH, 8, kW * 4, ColorSpace::deviceRGB(),
                                      static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast));
};

std::vector<Glyph> glyphsOf(const Typeface& face, const std::string& text)
{
    std::vector<Glyph> glyphs;
    // One glyph per byte, so the text has to be ASCII. The cast keeps a byte above 127 from
    // turning negative where char is signed.
    for (char c : text)
        glyphs.push_back(face.glyphForCodePoint(static_cast<unsigned char>(c)));
    return glyphs;
}

// The same glyphs as one path of their outlines, filled in place: what text drawing did before it
// kept glyph coverage.
void fillOutlines(GraphicsContext& ctx, const Typeface& face, float size, const std::vector<Glyph>& glyphs,
                  float x, float y)
{
    // Font units to points: at size 18 with 1000 units per em the scale is 0.018, so an advance of
    // 500 moves the pen 9 points.
    const float scale = size / float(face.unitsPerEm());
    std::vector<int> advances(glyphs.size());
    face.getGlyphAdvances(glyphs.data(), glyphs.size(), advances.data());
    float pen = x;
    ctx.beginPath();
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        // A glyph without an outline adds nothing to the path, but the pen still moves past it
        // below.
        if (auto outline = face.glyphOutline(glyphs[i]))
        {
            std::size_t k = 0;
            auto at = [&](std::size_t j) {
                return Point{outline->points[j].x * scale + pen, outline->points[j].y * scale + y};
            };
            // k has to advance by exactly the points each op uses, three for a cubic and none for
            // a close, or every later point of the glyph is misread.
            for (auto op : outline->ops)
            {
                switch (op)
                {
                case GlyphOutline::Op::Move:
                    ctx.moveToPoint(at(k).x, at(k).y);
                    ++k;
                    break;
                case GlyphOutline::Op::Line:
                    ctx.addLineToPoint(at(k).x, at(k).y);
                    ++k;
                    break;
                case GlyphOutline::Op::Cubic:
                    ctx.addCurveToPoint(at(k).x, at(k).y, at(k + 1).x, at(k + 1).y, at(k + 2).x, at(k + 2).y);
                    k += 3;
                    break;
                case GlyphOutline::Op::Close:
                    ctx.closePath();
                    break;
                }
            }
        }
        pen += float(advances[i]) * scale;
    }
    // One fill for the whole run, so a half-transparent paint is not blended glyph by glyph.
    ctx.fillPath();
}

struct Difference
{
    int largest = 0;
    double mean = 0; // over the pixels either picture inks
};

Difference compare(const Canvas& a, const Canvas& b)
{
    Difference d;
    long sum = 0, inked = 0;
    for (std::size_t i = 0; i < a.memory.size(); i += 4)
    {
        // Pixels blank in both pictures are left out, as the large empty background would pull the
        // mean towards zero.
        if (a.memory[i + 3] == 0 && b.memory[i + 3] == 0)
            continue;
        ++inked;
        for (int c = 0; c < 4; ++c)
        {
            int diff = std::abs(int(a.memory[i + c]) - int(b.memory[i + c]));
            d.largest = std::max(d.largest, diff);
            sum += diff;
        }
    }
    // The mean is per channel: one inked pixel that is off by 8 in a single channel gives 8 / 4 =
    // 2. Two blank pictures give 0, not a division by zero.
    d.mean = inked ? double(sum) / double(inked * 4) : 0;
    return d;
}

struct DrawCase
{
    const char* name;
    float x, y;  // the text's origin, in points (fractions land between pixels)
    float scale; // of the context's transform
    float alpha;
};

class GlyphMasks : public testing::TestWithParam<DrawCase>
{
};

TEST_P(GlyphMasks, TextMatchesItsOutlinesFilledInPlace)
{
    const DrawCase& c = GetParam();
    auto font = Font::systemFontOfSize(18);
    ASSERT_TRUE(font);
    const Typeface& face = *font->typeface();
    const std::vector<Glyph> glyphs = glyphsOf(face, "Reef 42, gold!");
    Canvas text, outlines;
    for (Canvas* canvas : {&text, &outlines})
    {
        canvas->ctx->scaleCTM(c.scale, c.scale);
        canvas->ctx->setRGBFillColor(0.9f, 0.5f, 0.1f, 1);
        canvas->ctx->setAlpha(c.alpha);
    }
    text.ctx->setFont(font->typeface());
    text.ctx->setFontSize(18);
    text.ctx->showGlyphsAtPoint(c.x, c.y, glyphs.data(), glyphs.size());
    fillOutlines(*outlines.ctx, face, 18, glyphs, c.x, c.y);

    const Difference d = compare(text, outlines);
    EXPECT_LE(d.largest, 20) << "an edge moved by more than the origin's rounding";
    EXPECT_LT(d.mean, 2.0);
    long ink = 0;
    // Two blank canvases would compare as equal, so the alpha is summed too. The threshold equals
    // 100 opaque pixels, or about 200 at half alpha.
    for (std::size_t i = 3; i < text.memory.size(); i += 4)
        ink += text.memory[i];
    EXPECT_GT(ink, 255 * 100) << "the text drew";
}

INSTANTIATE_TEST_SUITE_P(Placements, GlyphMasks,
                         testing::Values(DrawCase{"WholePixels", 4, 12, 1, 1},
                                         DrawCase{"BetweenPixels", 4.3f, 12.7f, 1, 1},
                                         DrawCase{"Scaled", 2.15f, 5.4f, 1.75f, 1},
                                         DrawCase{"HalfTransparent", 3.6f, 11.2f, 1, 0.5f}),
                         [](const testing::TestParamInfo<DrawCase>& i) { return std::string(i.param.name); });

TEST(GlyphMaskCache, TheSameTextDrawnAgainRasterisesNothing)
{
    auto font = Font::systemFontOfSize(15);
    ASSERT_TRUE(font);
    const std::vector<Glyph> glyphs = glyphsOf(*font->typeface(), "Dive again");
    GlyphMaskCache& cache = GlyphMaskCache::forThisThread();
    cache.clear(); // the thread's cache may hold these glyphs from an earlier test
    Canvas first, second;
    for (Canvas* canvas : {&first, &second})
    {
        // Read anew for each canvas, so the second pass counts only its own work and not the
        // first's.
        const std::uint64_t before = cache.rasterised();
        canvas->ctx->setRGBFillColor(1, 1, 1, 1);
        canvas->ctx->setFont(font->typeface());
        canvas->ctx->setFontSize(15);
        canvas->ctx->showGlyphsAtPoint(5.5f, 20, glyphs.data(), glyphs.size());
        if (canvas == &second)
            EXPECT_EQ(cache.rasterised(), before);
        else
            EXPECT_GT(cache.rasterised(), before);
    }
    EXPECT_EQ(first.memory, second.memory);
}

TEST(GlyphMaskCache, AClipKeepsTextInsideIt)
{
    auto font = Font::systemFontOfSize(24);
    ASSERT_TRUE(font);
    const std::vector<Glyph> glyphs = glyphsOf(*font->typeface(), "WWWWWW");
    Canvas canvas;
    canvas.ctx->clipToRect({{0, 0}, {40, float(kH)}});
    canvas.ctx->setRGBFillColor(1, 1, 1, 1);
    canvas.ctx->setFont(font->typeface());
    canvas.ctx->setFontSize(24);
    canvas.ctx->showGlyphsAtPoint(2, 10, glyphs.data(), glyphs.size());
    int inside = 0, outside = 0;
    // The context is unscaled, so the clip's edge at 40 points falls exactly between columns 39
    // and 40 and no column is partly covered.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            (x < 40 ? inside : outside) += canvas.memory[(std::size_t(y) * kW + x) * 4 + 3] != 0;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
