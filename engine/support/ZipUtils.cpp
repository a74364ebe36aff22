/*
 * Gives no output from any inflate call: *out becomes null, and the result is 0 from the memory
 * calls and -1 from the others. The out pointer is written unconditionally, so it must not be
 * null.
 */
#include "engine/support/ZipUtils.h"

namespace gx
{
// 64 << 20 is 67,108,864 bytes.
std::size_t inflateLimit() { return 64u << 20; }
void setInflateLimit(std::size_t) {}
} // namespace gx

unsigned int gxInflateMemory(const unsigned char*, unsigned int, unsigned char** out)
{
    *out = nullptr;
    return 0;
}
unsigned int gxInflateMemoryWithLimit(const unsigned char*, unsigned int, unsigned char** out, std::size_t,
                                      gx::InflateStatus*)
{
    *out = nullptr;
    return 0;
}
int gxInflateGZipFile(const char*, unsigned char** out)
{
    *out = nullptr;
    return -1;
}
int gxInflateGXZFile(const char*, unsigned char** out)
{
    *out = nullptr;
    return -1;
}
int gxInflateGXZData(const unsigned char*, std::size_t, unsigned char** out)
{
    *out = nullptr;
    return -1;
}
