#pragma once
// The element of the scene graph. A node holds its transform relative to its parent (in points and
// in pixels), its children sorted by z order, a tag, visibility and a user pointer. visit() applies
// the transform, draws the negative-z children, draw(), then the others. Timers go to the shared
// scheduler and actions to the shared action manager, with the node as the target.

#include "engine/base/GXArray.h"
#include "engine/base/GXScheduler.h"
#include "engine/base/GXTypes.h"
#include "engine/base/gxWeakTarget.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>

class GXAction;
class GXCamera;
class GXNode;

namespace platform
{
class Touch;
}

inline constexpr int kGXNodeTagInvalid = -1;

namespace gx
{
// What a node's visit asks of a grid effect attached to it; the grid classes implement it.
class NodeGrid : public platform::Object
{
public:
    [[nodiscard]] virtual bool active() const = 0;
    virtual void beforeDraw() = 0;
    virtual void afterDraw(GXNode* target) = 0;
};
} // namespace gx

// A node can be a callback target that callers watch for destruction (gx::WeakTargetRef).
class GXNode : public platform::Object, public gx::WeakTarget
{
public:
    static platform::Ref<GXNode> node();

    GXNode();
    ~GXNode() override;
    // Sets up a fresh node; subclasses chain it. Answers false when the node cannot be used.
    virtual bool init() { return true; }
    GXNode(const GXNode&) = delete;
    GXNode& operator=(const GXNode&) = delete;

    // --- geometry (points unless the name says pixels) ---
    [[nodiscard]] float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    [[nodiscard]] float scaleX() const { return scaleX_; }
    virtual void setScaleX(float s);
    [[nodiscard]] float scaleY() const { return scaleY_; }
    virtual void setScaleY(float s);
    // The getter answers scaleX.
    [[nodiscard]] float scale() const { return scaleX_; }
    virtual void setScale(float s);
    [[nodiscard]] CGPoint position() const { return position_; }
    virtual void setPosition(CGPoint p);
    [[nodiscard]] CGPoint positionInPixels() const { return positionInPixels_; }
    virtual void setPositionInPixels(CGPoint p);
    [[nodiscard]] CGPoint anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(CGPoint p);
    [[nodiscard]] CGPoint anchorPointInPixels() const { return anchorPointInPixels_; }
    [[nodiscard]] bool isRelativeAnchorPoint() const { return isRelativeAnchorPoint_; }
    virtual void setIsRelativeAnchorPoint(bool relative);
    [[nodiscard]] CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize size);
    [[nodiscard]] CGSize contentSizeInPixels() const { return contentSizeInPixels_; }
    virtual void setContentSizeInPixels(CGSize size);
    // Stored in pixels; the setter takes points, the getter answers the pixel value.
    [[nodiscard]] float vertexZ() const { return vertexZ_; }
    virtual void setVertexZ(float z);

    [[nodiscard]] bool visible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    [[nodiscard]] int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int zOrder() const { return zOrder_; }
    [[nodiscard]] void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    [[nodiscard]] GXNode* parent() const { return parent_; }
    void setParent(GXNode* parent) { parent_ = parent; }
    [[nodiscard]] bool isRunning() const { return isRunning_; }
    // nullptr until the first child is added.
    [[nodiscard]] GXArray* children() const { return children_.get(); }
    [[nodiscard]] gx::NodeGrid* grid() const { return grid_.get(); }
    void setGrid(const platform::Ref<gx::NodeGrid>& grid) { grid_ = grid; }
    // Made on first request.
    [[nodiscard]] GXCamera* camera();
    // The camera if one was made.
    [[nodiscard]] GXCamera* existingCamera() const { return camera_.get(); }

    // --- children ---
    // The child must have no parent.
    virtual void addChild(GXNode* child, int z, int tag);
    void addChild(GXNode* child, int z);
    void addChild(GXNode* child);
    [[nodiscard]] GXNode* getChildByTag(int tag) const;
    virtual void removeChild(GXNode* child, bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(GXNode* child, int z);

    // --- timers (member functions of the node's own class) ---
    template <class T> void schedule(void (T::*selector)(gxTime)) { schedule(selector, 0.f); }
    template <class T> void schedule(void (T::*selector)(gxTime), gxTime interval)
    {
        scheduleSelector(GXSelector(static_cast<T*>(this), selector), interval);
    }
    template <class T> void unschedule(void (T::*selector)(gxTime))
    {
        if (selector)
            unscheduleSelector(GXSelector(static_cast<T*>(this), selector));
    }
    void scheduleSelector(const GXSelector& selector, gxTime interval);
    void unscheduleSelector(const GXSelector& selector);
    void unscheduleAllSelectors();
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    // Called every frame once scheduleUpdate was sent.
    virtual void update(gxTime dt) {}

    // --- actions ---
    platform::Ref<GXAction> runAction(const platform::Ref<GXAction>& action);
    void stopAllActions();
    void stopAction(GXAction* action);
    void stopActionByTag(int tag);
    [[nodiscard]] GXAction* getActionByTag(int tag);
    [[nodiscard]] int numberOfRunningActions();

    // --- life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();

    // --- drawing ---
    virtual void visit();
    virtual void draw() {}
    void transform();
    void transformAncestors();

    // --- transforms and conversions ---
    [[nodiscard]] CGAffineTransform nodeToParentTransform();
    [[nodiscard]] CGAffineTransform parentToNodeTransform();
    [[nodiscard]] CGAffineTransform nodeToWorldTransform();
    [[nodiscard]] CGAffineTransform worldToNodeTransform();
    [[nodiscard]] CGPoint convertToNodeSpace(CGPoint worldPoint);
    [[nodiscard]] CGPoint convertToWorldSpace(CGPoint nodePoint);
    [[nodiscard]] CGPoint convertToNodeSpaceAR(CGPoint worldPoint);
    [[nodiscard]] CGPoint convertToWorldSpaceAR(CGPoint nodePoint);
    [[nodiscard]] CGPoint convertToWindowSpace(CGPoint nodePoint);
    // The touch's location in its own view, in GL coordinates, then in this node's space.
    [[nodiscard]] CGPoint convertTouchToNodeSpace(const platform::Touch* touch);
    [[nodiscard]] CGPoint convertTouchToNodeSpaceAR(const platform::Touch* touch);
    [[nodiscard]] CGRect boundingBox();
    [[nodiscard]] CGRect boundingBoxInPixels();

    [[nodiscard]] virtual std::string description() const;

protected:
    // Stores the z order without re-sorting.
    void _setZOrder(int z) { zOrder_ = z; }
    void setDirty() { isTransformDirty_ = isInverseDirty_ = isTransformGLDirty_ = true; }

    float rotation_ = 0.f;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    CGPoint position_{};
    CGPoint positionInPixels_{};
    bool visible_ = true;
    CGPoint anchorPointInPixels_{};
    CGPoint anchorPoint_{};
    bool isRelativeAnchorPoint_ = true;
    CGSize contentSize_{};
    CGSize contentSizeInPixels_{};
    CGAffineTransform transform_{};
    CGAffineTransform inverse_{};
    GLfloat transformGL_[16] = {};
    float vertexZ_ = 0.f;
    platform::Ref<GXCamera> camera_;
    platform::Ref<gx::NodeGrid> grid_;
    int zOrder_ = 0;
    platform::Ref<GXArray> children_;
    GXNode* parent_ = nullptr;
    int tag_ = kGXNodeTagInvalid;
    void* userData_ = nullptr;
    bool isRunning_ = false;
    bool isTransformDirty_ = true;
    bool isInverseDirty_ = true;
    bool isTransformGLDirty_ = true;

private:
    void childrenAlloc();
    void insertChild(GXNode* child, int z);
    void detachChild(GXNode* child, bool cleanup);
};
