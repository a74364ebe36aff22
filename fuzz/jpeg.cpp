// JPEG decoding.
#include "fuzz/FuzzInput.h"
#include "platform/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)platform::Image::decodeJPEG(platform::Data(data, size));
    // Input that does not decode is an ordinary outcome, so also 0.
    return 0;
}
