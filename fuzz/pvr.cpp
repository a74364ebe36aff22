// The PVR container: header and mipmap levels (no GL upload).
#include "engine/core/GXTexturePVR.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto pvr = platform::make<GXTexturePVR>();
    (void)pvr->unpackPVRData(data, size);
    return 0;
}
