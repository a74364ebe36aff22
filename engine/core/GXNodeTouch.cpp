// The node's touch conversions, apart so that programs that never convert touches do not need the
// platform's touch library.

#include "engine/core/GXDirector.h"
#include "engine/core/GXNode.h"

#include "platform/ui/Touch.h"

CGPoint GXNode::convertTouchToNodeSpace(const platform::Touch* touch)
{
    if (!touch)
        return CGPointZero;
    const CGPoint gl = GXDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
    return convertToNodeSpace(gl);
}

CGPoint GXNode::convertTouchToNodeSpaceAR(const platform::Touch* touch)
{
    if (!touch)
        return CGPointZero;
    const CGPoint gl = GXDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
    return convertToNodeSpaceAR(gl);
}
