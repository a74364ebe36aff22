#include "engine/core/GXTextureCache.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/GXFileUtils.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "platform/foundation/Text.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

GXTextureCache* s_sharedTextureCache = nullptr;

} // namespace

// The one loader thread, its queue (the thread's run loop) and its GL context.
struct GXTextureCache::Loader
{
    platform::Ref<platform::Thread> thread;
    platform::Ref<platform::GLContext> context; // made on the first load, kept until the cache goes
    std::atomic<std::size_t> pending{0};
};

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
    GXTextureCache* cache = std::exchange(s_sharedTextureCache, nullptr);
    if (cache)
        cache->release();
}

GXTextureCache::GXTextureCache()
{
    textures_.reserve(10);
}

GXTextureCache::~GXTextureCache()
{
    if (loader_ && loader_->thread)
    {
        // Let the queued loads finish (their callbacks are already on their way to the main
        // thread, holding what they need), then end the thread.
        loader_->thread->perform([] {}, true);
        loader_->thread->cancel();
        loader_->thread->join();
    }
    std::lock_guard lock(dictLock_);
    textures_.clear();
}

platform::Ref<GXTexture2D> GXTextureCache::findLocked(const std::string& key) const
{
    for (const auto& entry : textures_)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

void GXTextureCache::storeLocked(const std::string& key, const platform::Ref<GXTexture2D>& texture)
{
    for (auto& entry : textures_)
        if (entry.first == key)
        {
            entry.second = texture;
            return;
        }
    textures_.emplace_back(key, texture);
}

platform::Ref<GXTexture2D> GXTextureCache::addImage(const std::string& path)
{
    std::lock_guard lock(dictLock_);
    return addImageLocked(path);
}

platform::Ref<GXTexture2D> GXTextureCache::addImageLocked(const std::string& path)
{
    const std::string key = gxRemoveHDSuffixFromFile(path);
    if (auto cached = findLocked(key))
        return cached;

    const std::string lowerKey = platform::asciiLowercase(key);
    if (platform::hasSuffix(lowerKey, ".pvr") || platform::hasSuffix(lowerKey, ".pvr.gz") ||
        platform::hasSuffix(lowerKey, ".pvr.gxz"))
        return addPVRImageLocked(key);

    const std::string fullPath = GXFileUtils::fullPathFromRelativePath(key);
    platform::Ref<platform::PlatformImage> image = platform::PlatformImage::imageWithContentsOfFile(fullPath);
    if (!image)
        return nullptr;

    if ((platform::hasSuffix(lowerKey, ".jpg") || platform::hasSuffix(lowerKey, ".jpeg")) &&
        GXConfiguration::sharedConfiguration()->OSVersion() > 0x03FFFFFF)
    {
        // From system 4.0 on, JPEG files go through a PNG encoding and a second decoding.
        const auto png = platform::imagePNGRepresentation(*image);
        image = png ? platform::PlatformImage::imageWithData(*png) : nullptr;
        if (!image)
            return nullptr;
    }

    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithImage(image.get()))
        return nullptr;
    storeLocked(key, texture);
    return texture;
}

platform::Ref<GXTexture2D> GXTextureCache::addPVRImage(const std::string& path)
{
    std::lock_guard lock(dictLock_);
    return addPVRImageLocked(gxRemoveHDSuffixFromFile(path));
}

platform::Ref<GXTexture2D> GXTextureCache::addPVRImageLocked(const std::string& key)
{
    if (auto cached = findLocked(key))
        return cached;
    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithPVRFile(GXFileUtils::fullPathFromRelativePath(key)))
        return nullptr;
    storeLocked(key, texture);
    return texture;
}

platform::Ref<GXTexture2D> GXTextureCache::addPVRTCImage(const std::string& path, int bpp, bool hasAlpha,
                                                         int width)
{
    std::lock_guard lock(dictLock_);
    const std::string key = gxRemoveHDSuffixFromFile(path);
    if (auto cached = findLocked(key))
        return cached;

    unsigned char* data = nullptr;
    const int length = gxLoadFileIntoMemory(GXFileUtils::fullPathFromRelativePath(key).c_str(), &data);
    if (length < 0)
        return nullptr;
    platform::Ref<GXTexture2D> result;
    // The upload reads (width × width × bpp) / 8 bytes, at least 32: a shorter file is refused.
    const long long needed =
        width > 0 && bpp > 0 ? std::max(32LL, static_cast<long long>(width) * width * bpp / 8) : -1;
    if (needed > 0 && length >= needed)
    {
        auto texture = platform::make<GXTexture2D>();
        if (texture->initWithPVRTCData(data, 0, bpp, hasAlpha, width))
        {
            storeLocked(key, texture);
            result = texture;
        }
    }
    std::free(data);
    return result;
}

platform::Ref<GXTexture2D> GXTextureCache::addCGImage(const platform::Ref<platform::Image>& image,
                                                      const std::optional<std::string>& key)
{
    std::lock_guard lock(dictLock_);
    if (key)
        if (auto cached = findLocked(*key))
            return cached;
    if (!image)
        return nullptr;
    const auto wrapper = platform::PlatformImage::imageWithCGImage(image);
    auto texture = platform::make<GXTexture2D>();
    if (!wrapper || !texture->initWithImage(wrapper.get()))
        return nullptr;
    if (key)
        storeLocked(*key, texture);
    return texture;
}

void GXTextureCache::addImageAsync(const std::string& path, const GXAsyncObject::Selector& selector,
                                   platform::Ref<platform::Object> retainedTarget)
{
    const std::string key = gxRemoveHDSuffixFromFile(path);
    if (auto cached = textureForKey(key))
    {
        if (selector)
            selector(cached.get());
        return;
    }

    auto request = platform::make<GXAsyncObject>();
    request->setSelector(selector);
    request->setTarget(std::move(retainedTarget));
    request->setData(key);

    // The loader's context joins the share group of the main view's context; the configuration is
    // read here, on the main context, before the loader needs it.
    (void)GXConfiguration::sharedConfiguration();
    if (!loader_)
        loader_ = std::make_unique<Loader>();
    EAGLView* view = GXDirector::sharedDirector()->openGLView();
    platform::GLContext* mainContext = view ? view->context() : nullptr;
    if (!mainContext)
        mainContext = platform::GLContext::currentContext();
    platform::Ref<platform::ShareGroup> sharegroup = mainContext ? mainContext->sharegroup() : nullptr;
    if (!loader_->thread)
    {
        loader_->thread = platform::make<platform::Thread>(std::function<void()>{}, "texture loader");
        loader_->thread->start();
    }
    ++loader_->pending;
    loader_->thread->perform([this, request, sharegroup] { addImageWithAsyncObject(request, sharegroup); },
                             false);
}

void GXTextureCache::addImageWithAsyncObject(const platform::Ref<GXAsyncObject>& request,
                                             const platform::Ref<platform::ShareGroup>& sharegroup)
{
    platform::Ref<GXTexture2D> texture;
    {
        std::lock_guard contextLock(contextLock_);
        // A context of the main view's group, made on the first load (again if the group changed).
        if (sharegroup && (!loader_->context || loader_->context->sharegroup() != sharegroup))
            loader_->context = platform::GLContext::context(platform::RenderingAPI::OpenGLES1, sharegroup);
        if (loader_->context && platform::GLContext::setCurrentContext(loader_->context))
        {
            texture = addImage(request->data());
            // The main context must see the whole upload before it draws with the texture.
            glFinish();
        }
    }

    // The load's work is done before its callback can run, so a callback (or whatever runs after
    // it on the main thread) never counts its own load as pending.
    --loader_->pending;

    // Always a callback, on the main thread: the texture, or nothing when the load failed.
    platform::performOnMainThread(
        [request, texture]
        {
            if (request->selector())
                request->selector()(texture.get());
        },
        false);
    // Drop this thread's reference while the loader's context is still current.
    texture = nullptr;
    platform::GLContext::setCurrentContext(nullptr);
}

platform::Ref<GXTexture2D> GXTextureCache::textureForKey(const std::string& key) const
{
    std::lock_guard lock(dictLock_);
    return findLocked(key);
}

void GXTextureCache::removeAllTextures()
{
    std::lock_guard lock(dictLock_);
    textures_.clear();
}

void GXTextureCache::removeUnusedTextures()
{
    std::lock_guard lock(dictLock_);
    std::erase_if(textures_, [](const Entry& entry) { return entry.second->retainCount() == 1; });
}

void GXTextureCache::removeTexture(const GXTexture2D* texture)
{
    if (!texture)
        return;
    std::lock_guard lock(dictLock_);
    std::erase_if(textures_, [texture](const Entry& entry) { return entry.second.get() == texture; });
}

void GXTextureCache::removeTextureForKey(const std::string& key)
{
    std::lock_guard lock(dictLock_);
    std::erase_if(textures_, [&key](const Entry& entry) { return entry.first == key; });
}

std::string GXTextureCache::description() const
{
    std::lock_guard lock(dictLock_);
    std::string keys = "(";
    for (std::size_t i = 0; i < textures_.size(); ++i)
        keys += (i ? ", " : "") + textures_[i].first;
    keys += ")";
    return platform::format("<%s = %08X | num of textures =  %i | keys: %s>", "GXTextureCache",
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                            static_cast<int>(textures_.size()), keys.c_str());
}

std::size_t GXTextureCache::pendingAsyncLoads() const
{
    return loader_ ? loader_->pending.load() : 0;
}
