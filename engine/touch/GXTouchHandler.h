#pragma once
// A registered touch delegate with its priority and the phase messages it answers; the targeted
// kind also keeps whether it swallows touches and the touches it has claimed.

#include "engine/touch/GXTouchDelegateProtocol.h"

#include "platform/foundation/Object.h"

#include <vector>

class GXTouchHandler : public platform::Object
{
public:
    [[nodiscard]] platform::Object* delegate() const { return delegate_.get(); }
    void setDelegate(platform::Object* delegate) { delegate_ = platform::Ref<platform::Object>(delegate); }
    [[nodiscard]] int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    [[nodiscard]] int enabledSelectors() const { return enabledSelectors_; }
    void setEnabledSelectors(int bits) { enabledSelectors_ = bits; }

protected:
    // Retains the delegate.
    bool initWithDelegate(platform::Object* delegate, int priority);

    platform::Ref<platform::Object> delegate_;
    int priority_ = 0;
    int enabledSelectors_ = 0;
};

class GXStandardTouchHandler : public GXTouchHandler
{
public:
    // Empty when the delegate is not an object that adopts GXStandardTouchDelegate.
    static platform::Ref<GXStandardTouchHandler> handlerWithDelegate(platform::Object* delegate,
                                                                     int priority);
    bool initWithDelegate(platform::Object* delegate, int priority);

    [[nodiscard]] GXStandardTouchDelegate* standardDelegate() const { return standard_; }

private:
    GXStandardTouchDelegate* standard_ = nullptr;
};

class GXTargetedTouchHandler : public GXTouchHandler
{
public:
    // Empty when the delegate is not an object that adopts GXTargetedTouchDelegate.
    static platform::Ref<GXTargetedTouchHandler> handlerWithDelegate(platform::Object* delegate, int priority,
                                                                     bool swallowsTouches);
    bool initWithDelegate(platform::Object* delegate, int priority, bool swallowsTouches);

    [[nodiscard]] GXTargetedTouchDelegate* targetedDelegate() const { return targeted_; }
    [[nodiscard]] bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    // The touches this delegate claimed and that have not ended yet (identity only).
    [[nodiscard]] std::vector<const platform::Touch*>& claimedTouches() { return claimedTouches_; }

private:
    GXTargetedTouchDelegate* targeted_ = nullptr;
    bool swallowsTouches_ = false;
    std::vector<const platform::Touch*> claimedTouches_;
};
