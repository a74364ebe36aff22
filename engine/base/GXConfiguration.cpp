/*
 * Queries the GL driver and the system version in the constructor and keeps the answers for the
 * getters. The extension string is stored first, because the feature flags are found by searching
 * it through checkForGLExtension. The shared instance is made on first request and kept from then
 * on.
 */
#include "engine/base/GXConfiguration.h"

#include "engine/base/gxMacros.h"

#include "platform/gl/GL.h"

#include <string>

namespace gx
{
std::string systemVersion(); // GXDirector.cpp
}

namespace
{
GXConfiguration* s_sharedConfiguration = nullptr;
// Filled by the constructor and read by checkForGLExtension; it lives outside the object, so all
// instances would share it.
std::string s_extensions;
} // namespace

GXConfiguration* GXConfiguration::sharedConfiguration()
{
    if (!s_sharedConfiguration)
    {
        s_sharedConfiguration = new GXConfiguration();
        s_sharedConfiguration->retain();
    }
    return s_sharedConfiguration;
}

// Puts up to four dot-separated components into bytes from the top down: "4.2.1" adds 4 << 24, 2
// << 16 and 1 << 8. Missing components stay 0, further ones are ignored, and only the low 8 bits
// of each are kept. "10.3b2" gives 0x0A030000, as reading stops at the b.
std::uint32_t GXConfiguration::packVersion(std::string_view version)
{
    std::uint32_t packed = 0;
    int index = 0;
    std::size_t start = 0;
    while (index < 4)
    {
        const std::size_t dot = version.find('.', start);
        const std::string_view part =
            version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // The component's integer value: leading digits, 0 when there are none.
        std::uint32_t value = 0;
        for (char c : part)
        {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        packed += (value & 0xFF) << (24 - 8 * index);
        ++index;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return packed;
}

GXConfiguration::GXConfiguration()
{
    OSVersion_ = packVersion(gx::systemVersion());

    const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString can return null, for instance on an error, and a std::string must not be built
    // from null; an empty list makes every extension test fail.
    s_extensions = ext ? ext : "";
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelviewStackDepth_);

    // The multisample limit exists only with the multisample extension; asking without it is a GL error.
    if (OSVersion_ >= 0x04000000 && checkForGLExtension("GL_APPLE_framebuffer_multisample"))
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamplesAllowed_);
    else
        maxSamplesAllowed_ = 0;

    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    supportsNPOT_ = checkForGLExtension("GL_APPLE_texture_2D_limited_npot");
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");

    gx::checkGLError("-[GXConfiguration init]");
}

// Compares whole space-separated names, since a plain substring search would also accept a name
// that is merely the beginning of a longer one.
bool GXConfiguration::checkForGLExtension(std::string_view name) const
{
    std::string_view all = s_extensions;
    std::size_t start = 0;
    while (start <= all.size())
    {
        const std::size_t space = all.find(' ', start);
        const std::string_view piece =
            all.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        // Empty pieces come from doubled or trailing spaces; skipping them also means an empty
        // name is never found.
        if (!piece.empty() && piece == name)
            return true;
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return false;
}
