/*
 * Keeps a tree of rectangles and passes size changes, redraw requests, layout and touches through
 * it. Position is stored as bounds, centre and transform, from which the frame is worked out on
 * demand. The geometry setters record the change for animation, store the value, then ask the
 * window to compose; a new size also resizes the subviews and marks layout and drawing as due.
 * Parents own their subviews through Ref, while a subview has only a plain pointer back, so both
 * sides must change together in insertAt and detachFromSuperview. A hit test walks down the tree,
 * and unhandled touches climb back up.
 */
#include "platform/ui/View.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform
{

namespace detail
{
void recordAnimatedChange(View* view, const char* key);
extern thread_local bool t_baseDrawRectCalled;
} // namespace detail

// Compares the exact, case-sensitive name with each table entry. The None entry gives a present
// value of 0, which callers must tell apart from the empty result for an unknown name.
std::optional<AccessibilityTraits> accessibilityTraitNamed(std::string_view name)
{
    static const std::pair<std::string_view, AccessibilityTraits> names[] = {
        {"UIAccessibilityTraitNone", AccessibilityTraitNone},
        {"UIAccessibilityTraitButton", AccessibilityTraitButton},
        {"UIAccessibilityTraitLink", AccessibilityTraitLink},
        {"UIAccessibilityTraitImage", AccessibilityTraitImage},
        {"UIAccessibilityTraitSelected", AccessibilityTraitSelected},
        {"UIAccessibilityTraitPlaysSound", AccessibilityTraitPlaysSound},
        {"UIAccessibilityTraitKeyboardKey", AccessibilityTraitKeyboardKey},
        {"UIAccessibilityTraitStaticText", AccessibilityTraitStaticText},
        {"UIAccessibilityTraitSummaryElement", AccessibilityTraitSummaryElement},
        {"UIAccessibilityTraitNotEnabled", AccessibilityTraitNotEnabled},
        {"UIAccessibilityTraitUpdatesFrequently", AccessibilityTraitUpdatesFrequently},
    };
    for (const auto& [n, v] : names)
        if (n == name)
            return v;
    return std::nullopt;
}

View::View() : m_layer(make<Layer>(this)) {}

// Subviews and the GL layer may outlive this view when others hold references, so their pointers
// back to it are cleared here.
View::~View()
{
    m_layer->detach();
    for (auto& v : m_subviews)
        v->m_superview = nullptr;
    if (m_glLayer)
        m_glLayer->setPresenter(nullptr);
}

Ref<View> View::viewWithFrame(Rect frame)
{
    auto v = make<View>();
    if (!v->initWithFrame(frame))
        return {};
    return v;
}

bool View::initWithFrame(Rect frame)
{
    setFrame(frame);
    return true;
}

Rect View::frame() const
{
    // With bounds of 100 by 50 and a centre of (60, 35) the origin is (10, 10).
    Rect plain{{m_center.x - m_bounds.size.width / 2, m_center.y - m_bounds.size.height / 2}, m_bounds.size};
    if (m_transform.isIdentity())
        return plain;
    // The box around the transformed bounds, about the centre.
    Rect around{{-m_bounds.size.width / 2, -m_bounds.size.height / 2}, m_bounds.size};
    // The same view after a quarter turn gives a box from (-25, -50), 50 by 100, which the centre
    // then moves to (35, -15).
    Rect r = m_transform.apply(around);
    return {{r.origin.x + m_center.x, r.origin.y + m_center.y}, r.size};
}

void View::setFrame(Rect frame)
{
    frame = rectStandardize(frame);
    Size oldSize = m_bounds.size;
    Size size = frame.size;
    // For a 200 by 100 frame, a scale by 2 gives bounds of 100 by 50, a quarter turn gives 100 by
    // 200, and a turn by 45 degrees leaves the bounds' size alone and only moves the centre.
    if (!m_transform.isIdentity())
    {
        // Under a transform the frame's box is the transformed bounds: keep the bounds' shape
        // when only a rotation by quarter turns is involved (sides swapped), else move only.
        if (std::fabs(m_transform.a) < 1e-6f && std::fabs(m_transform.d) < 1e-6f)
            size = {frame.size.height, frame.size.width};
        else if (!(std::fabs(m_transform.b) < 1e-6f && std::fabs(m_transform.c) < 1e-6f))
            size = m_bounds.size;
        else
            size = {frame.size.width / std::fabs(m_transform.a),
                    frame.size.height / std::fabs(m_transform.d)};
    }
    Point center{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    // The recorder gets just the view and a key, so it must run before the assignments below,
    // while the old value can still be read.
    if (!(center == m_center))
        recordChange("position");
    if (!(size == m_bounds.size))
        recordChange("bounds");
    m_center = center;
    m_bounds.size = size;
    appearanceChanged();
    if (!(oldSize == size))
    {
        // Runs after the new size is stored, because autoresizeSubviews takes the new size from
        // m_bounds and only the old one as an argument.
        autoresizeSubviews(oldSize);
        sizeOrScaleChanged();
    }
}

// The centre stays put, so a new size grows or shrinks the frame about its middle. A new origin
// alone shifts where subviews appear without resizing them or asking for layout.
void View::setBounds(Rect bounds)
{
    Size oldSize = m_bounds.size;
    if (!(bounds == m_bounds))
        recordChange("bounds");
    m_bounds = bounds;
    appearanceChanged();
    if (!(oldSize == bounds.size))
    {
        autoresizeSubviews(oldSize);
        sizeOrScaleChanged();
    }
}

void View::setCenter(Point center)
{
    if (!(center == m_center))
        recordChange("position");
    m_center = center;
    appearanceChanged();
}

void View::setTransform(const AffineTransform& t)
{
    if (!(t == m_transform))
        recordChange("transform");
    m_transform = t;
    appearanceChanged();
}

void View::recordChange(const char* key)
{
    detail::recordAnimatedChange(this, key);
}

// A view outside any window has nothing to compose, so the change simply waits in its fields.
void View::appearanceChanged()
{
    if (Window* w = window())
        w->setNeedsCompose();
}

namespace
{
// Shares delta among the flexible parts of one axis (lengths a, b, c with flags), in proportion to
// their lengths, or equally when those lengths are all zero.
void share(float delta, float& a, bool fa, float& b, bool fb, float& c, bool fc)
{
    int n = int(fa) + int(fb) + int(fc);
    if (n == 0 || delta == 0)
        return;
    // Negative lengths count as zero, so an overhanging margin takes no share unless all flexible
    // lengths are zero. With delta 20, a flexible margin of 10 and a flexible width of 30, the
    // margin gains 5 and the width 15.
    float sum = (fa ? std::max(a, 0.f) : 0) + (fb ? std::max(b, 0.f) : 0) + (fc ? std::max(c, 0.f) : 0);
    auto part = [&](float len) { return sum > 0 ? delta * std::max(len, 0.f) / sum : delta / float(n); };
    float da = fa ? part(a) : 0, db = fb ? part(b) : 0, dc = fc ? part(c) : 0;
    a += da;
    b += db;
    c += dc;
}
} // namespace

void View::autoresizeSubviews(Size oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    Size newSize = m_bounds.size;
    // The copy holds references, so the loop survives a setFrame override that changes the
    // subviews.
    std::vector<Ref<View>> children = m_subviews;
    for (auto& child : children)
    {
        unsigned mask = child->m_autoresizingMask;
        if (mask == AutoresizingNone)
            continue;
        Rect f = child->frame();
        // The right margin is measured against the old width. In a parent growing from 100 to 150,
        // a child at 10 with width 30 has a right margin of 60; if only its left margin is
        // flexible, it moves to 60 and the right margin stays 60.
        float left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
        share(newSize.width - oldSize.width, left, mask & AutoresizingFlexibleLeftMargin, width,
              mask & AutoresizingFlexibleWidth, right, mask & AutoresizingFlexibleRightMargin);
        float top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.origin.y - f.size.height;
        share(newSize.height - oldSize.height, top, mask & AutoresizingFlexibleTopMargin, height,
              mask & AutoresizingFlexibleHeight, bottom, mask & AutoresizingFlexibleBottomMargin);
        // Shrinking can push a side below zero, hence the clamp. A changed size makes the child
        // resize its own subviews in turn.
        child->setFrame({left, top, std::max(width, 0.f), std::max(height, 0.f)});
    }
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    appearanceChanged();
}

void View::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    appearanceChanged();
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

void View::drawRect(Rect)
{
    // Tells the caller that the base version ran, which is how a view without its own drawing is
    // recognised. An override that calls the base sets it too.
    detail::t_baseDrawRectCalled = true;
}

void View::setNeedsDisplay()
{
    m_layer->setNeedsDisplay();
    appearanceChanged();
}

void View::setNeedsDisplayInRect(Rect)
{
    // The whole bitmap is redrawn: damage rectangles are not kept.
    setNeedsDisplay();
}

Size View::sizeThatFits(Size) const
{
    return m_bounds.size;
}

void View::sizeToFit()
{
    Rect f = frame();
    Size s = sizeThatFits(m_bounds.size);
    setFrame({f.origin, s});
}

bool View::becomeFirstResponder()
{
    Window* w = window();
    if (!w || !canBecomeFirstResponder())
        return false;
    if (w->firstResponder() == this)
        return true;
    // The old responder may refuse to resign, in which case it keeps its place and this call
    // fails. The keyboard hold is released before that check, so both outcomes end it.
    if (View* old = w->firstResponder())
    {
        // The keyboard stays up while first responder moves from one view to another.
        w->holdKeyboard(true);
        const bool resigned = old->resignFirstResponder();
        w->holdKeyboard(false);
        if (!resigned)
            return false;
    }
    w->setFirstResponder(this);
    return true;
}

// Succeeds even when this view is not first responder, or is in no window; then nothing changes.
bool View::resignFirstResponder()
{
    Window* w = window();
    if (w && w->firstResponder() == this)
        w->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const
{
    Window* w = window();
    return w && w->firstResponder() == this;
}

void View::setContentScaleFactor(float scale)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales.
    if (!(scale > 0) || scale == m_contentScale)
        return;
    m_contentScale = scale;
    sizeOrScaleChanged();
}

void View::sizeOrScaleChanged()
{
    setNeedsLayout();
    setNeedsDisplay();
}

void View::setAlpha(float alpha)
{
    // NaN would pass through std::clamp unchanged, so it is stopped first; other values are
    // limited, 1.5 becoming 1.
    if (std::isnan(alpha))
        return;
    alpha = std::clamp(alpha, 0.f, 1.f);
    if (alpha != m_alpha)
        recordChange("opacity");
    m_alpha = alpha;
    appearanceChanged();
}

// ---- coordinates ----

namespace
{
Point toSuperview(const View* v, Point p)
{
    return v->transformToSuperview().apply(p);
}

Point toWindowSpace(const View* v, Point p)
{
    // Stops at the root without applying the root's own transform, since its coordinates are the
    // window's. A null view returns the point as it came.
    for (; v && v->superview(); v = v->superview())
        p = toSuperview(v, p);
    return p;
}

Point fromWindowSpace(const View* v, Point p)
{
    std::vector<const View*> chain;
    for (; v && v->superview(); v = v->superview())
        chain.push_back(v);
    // The chain was gathered from the view upwards, but the inverses must be applied from the
    // outermost view inwards. With a view at (10, 10) holding one at (5, 5), window point (20, 20)
    // becomes (10, 10) and then (5, 5).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->transformToSuperview().invert().apply(p);
    return p;
}
} // namespace

AffineTransform View::transformToSuperview() const
{
    Rect b = m_bounds;
    // Moves the middle of the bounds to zero, applies the transform there, then moves to the
    // centre. With bounds 50 by 50 from (0, 100) and centre (25, 25), the point (0, 100) goes to
    // (-25, -25) and then to (0, 0).
    return AffineTransform::makeTranslation(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2)
        .concat(m_transform)
        .concat(AffineTransform::makeTranslation(m_center.x, m_center.y));
}

Rect View::convertRectFromView(Rect r, const View* view) const
{
    Point a = convertPointFromView(r.origin, view);
    Point b = convertPointFromView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
    // A half turn or a mirror swaps the mapped corners and makes the sides negative, so the
    // rectangle is standardized.
    return rectStandardize({a, {b.x - a.x, b.y - a.y}});
}

// Window coordinates are the root's own coordinates.
Point View::convertPointToView(Point p, const View* view) const
{
    // Going through root coordinates lets any two views be converted, related or not, but the
    // result has meaning only when they share a root.
    Point w = toWindowSpace(this, p);
    return view ? fromWindowSpace(view, w) : w;
}

Point View::convertPointFromView(Point p, const View* view) const
{
    Point w = view ? toWindowSpace(view, p) : p;
    return fromWindowSpace(this, w);
}

Rect View::convertRectToView(Rect r, const View* view) const
{
    Point a = convertPointToView(r.origin, view);
    Point b = convertPointToView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
    return rectStandardize({a, {b.x - a.x, b.y - a.y}});
}

// ---- hierarchy ----

Window* View::window() const
{
    const View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    // The topmost view need not be a Window; for a detached tree the cast yields nullptr.
    return const_cast<Window*>(dynamic_cast<const Window*>(v));
}

bool View::isDescendantOfView(const View* view) const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

View* View::viewWithTag(int tag)
{
    // The view itself is tested before its subviews, depth first. Tags default to 0, so searching
    // for 0 usually stops at the first untagged view.
    if (m_tag == tag)
        return this;
    for (auto& v : m_subviews)
        if (View* found = v->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow)
{
    // Moves inside one window end here for the whole subtree, so didMoveToWindow is not called for
    // them.
    if (oldWindow == newWindow)
        return;
    // Clears the window's pointer directly, without resignFirstResponder, so the leaving view has
    // no chance to refuse.
    if (oldWindow && oldWindow->firstResponder() == this)
        oldWindow->setFirstResponder(nullptr);
    if (oldWindow)
        oldWindow->setNeedsCompose();
    if (newWindow)
        newWindow->setNeedsCompose();
    didMoveToWindow();
    for (auto& v : m_subviews)
        v->notifyWindowChange(oldWindow, newWindow);
}

void View::detachFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // The hook runs while the view is still in the list and still has its superview. The didMove
    // hooks are left to the callers.
    parent->willRemoveSubview(this);
    auto& siblings = parent->m_subviews;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // This may drop the parent's last reference, so callers must hold one of their own across the
    // call, as m_superview is written afterwards.
    if (it != siblings.end())
        siblings.erase(it);
    m_superview = nullptr;
    parent->appearanceChanged();
}

void View::insertAt(View* view, std::size_t index)
{
    // Refuses a view that contains this one, since that would close a loop and the walks up the
    // tree would never end.
    if (!view || view == this || isDescendantOfView(view))
        return;
    Ref<View> keep(view);
    // Read before detaching, because afterwards the walk upwards no longer reaches the old window.
    Window* oldWindow = view->window();
    bool sameParent = view->m_superview == this;
    if (sameParent)
    {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        std::size_t from = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // Indexes are given as if view were still in place; taking it out shifts later places down
        // by one. Moving A to 3 in A, B, C inserts at 2 and gives B, C, A.
        if (index > from)
            --index;
    }
    else
        view->detachFromSuperview();
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), keep);
    view->m_superview = this;
    appearanceChanged();
    // A mere change of order among the same subviews runs no hooks and asks for no layout.
    if (!sameParent)
    {
        view->setNeedsLayout();
        view->didMoveToSuperview();
        view->notifyWindowChange(oldWindow, view->window());
        didAddSubview(view);
    }
}

void View::addSubview(View* view)
{
    insertAt(view, m_subviews.size() + (view && view->m_superview == this ? 1 : 0));
}

void View::insertSubview(View* view, std::size_t index)
{
    if (view && view->m_superview == this)
    {
        // The index names the place among the other subviews.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        std::size_t from = std::size_t(it - m_subviews.begin());
        // Adds one to make up for the step back insertAt takes. In A, B, C, moving A to 1 passes
        // 2, which becomes 1 again and gives B, A, C.
        insertAt(view, index >= from ? index + 1 : index);
        return;
    }
    insertAt(view, index);
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view on top here, and at the back in insertSubviewBelow.
    if (it == m_subviews.end())
    {
        addSubview(view);
        return;
    }
    insertAt(view, std::size_t(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(View* view, View* sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end())
    {
        insertAt(view, 0);
        return;
    }
    insertAt(view, std::size_t(it - m_subviews.begin()));
}

void View::bringSubviewToFront(View* view)
{
    if (view && view->m_superview == this)
        insertAt(view, m_subviews.size());
}

void View::sendSubviewToBack(View* view)
{
    if (view && view->m_superview == this)
        insertAt(view, 0);
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    // The superview may hold the last reference, so the view is kept alive until the hooks below
    // have run.
    Ref<View> keep = retainIfOwned(this);
    Window* oldWindow = window();
    detachFromSuperview();
    didMoveToSuperview();
    notifyWindowChange(oldWindow, nullptr);
}

// ---- GL layer ----

void View::setGLLayer(Ref<GLLayer> layer)
{
    // The old layer may live on elsewhere, and its callback holds a plain pointer to this view, so
    // it is cut off before the swap.
    if (m_glLayer)
        m_glLayer->setPresenter(nullptr);
    m_glLayer = std::move(layer);
    if (m_glLayer)
        m_glLayer->setPresenter(
            [this](GLLayer&)
            {
                // The window is looked up at each present, so the callback stays right when the
                // view moves between windows.
                if (Window* w = window())
                    w->glLayerDidPresent();
            });
}

// ---- layout ----

void View::layoutIfNeeded()
{
    if (m_needsLayout)
    {
        // Cleared before the call, so a setNeedsLayout made inside layoutSubviews is kept for a
        // later pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Copy: layout may change the tree. The copies are kept per depth, indexed each time (a
    // deeper level may grow the list of lists), so that a steady layout pass allocates nothing.
    static thread_local std::vector<std::vector<Ref<View>>> childLists;
    static thread_local std::size_t depth = 0;
    // Read after layoutSubviews, so a nested layoutIfNeeded made there has already finished with
    // this slot and restored the depth.
    const std::size_t mine = depth;
    if (childLists.size() <= mine)
        childLists.resize(mine + 1);
    childLists[mine].assign(m_subviews.begin(), m_subviews.end());
    // Subviews use the next slot, so they cannot overwrite the list being walked here.
    depth = mine + 1;
    for (std::size_t i = 0; i < childLists[mine].size(); ++i)
        childLists[mine][i]->layoutIfNeeded();
    depth = mine;
    // Drops the references but keeps the storage for the next pass.
    childLists[mine].clear();
}

// ---- touches ----

bool View::pointInside(Point p, Event*) const
{
    Rect b = m_bounds;
    // The right and bottom edges are outside, so a point on the border of two adjoining views
    // belongs to one: with bounds from 0 to 100, x = 100 misses.
    return p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
           p.y < b.origin.y + b.size.height;
}

View* View::hitTest(Point p, Event* event)
{
    // This view's own bounds are checked first, so a part of a subview that sticks out of them
    // takes no touches, even if it is drawn.
    if (m_hidden || !m_userInteraction || m_alpha < 0.01f || !pointInside(p, event))
        return nullptr;
    // Later subviews lie in front, so the walk goes backwards and the first hit wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
    {
        View* child = it->get();
        Point inChild = child->transformToSuperview().invert().apply(p);
        if (View* hit = child->hitTest(inChild, event))
            return hit;
    }
    return this;
}

void View::touchesBegan(const TouchSet& touches, Event* event)
{
    // The set is passed up unchanged, and each touch still names the view first hit. An override
    // that does not call the base stops the climb.
    if (m_superview)
        m_superview->touchesBegan(touches, event);
}

void View::touchesMoved(const TouchSet& touches, Event* event)
{
    if (m_superview)
        m_superview->touchesMoved(touches, event);
}

void View::touchesEnded(const TouchSet& touches, Event* event)
{
    if (m_superview)
        m_superview->touchesEnded(touches, event);
}

void View::touchesCancelled(const TouchSet& touches, Event* event)
{
    if (m_superview)
        m_superview->touchesCancelled(touches, event);
}

} // namespace platform
