// JSON decoding into values, and what decodes encoded again.
#include "fuzz/FuzzInput.h"
#include "kit/kernel/VZJsonCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = VZJsonCoder::decodeJsonValue(bdfuzz::text(data, size));
    if (value)
        (void)VZJsonCoder::encodeObject(*value);
    (void)VZJsonCoder::decodeJson(bdfuzz::text(data, size));
    return 0;
}
