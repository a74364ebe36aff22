#pragma once
// Touches and touch events as the view tree delivers them. One Touch object stands for one finger
// for its whole life, from the event in which it began to the one in which it ended or was
// cancelled, so handlers may keep touches in sets and recognise them later by identity.
//
// Touches are made and updated by platform::TouchInput (from SDL mouse and finger events, or
// injected by tests and the command line) and delivered through Window::sendEvent.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform
{

class View;
class Window;

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Cancelled
};

class Touch : public Object
{
public:
    [[nodiscard]] TouchPhase phase() const { return m_phase; }
    // Taps in quick succession at about the same place count up (1 for a single tap).
    [[nodiscard]] unsigned tapCount() const { return m_tapCount; }
    // Clock time (Clock::now()) of the touch's last change.
    [[nodiscard]] double timestamp() const { return m_timestamp; }
    // The view hit when the touch began; it keeps the touch until it ends. May be nullptr when the
    // touch began where no view takes touches.
    [[nodiscard]] View* view() const { return m_view; }
    [[nodiscard]] Window* window() const { return m_window; }

    // The location in the coordinates of view (of the touch's window when view is nullptr).
    [[nodiscard]] Point locationInView(const View* view) const;
    // The location before the last move, in the same coordinates.
    [[nodiscard]] Point previousLocationInView(const View* view) const;

    // In window coordinates (points).
    [[nodiscard]] Point locationInWindow() const { return m_location; }
    [[nodiscard]] Point previousLocationInWindow() const { return m_previousLocation; }
    // The finger (or mouse button) this touch follows.
    [[nodiscard]] std::int64_t finger() const { return m_finger; }

    // --- used by the producers of touches ---
    Touch(std::int64_t finger, Window* window, Point location, double timestamp, unsigned tapCount)
        : m_finger(finger), m_window(window), m_location(location), m_previousLocation(location),
          m_timestamp(timestamp), m_tapCount(tapCount)
    {
    }
    void setView(View* view, Ref<Object> keepAlive)
    {
        m_view = view;
        m_viewHold = std::move(keepAlive);
    }
    void setPhase(TouchPhase phase, double timestamp)
    {
        m_phase = phase;
        m_timestamp = timestamp;
    }
    void moveTo(Point location)
    {
        m_previousLocation = m_location;
        m_location = location;
    }

private:
    std::int64_t m_finger;
    Window* m_window;
    View* m_view = nullptr;
    Ref<Object> m_viewHold; // the touch keeps its view alive until it ends
    Point m_location;
    Point m_previousLocation;
    double m_timestamp;
    unsigned m_tapCount;
    TouchPhase m_phase = TouchPhase::Began;
};

// A set of touches, in the order the fingers were reported; each touch at most once.
using TouchSet = std::vector<Touch*>;

inline bool touchSetContains(const TouchSet& set, const Touch* touch)
{
    return std::find(set.begin(), set.end(), touch) != set.end();
}

// One touch event: every touch that is down (or ended) at this moment, whatever its phase.
class Event : public Object
{
public:
    enum class Type
    {
        Touches
    };

    Event(double timestamp, std::vector<Ref<Touch>> touches)
        : m_timestamp(timestamp), m_touches(std::move(touches))
    {
    }

    [[nodiscard]] Type type() const { return Type::Touches; }
    [[nodiscard]] double timestamp() const { return m_timestamp; }
    [[nodiscard]] TouchSet allTouches() const
    {
        TouchSet all;
        for (const auto& t : m_touches)
            all.push_back(t.get());
        return all;
    }
    [[nodiscard]] TouchSet touchesForView(const View* view) const
    {
        TouchSet set;
        for (const auto& t : m_touches)
            if (t->view() == view)
                set.push_back(t.get());
        return set;
    }
    [[nodiscard]] TouchSet touchesForWindow(const Window* window) const
    {
        TouchSet set;
        for (const auto& t : m_touches)
            if (t->window() == window)
                set.push_back(t.get());
        return set;
    }

private:
    double m_timestamp;
    std::vector<Ref<Touch>> m_touches;
};

} // namespace platform
