#pragma once
// A node whose children follow its movement each at its own fraction: a child with ratio 0.5 moves
// at half the node's speed, one with 1 moves with it, one with 0 stays put on screen. Each child is
// added with a ratio and an offset (its position while the node's absolute position is (0, 0)); when
// the node's absolute position has changed since the last visit, the children are placed again
// before drawing.

#include "engine/core/GXNode.h"

#include "platform/foundation/Object.h"

#include <vector>

// The record of one parallax child.
class CGPointObject : public platform::Object
{
public:
    static platform::Ref<CGPointObject> pointWithCGPoint(CGPoint ratio, CGPoint offset);
    bool initWithCGPoint(CGPoint ratio, CGPoint offset);

    [[nodiscard]] CGPoint ratio() const { return ratio_; }
    void setRatio(CGPoint ratio) { ratio_ = ratio; }
    [[nodiscard]] CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset) { offset_ = offset; }
    [[nodiscard]] GXNode* child() const { return child_; }
    void setChild(GXNode* child) { child_ = child; }

private:
    CGPoint ratio_{};
    CGPoint offset_{};
    GXNode* child_ = nullptr; // owned by the parallax node's children
};

class GXParallaxNode : public GXNode
{
public:
    static platform::Ref<GXParallaxNode> node();

    bool init() override;

    // The only way to add a child: placed at ratio x the node's position + offset.
    void addChild(GXNode* child, int z, CGPoint ratio, CGPoint offset);
    // Adds nothing: children need a ratio and an offset.
    void addChild(GXNode* child, int z, int tag) override;
    using GXNode::addChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;

    // The node's position plus that of every ancestor (scale and rotation are not taken into account).
    [[nodiscard]] CGPoint absolutePosition_() const;

    [[nodiscard]] const std::vector<platform::Ref<CGPointObject>>& parallaxArray() const
    {
        return parallaxArray_;
    }

private:
    std::vector<platform::Ref<CGPointObject>> parallaxArray_;
    CGPoint lastPosition_{-100, -100};
};
