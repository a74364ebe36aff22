#pragma once
// A repeating timer on the current run loop that calls a member function of its target at every
// tick without retaining the target; invalidating the returned timer stops it.

#include "platform/foundation/RunLoop.h"

class VZTimerHeartbeat
{
public:
    template <class T>
    static platform::Ref<platform::Timer> scheduledTimerWithInterval(double interval, T* target,
                                                                     void (T::*selector)())
    {
        return platform::Timer::scheduledTimer(
            interval, true, [target, selector](platform::Timer&) { (target->*selector)(); });
    }
    template <class T>
    static platform::Ref<platform::Timer> scheduledTimerWithInterval(double interval, T* target,
                                                                     void (T::*selector)(platform::Timer&))
    {
        return platform::Timer::scheduledTimer(
            interval, true, [target, selector](platform::Timer& timer) { (target->*selector)(timer); });
    }
};
