/*
 * Keeps a list of actions with event masks and drives it from a small touch state machine.
 * touchesBegan starts tracking, touchesMoved compares the new position with the last inside flag,
 * and touchesEnded or touchesCancelled stops it; without tracking, those three do nothing. Flags
 * and highlight are settled before sendActionsForControlEvents runs, so an action that queries its
 * sender reads the new state.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform
{
namespace
{
// One margin shared by all controls, so setTrackingSlop affects touches already being tracked too.
float g_slop = 70;
}

Ref<Control> Control::controlWithFrame(Rect frame)
{
    auto c = make<Control>();
    if (!c->initWithFrame(frame))
        return {};
    return c;
}

float Control::trackingSlop()
{
    return g_slop;
}

void Control::setTrackingSlop(float points)
{
    if (points >= 0)
        g_slop = points;
}

void Control::addTarget(const void* target, Action action, unsigned events)
{
    if (!action || events == 0)
        return;
    m_actions.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events)
{
    // Clears bits rather than dropping entries at once: an action added for TouchDown and
    // TouchUpInside (0x41) and removed for TouchUpInside (0x40) stays registered with 0x01.
    // Entries left with no bits are erased below.
    for (auto& e : m_actions)
        if (!target || e.target == target)
            e.events &= ~events;
    m_actions.erase(
        std::remove_if(m_actions.begin(), m_actions.end(), [](const Entry& e) { return e.events == 0; }),
        m_actions.end());
}

unsigned Control::allControlEvents() const
{
    unsigned all = 0;
    for (const auto& e : m_actions)
        all |= e.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events, Event* event)
{
    // Holds the control alive until the loop ends, since an action may drop the last outside
    // reference to it.
    Ref<View> keep(this);
    // A copy: an action may add or remove actions.
    std::vector<Entry> actions = m_actions;
    for (const auto& e : actions)
        if (e.events & events)
            e.action(*this, event);
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

View* Control::hitTest(Point p, Event* event)
{
    View* hit = View::hitTest(p, event);
    // Only a hit on the control itself is refused; a hit on one of its subviews is still returned.
    if (hit == this && !m_enabled)
        return nullptr;
    return hit;
}

bool Control::isInsideWithSlop(Point p) const
{
    Rect b = bounds();
    // The lower edges count as inside and the upper ones don't. With a slop of 70 and bounds from
    // 0 to 100 wide, x is inside from -70 up to but not including 170.
    return p.x >= b.origin.x - g_slop && p.y >= b.origin.y - g_slop &&
           p.x < b.origin.x + b.size.width + g_slop && p.y < b.origin.y + b.size.height + g_slop;
}

void Control::touchesBegan(const TouchSet& touches, Event* event)
{
    if (!m_enabled || touches.empty())
        return;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touches.front()->tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void Control::touchesMoved(const TouchSet& touches, Event* event)
{
    if (!m_tracking || touches.empty())
        return;
    bool inside = isInsideWithSlop(convertPointFromView(touches.front()->locationInWindow(), nullptr));
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds enter or exit to the drag bit in one mask, so an action registered
    // for both is called once per move.
    if (inside != m_touchInside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events, event);
}

void Control::touchesEnded(const TouchSet& touches, Event* event)
{
    if (!m_tracking || touches.empty())
        return;
    m_tracking = false;
    bool inside = isInsideWithSlop(convertPointFromView(touches.front()->locationInWindow(), nullptr));
    m_touchInside = false;
    setHighlighted(false);
    // Checked again because the control may have been disabled since the touch began; tracking and
    // highlight are reset either way.
    if (m_enabled)
        sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
}

void Control::touchesCancelled(const TouchSet& touches, Event* event)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel, event);
}

} // namespace platform
