#pragma once
// The kit's in-memory image cache: images by key (as a rule the image URL), least recently used
// first out once the rough total of bitmap bytes passes 2,000,000. The image just stored is never
// the one evicted for it. Thread-safe.

#include "kit/kernel/VZSmartObject.h"
#include "platform/graphics/PlatformImage.h"

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class VZImageCache : public VZSmartObject
{
public:
    static constexpr std::size_t kByteBudget = 2000000;

    // Creates the shared cache (a new one each call).
    static void initializeCache();
    // Releases the shared cache and clears it.
    static void shutdownCache();
    // The shared cache, or empty when none was initialised.
    static VZPointer<VZImageCache> sharedInstance();

    VZImageCache() = default;

    // The image stored under key, or empty; a hit becomes the most recently used.
    VZPointer<platform::PlatformImage> fetch(const std::string& key);
    // Stores image under key (replacing an older one) and evicts the least recently used images
    // while the total exceeds the budget.
    void store(const VZPointer<platform::PlatformImage>& image, const std::string& key);
    // Empties the cache and its byte total.
    void purge();

    [[nodiscard]] std::size_t totalBytes() const;
    [[nodiscard]] std::size_t count() const;
    // Keys from least to most recently used.
    [[nodiscard]] std::vector<std::string> keysInUseOrder() const;

    // The rough bitmap size of an image: bytes per row times rows.
    static std::size_t bitmapBytes(const platform::PlatformImage& image);

private:
    struct Entry
    {
        std::string key;
        VZPointer<platform::PlatformImage> image;
        std::size_t bytes = 0;
    };
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // front: least recently used
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    std::size_t m_totalBytes = 0;
};

class VZImageLoader
{
public:
    // The kit image of that file name: from the shared cache, else from the kit's resource folder
    // (then cached). Empty when there is no such file or the name is not a plain file name.
    static VZPointer<platform::PlatformImage> loadImage(const std::string& name);
    // For tests and the UI driver: hears each name asked for and whether a picture came of it
    // (from the cache or the folder). Empty: nobody hears.
    static void setLookupObserver(std::function<void(const std::string& name, bool found)> observer);
};
