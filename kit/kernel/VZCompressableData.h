#pragma once
// The kit's serialized blob format: raw bytes, or the 8-byte magic "VZZLHDR0", the uncompressed
// length as unsigned 32-bit little-endian and a zlib stream. Blobs come from the server and from
// other players, so reading is bounded: a declared length above kMaxUncompressedSize, or a stream
// that does not inflate to exactly the declared length, is refused.

#include "platform/foundation/Data.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class VZCompressableData
{
public:
    static constexpr char kMagic[] = "VZZLHDR0";
    static constexpr std::size_t kMagicLength = 8;
    static constexpr std::size_t kHeaderLength = 12;
    // The largest blob the game service stores; nothing larger is ever inflated.
    static constexpr std::size_t kMaxUncompressedSize = 262144;

    // Process-wide switch, set once while the kit starts; on (compression disabled) until then.
    static void setDisableCompression(bool disable);
    [[nodiscard]] static bool isCompressionDisabled();
    // Process-wide switch set with the kit's "output compression ratio" setting; off until then.
    // The blob format itself reports nothing: the cloud storage's own verbose switch logs ratios.
    static void setVerbose(bool verbose);
    [[nodiscard]] static bool isVerbose();

    static VZCompressableData dataWithBytes(const void* bytes, std::size_t length, bool compress);
    static VZCompressableData dataWithData(const platform::Data& data, bool compress);
    // Header read when the input has at least 12 bytes and starts with the magic; raw otherwise.
    static VZCompressableData dataWithSerializedData(const platform::Data& serialized);

    // Keeps the compressed form only when it saves more than the header's 12 bytes.
    void compress();
    // False (and nothing changed) when the stream does not inflate to the declared length.
    bool uncompress();
    // The raw bytes; nothing when the stream is refused.
    [[nodiscard]] std::optional<platform::Data> uncompressedData() const;
    // The uncompressed length (declared when compressed).
    [[nodiscard]] std::size_t length() const;
    // Raw data that begins with the magic is written compressed behind a header, so that what is
    // written always reads back as it was.
    [[nodiscard]] platform::Data serializedData() const;

    [[nodiscard]] const platform::Data& data() const noexcept { return m_data; }
    // 0 means the data is raw.
    [[nodiscard]] std::uint32_t uncompressedSize() const noexcept { return m_uncompressedSize; }

    // With compression disabled both return the input unchanged.
    static platform::Data serializedDataFromData(const platform::Data& data);
    static std::optional<platform::Data> uncompressedDataFromSerializedData(const platform::Data& serialized);

    // Inflates a bare zlib stream of at most maxLength bytes; nothing when it is longer, cut short
    // or not zlib. Used by the headerless legacy blobs too.
    static std::optional<platform::Data> inflateBounded(const platform::Data& stream, std::size_t maxLength);

private:
    // Compresses raw data; keeps the compressed form when it saves more than the header, or always.
    void compressKeepingWhen(bool alwaysKeep);

    platform::Data m_data;
    std::uint32_t m_uncompressedSize = 0;
};
