// Instant actions: their effect at start, their reverses and copies, what the call kinds pass, and
// how they finish in one step, alone or inside a sequence.

#include "ActionTestSupport.h"

#include "engine/core/GXSprite.h"

using namespace actiontest;

namespace
{

// Fixture for the instant actions. It adds nothing to ActionTest and exists to give these tests
// their own suite name. The tests start actions on the inherited node, mostly by calling
// startWithTarget directly, then read the effect from the node or from what a Receiver recorded.
class InstantTest : public ActionTest
{
};

// Receives the calls and records what they passed.
class Receiver : public platform::Object
{
public:
    void plain() { calls.push_back("plain"); }
    void withNode(GXNode* n)
    {
        calls.push_back("node");
        nodes.push_back(n);
        // The position is copied now because a moving node may be elsewhere by the time a test
        // looks. A null node is logged as CGPointZero, so each call here adds one entry to both
        // nodes and positions.
        positions.push_back(n ? n->position() : CGPointZero);
    }
    void withNodeAndData(GXNode* n, void* d)
    {
        calls.push_back("node+data");
        // No position is stored here, so nodes and positions line up by index only while withNode
        // is the sole method called.
        nodes.push_back(n);
        data.push_back(d);
    }
    void withObject(platform::Object* o)
    {
        calls.push_back("object");
        objects.push_back(o);
    }

    // One shared log for the four methods, so it also shows the order in which they ran.
    std::vector<std::string> calls;
    // The pointers recorded here and below are not retained. A test has to keep the objects alive
    // while it compares them.
    std::vector<GXNode*> nodes;
    std::vector<CGPoint> positions;
    std::vector<void*> data;
    std::vector<platform::Object*> objects;
};

TEST_F(InstantTest, EveryKindHasNoDurationAndIsDone)
{
    auto r = platform::make<Receiver>();
    // The data and object arguments may be null: the creators must still return an action, which
    // the loop asserts.
    const std::vector<Ref<GXFiniteTimeAction>> kinds{
        GXShow::action(),
        GXHide::action(),
        GXToggleVisibility::action(),
        GXFlipX::actionWithFlipX(true),
        GXFlipY::actionWithFlipY(true),
        GXPlace::actionWithPosition(CGPointMake(1, 2)),
        GXCallFunc::actionWithTarget(r.get(), &Receiver::plain),
        GXCallFuncN::actionWithTarget(r.get(), &Receiver::withNode),
        GXCallFuncND::actionWithTarget(r.get(), &Receiver::withNodeAndData, nullptr),
        GXCallFuncO::actionWithTarget(r.get(), &Receiver::withObject, nullptr),
        GXCallBlock::actionWithBlock([] {}),
        GXCallBlockN::actionWithBlock([](GXNode*) {}),
    };
    for (const auto& a : kinds)
    {
        ASSERT_TRUE(a);
        EXPECT_EQ(a->duration(), 0.f) << a->description();
        // None of these actions has been started, so being done must not depend on a start or a
        // step.
        EXPECT_TRUE(a->isDone()) << a->description();
        // Their copies are of the same kind.
        auto c = a->copy();
        // typeid applied to a reference to a polymorphic object gives its dynamic type. Comparing
        // the Ref types would only compare the static types.
        const auto& copy = *c;
        const auto& original = *a;
        EXPECT_TRUE(typeid(copy) == typeid(original)) << a->description();
    }
}

TEST_F(InstantTest, VisibilityKinds)
{
    // Nothing steps these actions, so the change must happen inside startWithTarget. The order
    // matters: each start works on the state left by the one before, giving hidden, shown, hidden,
    // shown.
    GXHide::action()->startWithTarget(node.get());
    EXPECT_FALSE(node->visible());
    GXShow::action()->startWithTarget(node.get());
    EXPECT_TRUE(node->visible());
    GXToggleVisibility::action()->startWithTarget(node.get());
    EXPECT_FALSE(node->visible());
    GXToggleVisibility::action()->startWithTarget(node.get());
    EXPECT_TRUE(node->visible());
}

TEST_F(InstantTest, ToggleTwiceInASequenceLeavesVisibilityUnchanged)
{
    // Both starting states are tried. From true the sequence goes false, then true; if either
    // toggle were skipped or run twice, the node would end up in the opposite state.
    for (bool visible : {true, false})
    {
        node->setVisible(visible);
        auto seq = GXSequence::actionOne(GXToggleVisibility::action(), GXToggleVisibility::action());
        drive(seq.get(), node.get(), 1.f / 60, 10);
        EXPECT_EQ(node->visible(), visible);
    }
}

TEST_F(InstantTest, FlipsReachASpriteOnly)
{
    auto sprite = GXSprite::sprite();
    ASSERT_TRUE(sprite);
    GXFlipX::actionWithFlipX(true)->startWithTarget(sprite.get());
    GXFlipY::actionWithFlipY(true)->startWithTarget(sprite.get());
    EXPECT_TRUE(sprite->flipX());
    EXPECT_TRUE(sprite->flipY());
    // The reverse of a flip to true is a flip to false, not a toggle. It clears flipX and must
    // leave flipY as set above.
    GXFlipX::actionWithFlipX(true)->reverse()->startWithTarget(sprite.get());
    EXPECT_FALSE(sprite->flipX());
    EXPECT_TRUE(sprite->flipY());
    // A plain node is left as it is.
    GXFlipX::actionWithFlipX(true)->startWithTarget(node.get());
}

TEST_F(InstantTest, PlaceSetsThePosition)
{
    GXPlace::actionWithPosition(CGPointMake(12, -3))->startWithTarget(node.get());
    EXPECT_EQ(node->position(), CGPointMake(12, -3));
}

TEST_F(InstantTest, Reverses)
{
    // The temporary Ref from reverse() lives until the end of the full expression, so the raw
    // pointer is still valid during the cast.
    EXPECT_TRUE(dynamic_cast<GXHide*>(GXShow::action()->reverse().get()));
    EXPECT_TRUE(dynamic_cast<GXShow*>(GXHide::action()->reverse().get()));
    auto flipX = platform::ref_cast<GXFlipX>(GXFlipX::actionWithFlipX(true)->reverse());
    ASSERT_TRUE(flipX);
    EXPECT_FALSE(flipX->flipX());
    // Starts from false, so the two flip checks together cover both directions of the negation.
    auto flipY = platform::ref_cast<GXFlipY>(GXFlipY::actionWithFlipY(false)->reverse());
    ASSERT_TRUE(flipY);
    EXPECT_TRUE(flipY->flipY());

    // A place or a call is its own reverse: a copy that does the same again.
    auto place = GXPlace::actionWithPosition(CGPointMake(5, 6));
    auto placeBack = platform::ref_cast<GXPlace>(place->reverse());
    ASSERT_TRUE(placeBack);
    EXPECT_NE(placeBack, place);
    EXPECT_EQ(placeBack->position(), CGPointMake(5, 6));

    auto r = platform::make<Receiver>();
    auto call = GXCallFuncN::actionWithTarget(r.get(), &Receiver::withNode);
    auto callBack = platform::ref_cast<GXCallFuncN>(call->reverse());
    ASSERT_TRUE(callBack);
    EXPECT_NE(callBack, call);
    callBack->startWithTarget(node.get());
    // Only the reverse was started, so the single entry proves that it kept the receiver and
    // method of the original.
    EXPECT_EQ(r->nodes, (std::vector<GXNode*>{node.get()}));
    EXPECT_TRUE(dynamic_cast<GXToggleVisibility*>(GXToggleVisibility::action()->reverse().get()));
}

TEST_F(InstantTest, CallKindsPassWhatTheyHold)
{
    auto r = platform::make<Receiver>();
    auto payload = GXNode::node();
    // The blocks below capture these locals by reference, and the data call holds the address of
    // cookie, so they must outlive every start of the actions.
    int cookie = 0;
    int blockCalls = 0;
    GXNode* blockNode = nullptr;

    const std::vector<Ref<GXFiniteTimeAction>> calls{
        GXCallFunc::actionWithTarget(r.get(), &Receiver::plain),
        GXCallFuncN::actionWithTarget(r.get(), &Receiver::withNode),
        GXCallFuncND::actionWithTarget(r.get(), &Receiver::withNodeAndData, &cookie),
        GXCallFuncO::actionWithTarget(r.get(), &Receiver::withObject, payload.get()),
        GXCallBlock::actionWithBlock([&] { ++blockCalls; }),
        GXCallBlockN::actionWithBlock([&](GXNode* n) { blockNode = n; }),
    };
    for (const auto& c : calls)
        c->startWithTarget(node.get());
    EXPECT_EQ(r->calls, (std::vector<std::string>{"plain", "node", "node+data", "object"}));
    // Two entries, because both withNode and withNodeAndData record the node. The object call does
    // not pass it.
    EXPECT_EQ(r->nodes, (std::vector<GXNode*>{node.get(), node.get()}));
    EXPECT_EQ(r->data, (std::vector<void*>{&cookie}));
    EXPECT_EQ(r->objects, (std::vector<platform::Object*>{payload.get()}));
    EXPECT_EQ(blockCalls, 1);
    EXPECT_EQ(blockNode, node.get());

    // execute() makes the call again; a copy makes the same call.
    static_cast<GXCallFunc*>(calls[0].get())->execute();
    // The indexes rely on the order of the list: 0 is the plain call and 2 the one with data. Four
    // calls from the loop, one from execute() and one from this copy make six; the blocks never
    // reach the receiver.
    calls[2]->copy()->startWithTarget(node.get());
    EXPECT_EQ(r->calls.size(), 6u);
    EXPECT_EQ(r->data.back(), &cookie);
}

TEST_F(InstantTest, CallFuncNDCallbackMethodCanBeReplaced)
{
    auto r = platform::make<Receiver>();
    auto other = platform::make<Receiver>();
    int cookie = 0;
    auto call = GXCallFuncND::actionWithTarget(r.get(), &Receiver::withNodeAndData, &cookie);
    EXPECT_TRUE(call->callbackMethod());
    // Replaces the receiver and method together but leaves the data alone, so other receives the
    // cookie given at creation and r hears nothing.
    call->setCallbackMethod(GXCallFuncND::CallbackMethod(other.get(), &Receiver::withNodeAndData));
    call->startWithTarget(node.get());
    EXPECT_TRUE(r->calls.empty());
    EXPECT_EQ(other->data, (std::vector<void*>{&cookie}));
}

TEST_F(InstantTest, ReceiverAndObjectAreRetainedAndReleasedBalanced)
{
    auto r = platform::make<Receiver>();
    auto payload = GXNode::node();
    // Counts are compared with this baseline, so references already held do not matter.
    const int receiverRefs = r->retainCount();
    const int payloadRefs = payload->retainCount();
    {
        auto call = GXCallFuncO::actionWithTarget(r.get(), &Receiver::withObject, payload.get());
        EXPECT_EQ(r->retainCount(), receiverRefs + 1);
        EXPECT_EQ(payload->retainCount(), payloadRefs + 1);
        // The copy takes its own reference to both objects, so either action can be destroyed
        // first. Leaving the block destroys both, and the counts must return to the baseline.
        auto copy = call->copy();
        EXPECT_EQ(r->retainCount(), receiverRefs + 2);
        EXPECT_EQ(payload->retainCount(), payloadRefs + 2);
    }
    EXPECT_EQ(r->retainCount(), receiverRefs);
    EXPECT_EQ(payload->retainCount(), payloadRefs);
}

TEST_F(InstantTest, CallFuncDescription)
{
    auto r = platform::make<Receiver>();
    auto call = GXCallFunc::actionWithTarget(r.get(), &Receiver::plain);
    call->setTag(3);
    const std::string d = call->description();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(d.rfind("<GXCallFunc = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | Tag = 3 | target = "), std::string::npos) << d;
    // Only the end of the class name is matched, leaving open what is printed before it.
    EXPECT_NE(d.find("Receiver | selector = "), std::string::npos) << d;
    EXPECT_EQ(d.back(), '>');
}

TEST_F(InstantTest, NilReceiversAreRefused)
{
    // A typed null pointer, so that it goes with the Receiver member functions passed beside it.
    Receiver* none = nullptr;
    EXPECT_FALSE(GXCallFunc::actionWithTarget(none, &Receiver::plain));
    EXPECT_FALSE(GXCallFuncN::actionWithTarget(none, &Receiver::withNode));
    // A call kind without a function does nothing when started.
    GXCallBlock::actionWithBlock(nullptr)->startWithTarget(node.get());
}

// A move followed by a call: the call comes once, on the frame the move reaches its end.
TEST_F(InstantTest, CallAtTheEndOfASequence)
{
    auto r = platform::make<Receiver>();
    auto seq = GXSequence::actionOne(Probe::make(1.f, "move", nullptr, /*moves=*/true),
                                     GXCallFuncN::actionWithTarget(r.get(), &Receiver::withNode));
    seq->startWithTarget(node.get());
    // The move lasts 1 second, yet four steps of 0.25 do not finish it: the first step adds no
    // time. After the four, 0.75 has elapsed, and the fifth step reaches 1.
    for (int frame = 1; frame <= 4; ++frame)
    {
        seq->step(0.25f);
        EXPECT_TRUE(r->calls.empty()) << frame;
    }
    seq->step(0.25f);
    EXPECT_TRUE(seq->isDone());
    EXPECT_EQ(r->nodes, (std::vector<GXNode*>{node.get()}));
    ASSERT_EQ(r->positions.size(), 1u);
    // The position recorded during the call is the end of the move, so the move's last update ran
    // before the call.
    EXPECT_EQ(r->positions[0].x, 100.f);
    // Stopping a finished sequence must not make the call a second time.
    seq->stop();
    EXPECT_EQ(r->calls.size(), 1u);
}

} // namespace
