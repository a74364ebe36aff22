#pragma once
// OpenGL ES 1.1 for the whole system: include this instead of <GLES/gl.h>.
//
// The GLES 1 library exports the core 1.1 functions (and glPointSizePointerOES) only. The other
// extension functions (framebuffer objects, discard, multisample) are loaded through
// eglGetProcAddress when the first context is made, and are reached under their usual names
// through the macros below.
// eglGetProcAddress answers a callable entry even for functions the driver lacks, so whether an
// extension may be used is decided by its name in the extension string (platform::gl::hasExtension
// or GXConfiguration), never by the function pointer.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>
#include <string_view>

#ifndef GL_BGRA
#define GL_BGRA GL_BGRA_EXT
#endif

// X(name, PFN type) for every extension function the system may call.
#define PLATFORM_GL_EXTENSION_FUNCTIONS(X)                                                                   \
    X(glIsRenderbufferOES, PFNGLISRENDERBUFFEROESPROC)                                                       \
    X(glBindRenderbufferOES, PFNGLBINDRENDERBUFFEROESPROC)                                                   \
    X(glDeleteRenderbuffersOES, PFNGLDELETERENDERBUFFERSOESPROC)                                             \
    X(glGenRenderbuffersOES, PFNGLGENRENDERBUFFERSOESPROC)                                                   \
    X(glRenderbufferStorageOES, PFNGLRENDERBUFFERSTORAGEOESPROC)                                             \
    X(glGetRenderbufferParameterivOES, PFNGLGETRENDERBUFFERPARAMETERIVOESPROC)                               \
    X(glIsFramebufferOES, PFNGLISFRAMEBUFFEROESPROC)                                                         \
    X(glBindFramebufferOES, PFNGLBINDFRAMEBUFFEROESPROC)                                                     \
    X(glDeleteFramebuffersOES, PFNGLDELETEFRAMEBUFFERSOESPROC)                                               \
    X(glGenFramebuffersOES, PFNGLGENFRAMEBUFFERSOESPROC)                                                     \
    X(glCheckFramebufferStatusOES, PFNGLCHECKFRAMEBUFFERSTATUSOESPROC)                                       \
    X(glFramebufferRenderbufferOES, PFNGLFRAMEBUFFERRENDERBUFFEROESPROC)                                     \
    X(glFramebufferTexture2DOES, PFNGLFRAMEBUFFERTEXTURE2DOESPROC)                                           \
    X(glGetFramebufferAttachmentParameterivOES, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC)             \
    X(glGenerateMipmapOES, PFNGLGENERATEMIPMAPOESPROC)                                                       \
    X(glDiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC)                                               \
    X(glRenderbufferStorageMultisampleAPPLE, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC)                   \
    X(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)

#define PLATFORM_GL_DECLARE_POINTER(name, type) extern "C" type platform_##name;
PLATFORM_GL_EXTENSION_FUNCTIONS(PLATFORM_GL_DECLARE_POINTER)
#undef PLATFORM_GL_DECLARE_POINTER

#define glIsRenderbufferOES platform_glIsRenderbufferOES
#define glBindRenderbufferOES platform_glBindRenderbufferOES
#define glDeleteRenderbuffersOES platform_glDeleteRenderbuffersOES
#define glGenRenderbuffersOES platform_glGenRenderbuffersOES
#define glRenderbufferStorageOES platform_glRenderbufferStorageOES
#define glGetRenderbufferParameterivOES platform_glGetRenderbufferParameterivOES
#define glIsFramebufferOES platform_glIsFramebufferOES
#define glBindFramebufferOES platform_glBindFramebufferOES
#define glDeleteFramebuffersOES platform_glDeleteFramebuffersOES
#define glGenFramebuffersOES platform_glGenFramebuffersOES
#define glCheckFramebufferStatusOES platform_glCheckFramebufferStatusOES
#define glFramebufferRenderbufferOES platform_glFramebufferRenderbufferOES
#define glFramebufferTexture2DOES platform_glFramebufferTexture2DOES
#define glGetFramebufferAttachmentParameterivOES platform_glGetFramebufferAttachmentParameterivOES
#define glGenerateMipmapOES platform_glGenerateMipmapOES
#define glDiscardFramebufferEXT platform_glDiscardFramebufferEXT
#define glRenderbufferStorageMultisampleAPPLE platform_glRenderbufferStorageMultisampleAPPLE
#define glResolveMultisampleFramebufferAPPLE platform_glResolveMultisampleFramebufferAPPLE

namespace platform::gl
{

// The extension string of the context current on this thread ("" when none is current).
[[nodiscard]] std::string extensions();
// Whether the current context lists exactly this extension name (space-separated words).
[[nodiscard]] bool hasExtension(std::string_view name);

} // namespace platform::gl
