/*
 * Keeps kit images in a shared cache that counts their bitmap bytes and drops the least recently
 * used. The list holds the images in order of use and the map finds a list node by key, so both
 * change together with the byte total under the cache's own mutex. A separate mutex guards the
 * pointer to the shared cache. The loader asks that cache first, reads the file on a miss and
 * stores what it read; with no shared cache it goes straight to the file.
 */
#include "kit/kernel/VZImageCache.h"

#include "kit/kernel/VZHostFacts.h"
#include "platform/foundation/Log.h"

namespace
{
std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
VZPointer<VZImageCache>& shared()
{
    static VZPointer<VZImageCache> cache;
    return cache;
}
std::function<void(const std::string&, bool)>& lookupObserver()
{
    static std::function<void(const std::string&, bool)> observer;
    return observer;
}
} // namespace

void VZImageLoader::setLookupObserver(std::function<void(const std::string& name, bool found)> observer)
{
    lookupObserver() = std::move(observer);
}

void VZImageCache::initializeCache()
{
    auto cache = platform::make<VZImageCache>();
    std::lock_guard lock(sharedMutex());
    shared() = std::move(cache);
}

void VZImageCache::shutdownCache()
{
    // The pointer is moved out under the lock and purged after it, so images are not cleared with
    // the shared mutex held. The purge also empties the cache for callers that still hold it.
    VZPointer<VZImageCache> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::move(shared());
        shared().reset();
    }
    if (old)
        old->purge();
}

VZPointer<VZImageCache> VZImageCache::sharedInstance()
{
    std::lock_guard lock(sharedMutex());
    return shared();
}

std::size_t VZImageCache::bitmapBytes(const platform::PlatformImage& image)
{
    // An image without a CGImage counts as 0 bytes. The cast comes before the multiplication so
    // that the product is formed in size_t: 1,024 bytes per row times 256 rows gives 262,144.
    const auto& cg = image.CGImage();
    return cg ? static_cast<std::size_t>(cg->bytesPerRow()) * cg->height() : 0;
}

VZPointer<platform::PlatformImage> VZImageCache::fetch(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    // Splicing relinks the node without invalidating iterators, so the one kept in the index still
    // points to it.
    m_entries.splice(m_entries.end(), m_entries, it->second);
    return it->second->image;
}

void VZImageCache::store(const VZPointer<platform::PlatformImage>& image, const std::string& key)
{
    if (!image)
        return;
    std::lock_guard lock(m_mutex);
    // An older image under this key leaves the total, the list and the index first; otherwise its
    // bytes would be counted twice.
    if (auto it = m_index.find(key); it != m_index.end())
    {
        m_totalBytes -= it->second->bytes;
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    Entry entry{key, image, bitmapBytes(*image)};
    m_totalBytes += entry.bytes;
    m_entries.push_back(std::move(entry));
    m_index[key] = std::prev(m_entries.end());
    // Three images of 900,000 bytes make 2,700,000, so the oldest goes and 1,800,000 remain. A
    // single image of 3,000,000 bytes stays, because the loop stops at one entry.
    while (m_totalBytes > kByteBudget && m_entries.size() > 1)
    {
        const Entry& oldest = m_entries.front();
        m_totalBytes -= oldest.bytes;
        // The key is a reference into the list node, so the index entry has to go before the node
        // does.
        m_index.erase(oldest.key);
        m_entries.pop_front();
    }
}

void VZImageCache::purge()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_totalBytes = 0;
}

std::size_t VZImageCache::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_totalBytes;
}

std::size_t VZImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::vector<std::string> VZImageCache::keysInUseOrder() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    for (const auto& e : m_entries)
        keys.push_back(e.key);
    return keys;
}

VZPointer<platform::PlatformImage> VZImageLoader::loadImage(const std::string& name)
{
    // The empty test comes first because front() needs a character. Separators and a leading dot
    // are refused so that a name such as "../a.png" cannot lead out of the folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.front() == '.')
    {
        platform::logf("VZImageLoader: \"%s\" is not a kit image name", name.c_str());
        return nullptr;
    }
    auto cache = VZImageCache::sharedInstance();
    if (cache)
        if (auto image = cache->fetch(name))
        {
            if (lookupObserver())
                lookupObserver()(name, true);
            return image;
        }
    auto facts = vz::hostFacts();
    std::string folder = facts.kitBundlePath.empty() ? facts.bundlePath : facts.kitBundlePath;
    auto image = platform::PlatformImage::imageWithContentsOfFile(folder + "/" + name);
    // A failed load is not remembered, so the next request for that name tries the file again.
    if (image && cache)
        cache->store(image, name);
    if (lookupObserver())
        lookupObserver()(name, bool(image));
    return image;
}
