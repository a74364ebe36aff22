/*
 * Keeps a tree of nodes and carries entering, leaving, cleanup, drawing and coordinate conversion
 * through it. Setters that affect the node's matrix store their values and mark the cached
 * matrices dirty; the matrices are rebuilt when drawing or a conversion next asks for them. The
 * child list stays sorted by z order, which visit() relies on to draw some children behind the
 * node and the rest in front. The running flag decides whether an added child is entered at once
 * and whether new timers and actions start paused.
 */
#include "engine/core/GXNode.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXAction.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXCamera.h"
#include "engine/core/GXDirector.h"

#include "platform/foundation/Log.h"

using platform::Ref;

Ref<GXNode> GXNode::node()
{
    auto n = platform::make<GXNode>();
    return n->init() ? n : nullptr;
}

GXNode::GXNode() = default;

GXNode::~GXNode()
{
    camera_.reset();
    grid_.reset();
    if (children_)
    {
        // The parent pointer does not own, and a child can outlive this node through another
        // reference, so it must not go on pointing here.
        for (platform::Object* o : *children_)
            static_cast<GXNode*>(o)->parent_ = nullptr;
    }
    children_.reset();
}

// --- geometry ---------------------------------------------------------------------------------------

void GXNode::setRotation(float degrees)
{
    rotation_ = degrees;
    setDirty();
}

void GXNode::setScaleX(float s)
{
    scaleX_ = s;
    setDirty();
}

void GXNode::setScaleY(float s)
{
    scaleY_ = s;
    setDirty();
}

void GXNode::setScale(float s)
{
    scaleX_ = scaleY_ = s;
    setDirty();
}

void GXNode::setPosition(CGPoint p)
{
    // Points and pixels are stored side by side, so either position setter has to update both.
    position_ = p;
    positionInPixels_ = gx::pointsToPixels(p);
    setDirty();
}

void GXNode::setPositionInPixels(CGPoint p)
{
    positionInPixels_ = p;
    position_ = gx::pixelsToPoints(p);
    setDirty();
}

void GXNode::setAnchorPoint(CGPoint p)
{
    if (p == anchorPoint_)
        return;
    anchorPoint_ = p;
    // The anchor is a fraction of the content size: {0.5, 0.5} on a node of 200 by 100 pixels
    // gives {100, 50}.
    anchorPointInPixels_ = {contentSizeInPixels_.width * p.x, contentSizeInPixels_.height * p.y};
    setDirty();
}

void GXNode::setIsRelativeAnchorPoint(bool relative)
{
    isRelativeAnchorPoint_ = relative;
    setDirty();
}

void GXNode::setContentSize(CGSize size)
{
    if (size == contentSize_)
        return;
    contentSize_ = size;
    contentSizeInPixels_ = gx::pointsToPixels(size);
    // The anchor's pixel value depends on the size as well as the fraction, so it is derived again
    // whenever the size changes.
    anchorPointInPixels_ = {contentSizeInPixels_.width * anchorPoint_.x,
                            contentSizeInPixels_.height * anchorPoint_.y};
    setDirty();
}

void GXNode::setContentSizeInPixels(CGSize size)
{
    if (size == contentSizeInPixels_)
        return;
    contentSizeInPixels_ = size;
    contentSize_ = gx::pixelsToPoints(size);
    anchorPointInPixels_ = {contentSizeInPixels_.width * anchorPoint_.x,
                            contentSizeInPixels_.height * anchorPoint_.y};
    setDirty();
}

void GXNode::setVertexZ(float z)
{
    // No setDirty() is needed, because transform() applies this depth as a separate translation
    // outside the cached matrix.
    vertexZ_ = z * GX_CONTENT_SCALE_FACTOR();
}

GXCamera* GXNode::camera()
{
    if (!camera_)
        camera_ = platform::make<GXCamera>();
    return camera_.get();
}

// --- children ---------------------------------------------------------------------------------------

void GXNode::childrenAlloc()
{
    children_ = GXArray::arrayWithCapacity(4);
}

void GXNode::addChild(GXNode* child, int z, int tag)
{
    if (!child)
        return;
    // A node belongs to one parent: adding one that has a parent would put it in two child lists.
    if (child->parent_)
    {
        platform::logf("%s is already a child of %s", child->description().c_str(),
                       child->parent_->description().c_str());
        return;
    }
    if (!children_)
        childrenAlloc();
    insertChild(child, z);
    child->tag_ = tag;
    child->parent_ = this;
    // The child is entered only after it is in the list with its tag and parent set, so its
    // onEnter can use them. A child of a node that is not running waits for this node's own
    // onEnter.
    if (isRunning_)
    {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void GXNode::addChild(GXNode* child, int z)
{
    if (child)
        addChild(child, z, child->tag_);
}

void GXNode::addChild(GXNode* child)
{
    if (child)
        addChild(child, child->zOrder_, child->tag_);
}

void GXNode::insertChild(GXNode* child, int z)
{
    gxArray* a = children_->data;
    // Appending covers the common case of a z at or above the last one. Otherwise the child goes
    // before the first sibling with a greater z, so equal z orders keep the order of adding: with
    // 0, 0, 5 in the list, a new 0 lands at index 2.
    if (a->count == 0 || static_cast<GXNode*>(a->arr[a->count - 1])->zOrder_ <= z)
        gxArrayAppendObject(a, child);
    else
    {
        std::uint32_t index = 0;
        for (; index < a->count; ++index)
            if (static_cast<GXNode*>(a->arr[index])->zOrder_ > z)
                break;
        gxArrayInsertObjectAtIndex(a, child, index);
    }
    child->_setZOrder(z);
}

GXNode* GXNode::getChildByTag(int tag) const
{
    if (!children_)
        return nullptr;
    // Searches direct children only; when several share a tag, the first in z order is returned.
    for (platform::Object* o : *children_)
    {
        auto* child = static_cast<GXNode*>(o);
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

void GXNode::removeChild(GXNode* child, bool cleanup)
{
    if (!child || !children_ || !children_->containsObject(child))
        return;
    detachChild(child, cleanup);
}

void GXNode::removeChildByTag(int tag, bool cleanup)
{
    if (GXNode* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void GXNode::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void GXNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!children_)
        return;
    // Keep the array alive even if a child's exit drops the last other reference to this node.
    Ref<GXArray> children = children_;
    for (std::uint32_t i = 0; i < children->count(); ++i)
    {
        auto* child = static_cast<GXNode*>(children->objectAtIndex(i));
        // Exit and cleanup run while the parent pointer is still set, so a child's overrides can
        // still reach its parent.
        if (isRunning_)
            child->onExit();
        if (cleanup)
            child->cleanup();
        child->parent_ = nullptr;
    }
    children->removeAllObjects();
}

void GXNode::detachChild(GXNode* child, bool cleanup)
{
    // Holds the child to the end of the function, even if its exit or cleanup or the removal from
    // the list drops the other references.
    Ref<GXNode> keep(child);
    if (isRunning_)
        child->onExit();
    // Without cleanup the child's timers and actions are not removed: onExit only pauses them, and
    // a later onEnter resumes them.
    if (cleanup)
        child->cleanup();
    child->parent_ = nullptr;
    children_->removeObject(child);
}

void GXNode::reorderChild(GXNode* child, int z)
{
    if (!child || !children_)
        return;
    // Between the removal and the new insertion the list does not hold the child, so this
    // reference keeps it alive. The child is neither exited nor entered again, and it lands after
    // siblings of equal z.
    Ref<GXNode> keep(child);
    children_->removeObject(child);
    insertChild(child, z);
}

// --- timers -----------------------------------------------------------------------------------------

void GXNode::scheduleSelector(const GXSelector& selector, gxTime interval)
{
    // The last argument is the paused state: a timer set on a node that is not running waits until
    // onEnter resumes it.
    GXScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !isRunning_);
}

void GXNode::unscheduleSelector(const GXSelector& selector)
{
    GXScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void GXNode::unscheduleAllSelectors()
{
    GXScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
}

void GXNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void GXNode::scheduleUpdateWithPriority(int priority)
{
    GXScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !isRunning_);
}

void GXNode::unscheduleUpdate()
{
    GXScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

void GXNode::pauseSchedulerAndActions()
{
    GXScheduler::sharedScheduler()->pauseTarget(this);
    GXActionManager::sharedManager()->pauseTarget(this);
}

void GXNode::resumeSchedulerAndActions()
{
    GXScheduler::sharedScheduler()->resumeTarget(this);
    GXActionManager::sharedManager()->resumeTarget(this);
}

// --- actions ----------------------------------------------------------------------------------------

Ref<GXAction> GXNode::runAction(const Ref<GXAction>& action)
{
    // Like timers, an action given to a node that is not running starts paused. The action is
    // handed back so that the caller can keep it, for instance to stop it later.
    if (action)
        GXActionManager::sharedManager()->addAction(action.get(), this, !isRunning_);
    return action;
}

void GXNode::stopAllActions()
{
    GXActionManager::sharedManager()->removeAllActionsFromTarget(this);
}

void GXNode::stopAction(GXAction* action)
{
    GXActionManager::sharedManager()->removeAction(action);
}

void GXNode::stopActionByTag(int tag)
{
    GXActionManager::sharedManager()->removeActionByTag(tag, this);
}

GXAction* GXNode::getActionByTag(int tag)
{
    return GXActionManager::sharedManager()->getActionByTag(tag, this);
}

int GXNode::numberOfRunningActions()
{
    return GXActionManager::sharedManager()->numberOfRunningActionsInTarget(this);
}

// --- life cycle -------------------------------------------------------------------------------------

void GXNode::onEnter()
{
    if (children_)
    {
        Ref<GXArray> children = children_;
        // The count is read on each round, so a child appended by a sibling's onEnter is reached
        // too. addChild does not enter it itself, as isRunning_ is still false here.
        for (std::uint32_t i = 0; i < children->count(); ++i)
            static_cast<GXNode*>(children->objectAtIndex(i))->onEnter();
    }
    resumeSchedulerAndActions();
    isRunning_ = true;
}

void GXNode::onEnterTransitionDidFinish()
{
    if (children_)
    {
        Ref<GXArray> children = children_;
        for (std::uint32_t i = 0; i < children->count(); ++i)
            static_cast<GXNode*>(children->objectAtIndex(i))->onEnterTransitionDidFinish();
    }
}

void GXNode::onExit()
{
    // The reverse of onEnter: this node is paused and marked as not running before its children
    // exit, so timers or actions they start on it meanwhile begin paused.
    pauseSchedulerAndActions();
    isRunning_ = false;
    if (children_)
    {
        Ref<GXArray> children = children_;
        for (std::uint32_t i = 0; i < children->count(); ++i)
            static_cast<GXNode*>(children->objectAtIndex(i))->onExit();
    }
}

void GXNode::cleanup()
{
    // Removes actions and timers for good, where onExit only pauses them, and does so for the
    // whole subtree.
    stopAllActions();
    unscheduleAllSelectors();
    if (children_)
    {
        Ref<GXArray> children = children_;
        for (std::uint32_t i = 0; i < children->count(); ++i)
            static_cast<GXNode*>(children->objectAtIndex(i))->cleanup();
    }
}

// --- drawing ----------------------------------------------------------------------------------------

void GXNode::visit()
{
    // Returning here skips the children too, so hiding a node hides its whole subtree. It comes
    // before glPushMatrix, which keeps push and pop balanced.
    if (!visible_)
        return;
    glPushMatrix();
    // Read once, so that beforeDraw and afterDraw stay paired even if the grid's state changes
    // during drawing.
    const bool gridActive = grid_ && grid_->active();
    if (gridActive)
    {
        grid_->beforeDraw();
        transformAncestors();
    }
    transform();
    if (children_)
    {
        gxArray* a = children_->data;
        std::uint32_t i = 0;
        // The first loop stops at the first child whose z is not negative and the second goes on
        // from there. With z orders -2, -1, 0, 3, two children are drawn, then the node itself,
        // then the other two. This holds only while the list is sorted.
        for (; i < a->count; ++i)
        {
            auto* child = static_cast<GXNode*>(a->arr[i]);
            if (child->zOrder_ >= 0)
                break;
            child->visit();
        }
        draw();
        for (; i < a->count; ++i)
            static_cast<GXNode*>(a->arr[i])->visit();
    }
    else
        draw();
    if (gridActive)
        grid_->afterDraw(this);
    glPopMatrix();
    CHECK_GL_ERROR_DEBUG();
}

void GXNode::transform()
{
    // The GL matrix has its own flag because a conversion or bounding box query may already have
    // rebuilt transform_ and cleared isTransformDirty_.
    if (isTransformGLDirty_)
    {
        const CGAffineTransform t = nodeToParentTransform();
        CGAffineToGL(&t, transformGL_);
        isTransformGLDirty_ = false;
    }
    glMultMatrixf(transformGL_);
    if (vertexZ_ != 0.f)
        glTranslatef(0.f, 0.f, vertexZ_);
    if (camera_ && !(grid_ && grid_->active()))
    {
        // Moves the origin to the anchor while the camera is applied, then back, so the camera
        // works around the anchor point rather than the corner.
        const bool translate = anchorPointInPixels_.x != 0.f || anchorPointInPixels_.y != 0.f;
        if (translate)
            glTranslatef(anchorPointInPixels_.x, anchorPointInPixels_.y, 0.f);
        camera_->locate();
        if (translate)
            glTranslatef(-anchorPointInPixels_.x, -anchorPointInPixels_.y, 0.f);
    }
    CHECK_GL_ERROR_DEBUG();
}

void GXNode::transformAncestors()
{
    if (parent_)
    {
        // The recursion comes first so that the root's matrix is applied first; glMultMatrixf
        // multiplies on the right, so outer transforms have to precede inner ones.
        parent_->transformAncestors();
        parent_->transform();
    }
}

// --- transforms -------------------------------------------------------------------------------------

CGAffineTransform GXNode::nodeToParentTransform()
{
    if (isTransformDirty_)
    {
        // Each call puts its step in front of the earlier ones, so a point passes through them
        // from last to first: anchor to origin, scale, rotate, move to position. With position
        // {100, 50}, anchor {10, 10} in pixels and scale 2, the corner {0, 0} lands at {80, 30}
        // and the anchor exactly at {100, 50}.
        CGAffineTransform t = CGAffineTransformIdentity;
        const bool anchorNonZero = anchorPointInPixels_.x != 0.f || anchorPointInPixels_.y != 0.f;
        // In this mode the position places the corner, not the anchor. The shift cancels the last
        // translation below, leaving the anchor as the pivot for rotation and scale only.
        if (!isRelativeAnchorPoint_ && anchorNonZero)
            t = CGAffineTransformTranslate(t, anchorPointInPixels_.x, anchorPointInPixels_.y);
        if (positionInPixels_.x != 0.f || positionInPixels_.y != 0.f)
            t = CGAffineTransformTranslate(t, positionInPixels_.x, positionInPixels_.y);
        // Negated because positive degrees turn the node clockwise, while a positive angle turns
        // counterclockwise with y pointing up.
        if (rotation_ != 0.f)
            t = CGAffineTransformRotate(t, -GX_DEGREES_TO_RADIANS(rotation_));
        if (scaleX_ != 1.f || scaleY_ != 1.f)
            t = CGAffineTransformScale(t, scaleX_, scaleY_);
        if (anchorNonZero)
            t = CGAffineTransformTranslate(t, -anchorPointInPixels_.x, -anchorPointInPixels_.y);
        transform_ = t;
        isTransformDirty_ = false;
    }
    return transform_;
}

CGAffineTransform GXNode::parentToNodeTransform()
{
    if (isInverseDirty_)
    {
        inverse_ = CGAffineTransformInvert(nodeToParentTransform());
        isInverseDirty_ = false;
    }
    return inverse_;
}

CGAffineTransform GXNode::nodeToWorldTransform()
{
    CGAffineTransform t = nodeToParentTransform();
    // Concatenation applies the left matrix first, so a point goes from this node to its parent
    // and on up to the root. The result is not cached, since a change in an ancestor marks only
    // that ancestor dirty.
    for (GXNode* p = parent_; p; p = p->parent_)
        t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CGAffineTransform GXNode::worldToNodeTransform()
{
    return CGAffineTransformInvert(nodeToWorldTransform());
}

CGPoint GXNode::convertToNodeSpace(CGPoint worldPoint)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    if (s == 1.f)
        return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
    // The matrices work in pixels, so points are scaled up before and down after. At factor 2, for
    // a plain node at x = 50 points under the root, world x 60 becomes 120, then 20 in the node,
    // then 10 points.
    const CGPoint p = CGPointApplyAffineTransform(gxpMult(worldPoint, s), worldToNodeTransform());
    return gxpMult(p, 1.f / s);
}

CGPoint GXNode::convertToWorldSpace(CGPoint nodePoint)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    if (s == 1.f)
        return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
    const CGPoint p = CGPointApplyAffineTransform(gxpMult(nodePoint, s), nodeToWorldTransform());
    return gxpMult(p, 1.f / s);
}

CGPoint GXNode::convertToNodeSpaceAR(CGPoint worldPoint)
{
    // Measures from the anchor instead of the corner: with the anchor at {16, 16} points, node
    // point {20, 20} becomes {4, 4}.
    return gxpSub(convertToNodeSpace(worldPoint), gx::pixelsToPoints(anchorPointInPixels_));
}

CGPoint GXNode::convertToWorldSpaceAR(CGPoint nodePoint)
{
    return convertToWorldSpace(gxpAdd(nodePoint, gx::pixelsToPoints(anchorPointInPixels_)));
}

CGPoint GXNode::convertToWindowSpace(CGPoint nodePoint)
{
    return GXDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGRect GXNode::boundingBoxInPixels()
{
    // The result is the upright rectangle around the transformed content, in the parent's space; a
    // 100 by 100 node turned by 45 degrees gives about 141 by 141.
    return CGRectApplyAffineTransform(CGRect{CGPointZero, contentSizeInPixels_}, nodeToParentTransform());
}

CGRect GXNode::boundingBox()
{
    const CGRect r = boundingBoxInPixels();
    const float s = GX_CONTENT_SCALE_FACTOR();
    return {{r.origin.x / s, r.origin.y / s}, {r.size.width / s, r.size.height / s}};
}

std::string GXNode::description() const
{
    return gx::describePrefix(*this) + platform::format(" | Tag = %i>", tag_);
}
