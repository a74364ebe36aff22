/*
 * Turns compressed bytes into malloc'd buffers whose size is held to a cap. The memory calls and
 * the .gxz reader end in inflateGrowing, which runs zlib's inflate in a loop and enlarges its
 * buffer as output arrives; gzip files go through zlib's gz functions in a similar loop of their
 * own. The cap is either the caller's own or a shared setting, read once per call, so a change
 * does not affect a call already running.
 */
#include "engine/base/ZipUtils.h"

#include "engine/base/GXFileUtils.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// 64 << 20 is 67,108,864 bytes. Atomic, so one thread may change the cap while another inflates.
std::atomic<std::size_t> s_inflateLimit{std::size_t{64} << 20};

constexpr std::size_t kInitialMemoryBuffer = 256 * 1024;
constexpr std::size_t kGZipChunk = 512 * 1024;

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters: bytes
// 01 02 give 258.
unsigned readBE16(const unsigned char* p)
{
    return (unsigned{p[0]} << 8) | p[1];
}

// Each shifted byte is widened to unsigned 32 bits first; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t readBE32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void setStatus(gx::InflateStatus* status, gx::InflateStatus value)
{
    if (status)
        *status = value;
}
} // namespace

namespace gx
{

std::size_t inflateLimit()
{
    return s_inflateLimit.load();
}

void setInflateLimit(std::size_t bytes)
{
    s_inflateLimit.store(bytes);
}

} // namespace gx

unsigned int gxInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    return gxInflateMemoryWithLimit(in, inLength, out, gx::inflateLimit());
}

namespace
{

// Inflates one stream into a buffer that starts small and doubles up to limit as output arrives.
// windowBits chooses the accepted headers (zlib's inflateInit2).
unsigned int inflateGrowing(const unsigned char* in, unsigned int inLength, unsigned char** out,
                            std::size_t limit, gx::InflateStatus* status, int windowBits)
{
    *out = nullptr;
    // The result is counted in an unsigned int.
    limit = std::min<std::size_t>(limit, UINT_MAX);
    // Tested before the null check, so a null input of length 0 counts as Truncated, not Corrupt.
    if (inLength == 0)
    {
        setStatus(status, gx::InflateStatus::Truncated);
        return 0;
    }
    if (!in || limit == 0)
    {
        setStatus(status, !in ? gx::InflateStatus::Corrupt : gx::InflateStatus::TooLarge);
        return 0;
    }

    // A cap below 256 KiB shrinks the first buffer as well, so the buffer stays within the cap
    // from the start.
    std::size_t bufferSize = std::min(kInitialMemoryBuffer, limit);
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer)
    {
        setStatus(status, gx::InflateStatus::OutOfMemory);
        return 0;
    }

    // Zeroed, so the allocator hooks are null and zlib uses its own defaults. The const_cast below
    // is for zlib's parameter type; inflate only reads the input.
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    if (inflateInit2(&stream, windowBits) != Z_OK)
    {
        std::free(buffer);
        setStatus(status, gx::InflateStatus::OutOfMemory);
        return 0;
    }

    std::size_t produced = 0;
    gx::InflateStatus outcome = gx::InflateStatus::Ok;
    for (;;)
    {
        // Set anew on each pass, because realloc may have moved the buffer; produced marks where
        // the output so far ends.
        stream.next_out = buffer + produced;
        stream.avail_out = static_cast<uInt>(bufferSize - produced);
        const int err = inflate(&stream, Z_NO_FLUSH);
        produced = bufferSize - stream.avail_out;

        if (err == Z_STREAM_END)
            break;
        // A stream that asks for a preset dictionary counts as corrupt, since none is supplied.
        // Z_BUF_ERROR is not an outcome here: it only means no progress was possible, and the test
        // for room left sorts it out.
        if (err == Z_NEED_DICT || err == Z_DATA_ERROR || err == Z_STREAM_ERROR)
        {
            outcome = gx::InflateStatus::Corrupt;
            break;
        }
        if (err == Z_MEM_ERROR)
        {
            outcome = gx::InflateStatus::OutOfMemory;
            break;
        }
        if (stream.avail_out > 0)
        {
            // Room left and no end: the input ran out before the stream's end marker.
            outcome = gx::InflateStatus::Truncated;
            break;
        }
        // The buffer is full: double it, up to the cap.
        if (bufferSize >= limit)
        {
            outcome = gx::InflateStatus::TooLarge;
            break;
        }
        // With a 64 MiB cap the sizes run 256 KiB, 512 KiB, 1 MiB and so on; min makes the last
        // step land on the cap when doubling would pass it.
        const std::size_t newSize = std::min(bufferSize * 2, limit);
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, newSize));
        if (!grown)
        {
            // A failed realloc leaves the old block allocated, and buffer still points to it, so
            // the common exit below frees it.
            outcome = gx::InflateStatus::OutOfMemory;
            break;
        }
        buffer = grown;
        bufferSize = newSize;
    }

    // Runs for every outcome to release zlib's state; an earlier failure keeps its own status.
    if (inflateEnd(&stream) != Z_OK && outcome == gx::InflateStatus::Ok)
        outcome = gx::InflateStatus::Corrupt;
    setStatus(status, outcome);
    if (outcome != gx::InflateStatus::Ok)
    {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    // The cast loses nothing, as limit was held to UINT_MAX. A valid stream with no content also
    // ends here: length 0, status Ok and a buffer the caller must free.
    return static_cast<unsigned int>(produced);
}

} // namespace

unsigned int gxInflateMemoryWithLimit(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                      std::size_t limit, gx::InflateStatus* status)
{
    // 15 window bits + 32: a zlib or a gzip header, detected from the data.
    return inflateGrowing(in, inLength, out, limit, status, 15 + 32);
}

// gzread passes a file without a gzip header through unchanged, so such a file comes back as it
// is.
int gxInflateGZipFile(const char* path, unsigned char** out)
{
    *out = nullptr;
    if (!path)
        return -1;
    gzFile file = gzopen(path, "rb");
    if (!file)
        return -1;

    // The length is returned as an int, so the cap is held to INT_MAX too.
    const std::size_t limit = std::min<std::size_t>(gx::inflateLimit(), INT_MAX);
    std::size_t capacity = std::min(kGZipChunk, std::max<std::size_t>(limit, 1));
    std::size_t total = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    bool ok = buffer != nullptr;
    while (ok)
    {
        // Growing comes before reading, so want below is at least 1 and a short read really means
        // the data stopped.
        if (total == capacity)
        {
            if (capacity >= limit)
            {
                // One byte more than the cap allows means the file is too large.
                unsigned char probe;
                const int extra = gzread(file, &probe, 1);
                ok = extra == 0;
                if (ok)
                {
                    // A 0 from gzread does not prove a proper end: a stream cut short can give 0
                    // too, with the error kept for gzerror.
                    int errnum = Z_OK;
                    gzerror(file, &errnum);
                    ok = errnum == Z_OK || errnum == Z_STREAM_END;
                }
                break;
            }
            const std::size_t newCapacity = std::min(capacity * 2, limit);
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, newCapacity));
            if (!grown)
            {
                ok = false;
                break;
            }
            buffer = grown;
            capacity = newCapacity;
        }
        const auto want = static_cast<unsigned>(capacity - total);
        const int got = gzread(file, buffer + total, want);
        if (got < 0)
        {
            ok = false;
            break;
        }
        total += static_cast<std::size_t>(got);
        if (static_cast<unsigned>(got) < want)
        {
            // The end of the data, or a damaged or truncated stream: tell them apart.
            int errnum = Z_OK;
            gzerror(file, &errnum);
            ok = errnum == Z_OK || errnum == Z_STREAM_END;
            break;
        }
    }
    // Closed only after the gzerror calls, which need the open handle.
    gzclose(file);
    if (!ok)
    {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int gxInflateGXZData(const unsigned char* data, std::size_t length, unsigned char** out)
{
    *out = nullptr;
    if (!data || length < 16)
        return -1;
    if (std::memcmp(data, "GXZ!", 4) != 0)
        return -1;
    const unsigned compressionType = readBE16(data + 4);
    const unsigned version = readBE16(data + 6);
    if (version > 2 || compressionType != 0)
        return -1;
    // Bytes 00 01 00 00 read as 65536, which makes the output limit below 65537.
    const std::uint32_t expected = readBE32(data + 12);
    if (expected > std::min<std::size_t>(gx::inflateLimit(), INT_MAX))
        return -1;

    // zlib counts its input in an unsigned int; a longer payload would be cut by the cast below.
    if (length - 16 > UINT_MAX)
        return -1;
    // The declared length only bounds the output: the buffer grows as the stream inflates, so a
    // short file that claims a large length costs only what it holds. One byte past the claim tells
    // a longer stream apart.
    unsigned char* buffer = nullptr;
    gx::InflateStatus status = gx::InflateStatus::Ok;
    // The extra byte also leaves room in the buffer when the output matches the claim, so inflate
    // can go on to the stream's checksum and report the end.
    const unsigned produced = inflateGrowing(data + 16, static_cast<unsigned>(length - 16), &buffer,
                                             std::size_t{expected} + 1, &status, 15);
    // A stream shorter than its claim still ends with Ok, so the length needs its own test. On any
    // other status buffer is null, which free accepts.
    if (status != gx::InflateStatus::Ok || produced != expected)
    {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(expected);
}

int gxInflateGXZFile(const char* path, unsigned char** out)
{
    *out = nullptr;
    unsigned char* data = nullptr;
    const int length = gxLoadFileIntoMemory(path, &data);
    if (length < 0)
        return -1;
    // The result has its own buffer, so the file's bytes are freed on success and failure alike.
    const int result = gxInflateGXZData(data, static_cast<std::size_t>(length), out);
    std::free(data);
    return result;
}
