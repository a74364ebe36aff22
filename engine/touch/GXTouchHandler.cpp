/*
 * Builds the handlers that pair a touch delegate with its priority. Each factory makes a blank
 * handler and runs its init, which finds the delegate's protocol by dynamic_cast, has the base
 * store the shared fields, then asks the delegate which phases it answers. A failed init gives an
 * empty Ref, so callers must test the result.
 */
#include "engine/touch/GXTouchHandler.h"

using platform::Ref;

bool GXTouchHandler::initWithDelegate(platform::Object* delegate, int priority)
{
    delegate_ = Ref<platform::Object>(delegate);
    priority_ = priority;
    enabledSelectors_ = 0;
    return delegate != nullptr;
}

Ref<GXStandardTouchHandler> GXStandardTouchHandler::handlerWithDelegate(platform::Object* delegate,
                                                                        int priority)
{
    auto h = platform::make<GXStandardTouchHandler>();
    return h->initWithDelegate(delegate, priority) ? h : nullptr;
}

bool GXStandardTouchHandler::initWithDelegate(platform::Object* delegate, int priority)
{
    // Null casts to null, so a missing delegate and one without the protocol both fail here. The
    // raw pointer relies on delegate_ to keep the object alive.
    standard_ = dynamic_cast<GXStandardTouchDelegate*>(delegate);
    if (!standard_ || !GXTouchHandler::initWithDelegate(delegate, priority))
        return false;
    // Must follow the base init, which zeroes the mask; bits outside the four phases are dropped.
    enabledSelectors_ = standard_->standardTouchSelectors() &
                        (kGXTouchBeganBit | kGXTouchMovedBit | kGXTouchEndedBit | kGXTouchCancelledBit);
    return true;
}

Ref<GXTargetedTouchHandler> GXTargetedTouchHandler::handlerWithDelegate(platform::Object* delegate,
                                                                        int priority, bool swallowsTouches)
{
    auto h = platform::make<GXTargetedTouchHandler>();
    return h->initWithDelegate(delegate, priority, swallowsTouches) ? h : nullptr;
}

bool GXTargetedTouchHandler::initWithDelegate(platform::Object* delegate, int priority, bool swallowsTouches)
{
    targeted_ = dynamic_cast<GXTargetedTouchDelegate*>(delegate);
    if (!targeted_ || !GXTouchHandler::initWithDelegate(delegate, priority))
        return false;
    enabledSelectors_ = targeted_->targetedTouchSelectors() &
                        (kGXTouchBeganBit | kGXTouchMovedBit | kGXTouchEndedBit | kGXTouchCancelledBit);
    swallowsTouches_ = swallowsTouches;
    // Room for two claims before the vector reallocates, not a limit.
    claimedTouches_.reserve(2);
    return true;
}
