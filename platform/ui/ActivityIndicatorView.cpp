/*
 * A single repeating timer drives the spinner, and its presence in m_timer is what counts as
 * animating. Each tick advances m_step and asks for a redraw, and drawRect turns m_step into the
 * brightness of every spoke. The callback holds a bare this, so both stopAnimating and the
 * destructor must invalidate the timer. Visibility follows from the timer and m_hidesWhenStopped
 * together.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace platform
{

ActivityIndicatorView::ActivityIndicatorView()
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_timer)
        static_cast<Timer*>(m_timer.get())->invalidate();
}

Ref<ActivityIndicatorView> ActivityIndicatorView::indicatorWithStyle(ActivityIndicatorViewStyle style)
{
    auto v = make<ActivityIndicatorView>();
    if (!v->initWithActivityIndicatorStyle(style))
        return {};
    return v;
}

bool ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorViewStyle style)
{
    m_style = style;
    // The frame is sized from the style, so m_style has to be set before this.
    if (!initWithFrame({{0, 0}, sizeThatFits({})}))
        return false;
    setHidden(m_hidesWhenStopped);
    return true;
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    // The frame stays as it is; drawRect scales the spokes to whatever bounds the view has.
    m_style = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating()
{
    // A second start keeps the running timer; two timers would turn the spokes at double speed.
    if (m_timer)
        return;
    // The timer holds no reference: it is invalidated when the view stops or goes away.
    auto timer = Timer::timer(1.0 / 12, true,
                              [this](Timer&)
                              {
                                  m_step = (m_step + 1) % 12;
                                  setNeedsDisplay();
                              });
    RunLoop::main().addTimer(timer, kRunLoopCommonModes);
    m_timer = timer;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating()
{
    if (m_timer)
        static_cast<Timer*>(m_timer.get())->invalidate();
    // Emptying m_timer makes isAnimating false. m_step is kept, so the next start goes on from the
    // same spoke.
    m_timer = {};
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    // While the spinner runs, the new setting waits for the next stop.
    if (!isAnimating())
        setHidden(on);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    return m_style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::drawRect(Rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect b = bounds();
    float cx = b.midX(), cy = b.midY();
    float r = std::min(b.size.width, b.size.height) / 2;
    float grey = m_style == ActivityIndicatorViewStyle::Gray ? 0.5f : 1.f;
    ctx->setLineWidth(r / 5);
    ctx->setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i)
    {
        float a = float(i) * float(std::numbers::pi) / 6;
        // The spoke at the current step is the brightest; the ones behind it fade.
        int age = (m_step - i + 12) % 12;
        // With m_step 2, spoke 2 has age 0 and alpha 1, spoke 1 has age 1 and alpha about 0.93,
        // and spoke 3 has age 11 and alpha about 0.21, so no spoke vanishes entirely.
        ctx->setGrayStrokeColor(grey, 1.f - float(age) / 14.f);
        ctx->beginPath();
        // In a 20-point view r is 10: a spoke runs from 5 to 9 points off the centre, and its
        // round cap, half of the line width 2, ends just at the edge.
        ctx->moveToPoint(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f);
        ctx->addLineToPoint(cx + std::cos(a) * r * 0.9f, cy + std::sin(a) * r * 0.9f);
        ctx->strokePath();
    }
}

} // namespace platform
