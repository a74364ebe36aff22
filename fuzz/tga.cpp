// TGA files, read through a path as the engine reads them.
#include "engine/base/TGAImage.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bdfuzz::MemoryFile file(data, size);
    tgaDestroy(tgaLoad(file.path().c_str()));
    return 0;
}
