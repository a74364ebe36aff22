/*
 * Keeps a list of records beside the node's ordinary child list and places the children again when
 * the summed position of the node and its ancestors changes. addChild makes the record and hands
 * the child to GXNode, and the removal methods drop both, because a record holds only a bare
 * pointer. visit compares the sum with lastPosition_, moves the children if it differs, then
 * passes on to GXNode.
 */
#include "engine/nodes/GXParallaxNode.h"

#include <algorithm>

using platform::Ref;

Ref<CGPointObject> CGPointObject::pointWithCGPoint(CGPoint ratio, CGPoint offset)
{
    auto p = platform::make<CGPointObject>();
    return p->initWithCGPoint(ratio, offset) ? p : nullptr;
}

bool CGPointObject::initWithCGPoint(CGPoint ratio, CGPoint offset)
{
    ratio_ = ratio;
    offset_ = offset;
    child_ = nullptr;
    return true;
}

Ref<GXParallaxNode> GXParallaxNode::node()
{
    auto n = platform::make<GXParallaxNode>();
    return n->init() ? n : nullptr;
}

bool GXParallaxNode::init()
{
    if (!GXNode::init())
        return false;
    parallaxArray_.clear();
    parallaxArray_.reserve(5);
    lastPosition_ = CGPoint{-100, -100};
    return true;
}

void GXParallaxNode::addChild(GXNode* child, int z, CGPoint ratio, CGPoint offset)
{
    if (!child)
        return;
    Ref<CGPointObject> record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    const CGPoint pos = position();
    child->setPosition(CGPoint{ratio.x * pos.x + offset.x, ratio.y * pos.y + offset.y});
    GXNode::addChild(child, z, child->tag());
    // A node that already had another parent is refused by the node; it gets no record either.
    if (child->parent() == this)
        parallaxArray_.push_back(std::move(record));
}

void GXParallaxNode::addChild(GXNode*, int, int) {}

void GXParallaxNode::removeChild(GXNode* child, bool cleanup)
{
    // The record goes first: visit follows its child pointer without a check, and the child may
    // not outlive its removal.
    auto found = std::find_if(parallaxArray_.begin(), parallaxArray_.end(),
                              [child](const Ref<CGPointObject>& r) { return r->child() == child; });
    if (found != parallaxArray_.end())
        parallaxArray_.erase(found);
    GXNode::removeChild(child, cleanup);
}

void GXParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    parallaxArray_.clear();
    GXNode::removeAllChildrenWithCleanup(cleanup);
}

CGPoint GXParallaxNode::absolutePosition_() const
{
    CGPoint ret = position_;
    for (const GXNode* n = parent_; n; n = n->parent())
        ret = CGPoint{ret.x + n->position().x, ret.y + n->position().y};
    return ret;
}

void GXParallaxNode::visit()
{
    const CGPoint a = absolutePosition_();
    if (a.x != lastPosition_.x || a.y != lastPosition_.y)
    {
        // A child's position is relative to this node, so subtracting a cancels the node's
        // movement before the ratio applies. With a.x = 100, ratio 0.5 and offset 10 the child
        // gets 50 - 100 + 10 = -40, an absolute 60.
        for (const Ref<CGPointObject>& r : parallaxArray_)
            r->child()->setPosition(
                CGPoint{a.x * r->ratio().x - a.x + r->offset().x, a.y * r->ratio().y - a.y + r->offset().y});
        lastPosition_ = a;
    }
    GXNode::visit();
}
