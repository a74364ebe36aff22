#pragma once
// The engine's ordered array of retained objects. gxArray is the plain record walked by index in the
// per-frame loops; GXArray wraps one and offers the collection messages. Elements are compared by
// identity; an object held twice holds two references.

#include "platform/foundation/Object.h"

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t NSNotFound = 0x7FFFFFFF;

struct gxArray
{
    std::uint32_t count;
    std::uint32_t capacity;
    platform::Object** arr;
};

[[nodiscard]] gxArray* gxArrayNew(std::uint32_t capacity);
void gxArrayFree(gxArray* a);
void gxArrayEnsureExtraCapacity(gxArray* a, std::uint32_t extra);
void gxArrayAppendObject(gxArray* a, platform::Object* object);
void gxArrayAppendArray(gxArray* a, const gxArray* plus);
void gxArrayInsertObjectAtIndex(gxArray* a, platform::Object* object, std::uint32_t index);
[[nodiscard]] std::uint32_t gxArrayGetIndexOfObject(const gxArray* a, const platform::Object* object);
[[nodiscard]] bool gxArrayContainsObject(const gxArray* a, const platform::Object* object);
void gxArrayRemoveObjectAtIndex(gxArray* a, std::uint32_t index);
void gxArrayFastRemoveObjectAtIndex(gxArray* a, std::uint32_t index);
void gxArrayFastRemoveObject(gxArray* a, const platform::Object* object);
void gxArrayRemoveObject(gxArray* a, const platform::Object* object);
void gxArrayRemoveArray(gxArray* a, const gxArray* minus);
void gxArrayRemoveAllObjects(gxArray* a);

// Plain values, not retained.
struct gxCArray
{
    std::uint32_t count;
    std::uint32_t capacity;
    void** arr;
};

[[nodiscard]] gxCArray* gxCArrayNew(std::uint32_t capacity);
void gxCArrayFree(gxCArray* a);
void gxCArrayEnsureExtraCapacity(gxCArray* a, std::uint32_t extra);
// The caller has ensured room.
void gxCArrayInsertValueAtIndex(gxCArray* a, void* value, std::uint32_t index);
void gxCArrayAppendValue(gxCArray* a, void* value);
void gxCArrayRemoveValueAtIndex(gxCArray* a, std::uint32_t index);

namespace gx
{
// The index that randomObject picks for a value of random() (0 .. 2^31 - 1): always below count.
[[nodiscard]] std::uint32_t randomIndex(std::uint32_t count, long randomValue);
} // namespace gx

class GXArray : public platform::Object
{
public:
    static platform::Ref<GXArray> array();
    static platform::Ref<GXArray> arrayWithCapacity(std::uint32_t capacity);
    static platform::Ref<GXArray> arrayWithArray(const GXArray& other);
    static platform::Ref<GXArray> arrayWithNSArray(const std::vector<platform::Ref<platform::Object>>& other);

    GXArray();
    explicit GXArray(std::uint32_t capacity);
    ~GXArray() override;
    GXArray(const GXArray&) = delete;
    GXArray& operator=(const GXArray&) = delete;

    [[nodiscard]] std::uint32_t count() const { return data->count; }
    [[nodiscard]] std::uint32_t capacity() const { return data->capacity; }
    // Unchecked: index < count.
    [[nodiscard]] platform::Object* objectAtIndex(std::uint32_t index) const { return data->arr[index]; }
    [[nodiscard]] platform::Object* lastObject() const;
    // Uniform over the elements; nil when empty. The index is always below count.
    [[nodiscard]] platform::Object* randomObject() const;
    [[nodiscard]] std::uint32_t indexOfObject(const platform::Object* object) const;
    [[nodiscard]] bool containsObject(const platform::Object* object) const;

    void addObject(platform::Object* object);
    void addObjectsFromArray(const GXArray& other);
    void addObjectsFromNSArray(const std::vector<platform::Ref<platform::Object>>& other);
    void insertObject(platform::Object* object, std::uint32_t index);
    void removeObject(const platform::Object* object);
    void removeObjectAtIndex(std::uint32_t index);
    void removeLastObject();
    void removeObjectsInArray(const GXArray& other);
    void removeAllObjects();
    void fastRemoveObject(const platform::Object* object);
    void fastRemoveObjectAtIndex(std::uint32_t index);

    // Calls the member function on each element that is a T, from index 0 upward, reading count
    // again before each step.
    template <class T> void makeObjectsPerformSelector(void (T::*selector)())
    {
        for (std::uint32_t i = 0; i < data->count; ++i)
            if (T* t = dynamic_cast<T*>(data->arr[i]))
                (t->*selector)();
    }
    template <class T, class A> void makeObjectsPerformSelector(void (T::*selector)(A), A object)
    {
        for (std::uint32_t i = 0; i < data->count; ++i)
            if (T* t = dynamic_cast<T*>(data->arr[i]))
                (t->*selector)(object);
    }

    [[nodiscard]] std::vector<platform::Ref<platform::Object>> getNSArray() const;
    // A shallow copy holding the same elements.
    [[nodiscard]] platform::Ref<GXArray> copy() const;

    // Enumeration over the element block itself; the array must not change meanwhile.
    [[nodiscard]] platform::Object* const* begin() const { return data->arr; }
    [[nodiscard]] platform::Object* const* end() const { return data->arr + data->count; }

    gxArray* data;
};
