#pragma once
// The kit's callback value. A delegate names a target, one of its member functions, an optional user
// parameter and the thread the call must run on (the main thread when none is given). Invoking it
// runs the call at once when the caller is on that thread (and no delay is asked), and otherwise
// posts it to that thread's run loop without waiting. At delivery the target is asked
// canReceiveCallbacksNow(); when it answers false the call is dropped. Target, user parameter and
// thread are retained by every copy.
//
// The member function takes zero, one (parameter) or two (parameter, user parameter) arguments; each
// argument may be declared as Ref<Object>, Ref<T> or T* for a T derived from platform::Object (an
// object of another kind arrives as empty / nullptr).

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <functional>
#include <type_traits>
#include <utility>

// Every object that receives kit callbacks answers whether it can take one now (a page that is
// being torn down answers false).
class VZCallbackable
{
public:
    virtual ~VZCallbackable() = default;
    virtual bool canReceiveCallbacksNow() = 0;
};

class VZDelegate;

namespace vz::detail
{

template <class A> A castArgument(const platform::Ref<platform::Object>& o)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D>)
        return dynamic_cast<D>(o.get());
    else
    {
        using T = std::remove_cvref_t<decltype(*std::declval<D>())>;
        if constexpr (std::is_same_v<T, platform::Object>)
            return o;
        else
            return platform::ref_cast<T>(o);
    }
}

using Call = std::function<void(platform::Object& target, const platform::Ref<platform::Object>& parameter,
                                const platform::Ref<platform::Object>& userParameter)>;

template <class M> Call makeCall(void (M::*fn)())
{
    return [fn](platform::Object& t, const platform::Ref<platform::Object>&,
                const platform::Ref<platform::Object>&) { (dynamic_cast<M&>(t).*fn)(); };
}
template <class M, class A> Call makeCall(void (M::*fn)(A))
{
    return [fn](platform::Object& t, const platform::Ref<platform::Object>& p,
                const platform::Ref<platform::Object>&) { (dynamic_cast<M&>(t).*fn)(castArgument<A>(p)); };
}
template <class M, class A, class B> Call makeCall(void (M::*fn)(A, B))
{
    return [fn](platform::Object& t, const platform::Ref<platform::Object>& p,
                const platform::Ref<platform::Object>& u)
    { (dynamic_cast<M&>(t).*fn)(castArgument<A>(p), castArgument<B>(u)); };
}

} // namespace vz::detail

class VZDelegate
{
public:
    // No target: invoking does nothing.
    VZDelegate() = default;

    template <class T, class F>
    VZDelegate(T* target, F selector) : VZDelegate(target, selector, nullptr, nullptr)
    {
    }

    template <class T, class F>
    VZDelegate(T* target, F selector, platform::Ref<platform::Object> userParameter)
        : VZDelegate(target, selector, std::move(userParameter), nullptr)
    {
    }

    template <class T, class F>
    VZDelegate(T* target, F selector, platform::Thread* thread)
        : VZDelegate(target, selector, nullptr, thread)
    {
    }

    // The chained form: the target's selector receives (parameter, VZDelegateChained holding chained).
    template <class T, class F>
    VZDelegate(T* target, F selector, const VZDelegate& chained, platform::Thread* thread = nullptr)
        : VZDelegate(target, selector, makeChained(chained), thread)
    {
    }

    template <class T, class F>
    VZDelegate(T* target, F selector, platform::Ref<platform::Object> userParameter, platform::Thread* thread)
    {
        static_assert(std::is_base_of_v<platform::Object, T> && std::is_base_of_v<VZCallbackable, T>,
                      "a delegate's target is an object that is VZCallbackable");
        if (!target)
            return;
        mTarget = platform::Ref<platform::Object>(target);
        m_callbackable = target;
        m_call = vz::detail::makeCall(selector);
        mUserParam = std::move(userParameter);
        mTargetThread = platform::Ref<platform::Thread>(thread);
    }

    // A target and a thread are set.
    [[nodiscard]] bool isValid() const noexcept { return mTarget && m_call; }

    // Calls the selector with (parameter, user parameter) on the target thread.
    void invoke(const platform::Ref<platform::Object>& parameter = nullptr) const;
    // The same, queued on the target thread's run loop after delay seconds (at once when delay <= 0).
    void invoke(const platform::Ref<platform::Object>& parameter, double delay) const;
    // The same, delivered only if stillWanted() answers true on the target thread when the call is
    // about to run: a sender that promises "no callback after cancel" checks its flag there, not
    // only when it posts.
    void invoke(const platform::Ref<platform::Object>& parameter, double delay,
                std::function<bool()> stillWanted) const;

    [[nodiscard]] const platform::Ref<platform::Object>& target() const noexcept { return mTarget; }
    [[nodiscard]] const platform::Ref<platform::Object>& userParam() const noexcept { return mUserParam; }
    // nullptr means the main thread.
    [[nodiscard]] platform::Thread* targetThread() const noexcept { return mTargetThread.get(); }

private:
    static platform::Ref<platform::Object> makeChained(const VZDelegate& chained);
    platform::RunLoop& targetRunLoop() const;

    platform::Ref<platform::Object> mTarget;
    VZCallbackable* m_callbackable = nullptr;
    vz::detail::Call m_call;
    platform::Ref<platform::Object> mUserParam;
    platform::Ref<platform::Thread> mTargetThread;
};

// Carries the next delegate of a chain; the callback hands its result on with invokeWith().
class VZDelegateChained : public platform::Object
{
public:
    explicit VZDelegateChained(VZDelegate next) : m_next(std::move(next)) {}
    void invokeWith(const platform::Ref<platform::Object>& value) const { m_next.invoke(value); }
    void invoke() const { m_next.invoke(nullptr); }
    void invokeWith(const platform::Ref<platform::Object>& value, double delay) const
    {
        m_next.invoke(value, delay);
    }
    [[nodiscard]] const VZDelegate& delegate() const noexcept { return m_next; }

private:
    VZDelegate m_next;
};
