// The kit's serialized blob format, as it comes from the server and from other players.
#include "kit/kernel/VZCompressableData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VZCompressableData::setDisableCompression(false);
    platform::Data input(data, size);
    auto out = VZCompressableData::uncompressedDataFromSerializedData(input);
    if (out)
    {
        if (out->length() > VZCompressableData::kMaxUncompressedSize && out->length() != size)
            std::abort();
        // What was read serialises again and reads back the same.
        auto again = VZCompressableData::uncompressedDataFromSerializedData(
            VZCompressableData::serializedDataFromData(*out));
        if (!again || *again != *out)
            std::abort();
    }
    VZCompressableData::inflateBounded(input, VZCompressableData::kMaxUncompressedSize);
    return 0;
}
