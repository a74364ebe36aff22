/*
 * Checks the node tree through nodes that write their draws and timer calls to one log per test
 * and count their life-cycle calls. The tests build small trees, then visit them, enter or exit
 * them or tick the shared scheduler, and compare the log with the expected order. Others read
 * matrices, points and sizes to pin down how anchor, rotation, scale and parents combine. A timer
 * fires only between onEnter() and onExit(), so those calls have to frame the ticks that are meant
 * to count.
 */
#include "EngineTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXCamera.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXScene.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

// A node that records its draws and life-cycle calls in a shared log.
class Recorder : public GXNode
{
public:
    static Ref<Recorder> make(std::string name, std::vector<std::string>* log)
    {
        auto r = platform::make<Recorder>();
        r->init();
        r->name = std::move(name);
        // The log is borrowed, not owned, and has to outlive each draw and timer call of the node.
        r->log = log;
        return r;
    }
    void draw() override { log->push_back(name); }
    void onEnter() override
    {
        // Each override counts and then passes the call on. Without the base call, children would
        // not be entered and timers would not be resumed.
        ++enters;
        GXNode::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        ++enterFinishes;
        GXNode::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        ++exits;
        GXNode::onExit();
    }
    void cleanup() override
    {
        ++cleanups;
        GXNode::cleanup();
    }
    void update(gxTime) override { log->push_back(name + ".update"); }
    // Not an override: it exists to be passed to schedule() as a member function, beside the
    // update() that scheduleUpdate() uses.
    void tick(gxTime) { log->push_back(name + ".tick"); }

    bool transformDirty() const { return isTransformDirty_; }
    // Asking for the matrices makes the node recompute them and drop its dirty flags; the results
    // themselves are not needed.
    void clearDirty()
    {
        (void)nodeToParentTransform();
        (void)parentToNodeTransform();
    }

    std::string name;
    std::vector<std::string>* log = nullptr;
    int enters = 0, enterFinishes = 0, exits = 0, cleanups = 0;
};

class NodeTest : public enginetest::EngineTest
{
protected:
    // Nodes made here share the fixture's log, so their entries show the order across the whole
    // tree.
    Ref<Recorder> node(const std::string& name) { return Recorder::make(name, &log); }
    std::vector<std::string> log;
};

void expectPoint(CGPoint p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

TEST_F(NodeTest, ChildrenAreSortedByZAndEqualZKeepsInsertionOrder)
{
    auto parent = node("parent");
    std::vector<Ref<Recorder>> kids;
    // By z the children fall into c2 and c5 at -1, c1 and c3 at 0, and c4 at 1. Within a group the
    // order of adding decides.
    const int zs[] = {0, -1, 0, 1, -1};
    for (int i = 0; i < 5; ++i)
    {
        kids.push_back(node("c" + std::to_string(i + 1)));
        parent->addChild(kids.back().get(), zs[i]);
    }
    std::vector<std::string> order;
    for (platform::Object* o : *parent->children())
        order.push_back(static_cast<Recorder*>(o)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "c5", "c1", "c3", "c4"}));

    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"c2", "c5", "parent", "c1", "c3", "c4"}))
        << "negative z before the parent's own draw";

    // c4 moves from z 1 to 0 and joins the end of that group, so the order looks the same as
    // before.
    parent->reorderChild(kids[3].get(), 0);
    order.clear();
    for (platform::Object* o : *parent->children())
        order.push_back(static_cast<Recorder*>(o)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "c5", "c1", "c3", "c4"}))
        << "after the other z 0 children";
    // c1 joins the -1 group behind c2 and c5, which puts it at index 2.
    parent->reorderChild(kids[0].get(), -1);
    EXPECT_EQ(static_cast<Recorder*>(parent->children()->objectAtIndex(2))->name, "c1");
    EXPECT_EQ(kids[0]->zOrder(), -1);
}

TEST_F(NodeTest, InvisibleNodeDrawsNoDescendant)
{
    auto root = node("root"), mid = node("mid"), leaf = node("leaf");
    root->addChild(mid.get());
    mid->addChild(leaf.get());
    mid->setVisible(false);
    // The leaf's own flag is on, yet it isn't drawn: the visit stops at its hidden parent.
    leaf->setVisible(true);
    root->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));
}

TEST_F(NodeTest, TagsFindTheFirstChildAndUnknownTagsChangeNothing)
{
    auto parent = node("p"), a = node("a"), b = node("b");
    // b is added first but has the higher z, so a search in insertion order would find the wrong
    // child.
    parent->addChild(b.get(), 1, 7);
    parent->addChild(a.get(), 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a.get()) << "earlier in z order";
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(8, true);
    EXPECT_EQ(parent->children()->count(), 2u);
    // A node that never had a child has no child array at all, and the lookup must cope with that.
    EXPECT_EQ(node("lonely")->getChildByTag(7), nullptr);
    // Only the first match is removed; b has the same tag and stays.
    parent->removeChildByTag(7, true);
    EXPECT_EQ(parent->getChildByTag(7), b.get());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(NodeTest, ANodeWithAParentIsNotAddedASecondTime)
{
    auto p1 = node("p1"), p2 = node("p2"), c = node("c");
    p1->addChild(c.get());
    platform::LogCapture capture;
    // The refused call changes neither parent and logs one line. p2 does not even get a child
    // array, as its children() is still null.
    p2->addChild(c.get());
    EXPECT_EQ(c->parent(), p1.get());
    EXPECT_EQ(p2->children(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

struct TransformCase
{
    bool relative;
    float rotation;
    CGPoint expectedCorner; // where the content box's lower-left corner lands in the parent
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << (c.relative ? "relative" : "absolute") << " anchor, rotation " << c.rotation << ", corner at ("
        << c.expectedCorner.x << ", " << c.expectedCorner.y << ")";
}

// Combines the recording fixture with the table of cases, so each case starts with a fresh log and
// engine state.
class NodeTransformTest : public NodeTest, public ::testing::WithParamInterface<TransformCase>
{
};

TEST_P(NodeTransformTest, AnchorPositionAndRotationPlaceTheContentBox)
{
    const TransformCase& c = GetParam();
    auto n = node("n");
    // With a 100 x 50 box the anchor lies at (50, 25). A relative anchor puts that point at the
    // position, so the corner lands at (10, 10) - (50, 25) = (-40, -15). Turned by 180 degrees it
    // lies on the other side, at (60, 35). With an absolute anchor the position is the corner
    // itself, and the box still turns about its anchor.
    n->setAnchorPoint(gxp(0.5f, 0.5f));
    n->setContentSize(CGSizeMake(100, 50));
    n->setPosition(gxp(10, 10));
    n->setIsRelativeAnchorPoint(c.relative);
    n->setRotation(c.rotation);
    expectPoint(CGPointApplyAffineTransform(CGPointZero, n->nodeToParentTransform()), c.expectedCorner.x,
                c.expectedCorner.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeTransformTest,
                         ::testing::Values(TransformCase{true, 0, {-40, -15}},
                                           TransformCase{false, 0, {10, 10}},
                                           // Turning 180 about (60, 35) sends (10, 10) to (110, 60).
                                           TransformCase{false, 180, {110, 60}},
                                           TransformCase{true, 180, {60, 35}}));

TEST_F(NodeTest, PositiveRotationTurnsClockwise)
{
    auto n = node("n");
    n->setRotation(90);
    expectPoint(CGPointApplyAffineTransform(gxp(1, 0), n->nodeToParentTransform()), 0, -1);
    // The inverse matrix has to take the turned point back to where it started.
    expectPoint(CGPointApplyAffineTransform(gxp(0, -1), n->parentToNodeTransform()), 1, 0);
}

TEST_F(NodeTest, PixelTwinsFollowTheContentScale)
{
    // Set before the node is made, so each pixel value below is twice its value in points.
    __gxContentScaleFactor = 2.f;
    auto n = node("n");
    n->setPosition(gxp(10, 20));
    expectPoint(n->positionInPixels(), 20, 40);
    n->setVertexZ(3);
    // The getter answers in pixels although the setter takes points: 3 x 2 = 6.
    EXPECT_FLOAT_EQ(n->vertexZ(), 6);
    n->setContentSize(CGSizeMake(50, 10));
    n->setAnchorPoint(gxp(0.5f, 1));
    EXPECT_EQ(n->contentSizeInPixels(), CGSizeMake(100, 20));
    expectPoint(n->anchorPointInPixels(), 50, 20);
    // Setting a pixel value updates the twin in points too: (7, 9) / 2 = (3.5, 4.5).
    n->setPositionInPixels(gxp(7, 9));
    expectPoint(n->position(), 3.5f, 4.5f);
    n->setContentSizeInPixels(CGSizeMake(8, 4));
    EXPECT_EQ(n->contentSize(), CGSizeMake(4, 2));
    const CGRect box = n->boundingBox();
    // The anchor (0.5, 1) of a 4 x 2 box lies at (2, 2), which is taken from the position to get
    // the lower-left corner.
    expectPoint(box.origin, 3.5f - 2, 4.5f - 2);
    EXPECT_EQ(box.size, CGSizeMake(4, 2));
}

TEST_F(NodeTest, OnlyRealChangesOfAnchorMarkTheTransformDirtyButPositionAlwaysDoes)
{
    auto n = node("n");
    n->setAnchorPoint(gxp(0.5f, 0.5f));
    n->clearDirty();
    n->setAnchorPoint(gxp(0.5f, 0.5f));
    EXPECT_FALSE(n->transformDirty());
    // The size is zero already, so this is no change either.
    n->setContentSize(CGSizeZero);
    EXPECT_FALSE(n->transformDirty());
    // The position setter does not compare: even the same value marks the transform dirty.
    n->setPosition(n->position());
    EXPECT_TRUE(n->transformDirty());
    n->clearDirty();
    n->setTag(3);
    n->setVisible(false);
    EXPECT_FALSE(n->transformDirty());
}

TEST_F(NodeTest, WorldConversionsCombineTheAncestors)
{
    auto root = node("root"), child = node("child");
    root->setPosition(gxp(100, 50));
    root->setScale(2);
    child->setPosition(gxp(10, 0));
    child->setContentSize(CGSizeMake(20, 20));
    child->setAnchorPoint(gxp(0.5f, 0.5f));
    root->addChild(child.get());
    // child's (0,0) is 10 left/below its anchor at (10, 0) in root: (0, -10) in root, then x2 + (100, 50).
    expectPoint(child->convertToWorldSpace(CGPointZero), 100, 30);
    expectPoint(child->convertToNodeSpace(gxp(100, 30)), 0, 0);
    // The AR variants measure from the anchor instead of the corner: (10, 0) x 2 + (100, 50) =
    // (120, 50).
    expectPoint(child->convertToWorldSpaceAR(CGPointZero), 120, 50);
    expectPoint(child->convertToNodeSpaceAR(gxp(120, 50)), 0, 0);
}

TEST_F(NodeTest, LifeCycleReachesChildrenAndStartsTimersOnlyWhileRunning)
{
    auto scheduler = GXScheduler::sharedScheduler();
    auto parent = node("p"), child = node("c");
    parent->addChild(child.get());
    child->scheduleUpdate();
    child->schedule(&Recorder::tick);
    scheduler->tick(0.1f);
    EXPECT_TRUE(log.empty()) << "registered paused while not running";

    parent->onEnter();
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    scheduler->tick(0.1f);
    // The update comes before the scheduled function within one tick, and each runs once.
    EXPECT_EQ(log, (std::vector<std::string>{"c.update", "c.tick"}));

    // A child added to a running parent enters at once.
    auto late = node("late");
    parent->addChild(late.get());
    EXPECT_EQ(late->enters, 1);
    EXPECT_EQ(late->enterFinishes, 1);

    parent->onExit();
    log.clear();
    scheduler->tick(0.1f);
    EXPECT_TRUE(log.empty()) << "paused again, not lost";
    parent->onEnter();
    scheduler->tick(0.1f);
    EXPECT_EQ(log.size(), 2u);

    parent->removeChild(child.get(), true);
    // One exit came from the parent's onExit() and the second from removal, as the parent had
    // entered again in between.
    EXPECT_EQ(child->exits, 2);
    EXPECT_EQ(child->cleanups, 1);
    EXPECT_EQ(child->parent(), nullptr);
    log.clear();
    scheduler->tick(0.1f);
    EXPECT_TRUE(log.empty()) << "cleanup dropped the timers and the update";
    // The scheduler no longer holds the child once its timers are dropped, so this test has the
    // only reference.
    EXPECT_EQ(child->retainCount(), 1);
}

TEST_F(NodeTest, RemoveAllChildrenExitsCleansAndReleasesThem)
{
    auto parent = node("p");
    auto a = node("a"), b = node("b");
    parent->addChild(a.get());
    parent->addChild(b.get());
    parent->onEnter();
    // Without cleanup the children still exit and lose their parent, but cleanup() is not called
    // on them.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(a->exits, 1);
    EXPECT_EQ(a->cleanups, 0);
    EXPECT_EQ(b->parent(), nullptr);
    // The array stays in place, empty, unlike the null of a node that never had children.
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_EQ(a->retainCount(), 1);
    b->removeFromParentAndCleanup(true); // no parent: nothing happens
    EXPECT_EQ(b->cleanups, 0);
}

TEST_F(NodeTest, DestroyingAParentClearsItsChildrensParent)
{
    auto child = node("c");
    {
        auto parent = node("p");
        // The child outlives its parent through the reference outside the block. Its parent
        // pointer has to be cleared, or it would point at a destroyed node.
        parent->addChild(child.get());
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->retainCount(), 1);
}

TEST_F(NodeTest, SceneCoversTheWindowAnchoredAtItsCentre)
{
    auto scene = GXScene::node();
    // With an absolute anchor the scene's position is its lower-left corner, so the scene covers
    // the window from there while still scaling and turning about its centre.
    EXPECT_FALSE(scene->isRelativeAnchorPoint());
    expectPoint(scene->anchorPoint(), 0.5f, 0.5f);
    EXPECT_EQ(scene->contentSize(), GXDirector::sharedDirector()->winSize());
}

TEST_F(NodeTest, DescriptionNamesClassAddressAndTag)
{
    auto n = GXNode::node();
    n->setTag(42);
    const std::string d = n->description();
    // The address differs from run to run, so only the start and the tag part are compared. rfind
    // with position 0 matches at the very beginning or not at all.
    EXPECT_EQ(d.rfind("<GXNode = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | Tag = 42>"), std::string::npos) << d;
}

TEST_F(NodeTest, CameraIsMadeOnRequestOnly)
{
    auto n = node("n");
    EXPECT_EQ(n->existingCamera(), nullptr);
    n->visit();
    EXPECT_EQ(n->existingCamera(), nullptr) << "visiting never makes a camera";
    GXCamera* c = n->camera();
    // The first call makes the camera and later calls answer the same one.
    EXPECT_EQ(n->camera(), c);
}

} // namespace
