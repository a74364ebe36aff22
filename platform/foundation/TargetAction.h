#pragma once
// A callback stored for later: a target object and one of its member functions. Unlike std::function,
// two TargetActions compare equal when they name the same target and the same member function, so a
// scheduler can unschedule or a centre can remove exactly what was added. The target is not retained.

#include <array>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace platform
{

template <class Signature> class TargetAction;

template <class R, class... Args> class TargetAction<R(Args...)>
{
public:
    TargetAction() = default;

    template <class T, class M>
    TargetAction(T* target, R (M::*method)(Args...))
        : m_target(static_cast<M*>(target)), m_type(&typeid(method))
    {
        store(method);
        m_thunk = [](void* t, const Key& key, Args... args) -> R
        {
            R (M::*fn)(Args...);
            std::memcpy(&fn, key.data(), sizeof fn);
            return (static_cast<M*>(t)->*fn)(std::forward<Args>(args)...);
        };
    }

    R operator()(Args... args) const { return m_thunk(m_target, m_key, std::forward<Args>(args)...); }

    [[nodiscard]] void* target() const noexcept { return m_target; }
    [[nodiscard]] bool isTarget(const void* t) const noexcept { return m_target == t; }
    explicit operator bool() const noexcept { return m_thunk != nullptr; }

    friend bool operator==(const TargetAction& a, const TargetAction& b) noexcept
    {
        return a.m_target == b.m_target && a.m_key == b.m_key &&
               (a.m_type == b.m_type || (a.m_type && b.m_type && *a.m_type == *b.m_type));
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    template <class F> void store(F fn)
    {
        static_assert(sizeof(F) <= sizeof(Key), "member function pointer too large");
        std::memcpy(m_key.data(), &fn, sizeof fn);
    }

    void* m_target = nullptr;
    Key m_key{};
    const std::type_info* m_type = nullptr;
    R (*m_thunk)(void*, const Key&, Args...) = nullptr;
};

} // namespace platform
