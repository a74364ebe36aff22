#pragma once
// The view tree: a rectangle in its superview's coordinates (frame), its own coordinate space
// (bounds), subviews in back-to-front order, visibility, touch handling and layout. A Window is the
// root. The engine's GL view is one view of the tree; the kit's views are others, above it.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/gl/GLLayer.h"
#include "platform/ui/Touch.h"

#include <cstddef>
#include <vector>

namespace platform
{

class Window;

class View : public Object
{
public:
    View();
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static Ref<View> view() { return viewWithFrame({}); }
    static Ref<View> viewWithFrame(Rect frame);
    // Sets the frame; every view subclass's initialiser runs it first.
    virtual bool initWithFrame(Rect frame);

    // --- geometry ---
    // In the superview's coordinates. A size change makes the view lay out again.
    [[nodiscard]] Rect frame() const;
    virtual void setFrame(Rect frame);
    // Origin (0, 0) unless set; the size is the frame's.
    [[nodiscard]] Rect bounds() const { return m_bounds; }
    virtual void setBounds(Rect bounds);
    [[nodiscard]] Point center() const { return m_center; }
    void setCenter(Point center);
    // Pixels per point of the view's drawing. Changing it makes the view lay out again.
    [[nodiscard]] float contentScaleFactor() const { return m_contentScale; }
    virtual void setContentScaleFactor(float scale);

    [[nodiscard]] Point convertPointToView(Point p, const View* view) const;   // nullptr: the window
    [[nodiscard]] Point convertPointFromView(Point p, const View* view) const; // nullptr: the window
    [[nodiscard]] Rect convertRectToView(Rect r, const View* view) const;

    // --- hierarchy ---
    [[nodiscard]] View* superview() const { return m_superview; }
    [[nodiscard]] const std::vector<Ref<View>>& subviews() const { return m_subviews; }
    [[nodiscard]] Window* window() const;
    // Adds view on top of the others (moving it from its old superview when it has one). A view
    // cannot be added to itself or to one of its own subviews: such calls are ignored.
    void addSubview(View* view);
    void insertSubview(View* view, std::size_t index);
    void insertSubviewAbove(View* view, View* sibling);
    void insertSubviewBelow(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void removeFromSuperview();
    [[nodiscard]] bool isDescendantOfView(const View* view) const;
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] View* viewWithTag(int tag);

    // --- appearance ---
    [[nodiscard]] bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    [[nodiscard]] float alpha() const { return m_alpha; }
    void setAlpha(float alpha);
    [[nodiscard]] bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // A GL drawable shown in this view's frame: what is presented into it reaches the window's
    // picture. The view keeps the layer.
    [[nodiscard]] GLLayer* glLayer() const { return m_glLayer.get(); }
    void setGLLayer(Ref<GLLayer> layer);

    // --- layout ---
    // Called when the size or scale changed (at the next layout pass, or at layoutIfNeeded).
    virtual void layoutSubviews() {}
    void setNeedsLayout() { m_needsLayout = true; }
    [[nodiscard]] bool needsLayout() const { return m_needsLayout; }
    // Lays out this view (when it needs it) and then its subviews, depth first.
    void layoutIfNeeded();

    // --- touches ---
    [[nodiscard]] bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }
    // With it off, only the first finger down on the view is delivered to it.
    [[nodiscard]] bool isMultipleTouchEnabled() const { return m_multipleTouch; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouch = enabled; }
    // The deepest visible, interaction-enabled view under p (in this view's coordinates), topmost
    // subview first; nullptr when p is outside. Hidden views, views with alpha below 0.01 and
    // views with interaction off take no touches, nor do their subviews.
    virtual View* hitTest(Point p, Event* event);
    [[nodiscard]] virtual bool pointInside(Point p, Event* event) const;
    // By default each passes the touches on to the superview.
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);

protected:
    // Hooks of the hierarchy.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

private:
    void detachFromSuperview();
    void insertAt(View* view, std::size_t index);
    void notifyWindowChange(Window* oldWindow, Window* newWindow);
    void sizeOrScaleChanged();

    View* m_superview = nullptr;
    std::vector<Ref<View>> m_subviews;
    Rect m_bounds{};
    Point m_center{};
    float m_contentScale = 1;
    float m_alpha = 1;
    bool m_hidden = false;
    bool m_opaque = true;
    bool m_userInteraction = true;
    bool m_multipleTouch = false;
    bool m_needsLayout = true;
    int m_tag = 0;
    Ref<GLLayer> m_glLayer;
};

} // namespace platform
