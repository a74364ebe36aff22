#pragma once
// A texture file in the PVR version 2 container (plain, ".gz" or ".gxz"): the 52-byte header,
// the pixel format from a fixed table, the mipmap levels, uploaded into one GL texture. PVRTC
// levels need the GL's PVRTC extension (absent here: such files are refused).

#include "platform/foundation/Object.h"
#include "platform/gl/GL.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct GXPVRMipmap
{
    const unsigned char* address;
    unsigned int len;
};

enum
{
    GX_PVR_MAX_MIPMAPS = 16,
};

class GXTexturePVR : public platform::Object
{
public:
    GXTexturePVR() = default;
    ~GXTexturePVR() override;
    GXTexturePVR(const GXTexturePVR&) = delete;
    GXTexturePVR& operator=(const GXTexturePVR&) = delete;

    static platform::Ref<GXTexturePVR> pvrTextureWithContentsOfFile(const std::string& path);
    // A "file:" URL; anything else gives nothing.
    static platform::Ref<GXTexturePVR> pvrTextureWithContentsOfURL(const std::string& url);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithContentsOfURL(const std::string& url);

    // Accepts the header and finds the levels (addresses point into data).
    bool unpackPVRData(const unsigned char* data, std::size_t length);
    // Uploads every level found; the data given to unpackPVRData must still be alive.
    bool createGLTexture();

    [[nodiscard]] GLuint name() const { return name_; }
    [[nodiscard]] std::uint32_t width() const { return width_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }
    [[nodiscard]] bool hasAlpha() const { return hasAlpha_; }
    [[nodiscard]] bool retainName() const { return retainName_; }
    void setRetainName(bool retain) { retainName_ = retain; }

    [[nodiscard]] int numberOfMipmaps() const { return numberOfMipmaps_; }
    [[nodiscard]] const GXPVRMipmap& mipmap(int level) const { return mipmaps_[level]; }
    // The table row in use (all bits set before a file is read) and its PVR code.
    [[nodiscard]] std::uint32_t tableFormatIndex() const { return tableFormatIndex_; }

private:
    GXPVRMipmap mipmaps_[GX_PVR_MAX_MIPMAPS] = {};
    int numberOfMipmaps_ = 0;
    std::uint32_t tableFormatIndex_ = 0xFFFFFFFFu;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    GLuint name_ = 0;
    bool hasAlpha_ = false;
    bool retainName_ = false;
};
