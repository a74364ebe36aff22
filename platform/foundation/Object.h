#pragma once
// The object model under every class of the system: an intrusive, atomic reference count that can be
// read (caches ask whether they hold the only reference), an owning smart pointer, and kind tests.

#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace platform
{

namespace detail
{
// Debug builds: Object's operator new notes each block it hands out (per thread) until the Object
// constructed in it takes the note, so that the object knows it was made with new and may be
// owned, and deleted, by a Ref. Several can be pending at once (a new-expression whose arguments
// make other objects).
void noteHeapBlock(const void* begin, std::size_t size) noexcept;
// Takes the pending block that holds object; false when there is none.
bool takeHeapBlock(const void* object) noexcept;
void forgetHeapBlock(const void* begin) noexcept;
[[noreturn]] void refToObjectNotOnTheHeap(const void* object) noexcept;
} // namespace detail

class Object
{
public:
#ifdef NDEBUG
    Object() = default;
#else
    Object() noexcept : m_heapOwned(detail::takeHeapBlock(this)) {}
    // Objects made with new are marked; one on the stack or inside another object is not.
    static void* operator new(std::size_t size)
    {
        void* p = ::operator new(size);
        detail::noteHeapBlock(p, size);
        return p;
    }
    static void* operator new(std::size_t size, std::align_val_t align)
    {
        void* p = ::operator new(size, align);
        detail::noteHeapBlock(p, size);
        return p;
    }
    static void* operator new(std::size_t, void* place) noexcept
    {
        return place;
    }
    static void operator delete(void* p) noexcept
    {
        detail::forgetHeapBlock(p);
        ::operator delete(p);
    }
    static void operator delete(void* p, std::align_val_t align) noexcept
    {
        detail::forgetHeapBlock(p);
        ::operator delete(p, align);
    }
    static void operator delete(void*, void*) noexcept {}
#endif
    Object(const Object&) : Object() {}
    Object& operator=(const Object&)
    {
        return *this;
    }
    virtual ~Object() = default;

    void retain() const noexcept
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() const noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The number of owning references right now; 1 means "only the holder asking".
    [[nodiscard]] int retainCount() const noexcept
    {
        return m_refs.load(std::memory_order_acquire);
    }

    template <class T> [[nodiscard]] bool isKindOf() const noexcept
    {
        return dynamic_cast<const T*>(this) != nullptr;
    }

#ifndef NDEBUG
    // Debug builds: made with new, so a Ref may own (and delete) it.
    [[nodiscard]] bool isHeapOwned() const noexcept
    {
        return m_heapOwned;
    }
#endif

private:
    mutable std::atomic<int> m_refs{0};
#ifndef NDEBUG
    bool m_heapOwned = false;
#endif
};

// Owning pointer to an Object (or any class with retain()/release()). An empty Ref stands for nil.
template <class T> class Ref
{
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : m_ptr(p)
    {
        if (m_ptr)
        {
#ifndef NDEBUG
            // A Ref deletes what it owns last: an object on the stack or inside another is never
            // one to own (debug builds stop here rather than free memory that is not the heap's).
            if constexpr (std::is_base_of_v<Object, T>)
                if (!static_cast<const Object*>(m_ptr)->isHeapOwned())
                    detail::refToObjectNotOnTheHeap(m_ptr);
#endif
            m_ptr->retain();
        }
    }
    Ref(const Ref& o) noexcept : Ref(o.m_ptr) {}
    Ref(Ref&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.get()))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : m_ptr(static_cast<T*>(o.detach()))
    {
    }
    ~Ref()
    {
        if (m_ptr)
            m_ptr->release();
    }

    Ref& operator=(Ref o) noexcept
    {
        std::swap(m_ptr, o.m_ptr);
        return *this;
    }

    [[nodiscard]] T* get() const noexcept
    {
        return m_ptr;
    }
    T* operator->() const noexcept
    {
        return m_ptr;
    }
    T& operator*() const noexcept
    {
        return *m_ptr;
    }
    explicit operator bool() const noexcept
    {
        return m_ptr != nullptr;
    }
    void reset() noexcept
    {
        Ref().swap(*this);
    }
    void swap(Ref& o) noexcept
    {
        std::swap(m_ptr, o.m_ptr);
    }
    // Gives up ownership without releasing; the caller takes over the reference.
    [[nodiscard]] T* detach() noexcept
    {
        return std::exchange(m_ptr, nullptr);
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept
    {
        return a.m_ptr == b.m_ptr;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept
    {
        return a.m_ptr == nullptr;
    }
    friend bool operator==(const Ref& a, const T* b) noexcept
    {
        return a.m_ptr == b;
    }

private:
    T* m_ptr = nullptr;
};

// Keeps self alive through a call in which its owners may let it go (a callback that purges it):
// a Ref when some Ref owns self already, else empty, so that an object on the stack or inside
// another is left alone rather than deleted when the call returns.
template <class T> [[nodiscard]] Ref<T> retainIfOwned(T* self) noexcept
{
    return self && self->retainCount() > 0 ? Ref<T>(self) : Ref<T>();
}

// Makes a new object owned by the returned Ref.
template <class T, class... Args> [[nodiscard]] Ref<T> make(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// Kind test and down-cast in one: empty when the object is not a T.
template <class T, class U> [[nodiscard]] Ref<T> ref_cast(const Ref<U>& r) noexcept
{
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

} // namespace platform

template <class T> struct std::hash<platform::Ref<T>>
{
    std::size_t operator()(const platform::Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
