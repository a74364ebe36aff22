/*
 * Implements two growable pointer blocks and the collection class over the first. The gxArray
 * functions take one reference for each slot filled and give it back when the slot is emptied,
 * while the gxCArray functions follow the same layout and growth but never touch what their values
 * point to. GXArray creates its record in the constructor, forwards its messages to the gxArray
 * functions and frees the record in the destructor. Indexes are not checked here, so a caller
 * keeps them within count.
 */
#include "engine/base/GXArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

using platform::Object;
using platform::Ref;

// A capacity of 0 is raised to 1 because growth works by doubling: 0 doubled stays 0, and
// gxArrayEnsureExtraCapacity would loop forever.
gxArray* gxArrayNew(std::uint32_t capacity)
{
    if (capacity == 0)
        capacity = 1;
    auto* a = new gxArray{0, capacity, nullptr};
    a->arr = static_cast<Object**>(std::malloc(sizeof(Object*) * capacity));
    if (!a->arr)
        throw std::bad_alloc();
    return a;
}

void gxArrayFree(gxArray* a)
{
    if (!a)
        return;
    // The elements go first, since releasing them reads the block that the next line frees.
    gxArrayRemoveAllObjects(a);
    std::free(a->arr);
    delete a;
}

// Doubles until the extra slots fit: with count 3, capacity 4 and extra 6, nine slots are needed,
// so capacity goes to 8 and then 16. The block may move, so a pointer into arr taken earlier is
// stale afterwards.
void gxArrayEnsureExtraCapacity(gxArray* a, std::uint32_t extra)
{
    while (a->count + extra > a->capacity)
    {
        const std::uint32_t capacity = a->capacity * 2;
        auto* grown = static_cast<Object**>(std::realloc(a->arr, sizeof(Object*) * capacity));
        // The result is kept apart from a->arr until it is known to be good; on failure the record
        // still describes its old block.
        if (!grown)
            throw std::bad_alloc();
        a->arr = grown;
        a->capacity = capacity;
    }
}

void gxArrayAppendObject(gxArray* a, Object* object)
{
    // Growth comes before the retain, so a failed allocation leaves no reference behind.
    gxArrayEnsureExtraCapacity(a, 1);
    object->retain();
    a->arr[a->count++] = object;
}

void gxArrayAppendArray(gxArray* a, const gxArray* plus)
{
    gxArrayEnsureExtraCapacity(a, plus->count);
    // Read the count first: appending an array to itself doubles it once.
    const std::uint32_t n = plus->count;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // plus->arr is read afresh on each pass. When both arguments are the same array, growth
        // may have moved the block, and new entries land beyond the first n.
        plus->arr[i]->retain();
        a->arr[a->count++] = plus->arr[i];
    }
}

// Needs index <= count; at count it is an append. Inserting X at 1 in [A, B, C] shifts two
// pointers and gives [A, X, B, C].
void gxArrayInsertObjectAtIndex(gxArray* a, Object* object, std::uint32_t index)
{
    gxArrayEnsureExtraCapacity(a, 1);
    if (index < a->count)
        std::memmove(a->arr + index + 1, a->arr + index, sizeof(Object*) * (a->count - index));
    object->retain();
    a->arr[index] = object;
    ++a->count;
}

// A linear search for the first slot holding this very pointer.
std::uint32_t gxArrayGetIndexOfObject(const gxArray* a, const Object* object)
{
    for (std::uint32_t i = 0; i < a->count; ++i)
        if (a->arr[i] == object)
            return i;
    return NSNotFound;
}

bool gxArrayContainsObject(const gxArray* a, const Object* object)
{
    return gxArrayGetIndexOfObject(a, object) != NSNotFound;
}

void gxArrayRemoveObjectAtIndex(gxArray* a, std::uint32_t index)
{
    Object* removed = a->arr[index];
    // Dropping the count first makes count - index the number of pointers behind the gap: removing
    // index 1 of 4 leaves count 3 and moves 2.
    --a->count;
    std::memmove(a->arr + index, a->arr + index + 1, sizeof(Object*) * (a->count - index));
    // Released last, because this may end the object's life and run code that looks at the array,
    // which by now has closed the gap.
    removed->release();
}

// Constant time at the price of order: the last element fills the gap, so removing index 0 of [A,
// B, C, D] gives [D, B, C]. For the last index the slot is merely assigned to itself.
void gxArrayFastRemoveObjectAtIndex(gxArray* a, std::uint32_t index)
{
    Object* removed = a->arr[index];
    const std::uint32_t last = --a->count;
    a->arr[index] = a->arr[last];
    removed->release();
}

void gxArrayFastRemoveObject(gxArray* a, const Object* object)
{
    const std::uint32_t index = gxArrayGetIndexOfObject(a, object);
    if (index != NSNotFound)
        gxArrayFastRemoveObjectAtIndex(a, index);
}

void gxArrayRemoveObject(gxArray* a, const Object* object)
{
    const std::uint32_t index = gxArrayGetIndexOfObject(a, object);
    if (index != NSNotFound)
        gxArrayRemoveObjectAtIndex(a, index);
}

// Takes out one occurrence for each entry of minus: [x, x, y] minus [x] leaves [x, y]. Entries
// that are absent are skipped.
void gxArrayRemoveArray(gxArray* a, const gxArray* minus)
{
    // Looping over an array while it shrinks would miss elements: from [A, B, C], index 0 removes
    // A, index 1 then removes C, and B stays.
    if (a == minus)
    {
        gxArrayRemoveAllObjects(a);
        return;
    }
    for (std::uint32_t i = 0; i < minus->count; ++i)
        gxArrayRemoveObject(a, minus->arr[i]);
}

void gxArrayRemoveAllObjects(gxArray* a)
{
    // Last first, and the count drops before each release, so that a release that ends an element's
    // life sees the array already without it.
    while (a->count > 0)
        a->arr[--a->count]->release();
}

gxCArray* gxCArrayNew(std::uint32_t capacity)
{
    // As in gxArrayNew, doubling needs a capacity of at least 1.
    if (capacity == 0)
        capacity = 1;
    auto* a = new gxCArray{0, capacity, nullptr};
    a->arr = static_cast<void**>(std::malloc(sizeof(void*) * capacity));
    if (!a->arr)
        throw std::bad_alloc();
    return a;
}

void gxCArrayFree(gxCArray* a)
{
    if (!a)
        return;
    std::free(a->arr);
    delete a;
}

void gxCArrayEnsureExtraCapacity(gxCArray* a, std::uint32_t extra)
{
    while (a->count + extra > a->capacity)
    {
        const std::uint32_t capacity = a->capacity * 2;
        auto* grown = static_cast<void**>(std::realloc(a->arr, sizeof(void*) * capacity));
        if (!grown)
            throw std::bad_alloc();
        a->arr = grown;
        a->capacity = capacity;
    }
}

void gxCArrayInsertValueAtIndex(gxCArray* a, void* value, std::uint32_t index)
{
    if (index < a->count)
        std::memmove(a->arr + index + 1, a->arr + index, sizeof(void*) * (a->count - index));
    a->arr[index] = value;
    ++a->count;
}

void gxCArrayAppendValue(gxCArray* a, void* value)
{
    gxCArrayEnsureExtraCapacity(a, 1);
    a->arr[a->count++] = value;
}

// Only the slot goes; whatever the value points to remains the caller's concern.
void gxCArrayRemoveValueAtIndex(gxCArray* a, std::uint32_t index)
{
    --a->count;
    std::memmove(a->arr + index, a->arr + index + 1, sizeof(void*) * (a->count - index));
}

// ---------------------------------------------------------------------------------------------------

Ref<GXArray> GXArray::array()
{
    return platform::make<GXArray>();
}

Ref<GXArray> GXArray::arrayWithCapacity(std::uint32_t capacity)
{
    return platform::make<GXArray>(capacity);
}

Ref<GXArray> GXArray::arrayWithArray(const GXArray& other)
{
    // Sized to the source, so the append that follows needs no regrowth unless the source is empty
    // or not; the elements are retained once more for the new array.
    auto a = platform::make<GXArray>(other.count());
    a->addObjectsFromArray(other);
    return a;
}

Ref<GXArray> GXArray::arrayWithNSArray(const std::vector<Ref<Object>>& other)
{
    auto a = platform::make<GXArray>(static_cast<std::uint32_t>(other.size()));
    a->addObjectsFromNSArray(other);
    return a;
}

GXArray::GXArray() : GXArray(2) {}

GXArray::GXArray(std::uint32_t capacity) : data(gxArrayNew(capacity)) {}

GXArray::~GXArray()
{
    gxArrayFree(data);
}

Object* GXArray::lastObject() const
{
    return data->count ? data->arr[data->count - 1] : nullptr;
}

// Scales the random value to a fraction below 1 and truncates. With count 5, 2^30 gives 0.5, then
// 2.5, then index 2; 2^31 - 1 gives just under 5, so index 4. Count must be at least 1, as 0 has
// no valid index.
std::uint32_t gx::randomIndex(std::uint32_t count, long randomValue)
{
    // In double: a float product rounds up to 1.0 for the largest values of random(), which would
    // give an index equal to the count.
    const double r = static_cast<double>(randomValue) / 2147483648.0;
    auto index = static_cast<std::uint32_t>(static_cast<double>(count) * r);
    return index < count ? index : count - 1;
}

Object* GXArray::randomObject() const
{
    if (data->count == 0)
        return nullptr;
    return data->arr[gx::randomIndex(data->count, ::random())];
}

std::uint32_t GXArray::indexOfObject(const Object* object) const
{
    return gxArrayGetIndexOfObject(data, object);
}

bool GXArray::containsObject(const Object* object) const
{
    return gxArrayContainsObject(data, object);
}

void GXArray::addObject(Object* object)
{
    gxArrayAppendObject(data, object);
}

void GXArray::addObjectsFromArray(const GXArray& other)
{
    gxArrayAppendArray(data, other.data);
}

void GXArray::addObjectsFromNSArray(const std::vector<Ref<Object>>& other)
{
    // Reserving the whole length once avoids repeated growth in the loop. The entries must not be
    // null, since appending retains each.
    gxArrayEnsureExtraCapacity(data, static_cast<std::uint32_t>(other.size()));
    for (const Ref<Object>& o : other)
        gxArrayAppendObject(data, o.get());
}

void GXArray::insertObject(Object* object, std::uint32_t index)
{
    gxArrayInsertObjectAtIndex(data, object, index);
}

void GXArray::removeObject(const Object* object)
{
    gxArrayRemoveObject(data, object);
}

void GXArray::removeObjectAtIndex(std::uint32_t index)
{
    gxArrayRemoveObjectAtIndex(data, index);
}

// Needs a non-empty array: count - 1 would wrap around at 0.
void GXArray::removeLastObject()
{
    gxArrayRemoveObjectAtIndex(data, data->count - 1);
}

void GXArray::removeObjectsInArray(const GXArray& other)
{
    gxArrayRemoveArray(data, other.data);
}

void GXArray::removeAllObjects()
{
    gxArrayRemoveAllObjects(data);
}

void GXArray::fastRemoveObject(const Object* object)
{
    gxArrayFastRemoveObject(data, object);
}

void GXArray::fastRemoveObjectAtIndex(std::uint32_t index)
{
    gxArrayFastRemoveObjectAtIndex(data, index);
}

// Builds the vector from the block's pointer range in index order; later changes to the array do
// not alter it.
std::vector<Ref<Object>> GXArray::getNSArray() const
{
    return std::vector<Ref<Object>>(data->arr, data->arr + data->count);
}

Ref<GXArray> GXArray::copy() const
{
    return arrayWithNSArray(getNSArray());
}
