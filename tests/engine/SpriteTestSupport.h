#pragma once
// Shared pieces of the sprite, sheet, atlas and label tests: a fixture with a headless GL view,
// the sprite fixtures folder as the main bundle and fresh sprite, animation and texture caches,
// and small textures made from pixel data.

#include "EngineTestSupport.h"

#include "engine/core/GXAnimationCache.h"
#include "engine/core/GXSpriteFrameCache.h"
#include "engine/core/GXTexture2D.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Bundle.h"
#include "platform/gl/Frame.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace spritetest
{

inline std::string fixturesDir()
{
    return bdtest::sourceDir() + "/tests/engine/fixtures/sprites";
}
inline std::string assetsDir()
{
    return bdtest::sourceDir() + "/assets";
}

inline void purgeSpriteCaches()
{
    GXSpriteFrameCache::purgeSharedSpriteFrameCache();
    GXAnimationCache::purgeSharedAnimationCache();
    GXTextureCache::purgeSharedTextureCache();
}

class SpriteFixture : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousBundle = platform::Bundle::mainBundle()->bundlePath();
        platform::Bundle::setMainBundlePath(bundleDir());
        purgeSpriteCaches();
        if (!bdtest::requireGL())
            return;
        view = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view);
    }
    void TearDown() override
    {
        purgeSpriteCaches();
        platform::Bundle::setMainBundlePath(previousBundle);
        view.reset();
        EngineTest::TearDown();
    }
    virtual std::string bundleDir() const { return fixturesDir(); }

    // A width × height RGBA8888 texture of one colour (not premultiplied).
    static platform::Ref<GXTexture2D> solidTexture(unsigned width, unsigned height,
                                                   gxColor4B colour = {255, 255, 255, 255})
    {
        std::vector<gxColor4B> pixels(std::size_t{width} * height, colour);
        auto texture = platform::make<GXTexture2D>();
        if (!texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, width, height,
                                   CGSizeMake(static_cast<float>(width), static_cast<float>(height))))
            return nullptr;
        return texture;
    }

    platform::RGBAFrame frameOf(GXScene* scene) { return enginetest::drawnFrame(view.get(), scene); }

    static gxColor4B at(const platform::RGBAFrame& f, int x, int y) { return enginetest::pixelAt(f, x, y); }

    std::string previousBundle;
    platform::Ref<EAGLView> view;
};

} // namespace spritetest
