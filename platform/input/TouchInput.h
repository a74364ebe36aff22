#pragma once
// Turns finger reports (finger id, phase, location in window points) into Touch objects and touch
// events, and sends them to a window. The SDL event pump and the tests both feed it.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Touch.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class TouchInput
{
public:
    struct Report
    {
        std::int64_t finger = 0;
        TouchPhase phase = TouchPhase::Began; // Began, Moved, Ended or Cancelled
        Point location;                       // window points
    };

    // Taps closer together than this (seconds, and points apart) count up tapCount.
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr float kMultiTapDistance = 10;

    // Feeds the key window (Window::keyWindow()) at each event when window is nullptr.
    explicit TouchInput(Window* window = nullptr);
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    // One event with every report (several fingers may change at once); fingers already down and
    // not reported are stationary in it. A report that does not fit (a finger beginning twice,
    // moving or ending without having begun) is dropped. Returns false when nothing was sent.
    bool send(const std::vector<Report>& reports, std::optional<double> timestamp = std::nullopt);
    bool begin(std::int64_t finger, Point location) { return send({{finger, TouchPhase::Began, location}}); }
    bool move(std::int64_t finger, Point location) { return send({{finger, TouchPhase::Moved, location}}); }
    bool end(std::int64_t finger, Point location) { return send({{finger, TouchPhase::Ended, location}}); }
    bool cancel(std::int64_t finger);
    // Cancels every finger that is down (the window went away, the application lost focus).
    void cancelAll();

    // The live touch of a finger, or nullptr.
    [[nodiscard]] Touch* touchForFinger(std::int64_t finger) const;
    [[nodiscard]] std::size_t activeTouchCount() const { return m_active.size(); }

private:
    Window* target() const;

    Window* m_window;
    std::map<std::int64_t, Ref<Touch>> m_active;
    std::vector<std::int64_t> m_order; // fingers in the order they went down
    struct LastTap
    {
        double time = -1e9;
        Point location;
        unsigned count = 0;
    } m_lastTap;
};

// A touch script for the command line and tests: "x,y" taps at (x, y) points; "x,y,frame" taps on
// that frame; "x1,y1>x2,y2[,frame]" drags from one point to the other. Returns nothing when the
// text is not one of these forms (numbers must be finite).
struct ScriptedTouch
{
    Point from;
    Point to;
    bool drag = false;
    int frame = 0;
};
[[nodiscard]] std::optional<ScriptedTouch> parseScriptedTouch(std::string_view text);

} // namespace platform
