#include "platform/ui/View.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform
{

View::View() = default;

View::~View()
{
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
    return {{m_center.x - m_bounds.size.width / 2, m_center.y - m_bounds.size.height / 2}, m_bounds.size};
}

void View::setFrame(Rect frame)
{
    bool resized = !(frame.size == m_bounds.size);
    m_center = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    m_bounds.size = frame.size;
    if (resized)
        sizeOrScaleChanged();
}

void View::setBounds(Rect bounds)
{
    bool resized = !(bounds.size == m_bounds.size);
    m_bounds = bounds;
    if (resized)
        sizeOrScaleChanged();
}

void View::setCenter(Point center)
{
    m_center = center;
}

void View::setContentScaleFactor(float scale)
{
    if (!(scale > 0) || scale == m_contentScale)
        return;
    m_contentScale = scale;
    sizeOrScaleChanged();
}

void View::sizeOrScaleChanged()
{
    setNeedsLayout();
}

void View::setAlpha(float alpha)
{
    if (std::isnan(alpha))
        return;
    m_alpha = std::clamp(alpha, 0.f, 1.f);
}

// ---- coordinates ----

namespace
{
// The offset that takes a point of v's own space to its superview's space.
Point toSuperview(const View* v, Point p)
{
    Rect f = v->frame();
    Rect b = v->bounds();
    return {p.x - b.origin.x + f.origin.x, p.y - b.origin.y + f.origin.y};
}

Point toWindowSpace(const View* v, Point p)
{
    for (; v && v->superview(); v = v->superview())
        p = toSuperview(v, p);
    return p;
}

Point fromWindowSpace(const View* v, Point p)
{
    std::vector<const View*> chain;
    for (; v && v->superview(); v = v->superview())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        Rect f = (*it)->frame();
        Rect b = (*it)->bounds();
        p = {p.x - f.origin.x + b.origin.x, p.y - f.origin.y + b.origin.y};
    }
    return p;
}
} // namespace

// Window coordinates are the root's own coordinates.
Point View::convertPointToView(Point p, const View* view) const
{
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
    return {convertPointToView(r.origin, view), r.size};
}

// ---- hierarchy ----

Window* View::window() const
{
    const View* v = this;
    while (v->m_superview)
        v = v->m_superview;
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
    if (m_tag == tag)
        return this;
    for (auto& v : m_subviews)
        if (View* found = v->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow)
{
    if (oldWindow == newWindow)
        return;
    didMoveToWindow();
    for (auto& v : m_subviews)
        v->notifyWindowChange(oldWindow, newWindow);
}

void View::detachFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    parent->willRemoveSubview(this);
    auto& siblings = parent->m_subviews;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    m_superview = nullptr;
}

void View::insertAt(View* view, std::size_t index)
{
    if (!view || view == this || isDescendantOfView(view))
        return;
    Ref<View> keep(view);
    Window* oldWindow = view->window();
    bool sameParent = view->m_superview == this;
    if (sameParent)
    {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        std::size_t from = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        if (index > from)
            --index;
    }
    else
        view->detachFromSuperview();
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), keep);
    view->m_superview = this;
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
        insertAt(view, index >= from ? index + 1 : index);
        return;
    }
    insertAt(view, index);
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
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
    Ref<View> keep = retainIfOwned(this);
    Window* oldWindow = window();
    detachFromSuperview();
    didMoveToSuperview();
    notifyWindowChange(oldWindow, nullptr);
}

// ---- GL layer ----

void View::setGLLayer(Ref<GLLayer> layer)
{
    if (m_glLayer)
        m_glLayer->setPresenter(nullptr);
    m_glLayer = std::move(layer);
    if (m_glLayer)
        m_glLayer->setPresenter(
            [this](GLLayer&, const RGBAFrame&)
            {
                if (Window* w = window())
                    w->glLayerDidPresent();
            });
}

// ---- layout ----

void View::layoutIfNeeded()
{
    if (m_needsLayout)
    {
        m_needsLayout = false;
        layoutSubviews();
    }
    // Copy: layout may change the tree.
    std::vector<Ref<View>> children = m_subviews;
    for (auto& v : children)
        v->layoutIfNeeded();
}

// ---- touches ----

bool View::pointInside(Point p, Event*) const
{
    Rect b = m_bounds;
    return p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
           p.y < b.origin.y + b.size.height;
}

View* View::hitTest(Point p, Event* event)
{
    if (m_hidden || !m_userInteraction || m_alpha < 0.01f || !pointInside(p, event))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
    {
        View* child = it->get();
        Rect f = child->frame();
        Rect b = child->bounds();
        Point inChild{p.x - f.origin.x + b.origin.x, p.y - f.origin.y + b.origin.y};
        if (View* hit = child->hitTest(inChild, event))
            return hit;
    }
    return this;
}

void View::touchesBegan(const TouchSet& touches, Event* event)
{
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
