// PNG decoding; a decoded image is read back as RGBA.
#include "fuzz/FuzzInput.h"
#include "platform/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto image = platform::Image::decodePNG(platform::Data(data, size));
    if (image)
        (void)image->pngRepresentation();
    return 0;
}
