// The page engine's premultiplied ARGB picture as the platform's straight RGBA frame: opaque pixels
// keep their colour, the others are divided by their alpha, rows of any length and stride.

#include "platform/web/PagePicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// A native-endian premultiplied ARGB word, as the engine paints it.
constexpr std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    // Nothing is masked, so each part must be at most 255 or it would spill into its neighbour.
    // For example argb(255, 10, 20, 30) is 0xff0a141e.
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Rows of words laid out with the given stride in bytes; the bytes past each row are filled with a
// translucent word, which must never reach the frame.
std::vector<unsigned char> surface(const std::vector<std::vector<std::uint32_t>>& rows, int stride)
{
    // The stride must be at least four bytes per pixel of the longest row, or the copies below
    // would run into the next row or past the end.
    std::vector<unsigned char> bytes(rows.size() * std::size_t(stride));
    const std::uint32_t padding = argb(0x10, 0x01, 0x02, 0x03);
    for (std::size_t y = 0; y < rows.size(); ++y)
    {
        // The whole row is padded first and the pixels are then written over it, so padding stays
        // only past the row's end. Words are copied with memcpy because the buffer is plain bytes.
        for (int x = 0; x * 4 + 4 <= stride; ++x)
            std::memcpy(bytes.data() + y * stride + x * 4, &padding, 4);
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            std::memcpy(bytes.data() + y * stride + x * 4, &rows[y][x], 4);
    }
    return bytes;
}

// Runs each case through the conversion and compares whole pixels. Divided colours are cut down,
// not rounded: 64 at alpha 128 gives 64 * 255 / 128 = 127.5, expected as 0x7f, while 25 at alpha
// 51 gives exactly 125, or 0x7d. At alpha 16 a colour of 255 would come to 4064 and is held at
// 0xff.
TEST(PagePicture, PixelsBecomeStraightRGBAWhateverTheRowsLengthAndStride)
{
    const std::uint32_t red = argb(255, 255, 0, 0), blue = argb(255, 0, 0, 255), grey = argb(255, 10, 20, 30);
    struct Case
    {
        std::string what;
        // Rows of one case must be equally long, since the width is taken from the first.
        std::vector<std::vector<std::uint32_t>> rows;
        int extraStride;                     // bytes past each row
        std::vector<std::uint32_t> expected; // 0xRRGGBBAA, row after row
    };
    const Case cases[] = {
        {"one opaque pixel", {{grey}}, 0, {0x0a141eff}},
        {"opaque rows of four",
         {{red, blue, grey, red}, {blue, blue, red, grey}},
         0,
         {0xff0000ff, 0x0000ffff, 0x0a141eff, 0xff0000ff, 0x0000ffff, 0x0000ffff, 0xff0000ff, 0x0a141eff}},
        {"opaque rows longer than four and not a multiple of it",
         {{red, blue, grey, red, blue, grey, blue}},
         0,
         {0xff0000ff, 0x0000ffff, 0x0a141eff, 0xff0000ff, 0x0000ffff, 0x0a141eff, 0x0000ffff}},
        {"a stride longer than the row",
         {{red, grey, blue}, {grey, red, red}},
         12,
         {0xff0000ff, 0x0a141eff, 0x0000ffff, 0x0a141eff, 0xff0000ff, 0xff0000ff}},
        {"a transparent pixel", {{argb(0, 0, 0, 0)}}, 0, {0x00000000}},
        {"half-covered colours are divided by their alpha",
         {{argb(128, 64, 128, 0), argb(51, 51, 0, 25)}},
         0,
         {0x7fff0080, 0xff007d33}},
        {"colours past their alpha are clamped", {{argb(16, 255, 8, 0)}}, 0, {0xff7f0010}},
        {"a translucent pixel among opaque ones, in the four-wide part and in the tail",
         {{red, argb(128, 64, 0, 0), blue, grey, red, argb(64, 0, 64, 0)}},
         4,
         {0xff0000ff, 0x7f000080, 0x0000ffff, 0x0a141eff, 0xff0000ff, 0x00ff0040}},
        {"only the translucent row is divided",
         {{red, red, red, red, red}, {grey, argb(128, 0, 0, 128), grey, grey, grey}},
         0,
         {0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff, 0x0a141eff, 0x0000ff80, 0x0a141eff,
          0x0a141eff, 0x0a141eff}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int width = int(c.rows.front().size()), height = int(c.rows.size());
        // With three pixels and 12 extra bytes the stride is 24, so half of each row is padding.
        const int stride = width * 4 + c.extraStride;
        const auto bytes = surface(c.rows, stride);
        const RGBAFrame frame = web::pictureFromPremultipliedARGB(bytes.data(), width, height, stride);
        ASSERT_EQ(frame.width, width);
        ASSERT_EQ(frame.height, height);
        // The frame is packed tightly: the source's padding is not carried over.
        ASSERT_EQ(frame.pixels.size(), std::size_t(width) * height * 4);
        std::vector<std::uint32_t> got;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                got.push_back(frame.rgba(x, y));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(PagePicture, AWideRowMatchesThePixelByPixelConversion)
{
    // Every alpha and a spread of colours, each colour no more than its alpha (premultiplied).
    std::vector<std::uint32_t> row;
    // Makes 256 * 3 = 768 pixels. Red and blue share the alpha between them, so neither exceeds
    // it: alpha 255 with k = 1 gives red 85, green 127 and blue 170.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned k : {0u, 1u, 3u})
            row.push_back(argb(a, a * k / 3, a / 2, a - a * k / 3));
    const int width = int(row.size());
    // The same row twice, with 8 bytes of padding after each, so a conversion that ignored the
    // stride would go wrong in the second row.
    const auto bytes = surface({row, row}, width * 4 + 8);
    const RGBAFrame frame = web::pictureFromPremultipliedARGB(bytes.data(), width, 2, width * 4 + 8);
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t expected[4];
            // The single-pixel routine is the reference here, so this shows that both agree; the
            // literal values in the test above pin down the numbers themselves.
            web::unpremultiplyPixel(row[x], expected);
            // ASSERT stops at the first difference, sparing a report for each of the 1,536 pixels.
            ASSERT_EQ(0, std::memcmp(frame.pixel(x, y), expected, 4)) << "pixel " << x << "," << y;
        }
}

TEST(PagePicture, NoPictureFromNoDataOrAnImpossibleSize)
{
    // A 2 by 2 picture with stride 8 needs only 16 bytes, so the buffer is large enough and each
    // case is refused for the one argument it spoils.
    const std::vector<unsigned char> bytes(64, 0xff);
    struct Case
    {
        std::string what;
        const unsigned char* data;
        int width, height, stride;
    };
    // In the last case three pixels need 12 bytes a row, but the stride gives 8.
    const Case cases[] = {
        {"no data", nullptr, 2, 2, 8},
        {"no width", bytes.data(), 0, 2, 8},
        {"no height", bytes.data(), 2, 0, 8},
        {"a negative size", bytes.data(), -2, 2, 8},
        {"a stride shorter than a row", bytes.data(), 3, 2, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RGBAFrame frame = web::pictureFromPremultipliedARGB(c.data, c.width, c.height, c.stride);
        // Refusal is reported by an empty frame that holds no pixels, so callers can test for it
        // without an error code.
        EXPECT_TRUE(frame.empty());
        EXPECT_TRUE(frame.pixels.empty());
    }
}

} // namespace
