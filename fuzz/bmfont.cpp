// The text of a bitmap-font description file, read into a font configuration.
#include "engine/core/GXLabelBMFont.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto configuration = platform::make<GXBMFontConfiguration>();
    std::string error;
    if (configuration->parseConfigText(bdfuzz::text(data, size), "fuzz/font.fnt", &error))
    {
        (void)configuration->fontDef('A');
        (void)configuration->kerning().size();
    }
    return 0;
}
