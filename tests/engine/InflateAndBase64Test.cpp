// Inflating data made by gzip, pigz and Python's zlib, the ".gxz" container, and base64.
// Truncated, corrupt and oversized streams fail, quickly and without growing their buffer.

#include "engine/base/ZipUtils.h"
#include "engine/base/base64.h"

#include "engine/base/GXFileUtils.h"
#include "tests/engine/fixtures/TextureFixtures.h"
#include "tests/support/LargestAllocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using textest::fixture;
using textest::readBytes;

// Checks the inflate, container, file-loading and base64 functions against fixtures and damaged
// copies of them. These functions hand their result over through an out pointer that the caller
// releases with free, and a failure must give 0 or -1 together with a null pointer. Many tests
// preset that pointer to the address 1, so a null afterwards proves that the callee wrote it. The
// inflate limit is global state, set back to 64 MiB after each InflateTest case.
struct Freed
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

// Copies the C buffer into a vector and releases it, so callers handle plain bytes. A zero return
// becomes an empty vector, with the reason left in status. The default limit is evaluated at each
// call, so it follows the latest setInflateLimit.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& in, gx::InflateStatus* status = nullptr,
                                   std::size_t limit = gx::inflateLimit())
{
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const unsigned n =
        gxInflateMemoryWithLimit(in.data(), static_cast<unsigned>(in.size()), &out, limit, status);
    Buffer owned(out);
    if (n == 0)
    {
        EXPECT_EQ(out, nullptr);
        return {};
    }
    return {out, out + n};
}

class InflateTest : public ::testing::Test
{
protected:
    void SetUp() override { TEX_REQUIRE_FIXTURES(); }
    // Some tests lower the cap, which would otherwise carry over into whichever test runs next in
    // the same process.
    void TearDown() override { gx::setInflateLimit(64u << 20); }
};

TEST_F(InflateTest, MemoryStreamsFromIndependentCompressors)
{
    const auto payload = readBytes(fixture("payload.bin"));
    ASSERT_GT(payload.size(), 262144u); // more than the first buffer, so it grows at least once
    for (const char* name : {"payload.bin.gz", "payload.pigz.gz", "payload.pigz.zz", "payload.py.zz"})
    {
        SCOPED_TRACE(name);
        const auto data = readBytes(fixture(name));
        ASSERT_FALSE(data.empty());
        unsigned char* out = nullptr;
        const unsigned n = gxInflateMemory(data.data(), static_cast<unsigned>(data.size()), &out);
        Buffer owned(out);
        ASSERT_EQ(n, payload.size());
        EXPECT_EQ(std::memcmp(out, payload.data(), n), 0);
    }
}

TEST_F(InflateTest, TruncatedCorruptAndOversizedStreamsFail)
{
    const auto zlibData = readBytes(fixture("payload.py.zz"));
    const auto gzipData = readBytes(fixture("payload.bin.gz"));
    const auto zeros = readBytes(fixture("zeros4m.zz"));
    // Both helpers take their vector by value, so the fixture data stays intact for the other
    // cases.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t keep)
    {
        v.resize(keep);
        return v;
    };
    // XOR with 0xFF inverts all eight bits, so the byte is certain to change: 0x78 would become
    // 0x87.
    auto flipped = [](std::vector<std::uint8_t> v, std::size_t at)
    {
        v[at] ^= 0xFF;
        return v;
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> data;
        std::size_t limit;
        gx::InflateStatus status;
    };
    // A zlib stream ends in a 4-byte checksum and a gzip member in 8 bytes of CRC and length, so
    // those two cuts keep all the compressed data and must still report Truncated. Ten bytes are
    // gzip's fixed header. Missing input counts as Truncated, empty input included, while wrong
    // bytes are Corrupt. The run of 'x' starts with 0x78 0x78, which names a valid method, but
    // 30840 is not a multiple of 31, as a zlib header must be.
    const std::vector<Case> cases = {
        {"zlib cut in half", cut(zlibData, zlibData.size() / 2), 64u << 20, gx::InflateStatus::Truncated},
        {"zlib without its checksum", cut(zlibData, zlibData.size() - 4), 64u << 20,
         gx::InflateStatus::Truncated},
        {"gzip without its trailer", cut(gzipData, gzipData.size() - 8), 64u << 20,
         gx::InflateStatus::Truncated},
        {"gzip header only", cut(gzipData, 10), 64u << 20, gx::InflateStatus::Truncated},
        // 4 MiB of zeros cut short: the output must not grow to the cap chasing more input.
        {"zeros cut short", cut(zeros, zeros.size() / 2), 1u << 30, gx::InflateStatus::Truncated},
        {"damaged header", flipped(zlibData, 0), 64u << 20, gx::InflateStatus::Corrupt},
        {"damaged checksum", flipped(zlibData, zlibData.size() - 1), 64u << 20, gx::InflateStatus::Corrupt},
        {"not compressed", std::vector<std::uint8_t>(100, 'x'), 64u << 20, gx::InflateStatus::Corrupt},
        {"empty", {}, 64u << 20, gx::InflateStatus::Truncated},
        {"over the cap", zeros, 1u << 20, gx::InflateStatus::TooLarge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No case expects Ok, so a callee that left status untouched would fail the comparison.
        gx::InflateStatus status = gx::InflateStatus::Ok;
        EXPECT_TRUE(inflated(c.data, &status, c.limit).empty());
        EXPECT_EQ(status, c.status);
    }
    // Exactly at the cap is fine.
    gx::InflateStatus status = gx::InflateStatus::Corrupt;
    // The cap is inclusive: the zeros inflate to 4194304 bytes, exactly 4u << 20. Starting from
    // Corrupt shows that success writes the status too.
    EXPECT_EQ(inflated(zeros, &status, 4u << 20).size(), 4u << 20);
    EXPECT_EQ(status, gx::InflateStatus::Ok);
    // The plain entry uses the cap setting.
    gx::setInflateLimit(1u << 20);
    unsigned char* out = nullptr;
    EXPECT_EQ(gxInflateMemory(zeros.data(), static_cast<unsigned>(zeros.size()), &out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST_F(InflateTest, GZipFiles)
{
    const auto payload = readBytes(fixture("payload.bin"));
    for (const char* name : {"payload.bin.gz", "payload.pigz.gz"})
    {
        SCOPED_TRACE(name);
        unsigned char* out = nullptr;
        const int n = gxInflateGZipFile(fixture(name).c_str(), &out);
        Buffer owned(out);
        ASSERT_EQ(n, static_cast<int>(payload.size()));
        EXPECT_EQ(std::memcmp(out, payload.data(), payload.size()), 0);
    }

    // An empty file inflates to nothing, with a buffer.
    unsigned char* out = nullptr;
    // For files 0 is a success and -1 the failure, so an empty result still carries a buffer to
    // free. The memory functions differ: there 0 goes with a null pointer.
    EXPECT_EQ(gxInflateGZipFile(fixture("empty.bin.gz").c_str(), &out), 0);
    EXPECT_NE(out, nullptr);
    std::free(out);

    bdtest::TempDir dir;
    const auto gz = readBytes(fixture("payload.bin.gz"));
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(dir.file(name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return dir.file(name);
    };
    auto truncated = gz;
    truncated.resize(gz.size() / 2);
    auto damaged = gz;
    // Changing two neighbouring bytes halfway through hits the compressed body, leaving the gzip
    // header and trailer as they were.
    damaged[gz.size() / 2] ^= 0x55;
    damaged[gz.size() / 2 + 1] ^= 0x55;
    // The braced list is built before the first pass, so both files are already written when the
    // loop starts. The path missing.gz is only named, never created.
    for (const auto& file :
         {write("cut.gz", truncated), write("damaged.gz", damaged), dir.file("missing.gz")})
    {
        SCOPED_TRACE(file);
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(gxInflateGZipFile(file.c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
    }

    // The payload is longer than 262144 bytes, as the memory-stream test asserts, so a cap of
    // 100000 must refuse an otherwise good file.
    gx::setInflateLimit(100000);
    out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(gxInflateGZipFile(fixture("payload.bin.gz").c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(InflateTest, GXZContainer)
{
    const auto payload = readBytes(fixture("payload.bin"));
    for (const char* name : {"payload.gxz", "payload-v2.gxz"})
    {
        SCOPED_TRACE(name);
        unsigned char* out = nullptr;
        const int n = gxInflateGXZFile(fixture(name).c_str(), &out);
        Buffer owned(out);
        ASSERT_EQ(n, static_cast<int>(payload.size()));
        EXPECT_EQ(std::memcmp(out, payload.data(), payload.size()), 0);
    }
    for (const char* name :
         {"payload-v3.gxz", "payload-type1.gxz", "payload-longer.gxz", "payload-shorter.gxz",
          "payload-truncated.gxz", "payload-huge.gxz", "short.gxz", "missing.gxz"})
    {
        SCOPED_TRACE(name);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(gxInflateGXZFile(fixture(name).c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
    }
}

// Uses plain TEST because it writes its own files and needs neither the fixtures nor the inflate
// limit.
TEST(FileLoadTest, WholeFilesAndMissingOnes)
{
    bdtest::TempDir dir;
    {
        std::FILE* f = std::fopen(dir.file("three").c_str(), "wb");
        std::fputs("abc", f);
        std::fclose(f);
        std::fclose(std::fopen(dir.file("empty").c_str(), "wb"));
    }
    unsigned char* out = nullptr;
    ASSERT_EQ(gxLoadFileIntoMemory(dir.file("three").c_str(), &out), 3);
    EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
    std::free(out);
    EXPECT_EQ(gxLoadFileIntoMemory(dir.file("empty").c_str(), &out), 0);
    // The test leaves open whether an empty file yields a buffer or null; free accepts either.
    std::free(out);
    out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(gxLoadFileIntoMemory(dir.file("missing").c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<unsigned char*>(1);
    // Some C libraries open a folder for reading and fail only at the first read, so this takes a
    // different path from a missing file.
    EXPECT_EQ(gxLoadFileIntoMemory(dir.path().c_str(), &out), -1); // a folder
    EXPECT_EQ(out, nullptr);
}

TEST(Base64Test, DecodesPaddingAndSkipsNonAlphabet)
{
    struct Case
    {
        std::string in;
        std::string out;
        bool ok;
    };
    // Each character carries six bits: Q, U, J, D are 16, 20, 9, 3, which join into the three
    // bytes of "ABC". A lone character before the padding has too few bits for a byte, so "Q==="
    // fails, and "QUJDR===" fails as a whole although its first group is good. Without padding,
    // the leftover "RA" is dropped and the decoding succeeds.
    const Case cases[] = {
        {"QQ==", "A", true},
        {"QUI=", "AB", true},
        {"QUJD", "ABC", true},
        {"QUJ", "", true}, // an unfinished group at the end is dropped
        {"QUJDRA", "ABC", true},
        {"QU\r\nJD\n", "ABC", true},
        {" Q U J D ", "ABC", true},
        {"QUJD=QUJD", "ABC", true}, // stops at the first "="
        {"", "", true},
        {"Q===", "", false},
        {"QUJDR===", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        // Both streams are captured because a failure writes a different text to each. Capture
        // ends before the first expectation, so messages from gtest can't mix with the decoder's.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const unsigned n = base64Decode(reinterpret_cast<const unsigned char*>(c.in.data()),
                                        static_cast<unsigned>(c.in.size()), &out);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string stdoutText = testing::internal::GetCapturedStdout();
        if (c.ok)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out);
            // A length of 0 can mean success, as for "" and "QUJ", so the pointer is what tells
            // success from failure.
            EXPECT_NE(out, nullptr);
            EXPECT_EQ(err, "");
        }
        else
        {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
            EXPECT_EQ(stdoutText, "Base64Utils: error decoding");
        }
        std::free(out);
    }
}

// The encoded text covers only the first 5000 bytes of the payload, so the comparison runs over n
// rather than the payload's size. The capacity loop tries lengths on and beside group boundaries:
// for 5 the floor is 5 / 4 * 3 + 2 = 5 bytes.
TEST_F(InflateTest, Base64OfPythonsEncoderRoundTrips)
{
    const auto text = readBytes(fixture("payload.b64"));
    const auto payload = readBytes(fixture("payload.bin"));
    unsigned char* out = nullptr;
    const unsigned n = base64Decode(text.data(), static_cast<unsigned>(text.size()), &out);
    Buffer owned(out);
    ASSERT_EQ(n, 5000u);
    EXPECT_EQ(std::memcmp(out, payload.data(), n), 0);
    // The buffer size is integer arithmetic: never below what a decoding can write.
    for (unsigned long len : {0ul, 1ul, 4ul, 5ul, 67108863ul, 67108864ul, 4294967295ul})
        EXPECT_GE(gx::base64DecodedCapacity(len), len / 4 * 3 + 2) << len;
}

TEST_F(InflateTest, DamagedStreamsNeverCrash)
{
    // One byte changed at a spread of places: an error, or a result within the cap.
    for (const char* name : {"payload.py.zz", "payload.bin.gz", "payload.gxz"})
    {
        SCOPED_TRACE(name);
        const auto whole = readBytes(fixture(name));
        // The step widens with the offset: 0, 1, 2, 3, 4, 6, 8, 11, 14, 18 and so on. The header
        // bytes are tried one by one, while long files still need few passes.
        for (std::size_t at = 0; at < whole.size(); at += 1 + at / 4)
            for (const std::uint8_t mask : {0x01, 0x80, 0xFF})
            {
                auto bytes = whole;
                bytes[at] ^= mask;
                unsigned char* out = nullptr;
                if (std::string(name).ends_with(".gxz"))
                {
                    const int n = gxInflateGXZData(bytes.data(), bytes.size(), &out);
                    // No particular outcome is required, since a changed byte can be harmless,
                    // such as one in gzip's time stamp. Only the return value and the pointer have
                    // to agree; here failure is a negative number, in the other branch it is 0.
                    EXPECT_EQ(n < 0, out == nullptr);
                }
                else
                {
                    const unsigned n = gxInflateMemoryWithLimit(
                        bytes.data(), static_cast<unsigned>(bytes.size()), &out, 1u << 20);
                    EXPECT_EQ(n == 0, out == nullptr);
                    EXPECT_LE(n, 1u << 20);
                }
                std::free(out);
            }
    }
}

TEST_F(InflateTest, GXZOutputGrowsAsItInflatesInsteadOfTakingTheClaimedLength)
{
    const auto payload = readBytes(fixture("payload.bin"));
    const auto whole = readBytes(fixture("payload.gxz"));
    // Guards the writes to bytes 12 to 15 in claiming.
    ASSERT_GT(whole.size(), 16u);
    // The same stream under claims of its own length, one byte less, one more, and the cap.
    auto claiming = [&](std::uint32_t length)
    {
        auto bytes = whole;
        // Stores the length with its high byte first: 0x00040001 becomes 00, 04, 00, 01 at offsets
        // 12 to 15.
        for (int i = 0; i < 4; ++i)
            bytes[12 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        return bytes;
    };
    const auto size = static_cast<std::uint32_t>(payload.size());
    struct Case
    {
        std::uint32_t claim;
        int result;
    };
    // Only the exact length passes. A claim one byte off in either direction is refused, although
    // the compressed stream itself is unchanged.
    const Case cases[] = {{size, static_cast<int>(size)},
                          {size - 1, -1},
                          {size + 1, -1},
                          {static_cast<std::uint32_t>(gx::inflateLimit()), -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.claim);
        const auto bytes = claiming(c.claim);
        unsigned char* out = nullptr;
        // Declared after bytes is filled and right before the call, so the test's own copy is made
        // outside the watched span.
        bdtest::LargestAllocation largest;
        const int n = gxInflateGXZData(bytes.data(), bytes.size(), &out);
        Buffer owned(out);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(out == nullptr, c.result < 0);
#if defined(__SANITIZE_ADDRESS__)
        // Allocation sizes are watched through the sanitizer runtime's hooks, so only there.
        ASSERT_TRUE(largest.available()) << "the sanitizer runtime's allocation hooks are missing";
        // Twice the payload leaves room for a buffer that doubles as it grows, and 256 KiB more
        // for small fixed needs. A payload of 300000 bytes would give a bound of 862144, far below
        // a 64 MiB claim taken at its word.
        EXPECT_LE(largest.bytes(), 2 * payload.size() + (256u << 10));
#endif
    }
}

} // namespace
