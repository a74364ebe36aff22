/*
 * Keeps one live touch per finger in a map, beside a list of the same fingers in the order they
 * went down, and folds each batch of reports into a single event. The begin, move, end and cancel
 * calls all funnel into send, the one place where the map, the list and the record of the last tap
 * change. Finished touches leave only after the window has handled the event. The script parser at
 * the end shares no state with the class.
 */
#include "platform/input/TouchInput.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Window.h"

#include <charconv>
#include <cmath>
#include <set>

namespace platform
{

TouchInput::TouchInput(Window* window) : m_window(window) {}

TouchInput::~TouchInput() = default;

Window* TouchInput::target() const
{
    return m_window ? m_window : Window::keyWindow();
}

Touch* TouchInput::touchForFinger(std::int64_t finger) const
{
    auto it = m_active.find(finger);
    return it == m_active.end() ? nullptr : it->second.get();
}

bool TouchInput::send(const std::vector<Report>& reports, std::optional<double> timestamp)
{
    Window* window = target();
    double now = timestamp.value_or(clock().now());
    std::set<std::int64_t> changed;
    std::vector<Ref<Touch>> began;
    for (const Report& r : reports)
    {
        // A finger changes once per event: after an accepted report, later ones for it in the same
        // batch are skipped, so pressing and lifting a finger takes two calls.
        if (changed.count(r.finger) || !std::isfinite(r.location.x) || !std::isfinite(r.location.y))
            continue;
        auto it = m_active.find(r.finger);
        if (r.phase == TouchPhase::Began)
        {
            if (it != m_active.end() || !window)
                continue;
            unsigned taps = 1;
            // Measured from the last lift to this press. A lift at 10.0 s on (50, 50) and a press
            // at 10.3 s on (56, 58) are exactly 10 points apart, so the press counts as tap 2.
            if (now - m_lastTap.time <= kMultiTapInterval &&
                std::hypot(r.location.x - m_lastTap.location.x, r.location.y - m_lastTap.location.y) <=
                    kMultiTapDistance)
                taps = m_lastTap.count + 1;
            auto touch = make<Touch>(r.finger, window, r.location, now, taps);
            View* hit = window->hitTest(window->convertPointFromView(r.location, nullptr), nullptr);
            // A view that takes one touch at a time gets no second finger while the first is down.
            if (hit && !hit->isMultipleTouchEnabled())
                for (auto& [finger, other] : m_active)
                    if (other->view() == hit)
                        hit = nullptr;
            // A finger refused above is still tracked and still appears in events, only without a
            // view.
            touch->setView(hit, Ref<Object>(hit));
            m_active[r.finger] = touch;
            m_order.push_back(r.finger);
            changed.insert(r.finger);
            began.push_back(touch);
            continue;
        }
        if (it == m_active.end())
            continue;
        Touch* t = it->second.get();
        switch (r.phase)
        {
        case TouchPhase::Moved:
            if (r.location == t->locationInWindow())
                continue; // not a move: the touch stays stationary
            t->moveTo(r.location);
            t->setPhase(TouchPhase::Moved, now);
            break;
        case TouchPhase::Ended:
            if (!(r.location == t->locationInWindow()))
                t->moveTo(r.location);
            t->setPhase(TouchPhase::Ended, now);
            break;
        case TouchPhase::Cancelled:
            // The reported location is ignored, since cancel and cancelAll pass a default point;
            // the touch keeps its last position.
            t->setPhase(TouchPhase::Cancelled, now);
            break;
        default:
            continue;
        }
        changed.insert(r.finger);
    }
    if (changed.empty())
        return false;

    std::vector<Ref<Touch>> touches;
    for (std::int64_t finger : m_order)
    {
        // The list and the map hold the same fingers, so this lookup finds an entry and inserts
        // none.
        Ref<Touch>& t = m_active[finger];
        if (!changed.count(finger))
            t->setPhase(TouchPhase::Stationary, t->timestamp());
        touches.push_back(t);
    }
    auto event = make<Event>(now, touches);
    // The finger down longest decides the window for the whole event, even if the key window has
    // changed since.
    Window* deliverTo = touches.front()->window();
    if (deliverTo)
        deliverTo->sendEvent(event.get());

    // Fingers that ended or were cancelled leave; the touch objects live on with whoever kept them.
    for (const auto& t : touches)
    {
        if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled)
            continue;
        // A cancelled finger leaves the record alone, so it neither starts nor breaks a series of
        // taps.
        if (t->phase() == TouchPhase::Ended)
            m_lastTap = {now, t->locationInWindow(), t->tapCount()};
        m_active.erase(t->finger());
        std::erase(m_order, t->finger());
    }
    return true;
}

bool TouchInput::cancel(std::int64_t finger)
{
    return send({{finger, TouchPhase::Cancelled, {}}});
}

void TouchInput::cancelAll()
{
    std::vector<Report> reports;
    // The reports are collected first because send erases from m_order as it runs.
    for (std::int64_t finger : m_order)
        reports.push_back({finger, TouchPhase::Cancelled, {}});
    if (!reports.empty())
        send(reports);
}

namespace
{
// Consumes leading spaces and one number from the front of s, leaving the rest for the next
// reader. from_chars also accepts "inf" and "nan", hence the finite check.
bool readNumber(std::string_view& s, float& out)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    s.remove_prefix(i);
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    if (r.ec != std::errc() || !std::isfinite(out))
        return false;
    s.remove_prefix(std::size_t(r.ptr - s.data()));
    return true;
}

bool readChar(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}
} // namespace

std::optional<ScriptedTouch> parseScriptedTouch(std::string_view text)
{
    // "10,20>30,40,5" gives from (10, 20), to (30, 40), drag true and frame 5.
    ScriptedTouch t;
    std::string_view s = text;
    if (!readNumber(s, t.from.x) || !readChar(s, ',') || !readNumber(s, t.from.y))
        return std::nullopt;
    t.to = t.from;
    if (readChar(s, '>'))
    {
        if (!readNumber(s, t.to.x) || !readChar(s, ',') || !readNumber(s, t.to.y))
            return std::nullopt;
        t.drag = true;
    }
    if (readChar(s, ','))
    {
        float frame = 0;
        // Read as a float so that "1.5" is refused rather than cut short; the upper bound keeps
        // the conversion to int in range.
        if (!readNumber(s, frame) || frame < 0 || frame > 1e9f || frame != std::floor(frame))
            return std::nullopt;
        t.frame = int(frame);
    }
    // Leftover text, even a trailing space, rejects the whole script.
    if (!s.empty())
        return std::nullopt;
    return t;
}

} // namespace platform
