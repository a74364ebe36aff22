// Sprites in self-render mode: defaults, texture coordinates with flips, trimmed frames, colour
// and opacity with and without premultiplied alpha, points and pixels at content scale 2, frames
// from animations, and drawing.

#include "SpriteTestSupport.h"

#include "engine/core/GXAnimation.h"
#include "engine/core/GXAnimationCache.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTextureAtlas.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Ref;

namespace
{

using SpriteTest = spritetest::SpriteFixture;

// Checks sprites that draw themselves, mostly by reading the quad that a sprite hands to the
// renderer. Setters for flips, colour, opacity and frames are called first, then the quad's
// colours, texture coordinates and vertices are compared with values worked out by hand. Two small
// helpers compare the corners. The tests also follow frames and textures through the shared
// animation and texture caches, and the last one renders a scene and looks at its pixels.
void expectColours(const gxV3F_C4B_T2F_Quad& q, gxColor4B c)
{
    // The casts in the message make the components print as numbers, since byte-sized values would
    // be streamed as characters.
    for (const gxV3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br})
        EXPECT_EQ(v->colors, c) << int(v->colors.r) << "," << int(v->colors.g) << "," << int(v->colors.b)
                                << "," << int(v->colors.a);
}

// Here v is the vertex, and w is the expected v coordinate. The comparison allows for float
// rounding.
void expectUV(const gxV3F_C4B_T2F& v, float u, float w)
{
    EXPECT_FLOAT_EQ(v.texCoords.u, u);
    EXPECT_FLOAT_EQ(v.texCoords.v, w);
}

TEST_F(SpriteTest, PlainSpriteHasNoTextureTheStraightBlendAndAnEmptyQuad)
{
    Ref<GXSprite> sprite = GXSprite::sprite();
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->blendFunc(), (gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(sprite->doesOpacityModifyRGB());
    EXPECT_EQ(sprite->textureRect(), CGRectZero);
    EXPECT_EQ(sprite->anchorPoint(), CGPointMake(0.5f, 0.5f));
    // A sprite outside a batch node has no place in an atlas, which this marker value expresses.
    EXPECT_EQ(sprite->atlasIndex(), GXSpriteIndexNotInitialized);
    EXPECT_FALSE(sprite->usesBatchNode());
    const gxV3F_C4B_T2F_Quad& q = sprite->quad();
    expectColours(q, {255, 255, 255, 255});
    for (const gxV3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br})
    {
        expectUV(*v, 0, 0);
        EXPECT_EQ(v->vertices.x, 0);
        EXPECT_EQ(v->vertices.y, 0);
    }
    // A factory that finds no picture gives an empty Ref, so callers must test the result before
    // using it.
    EXPECT_FALSE(GXSprite::spriteWithFile("missing.png"));
    EXPECT_FALSE(GXSprite::spriteWithSpriteFrameName("missing.png"));
}

struct FlipCase
{
    bool flipX, flipY;
    // u, v of bl, br, tl, tr
    float uv[4][2];
};

// v grows downwards in the texture while y grows upwards in the quad, so the unflipped bottom
// corners carry the larger v.
TEST_F(SpriteTest, FlipsSwapTextureCoordinatesOfAnUprightRectangle)
{
    auto texture = solidTexture(64, 64);
    ASSERT_TRUE(texture);
    // Rectangle (8, 16, 16, 8) of a 64 × 64 texture: u 0.125 .. 0.375, v 0.25 .. 0.375.
    const float l = 0.125f, r = 0.375f, t = 0.25f, b = 0.375f;
    const FlipCase cases[] = {
        {false, false, {{l, b}, {r, b}, {l, t}, {r, t}}},
        {true, false, {{r, b}, {l, b}, {r, t}, {l, t}}},
        {false, true, {{l, t}, {r, t}, {l, b}, {r, b}}},
        {true, true, {{r, t}, {l, t}, {r, b}, {l, b}}},
    };
    for (const FlipCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        // A new sprite for each case keeps the flips of one from carrying over into the next.
        Ref<GXSprite> sprite = GXSprite::spriteWithTexture(texture.get(), CGRectMake(8, 16, 16, 8));
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        const gxV3F_C4B_T2F_Quad& q = sprite->quad();
        expectUV(q.bl, c.uv[0][0], c.uv[0][1]);
        expectUV(q.br, c.uv[1][0], c.uv[1][1]);
        expectUV(q.tl, c.uv[2][0], c.uv[2][1]);
        expectUV(q.tr, c.uv[3][0], c.uv[3][1]);
        // Flipping mirrors the picture, not the quad.
        EXPECT_EQ(q.bl.vertices.x, 0);
        EXPECT_EQ(q.tr.vertices.x, 16);
        EXPECT_EQ(q.tr.vertices.y, 8);
    }
}

// The offset is measured from centre to centre, so a flip changes its sign while the untrimmed box
// stays in place.
TEST_F(SpriteTest, TrimmedFrameSitsInItsUntrimmedBoxAndMirrorsItsOffsetWhenFlipped)
{
    auto texture = solidTexture(64, 64);
    auto frame = GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, 10, 20), false,
                                                 CGPointMake(3, -2), CGSizeMake(40, 40));
    Ref<GXSprite> sprite = GXSprite::spriteWithSpriteFrame(frame.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(40, 40));
    // x = (40 - 10) / 2 + 3 = 18 and y = (40 - 20) / 2 - 2 = 8.
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(18, 8));
    EXPECT_EQ(sprite->quad().bl.vertices.x, 18);
    EXPECT_EQ(sprite->quad().bl.vertices.y, 8);
    EXPECT_EQ(sprite->quad().tr.vertices.x, 28);
    EXPECT_EQ(sprite->quad().tr.vertices.y, 28);
    sprite->setFlipX(true);
    // With the offset mirrored, x = 15 - 3 = 12. The vertical flip below gives y = 10 + 2 = 12 in
    // the same way.
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(12, 8));
    sprite->setFlipY(true);
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(12, 12));
    // Flips do not count when the sprite is asked whether it shows a frame.
    EXPECT_TRUE(sprite->isFrameDisplayed(frame.get()));
    Ref<GXSpriteFrame> shown = sprite->displayedFrame();
    EXPECT_EQ(shown->rect(), CGRectMake(0, 0, 10, 20));
    // The frame handed back has the rectangle but not the trimming offset (3, -2), so it does not
    // stand in fully for the frame that was set.
    EXPECT_EQ(shown->offsetInPixels(), CGPointZero);
}

TEST_F(SpriteTest, OpacityIsPremultipliedIntoTheColoursOnlyForPremultipliedTextures)
{
    // The sheet is a PNG with alpha: its texture is premultiplied.
    Ref<GXTexture2D> premultiplied = GXTextureCache::sharedTextureCache()->addImage("sheet.png");
    ASSERT_TRUE(premultiplied);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(premultiplied.get());
    // The colours already contain the alpha, so the source factor is GL_ONE; with GL_SRC_ALPHA the
    // alpha would be applied twice.
    EXPECT_EQ(sprite->blendFunc(), (gxBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(sprite->doesOpacityModifyRGB());
    sprite->setOpacity(128);
    expectColours(sprite->quad(), {128, 128, 128, 128});
    // The getter reports the colour as it was set, not the darkened one in the quad.
    EXPECT_EQ(sprite->color(), gxWHITE);
    sprite->setColor(gxc3(200, 100, 50));
    // Each component is scaled by 128 / 255 and loses its fraction: 200 gives 100.4 and so 100,
    // 100 gives 50 and 50 gives 25.
    expectColours(sprite->quad(), {100, 50, 25, 128});
    EXPECT_EQ(sprite->color(), gxc3(200, 100, 50));
    // Getting exactly 200 back requires the sprite to keep the colour as it was set, since the
    // rounded 100 in the quad could not restore it.
    sprite->setOpacityModifyRGB(false);
    expectColours(sprite->quad(), {200, 100, 50, 128});

    auto straight = solidTexture(16, 16);
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    Ref<GXSprite> plain = GXSprite::spriteWithTexture(straight.get());
    EXPECT_EQ(plain->blendFunc(), (gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(plain->doesOpacityModifyRGB());
    plain->setOpacity(128);
    expectColours(plain->quad(), {255, 255, 255, 128});
    plain->setColor(gxc3(10, 20, 30));
    expectColours(plain->quad(), {10, 20, 30, 128});
}

TEST_F(SpriteTest, TextureRectangleInPointsBecomesPixelsAtContentScaleTwo)
{
    // Must come before the texture is made, so that its 64 pixels count as 32 points.
    __gxContentScaleFactor = 2.f;
    auto texture = solidTexture(64, 64); // 32 × 32 points
    ASSERT_TRUE(texture);
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(texture.get(), CGRectMake(4, 8, 8, 4));
    EXPECT_EQ(sprite->textureRect(), CGRectMake(4, 8, 8, 4));
    EXPECT_EQ(sprite->textureRectInPixels(), CGRectMake(8, 16, 16, 8));
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(8, 4));
    EXPECT_EQ(sprite->contentSizeInPixels(), CGSizeMake(16, 8));
    // The default anchor of one half, applied to the 16 × 8 pixel size.
    EXPECT_EQ(sprite->anchorPointInPixels(), CGPointMake(8, 4));
    const gxV3F_C4B_T2F_Quad& q = sprite->quad();
    // Texture coordinates come from pixels: 8 / 64 = 0.125 and (16 + 8) / 64 = 0.375. Points
    // divided by the pixel width would give half of that.
    expectUV(q.bl, 0.125f, 0.375f);
    expectUV(q.tr, 0.375f, 0.25f);
    EXPECT_EQ(q.tr.vertices.x, 16);
    EXPECT_EQ(q.tr.vertices.y, 8);

    // The whole texture: its content size in points.
    Ref<GXSprite> whole = GXSprite::spriteWithTexture(texture.get());
    EXPECT_EQ(whole->textureRect(), CGRectMake(0, 0, 32, 32));
    EXPECT_EQ(whole->textureRectInPixels(), CGRectMake(0, 0, 64, 64));
}

TEST_F(SpriteTest, DisplayFramesComeFromTheSpritesOwnAnimationsOrTheSharedCache)
{
    auto texture = solidTexture(64, 64);
    auto animation = GXAnimation::animationWithName("walk", 0.1f);
    for (int i = 0; i < 3; ++i)
        animation->addFrameWithTexture(texture.get(), CGRectMake(static_cast<float>(i * 16), 0, 16, 16));
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 16, 16));
    sprite->addAnimation(animation.get());
    EXPECT_EQ(sprite->animationByName("walk"), animation.get());
    // Frame indexes start at 0, so index 2 is the frame at x = 2 * 16 = 32.
    sprite->setDisplayFrame("walk", 2);
    EXPECT_EQ(sprite->textureRect(), CGRectMake(32, 0, 16, 16));
    sprite->setDisplayFrame("walk", 3); // past the end: ignored
    sprite->setDisplayFrame("run", 0);  // no such animation: ignored
    EXPECT_EQ(sprite->textureRect(), CGRectMake(32, 0, 16, 16));

    // Stored under a key that differs from the animation's own name "walk", which shows that the
    // shared cache looks up the key it was given.
    GXAnimationCache::sharedAnimationCache()->addAnimation(animation.get(), "shared-walk");
    sprite->setDisplayFrameWithAnimationName("shared-walk", 1);
    EXPECT_EQ(sprite->textureRect(), CGRectMake(16, 0, 16, 16));
    sprite->setDisplayFrameWithAnimationName("nothing", 0);
    EXPECT_EQ(sprite->textureRect(), CGRectMake(16, 0, 16, 16));

    // A frame of another texture switches the sprite's texture.
    auto other = solidTexture(32, 32);
    sprite->setDisplayFrame(GXSpriteFrame::frameWithTexture(other.get(), CGRectMake(0, 0, 8, 8)).get());
    EXPECT_EQ(sprite->texture(), other.get());
}

TEST_F(SpriteTest, ImagesBecomeCachedTexturesUnderTheirKey)
{
    Ref<platform::Image> image = platform::Image::contentsOfFile(spritetest::fixturesDir() + "/sheet.png");
    ASSERT_TRUE(image);
    Ref<GXSprite> sprite = GXSprite::spriteWithCGImage(image, "sheet-image");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->textureRect(), CGRectMake(0, 0, 64, 64));
    // The sprite must use the very texture that the cache holds under the key.
    EXPECT_EQ(GXTextureCache::sharedTextureCache()->textureForKey("sheet-image").get(), sprite->texture());
    auto unnamed = platform::make<GXSprite>();
    ASSERT_TRUE(unnamed->initWithCGImage(image));
    // Without a key, the cache entry is named after the low 32 bits of the image's address, as
    // eight upper-case hexadecimal digits.
    EXPECT_TRUE(GXTextureCache::sharedTextureCache()->textureForKey(platform::format(
        "%08X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image.get()) & 0xFFFFFFFFu))));
    EXPECT_FALSE(GXSprite::spriteWithCGImage(nullptr, "nothing"));
}

TEST_F(SpriteTest, SelfRenderedSpriteDrawsItsRectangleInOneCall)
{
    auto red = solidTexture(16, 16, {255, 0, 0, 255});
    auto scene = GXScene::node();
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(red.get());
    sprite->setPosition(CGPointMake(100, 100)); // centred there: covers 92 .. 108
    scene->addChild(sprite.get());
    // The counter is global and adds up, so it is reset just before the frame is drawn.
    gx::resetDrawCallCount();
    const platform::RGBAFrame f = frameOf(scene.get());
    EXPECT_EQ(gx::drawCallCount(), 1u);
    const gxColor4B inside = at(f, 100, 100);
    // Limits with a little slack allow for small differences in how the renderer rounds colours.
    EXPECT_GE(inside.r, 250);
    EXPECT_LE(inside.g, 5);
    // 12 pixels beyond the sprite's edge at 108, so only the background can show here.
    const gxColor4B outside = at(f, 120, 120);
    EXPECT_LE(outside.r, 5);
}

} // namespace
