/*
 * Tests image decoding, creation from raw memory, pixel conversion and PNG and JPEG encoding, with
 * PIL as the independent reference. The fixture directory supplies image files, a facts.txt that
 * readFacts parses, and dumps of the pixels, and the parameterised decode test joins one table row
 * to all three. The damage tests feed cut or altered copies of the same files to the decoder and
 * watch a LogCapture, while the creation and conversion tests build tiny images from byte arrays.
 * The encoding tests decode their own output again and also start /usr/bin/python3 with PIL on it.
 * The image limits are shared state, so the test that changes them has to put them back.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Log.h"
#include "tests/platform/graphics/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace platform;

namespace
{

struct PilFacts
{
    std::string mode;
    std::uint32_t width = 0, height = 0;
    // Kept apart from the mode because a file can carry transparency that its mode does not show;
    // the decode test expects alpha if either one says so.
    bool transparency = false;
};

// Parses whitespace-separated records of name, mode, width, height and a transparency number, so a
// file name with a space would break the reading. If a name occurs twice, the later record wins.
std::map<std::string, PilFacts> readFacts(const std::string& dir)
{
    std::map<std::string, PilFacts> out;
    std::istringstream in(gfxtest::readFile(dir + "/facts.txt"));
    std::string name;
    PilFacts f;
    // Read as an int, so that any nonzero number counts as true; extracting a bool would fail on a
    // 2.
    int t = 0;
    // Ends at the end of the text or at the first record that does not parse, and in the second
    // case the records after it are missing from the map.
    while (in >> name >> f.mode >> f.width >> f.height >> t)
    {
        f.transparency = t != 0;
        out[name] = f;
    }
    return out;
}

// An empty result means that the fixture script failed, so callers assert on it before they build
// file names from it.
std::string imageDir()
{
    return gfxtest::fixtureDir("make_image_fixtures.py");
}

// What the platform answers for a file that PIL opens in a given mode.
struct Expected
{
    // The name inside the fixture directory, the key into the facts, and the stem for the ".rgba"
    // and ".raw16" dumps.
    const char* file;
    ColorSpace::Model model;
    ImageAlphaInfo alpha;
    // Describes the decoded pixels, which are 8 or 16 bits per component in the table below
    // whatever depth the file stores.
    std::uint32_t bpc;
    std::uint32_t bpp;
    int tolerance; // per component, against PIL's pixels
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected; without it a failure would print the struct as raw bytes.
void PrintTo(const Expected& e, std::ostream* os)
{
    *os << e.file;
}

class DecodeFixture : public ::testing::TestWithParam<Expected>
{
};

// Checks one table row in three stages: size and layout against the row and PIL's facts, then each
// 8-bit component against PIL's dump, then the exact samples for 16-bit grey.
TEST_P(DecodeFixture, MatchesWhatPilReads)
{
    const Expected& e = GetParam();
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty()) << "fixture script failed";
    auto facts = readFacts(dir);
    // Must come before the lookup with [], which would insert an empty record for an unknown name
    // and turn a missing fact into a puzzling size mismatch.
    ASSERT_TRUE(facts.count(e.file)) << e.file;
    const PilFacts& pil = facts[e.file];

    auto img = Image::contentsOfFile(dir + "/" + e.file);
    ASSERT_TRUE(img) << e.file;
    EXPECT_EQ(img->width(), pil.width);
    EXPECT_EQ(img->height(), pil.height);
    ASSERT_TRUE(img->colorSpace());
    EXPECT_EQ(img->colorSpace()->model(), e.model);
    EXPECT_EQ(img->alphaInfo(), e.alpha);
    EXPECT_EQ(img->bitsPerComponent(), e.bpc);
    EXPECT_EQ(img->bitsPerPixel(), e.bpp);
    // Decoded rows carry no padding: an image 10 pixels wide at 48 bits per pixel has rows of 60
    // bytes.
    EXPECT_EQ(img->bytesPerRow(), img->width() * e.bpp / 8);
    EXPECT_EQ(img->data().length(), static_cast<std::size_t>(img->bytesPerRow()) * img->height());
    // PIL's mode agrees with the alpha and colour facts.
    bool pilAlpha = pil.mode == "RGBA" || pil.mode == "LA" || pil.transparency;
    EXPECT_EQ(img->hasAlpha(), pilAlpha);
    // PIL reports grey with 16-bit samples as "I" or "I;16", depending on how it opens the file,
    // so both count as grey.
    bool pilGrey =
        pil.mode == "L" || pil.mode == "LA" || pil.mode == "1" || pil.mode == "I" || pil.mode == "I;16";
    EXPECT_EQ(e.model == ColorSpace::Model::Monochrome, pilGrey);

    std::string expected = gfxtest::readFile(dir + "/" + e.file + ".rgba");
    // False asks for straight, not premultiplied, components.
    auto got = img->rgba8(false);
    // Has to stop the test on a mismatch, because the loop below indexes both buffers with the
    // size of one.
    ASSERT_EQ(got.size(), expected.size());
    int worst = 0;
    // Keeps the largest difference of any component. The cast to an unsigned byte matters where
    // char is signed: a stored 200 would otherwise read as -56 and differ by 256.
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(static_cast<std::uint8_t>(expected[i]))));
    EXPECT_LE(worst, e.tolerance) << e.file;

    // The comparison above sees only 8 bits per component, so an error in the low byte of a 16-bit
    // sample would pass it.
    if (pil.mode == "I" || pil.mode == "I;16")
    {
        // 16-bit grey: the exact values, big-endian.
        std::string raw = gfxtest::readFile(dir + "/" + e.file + ".raw16");
        ASSERT_EQ(raw.size(), img->data().length());
        EXPECT_EQ(0, std::memcmp(raw.data(), img->data().bytes(), raw.size()));
    }
}

constexpr auto RGB = ColorSpace::Model::RGB;
constexpr auto Grey = ColorSpace::Model::Monochrome;

// The PNG rows demand identical components, since PNG is lossless. The JPEG rows allow small
// differences because decoders may round the inverse transform and colour conversion differently,
// and the CMYK row allows more. Palette files are expected as plain RGB, with an alpha channel
// added where there is transparency.
INSTANTIATE_TEST_SUITE_P(Files, DecodeFixture,
                         ::testing::Values(Expected{"rgba.png", RGB, ImageAlphaInfo::Last, 8, 32, 0},
                                           Expected{"rgb.png", RGB, ImageAlphaInfo::None, 8, 24, 0},
                                           Expected{"grey.png", Grey, ImageAlphaInfo::None, 8, 8, 0},
                                           Expected{"grey_alpha.png", Grey, ImageAlphaInfo::Last, 8, 16, 0},
                                           Expected{"palette.png", RGB, ImageAlphaInfo::None, 8, 24, 0},
                                           Expected{"palette_trns.png", RGB, ImageAlphaInfo::Last, 8, 32, 0},
                                           Expected{"grey_trns.png", Grey, ImageAlphaInfo::Last, 8, 16, 0},
                                           Expected{"grey1.png", Grey, ImageAlphaInfo::None, 8, 8, 0},
                                           Expected{"grey4.png", Grey, ImageAlphaInfo::None, 8, 8, 0},
                                           Expected{"grey16.png", Grey, ImageAlphaInfo::None, 16, 16, 0},
                                           Expected{"rgb16.png", RGB, ImageAlphaInfo::None, 16, 48, 0},
                                           Expected{"rgba16.png", RGB, ImageAlphaInfo::Last, 16, 64, 0},
                                           Expected{"interlaced.png", RGB, ImageAlphaInfo::Last, 8, 32, 0},
                                           Expected{"photo.jpg", RGB, ImageAlphaInfo::None, 8, 24, 2},
                                           Expected{"progressive.jpg", RGB, ImageAlphaInfo::None, 8, 24, 2},
                                           Expected{"grey.jpg", Grey, ImageAlphaInfo::None, 8, 8, 2},
                                           Expected{"cmyk.jpg", RGB, ImageAlphaInfo::None, 8, 24, 8}),
                         [](const auto& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them distinct, so "grey16.png" becomes
                             // "grey16_png". Two files that differ only in punctuation would
                             // collide.
                             std::string n = info.param.file;
                             for (auto& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// Damaged files: every prefix of a good file and a few corruptions fail with nothing returned
// and a log line, never a crash.
TEST(ImageDecode, TruncatedAndCorruptFilesFailCleanly)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    for (const char* name :
         {"rgba.png", "interlaced.png", "photo.jpg", "progressive.jpg", "palette_trns.png"})
    {
        std::string bytes = gfxtest::readFile(dir + "/" + name);
        // Keeps the subtraction of 13 below from wrapping round and leaves that cut beyond the one
        // at 20.
        ASSERT_GT(bytes.size(), 40u);
        // The cuts fall at nothing, inside the signature, right after a PNG's 8-byte signature,
        // inside the first header, halfway, and near the end. A PNG's closing IEND chunk takes 12
        // bytes, so removing 13 also damages the chunk before it.
        for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(8), std::size_t(20),
                                bytes.size() / 2, bytes.size() - 13})
        {
            // A new capture for each cut, so that a line logged for an earlier cut cannot satisfy
            // the check below.
            LogCapture capture;
            auto img = Image::decode(Data(bytes.data(), cut));
            EXPECT_FALSE(img) << name << " cut at " << cut;
            EXPECT_FALSE(capture.lines().empty()) << name << " cut at " << cut;
        }
        // Flipped bytes in the middle of the compressed data (and in a PNG, a broken CRC).
        std::string bad = bytes;
        // XOR with a nonzero value changes every byte it touches. For a file of 300 bytes these
        // are bytes 100 to 115.
        for (std::size_t i = bad.size() / 3; i < bad.size() / 3 + 16 && i < bad.size(); ++i)
            bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        LogCapture capture;
        auto img = Image::decode(Data(bad.data(), bad.size()));
        if (std::string(name).find(".png") != std::string::npos)
        {
            EXPECT_FALSE(img) << name;
            EXPECT_FALSE(capture.lines().empty());
        }
        // A JPEG with damaged entropy data may still decode (libjpeg recovers); it must not crash.
    }
    LogCapture capture;
    EXPECT_FALSE(Image::decode(Data::fromString("not an image at all")));
    EXPECT_EQ(capture.lines().size(), 1u);
    // A missing file answers nothing without a log line; a damaged one names its path.
    capture.clear();
    EXPECT_FALSE(Image::contentsOfFile("/nonexistent/file.png"));
    EXPECT_TRUE(capture.lines().empty());
    bdtest::TempDir tmp;
    // A complete PNG signature followed by text, so the data looks like a PNG for its first eight
    // bytes only.
    ASSERT_TRUE(Data::fromString("\x89PNG\r\n\x1a\n garbage").writeToFile(tmp.file("bad.png")));
    EXPECT_FALSE(Image::contentsOfFile(tmp.file("bad.png")));
    EXPECT_TRUE(capture.contains(tmp.file("bad.png")));
}

// Fixed-seed byte damage all over good files: every decode either fails or gives an image whose
// facts hold together.
TEST(ImageDecode, RandomlyDamagedFilesNeverCrash)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    std::uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around at 32 bits. The low bits
    // of such a generator repeat quickly, so the shift drops eight of them. The fixed seed makes a
    // failing round repeatable.
    auto next = [&]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    LogCapture quiet;
    for (const char* name : {"rgba.png", "interlaced.png", "palette_trns.png", "grey16.png", "photo.jpg",
                             "progressive.jpg", "cmyk.jpg"})
    {
        const std::string good = gfxtest::readFile(dir + "/" + name);
        ASSERT_FALSE(good.empty());
        for (int round = 0; round < 150; ++round)
        {
            std::string bad = good;
            // One to six writes. Two may hit the same position and a new value may equal the old
            // one, so a round can leave the file intact and success has to be allowed.
            int flips = 1 + static_cast<int>(next() % 6);
            for (int k = 0; k < flips; ++k)
                bad[next() % bad.size()] = static_cast<char>(next());
            auto img = Image::decode(Data(bad.data(), bad.size()));
            if (img)
            {
                EXPECT_EQ(img->data().length(), static_cast<std::size_t>(img->bytesPerRow()) * img->height());
                EXPECT_EQ(img->rgba8(true).size(),
                          static_cast<std::size_t>(img->width()) * img->height() * 4);
            }
        }
    }
}

TEST(ImageDecode, LargeClaimOverShortDataFails)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    LogCapture capture;
    EXPECT_FALSE(Image::contentsOfFile(dir + "/huge_claim.png"));
    // A missing file fails without a log line, so this proves that the refusal came from the
    // decoder.
    EXPECT_TRUE(capture.contains("PNG decoding failed"));
}

TEST(ImageDecode, RefusesSidesAboveTheLimit)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    // Between this and the restoring call only EXPECT checks are used; an ASSERT that failed there
    // would return early and leave the small limits in force for later tests.
    auto saved = imageLimits();
    setImageLimits({32, 32});
    LogCapture capture;
    EXPECT_FALSE(Image::contentsOfFile(dir + "/interlaced.png")); // 33 wide
    EXPECT_TRUE(Image::contentsOfFile(dir + "/rgba.png"));
    // The photo's width equals its limit and its height is one above, which aims this case at the
    // height.
    setImageLimits({16, 7});
    EXPECT_FALSE(Image::contentsOfFile(dir + "/photo.jpg")); // 16 x 8
    setImageLimits(saved);
    EXPECT_TRUE(Image::contentsOfFile(dir + "/photo.jpg"));

    // Only one pixel of memory stands behind the row claimed below, so creation has to refuse
    // before it reads.
    std::uint8_t px[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Image::create(saved.maxWidth + 1, 1, 8, 32, (saved.maxWidth + 1) * 4,
                               ColorSpace::deviceRGB(), static_cast<std::uint32_t>(ImageAlphaInfo::Last), px,
                               sizeof px));
}

TEST(ImageCreate, RefusesLayoutsItCannotRead)
{
    // Exactly four rows of 16 bytes, so the 63 passed in the first case is one byte short. Each
    // refused layout below departs from a readable one in a single respect.
    std::vector<std::uint8_t> px(64, 7);
    auto rgb = ColorSpace::deviceRGB();
    auto info = [](ImageAlphaInfo a) { return static_cast<std::uint32_t>(a); };
    // Data too short for the rows.
    EXPECT_FALSE(Image::create(4, 4, 8, 32, 16, rgb, info(ImageAlphaInfo::PremultipliedLast), px.data(), 63));
    // Bytes per row smaller than a row.
    EXPECT_FALSE(Image::create(4, 2, 8, 32, 15, rgb, info(ImageAlphaInfo::Last), px.data(), px.size()));
    // Bits per pixel that do not match the components.
    EXPECT_FALSE(Image::create(4, 2, 8, 24, 16, rgb, info(ImageAlphaInfo::Last), px.data(), px.size()));
    // A mask needs no colour space, a colour image needs one.
    EXPECT_FALSE(Image::create(4, 2, 8, 8, 4, rgb, info(ImageAlphaInfo::Only), px.data(), px.size()));
    EXPECT_FALSE(Image::create(4, 2, 8, 32, 16, nullptr, info(ImageAlphaInfo::Last), px.data(), px.size()));
    // Source rows are 8 bytes for 4 one-byte pixels, so half of each row is padding that the image
    // drops.
    auto mask = Image::create(4, 2, 8, 8, 8, nullptr, info(ImageAlphaInfo::Only), px.data(), px.size());
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->colorSpace());
    EXPECT_EQ(mask->bytesPerRow(), 4u); // repacked
    EXPECT_TRUE(mask->hasAlpha());
}

TEST(ImageConvert, PremultipliesAndUnpremultipliesWithRounding)
{
    std::uint8_t straight[8] = {255, 128, 0, 127, 10, 20, 30, 0};
    auto img = Image::create(2, 1, 8, 32, 8, ColorSpace::deviceRGB(),
                             static_cast<std::uint32_t>(ImageAlphaInfo::Last), straight, sizeof straight);
    ASSERT_TRUE(img);
    auto pm = img->rgba8(true);
    // 128·127/255 = 63.75 rounds to 64, and a pixel with alpha 0 loses its colour altogether.
    // Going back below gives 129, not 128, so the round trip is not exact.
    EXPECT_EQ(pm, (std::vector<std::uint8_t>{127, 64, 0, 127, 0, 0, 0, 0}));
    std::uint8_t pre[4] = {127, 64, 0, 127};
    auto img2 = Image::create(1, 1, 8, 32, 4, ColorSpace::deviceRGB(),
                              static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast), pre, sizeof pre);
    ASSERT_TRUE(img2);
    EXPECT_EQ(img2->rgba8(false), (std::vector<std::uint8_t>{255, 129, 0, 127})); // 64·255/127 = 128.5
    // Little-endian 32-bit words with alpha first are B, G, R, A in memory.
    std::uint8_t bgra[4] = {3, 2, 1, 255};
    auto img3 = Image::create(1, 1, 8, 32, 4, ColorSpace::deviceRGB(),
                              static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedFirst) |
                                  BitmapByteOrder32Little,
                              bgra, sizeof bgra);
    ASSERT_TRUE(img3);
    EXPECT_EQ(img3->rgba8(true), (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(ImageConvert, FiveBitWordsExpandToEightBits)
{
    // x-R-G-B words, big-endian: R = 31, G = 0, B = 16.
    std::uint16_t word = (31u << 10) | 16u;
    // The word is 0x7C10, stored high byte first as 0x7C, 0x10; the flags below name no byte
    // order.
    std::uint8_t px[2] = {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    auto img = Image::create(1, 1, 5, 16, 2, ColorSpace::deviceRGB(),
                             static_cast<std::uint32_t>(ImageAlphaInfo::NoneSkipFirst), px, sizeof px);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bitsPerComponent(), 5u);
    EXPECT_FALSE(img->hasAlpha());
    // 16·255/31 = 131.6 gives 132, and the skipped bit reads as opaque.
    EXPECT_EQ(img->rgba8(false), (std::vector<std::uint8_t>{255, 0, 132, 255}));
    EXPECT_FALSE(Image::create(1, 1, 5, 16, 2, ColorSpace::deviceRGB(),
                               static_cast<std::uint32_t>(ImageAlphaInfo::Last), px, sizeof px));
}

// Our PNG encoder's output read back by PIL, and PIL's own reading of what we decode.
TEST(ImageEncode, PngRoundTripThroughPil)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    bdtest::TempDir tmp;
    for (const char* name : {"rgba.png", "rgb.png", "grey.png", "grey_alpha.png", "palette_trns.png",
                             "grey16.png", "rgba16.png"})
    {
        auto img = Image::contentsOfFile(dir + "/" + name);
        ASSERT_TRUE(img) << name;
        auto png = img->pngRepresentation();
        ASSERT_TRUE(png) << name;
        std::string out = tmp.file(std::string("ours_") + name);
        ASSERT_TRUE(png->writeToFile(out));
        // Decoding our own output gives the same image.
        auto back = Image::decode(*png);
        ASSERT_TRUE(back) << name;
        // Compares the stored bytes, not an 8-bit conversion, so 16-bit samples have to survive in
        // full.
        EXPECT_EQ(back->data(), img->data()) << name;
        EXPECT_EQ(back->alphaInfo(), img->alphaInfo());
        EXPECT_EQ(back->bitsPerPixel(), img->bitsPerPixel());
        // PIL reads the same RGBA pixels from our file as from the original.
        std::string cmd =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; "
            "a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2]); "
            "f=lambda i: i.point(lambda v: v/256).convert('L') if i.mode in ('I','I;16') else i; "
            "sys.exit(0 if f(a).convert('RGBA').tobytes()==f(b).convert('RGBA').tobytes() else 1)\" '" +
            out + "' '" + dir + "/" + name + "'";
        // Zero means that Python ran and found the pixels equal. Samples in 16-bit grey are
        // divided by 256 first because PIL's conversion to "L" clips at 255 instead of scaling.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
    }
}

// PNG stores straight alpha, so the encoder has to divide the colour by alpha: 64 at alpha 127
// comes back as 129, while the opaque pixel stays as it was.
TEST(ImageEncode, PremultipliedImagesAreWrittenStraight)
{
    std::uint8_t pre[8] = {127, 64, 0, 127, 255, 255, 255, 255};
    auto img = Image::create(2, 1, 8, 32, 8, ColorSpace::deviceRGB(),
                             static_cast<std::uint32_t>(ImageAlphaInfo::PremultipliedLast), pre, sizeof pre);
    ASSERT_TRUE(img);
    auto png = img->pngRepresentation();
    ASSERT_TRUE(png);
    auto back = Image::decode(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->alphaInfo(), ImageAlphaInfo::Last);
    EXPECT_EQ(back->rgba8(false), (std::vector<std::uint8_t>{255, 129, 0, 127, 255, 255, 255, 255}));
}

TEST(ImageEncode, JpegRoundTripWithinTolerance)
{
    std::string dir = imageDir();
    ASSERT_FALSE(dir.empty());
    bdtest::TempDir tmp;
    auto img = Image::contentsOfFile(dir + "/photo.jpg");
    ASSERT_TRUE(img);
    auto best = img->jpegRepresentation(1.0f);
    auto low = img->jpegRepresentation(0.1f);
    ASSERT_TRUE(best && low);
    EXPECT_LT(low->length(), best->length());
    auto back = Image::decode(*best);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 16u);
    EXPECT_EQ(back->height(), 8u);
    auto a = img->rgba8(false), b = back->rgba8(false);
    // The fixture changes every pixel; chroma subsampling smears it a little.
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        total += std::abs(int(a[i]) - int(b[i]));
    // The mean runs over all four components, alpha included: 16·8·4 = 512 bytes, so the
    // differences may add up to 3072.
    EXPECT_LE(total / double(a.size()), 6.0);
    // PIL reads it as an RGB JPEG of the same size.
    std::string out = tmp.file("ours.jpg");
    ASSERT_TRUE(best->writeToFile(out));
    std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; i=Image.open(sys.argv[1]); "
                      "sys.exit(0 if (i.format, i.mode, i.size)==('JPEG','RGB',(16,8)) else 1)\" '" +
                      out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace
