#pragma once
// The per-frame scheduler. Targets register an update entry (their update(dt) every frame, ordered by
// priority) or timed selectors (a member function called every interval seconds). Callbacks may
// unschedule themselves or others while a tick runs.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/TargetAction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A target's member function taking the time passed: the engine's selector.
using GXSelector = platform::TargetAction<void(gxTime)>;

template <class T> [[nodiscard]] GXSelector gxSelector(T* target, void (T::*method)(gxTime))
{
    return GXSelector(target, method);
}

class GXTimer : public platform::Object
{
public:
    static platform::Ref<GXTimer> timerWithTarget(platform::Object* target, const GXSelector& selector);
    static platform::Ref<GXTimer> timerWithTarget(platform::Object* target, const GXSelector& selector,
                                                  gxTime interval);

    GXTimer(platform::Object* target, const GXSelector& selector, gxTime interval = 0.f);

    // The first call only starts the clock; then the selector is called with the time elapsed since
    // the last firing once that reaches the interval.
    void update(gxTime dt);

    [[nodiscard]] gxTime interval() const { return interval_; }
    void setInterval(gxTime interval) { interval_ = interval; }
    [[nodiscard]] const GXSelector& selector() const { return selector_; }
    [[nodiscard]] platform::Object* target() const { return target_; }
    [[nodiscard]] gxTime elapsed() const { return elapsed_; }
    [[nodiscard]] std::string description() const;

private:
    platform::Object* target_; // not retained: the scheduler holds the target
    GXSelector selector_;
    gxTime elapsed_ = -1.f;
    gxTime interval_;
};

class GXScheduler : public platform::Object
{
public:
    [[nodiscard]] static GXScheduler* sharedScheduler();
    static void purgeSharedScheduler();

    GXScheduler();
    ~GXScheduler() override;
    GXScheduler(const GXScheduler&) = delete;
    GXScheduler& operator=(const GXScheduler&) = delete;

    [[nodiscard]] gxTime timeScale() const { return timeScale_; }
    void setTimeScale(gxTime scale) { timeScale_ = scale; }

    // Calls selector every interval seconds (0: every tick). For a target that already has timers
    // the paused argument is ignored; an already scheduled selector only gets the new interval.
    void scheduleSelector(const GXSelector& selector, platform::Object* target, gxTime interval, bool paused);
    template <class T>
    void scheduleSelector(void (T::*selector)(gxTime), T* target, gxTime interval, bool paused)
    {
        scheduleSelector(GXSelector(target, selector), target, interval, paused);
    }

    // Calls target->update(dt) every tick; lower priorities first, equal priorities in the order
    // added. A target has at most one update entry: a second request is ignored.
    void scheduleUpdateForTarget(const GXSelector& update, platform::Object* target, int priority,
                                 bool paused);
    template <class T> void scheduleUpdateForTarget(T* target, int priority, bool paused)
    {
        scheduleUpdateForTarget(GXSelector(target, &T::update), target, priority, paused);
    }

    void unscheduleSelector(const GXSelector& selector, const platform::Object* target);
    template <class T> void unscheduleSelector(void (T::*selector)(gxTime), T* target)
    {
        unscheduleSelector(GXSelector(target, selector), target);
    }
    void unscheduleUpdateForTarget(const platform::Object* target);
    // The target's timers and its update entry.
    void unscheduleAllSelectorsForTarget(const platform::Object* target);
    void unscheduleAllSelectors();

    void pauseTarget(const platform::Object* target);
    void resumeTarget(const platform::Object* target);

    void tick(gxTime dt);

    struct Impl;

private:
    gxTime timeScale_ = 1.f;
    std::unique_ptr<Impl> impl_;
};
