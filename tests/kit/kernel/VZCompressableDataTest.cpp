/*
 * Tests a blob format that holds data either raw or as a 12-byte header followed by a zlib stream.
 * The header is an eight-byte magic and the uncompressed length as four little-endian bytes.
 * Helpers build such blobs by hand with zlib, so that reading can be tested apart from writing,
 * including with headers that disagree with their streams. The tests cover when compression is
 * chosen, what is read as raw, what is refused, and raw data that resembles a header. They depend
 * on a class-wide switch that the fixture sets before and after each test.
 */
#include "kit/kernel/VZCompressableData.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

namespace
{

// Emits the high half of each byte first, so 0xe8 becomes "e8". Text form also lets binary data
// travel as a program argument, which cannot contain zero bytes.
std::string hex(const platform::Data& d)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d.vector())
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Builds a header for any length, true or not. Shifting gives the same byte order on every host:
// 1000 is 0x3e8 and becomes e8 03 00 00.
platform::Data header(std::uint32_t length)
{
    platform::Data d = platform::Data::fromString("VZZLHDR0");
    const std::uint8_t le[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                static_cast<std::uint8_t>(length >> 16),
                                static_cast<std::uint8_t>(length >> 24)};
    d.append(le, 4);
    return d;
}

platform::Data zlibOf(const platform::Data& in, int level = Z_DEFAULT_COMPRESSION)
{
    // n is the buffer capacity going in and the stream's real size coming out of compress2, hence
    // the second setLength that trims the buffer. compressBound gives the worst case, so the
    // output fits.
    uLongf n = compressBound(static_cast<uLong>(in.length()));
    platform::Data out;
    out.setLength(n);
    // EXPECT rather than ASSERT, since a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_EQ(compress2(out.mutableBytes(), &n, in.bytes(), static_cast<uLong>(in.length()), level), Z_OK);
    out.setLength(n);
    return out;
}

// The generator is seeded explicitly, so the same n and seed give the same bytes on every run.
// Each byte is the low eight bits of one draw.
platform::Data randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    platform::Data d;
    d.setLength(n);
    for (auto& b : d.vector())
        b = static_cast<std::uint8_t>(gen());
    return d;
}

// The compression switch belongs to the class, not to an object, and outlives a test. SetUp turns
// compression on; TearDown leaves it off for whatever runs next in the process.
class VZCompressableDataTest : public ::testing::Test
{
protected:
    void SetUp() override { VZCompressableData::setDisableCompression(false); }
    void TearDown() override { VZCompressableData::setDisableCompression(true); }
};

TEST_F(VZCompressableDataTest, ThousandLettersSerialiseBehindTheHeaderAndPythonInflatesThem)
{
    platform::Data letters = platform::Data::fromString(std::string(1000, 'A'));
    platform::Data serialized = VZCompressableData::serializedDataFromData(letters);
    // Fatal, because the checks below slice bytes 8 to 11 and need a whole header to be there.
    ASSERT_GT(serialized.length(), 12u);
    EXPECT_EQ(serialized.view().substr(0, 8), "VZZLHDR0");
    EXPECT_EQ(hex(platform::Data(serialized.bytes() + 8, 4)), "e8030000");
    EXPECT_LT(serialized.length(), 100u);

    if (bdtest::requireTool("/usr/bin/python3"))
    {
        // Decoding with Python's zlib checks the layout independently of the class: a matching
        // mistake in its writer and reader would still pass the round trip below.
        bdtest::ChildProcess python({"/usr/bin/python3", "-c",
                                     "import sys, zlib\n"
                                     "b = bytes.fromhex(sys.argv[1])\n"
                                     "assert b[:8] == b'VZZLHDR0'\n"
                                     "n = int.from_bytes(b[8:12], 'little')\n"
                                     "out = zlib.decompress(b[12:])\n"
                                     "print(n, len(out), out == b'A' * 1000)\n",
                                     hex(serialized)});
        EXPECT_EQ(python.readAll(), "1000 1000 True\n");
        EXPECT_EQ(python.wait(), 0);
    }
    auto back = VZCompressableData::uncompressedDataFromSerializedData(serialized);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, letters);
}

TEST_F(VZCompressableDataTest, WhatIsReadAsRaw)
{
    struct Case
    {
        const char* what;
        platform::Data input;
    };
    // Eight magic bytes and three more make 11, one short of a header.
    platform::Data magicOnly = platform::Data::fromString("VZZLHDR0abc");
    platform::Data otherMagic = platform::Data::fromString("VZZLHDR1");
    otherMagic.append(zlibOf(platform::Data::fromString(std::string(100, 'x'))));
    const Case cases[] = {
        {"three letters", platform::Data::fromString("ABC")},
        {"eleven bytes starting with the magic", magicOnly},
        {"another magic", otherMagic},
        {"legacy headerless zlib stream", zlibOf(platform::Data::fromString(std::string(500, 'q')))},
        {"empty", platform::Data()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto read = VZCompressableData::dataWithSerializedData(c.input);
        // A size of 0 marks data held raw; compressed data reports its full original length here.
        EXPECT_EQ(read.uncompressedSize(), 0u);
        auto back = VZCompressableData::uncompressedDataFromSerializedData(c.input);
        // Raw input is a success, not a failure: even the empty blob yields a value, which is
        // itself empty.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.input);
    }
    // "ABC" does not get smaller: stored as its three raw bytes.
    EXPECT_EQ(VZCompressableData::serializedDataFromData(platform::Data::fromString("ABC")).toString(),
              "ABC");
}

// The header costs 8 + 4 = 12 bytes. Saving 12 only breaks even, so the data stays raw; saving 13
// makes the blob one byte smaller and compression is used.
TEST_F(VZCompressableDataTest, CompressedOnlyWhenItSavesMoreThanTheHeader)
{
    // Find inputs whose zlib form is exactly 12 and 13 bytes shorter: a random prefix followed by a
    // run of zeros of growing length.
    bool saw12 = false, saw13 = false;
    for (std::size_t run = 0; run < 64 && !(saw12 && saw13); ++run)
    {
        // The prefix is identical in each pass, so only the length of the zero run changes the
        // saving.
        platform::Data in = randomBytes(40, 7);
        in.append(std::string(run, '\0').data(), run);
        uLongf n = compressBound(static_cast<uLong>(in.length()));
        platform::Data z;
        z.setLength(n);
        ASSERT_EQ(compress(z.mutableBytes(), &n, in.bytes(), static_cast<uLong>(in.length())), Z_OK);
        // Both sizes are made signed before subtracting: for short runs the stream is longer than
        // the input, and an unsigned difference would wrap to a huge value.
        long saved = static_cast<long>(in.length()) - static_cast<long>(n);
        auto d = VZCompressableData::dataWithData(in, true);
        if (saved == 12)
        {
            saw12 = true;
            EXPECT_EQ(d.uncompressedSize(), 0u) << "run " << run;
        }
        if (saved == 13)
        {
            saw13 = true;
            EXPECT_EQ(d.uncompressedSize(), in.length()) << "run " << run;
        }
        // The threshold is checked at every run length tried, not just at the two exact savings.
        EXPECT_EQ(d.uncompressedSize() != 0, saved > 12) << "run " << run;
        // length() reports the original size whether the data is held raw or compressed.
        EXPECT_EQ(d.length(), in.length());
    }
    // Without these two checks the test could pass without having met either boundary case.
    EXPECT_TRUE(saw12);
    EXPECT_TRUE(saw13);
}

// A blob with a header is accepted when its stream inflates to exactly the declared length and
// that length is within the limit. Each case breaks one of these conditions or damages the stream.
TEST_F(VZCompressableDataTest, RefusedBlobs)
{
    platform::Data thousand = platform::Data::fromString(std::string(1000, 'A'));
    platform::Data stream = zlibOf(thousand);
    platform::Data atLimit =
        platform::Data::fromString(std::string(VZCompressableData::kMaxUncompressedSize, 'z'));
    platform::Data overLimit =
        platform::Data::fromString(std::string(VZCompressableData::kMaxUncompressedSize + 1, 'z'));
    // A 64 MiB run of zeros deflates to ~64 KiB: a bomb behind a small declared length.
    platform::Data bombInput;
    bombInput.setLength(std::size_t{64} << 20);
    // Level 9 packs the zeros tightly. The result is paired below with declared lengths of 1000
    // and 262144, both far under the 67108864 bytes it inflates to.
    platform::Data bomb = zlibOf(bombInput, 9);

    // head is taken by value, so appending changes a copy and the caller's header is untouched.
    auto with = [](platform::Data head, const platform::Data& body)
    {
        head.append(body);
        return head;
    };
    platform::Data cut = stream;
    cut.setLength(stream.length() / 2);
    // The low four bits of a zlib stream's first byte name the method, and deflate is 8. Here they
    // are 5, so the stream is rejected at its start.
    platform::Data garbage = platform::Data::fromString(std::string(40, '\x55'));

    struct Case
    {
        const char* what;
        platform::Data blob;
    };
    // The stream holds 1000 letters, so 1001 and 999 miss by one on either side.
    const Case cases[] = {
        {"declares one byte more", with(header(1001), stream)},
        {"declares one byte less", with(header(999), stream)},
        {"declares 4 GiB - 1", with(header(0xffffffffu), stream)},
        {"over the store limit, honestly declared", with(header(262145), zlibOf(overLimit))},
        {"zip bomb behind a small length", with(header(1000), bomb)},
        {"zip bomb declaring the limit", with(header(262144), bomb)},
        {"stream cut short", with(header(1000), cut)},
        {"not zlib", with(header(1000), garbage)},
        {"header without a stream", header(1000)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(VZCompressableData::uncompressedDataFromSerializedData(c.blob));
        // The second route holds the blob in an object and uncompresses it in place. Constructing
        // the object does not report the problem; uncompress() does, by returning false.
        auto held = VZCompressableData::dataWithSerializedData(c.blob);
        platform::Data before = held.data();
        EXPECT_FALSE(held.uncompress());
        EXPECT_EQ(held.data(), before) << "a refused blob is kept as it was";
    }
    // The limit itself is accepted.
    auto back = VZCompressableData::uncompressedDataFromSerializedData(with(header(262144), zlibOf(atLimit)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, atLimit);
}

TEST_F(VZCompressableDataTest, WithCompressionDisabledBlobsPassByteForByte)
{
    // Overrides what SetUp chose. The switch affects both directions: writing does not compress,
    // and reading does not interpret a header.
    VZCompressableData::setDisableCompression(true);
    platform::Data letters = platform::Data::fromString(std::string(1000, 'A'));
    EXPECT_EQ(VZCompressableData::serializedDataFromData(letters), letters);
    auto d = VZCompressableData::dataWithData(letters, true);
    EXPECT_EQ(d.uncompressedSize(), 0u);
    // With compression enabled this well-formed blob would read back as 1000 letters; here the
    // header and stream come back unchanged.
    platform::Data looksPacked = header(1000);
    looksPacked.append(zlibOf(letters));
    auto back = VZCompressableData::uncompressedDataFromSerializedData(looksPacked);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, looksPacked);
}

TEST_F(VZCompressableDataTest, RandomDataRoundTrips)
{
    // The sizes run from a single byte, through the header's own length, up to the largest
    // accepted size. Using n as the seed gives each size its own sequence.
    for (std::size_t n : {std::size_t{1}, std::size_t{12}, std::size_t{4096}, std::size_t{262144}})
    {
        SCOPED_TRACE(n);
        platform::Data in = randomBytes(n, static_cast<unsigned>(n));
        platform::Data serialized = VZCompressableData::serializedDataFromData(in);
        EXPECT_EQ(serialized, in) << "random data does not shrink, so it stays raw";
        auto back = VZCompressableData::uncompressedDataFromSerializedData(serialized);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, in);
    }
}

} // namespace

// Raw data that begins like a header (the magic and four more bytes) cannot go out as it is: read
// back, it would be taken for a header. Such data goes out compressed behind a header of its own,
// however little that saves, and reads back byte for byte.
TEST_F(VZCompressableDataTest, RawDataThatBeginsWithTheMagicReadsBackAsWritten)
{
    // The four bytes after the magic read as a length of 1. The explicit count of 4 is needed
    // because a string built from the literal alone would end at its first zero byte.
    platform::Data wrapsMagic = platform::Data::fromString("VZZLHDR0");
    wrapsMagic.append(platform::Data::fromString(std::string("\x01\0\0\0", 4)));
    platform::Data randomTail = platform::Data::fromString("VZZLHDR0");
    randomTail.append(randomBytes(300, 3));
    platform::Data fromFuzzer;
    {
        // The stored blob is unwrapped first, since the interesting input is what its header
        // encloses: data that itself starts with the magic.
        auto read = platform::Data::contentsOfFile(
            bdtest::sourceDir() +
            "/tests/fixtures/bad-input/compressable_data-zero-length-header-wraps-magic");
        ASSERT_TRUE(read);
        // A header declaring 0 bytes is read as raw data: the 12 bytes after it.
        auto raw = VZCompressableData::uncompressedDataFromSerializedData(*read);
        ASSERT_TRUE(raw);
        fromFuzzer = *raw;
    }
    struct Case
    {
        const char* what;
        platform::Data data;
    };
    // In the last case the second "VZZL" sits where the length belongs and would read as
    // 1280989782, far over the limit, so written raw the data would be refused on reading.
    const Case cases[] = {
        {"the magic and a length of one", wrapsMagic},
        {"the magic and 300 random bytes", randomTail},
        {"what a header of length zero wraps", fromFuzzer},
        {"the magic twice", platform::Data::fromString("VZZLHDR0VZZLHDR0")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        platform::Data serialized = VZCompressableData::serializedDataFromData(c.data);
        auto back = VZCompressableData::uncompressedDataFromSerializedData(serialized);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.data);
        // A size equal to the data's length, rather than 0, shows that the blob was compressed.
        // For the 12-byte case the output is longer than the input, as the header alone takes 12
        // bytes.
        EXPECT_EQ(VZCompressableData::dataWithSerializedData(serialized).uncompressedSize(), c.data.length());
        // The same through an object made uncompressed.
        auto again = VZCompressableData::uncompressedDataFromSerializedData(
            VZCompressableData::dataWithData(c.data, false).serializedData());
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, c.data);
    }
    // Eleven bytes cannot be a header: they stay raw.
    platform::Data eleven = platform::Data::fromString("VZZLHDR0abc");
    EXPECT_EQ(VZCompressableData::serializedDataFromData(eleven), eleven);
}
