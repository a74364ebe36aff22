// The texture cache: one texture per file, "-hd" twins under one key, the PVR and JPEG branches,
// keyed images, removal of what only the cache holds, and asynchronous loads on the loader
// thread that call back on the main thread, in order, with nothing for a file that fails.

#include "engine/core/GXTextureCache.h"

#include "EngineTestSupport.h"
#include "tests/engine/fixtures/TextureFixtures.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using platform::Ref;
using textest::fixture;

class TextureCacheTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        enginetest::EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
        TEX_REQUIRE_FIXTURES();
        view_ = enginetest::attachHeadlessView();
        ASSERT_TRUE(view_);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
        previousBundle_ = platform::Bundle::mainBundle()->bundlePath();
        bundle_ = std::filesystem::canonical(dir_.path()).string();
        const std::pair<const char*, const char*> files[] = {
            {"boat.png", "boat.png"},         {"boat-hd.png", "boat-hd.png"},
            {"sea.png", "sea.png"},           {"images/alpha.png", "alpha100x60.png"},
            {"photo.JPG", "opaque20x10.jpg"}, {"map.PVR.GXZ", "rgba8888-mips.pvr.gxz"},
            {"broken.png", "payload.bin"},
        };
        for (const auto& [name, source] : files)
        {
            std::filesystem::create_directories(std::filesystem::path(bundle_ + "/" + name).parent_path());
            std::filesystem::copy_file(fixture(source), bundle_ + "/" + name);
        }
        platform::Bundle::setMainBundlePath(bundle_);
        GXTextureCache::purgeSharedTextureCache();
    }
    void TearDown() override
    {
        GXTextureCache::purgeSharedTextureCache();
        platform::Bundle::setMainBundlePath(previousBundle_);
        textest::resetTextureSettings();
        view_ = nullptr;
        enginetest::EngineTest::TearDown();
    }

    static GXTextureCache* cache() { return GXTextureCache::sharedTextureCache(); }

    Ref<EAGLView> view_;
    bdtest::TempDir dir_;
    std::string bundle_;
    std::string previousBundle_;
};

TEST_F(TextureCacheTest, OneTexturePerFile)
{
    auto first = cache()->addImage("sea.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache()->addImage("sea.png"), first);
    EXPECT_EQ(cache()->textureForKey("sea.png"), first);
    EXPECT_EQ(first->pixelsWide(), 4u);
    auto nested = cache()->addImage("images/alpha.png");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->pixelsWide(), 128u);
    const std::string d = cache()->description();
    EXPECT_EQ(d.rfind("<GXTextureCache = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | num of textures =  2 | keys: (sea.png, images/alpha.png)>"), std::string::npos) << d;
}

TEST_F(TextureCacheTest, HighResolutionTwinSharesOneKey)
{
    __gxContentScaleFactor = 2.f;
    auto normal = cache()->addImage("boat.png");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->pixelsWide(), 16u); // boat-hd.png was read
    EXPECT_EQ(cache()->addImage("boat-hd.png"), normal);
    EXPECT_EQ(cache()->textureForKey("boat.png"), normal);
    EXPECT_FALSE(cache()->textureForKey("boat-hd.png"));
    // Without a twin the file itself is read, under the same key rule.
    auto sea = cache()->addImage("sea-hd.png");
    ASSERT_TRUE(sea);
    EXPECT_EQ(sea->pixelsWide(), 4u);
    EXPECT_EQ(cache()->textureForKey("sea.png"), sea);

    // At scale 1 the names are different files.
    cache()->removeAllTextures();
    __gxContentScaleFactor = 1.f;
    auto one = cache()->addImage("boat.png");
    auto two = cache()->addImage("boat-hd.png");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->pixelsWide(), 8u);
}

TEST_F(TextureCacheTest, EndingsChooseThePVRAndJPEGPaths)
{
    auto pvr = cache()->addImage("map.PVR.GXZ");
    ASSERT_TRUE(pvr);
    EXPECT_EQ(pvr->pixelFormat(), kGXTexture2DPixelFormat_Automatic); // PVR textures keep no format code
    EXPECT_EQ(pvr->pixelsWide(), 16u);
    EXPECT_EQ(cache()->addPVRImage("map.PVR.GXZ"), pvr);

    auto jpeg = cache()->addImage("photo.JPG");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixelFormat(), kGXTexture2DPixelFormat_RGBA8888);
    EXPECT_FALSE(jpeg->hasPremultipliedAlpha());
    EXPECT_EQ(jpeg->pixelsWide(), 32u);
}

TEST_F(TextureCacheTest, FailuresStoreNothing)
{
    EXPECT_FALSE(cache()->addImage("missing.png"));
    EXPECT_FALSE(cache()->addImage("broken.png"));
    EXPECT_FALSE(cache()->addImage("missing.pvr"));
    EXPECT_FALSE(cache()->addPVRTCImage("sea.png", 4, true, 8)); // no PVRTC here
    EXPECT_NE(cache()->description().find("num of textures =  0 | keys: ()"), std::string::npos);
}

TEST_F(TextureCacheTest, RemovalsKeepTexturesOthersHold)
{
    Ref<GXTexture2D> held = cache()->addImage("sea.png");
    ASSERT_TRUE(held);
    ASSERT_TRUE(cache()->addImage("boat.png"));
    ASSERT_TRUE(cache()->addImage("images/alpha.png"));
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("sea.png"), held);
    EXPECT_FALSE(cache()->textureForKey("boat.png"));
    EXPECT_FALSE(cache()->textureForKey("images/alpha.png"));

    cache()->removeTexture(held.get());
    EXPECT_FALSE(cache()->textureForKey("sea.png"));
    EXPECT_EQ(held->retainCount(), 1);

    ASSERT_TRUE(cache()->addImage("boat.png"));
    cache()->removeTextureForKey("boat.png");
    EXPECT_FALSE(cache()->textureForKey("boat.png"));
    cache()->removeTexture(nullptr);

    ASSERT_TRUE(cache()->addImage("boat.png"));
    cache()->removeAllTextures();
    EXPECT_FALSE(cache()->textureForKey("boat.png"));
}

TEST_F(TextureCacheTest, KeyedImages)
{
    const std::uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto image = platform::Image::create(2, 2, 8, 32, 8, platform::ColorSpace::deviceRGB(),
                                         static_cast<std::uint32_t>(platform::ImageAlphaInfo::Last), pixels,
                                         sizeof pixels);
    ASSERT_TRUE(image);
    auto a = cache()->addCGImage(image, std::nullopt);
    auto b = cache()->addCGImage(image, std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    auto keyed = cache()->addCGImage(image, std::string("dots"));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(cache()->addCGImage(nullptr, std::string("dots")), keyed);
    EXPECT_EQ(cache()->textureForKey("dots"), keyed);
    EXPECT_FALSE(cache()->addCGImage(nullptr, std::string("other")));
}

class Receiver : public platform::Object
{
public:
    void loaded(GXTexture2D* texture)
    {
        textures.emplace_back(texture);
        onMainThread.push_back(platform::RunLoop::isMainThread());
    }
    std::vector<Ref<GXTexture2D>> textures;
    std::vector<bool> onMainThread;
};

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnTheMainThreadInOrder)
{
    auto receiver = platform::make<Receiver>();
    // Distinct files only: a second request for a file the loader has already finished would be
    // answered from the cache at once, ahead of the others, however the threads are scheduled.
    const char* files[] = {"boat.png", "missing.png", "images/alpha.png", "broken.png", "sea.png"};
    for (const char* file : files)
        cache()->addImageAsync(file, receiver.get(), &Receiver::loaded);
    EXPECT_TRUE(receiver->textures.empty()); // nothing was cached: all go to the loader
    EXPECT_GT(receiver->retainCount(), 1);   // the requests hold their target

    ASSERT_TRUE(bdtest::runUntil([&] { return receiver->textures.size() == std::size(files); }));
    EXPECT_EQ(receiver->onMainThread, std::vector<bool>(std::size(files), true));
    EXPECT_TRUE(receiver->textures[0]);
    EXPECT_FALSE(receiver->textures[1]);
    EXPECT_TRUE(receiver->textures[2]);
    EXPECT_FALSE(receiver->textures[3]);
    EXPECT_TRUE(receiver->textures[4]);
    EXPECT_EQ(cache()->textureForKey("boat.png"), receiver->textures[0]);
    EXPECT_EQ(cache()->textureForKey("images/alpha.png"), receiver->textures[2]);
    ASSERT_TRUE(receiver->textures[2]);
    EXPECT_EQ(receiver->textures[2]->pixelsWide(), 128u);
    EXPECT_EQ(cache()->pendingAsyncLoads(), 0u);

    // The texture made on the loader's context is whole on the main context.
    ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
    const auto texels = textest::readTexels(receiver->textures[2]->name(), 128, 64);
    ASSERT_EQ(texels.size(), 128u * 64 * 4);
    EXPECT_EQ((std::vector<int>{texels[0], texels[1], texels[2], texels[3]}),
              (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{texels[4], texels[5], texels[6], texels[7]}),
              (std::vector<int>{127, 127, 127, 127}));

    // A cached file is handed over before the call returns, on the calling thread.
    receiver->textures.clear();
    receiver->onMainThread.clear();
    cache()->addImageAsync("sea.png", receiver.get(), &Receiver::loaded);
    ASSERT_EQ(receiver->textures.size(), 1u);
    EXPECT_EQ(receiver->textures[0], cache()->textureForKey("sea.png"));

    receiver->textures.clear();
    EXPECT_TRUE(bdtest::runUntil([&] { return receiver->retainCount() == 1; }));
}

TEST_F(TextureCacheTest, TheContentScaleChangesOnMainWhileTheLoaderLooksUpFiles)
{
    // The loader thread reads the content scale in its file lookups while the main thread
    // changes it: every load still ends, and the scale is shared without a data race.
    auto receiver = platform::make<Receiver>();
    const char* files[] = {"boat.png", "sea.png", "images/alpha.png", "missing.png"};
    for (const char* file : files)
        cache()->addImageAsync(file, receiver.get(), &Receiver::loaded);
    for (int i = 0; i < 50; ++i)
        __gxContentScaleFactor = (i % 2) ? 2.f : 1.f;
    __gxContentScaleFactor = 1.f;
    ASSERT_TRUE(bdtest::runUntil([&] { return receiver->textures.size() == std::size(files); }));
    EXPECT_EQ(receiver->onMainThread, std::vector<bool>(std::size(files), true));
}

TEST_F(TextureCacheTest, PurgingWithLoadsQueuedStillCallsBack)
{
    auto receiver = platform::make<Receiver>();
    for (const char* file : {"boat.png", "sea.png", "images/alpha.png"})
        cache()->addImageAsync(file, receiver.get(), &Receiver::loaded);
    GXTextureCache::purgeSharedTextureCache();
    ASSERT_TRUE(bdtest::runUntil([&] { return receiver->textures.size() == 3; }));
    for (const auto& texture : receiver->textures)
        EXPECT_TRUE(texture);
    EXPECT_EQ(receiver->onMainThread, std::vector<bool>(3, true));
    // A fresh cache starts empty.
    EXPECT_FALSE(cache()->textureForKey("boat.png"));
}

TEST_F(TextureCacheTest, WithoutAMainContextTheCallbackStillComesWithNothing)
{
    // No view and no current context: the loader has no group to share, so it cannot load.
    GXDirector::sharedDirector()->setOpenGLView(nullptr);
    platform::GLContext::setCurrentContext(nullptr);
    auto receiver = platform::make<Receiver>();
    cache()->addImageAsync("boat.png", receiver.get(), &Receiver::loaded);
    ASSERT_TRUE(bdtest::runUntil([&] { return receiver->textures.size() == 1; }));
    EXPECT_FALSE(receiver->textures[0]);
    EXPECT_EQ(receiver->onMainThread, std::vector<bool>{true});
    EXPECT_FALSE(cache()->textureForKey("boat.png"));
}

} // namespace
