/*
 * Holds the shared content scale and turns GL errors and type information into readable text.
 */
#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

std::atomic<float> __gxContentScaleFactor{1.f};

namespace gx
{

void checkGLError(const char* where)
{
    // Reading the error also clears it, so one call logs at most one.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        platform::logf("OpenGL error 0x%04X in %s", error, where);
    }
}

std::string className(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    // __cxa_demangle allocates with malloc; after a failure name is null, which free accepts.
    std::free(name);
    return result;
}

std::string describePrefix(const std::type_info& type, const void* address)
{
    return platform::format("<%s = %08X", className(type).c_str(),
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu));
}

} // namespace gx
