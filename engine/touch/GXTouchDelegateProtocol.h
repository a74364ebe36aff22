#pragma once
// The two kinds of touch delegate. A targeted delegate is offered each touch on its own as it
// begins and claims it by answering true; a standard delegate gets sets of touches, one message per
// phase. The optional messages answer "not handled" by default, and a delegate says which ones it
// handles through respondsTo*.

#include "platform/foundation/Object.h"
#include "platform/ui/Touch.h"

// The touches of one event, in the order the platform gave them.
using GXTouchSet = platform::TouchSet;

enum GXTouchPhaseBits : int
{
    kGXTouchBeganBit = 1,
    kGXTouchMovedBit = 2,
    kGXTouchEndedBit = 4,
    kGXTouchCancelledBit = 8,
};

class GXTargetedTouchDelegate
{
public:
    virtual ~GXTargetedTouchDelegate() = default;
    // Claims the touch when answering true.
    virtual bool gxTouchBegan(platform::Touch* touch, platform::Event* event) = 0;
    virtual void gxTouchMoved(platform::Touch* touch, platform::Event* event) {}
    virtual void gxTouchEnded(platform::Touch* touch, platform::Event* event) {}
    virtual void gxTouchCancelled(platform::Touch* touch, platform::Event* event) {}
    // Bits of kGXTouchMovedBit, kGXTouchEndedBit, kGXTouchCancelledBit for the optional messages it
    // answers (the began message is always sent). All of them unless overridden.
    [[nodiscard]] virtual int targetedTouchSelectors() const
    {
        return kGXTouchBeganBit | kGXTouchMovedBit | kGXTouchEndedBit | kGXTouchCancelledBit;
    }
};

class GXStandardTouchDelegate
{
public:
    virtual ~GXStandardTouchDelegate() = default;
    virtual void gxTouchesBegan(const GXTouchSet& touches, platform::Event* event) {}
    virtual void gxTouchesMoved(const GXTouchSet& touches, platform::Event* event) {}
    virtual void gxTouchesEnded(const GXTouchSet& touches, platform::Event* event) {}
    virtual void gxTouchesCancelled(const GXTouchSet& touches, platform::Event* event) {}
    // Bits of the phases it answers. All of them unless overridden.
    [[nodiscard]] virtual int standardTouchSelectors() const
    {
        return kGXTouchBeganBit | kGXTouchMovedBit | kGXTouchEndedBit | kGXTouchCancelledBit;
    }
};

// The four touch messages a GL view passes on to its touch delegate.
class EAGLTouchDelegate
{
public:
    virtual ~EAGLTouchDelegate() = default;
    virtual void touchesBegan(const GXTouchSet& touches, platform::Event* event) = 0;
    virtual void touchesMoved(const GXTouchSet& touches, platform::Event* event) = 0;
    virtual void touchesEnded(const GXTouchSet& touches, platform::Event* event) = 0;
    virtual void touchesCancelled(const GXTouchSet& touches, platform::Event* event) = 0;
};
