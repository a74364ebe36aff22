// Sprite-sheet reading (formats 0 to 3, XML and binary property lists written by Python's
// plistlib), aliases, the cache's removals and the texture name's confinement to the bundle.

#include "SpriteTestSupport.h"

#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteFrame.h"
#include "engine/core/GXSpriteFrameCache.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using platform::Ref;

namespace
{

// Loads sprite sheets into the shared frame cache and compares what comes out with hand-written
// tables. One parameterised test takes each sheet along the same path: the file is read, frames
// are fetched by name and compared field by field, then aliases are resolved to frames. The other
// tests build up state in the shared cache and count its frames after a removal or a refused
// sheet, so the order of their statements matters. They also count from zero, which needs a cache
// without frames when a test begins. The last group reads the application's own sheet and draws a
// frame from it.
struct ExpectedFrame
{
    std::string name;
    // The size is that of the upright picture even when the frame is stored turned: r.png is 8 ×
    // 16 here but occupies 16 × 8 pixels of the sheet.
    CGRect rect;
    // Leads from the centre of the untrimmed box to the centre of the trimmed picture, with y
    // growing upwards.
    CGPoint offset;
    // Size before trimming. It equals the size of rect when nothing was trimmed, as for b.png.
    CGSize originalSize;
    bool rotated;
};

struct SheetCase
{
    std::string file;
    // Must list the sheet's frames completely, because the number of entries is compared with the
    // cache's frame count. The order is free, since frames are looked up by name.
    std::vector<ExpectedFrame> frames;
    std::vector<std::pair<std::string, std::string>> aliases; // alias, frame name
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// SheetCase. Failures then show the file name instead of a dump of the object's bytes.
void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.file;
}

// a.png is trimmed from 20 × 20 to 16 × 16 and has a fractional offset that must survive reading.
// 1.5 is exact in a float, so the test can compare with plain equality.
const std::vector<ExpectedFrame> kFormat0 = {
    {"a.png", CGRectMake(0, 0, 16, 16), CGPointMake(1.5f, -2), CGSizeMake(20, 20), false},
    {"b.png", CGRectMake(16, 0, 16, 8), CGPointMake(0, 0), CGSizeMake(16, 8), false},
};
const std::vector<ExpectedFrame> kFormat1 = {
    // "rotated" is not a format 1 key: it is ignored.
    {"b.png", CGRectMake(16, 0, 16, 8), CGPointMake(0, 0), CGSizeMake(16, 8), false},
    {"a.png", CGRectMake(0, 0, 16, 16), CGPointMake(1, -2), CGSizeMake(20, 20), false},
};
// r.png covers rotation together with trimming: 8 × 16 cut out of 12 × 20.
const std::vector<ExpectedFrame> kFormat2 = {
    {"r.png", CGRectMake(32, 0, 8, 16), CGPointMake(2, -1), CGSizeMake(12, 20), true},
    {"b.png", CGRectMake(16, 0, 16, 8), CGPointMake(0, 0), CGSizeMake(16, 8), false},
};
const std::vector<ExpectedFrame> kFormat3 = {
    // The rectangle's origin comes from "textureRect", its size from "spriteSize".
    {"t.png", CGRectMake(0, 32, 10, 20), CGPointMake(3, -2), CGSizeMake(40, 40), false},
    {"u.png", CGRectMake(32, 32, 10, 20), CGPointMake(0, 0), CGSizeMake(10, 20), true},
};
// Two aliases lead to one frame, so that a test can remove one of them and look at what becomes of
// the other.
const std::vector<std::pair<std::string, std::string>> kFormat3Aliases = {{"t-alias-a", "t.png"},
                                                                          {"t-alias-b", "t.png"}};

class SheetFormatTest : public spritetest::SpriteFixture, public ::testing::WithParamInterface<SheetCase>
{
};

// The text and binary variants of a format share one expected table, so any difference between the
// two property list readers shows up as a failure here.
TEST_P(SheetFormatTest, FramesCarryRectanglesOffsetsOriginalSizesRotationAndAliases)
{
    const SheetCase& c = GetParam();
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(c.file);
    // The loop below looks only at expected names, so this count is what catches surplus frames.
    // Aliases are not counted: format 3 has two frames and two aliases and must give 2.
    ASSERT_EQ(cache->frameCount(), c.frames.size());

    // Asking for the image again returns the texture already cached for it, which allows the
    // comparison by address in the loop.
    Ref<GXTexture2D> sheet = GXTextureCache::sharedTextureCache()->addImage("sheet.png");
    ASSERT_TRUE(sheet);
    for (const ExpectedFrame& e : c.frames)
    {
        SCOPED_TRACE(e.name);
        GXSpriteFrame* frame = cache->spriteFrameByName(e.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->rectInPixels(), e.rect);
        EXPECT_EQ(frame->rect(), e.rect); // content scale 1
        EXPECT_EQ(frame->offsetInPixels(), e.offset);
        EXPECT_EQ(frame->originalSizeInPixels(), e.originalSize);
        EXPECT_EQ(frame->rotated(), e.rotated);
        EXPECT_EQ(frame->texture(), sheet.get()); // the one cached texture of the sheet
    }
    // Compares addresses: an alias gives the very same frame object, not an equal copy. Two null
    // results cannot pass as a match, because the loop above has already found each aliased frame.
    for (const auto& [alias, name] : c.aliases)
        EXPECT_EQ(cache->spriteFrameByName(alias), cache->spriteFrameByName(name)) << alias;
    EXPECT_EQ(cache->spriteFrameByName("missing.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetFormatTest,
                         ::testing::Values(SheetCase{"sheet.plist", kFormat0, {}},
                                           SheetCase{"format0.plist", kFormat0, {}},
                                           SheetCase{"format0-binary.plist", kFormat0, {}},
                                           SheetCase{"format1.plist", kFormat1, {}},
                                           SheetCase{"format1-binary.plist", kFormat1, {}},
                                           SheetCase{"format2.plist", kFormat2, {}},
                                           SheetCase{"format2-binary.plist", kFormat2, {}},
                                           SheetCase{"format3.plist", kFormat3, kFormat3Aliases},
                                           SheetCase{"format3-binary.plist", kFormat3, kFormat3Aliases}),
                         [](const auto& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names must differ. The extension is cut off
                             // and hyphens are replaced, so "format0-binary.plist" becomes
                             // "format0_binary".
                             std::string name = info.param.file.substr(0, info.param.file.find('.'));
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

using SpriteFrameCacheTest = spritetest::SpriteFixture;

// Ties the cache's frame data to the quad of a sprite made from it.
TEST_F(SpriteFrameCacheTest, RotatedFrameGivesTheSpriteTurnedTextureCoordinatesAndItsTrimmedPlace)
{
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("format2.plist");
    Ref<GXSprite> sprite = GXSprite::spriteWithSpriteFrameName("r.png");
    ASSERT_TRUE(sprite);
    // The 8 × 16 picture is stored turned at (32, 0) as 16 across and 8 down, in a 64 × 64 texture.
    const gxV3F_C4B_T2F_Quad& q = sprite->quad();
    // u runs from 32 / 64 = 0.5 to (32 + 16) / 64 = 0.75 and v from 0 to 8 / 64 = 0.125. Because
    // the picture is turned, going from bl to br changes v, while going from bl to tl changes u.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 0.125f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0.125f);
    EXPECT_TRUE(sprite->textureRectRotated());
    // Untrimmed 12 × 20 box; the trimmed centre sits (2, -1) from its centre.
    EXPECT_EQ(sprite->contentSizeInPixels(), CGSizeMake(12, 20));
    // Half of the trimmed-away space plus the offset: x = (12 - 8) / 2 + 2 = 4 and y = (20 - 16) /
    // 2 - 1 = 1.
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(4, 1));
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 4);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 1);
    // The quad keeps the upright size: 4 + 8 = 12 across and 1 + 16 = 17 up.
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 12);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 17);

    // Flipping a rotated frame horizontally swaps v, not u.
    sprite->setFlipX(true);
    EXPECT_FLOAT_EQ(sprite->quad().bl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(sprite->quad().bl.texCoords.v, 0.125f);
    EXPECT_FLOAT_EQ(sprite->quad().tr.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(sprite->quad().tr.texCoords.v, 0.f);
}

TEST_F(SpriteFrameCacheTest, RemoveUnusedSpriteFramesKeepsFramesHeldElsewhere)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile("format3.plist");
    cache->addSpriteFramesWithFile("format1.plist");
    ASSERT_EQ(cache->frameCount(), 4u);
    // The cache hands out a plain pointer. Wrapping it in a Ref adds the outside reference that
    // must keep t.png through the removal.
    Ref<GXSpriteFrame> held(cache->spriteFrameByName("t.png"));
    // The second kind of holder: a.png is referenced only through this animation, which must
    // therefore live until the end of the test.
    auto animation =
        GXAnimation::animationWithName("held", 0.1f, {Ref<GXSpriteFrame>(cache->spriteFrameByName("a.png"))});

    cache->removeUnusedSpriteFrames();
    // Of the four frames, t.png and a.png are held outside the cache; u.png and b.png are not and
    // go.
    EXPECT_EQ(cache->frameCount(), 2u);
    EXPECT_EQ(cache->spriteFrameByName("t.png"), held.get());
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("u.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("b.png"), nullptr);

    // Gives up the only outside reference to t.png, so the same call that spared it before now
    // removes it.
    held.reset();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 1u);
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
}

// Removal resolves an alias to its frame, whereas creating a sprite by frame name does not.
TEST_F(SpriteFrameCacheTest, RemovingByAliasDropsTheFrameAndThatAliasOnly)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile("format3.plist");
    // Sprites by frame name do not consult aliases.
    EXPECT_TRUE(cache->createSpriteWithFrameName("t.png"));
    EXPECT_FALSE(cache->createSpriteWithFrameName("t-alias-a"));

    cache->removeSpriteFrameByName("t-alias-a");
    EXPECT_EQ(cache->spriteFrameByName("t.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("t-alias-a"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("t-alias-b"), nullptr); // the alias is left, with no frame
    EXPECT_NE(cache->spriteFrameByName("u.png"), nullptr);
    // An empty name must be tolerated and leave the cache usable for the next removal.
    cache->removeSpriteFrameByName("");
    cache->removeSpriteFrameByName("u.png");
    EXPECT_EQ(cache->frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, SheetsAddedTwiceReplaceAndRemovalsByFileAndTextureAreSelective)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile("format2.plist");
    // Keeps the old frame alive after it is replaced. Without this reference its memory could be
    // reused for the new frame, and the comparison of addresses below would mean nothing.
    Ref<GXSpriteFrame> first(cache->spriteFrameByName("r.png"));
    cache->addSpriteFramesWithFile("format2-binary.plist");
    // Both files define r.png and b.png, so the second load replaces entries and the count stays
    // at 2.
    EXPECT_EQ(cache->frameCount(), 2u);
    EXPECT_NE(cache->spriteFrameByName("r.png"), first.get());

    auto other = solidTexture(8, 8);
    ASSERT_TRUE(other);
    // The Ref returned by frameWithTexture is a temporary that ends with this statement, so from
    // here on the frame lives through the cache.
    cache->addSpriteFrame(GXSpriteFrame::frameWithTexture(other.get(), CGRectMake(0, 0, 8, 8)).get(),
                          "other");
    cache->addSpriteFramesWithFile("format3.plist");
    // r.png, b.png and "other", plus t.png and u.png from format 3.
    EXPECT_EQ(cache->frameCount(), 5u);

    cache->removeSpriteFramesFromFile("format3.plist");
    EXPECT_EQ(cache->frameCount(), 3u);
    // The replaced frame still leads to the sheet's texture, which the reloaded r.png and b.png
    // share. Both go, and "other" stays because it has a texture of its own.
    cache->removeSpriteFramesFromTexture(first->texture());
    EXPECT_EQ(cache->frameCount(), 1u);
    EXPECT_NE(cache->spriteFrameByName("other"), nullptr);
    cache->removeSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, ExplicitTextureFileAndUnreadableSheetsAddNothingHarmful)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    // A texture that cannot be loaded means that no frames are added, although the sheet itself is
    // readable. The next call shows that the failure does not block a later load of the same
    // sheet.
    cache->addSpriteFramesWithFile("format1.plist", std::string("missing.png"));
    EXPECT_EQ(cache->frameCount(), 0u);
    cache->addSpriteFramesWithFile("format1.plist", std::string("sheet.png"));
    EXPECT_EQ(cache->frameCount(), 2u);
    // Empties the cache so that the loop can expect zero. Nothing is cleared between its files, so
    // each one must add nothing.
    cache->removeSpriteFrames();

    // A format the reader does not know, a sheet that is missing, and a file that is no sheet.
    for (const char* file : {"unknown-format.plist", "missing.plist", "sheet.png"})
    {
        cache->addSpriteFramesWithFile(file);
        EXPECT_EQ(cache->frameCount(), 0u) << file;
    }
}

TEST_F(SpriteFrameCacheTest, TextureNamesThatLeaveTheSheetsFolderAreRefused)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* file : {"escape-parent.plist", "escape-absolute.plist"})
    {
        // A fresh capture for each file, so that the message logged for the first cannot satisfy
        // the check for the second.
        platform::LogCapture log;
        cache->addSpriteFramesWithFile(file);
        EXPECT_EQ(cache->frameCount(), 0u) << file;
        EXPECT_TRUE(log.contains("outside its folder")) << file;
    }
    // The refused name must not have brought a texture into the cache either.
    EXPECT_FALSE(GXTextureCache::sharedTextureCache()->textureForKey("../sprites/sheet.png"));
}

// Hands dictionaries straight to the cache with a ready texture, so neither a file nor a texture
// name in the metadata is involved.
TEST_F(SpriteFrameCacheTest, SheetsOfTheWrongShapeAddOnlyWhatCanBeRead)
{
    using platform::Array;
    using platform::Dictionary;
    using platform::Value;
    auto texture = solidTexture(16, 16);
    struct Case
    {
        const char* what;
        Dictionary sheet;
        // Number of frames expected in the cache afterwards. Unreadable values inside a frame's
        // dictionary do not cost the frame, while a frame that is no dictionary is dropped.
        std::size_t frames;
    };
    // 1e300 lies far beyond the range of float. The smallest int is written as -2147483647 - 1
    // because 2147483648 does not fit in an int before the minus sign is applied.
    const Case cases[] = {
        {"no frames", Dictionary{}, 0},
        {"frames as an array", Dictionary{{"frames", Value(Array{Value(1)})}}, 0},
        {"a frame that is no dictionary", Dictionary{{"frames", Value(Dictionary{{"a", Value("x")}})}}, 0},
        {"metadata that is no dictionary",
         Dictionary{{"frames", Value(Dictionary{{"a", Value(Dictionary{{"x", Value(1)}})}})},
                    {"metadata", Value(3)}},
         1},
        {"format as text",
         Dictionary{
             {"frames", Value(Dictionary{{"a", Value(Dictionary{{"frame", Value("{{1,2},{3,4}}")}})}})},
             {"metadata", Value(Dictionary{{"format", Value("2")}})}},
         1},
        {"negative format",
         Dictionary{{"frames", Value(Dictionary{{"a", Value(Dictionary{})}})},
                    {"metadata", Value(Dictionary{{"format", Value(-1)}})}},
         0},
        {"huge and broken numbers",
         Dictionary{{"frames",
                     Value(Dictionary{{"a", Value(Dictionary{{"x", Value(1e300)},
                                                             {"width", Value("garbage")},
                                                             {"originalWidth", Value(-2147483647 - 1)}})}})}},
         1},
        // Last: its alias is looked at after the loop.
        {"numbers where texts belong, aliases of the wrong kinds",
         Dictionary{{"frames", Value(Dictionary{
                                   {"a", Value(Dictionary{{"spriteSize", Value(7)},
                                                          {"textureRect", Value(Array{})},
                                                          {"aliases", Value(Array{Value(1), Value("ok")})}})},
                                   {"b", Value(Dictionary{{"aliases", Value("not a list")}})}})},
                    {"metadata", Value(Dictionary{{"format", Value(3)}})}},
         2},
    };
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, frames of the previous case would be counted again, as most cases use the
        // name "a".
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithDictionary(c.sheet, texture.get());
        EXPECT_EQ(cache->frameCount(), c.frames);
        // Whatever was read can be shown without harm.
        if (GXSpriteFrame* frame = cache->spriteFrameByName("a"))
        {
            EXPECT_TRUE(GXSprite::spriteWithSpriteFrame(frame));
        }
    }
    // The number next to "ok" in the alias list must not stop the text entry from being
    // registered.
    EXPECT_NE(cache->spriteFrameByName("ok"), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesKeepPointAndPixelRectanglesInStep)
{
    // Set before the texture and the frame are made, so that both are created at two pixels per
    // point.
    __gxContentScaleFactor = 2.f;
    auto texture = solidTexture(16, 16);
    auto frame = GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(frame->rectInPixels(), CGRectMake(2, 4, 6, 8));
    EXPECT_EQ(frame->originalSizeInPixels(), CGSizeMake(6, 8));
    // Each setter must update the other rectangle as well: 10 pixels become 5 points here, and 1
    // point becomes 2 pixels below.
    frame->setRectInPixels(CGRectMake(10, 20, 30, 40));
    EXPECT_EQ(frame->rect(), CGRectMake(5, 10, 15, 20));
    frame->setRect(CGRectMake(1, 1, 1, 1));
    EXPECT_EQ(frame->rectInPixels(), CGRectMake(2, 2, 2, 2));
    auto copy = frame->copy();
    EXPECT_EQ(copy->rectInPixels(), frame->rectInPixels());
    // A copy has its own rectangles but shares the texture object.
    EXPECT_EQ(copy->texture(), texture.get());
    EXPECT_NE(frame->description().find(" | TextureName="), std::string::npos);
}

} // namespace

namespace
{

// The host application's own sheet: four fish frames and a star stored turned.
class AssetSheetTest : public spritetest::SpriteFixture
{
protected:
    // Points the bundle at the application's assets, so that "sprites.plist" is found there and
    // not among the test fixtures.
    std::string bundleDir() const override { return spritetest::assetsDir(); }
};

TEST_F(AssetSheetTest, ApplicationSheetLoadsItsFishAndStar)
{
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile("sprites.plist");
    ASSERT_EQ(cache->frameCount(), 5u);
    for (int i = 0; i < 4; ++i)
    {
        GXSpriteFrame* fish = cache->spriteFrameByName("fish-" + std::to_string(i) + ".png");
        ASSERT_NE(fish, nullptr) << i;
        // The fish lie in a grid of two columns with 48 × 32 cells. The row comes from integer
        // division before the cast: fish 3 gives 3 / 2 = 1 and so y = 32, where a float division
        // would give 48.
        EXPECT_EQ(fish->rectInPixels(),
                  CGRectMake(static_cast<float>(i % 2) * 48, static_cast<float>(i / 2) * 32, 48, 32));
        EXPECT_FALSE(fish->rotated());
    }
    GXSpriteFrame* star = cache->spriteFrameByName("star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->rotated());
    EXPECT_EQ(star->texture()->pixelsWide(), 128u);
}

// Checks the drawn pixels instead of the coordinates: a wrong turn would move the star's tip to
// another side.
TEST_F(AssetSheetTest, StarStoredTurnedIsDrawnUpright)
{
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sprites.plist");
    auto scene = GXScene::node();
    Ref<GXSprite> star = GXSprite::spriteWithSpriteFrameName("star.png");
    ASSERT_TRUE(star);
    star->setPosition(CGPointMake(100, 100)); // covers 84 .. 116 both ways
    scene->addChild(star.get());
    const platform::RGBAFrame f = frameOf(scene.get());
    auto yellow = [&](int x, int y)
    {
        // Broad limits instead of an exact colour, to leave room for blending and filtering.
        const gxColor4B c = at(f, x, y);
        return c.r > 200 && c.g > 180 && c.b < 120;
    };
    // Upright, the star has a tip at the top middle and a notch at the bottom middle.
    EXPECT_TRUE(yellow(100, 113));
    EXPECT_FALSE(yellow(100, 87));
    EXPECT_TRUE(yellow(100, 100));
    EXPECT_FALSE(yellow(86, 100)); // no tip at the left middle either
}

} // namespace
