#pragma once
// The view tree: a rectangle in its superview's coordinates (frame), its own coordinate space
// (bounds), subviews in back-to-front order, visibility, touch handling and layout. A Window is the
// root. The engine's GL view is one view of the tree; the kit's views are others, above it.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/gl/GLLayer.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Touch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class Window;
class Layer;
class GraphicsContext;

// How a view's picture fills its bounds when their size differs from what was drawn.
enum class ContentMode
{
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Which of a view's margins and sides follow a size change of its superview.
enum AutoresizingMask : unsigned
{
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

// Accessibility traits: bits, also found by their platform names.
using AccessibilityTraits = std::uint64_t;
inline constexpr AccessibilityTraits AccessibilityTraitNone = 0;
inline constexpr AccessibilityTraits AccessibilityTraitButton = 1;
inline constexpr AccessibilityTraits AccessibilityTraitLink = 2;
inline constexpr AccessibilityTraits AccessibilityTraitImage = 4;
inline constexpr AccessibilityTraits AccessibilityTraitSelected = 8;
inline constexpr AccessibilityTraits AccessibilityTraitPlaysSound = 16;
inline constexpr AccessibilityTraits AccessibilityTraitKeyboardKey = 32;
inline constexpr AccessibilityTraits AccessibilityTraitStaticText = 64;
inline constexpr AccessibilityTraits AccessibilityTraitSummaryElement = 128;
inline constexpr AccessibilityTraits AccessibilityTraitNotEnabled = 256;
inline constexpr AccessibilityTraits AccessibilityTraitUpdatesFrequently = 512;
// "UIAccessibilityTraitButton" and the like; nothing for an unknown name.
[[nodiscard]] std::optional<AccessibilityTraits> accessibilityTraitNamed(std::string_view name);

// The curves of view-animation blocks.
enum class AnimationCurve
{
    EaseInOut = 0,
    EaseIn = 1,
    EaseOut = 2,
    Linear = 3,
};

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
    virtual void setCenter(Point center);
    // Pixels per point of the view's drawing. Changing it makes the view lay out again.
    [[nodiscard]] float contentScaleFactor() const { return m_contentScale; }
    virtual void setContentScaleFactor(float scale);

    // The transform about the centre (rotations, scales, translations). The frame then reads the
    // box around the transformed bounds.
    [[nodiscard]] AffineTransform transform() const { return m_transform; }
    void setTransform(const AffineTransform& t);

    [[nodiscard]] Point convertPointToView(Point p, const View* view) const;   // nullptr: the window
    [[nodiscard]] Point convertPointFromView(Point p, const View* view) const; // nullptr: the window
    [[nodiscard]] Rect convertRectToView(Rect r, const View* view) const;
    [[nodiscard]] Rect convertRectFromView(Rect r, const View* view) const;
    // Maps this view's own coordinates to its superview's (centre, transform and bounds origin).
    [[nodiscard]] AffineTransform transformToSuperview() const;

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
    virtual void setHidden(bool hidden);
    [[nodiscard]] float alpha() const { return m_alpha; }
    void setAlpha(float alpha);
    [[nodiscard]] bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // Filled under the view's drawing; empty (the default) or clear draws nothing. A pattern colour
    // tiles its image from the view's origin.
    [[nodiscard]] const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(Ref<Color> color);
    [[nodiscard]] bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    [[nodiscard]] ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // --- drawing ---
    // The view's layer: its animations, its backing bitmap and its presentation values.
    [[nodiscard]] Layer* layer() const { return m_layer.get(); }
    // Draws the view's content into the current context (user space y-down in points, the
    // backing bitmap's). The default draws nothing, and a view that does not override it keeps no
    // bitmap beyond its background colour.
    virtual void drawRect(Rect rect);
    // Asks for drawRect at the next compose.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(Rect rect);

    // --- sizing ---
    // The size the view would like within size; the default is the current size.
    [[nodiscard]] virtual Size sizeThatFits(Size size) const;
    // Resizes to sizeThatFits(current size), keeping the origin.
    void sizeToFit();
    [[nodiscard]] unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    [[nodiscard]] bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // --- view-animation blocks (class methods) ---
    // Between begin and commit, changes of centre, frame, bounds, alpha and transform are recorded;
    // at commit the model values are the new ones and the picture moves from the old to the new
    // over the duration. The did-stop callback gets (name, finished, context) once per block.
    using AnimationDidStop =
        std::function<void(const std::string& animationID, bool finished, void* context)>;
    static void beginAnimations(const std::string& animationID, void* context = nullptr);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    // The delegate is retained until the block's did-stop has run.
    static void setAnimationDelegate(Ref<Object> delegate);
    static void setAnimationDidStopSelector(AnimationDidStop didStop);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void commitAnimations();
    [[nodiscard]] static bool isInsideAnimationBlock();

    // --- accessibility ---
    [[nodiscard]] bool isAccessibilityElement() const { return m_accessibilityElement; }
    void setIsAccessibilityElement(bool on) { m_accessibilityElement = on; }
    [[nodiscard]] const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    [[nodiscard]] AccessibilityTraits accessibilityTraits() const { return m_accessibilityTraits; }
    void setAccessibilityTraits(AccessibilityTraits traits) { m_accessibilityTraits = traits; }

    // --- first responder (typed text goes to the window's first responder) ---
    [[nodiscard]] virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    [[nodiscard]] bool isFirstResponder() const;
    // Typed text, backspace and return while first responder.
    virtual void insertText(const std::string& text) {}
    virtual void deleteBackward() {}
    virtual void returnKey() {}

    // The class name the UI driver shows ("View", "Button", ...).
    [[nodiscard]] virtual const char* className() const { return "View"; }
    // The text the view shows, for the UI driver ("" when none).
    [[nodiscard]] virtual std::string displayedText() const { return {}; }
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
    void autoresizeSubviews(Size oldSize);
    void recordChange(const char* key);
    void appearanceChanged();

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
    Ref<Layer> m_layer;
    Ref<Color> m_backgroundColor;
    AffineTransform m_transform;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_clipsToBounds = false;
    bool m_accessibilityElement = false;
    std::string m_accessibilityLabel;
    AccessibilityTraits m_accessibilityTraits = AccessibilityTraitNone;
};

} // namespace platform
