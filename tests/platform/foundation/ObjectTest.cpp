/*
 * Checks how Object tells instances that a Ref may own from those on the stack, inside another
 * object or held by a standard smart pointer. The retain checks run in every build, while the heap
 * mark and the abort on a wrong Ref are tested only when NDEBUG is not defined.
 */
#include "platform/foundation/Object.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace
{

struct Node : Object
{
    Node() = default;
    explicit Node(Ref<Node> next) : next(std::move(next)) {}
    Ref<Node> next;
};

struct Holder : Object
{
    Node inside; // a member: owned by its holder, never by a Ref
};

struct NotAnObject
{
    Node inside;
};

TEST(ObjectTest, RetainIfOwnedLeavesObjectsNoRefOwnsAlone)
{
    Node onStack;
    EXPECT_FALSE(retainIfOwned(&onStack));
    EXPECT_EQ(onStack.retainCount(), 0);

    auto owned = make<Node>();
    {
        Ref<Node> kept = retainIfOwned(owned.get());
        ASSERT_TRUE(kept);
        // The second reference lives only in the inner scope, so the count is 2 here and back to 1
        // after it.
        EXPECT_EQ(owned->retainCount(), 2);
    }
    EXPECT_EQ(owned->retainCount(), 1);
    EXPECT_FALSE(retainIfOwned<Node>(nullptr));
}

#ifndef NDEBUG

TEST(ObjectTest, ObjectsMadeWithNewAreHeapOwnedAndOthersAreNot)
{
    Node onStack;
    EXPECT_FALSE(onStack.isHeapOwned());
    auto holder = make<Holder>();
    EXPECT_TRUE(holder->isHeapOwned());
    EXPECT_FALSE(holder->inside.isHeapOwned());
    // The outer struct is made with new but its Node member is not, so lying somewhere on the heap
    // is not enough to be marked.
    auto plain = std::make_unique<NotAnObject>();
    EXPECT_FALSE(plain->inside.isHeapOwned());
    // make_shared constructs the Node inside a block it allocates itself, so the Node is not the
    // product of a new-expression of its own type.
    auto shared = std::make_shared<Node>();
    EXPECT_FALSE(shared->isHeapOwned());

    // A new-expression whose arguments make other objects first: each is marked as its own.
    Ref<Node> chain(new Node(Ref<Node>(new Node(make<Node>()))));
    EXPECT_TRUE(chain->isHeapOwned());
    EXPECT_TRUE(chain->next->isHeapOwned());
    EXPECT_TRUE(chain->next->next->isHeapOwned());
    // A temporary Node is built and destroyed while the arguments are evaluated, and it must not
    // take the mark meant for the new object.
    Ref<Node> withTemporary(new Node(Node().next));
    EXPECT_TRUE(withTemporary->isHeapOwned());
}

using ObjectDeathTest = ::testing::Test;

TEST_F(ObjectDeathTest, ARefToAnObjectNotMadeWithNewStopsTheDebugBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Node onStack;
            Ref<Node> wrong(&onStack);
        },
        "was not made with new");
    EXPECT_DEATH(
        {
            auto holder = make<Holder>();
            Ref<Node> wrong(&holder->inside);
        },
        "was not made with new");
}

#endif

} // namespace
