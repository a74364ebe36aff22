/*
 * Keeps one on/off value and paints it as a rounded track with a knob and a word. A finished touch
 * goes through touchesEnded, which flips the value with setOn and then sends the action; setOn
 * itself only stores and asks for a redraw. drawRect works everything out from the bounds, the
 * value and the enabled state.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/StringDrawing.h"

namespace platform
{

Ref<Switch> Switch::switchWithFrame(Rect frame)
{
    auto s = make<Switch>();
    if (!s->initWithFrame(frame))
        return {};
    return s;
}

bool Switch::initWithFrame(Rect frame)
{
    if (!Control::initWithFrame(frame))
        return false;
    setOpaque(false);
    return true;
}

// Only the origin of the request is kept: {10, 10, 200, 50} becomes 94 × 27 at (10, 10).
void Switch::setFrame(Rect frame)
{
    // The size is the platform's own.
    Control::setFrame({frame.origin, kSize});
}

// The second argument has no effect: the knob jumps at the next redraw. An unchanged value asks
// for none.
void Switch::setOn(bool on, bool)
{
    if (on == m_on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void Switch::touchesEnded(const TouchSet& touches, Event* event)
{
    if (!isTracking() || touches.empty())
    {
        Control::touchesEnded(touches, event);
        return;
    }
    // Worked out before the base class ends the touch, so nothing that call changes can alter the
    // answer.
    bool inside = isInsideWithSlop(convertPointFromView(touches.front()->locationInWindow(), nullptr));
    Control::touchesEnded(touches, event);
    if (inside && isEnabled())
    {
        // The value changes before the action goes out, so a handler that reads isOn() gets the
        // new one.
        setOn(!m_on);
        sendActionsForControlEvents(ControlEventValueChanged, event);
    }
}

void Switch::drawRect(Rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect b = bounds();
    float r = b.size.height / 2;
    // Runs from the top edge through the four corners and back. A radius of half the height makes
    // both ends half circles.
    auto roundedPath = [&](Rect x, float radius)
    {
        ctx->beginPath();
        ctx->moveToPoint(x.origin.x + radius, x.origin.y);
        ctx->addArcToPoint(x.maxX(), x.minY(), x.maxX(), x.midY(), radius);
        ctx->addArcToPoint(x.maxX(), x.maxY(), x.midX(), x.maxY(), radius);
        ctx->addArcToPoint(x.minX(), x.maxY(), x.minX(), x.midY(), radius);
        ctx->addArcToPoint(x.minX(), x.minY(), x.midX(), x.minY(), radius);
        ctx->closePath();
    };
    if (m_on)
        ctx->setRGBFillColor(0, 0.5f, 0.92f, isEnabled() ? 1 : 0.5f);
    else
        ctx->setRGBFillColor(0.93f, 0.93f, 0.93f, isEnabled() ? 1 : 0.5f);
    roundedPath(b, r);
    ctx->fillPath();
    ctx->setRGBStrokeColor(0.6f, 0.6f, 0.6f, 1);
    ctx->setLineWidth(1);
    // Inset by half the line's width, so the one-point stroke stays inside the bounds; the radius
    // shrinks with it, from 13.5 to 13.
    roundedPath(rectInset(b, 0.5f, 0.5f), r - 0.5f);
    ctx->strokePath();
    float knob = b.size.height - 2;
    // At 94 × 27 the knob is 25 across, with its left edge at 68 when on and at 1 when off.
    Rect k{m_on ? b.maxX() - knob - 1 : b.minX() + 1, b.minY() + 1, knob, knob};
    ctx->setRGBFillColor(1, 1, 1, 1);
    ctx->fillEllipseInRect(k);
    ctx->strokeEllipseInRect(k);
    auto font = Font::boldSystemFontOfSize(14);
    if (m_on)
    {
        ctx->setRGBFillColor(1, 1, 1, 1);
        // The word gets the space the knob leaves: 4 to 65 when on, 29 to 90 when off.
        drawInRect("ON", {b.minX() + 4, b.minY() + 5, b.size.width - knob - 8, 18}, *font,
                   LineBreakMode::Clip, TextAlignment::Center);
    }
    else
    {
        ctx->setRGBFillColor(0.4f, 0.4f, 0.4f, 1);
        drawInRect("OFF", {b.minX() + knob + 4, b.minY() + 5, b.size.width - knob - 8, 18}, *font,
                   LineBreakMode::Clip, TextAlignment::Center);
    }
}

} // namespace platform
