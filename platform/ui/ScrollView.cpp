/*
 * Turns touches and timed motions into changes of the bounds' origin. A touch is recorded first
 * and becomes a drag once it passes the threshold; later moves compute the offset from where the
 * touch began. Release picks a resting offset and hands it to startMotion, which animated offsets
 * also use: one timer steps the motion, a second one finishes it. Drags and motions both write
 * through setContentOffset, which informs the delegate, and stopScrolling drops a running motion.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// Below this speed (points per second) a deceleration ends.
constexpr double kRestSpeed = 5;
// A page change on release needs at least this speed.
constexpr double kPageFlickSpeed = 100;
} // namespace

Ref<ScrollView> ScrollView::scrollViewWithFrame(Rect frame)
{
    auto v = make<ScrollView>();
    v->initWithFrame(frame);
    v->setClipsToBounds(true);
    return v;
}

ScrollView::~ScrollView()
{
    if (m_tick)
        m_tick->invalidate();
    if (m_end)
        m_end->invalidate();
}

void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentOffset(Point offset)
{
    Rect b = bounds();
    // An unchanged offset returns before the delegate call. The offset is not clamped here, which
    // lets a drag pull past an edge.
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    if (Window* w = window())
        w->setNeedsCompose();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(*this);
}

Point ScrollView::minimumOffset() const
{
    return {-m_inset.left, -m_inset.top};
}

Point ScrollView::maximumOffset() const
{
    const Size s = bounds().size;
    // The outer max keeps the upper limit from falling below the lower one, which std::clamp in
    // clampOffset requires. Without insets, content 200 high in a view 480 high gives max(0, 200 -
    // 480) = 0.
    return {std::max(-m_inset.left, m_contentSize.width + m_inset.right - s.width),
            std::max(-m_inset.top, m_contentSize.height + m_inset.bottom - s.height)};
}

Point ScrollView::clampOffset(Point p) const
{
    const Point lo = minimumOffset();
    const Point hi = maximumOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated)
{
    // Needed without animation too, or the next tick of a running motion would overwrite the new
    // offset.
    stopScrolling();
    if (!animated)
    {
        setContentOffset(offset);
        return;
    }
    startMotion(contentOffset(), offset, kAnimationDuration, false);
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated)
{
    const Rect b = bounds();
    Point o = b.origin;
    auto axis = [](float& origin, float size, float lo, float len)
    {
        // With origin 0 and size 480, a row at 500 of length 44 moves the origin to 500 + 44 - 480
        // = 64. A rect as long as the view or longer is aligned by its start.
        if (len >= size || lo < origin)
            origin = lo;
        else if (lo + len > origin + size)
            origin = lo + len - size;
    };
    axis(o.x, b.size.width, rect.origin.x, rect.size.width);
    axis(o.y, b.size.height, rect.origin.y, rect.size.height);
    o = clampOffset(o);
    if (o != b.origin)
        setContentOffsetAnimated(o, animated);
}

void ScrollView::stopScrolling()
{
    if (m_tick)
        m_tick->invalidate();
    if (m_end)
        m_end->invalidate();
    m_tick = nullptr;
    m_end = nullptr;
    m_moving = false;
    m_decelerating = false;
}

void ScrollView::startMotion(Point from, Point to, double duration, bool decelerate)
{
    // This clears the motion flags, so it has to come before they are set.
    stopScrolling();
    m_moving = true;
    m_motionDecelerates = decelerate;
    m_decelerating = decelerate;
    m_motionFrom = from;
    m_motionTo = to;
    m_motionStart = clock().now();
    m_motionDuration = duration;
    Ref<ScrollView> self(this);
    m_tick = Timer::scheduledTimer(1.0 / 60, true, [self](Timer&) { self->tick(); });
    m_end = Timer::scheduledTimer(duration, false, [self](Timer&) { self->endMotion(); });
}

void ScrollView::tick()
{
    if (!m_moving)
        return;
    // Progress comes from the clock and not from counting ticks, so late ticks do not change the
    // path. The duration must be above zero.
    const double t = std::clamp((clock().now() - m_motionStart) / m_motionDuration, 0.0, 1.0);
    double p;
    if (m_motionDecelerates)
    {
        // Exponential slowing: the covered share of the whole path after t of the duration.
        const double k = kDecelerationRate * m_motionDuration;
        // The divisor makes p reach exactly 1 at t = 1. For k = 4.6, half the time already covers
        // 0.90 / 0.99 = 0.91 of the path.
        p = (1 - std::exp(-k * t)) / (1 - std::exp(-k));
    }
    else
        p = 1 - (1 - t) * (1 - t);
    setContentOffset({float(m_motionFrom.x + (m_motionTo.x - m_motionFrom.x) * p),
                      float(m_motionFrom.y + (m_motionTo.y - m_motionFrom.y) * p)});
}

void ScrollView::endMotion()
{
    if (!m_moving)
        return;
    // Copied first because setContentOffset calls the delegate, which may start another motion and
    // overwrite these members.
    const bool decelerated = m_motionDecelerates;
    const Point to = m_motionTo;
    if (m_tick)
        m_tick->invalidate();
    m_tick = nullptr;
    m_end = nullptr;
    m_moving = false;
    setContentOffset(to);
    m_decelerating = false;
    if (!m_delegate)
        return;
    if (decelerated)
        m_delegate->scrollViewDidEndDecelerating(*this);
    else
        m_delegate->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::touchesBegan(const TouchSet& touches, Event* event)
{
    if (!m_scrollEnabled || touches.empty())
    {
        View::touchesBegan(touches, event);
        return;
    }
    stopScrolling();
    m_tracking = true;
    m_dragging = false;
    m_touchStart = touches.front()->locationInWindow();
    m_lastPoint = m_touchStart;
    m_lastTime = touches.front()->timestamp();
    m_offsetStart = contentOffset();
    m_velocity = {};
}

void ScrollView::touchesMoved(const TouchSet& touches, Event* event)
{
    if (!m_tracking || touches.empty())
    {
        View::touchesMoved(touches, event);
        return;
    }
    const Point p = touches.front()->locationInWindow();
    const double now = touches.front()->timestamp();
    if (!m_dragging)
    {
        const float dx = p.x - m_touchStart.x;
        const float dy = p.y - m_touchStart.y;
        const bool canX = m_contentSize.width > bounds().size.width;
        // Content that fits both ways still counts as vertical, so a vertical pull can start a
        // drag. Movement along an axis that does not count is left out of the threshold.
        const bool canY = m_contentSize.height > bounds().size.height || !canX;
        if (std::hypot(canX ? dx : 0.0f, canY ? dy : 0.0f) <= kDragThreshold)
            return;
        m_dragging = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(*this);
        dragDidBegin();
    }
    // This is the velocity of the offset, so its sign is opposite to the finger's. A sample with
    // no later timestamp keeps the old value and avoids a division by zero.
    if (now > m_lastTime)
        m_velocity = {float((m_lastPoint.x - p.x) / (now - m_lastTime)),
                      float((m_lastPoint.y - p.y) / (now - m_lastTime))};
    m_lastPoint = p;
    m_lastTime = now;
    const bool canX = m_contentSize.width > bounds().size.width;
    // Measured from the start of the touch, so the edge resistance below does not compound from
    // move to move.
    Point wanted{canX ? m_offsetStart.x - (p.x - m_touchStart.x) : contentOffset().x,
                 m_offsetStart.y - (p.y - m_touchStart.y)};
    if (m_contentSize.height <= bounds().size.height && canX)
        wanted.y = contentOffset().y;
    // Past an edge the content follows at half the finger's speed (or not at all without bounce).
    const Point c = clampOffset(wanted);
    // With a limit of 200, a wanted offset of 260 becomes 200 + 60 / 2 = 230.
    if (m_bounces)
        wanted = {c.x + (wanted.x - c.x) / 2, c.y + (wanted.y - c.y) / 2};
    else
        wanted = c;
    setContentOffset(wanted);
}

void ScrollView::touchesEnded(const TouchSet& touches, Event* event)
{
    if (!m_tracking)
    {
        View::touchesEnded(touches, event);
        return;
    }
    m_tracking = false;
    if (!m_dragging)
        return;
    m_dragging = false;
    const Point from = contentOffset();
    Point to;
    double duration;
    if (m_paging)
    {
        const Size page = bounds().size;
        auto snap = [](float offset, float size, float v)
        {
            if (size <= 0)
                return offset;
            // With pages of 320 and an offset of 400, base is 1: a fast release forward goes to
            // 640, a fast one backward to 320, and a slow one rounds 1.25 down to 320.
            float base = std::floor(offset / size);
            if (v > kPageFlickSpeed)
                return (base + 1) * size;
            if (v < -kPageFlickSpeed)
                return base * size;
            return std::round(offset / size) * size;
        };
        to = clampOffset({snap(from.x, page.width, m_velocity.x), snap(from.y, page.height, m_velocity.y)});
        duration = kAnimationDuration;
    }
    else
    {
        const double speed = std::hypot(m_velocity.x, m_velocity.y);
        if (speed > kRestSpeed)
        {
            // Speed decays as exp(-rate * time), so this is the time until it falls to the rest
            // speed, and travel is the integral of that decay. At 500 points per second it gives
            // ln(100) / 2 = 2.3 seconds and a factor of 0.99 / 2 = 0.495, about 248 points before
            // clamping.
            duration = std::log(speed / kRestSpeed) / kDecelerationRate;
            const double travel = (1 - std::exp(-kDecelerationRate * duration)) / kDecelerationRate;
            to = clampOffset({float(from.x + m_velocity.x * travel), float(from.y + m_velocity.y * travel)});
        }
        else
        {
            // After a slow release the content moves only if it was pulled past an edge.
            to = clampOffset(from);
            duration = kAnimationDuration;
        }
    }
    const bool moves = to != from;
    // Sent before the motion starts, so isDecelerating() is still false inside this call.
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(*this, moves);
    if (moves)
        startMotion(from, to, duration, true);
}

void ScrollView::touchesCancelled(const TouchSet& touches, Event* event)
{
    if (!m_tracking)
    {
        View::touchesCancelled(touches, event);
        return;
    }
    m_tracking = false;
    m_dragging = false;
    const Point c = clampOffset(contentOffset());
    if (c != contentOffset())
        startMotion(contentOffset(), c, kAnimationDuration, true);
}

} // namespace platform
