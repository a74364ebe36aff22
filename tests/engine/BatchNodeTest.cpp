// The sprite batch node: atlas order of children and descendants at several z orders, reordering
// and removal, capacity growth, the limits of 16-bit indices, transforms of batched descendants,
// and one draw call per batch node per frame.

#include "SpriteTestSupport.h"

#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteBatchNode.h"
#include "engine/core/GXTextureAtlas.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using platform::Ref;

namespace
{

// Holds one batch node over a 256 × 256 texture and the sprites made for it, found by tag,
// together with order(), which checks the batch node's bookkeeping while it reads the drawing
// order.
class BatchNodeTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped())
            return;
        texture = solidTexture(256, 256);
        ASSERT_TRUE(texture);
        batch = GXSpriteBatchNode::batchNodeWithTexture(texture.get());
        ASSERT_TRUE(batch);
    }

    // A sprite of the batch's texture whose rectangle starts at x = tag, so that its quad is told
    // apart from the others by its texture coordinates.
    Ref<GXSprite> sprite(int tag, float size = 1)
    {
        Ref<GXSprite> s =
            GXSprite::spriteWithTexture(texture.get(), CGRectMake(static_cast<float>(tag), 0, size, size));
        s->setTag(tag);
        // The map keeps a reference, so a sprite stays alive after the batch node lets go of it,
        // and tests can look at its state then.
        sprites[tag] = s;
        return s;
    }

    // The tags of the descendants in atlas order, after checking that each descendant's index is
    // its position and that its quad is in that atlas slot.
    std::vector<int> order()
    {
        // Three records have to agree: the list of descendants, the index each sprite stores and
        // the quads in the atlas. These checks don't stop the test, so a mismatch is reported
        // along with the final order.
        std::vector<int> tags;
        GXArray* all = batch->descendants();
        GXTextureAtlas* atlas = batch->textureAtlas();
        EXPECT_EQ(all->count(), atlas->totalQuads());
        for (std::uint32_t i = 0; i < all->count(); ++i)
        {
            auto* s = static_cast<GXSprite*>(all->objectAtIndex(i));
            EXPECT_EQ(s->atlasIndex(), i) << "tag " << s->tag();
            // Sprites differ in the x of their rectangle and so in their u coordinate. Equal
            // values mean that the slot holds this sprite's quad and not a neighbour's.
            EXPECT_FLOAT_EQ(atlas->quads()[i].bl.texCoords.u, s->quad().bl.texCoords.u) << "slot " << i;
            tags.push_back(s->tag());
        }
        return tags;
    }

    Ref<GXTexture2D> texture;
    Ref<GXSpriteBatchNode> batch;
    std::map<int, Ref<GXSprite>> sprites;
};

// Steps on a batch node: add (parent 0 is the batch node itself; a parent not yet in the batch
// node builds a sub-tree that is added later), remove, reorder.
struct Step
{
    enum Kind
    {
        Add,
        Remove,
        Reorder
    } kind;
    int parent; // Add: the parent's tag; Remove, Reorder: unused
    int tag;
    // Used by Add and Reorder; Remove ignores it.
    int z;
};

struct OrderCase
{
    const char* name;
    std::vector<Step> steps;
    // Tags in atlas order, so the first is drawn first and lies at the back.
    std::vector<int> expected;
};

// Lets GoogleTest print the case by name instead of dumping the bytes of its vectors.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone. The fixture already derives from testing::Test, and
// TestWithParam would bring in a second copy of that base.
class BatchOrderTest : public BatchNodeTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(BatchOrderTest, AtlasFollowsTheDrawingOrder)
{
    for (const Step& step : GetParam().steps)
    {
        switch (step.kind)
        {
        case Step::Add:
        {
            // A tag may already have a sprite, made as the parent of an earlier step, and that one
            // has to be used so that its children come along. In SubTreeAddedWhole, 2 and 3 are
            // added to sprite 1 first and reach the atlas when 1 joins in the last step.
            Ref<GXSprite> child = sprites.count(step.tag) ? sprites[step.tag] : sprite(step.tag);
            if (step.parent != 0 && !sprites.count(step.parent))
                sprite(step.parent); // a sub-tree built before it joins the batch node
            // The two pointer types have no common type of their own, so one branch is cast to
            // GXNode* and the other converts to it.
            GXNode* parent =
                step.parent == 0 ? static_cast<GXNode*>(batch.get()) : sprites[step.parent].get();
            parent->addChild(child.get(), step.z, step.tag);
            break;
        }
        case Step::Remove:
            // The parent is asked from the sprite itself, so the step works for children of the
            // batch node and of another sprite alike.
            sprites[step.tag]->parent()->removeChild(sprites[step.tag].get(), true);
            break;
        case Step::Reorder:
            sprites[step.tag]->parent()->reorderChild(sprites[step.tag].get(), step.z);
            break;
        }
    }
    EXPECT_EQ(order(), GetParam().expected);
}

// Children with a negative z come before their parent and the others after it, with equal z in
// order of insertion. In ChildrenAroundTheirParent that puts 2 and 4 before 1, then 5 at z 0 and 3
// at z 1. A child added late still goes next to its parent: 3 and 4 join sprite 1 and push sprite
// 2 back, giving 4, 1, 3, 2. In ReorderingMovesToANewSlot the order goes from 1, 2, 3 to 2, 3, 1
// and then to 3, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Orders, BatchOrderTest,
    ::testing::Values(
        OrderCase{
            "ChildrenByZ", {{Step::Add, 0, 1, 0}, {Step::Add, 0, 2, -1}, {Step::Add, 0, 3, 1}}, {2, 1, 3}},
        OrderCase{"EqualZAfterExisting",
                  {{Step::Add, 0, 1, 0}, {Step::Add, 0, 2, 0}, {Step::Add, 0, 3, 0}},
                  {1, 2, 3}},
        OrderCase{"NegativeChildBeforeParent", {{Step::Add, 0, 1, 0}, {Step::Add, 1, 2, -1}}, {2, 1}},
        OrderCase{"ChildrenAroundTheirParent",
                  {{Step::Add, 0, 1, 0},
                   {Step::Add, 1, 2, -1},
                   {Step::Add, 1, 3, 1},
                   {Step::Add, 1, 4, -1},
                   {Step::Add, 1, 5, 0}},
                  {2, 4, 1, 5, 3}},
        OrderCase{"ChildOfAnEarlierBrother",
                  {{Step::Add, 0, 1, 0}, {Step::Add, 0, 2, 0}, {Step::Add, 1, 3, 1}, {Step::Add, 1, 4, -1}},
                  {4, 1, 3, 2}},
        OrderCase{"SubTreeAddedWhole",
                  {{Step::Add, 0, 5, 0}, {Step::Add, 1, 2, -1}, {Step::Add, 1, 3, 1}, {Step::Add, 0, 1, 0}},
                  {5, 2, 1, 3}},
        OrderCase{"GrandchildrenInPlace",
                  {{Step::Add, 0, 1, 0}, {Step::Add, 1, 2, 1}, {Step::Add, 2, 3, -1}, {Step::Add, 0, 4, 0}},
                  {1, 3, 2, 4}},
        OrderCase{"RemovingASpriteRemovesItsChildren",
                  {{Step::Add, 0, 1, 0},
                   {Step::Add, 0, 2, 0},
                   {Step::Add, 2, 3, 1},
                   {Step::Add, 0, 4, 0},
                   {Step::Add, 0, 5, 0},
                   {Step::Remove, 0, 2, 0}},
                  {1, 4, 5}},
        OrderCase{"ReorderingMovesToANewSlot",
                  {{Step::Add, 0, 1, 0},
                   {Step::Add, 0, 2, 0},
                   {Step::Add, 0, 3, 0},
                   {Step::Reorder, 0, 1, 5},
                   {Step::Reorder, 0, 3, -1}},
                  {3, 2, 1}},
        OrderCase{"ReorderingToTheSameZDoesNothing",
                  {{Step::Add, 0, 1, 0}, {Step::Add, 0, 2, 0}, {Step::Reorder, 0, 1, 0}},
                  {1, 2}},
        OrderCase{
            "ReorderingAChildOfASprite",
            {{Step::Add, 0, 1, 0}, {Step::Add, 1, 2, 1}, {Step::Add, 0, 3, 0}, {Step::Reorder, 0, 2, -1}},
            {2, 1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchNodeTest, SpriteIndicesFollowInsertionsNextToThem)
{
    auto s = sprite(1);
    batch->addChild(s.get());
    EXPECT_EQ(s->atlasIndex(), 0u);
    auto below = sprite(2);
    // The child with a negative z takes slot 0 and its parent is pushed to 1. An index read before
    // an insertion may therefore be stale after it.
    s->addChild(below.get(), -1);
    EXPECT_EQ(below->atlasIndex(), 0u);
    EXPECT_EQ(s->atlasIndex(), 1u);
    auto above = sprite(3);
    s->addChild(above.get(), 1);
    EXPECT_EQ(above->atlasIndex(), s->atlasIndex() + 1);
    EXPECT_TRUE(s->usesBatchNode());
    EXPECT_EQ(above->batchNode(), batch.get());
    // The highest and lowest index take in the sprite's descendants: `above` sits at 2 and `below`
    // at 0, with the sprite itself between them.
    EXPECT_EQ(batch->highestAtlasIndexInChild(s.get()), 2u);
    EXPECT_EQ(batch->lowestAtlasIndexInChild(s.get()), 0u);
    // Numbers the sprites from the given index and returns the next free one, here 3 for three
    // sprites. The order is already right, so the check after it finds nothing moved.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch.get(), 0), 3u);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
}

TEST_F(BatchNodeTest, CapacityGrowsByAThirdWhenFull)
{
    // The capacity when none is asked for. The growth steps below start from it.
    ASSERT_EQ(batch->textureAtlas()->capacity(), 29u);
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 98; ++i)
    {
        batch->addChild(sprite(i + 1).get());
        const std::uint32_t capacity = batch->textureAtlas()->capacity();
        if (capacities.empty() || capacities.back() != capacity)
            capacities.push_back(capacity);
        // The 29th sprite fills the last slot and must not grow the atlas; the 30th is the first
        // that does.
        if (i + 1 == 29)
        {
            EXPECT_EQ(capacity, 29u);
        }
        if (i + 1 == 30)
        {
            EXPECT_EQ(capacity, 40u);
        }
    }
    // Each step fits (capacity + 1) × 4 / 3 rounded down: 30 × 4 / 3 = 40, 41 × 4 / 3 = 54, 55 × 4
    // / 3 = 73 and 74 × 4 / 3 = 98.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{29, 40, 54, 73, 98}));
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 98u);

    // A sub-tree that does not fit grows the atlas in the same steps before anything moves.
    auto parent = sprite(1000);
    for (int i = 0; i < 3; ++i)
        parent->addChild(sprite(1001 + i).get());
    batch->addChild(parent.get());
    // The parent and its three children need 102 slots where there are 98, and one step, 99 × 4 /
    // 3 = 132, is enough for all four.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 132u);
    EXPECT_EQ(order().size(), 102u);
}

TEST_F(BatchNodeTest, CapacitiesBeyondSixteenBitIndicesAreRefused)
{
    EXPECT_FALSE(GXSpriteBatchNode::batchNodeWithTexture(texture.get(), kGXTextureAtlasMaxCapacity + 1));
    // Starting 100 below the limit saves most of the growing and makes the next step overshoot: a
    // third more than this capacity lies past the limit, so growth has to be cut off there.
    auto big = GXSpriteBatchNode::batchNodeWithTexture(texture.get(), kGXTextureAtlasMaxCapacity - 100);
    ASSERT_TRUE(big);
    for (std::uint32_t i = 0; i < kGXTextureAtlasMaxCapacity; ++i)
        big->addChild(GXSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 1, 1)).get());
    // The last growth stops at the largest drawable capacity.
    EXPECT_EQ(big->textureAtlas()->capacity(), kGXTextureAtlasMaxCapacity);
    EXPECT_EQ(big->textureAtlas()->totalQuads(), kGXTextureAtlasMaxCapacity);

    auto refused = GXSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 1, 1));
    big->addChild(refused.get());
    // A refused child must be left as if addChild() had not been called: no parent, no batch node,
    // and neither list of the batch node longer than before.
    EXPECT_EQ(refused->parent(), nullptr);
    EXPECT_FALSE(refused->usesBatchNode());
    EXPECT_EQ(big->children()->count(), kGXTextureAtlasMaxCapacity);
    EXPECT_EQ(big->descendants()->count(), kGXTextureAtlasMaxCapacity);
    // So is a child of a batched sprite that needs the slot.
    auto* first = static_cast<GXSprite*>(big->children()->objectAtIndex(0));
    // This child would be stored in the sprite's own list, so the check for a free slot has to
    // come before it is linked there.
    first->addChild(refused.get());
    EXPECT_EQ(refused->parent(), nullptr);
    // children() may be null for a sprite that has had no child, so it is tested before the count
    // is read.
    EXPECT_FALSE(first->children() && first->children()->count() > 0);
}

TEST_F(BatchNodeTest, OnlySpritesOfTheBatchTextureAreTaken)
{
    auto node = GXNode::node();
    // A plain node has no quad to put in the atlas, and a sprite of another texture would be drawn
    // with the wrong image. Both are turned away without taking a slot.
    batch->addChild(node.get());
    EXPECT_EQ(node->parent(), nullptr);
    auto other = solidTexture(8, 8);
    auto foreign = GXSprite::spriteWithTexture(other.get());
    batch->addChild(foreign.get());
    EXPECT_EQ(foreign->parent(), nullptr);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    // The sprite is tied to the batch node from the start, but it gets its slot when it is added
    // as a child.
    auto made = batch->createSpriteWithRect(CGRectMake(0, 0, 4, 4));
    EXPECT_TRUE(made->usesBatchNode());
    batch->addChild(made.get());
    EXPECT_EQ(made->atlasIndex(), 0u);
}

TEST_F(BatchNodeTest, RemovingAllChildrenReturnsEveryDescendantToSelfRender)
{
    auto a = sprite(1);
    auto b = sprite(2);
    batch->addChild(a.get());
    a->addChild(b.get());
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(batch->descendants()->count(), 0u);
    // b is a child of a, not of the batch node, so the reset has to go down through the
    // descendants.
    for (GXSprite* s : {a.get(), b.get()})
    {
        EXPECT_FALSE(s->usesBatchNode());
        EXPECT_EQ(s->batchNode(), nullptr);
        EXPECT_EQ(s->atlasIndex(), GXSpriteIndexNotInitialized);
    }
    // Self-render vertices are back in the sprite's own space.
    EXPECT_EQ(b->quad().tr.vertices.x, 1);

    // A sprite that outlives its batch node no longer points at it.
    auto c = sprite(3);
    batch->addChild(c.get());
    // Drops the fixture's reference while the map still holds c. The colour change afterwards
    // would write into the atlas of a destroyed batch node if c still had its pointer.
    batch.reset();
    EXPECT_EQ(c->batchNode(), nullptr);
    c->setColor(gxRED);
}

TEST_F(BatchNodeTest, DescendantsAreTransformedIntoTheBatchNodesSpace)
{
    auto parent = sprite(1, 8);
    parent->setPosition(CGPointMake(100, 100));
    parent->setRotation(90);
    parent->setScale(2);
    auto translated = sprite(2, 4);
    translated->setHonorParentTransform(GX_HONOR_PARENT_TRANSFORM_TRANSLATE);
    auto full = sprite(3, 4);
    batch->addChild(parent.get());
    parent->addChild(translated.get());
    parent->addChild(full.get());
    // Setters only mark sprites as changed; draw() computes the quads in the atlas, so positions
    // are read after it.
    batch->draw();

    GXTextureAtlas* atlas = batch->textureAtlas();
    // The parent: 8 × 8 around (100, 100), scaled 2 and turned 90 degrees clockwise.
    const gxV3F_C4B_T2F_Quad& p = atlas->quads()[parent->atlasIndex()];
    // The scaled half size is 8, so the corner lies at (-8, -8) from the centre. The turn maps (x,
    // y) to (y, -x), giving (-8, 8) and so (92, 108).
    EXPECT_NEAR(p.bl.vertices.x, 92, 1e-3);
    EXPECT_NEAR(p.bl.vertices.y, 108, 1e-3);
    // Translation only: the parent's position and anchor, not its rotation or scale.
    const gxV3F_C4B_T2F_Quad& t = atlas->quads()[translated->atlasIndex()];
    // The child is centred on the parent's origin, so its corner is at (-2, -2). Taking off the
    // parent's anchor (4, 4) gives (-6, -6), and adding the position (100, 100) gives 94. The
    // opposite corner is (2, 2) and ends at 98.
    EXPECT_NEAR(t.bl.vertices.x, 94, 1e-3);
    EXPECT_NEAR(t.bl.vertices.y, 94, 1e-3);
    EXPECT_NEAR(t.tr.vertices.x, 98, 1e-3);
    EXPECT_NEAR(t.tr.vertices.y, 98, 1e-3);
    // Everything: (-6, -6) from the parent's anchor, scaled to (-12, -12), turned to (-12, 12).
    const gxV3F_C4B_T2F_Quad& f = atlas->quads()[full->atlasIndex()];
    EXPECT_NEAR(f.bl.vertices.x, 88, 1e-3);
    EXPECT_NEAR(f.bl.vertices.y, 112, 1e-3);

    // An invisible ancestor collapses the quad; visible again restores it.
    parent->setVisible(false);
    // The parent is hidden but the quad checked is its child's. The child keeps its slot, and with
    // all corners at zero the triangles cover no pixel.
    batch->draw();
    const gxV3F_C4B_T2F_Quad& hidden = atlas->quads()[full->atlasIndex()];
    for (const gxV3F_C4B_T2F* v : {&hidden.tl, &hidden.bl, &hidden.tr, &hidden.br})
        EXPECT_TRUE(v->vertices.x == 0 && v->vertices.y == 0 && v->vertices.z == 0);
    parent->setVisible(true);
    batch->draw();
    EXPECT_NEAR(atlas->quads()[full->atlasIndex()].bl.vertices.x, 88, 1e-3);

    // Colour changes of a sprite with a slot go straight to the atlas.
    full->setOpacity(10);
    // There is no draw() between the change and this check, so the setter itself must have written
    // to the atlas.
    EXPECT_EQ(atlas->quads()[full->atlasIndex()].bl.colors.a, 10);
}

TEST_F(BatchNodeTest, BatchedQuadsAreInPixelsAtContentScaleTwo)
{
    __gxContentScaleFactor = 2.f;
    auto s = GXSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 4, 4)); // 8 × 8 pixels
    s->setPosition(CGPointMake(10, 10));                                         // (20, 20) in pixels
    batch->addChild(s.get());
    batch->draw();
    const gxV3F_C4B_T2F_Quad& q = batch->textureAtlas()->quads()[0];
    // The centre is at 20 pixels and half the size is 4, so the quad runs from 16 to 24.
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 16);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 16);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 24);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 24);
    s->setVertexZ(3); // points: 6 pixels
    batch->draw();
    EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[0].tl.vertices.z, 6);
}

TEST_F(BatchNodeTest, OneDrawCallPerBatchNodePerFrame)
{
    auto scene = GXScene::node();
    auto red = solidTexture(16, 16, {255, 0, 0, 255});
    auto blue = solidTexture(16, 16, {0, 0, 255, 255});
    auto reds = GXSpriteBatchNode::batchNodeWithTexture(red.get());
    auto blues = GXSpriteBatchNode::batchNodeWithTexture(blue.get());
    auto empty = GXSpriteBatchNode::batchNodeWithTexture(texture.get());
    // Ten columns and five rows, 16 pixels apart, so the sprites touch. The reds cover x 12 to 172
    // and y 92 to 172, the blues the same width at y 292 to 372.
    for (int i = 0; i < 50; ++i)
    {
        auto r = GXSprite::spriteWithTexture(red.get());
        r->setPosition(
            CGPointMake(20 + static_cast<float>(i % 10) * 16, 100 + static_cast<float>(i / 10) * 16));
        reds->addChild(r.get());
        auto b = GXSprite::spriteWithTexture(blue.get());
        b->setPosition(
            CGPointMake(20 + static_cast<float>(i % 10) * 16, 300 + static_cast<float>(i / 10) * 16));
        blues->addChild(b.get());
    }
    scene->addChild(reds.get());
    scene->addChild(blues.get());
    scene->addChild(empty.get());
    gx::resetDrawCallCount();
    platform::RGBAFrame f = frameOf(scene.get());
    // A hundred sprites in two batch nodes take two calls, and the batch node without sprites adds
    // none.
    EXPECT_EQ(gx::drawCallCount(), 2u);
    EXPECT_GE(at(f, 60, 130).r, 250);
    EXPECT_GE(at(f, 60, 330).b, 250);
    // This point lies in the gap between the two blocks, so neither colour may show there.
    EXPECT_LE(at(f, 60, 230).r, 5);

    // Moving one sprite recomputes only it; the next frame is still one call per batch node.
    auto* moved = static_cast<GXSprite*>(reds->children()->objectAtIndex(0));
    // The new place is clear of both blocks, so red found there later can only come from this
    // sprite.
    moved->setPosition(CGPointMake(250, 30));
    // Setting the position marks the sprite and leaves its quad for the next draw; the neighbour
    // stays unmarked, so its quad is not computed again.
    EXPECT_TRUE(moved->dirty());
    EXPECT_FALSE(static_cast<GXSprite*>(reds->children()->objectAtIndex(1))->dirty());
    gx::resetDrawCallCount();
    GXDirector::sharedDirector()->drawScene();
    f = view->layer()->lastPresentedFrame();
    EXPECT_EQ(gx::drawCallCount(), 2u);
    // Drawing clears the mark once the quad has been written, so a further frame without changes
    // has nothing to recompute for it.
    EXPECT_FALSE(moved->dirty());
    EXPECT_GE(at(f, 250, 30).r, 250);
}

} // namespace
