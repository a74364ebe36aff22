#pragma once
// A view that turns touches into control events and sends them to its targets: touch-down when a
// finger lands, drag-exit/-enter as it leaves or re-enters the control's bounds grown by a slop
// margin (the highlight follows), and touch-up-inside or touch-up-outside when it lifts. A
// disabled control takes no touches (they go to the views below) and sends nothing.

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform
{

enum ControlEvents : unsigned
{
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventAllTouchEvents = 0x0FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned
{
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

class Control : public View
{
public:
    static Ref<Control> controlWithFrame(Rect frame);

    // An action gets the sender and the event (nullptr when sent by hand). The target is not
    // retained; it only names the action for removeTarget.
    using Action = std::function<void(Control& sender, Event* event)>;
    void addTarget(const void* target, Action action, unsigned events);
    // Removes the target's actions for those events (all targets when target is nullptr).
    void removeTarget(const void* target, unsigned events);
    [[nodiscard]] unsigned allControlEvents() const;
    // Calls the actions registered for any of the events, in the order added.
    void sendActionsForControlEvents(unsigned events, Event* event = nullptr);

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    [[nodiscard]] unsigned state() const;
    [[nodiscard]] bool isTracking() const { return m_tracking; }
    [[nodiscard]] bool isTouchInside() const { return m_touchInside; }

    // Points around the bounds within which a moving finger still counts as inside.
    [[nodiscard]] static float trackingSlop();
    static void setTrackingSlop(float points);

    View* hitTest(Point p, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

    [[nodiscard]] const char* className() const override { return "Control"; }

protected:
    [[nodiscard]] bool isInsideWithSlop(Point p) const;

private:
    struct Entry
    {
        const void* target;
        Action action;
        unsigned events;
    };
    std::vector<Entry> m_actions;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

} // namespace platform
