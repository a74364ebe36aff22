/*
 * Keeps a bar whose visibility a repeating timer flips; the timer's existence doubles as the
 * blinking flag.
 */
#include "platform/ui/TextCaret.h"

#include "platform/graphics/Color.h"

namespace platform
{

Ref<TextCaret> TextCaret::caret()
{
    auto c = make<TextCaret>();
    c->initWithFrame({0, 0, kWidth, 0});
    c->setBackgroundColor(Color::colorWithRed(0.16f, 0.44f, 0.89f, 1));
    c->setUserInteractionEnabled(false);
    c->setHidden(true);
    return c;
}

TextCaret::~TextCaret()
{
    // The timer's callback captures this, so it must be cancelled before the caret is gone.
    if (m_timer)
        m_timer->invalidate();
}

void TextCaret::start()
{
    restart();
}

void TextCaret::restart()
{
    // Without this, two timers would flip the bar.
    if (m_timer)
        m_timer->invalidate();
    setHidden(false);
    m_timer = Timer::scheduledTimer(kBlinkInterval, true, [this](Timer&) { setHidden(!isHidden()); });
}

void TextCaret::stop()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    setHidden(true);
}

} // namespace platform
