// Inflation: zlib or gzip from memory, gzip files, the ".gxz" container, and base64.
#include "engine/base/ZipUtils.h"
#include "engine/base/base64.h"
#include "fuzz/FuzzInput.h"

#include <climits>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two calls below cast the size to unsigned, which would cut a larger value short.
    if (size > UINT_MAX)
        return 0;
    unsigned char* out = nullptr;
    // The limit passed is 16 * 2^20 = 16777216.
    gxInflateMemoryWithLimit(data, static_cast<unsigned>(size), &out, std::size_t{16} << 20);
    std::free(out);
    gxInflateGXZData(data, size, &out);
    std::free(out);
    // The gzip reader takes a path, so the file object must outlive that call.
    bdfuzz::MemoryFile file(data, size);
    gxInflateGZipFile(file.path().c_str(), &out);
    std::free(out);
    base64Decode(data, static_cast<unsigned>(size), &out);
    std::free(out);
    return 0;
}
