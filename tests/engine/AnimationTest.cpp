// Animations (their initialisers, frames added from textures and image files) and the shared
// animation cache.

#include "SpriteTestSupport.h"

#include "engine/core/GXAnimation.h"
#include "engine/core/GXAnimationCache.h"

#include <gtest/gtest.h>

#include <string>

using platform::Ref;

namespace
{

using AnimationTest = spritetest::SpriteFixture;

// Runs each factory overload through one table and checks that anything not passed in falls back
// to an empty name, a delay of 0 or no frames.
TEST_F(AnimationTest, InitialisersSetNameDelayAndAPrivateFrameList)
{
    auto texture = solidTexture(32, 32);
    GXAnimation::Frames frames = {GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, 8, 8)),
                                  GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(8, 0, 8, 8))};
    struct Case
    {
        const char* what;
        Ref<GXAnimation> animation;
        std::string name;
        float delay;
        std::size_t frames;
    };
    // The animations are created while the table is built, all from the same frames vector, so a
    // list shared between them would show up as wrong sizes in later rows.
    const Case cases[] = {
        {"animation", GXAnimation::animation(), "", 0.f, 0},
        {"frames", GXAnimation::animationWithFrames(frames), "", 0.f, 2},
        {"frames, delay", GXAnimation::animationWithFrames(frames, 0.25f), "", 0.25f, 2},
        {"name", GXAnimation::animationWithName("swim"), "swim", 0.f, 0},
        {"name, delay", GXAnimation::animationWithName("swim", 0.5f), "swim", 0.5f, 0},
        {"name, frames", GXAnimation::animationWithName("swim", frames), "swim", 0.f, 2},
        {"name, delay, frames", GXAnimation::animationWithName("swim", 0.1f, frames), "swim", 0.1f, 2},
        {"name, delay, no frames", GXAnimation::animationWithName("swim", 0.1f, {}), "swim", 0.1f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.animation);
        EXPECT_EQ(c.animation->name(), c.name);
        EXPECT_FLOAT_EQ(c.animation->delay(), c.delay);
        EXPECT_EQ(c.animation->frames().size(), c.frames);
        // The list is the animation's own: adding to it leaves the caller's list alone.
        c.animation->addFrame(frames[0].get());
        // Checked inside the loop for each animation; the caller's vector is checked once after
        // the loop, when all eight have been added to.
        EXPECT_EQ(c.animation->frames().size(), c.frames + 1);
    }
    EXPECT_EQ(frames.size(), 2u);
    // Row 1 began with two frames and got a third in the loop, hence frames=3.
    EXPECT_NE(cases[1].animation->description().find(" | frames=3, delay:0.000000>"), std::string::npos);
}

TEST_F(AnimationTest, FramesFromImageFilesCoverTheWholeImageInPoints)
{
    auto animation = GXAnimation::animation();
    animation->addFrameWithFilename("items.png"); // 256 × 64 pixels
    ASSERT_EQ(animation->frames().size(), 1u);
    EXPECT_EQ(animation->frames()[0]->rect(), CGRectMake(0, 0, 256, 64));
    // A file that can't be loaded adds no frame at all, so the list never gets an empty entry.
    animation->addFrameWithFilename("missing.png");
    EXPECT_EQ(animation->frames().size(), 1u);

    // On a high-resolution display the texture's content size, and so the frame, is half the
    // image's pixels in points.
    spritetest::purgeSpriteCaches();
    // Set after the caches are emptied, so that items.png is loaded again under the new factor and
    // not reused with its old size.
    __gxContentScaleFactor = 2.f;
    auto retina = GXAnimation::animation();
    retina->addFrameWithFilename("items.png");
    ASSERT_EQ(retina->frames().size(), 1u);
    EXPECT_EQ(retina->frames()[0]->rect(), CGRectMake(0, 0, 128, 32));
    EXPECT_EQ(retina->frames()[0]->rectInPixels(), CGRectMake(0, 0, 256, 64));

    auto texture = solidTexture(32, 32);
    // The rectangle is given in points and doubled for pixels: (1, 2, 3, 4) becomes (2, 4, 6, 8).
    // It is frame 1, since items.png took index 0.
    retina->addFrameWithTexture(texture.get(), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(retina->frames()[1]->rectInPixels(), CGRectMake(2, 4, 6, 8));
}

TEST_F(AnimationTest, CacheStoresReplacesAndRemovesByName)
{
    GXAnimationCache* cache = GXAnimationCache::sharedAnimationCache();
    auto a = GXAnimation::animationWithName("a");
    auto b = GXAnimation::animationWithName("b");
    cache->addAnimation(a.get(), "walk");
    EXPECT_EQ(cache->animationByName("walk"), a.get());
    // Adding under a name already in use replaces the entry without complaint.
    cache->addAnimation(b.get(), "walk");
    EXPECT_EQ(cache->animationByName("walk"), b.get());
    EXPECT_EQ(cache->animationByName("run"), nullptr);
    // Removing an empty or unknown name does nothing. The count of 1 below confirms this, and also
    // that the replacement above didn't leave a second entry.
    cache->removeAnimationByName("");
    cache->removeAnimationByName("run");
    EXPECT_NE(cache->description().find(" | num of animations =  1>"), std::string::npos);
    cache->removeAnimationByName("walk");
    EXPECT_EQ(cache->animationByName("walk"), nullptr);

    cache->addAnimation(a.get(), "kept");
    GXAnimationCache::purgeSharedAnimationCache();
    // The cache is fetched again because the purge dropped the one that the local pointer refers
    // to.
    EXPECT_EQ(GXAnimationCache::sharedAnimationCache()->animationByName("kept"), nullptr);
    // Only the local Ref is left, so both the replacement under "walk" and the purge released
    // their hold on the animation.
    EXPECT_EQ(a->retainCount(), 1);
}

} // namespace
