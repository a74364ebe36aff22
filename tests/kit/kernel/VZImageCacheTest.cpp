#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZHostFacts.h"

#include "tests/support/TempDir.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// An RGBA image of width x height pixels: width * 4 * height bitmap bytes.
VZPointer<platform::PlatformImage> image(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4 * height, 0x80);
    auto cg = platform::Image::create(width, height, 8, 32, width * 4, platform::ColorSpace::deviceRGB(),
                                      static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast),
                                      pixels.data(), pixels.size());
    return platform::PlatformImage::imageWithCGImage(cg);
}

TEST(VZImageCache, EvictsLeastRecentlyUsedAtTheByteBudget)
{
    VZImageCache cache;
    // 500 x 200 x 4 = 400,000 bytes each: five fit in 2,000,000, a sixth does not.
    for (int i = 0; i < 5; ++i)
        cache.store(image(500, 200), "img" + std::to_string(i));
    EXPECT_EQ(cache.totalBytes(), 2000000u);
    EXPECT_EQ(cache.count(), 5u);

    // Using img0 and img2 makes img1 the least recently used.
    EXPECT_TRUE(cache.fetch("img0"));
    EXPECT_TRUE(cache.fetch("img2"));
    EXPECT_FALSE(cache.fetch("absent"));
    cache.store(image(500, 200), "img5");
    EXPECT_EQ(cache.keysInUseOrder(), (std::vector<std::string>{"img3", "img4", "img0", "img2", "img5"}));
    EXPECT_FALSE(cache.fetch("img1"));
    EXPECT_EQ(cache.totalBytes(), 2000000u);

    // A big one pushes out as many of the oldest as it needs.
    cache.store(image(1000, 300), "big"); // 1,200,000
    EXPECT_EQ(cache.keysInUseOrder(), (std::vector<std::string>{"img2", "img5", "big"}));
    EXPECT_EQ(cache.totalBytes(), 2000000u);

    // Replacing under a key keeps one entry, counted once.
    cache.store(image(10, 10), "img5");
    EXPECT_EQ(cache.keysInUseOrder(), (std::vector<std::string>{"img2", "big", "img5"}));
    EXPECT_EQ(cache.totalBytes(), 400000u + 1200000u + 400u);

    // An image larger than the whole budget stays (alone) rather than vanishing at once.
    cache.store(image(1500, 400), "huge");
    EXPECT_EQ(cache.keysInUseOrder(), (std::vector<std::string>{"huge"}));
    EXPECT_TRUE(cache.fetch("huge"));

    cache.purge();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalBytes(), 0u);
}

TEST(VZImageCache, SharedCacheLifeCycleAndLoader)
{
    bdtest::TempDir dir;
    auto png = platform::imagePNGRepresentation(*image(4, 3));
    ASSERT_TRUE(png);
    ASSERT_TRUE(png->writeToFile(dir.file("Icon.png")));
    vz::HostFacts facts;
    facts.kitBundlePath = dir.path();
    vz::setHostFacts(facts);

    EXPECT_FALSE(VZImageCache::sharedInstance());
    auto loaded = VZImageLoader::loadImage("Icon.png");
    ASSERT_TRUE(loaded) << "loads without a cache too";

    VZImageCache::initializeCache();
    auto first = VZImageCache::sharedInstance();
    ASSERT_TRUE(first);
    auto a = VZImageLoader::loadImage("Icon.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size().width, 4);
    EXPECT_EQ(first->fetch("Icon.png").get(), a.get()) << "cached";
    EXPECT_EQ(VZImageLoader::loadImage("Icon.png").get(), a.get());

    platform::LogCapture log;
    EXPECT_FALSE(VZImageLoader::loadImage("Missing.png"));
    EXPECT_FALSE(VZImageLoader::loadImage("../Icon.png"));
    EXPECT_FALSE(VZImageLoader::loadImage(""));
    EXPECT_TRUE(log.contains("is not a kit image name"));

    VZImageCache::initializeCache();
    EXPECT_NE(VZImageCache::sharedInstance().get(), first.get()) << "a new cache each call";
    VZImageCache::shutdownCache();
    EXPECT_FALSE(VZImageCache::sharedInstance());
    vz::setHostFacts({});
}

} // namespace
