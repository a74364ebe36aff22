/*
 * Gzip compression and gzip or zlib inflation, each for whole buffers in memory and for stdio
 * streams fed through fixed blocks. The path functions open both files, hand them to the stream
 * functions and pass the status back, so the stream loops know nothing of paths. Each z_stream
 * lives within one call, and nothing is shared between calls. Inflation checks the caller's cap
 * while output is being produced, so an oversized result is given up early.
 */
#include "kit/netlib/http/NLCompression.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace nl
{
namespace
{
// Block size of the stream functions, growth step of compressData, and the least starting size of
// the inflate buffer unless the cap is smaller.
constexpr std::size_t kChunk = 16384;

// Opens the destination as a new or emptied file of mode 0600.
std::FILE* createDestination(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    // fdopen owns the descriptor only if it succeeds; after a failure it must still be closed
    // here.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f)
        ::close(fd);
    return f;
}
} // namespace

std::optional<platform::Data> compressData(const platform::Data& data)
{
    if (data.empty())
        return data;
    z_stream z{};
    // 31 is the largest window (15) plus 16, which asks zlib for a gzip wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> out(kChunk);
    z.next_in = const_cast<Bytef*>(data.bytes());
    z.avail_in = static_cast<uInt>(data.length());
    int status;
    do
    {
        // Output of 40000 bytes grows the buffer from 16384 to 32768 and 49152, then it is cut to
        // 40000. A resize may move the buffer, so next_out is worked out again from total_out on
        // each turn.
        if (z.total_out >= out.size())
            out.resize(out.size() + kChunk);
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = deflate(&z, Z_FINISH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && z.avail_out == 0));
    std::size_t produced = z.total_out;
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return platform::Data(std::move(out));
}

std::optional<platform::Data> uncompressZippedData(const platform::Data& data, std::uint64_t maxSize)
{
    if (data.empty())
        return data;
    z_stream z{};
    // 47 is the largest window (15) plus 32, which lets zlib tell gzip from zlib by the header.
    if (inflateInit2(&z, 47) != Z_OK)
        return std::nullopt;
    // The buffer starts at twice the input and doubles as the output grows, up to one byte past the
    // cap (which tells a result over the cap from one that fills it).
    const std::uint64_t limit = maxSize + 1;
    // With 10000 bytes of input and a cap of 1000000, the sizes are 20000, 40000 and so on to
    // 640000, then 1000001.
    std::vector<std::uint8_t> out(
        std::min<std::uint64_t>(std::max<std::uint64_t>(2 * data.length(), kChunk), limit));
    z.next_in = const_cast<Bytef*>(data.bytes());
    z.avail_in = static_cast<uInt>(data.length());
    int status = Z_OK;
    while (status == Z_OK)
    {
        if (z.total_out >= out.size())
        {
            // A full buffer of this size already holds one byte too many, so the size check below
            // refuses it.
            if (out.size() >= limit)
                break;
            const std::size_t grown =
                std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(out.size()), limit);
            out.reserve(grown); // exactly: growing by resize alone may take twice that
            out.resize(grown);
        }
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = inflate(&z, Z_SYNC_FLUSH);
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break; // truncated input
    }
    std::size_t produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END || produced > maxSize)
        return std::nullopt;
    out.resize(produced);
    return platform::Data(std::move(out));
}

int compressDataFromSource(std::FILE* source, std::FILE* destination)
{
    z_stream z{};
    int status = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK)
        return status;
    std::vector<std::uint8_t> in(kChunk), out(kChunk);
    int flush;
    do
    {
        z.avail_in = static_cast<uInt>(std::fread(in.data(), 1, kChunk, source));
        if (std::ferror(source))
        {
            deflateEnd(&z);
            return -1;
        }
        // A source of exactly 16384 bytes shows its end only on the next, empty read, which then
        // finishes the stream.
        flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in.data();
        do
        {
            // A completely filled block may mean that more output is waiting, so deflate runs
            // until it leaves room.
            z.avail_out = kChunk;
            z.next_out = out.data();
            status = deflate(&z, flush);
            std::size_t have = kChunk - z.avail_out;
            if (std::fwrite(out.data(), 1, have, destination) != have || std::ferror(destination))
            {
                deflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return status == Z_STREAM_END ? Z_OK : status;
}

int uncompressZippedDataFromSource(std::FILE* source, std::FILE* destination, std::uint64_t maxSize)
{
    z_stream z{};
    int status = inflateInit2(&z, 47);
    if (status != Z_OK)
        return status;
    std::vector<std::uint8_t> in(kChunk), out(kChunk);
    std::uint64_t total = 0;
    do
    {
        z.avail_in = static_cast<uInt>(std::fread(in.data(), 1, kChunk, source));
        if (std::ferror(source))
        {
            inflateEnd(&z);
            return -1;
        }
        // The source ended before the stream did, so the final status check gives Z_DATA_ERROR; an
        // empty source ends the same way.
        if (z.avail_in == 0)
            break;
        z.next_in = in.data();
        do
        {
            z.avail_out = kChunk;
            z.next_out = out.data();
            status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_NEED_DICT)
                status = Z_DATA_ERROR;
            // Z_BUF_ERROR is let through: it only says that this block of input is used up.
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR)
            {
                inflateEnd(&z);
                return status;
            }
            std::size_t have = kChunk - z.avail_out;
            total += have;
            // Checked before writing, so the destination never gets more than maxSize bytes. With
            // a cap of 20000, a first full block is written and a second one (32768 in all) is
            // refused.
            if (total > maxSize)
            {
                inflateEnd(&z);
                return Z_DATA_ERROR;
            }
            if (std::fwrite(out.data(), 1, have, destination) != have || std::ferror(destination))
            {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END);
    inflateEnd(&z);
    return status == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

int compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath)
{
    std::FILE* dest = createDestination(destinationPath);
    if (!dest)
        return 1;
    // The destination is already created or emptied by now, so a source that cannot be opened
    // leaves an empty file.
    std::FILE* src = std::fopen(sourcePath.c_str(), "rbe");
    if (!src)
    {
        std::fclose(dest);
        return -1;
    }
    int status = compressDataFromSource(src, dest);
    std::fclose(src);
    // fclose writes out what is still buffered, so a write error may show only here; an earlier
    // error keeps its code.
    if (std::fclose(dest) != 0 && status == 0)
        status = -1;
    return status;
}

int uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                 std::uint64_t maxSize)
{
    std::FILE* dest = createDestination(destinationPath);
    if (!dest)
        return 1;
    std::FILE* src = std::fopen(sourcePath.c_str(), "rbe");
    if (!src)
    {
        std::fclose(dest);
        return -1;
    }
    // A failure part way leaves the bytes written so far in the destination, so the status must be
    // checked before the file is used.
    int status = uncompressZippedDataFromSource(src, dest, maxSize);
    std::fclose(src);
    if (std::fclose(dest) != 0 && status == 0)
        status = -1;
    return status;
}

} // namespace nl
