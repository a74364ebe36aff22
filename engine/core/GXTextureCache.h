#pragma once
// The process-wide cache that turns an image file name into a GXTexture2D and loads each file
// once. Keys are the names as given with any "-hd" marker taken out of the file name at content
// scale 2, so the normal and the high-resolution name of a file share one entry; the file read is
// found from the key by GXFileUtils::fullPathFromRelativePath (which prefers the "-hd" twin).
//
// Every accessor takes the cache's lock, so the loader thread's insertions never race the main
// thread. Asynchronous loads run one at a time, in the order asked, on one loader thread with a
// GL context of the main view's share group; the callback always comes on the main thread, with
// the texture or with nothing when the file could not be loaded.

#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/TargetAction.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform
{
class Image;
class Thread;
class GLContext;
class ShareGroup;
} // namespace platform

// One asynchronous request: the callback, the (retained) target and the file key.
class GXAsyncObject : public platform::Object
{
public:
    using Selector = platform::TargetAction<void(GXTexture2D*)>;

    [[nodiscard]] const Selector& selector() const { return selector_; }
    void setSelector(const Selector& s) { selector_ = s; }
    [[nodiscard]] const platform::Ref<platform::Object>& target() const { return target_; }
    void setTarget(platform::Ref<platform::Object> t) { target_ = std::move(t); }
    [[nodiscard]] const std::string& data() const { return data_; }
    void setData(std::string d) { data_ = std::move(d); }

private:
    Selector selector_;
    platform::Ref<platform::Object> target_;
    std::string data_;
};

class GXTextureCache : public platform::Object
{
public:
    [[nodiscard]] static GXTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    GXTextureCache();
    ~GXTextureCache() override;
    GXTextureCache(const GXTextureCache&) = delete;
    GXTextureCache& operator=(const GXTextureCache&) = delete;

    // The texture of an image file (".pvr", ".pvr.gz", ".pvr.gxz" go to addPVRImage), made once
    // and kept; empty when the file cannot be loaded (nothing is stored then).
    platform::Ref<GXTexture2D> addImage(const std::string& path);

    // Loads on the loader thread and calls target->selector(texture or nullptr) on the main
    // thread; a texture already cached is handed over at once, before this returns. A target
    // that is a platform::Object is retained until the callback has run.
    template <class T, class M>
    void addImageAsync(const std::string& path, T* target, void (M::*selector)(GXTexture2D*))
    {
        platform::Ref<platform::Object> retained;
        if constexpr (std::is_base_of_v<platform::Object, T>)
            retained = platform::Ref<platform::Object>(target);
        addImageAsync(path, GXAsyncObject::Selector(target, selector), std::move(retained));
    }
    void addImageAsync(const std::string& path, const GXAsyncObject::Selector& selector,
                       platform::Ref<platform::Object> retainedTarget);

    platform::Ref<GXTexture2D> addPVRImage(const std::string& path);
    platform::Ref<GXTexture2D> addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width);
    // A texture from an image under the caller's key (used as given); with a key already cached,
    // that texture. No key: a new, uncached texture each time.
    platform::Ref<GXTexture2D> addCGImage(const platform::Ref<platform::Image>& image,
                                          const std::optional<std::string>& key);

    [[nodiscard]] platform::Ref<GXTexture2D> textureForKey(const std::string& key) const;

    void removeAllTextures();
    // Drops the textures that only the cache holds (retain count 1).
    void removeUnusedTextures();
    void removeTexture(const GXTexture2D* texture);
    void removeTextureForKey(const std::string& key);

    // "<GXTextureCache = %08X | num of textures =  %i | keys: (...)>"
    [[nodiscard]] std::string description() const;

    // The loader's requests still queued or running (for tests and shutdown).
    [[nodiscard]] std::size_t pendingAsyncLoads() const;

private:
    struct Loader;
    using Entry = std::pair<std::string, platform::Ref<GXTexture2D>>;

    platform::Ref<GXTexture2D> addImageLocked(const std::string& path);
    platform::Ref<GXTexture2D> addPVRImageLocked(const std::string& key);
    platform::Ref<GXTexture2D> findLocked(const std::string& key) const;
    void storeLocked(const std::string& key, const platform::Ref<GXTexture2D>& texture);
    void addImageWithAsyncObject(const platform::Ref<GXAsyncObject>& request,
                                 const platform::Ref<platform::ShareGroup>& sharegroup);

    std::vector<Entry> textures_; // insertion order
    mutable std::recursive_mutex dictLock_;
    std::mutex contextLock_;
    std::unique_ptr<Loader> loader_;
};
