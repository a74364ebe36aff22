/*
 * Holds a block of bytes either raw or as a zlib stream, and converts it to and from a serialized
 * form. m_uncompressedSize tells the two states apart: 0 means m_data is raw, anything else is the
 * original length of the compressed bytes. Serialized compressed data is the magic, that length in
 * four bytes and the stream, while raw data normally goes out with no header. A process-wide
 * switch, which starts as disabled, makes the static conversion pair pass data through untouched.
 */
#include "kit/kernel/VZCompressableData.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <limits>

namespace
{
std::atomic<bool> sDisableCompression{true};
std::atomic<bool> sVerbose{false};

// Raw bytes that a reader would take for a header (the magic and a length after it).
bool readsAsHeader(const platform::Data& data)
{
    // The length test comes first so that memcmp never reads past the end of short data.
    return data.length() >= VZCompressableData::kHeaderLength &&
           std::memcmp(data.bytes(), VZCompressableData::kMagic, VZCompressableData::kMagicLength) == 0;
}
} // namespace

void VZCompressableData::setDisableCompression(bool disable)
{
    sDisableCompression.store(disable);
}

bool VZCompressableData::isCompressionDisabled()
{
    return sDisableCompression.load();
}

void VZCompressableData::setVerbose(bool verbose)
{
    sVerbose.store(verbose);
}

bool VZCompressableData::isVerbose()
{
    return sVerbose.load();
}

VZCompressableData VZCompressableData::dataWithBytes(const void* bytes, std::size_t length, bool compress)
{
    VZCompressableData d;
    d.m_data = platform::Data(bytes, length);
    if (compress)
        d.compress();
    return d;
}

VZCompressableData VZCompressableData::dataWithData(const platform::Data& data, bool compress)
{
    return dataWithBytes(data.bytes(), data.length(), compress);
}

VZCompressableData VZCompressableData::dataWithSerializedData(const platform::Data& serialized)
{
    VZCompressableData d;
    if (readsAsHeader(serialized))
    {
        const std::uint8_t* p = serialized.bytes() + kMagicLength;
        // The size is stored lowest byte first, so the bytes 0, 1, 0, 0 give 256. Widening before
        // the shift keeps a high top byte from overflowing a signed int.
        d.m_uncompressedSize = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16 |
                               static_cast<std::uint32_t>(p[3]) << 24;
        d.m_data = platform::Data(serialized.bytes() + kHeaderLength, serialized.length() - kHeaderLength);
        return d;
    }
    d.m_data = serialized;
    return d;
}

void VZCompressableData::compress()
{
    if (isCompressionDisabled())
        return;
    compressKeepingWhen(false);
}

void VZCompressableData::compressKeepingWhen(bool alwaysKeep)
{
    // A second pass would overwrite the original length with the compressed one. Empty data stays
    // raw, since its length of 0 could not mark it as compressed.
    if (m_data.empty() || m_uncompressedSize != 0)
        return;
    // The header has only 32 bits for the length, so longer data stays raw.
    if (m_data.length() > std::numeric_limits<std::uint32_t>::max())
        return;
    // compressBound gives the worst-case size, so the buffer is large enough; the call then
    // replaces outLength with the bytes really written.
    uLongf outLength = compressBound(static_cast<uLong>(m_data.length()));
    platform::Data out;
    out.setLength(outLength);
    if (::compress(out.mutableBytes(), &outLength, m_data.bytes(), static_cast<uLong>(m_data.length())) !=
        Z_OK)
        return;
    // The stream must save more than the header costs; when the totals are equal the data stays
    // raw.
    if (!alwaysKeep && m_data.length() <= outLength + kHeaderLength)
        return;
    out.setLength(outLength);
    // The original length has to be read before m_data is replaced by the stream.
    m_uncompressedSize = static_cast<std::uint32_t>(m_data.length());
    m_data = std::move(out);
}

std::optional<platform::Data> VZCompressableData::inflateBounded(const platform::Data& stream,
                                                                 std::size_t maxLength)
{
    if (stream.empty() || stream.length() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    platform::Data out;
    // One byte beyond the limit tells a stream that would go on from one that ends at it.
    out.setLength(maxLength + 1);
    z.next_in = const_cast<Bytef*>(stream.bytes());
    z.avail_in = static_cast<uInt>(stream.length());
    z.next_out = out.mutableBytes();
    z.avail_out = static_cast<uInt>(out.length());
    // One call must finish the whole stream. With a limit of 100 the buffer holds 101 bytes: a
    // 101-byte result can still end normally and is caught by the length test, while a longer one
    // runs out of room and never reaches Z_STREAM_END.
    int rc = inflate(&z, Z_FINISH);
    std::size_t produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced > maxLength)
        return std::nullopt;
    out.setLength(produced);
    return out;
}

std::optional<platform::Data> VZCompressableData::uncompressedData() const
{
    if (m_uncompressedSize == 0)
        return m_data;
    // The size may come straight from a header, so it is checked before a buffer of that size is
    // allocated.
    if (m_uncompressedSize > kMaxUncompressedSize)
        return std::nullopt;
    auto out = inflateBounded(m_data, m_uncompressedSize);
    // Results shorter than declared are refused too: a header saying 100 over a stream that yields
    // 80 gives nothing.
    if (!out || out->length() != m_uncompressedSize)
        return std::nullopt;
    return out;
}

bool VZCompressableData::uncompress()
{
    if (m_uncompressedSize == 0)
        return true;
    auto out = uncompressedData();
    if (!out)
        return false;
    // Both members change only after a successful inflate, so a failure leaves the object
    // compressed as it was.
    m_data = std::move(*out);
    m_uncompressedSize = 0;
    return true;
}

std::size_t VZCompressableData::length() const
{
    return m_uncompressedSize != 0 ? m_uncompressedSize : m_data.length();
}

platform::Data VZCompressableData::serializedData() const
{
    if (m_uncompressedSize == 0 && readsAsHeader(m_data))
    {
        // Raw bytes that begin like a header would be read back as one: such data always goes out
        // compressed behind a header of its own, whatever it saves.
        VZCompressableData wrapped = *this;
        // This bypasses the disable switch, which only compress() consults. The copy then has a
        // nonzero size, so the nested call skips this branch and recursion stops after one level.
        wrapped.compressKeepingWhen(true);
        if (wrapped.m_uncompressedSize != 0)
            return wrapped.serializedData();
    }
    if (m_uncompressedSize == 0)
        return m_data;
    platform::Data out;
    out.vector().reserve(kHeaderLength + m_data.length());
    out.append(kMagic, kMagicLength);
    const std::uint8_t size[4] = {static_cast<std::uint8_t>(m_uncompressedSize),
                                  static_cast<std::uint8_t>(m_uncompressedSize >> 8),
                                  static_cast<std::uint8_t>(m_uncompressedSize >> 16),
                                  static_cast<std::uint8_t>(m_uncompressedSize >> 24)};
    out.append(size, sizeof size);
    out.append(m_data);
    return out;
}

platform::Data VZCompressableData::serializedDataFromData(const platform::Data& data)
{
    if (isCompressionDisabled())
        return data;
    return dataWithData(data, true).serializedData();
}

std::optional<platform::Data>
VZCompressableData::uncompressedDataFromSerializedData(const platform::Data& serialized)
{
    // The switch must stand as it did when the blob was written: one with a header, read while
    // disabled, comes back still compressed with its header in place.
    if (isCompressionDisabled())
        return serialized;
    return dataWithSerializedData(serialized).uncompressedData();
}
