/*
 * Deletes its GL texture name on destruction and declines every load: the factories return null,
 * and the init, unpack and create calls return false.
 */
#include "engine/GXTexturePVR.h"

GXTexturePVR::~GXTexturePVR()
{
    // Name 0 means there is no texture; retainName_ leaves the name alive after this object is
    // gone.
    if (name_ && !retainName_)
        glDeleteTextures(1, &name_);
}

platform::Ref<GXTexturePVR> GXTexturePVR::pvrTextureWithContentsOfFile(const std::string&) { return nullptr; }
platform::Ref<GXTexturePVR> GXTexturePVR::pvrTextureWithContentsOfURL(const std::string&) { return nullptr; }
bool GXTexturePVR::initWithContentsOfFile(const std::string&) { return false; }
bool GXTexturePVR::initWithContentsOfURL(const std::string&) { return false; }
bool GXTexturePVR::unpackPVRData(const unsigned char*, std::size_t) { return false; }
bool GXTexturePVR::createGLTexture() { return false; }
