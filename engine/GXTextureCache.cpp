/*
 * Keeps one shared cache object and answers its requests without holding textures: image loads and
 * key lookups return null, and the remove calls do nothing. The shared object is made on first
 * use, and its reference is held until the purge.
 */
#include "engine/GXTextureCache.h"

struct GXTextureCache::Loader
{
};

namespace
{
GXTextureCache* s_sharedTextureCache = nullptr;
}

// The retain is the reference that s_sharedTextureCache stands for; purgeSharedTextureCache gives
// it back.
GXTextureCache* GXTextureCache::sharedTextureCache()
{
    if (!s_sharedTextureCache)
    {
        s_sharedTextureCache = new GXTextureCache();
        s_sharedTextureCache->retain();
    }
    return s_sharedTextureCache;
}

void GXTextureCache::purgeSharedTextureCache()
{
    if (s_sharedTextureCache)
        s_sharedTextureCache->release();
    // Cleared so that the next sharedTextureCache call makes a new cache rather than returning the
    // released one.
    s_sharedTextureCache = nullptr;
}

GXTextureCache::GXTextureCache() = default;
GXTextureCache::~GXTextureCache() = default;

platform::Ref<GXTexture2D> GXTextureCache::addImage(const std::string&) { return nullptr; }
// Calls the selector with null before returning, so a caller must be ready for the result inside
// this very call.
void GXTextureCache::addImageAsync(const std::string&, const GXAsyncObject::Selector& selector,
                                   platform::Ref<platform::Object>)
{
    selector(nullptr);
}
platform::Ref<GXTexture2D> GXTextureCache::addPVRImage(const std::string&) { return nullptr; }
platform::Ref<GXTexture2D> GXTextureCache::addPVRTCImage(const std::string&, int, bool, int) { return nullptr; }
platform::Ref<GXTexture2D> GXTextureCache::addCGImage(const platform::Ref<platform::Image>&,
                                                      const std::optional<std::string>&)
{
    return nullptr;
}
platform::Ref<GXTexture2D> GXTextureCache::textureForKey(const std::string&) const { return nullptr; }
void GXTextureCache::removeAllTextures() {}
void GXTextureCache::removeUnusedTextures() {}
void GXTextureCache::removeTexture(const GXTexture2D*) {}
void GXTextureCache::removeTextureForKey(const std::string&) {}
std::string GXTextureCache::description() const { return {}; }
std::size_t GXTextureCache::pendingAsyncLoads() const { return 0; }
