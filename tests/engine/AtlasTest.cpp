// The texture atlas (quad moves, indices, resizing, the 16-bit index limit, drawing) and the atlas
// node (item counts from the image, refusal of images without a whole item, colour).

#include "SpriteTestSupport.h"

#include "engine/core/GXAtlasNode.h"
#include "engine/core/GXTextureAtlas.h"

#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

// Common ground for the atlas and atlas node tests: a 16 × 16 texture and helpers that turn a row
// of quads into a string, so an atlas's order can be compared with a literal such as "BCAD".
class AtlasTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the texture.
        if (IsSkipped())
            return;
        texture = solidTexture(16, 16);
        ASSERT_TRUE(texture);
    }

    // A quad told apart by the x of its top-left vertex.
    static gxV3F_C4B_T2F_Quad quad(char name)
    {
        gxV3F_C4B_T2F_Quad q{};
        // The character code is stored as a float, 'A' as 65.0, which is exact for such small
        // numbers, so names() can cast it back to the same letter.
        q.tl.vertices.x = static_cast<float>(name);
        return q;
    }
    // Reads totalQuads() slots from the quad array, so the length of the result checks the count
    // as well as the order.
    static std::string names(const GXTextureAtlas& atlas)
    {
        std::string s;
        for (std::uint32_t i = 0; i < atlas.totalQuads(); ++i)
            s += static_cast<char>(atlas.quads()[i].tl.vertices.x);
        return s;
    }
    // Each quad is inserted at an index equal to the current count, so it is appended and nothing
    // shifts. Callers pass a capacity of at least the string's length.
    Ref<GXTextureAtlas> atlasOf(const std::string& quads, std::uint32_t capacity)
    {
        Ref<GXTextureAtlas> atlas = GXTextureAtlas::textureAtlasWithTexture(texture.get(), capacity);
        for (std::uint32_t i = 0; i < quads.size(); ++i)
        {
            const gxV3F_C4B_T2F_Quad q = quad(quads[i]);
            atlas->insertQuad(&q, i);
        }
        return atlas;
    }

    Ref<GXTexture2D> texture;
};

TEST_F(AtlasTest, IndicesDrawTwoTrianglesPerQuad)
{
    auto atlas = GXTextureAtlas::textureAtlasWithTexture(texture.get(), 3);
    ASSERT_TRUE(atlas);
    // Quad i owns vertices 4i to 4i + 3 and is drawn as the triangles (0, 1, 2) and (3, 2, 1) of
    // them, which share the edge 1-2. For the third quad that gives 8, 9, 10 and 11, 10, 9.
    const std::vector<GLushort> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    // Three quads of six indices make 18. They are filled in for the whole capacity at creation,
    // although no quad has been inserted yet.
    EXPECT_EQ(std::vector<GLushort>(atlas->indices(), atlas->indices() + 18), expected);
    EXPECT_EQ(atlas->totalQuads(), 0u);
    EXPECT_EQ(atlas->texture(), texture.get());
    EXPECT_NE(atlas->description().find(" | totalQuads =  0>"), std::string::npos);
}

TEST_F(AtlasTest, QuadsMoveAsBlocks)
{
    struct Move
    {
        std::uint32_t from, to;
        const char* expected;
    };
    // The moved quad ends at index `to` and the quads between shift one place towards the slot it
    // left. For 0 to 2, A is lifted out of ABCD, B and C move down and A lands at 2, giving BCAD;
    // for 3 to 1, B and C move up instead. Equal indices change nothing.
    for (const Move& m :
         {Move{0, 2, "BCAD"}, Move{3, 1, "ADBC"}, Move{1, 1, "ABCD"}, Move{0, 3, "BCDA"}, Move{3, 0, "DABC"}})
    {
        auto atlas = atlasOf("ABCD", 4);
        atlas->insertQuadFromIndex(m.from, m.to);
        EXPECT_EQ(names(*atlas), m.expected) << m.from << " -> " << m.to;
    }

    // A capacity of 5 leaves room for the insertion: C goes in at 2 and D is pushed to 3.
    auto atlas = atlasOf("ABD", 5);
    const gxV3F_C4B_T2F_Quad c = quad('C');
    atlas->insertQuad(&c, 2);
    EXPECT_EQ(names(*atlas), "ABCD");
    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(names(*atlas), "BCD");
    // Index 2 is the last quad of BCD, so here there is nothing behind it to close up, unlike the
    // removal at 0.
    atlas->removeQuadAtIndex(2);
    EXPECT_EQ(names(*atlas), "BC");
    atlas->removeAllQuads();
    EXPECT_EQ(atlas->totalQuads(), 0u);
    EXPECT_EQ(atlas->capacity(), 5u);
}

TEST_F(AtlasTest, UpdatingPastTheEndRaisesTheCountAndKeepsTheSlotsBetween)
{
    auto atlas = atlasOf("AB", 8);
    const gxV3F_C4B_T2F_Quad x = quad('X');
    // Slots 2 to 4 get an X while the count climbs from 2 to 5. The X quads serve as markers for
    // what the later steps leave alone.
    for (std::uint32_t i = 2; i < 5; ++i)
        atlas->updateQuad(&x, i);
    // Resets the count but does not wipe the array, which is why the X quads can show up again
    // below.
    atlas->removeAllQuads();
    const gxV3F_C4B_T2F_Quad a = quad('A'), b = quad('B'), f = quad('F');
    atlas->updateQuad(&a, 0);
    atlas->updateQuad(&b, 1);
    // The count jumps from 2 to 6 because slot 5 is written, and slots 2 to 4 come back into range
    // with their old contents, hence ABXXXF.
    atlas->updateQuad(&f, 5);
    EXPECT_EQ(atlas->totalQuads(), 6u);
    EXPECT_EQ(names(*atlas), "ABXXXF");
    atlas->updateQuad(&f, 8); // outside the capacity: ignored
    EXPECT_EQ(atlas->totalQuads(), 6u);
}

TEST_F(AtlasTest, ResizingKeepsQuadsAndRefusesCapacitiesBeyondSixteenBitIndices)
{
    auto atlas = atlasOf("ABCD", 4);
    const gxV3F_C4B_T2F_Quad* before = atlas->quads();
    EXPECT_TRUE(atlas->resizeCapacity(4));
    // The same pointer shows that asking for the present capacity succeeds without moving the
    // quads.
    EXPECT_EQ(atlas->quads(), before);
    EXPECT_TRUE(atlas->resizeCapacity(100));
    EXPECT_EQ(atlas->capacity(), 100u);
    EXPECT_EQ(names(*atlas), "ABCD");
    // Growing must also fill the indices of the new slots. Quad 99 is the last of 100, and its
    // fifth index names its vertex 2, so the value is 99 × 4 + 2 = 398.
    EXPECT_EQ(atlas->indices()[99 * 6 + 4], 99 * 4 + 2);
    // Shrinking below the count drops the quads at the end and lowers the count with them.
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(names(*atlas), "AB");

    // A refused resize leaves capacity, count and quads as they were, so the atlas can still be
    // used afterwards.
    EXPECT_FALSE(atlas->resizeCapacity(kGXTextureAtlasMaxCapacity + 1));
    EXPECT_EQ(atlas->capacity(), 2u);
    EXPECT_EQ(names(*atlas), "AB");
    EXPECT_TRUE(atlas->resizeCapacity(kGXTextureAtlasMaxCapacity));
    // The fourth index of the last quad is its highest vertex, (capacity - 1) × 4 + 3. Being
    // 65535, it uses up the range of GLushort and puts the limit at 16384 quads; one more quad
    // would need vertex 65536.
    EXPECT_EQ(atlas->indices()[(kGXTextureAtlasMaxCapacity - 1) * 6 + 3], 65535);

    EXPECT_FALSE(GXTextureAtlas::textureAtlasWithTexture(texture.get(), kGXTextureAtlasMaxCapacity + 1));
    EXPECT_FALSE(GXTextureAtlas::textureAtlasWithFile("missing.png", 4));
    // Zero is a valid capacity, unlike one above the limit, and drawing such an atlas must issue
    // no call.
    auto empty = GXTextureAtlas::textureAtlasWithTexture(texture.get(), 0);
    ASSERT_TRUE(empty);
    gx::resetDrawCallCount();
    empty->drawQuads();
    empty->drawNumberOfQuads(10); // more than it holds: nothing beyond its capacity is read
    EXPECT_EQ(gx::drawCallCount(), 0u);
    atlas->drawQuads();
    EXPECT_EQ(gx::drawCallCount(), 1u);
}

TEST_F(AtlasTest, AtlasNodeCountsWholeItemsOfItsImage)
{
    // items.png is 256 × 64 pixels.
    Ref<GXAtlasNode> node = GXAtlasNode::atlasWithTileFile("items.png", 16, 32, 10);
    ASSERT_TRUE(node);
    // 256 / 16 gives 16 items across and 64 / 32 gives 2 down. The last argument sets the atlas
    // capacity and is independent of those 32 items.
    EXPECT_EQ(node->itemsPerRow(), 16);
    EXPECT_EQ(node->itemsPerColumn(), 2);
    EXPECT_EQ(node->textureAtlas()->capacity(), 10u);

    // Items in points become pixels.
    __gxContentScaleFactor = 2.f;
    // At scale 2 an item of 8 × 16 points is 16 × 32 pixels, so the row count matches the first
    // node's, and itemWidth() reports pixels.
    Ref<GXAtlasNode> scaled = GXAtlasNode::atlasWithTileFile("items.png", 8, 16, 1);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->itemWidth(), 16);
    EXPECT_EQ(scaled->itemsPerRow(), 16);
    __gxContentScaleFactor = 1.f;

    // No whole item across or down: the counts would divide by zero later, so the node is refused.
    EXPECT_FALSE(GXAtlasNode::atlasWithTileFile("items.png", 300, 32, 1));
    // 65 is one pixel more than the image is high, so 64 / 65 leaves no row. Likewise 300 is wider
    // than the 256 pixels, and a width of 0 would itself be the divisor.
    EXPECT_FALSE(GXAtlasNode::atlasWithTileFile("items.png", 16, 65, 1));
    EXPECT_FALSE(GXAtlasNode::atlasWithTileFile("items.png", 0, 32, 1));
    EXPECT_FALSE(GXAtlasNode::atlasWithTileFile("missing.png", 16, 32, 1));
    EXPECT_FALSE(GXAtlasNode::atlasWithTileFile("items.png", 16, 32, kGXTextureAtlasMaxCapacity + 1));

    // The base class throws instead of doing nothing, so a subclass has to supply its own
    // updateAtlasValues(). Reaching ADD_FAILURE means that no exception came.
    try
    {
        node->updateAtlasValues();
        ADD_FAILURE() << "the base class has no items to fill";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "GXAtlasNode:Abstract");
        EXPECT_EQ(e.reason(), "updateAtlasValue not overriden");
    }
}

TEST_F(AtlasTest, AtlasNodeColourFollowsThePremultipliedAlphaOfItsTexture)
{
    Ref<GXAtlasNode> node = GXAtlasNode::atlasWithTileFile("items.png", 16, 32, 1);
    ASSERT_TRUE(node);
    // An opaque PNG: premultiplied like every image with alpha, or not.
    const bool premultiplied = node->texture()->hasPremultipliedAlpha();
    EXPECT_EQ(node->doesOpacityModifyRGB(), premultiplied);
    // color() has to return the colour that was set, not one scaled by the opacity of 128, both
    // while the flag is on and after it is switched off.
    node->setOpacityModifyRGB(true);
    node->setColor(gxc3(200, 100, 50));
    node->setOpacity(128);
    EXPECT_EQ(node->color(), gxc3(200, 100, 50));
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->color(), gxc3(200, 100, 50));

    // This texture has straight alpha, so the blend function has to multiply the source by its
    // alpha, and setTexture() picks that function from the new texture.
    auto straight = solidTexture(256, 64);
    node->setTexture(straight.get());
    EXPECT_EQ(node->blendFunc(), (gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(node->doesOpacityModifyRGB());
}

} // namespace
