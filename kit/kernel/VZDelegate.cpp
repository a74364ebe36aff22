/*
 * All invoke overloads end in the last one, which packs the target, both parameters and the
 * stillWanted check into one closure. That closure runs inline, is posted to the target's run
 * loop, or is held by a timer there. Both delivery checks sit inside it, so they are made when the
 * call runs, whichever route it took.
 */
#include "kit/kernel/VZDelegate.h"

platform::Ref<platform::Object> VZDelegate::makeChained(const VZDelegate& chained)
{
    return platform::make<VZDelegateChained>(chained);
}

platform::RunLoop& VZDelegate::targetRunLoop() const
{
    return mTargetThread ? mTargetThread->runLoop() : platform::RunLoop::main();
}

void VZDelegate::invoke(const platform::Ref<platform::Object>& parameter) const
{
    invoke(parameter, 0.0);
}

void VZDelegate::invoke(const platform::Ref<platform::Object>& parameter, double delay) const
{
    invoke(parameter, delay, nullptr);
}

void VZDelegate::invoke(const platform::Ref<platform::Object>& parameter, double delay,
                        std::function<bool()> stillWanted) const
{
    if (!isValid())
        return;
    // The copies keep target, user parameter and thread alive until the call has run.
    auto call = [target = mTarget, callbackable = m_callbackable, fn = m_call, user = mUserParam, parameter,
                 stillWanted = std::move(stillWanted)]()
    {
        if (stillWanted && !stillWanted())
            return;
        if (callbackable->canReceiveCallbacksNow())
            fn(*target, parameter, user);
    };
    platform::RunLoop& loop = targetRunLoop();
    if (delay <= 0)
    {
        // The inline call finishes before invoke returns, so a caller already on the target thread
        // must be ready for re-entry.
        if (&platform::RunLoop::current() == &loop)
            call();
        else
            loop.perform(std::move(call));
        return;
    }
    // The timer is armed from inside the posted block so that current() is the target's loop; the
    // delay counts from then.
    loop.perform(
        [call = std::move(call), delay]() mutable
        {
            auto timer = platform::Timer::timer(delay, false, [call](platform::Timer&) { call(); });
            platform::RunLoop::current().addTimer(timer, platform::kRunLoopCommonModes);
        });
}
