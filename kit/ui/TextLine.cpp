/*
 * Draws one line of text in a view, with an optional shadow beneath it. The setters store their
 * value and ask for a redraw, but do not resize the view. sizeThatFits measures the same text and
 * font that drawRect later draws, so a caller that changes either has to size the view again.
 */
#include "kit/ui/TextLine.h"

#include <cmath>

namespace vz::ui
{

using namespace platform;

TextLine::TextLine() : m_font(Font::systemFontOfSize(17)), m_textColor(Color::blackColor())
{
    setUserInteractionEnabled(false);
}

Ref<TextLine> TextLine::lineWithFrame(Rect frame)
{
    auto l = make<TextLine>();
    if (!l->initWithFrame(frame))
        return {};
    return l;
}

void TextLine::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void TextLine::setFont(Ref<Font> font)
{
    // A null font is ignored, because sizeThatFits and drawRect dereference m_font without a
    // check; the constructor's font stays until a real one arrives.
    if (font)
        m_font = std::move(font);
    setNeedsDisplay();
}

void TextLine::setTextColor(Ref<Color> color)
{
    m_textColor = std::move(color);
    setNeedsDisplay();
}

void TextLine::setShadowColor(Ref<Color> color)
{
    m_shadowColor = std::move(color);
    setNeedsDisplay();
}

void TextLine::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void TextLine::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

Size TextLine::sizeThatFits(Size) const
{
    return m_text.empty() ? Size{} : sizeWithFont(m_text, *m_font);
}

void TextLine::drawRect(Rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx || m_text.empty())
        return;
    Rect b = bounds();
    // Vertically centred, as a label draws one line.
    float h = m_font->lineHeight();
    // With bounds 40 high and a line height of 21, the offset is floor(9.5) = 9. A line taller
    // than the bounds gives a negative offset and sticks out at both ends.
    Rect r{b.origin.x, b.origin.y + std::floor((b.size.height - h) / 2), b.size.width, h};
    // The shadow is drawn first so that the text covers it. At a zero offset it would lie wholly
    // under the text, so that pass is skipped.
    if (m_shadowColor && !(m_shadowOffset == Size{}))
    {
        ctx->setFillColorWithColor(*m_shadowColor);
        drawInRect(m_text, rectOffset(r, m_shadowOffset.width, m_shadowOffset.height), *m_font,
                   LineBreakMode::TailTruncation, m_alignment);
    }
    if (m_textColor)
        ctx->setFillColorWithColor(*m_textColor);
    drawInRect(m_text, r, *m_font, LineBreakMode::TailTruncation, m_alignment);
}

} // namespace vz::ui
