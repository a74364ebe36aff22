/*
 * Draws one line of text, cut at the tail when it does not fit, in a view that takes no touches.
 * The setters store a property and ask for a redraw; drawRect reads those properties, and
 * sizeThatFits measures the same text and font.
 */
#include "kit/ui/TextLabel.h"

#include <cmath>

namespace vz::ui
{

using namespace platform;

TextLabel::TextLabel() : m_font(Font::systemFontOfSize(17)), m_textColor(Color::blackColor())
{
    setUserInteractionEnabled(false);
}

Ref<TextLabel> TextLabel::lineWithFrame(Rect frame)
{
    auto l = make<TextLabel>();
    if (!l->initWithFrame(frame))
        return {};
    return l;
}

void TextLabel::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void TextLabel::setFont(Ref<Font> font)
{
    // A null font leaves the old one in place, because sizeThatFits and drawRect dereference
    // m_font unchecked.
    if (font)
        m_font = std::move(font);
    setNeedsDisplay();
}

void TextLabel::setTextColor(Ref<Color> color)
{
    m_textColor = std::move(color);
    setNeedsDisplay();
}

void TextLabel::setShadowColor(Ref<Color> color)
{
    m_shadowColor = std::move(color);
    setNeedsDisplay();
}

void TextLabel::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void TextLabel::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

Size TextLabel::sizeThatFits(Size) const
{
    return m_text.empty() ? Size{} : sizeWithFont(m_text, *m_font);
}

void TextLabel::drawRect(Rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx || m_text.empty())
        return;
    Rect b = bounds();
    // Vertically centred, as a label draws one line.
    float h = m_font->lineHeight();
    // With bounds 40 high and a line of 21, the offset is floor(9.5) = 9; rounding down avoids a
    // half-point start.
    Rect r{b.origin.x, b.origin.y + std::floor((b.size.height - h) / 2), b.size.width, h};
    // The shadow is drawn first so that the text covers it.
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
