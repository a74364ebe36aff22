#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/PlatformImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace platform;

namespace
{

constexpr std::uint32_t kRGBA =
    static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast) | BitmapByteOrder32Big;

// The memory rows in which any byte differs from zero.
std::set<int> changedRows(const std::vector<std::uint8_t>& mem, int bytesPerRow, int rows)
{
    std::set<int> out;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < bytesPerRow; ++x)
            if (mem[static_cast<std::size_t>(y) * bytesPerRow + x] != 0)
                out.insert(y);
    return out;
}

// An image whose every pixel tells its own row and column: R = 10·row, G = 10·column, opaque.
Ref<Image> labelledImage(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(10 * y + 10), p[1] = static_cast<std::uint8_t>(10 * x + 10),
            p[2] = 200, p[3] = 255;
        }
    return Image::create(w, h, 8, 32, w * 4, ColorSpace::deviceRGB(), kRGBA, px.data(), px.size());
}

struct RowCase
{
    float translateY;
    float rectY;
    float rectH;
    std::set<int> rows; // memory rows of an 8-row bitmap
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << "translated by " << c.translateY << ", rect at y " << c.rectY << " of height " << c.rectH
        << ", rows";
    for (int row : c.rows)
        *os << ' ' << row;
}

class TranslateThenFill : public ::testing::TestWithParam<RowCase>
{
};

// User space is y-up from the bottom-left; memory row 0 is the top row.
TEST_P(TranslateThenFill, LandsOnThePhoneRows)
{
    const RowCase& c = GetParam();
    std::vector<std::uint8_t> mem(8 * 4 * 8, 0);
    auto ctx = GraphicsContext::createBitmap(mem.data(), 8, 8, 8, 32, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->translateCTM(0, c.translateY);
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, c.rectY, 8, c.rectH));
    EXPECT_EQ(changedRows(mem, 32, 8), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Rows, TranslateThenFill,
                         ::testing::Values(RowCase{0, 0, 1, {7}}, RowCase{0, 0, 2, {6, 7}},
                                           RowCase{0, 7, 1, {0}}, RowCase{5, 0, 1, {2}},
                                           RowCase{8, -1, 1, {0}}, RowCase{3, 1, 2, {2, 3}}));

// Texture loading: clear, translate by (0, texture height − image height), draw the image at (0, 0)
// in its own size: the image fills the first rows of the buffer, its top row first, upright.
TEST(GraphicsContext, TranslatedImageFillsTheTopRowsUpright)
{
    const int W = 8, H = 8, iw = 3, ih = 2;
    std::vector<std::uint8_t> mem(W * H * 4, 0x55);
    auto ctx = GraphicsContext::createBitmap(mem.data(), W, H, 8, W * 4, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->clearRect(Rect(0, 0, W, H));
    ctx->translateCTM(0, H - ih);
    auto img = labelledImage(iw, ih);
    ctx->drawImage(Rect(0, 0, iw, ih), *img);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const std::uint8_t* p = &mem[(y * W + x) * 4];
            if (y < ih && x < iw)
            {
                EXPECT_EQ(p[0], 10 * y + 10) << x << "," << y;
                EXPECT_EQ(p[1], 10 * x + 10) << x << "," << y;
                EXPECT_EQ(p[2], 200);
                EXPECT_EQ(p[3], 255);
            }
            else
                EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
        }
}

// Scaled draws sample smoothly between the image's pixels and keep its corners; "none" keeps
// hard edges.
TEST(GraphicsContext, ScaledImageDrawing)
{
    auto img = labelledImage(2, 1); // G = 10 at column 0, 20 at column 1
    auto ctx = GraphicsContext::createBitmap(nullptr, 8, 1, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->drawImage(Rect(0, 0, 8, 1), *img);
    auto px = ctx->rgba8();
    EXPECT_EQ(px[0 * 4 + 1], 10);
    EXPECT_EQ(px[7 * 4 + 1], 20);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(px[x * 4 + 1], px[(x - 1) * 4 + 1]);
    EXPECT_GT(px[4 * 4 + 1], 10);
    EXPECT_LT(px[3 * 4 + 1], 20);
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->drawImage(Rect(0, 0, 8, 1), *img);
    px = ctx->rgba8();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(px[x * 4 + 1], x < 4 ? 10 : 20) << x;
}

// Read-back: translating by (0, height) and scaling by (1, −1) before drawing turns rows over.
TEST(GraphicsContext, FlippedDrawReversesRows)
{
    const int W = 3, H = 4;
    auto img = labelledImage(W, H);
    auto ctx = GraphicsContext::createBitmap(nullptr, W, H, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->translateCTM(0, H);
    ctx->scaleCTM(1, -1);
    ctx->drawImage(Rect(0, 0, W, H), *img);
    const std::uint8_t* mem = ctx->data();
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(mem[y * W * 4], 10 * (H - 1 - y) + 10) << y;
}

// Text textures: a grey context flipped to top-left coordinates puts y = 0 on memory row 0.
TEST(GraphicsContext, GreyContextFlippedForTopLeftDrawing)
{
    const int W = 8, H = 4;
    std::vector<std::uint8_t> mem(W * H, 0);
    auto ctx = GraphicsContext::createBitmap(mem.data(), W, H, 8, W, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    ctx->setGrayFillColor(1, 1);
    ctx->translateCTM(0, H);
    ctx->scaleCTM(1, -1);
    ctx->fillRect(Rect(0, 0, W, 1));
    ctx->setGrayFillColor(0.5f, 1);
    ctx->fillRect(Rect(2, 3, 1, 1));
    EXPECT_EQ(changedRows(mem, W, H), (std::set<int>{0, 3}));
    EXPECT_EQ(mem[0], 255);
    EXPECT_NEAR(mem[3 * W + 2], 128, 1);
    EXPECT_EQ(mem[3 * W + 1], 0);
}

TEST(GraphicsContext, BitmapShapesStoreTheirBytes)
{
    // RGB without alpha: the skipped byte is 255.
    std::vector<std::uint8_t> rgb(2 * 2 * 4, 0);
    auto c1 = GraphicsContext::createBitmap(rgb.data(), 2, 2, 8, 8, ColorSpace::deviceRGB(),
                                            static_cast<std::uint32_t>(ImageAlphaInfo::NoneSkipLast) |
                                                BitmapByteOrder32Big);
    ASSERT_TRUE(c1);
    c1->setRGBFillColor(0, 1, 0, 1);
    c1->fillRect(Rect(0, 0, 1, 1)); // bottom-left pixel: memory row 1, column 0
    EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin() + 8, rgb.begin() + 12)),
              (std::vector<std::uint8_t>{0, 255, 0, 255}));
    // Alpha-only: coverage × alpha.
    std::vector<std::uint8_t> a8(4 * 2, 0);
    auto c2 = GraphicsContext::createBitmap(a8.data(), 3, 2, 8, 4, nullptr,
                                            static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(c2);
    c2->setGrayFillColor(1, 0.5f);
    c2->fillRect(Rect(0, 1, 3, 1)); // top row
    EXPECT_NEAR(a8[0], 128, 1);
    EXPECT_NEAR(a8[2], 128, 1);
    EXPECT_EQ(a8[3], 0); // padding byte of the row is left alone
    EXPECT_EQ(a8[4], 0);
    // Premultiplied RGBA: half-transparent red over nothing is (128, 0, 0, 128).
    std::vector<std::uint8_t> pm(4, 0);
    auto c3 = GraphicsContext::createBitmap(pm.data(), 1, 1, 8, 4, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(c3);
    c3->setRGBFillColor(1, 0, 0, 0.5f);
    c3->fillRect(Rect(0, 0, 1, 1));
    EXPECT_NEAR(pm[0], 128, 1);
    EXPECT_EQ(pm[1], 0);
    EXPECT_NEAR(pm[3], 128, 1);
    // Unsupported shapes are refused.
    EXPECT_FALSE(
        GraphicsContext::createBitmap(nullptr, 2, 2, 8, 0, ColorSpace::deviceGray(),
                                      static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast)));
    EXPECT_FALSE(GraphicsContext::createBitmap(nullptr, 2, 2, 16, 0, ColorSpace::deviceRGB(), kRGBA));
    EXPECT_FALSE(GraphicsContext::createBitmap(nullptr, 2, 2, 8, 4, ColorSpace::deviceRGB(), kRGBA));
    EXPECT_FALSE(GraphicsContext::createBitmap(nullptr, 0, 2, 8, 0, ColorSpace::deviceRGB(), kRGBA));
    auto limits = imageLimits();
    EXPECT_FALSE(
        GraphicsContext::createBitmap(nullptr, limits.maxWidth + 1, 1, 8, 0, ColorSpace::deviceRGB(), kRGBA));
}

// Bytes the caller writes between calls are what the next call draws over.
TEST(GraphicsContext, DrawsOverWhatTheCallerWrote)
{
    std::vector<std::uint8_t> mem(4, 0);
    auto ctx = GraphicsContext::createBitmap(mem.data(), 1, 1, 8, 4, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    mem = {0, 0, 255, 255}; // opaque blue
    ctx->setRGBFillColor(1, 0, 0, 0.5f);
    ctx->fillRect(Rect(0, 0, 1, 1));
    EXPECT_NEAR(mem[0], 128, 1);
    EXPECT_EQ(mem[1], 0);
    EXPECT_NEAR(mem[2], 127, 1);
    EXPECT_EQ(mem[3], 255);
}

TEST(GraphicsContext, ClipSaveAndRestore)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 4, 4, 8, 0, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    ctx->saveGState();
    ctx->clipToRect(Rect(0, 0, 2, 2)); // bottom-left quarter
    ctx->setGrayFillColor(1, 1);
    ctx->fillRect(Rect(0, 0, 4, 4));
    ctx->restoreGState();
    const std::uint8_t* m = ctx->data();
    EXPECT_EQ(m[0], 0);           // top-left
    EXPECT_EQ(m[2 * 4 + 0], 255); // row 2, column 0
    EXPECT_EQ(m[3 * 4 + 1], 255);
    EXPECT_EQ(m[3 * 4 + 2], 0);
    // Restored: the fill colour is black again and the clip is gone.
    ctx->fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(m[2 * 4], 0);
    ctx->setGrayFillColor(1, 1);
    ctx->fillRect(Rect(3, 3, 1, 1));
    EXPECT_EQ(m[3], 255);
}

// Positive angles turn from x towards y, so with y up the x axis turns to point up.
TEST(GraphicsContext, RotationTurnsCounterClockwiseInUserSpace)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 8, 8, 8, 0, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    ctx->translateCTM(4, 4);
    ctx->rotateCTM(static_cast<float>(M_PI / 2));
    ctx->setGrayFillColor(1, 1);
    ctx->fillRect(Rect(0, 0, 2, 1)); // becomes x ∈ [3, 4], y ∈ [4, 6] → memory rows 2, 3
    const std::uint8_t* m = ctx->data();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(m[y * 8 + x] > 127, x == 3 && (y == 2 || y == 3)) << x << "," << y;
    AffineTransform t = ctx->getCTM();
    EXPECT_NEAR(t.tx, 4, 1e-5);
    EXPECT_NEAR(t.ty, 4, 1e-5);
    EXPECT_NEAR(t.b, 1, 1e-5); // x axis → up
}

TEST(GraphicsContext, PathsFillAndStroke)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 40, 40, 8, 0, nullptr,
                                             static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(ctx);
    ctx->setGrayFillColor(0, 1);
    ctx->beginPath();
    ctx->addArc(20, 20, 10, 0, static_cast<float>(2 * M_PI), 0);
    ctx->closePath();
    EXPECT_FALSE(ctx->isPathEmpty());
    ctx->fillPath();
    EXPECT_TRUE(ctx->isPathEmpty());
    double area = 0;
    for (int i = 0; i < 40 * 40; ++i)
        area += ctx->data()[i] / 255.0;
    EXPECT_NEAR(area, M_PI * 100, 3.0);

    // A rounded rectangle built with tangent arcs: corners cut, edge middles filled.
    auto c2 = GraphicsContext::createBitmap(nullptr, 40, 40, 8, 0, nullptr,
                                            static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(c2);
    c2->moveToPoint(20, 0);
    c2->addArcToPoint(40, 0, 40, 40, 10);
    c2->addArcToPoint(40, 40, 0, 40, 10);
    c2->addArcToPoint(0, 40, 0, 0, 10);
    c2->addArcToPoint(0, 0, 40, 0, 10);
    c2->closePath();
    c2->fillPath();
    const std::uint8_t* m = c2->data();
    EXPECT_EQ(m[0], 0);             // corner
    EXPECT_EQ(m[39 * 40 + 39], 0);  // corner
    EXPECT_EQ(m[0 * 40 + 20], 255); // top edge middle
    EXPECT_EQ(m[20 * 40 + 0], 255); // left edge middle
    EXPECT_EQ(m[20 * 40 + 20], 255);

    // Stroking a line of width 2 along y = 5 covers the two rows around it.
    auto c3 = GraphicsContext::createBitmap(nullptr, 10, 10, 8, 0, nullptr,
                                            static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(c3);
    c3->setLineWidth(2);
    c3->moveToPoint(0, 5);
    c3->addLineToPoint(10, 5);
    c3->strokePath();
    EXPECT_EQ(c3->data()[4 * 10 + 5], 255); // user rows 5..6 = memory row 4
    EXPECT_EQ(c3->data()[5 * 10 + 5], 255); // user rows 4..5 = memory row 5
    EXPECT_EQ(c3->data()[3 * 10 + 5], 0);
}

// Path points are fixed when added: a save/restore or a fill of a rectangle between building and
// filling does not move or drop them.
TEST(GraphicsContext, PathSurvivesStateChangesAndOtherDrawing)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 8, 8, 8, 0, nullptr,
                                             static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(ctx);
    ctx->saveGState();
    ctx->translateCTM(4, 0);
    ctx->addRect(Rect(0, 0, 2, 2)); // device x 4..6, bottom rows
    ctx->restoreGState();
    ctx->fillRect(Rect(0, 7, 1, 1)); // top-left pixel, drawn while the path waits
    EXPECT_FALSE(ctx->isPathEmpty());
    ctx->fillPath();
    const std::uint8_t* m = ctx->data();
    EXPECT_EQ(m[0], 255);
    EXPECT_EQ(m[7 * 8 + 4], 255);
    EXPECT_EQ(m[6 * 8 + 5], 255);
    EXPECT_EQ(m[7 * 8 + 0], 0);
    EXPECT_EQ(m[7 * 8 + 6], 0);
}

// Porter-Duff modes act under the shape only: outside it the destination stays.
TEST(GraphicsContext, BlendModesActUnderTheShapeOnly)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 4, 1, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->setRGBFillColor(0, 0, 1, 1);
    ctx->fillRect(Rect(0, 0, 4, 1));
    ctx->setBlendMode(BlendMode::SourceIn);
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, 0, 2, 1));
    auto px = ctx->rgba8();
    EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 4)),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<std::uint8_t>(px.begin() + 12, px.end())),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    ctx->setBlendMode(BlendMode::Copy);
    ctx->setRGBFillColor(0, 1, 0, 0.5f);
    ctx->fillRect(Rect(3, 0, 1, 1));
    px = ctx->rgba8();
    EXPECT_NEAR(px[12 + 1], 128, 1);
    EXPECT_NEAR(px[12 + 3], 128, 1);
    EXPECT_EQ(px[8 + 2], 255); // the neighbour kept its blue
}

// Shadows: offset in the y-up base space, drawn under the shape, part of the saved state.
TEST(GraphicsContext, ShadowsUnderShapes)
{
    const int H = 20;
    auto ctx = GraphicsContext::createBitmap(nullptr, 20, H, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->saveGState();
    ctx->setShadowWithColor(Size{5, -5}, 0, Color::blueColor().get()); // right and down
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(2, 10, 4, 4)); // memory rows 6..9, columns 2..5
    ctx->restoreGState();
    auto px = ctx->rgba8();
    auto at = [&](int x, int y)
    { return std::vector<std::uint8_t>(px.begin() + (y * 20 + x) * 4, px.begin() + (y * 20 + x) * 4 + 4); };
    EXPECT_EQ(at(3, 7), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(5, 9), (std::vector<std::uint8_t>{255, 0, 0, 255}));  // shape over its own shadow
    EXPECT_EQ(at(8, 12), (std::vector<std::uint8_t>{0, 0, 255, 255})); // shadow
    EXPECT_EQ(at(10, 14), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(at(8, 7)[3], 0);
    EXPECT_EQ(at(11, 12)[3], 0);
    // Restored: no shadow any more.
    ctx->setRGBFillColor(0, 1, 0, 1);
    ctx->fillRect(Rect(14, 0, 2, 2));
    px = ctx->rgba8();
    EXPECT_EQ(at(14, 19)[1], 255);
    EXPECT_EQ(at(18, 19)[3], 0);
    EXPECT_EQ(at(14, 17)[3], 0);

    // A blurred shadow has soft edges and the same total weight around its centre.
    auto c2 = GraphicsContext::createBitmap(nullptr, 40, 40, 8, 0, nullptr,
                                            static_cast<std::uint32_t>(ImageAlphaInfo::Only));
    ASSERT_TRUE(c2);
    c2->setShadowWithColor(Size{0, 0}, 6, Color::blackColor().get());
    c2->fillRect(Rect(15, 15, 10, 10));
    int soft = 0;
    for (int x = 0; x < 40; ++x)
    {
        std::uint8_t a = c2->data()[20 * 40 + x];
        soft += a > 0 && a < 255;
    }
    EXPECT_GT(soft, 4);
    EXPECT_EQ(c2->data()[20 * 40 + 20], 255);
    EXPECT_EQ(c2->data()[0], 0);
}

// A rounded path as the clip of a gradient: painted inside it only; the clip takes the path.
TEST(GraphicsContext, PathClipLimitsAGradient)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 30, 30, 8, 0, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    ctx->moveToPoint(15, 5);
    ctx->addArcToPoint(25, 5, 25, 25, 5);
    ctx->addArcToPoint(25, 25, 5, 25, 5);
    ctx->addArcToPoint(5, 25, 5, 5, 5);
    ctx->addArcToPoint(5, 5, 25, 5, 5);
    ctx->closePath();
    ctx->clip();
    EXPECT_TRUE(ctx->isPathEmpty());
    Rect box = ctx->clipBoundingBox();
    EXPECT_NEAR(box.minX(), 5, 0.01);
    EXPECT_NEAR(box.maxY(), 25, 0.01);
    float comps[] = {1, 1, 1, 1};
    auto g = Gradient::createWithColorComponents(ColorSpace::deviceGray(), comps, nullptr, 2);
    ctx->drawLinearGradient(*g, Point{0, 0}, Point{30, 0},
                            GradientDrawsBeforeStartLocation | GradientDrawsAfterEndLocation);
    const std::uint8_t* m = ctx->data();
    EXPECT_EQ(m[15 * 30 + 15], 255);
    EXPECT_EQ(m[15 * 30 + 2], 0);   // left of the clip
    EXPECT_EQ(m[5 * 30 + 5], 0);    // the rounded-off corner
    EXPECT_EQ(m[5 * 30 + 15], 255); // top edge middle (memory row 5 = user y 24..25)
}

TEST(GraphicsContext, ContextImageKeepsLayoutAndPixels)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 3, 2, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(ctx);
    ctx->setRGBFillColor(0, 0, 1, 1);
    ctx->fillRect(Rect(0, 1, 3, 1)); // top row
    auto img = ctx->createImage();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 3u);
    EXPECT_EQ(img->height(), 2u);
    EXPECT_EQ(img->alphaInfo(), ImageAlphaInfo::PremultipliedLast);
    EXPECT_EQ(img->bitsPerPixel(), 32u);
    auto px = img->rgba8(false);
    EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 4)),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(px[3 * 4 + 3], 0);
    // Drawing later does not change the image already made.
    ctx->clearRect(Rect(0, 0, 3, 2));
    EXPECT_EQ(img->rgba8(false)[3], 255);
}

// View drawing: image contexts are y-down in points, and images drawn into them are upright.
TEST(ImageContext, ImagesDrawUprightAndStretchByCaps)
{
    auto src = PlatformImage::imageWithCGImage(labelledImage(3, 2));
    ASSERT_TRUE(src);
    beginImageContext(Size{7, 2});
    ASSERT_TRUE(currentContext());
    src->stretchableImageWithLeftCapWidth(1, 0)->drawInRect(Rect(0, 0, 7, 2));
    auto out = imageFromCurrentImageContext();
    endImageContext();
    EXPECT_EQ(currentContext(), nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (Size{7, 2}));
    auto px = out->CGImage()->rgba8(false);
    auto at = [&](int x, int y) { return &px[(y * 7 + x) * 4]; };
    for (int y = 0; y < 2; ++y)
    {
        EXPECT_EQ(at(0, y)[0], 10 * y + 10) << y; // image row y on memory row y: upright
        EXPECT_EQ(at(0, y)[1], 10);               // left cap: column 0
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(at(x, y)[1], 20) << x; // stretched middle column
        EXPECT_EQ(at(6, y)[1], 30);          // right cap: column 2
    }
    // At scale 2 the bitmap is twice the size in pixels; the image keeps the scale.
    beginImageContext(Size{2, 3}, false, 2);
    auto scaled = imageFromCurrentImageContext();
    endImageContext();
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->CGImage()->width(), 4u);
    EXPECT_EQ(scaled->CGImage()->height(), 6u);
    EXPECT_EQ(scaled->size(), (Size{2, 3}));
    // Without an image context there is no image.
    EXPECT_FALSE(imageFromCurrentImageContext());
}

// Orientations: "down" is turned half a circle, "up mirrored" flipped left to right, and the
// sideways ones swap the sides in points.
TEST(ImageContext, OrientationsTurnTheDrawnPicture)
{
    auto cg = labelledImage(3, 2);
    auto drawn = [&](ImageOrientation o)
    {
        auto img = PlatformImage::imageWithCGImage(cg, 1, o);
        Size s = img->size();
        beginImageContext(s);
        img->drawInRect(Rect(PointZero, s));
        auto out = imageFromCurrentImageContext();
        endImageContext();
        return out;
    };
    auto down = drawn(ImageOrientation::Down);
    ASSERT_TRUE(down);
    auto px = down->CGImage()->rgba8(false);
    EXPECT_EQ(px[0], 20); // top-left shows the last row …
    EXPECT_EQ(px[1], 30); // … and the last column
    auto mirrored = drawn(ImageOrientation::UpMirrored);
    px = mirrored->CGImage()->rgba8(false);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 30);
    auto left = drawn(ImageOrientation::Left);
    EXPECT_EQ(left->size(), (Size{2, 3}));
    px = left->CGImage()->rgba8(false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[i * 4 + 3], 255) << i; // covers the whole turned picture
}

TEST(ImageContext, MirrorAndTurnDrawAPictureUprightInAViewContext)
{
    // In a y-down image context a plain user-space image draw lands upside down; scaling by
    // (−1, 1) and turning by π before drawing into (0, −h, w, h) undoes that: upright, unmirrored.
    auto src = labelledImage(4, 4);
    beginImageContext(Size{4, 4});
    GraphicsContext* ctx = currentContext();
    ASSERT_TRUE(ctx);
    ctx->scaleCTM(-1, 1);
    ctx->rotateCTM(static_cast<float>(M_PI));
    ctx->drawImage(Rect(0, -4, 4, 4), *src);
    auto out = imageFromCurrentImageContext();
    endImageContext();
    ASSERT_TRUE(out);
    auto px = out->CGImage()->rgba8(false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(px[(y * 4 + x) * 4 + 0], 10 * y + 10) << x << "," << y;
            EXPECT_EQ(px[(y * 4 + x) * 4 + 1], 10 * x + 10) << x << "," << y;
            EXPECT_EQ(px[(y * 4 + x) * 4 + 3], 255);
        }
}

TEST(GraphicsContext, LinearGradientAndPatternFills)
{
    auto ctx = GraphicsContext::createBitmap(nullptr, 11, 1, 8, 0, ColorSpace::deviceGray(),
                                             static_cast<std::uint32_t>(ImageAlphaInfo::None));
    ASSERT_TRUE(ctx);
    float comps[] = {0, 1, 1, 1};
    auto g = Gradient::createWithColorComponents(ColorSpace::deviceGray(), comps, nullptr, 2);
    ASSERT_TRUE(g);
    ctx->drawLinearGradient(*g, Point{0, 0}, Point{11, 0}, 0);
    const std::uint8_t* m = ctx->data();
    EXPECT_LT(m[0], 20);
    EXPECT_GT(m[10], 235);
    for (int x = 1; x < 11; ++x)
        EXPECT_GE(m[x], m[x - 1]);

    // A pattern colour tiles its image, fixed to the bitmap.
    auto tile = PlatformImage::imageWithCGImage(labelledImage(2, 1));
    auto c2 = GraphicsContext::createBitmap(nullptr, 5, 1, 8, 0, ColorSpace::deviceRGB(), kRGBA);
    ASSERT_TRUE(c2);
    c2->setFillColorWithColor(*Color::colorWithPatternImage(tile));
    c2->fillRect(Rect(0, 0, 5, 1));
    auto px = c2->rgba8();
    EXPECT_EQ(px[0 * 4 + 1], 10);
    EXPECT_EQ(px[1 * 4 + 1], 20);
    EXPECT_EQ(px[2 * 4 + 1], 10);
    EXPECT_EQ(px[4 * 4 + 1], 10);
}

TEST(Color, EqualityIncludesTheColourSpace)
{
    EXPECT_TRUE(Color::blackColor()->isEqual(*Color::colorWithWhite(0, 1)));
    EXPECT_FALSE(Color::blackColor()->isEqual(*Color::colorWithRed(0, 0, 0, 1)));
    EXPECT_TRUE(Color::redColor()->isEqual(*Color::colorWithRed(1, 0, 0, 1)));
    EXPECT_FALSE(Color::clearColor()->isEqual(*Color::blackColor()));
    EXPECT_EQ(Color::clearColor()->alpha(), 0);
    EXPECT_FLOAT_EQ(Color::darkGrayColor()->red(), 1.0f / 3.0f);
    auto half = Color::whiteColor()->colorWithAlphaComponent(0.5f);
    EXPECT_EQ(half->alpha(), 0.5f);
    EXPECT_EQ(half->model(), ColorSpace::Model::Monochrome);
}

} // namespace
