/*
 * Checks the engine's array of retained objects: growth, order, ownership, copying and calls made
 * on its elements, and at the end the plain pointer array functions that work without objects.
 * Ownership is read from retain counts: the local Ref accounts for one, and each place in an array
 * adds another. Order is compared through contents(), which takes bare pointers, so the local Refs
 * must outlive the comparison. Each test builds its own arrays, so the tests can run in any order.
 */
#include "engine/base/GXArray.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Object;
using platform::Ref;

namespace
{

// Tests tell items apart by address; the value is never compared.
struct Item : Object
{
    explicit Item(int v = 0) : value(v) {}
    int value;
};

// Copies the pointers in array order without retaining them.
std::vector<Object*> contents(const GXArray& a)
{
    return {a.begin(), a.end()};
}

// A requested capacity of 0 is raised to 1, since doubling could never grow an array from 0.
TEST(ArrayTest, CapacityStartsAtOneAndDoublesOnlyWhenFull)
{
    auto a = GXArray::arrayWithCapacity(0);
    EXPECT_EQ(a->capacity(), 1u);
    auto x = platform::make<Item>(), y = platform::make<Item>();
    a->addObject(x.get());
    EXPECT_EQ(a->capacity(), 1u);
    a->addObject(y.get());
    EXPECT_EQ(a->capacity(), 2u);

    auto b = platform::make<GXArray>();
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        // The same object is added five times, as duplicates are allowed. Capacity doubles on the
        // third and fifth add, when 2 and then 4 places are full.
        b->addObject(x.get());
        capacities.push_back(b->capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{2, 2, 4, 4, 8}));
    b->removeAllObjects();
    EXPECT_EQ(b->capacity(), 8u) << "the capacity never shrinks";
    EXPECT_EQ(b->count(), 0u);
}

TEST(ArrayTest, ElementsAreRetainedOncePerOccurrenceAndRemovedByIdentity)
{
    auto a = platform::make<GXArray>();
    auto x = platform::make<Item>(1), y = platform::make<Item>(2);
    a->addObject(x.get());
    a->addObject(y.get());
    a->addObject(x.get());
    // One for the local Ref and one for each of its two places in the array.
    EXPECT_EQ(x->retainCount(), 3);
    a->removeObject(x.get());
    EXPECT_EQ(contents(*a), (std::vector<Object*>{y.get(), x.get()})) << "only the first occurrence goes";
    EXPECT_EQ(x->retainCount(), 2);
    // Removing an object that the array doesn't hold changes nothing.
    a->removeObject(platform::make<Item>().get());
    EXPECT_EQ(a->count(), 2u);
}

TEST(ArrayTest, FastRemoveMovesTheLastElementIntoTheGap)
{
    auto a = platform::make<GXArray>();
    auto A = platform::make<Item>(), B = platform::make<Item>(), C = platform::make<Item>();
    for (auto* o : {A.get(), B.get(), C.get()})
        a->addObject(o);
    // Costs no shifting but loses the order: A, B, C becomes C, B. Use it only where order doesn't
    // matter.
    a->fastRemoveObjectAtIndex(0);
    EXPECT_EQ(contents(*a), (std::vector<Object*>{C.get(), B.get()}));
    EXPECT_EQ(A->retainCount(), 1);
    // B is the last element here, so there is no gap to fill and the array just gets shorter.
    a->fastRemoveObject(B.get());
    EXPECT_EQ(contents(*a), (std::vector<Object*>{C.get()}));
}

TEST(ArrayTest, InsertAndOrderedRemoveKeepOrder)
{
    auto a = platform::make<GXArray>();
    auto A = platform::make<Item>(), B = platform::make<Item>(), C = platform::make<Item>();
    a->addObject(A.get());
    a->addObject(C.get());
    a->insertObject(B.get(), 1);
    // An index equal to the count is valid and appends.
    a->insertObject(C.get(), 3);
    EXPECT_EQ(contents(*a), (std::vector<Object*>{A.get(), B.get(), C.get(), C.get()}));
    a->removeObjectAtIndex(1);
    a->removeLastObject();
    EXPECT_EQ(contents(*a), (std::vector<Object*>{A.get(), C.get()}));
}

TEST(ArrayTest, EmptyArrayAnswersNilAndNotFound)
{
    auto a = platform::make<GXArray>();
    auto x = platform::make<Item>();
    // Not found is 0x7FFFFFFF rather than -1 or the count, so callers must test for it before
    // using the index.
    EXPECT_EQ(a->indexOfObject(x.get()), 0x7FFFFFFFu);
    EXPECT_FALSE(a->containsObject(x.get()));
    EXPECT_EQ(a->lastObject(), nullptr);
    EXPECT_EQ(a->randomObject(), nullptr);
}

TEST(ArrayTest, RandomIndexIsAlwaysBelowTheCount)
{
    // The largest values of random(): in single precision these round r up to 1.0.
    const long largest[] = {2147483647L, 2147483647L - 63, 2147483647L - 64, 0L};
    // Floats just below 2^31 are 128 apart, so the second value still rounds up to 2^31 and the
    // third rounds down; both sides of the edge are covered. With a count of 1, only index 0
    // passes.
    for (std::uint32_t count : {1u, 3u, 1000u, 1000000u})
        for (long v : largest)
            EXPECT_LT(gx::randomIndex(count, v), count) << "count " << count << " random " << v;
    EXPECT_EQ(gx::randomIndex(4, 0), 0u);
    // 2^30 is half of the range, and half of 4 is 2.
    EXPECT_EQ(gx::randomIndex(4, 1L << 30), 2u);

    auto a = platform::make<GXArray>();
    auto x = platform::make<Item>(), y = platform::make<Item>();
    a->addObject(x.get());
    a->addObject(y.get());
    for (int i = 0; i < 200; ++i)
    {
        Object* o = a->randomObject();
        EXPECT_TRUE(o == x.get() || o == y.get());
    }
}

TEST(ArrayTest, CopyHoldsTheSameElementsIndependently)
{
    auto a = platform::make<GXArray>();
    auto x = platform::make<Item>(), y = platform::make<Item>();
    a->addObject(x.get());
    a->addObject(y.get());
    auto b = a->copy();
    EXPECT_EQ(contents(*b), contents(*a));
    // One for the Ref and one for each array; emptying the copy takes back only its own.
    EXPECT_EQ(x->retainCount(), 3);
    b->removeAllObjects();
    EXPECT_EQ(a->count(), 2u);
    EXPECT_EQ(x->retainCount(), 2);

    auto c = GXArray::arrayWithArray(*a);
    EXPECT_EQ(contents(*c), contents(*a));
    auto d = GXArray::arrayWithNSArray(a->getNSArray());
    EXPECT_EQ(contents(*d), contents(*a));
}

TEST(ArrayTest, RemoveAllReleasesLastFirstWithTheArrayAlreadyShortened)
{
    struct Watcher : Object
    {
        Watcher(GXArray* a, std::vector<std::uint32_t>* seen, int id) : array(a), seen(seen), id(id) {}
        // Records the id and then the array's count as seen during destruction, giving two numbers
        // per watcher.
        ~Watcher() override
        {
            seen->push_back(static_cast<std::uint32_t>(id));
            seen->push_back(array->count());
        }
        GXArray* array;
        std::vector<std::uint32_t>* seen;
        int id;
    };
    // Declared before the array so that it outlives it, because the watchers' destructors write to
    // it.
    std::vector<std::uint32_t> seen;
    auto a = platform::make<GXArray>();
    // No Ref is kept here, so the array's release destroys each watcher on the spot.
    for (int i = 0; i < 3; ++i)
        a->addObject(new Watcher(a.get(), &seen, i));
    a->removeAllObjects();
    // Pairs of id and count: watcher 2 sees 2 elements left, watcher 1 sees 1 and watcher 0 sees
    // none. A destructor that looks at the array therefore never finds its own object there.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 2, 1, 1, 0, 0}));
}

TEST(ArrayTest, RemoveArrayAndAppendArray)
{
    auto a = platform::make<GXArray>();
    auto b = platform::make<GXArray>();
    auto x = platform::make<Item>(), y = platform::make<Item>(), z = platform::make<Item>();
    for (auto* o : {x.get(), y.get(), z.get(), x.get()})
        a->addObject(o);
    b->addObject(x.get());
    b->addObject(z.get());
    // Each element of b removes one occurrence, so the second x stays.
    a->removeObjectsInArray(*b);
    EXPECT_EQ(contents(*a), (std::vector<Object*>{y.get(), x.get()}));
    // Appending an array to itself must stop at the count it had at the start, here 2, although
    // the array grows meanwhile.
    a->addObjectsFromArray(*a);
    EXPECT_EQ(contents(*a), (std::vector<Object*>{y.get(), x.get(), y.get(), x.get()}));
}

TEST(ArrayTest, MakeObjectsPerformCallsEveryElementThatAnswers)
{
    struct Counter : Object
    {
        void bump() { ++n; }
        void add(int k) { n += k; }
        int n = 0;
    };
    auto a = platform::make<GXArray>();
    auto c1 = platform::make<Counter>(), c2 = platform::make<Counter>();
    auto other = platform::make<Item>();
    a->addObject(c1.get());
    // An Item has no bump() or add(), so it is passed over; each counter ends at 1 + 5 = 6.
    a->addObject(other.get());
    a->addObject(c2.get());
    a->makeObjectsPerformSelector(&Counter::bump);
    a->makeObjectsPerformSelector(&Counter::add, 5);
    EXPECT_EQ(c1->n, 6);
    EXPECT_EQ(c2->n, 6);
}

TEST(ArrayTest, PlainValueArrayInsertsAndRemovesInPlace)
{
    // Holds bare pointers, here to ints on the stack, and retains nothing.
    gxCArray* a = gxCArrayNew(0);
    int v[3] = {};
    gxCArrayAppendValue(a, &v[0]);
    gxCArrayAppendValue(a, &v[2]);
    // Reserves the place that the insert takes; the insert then shifts v[2] from index 1 to 2.
    gxCArrayEnsureExtraCapacity(a, 1);
    gxCArrayInsertValueAtIndex(a, &v[1], 1);
    ASSERT_EQ(a->count, 3u);
    EXPECT_EQ(a->arr[1], &v[1]);
    EXPECT_EQ(a->arr[2], &v[2]);
    gxCArrayRemoveValueAtIndex(a, 0);
    EXPECT_EQ(a->arr[0], &v[1]);
    EXPECT_EQ(a->count, 2u);
    // No Ref owns this array, so it has to be freed by hand.
    gxCArrayFree(a);
}

} // namespace
