/*
 * Measures and draws a view's text. The setters store a value and request redisplay; drawRect
 * clears that request and hands the bounds to drawTextInRect, which settles font and position once
 * and then paints the shadow, if there is one, and the text with the same pen. textRectForBounds
 * supplies the height used to centre several lines, while sizeThatFits answers layout questions
 * without drawing. initWithFrame has to succeed first, since it supplies the font that measuring
 * needs.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace platform
{

Ref<Label> Label::labelWithFrame(Rect frame)
{
    auto label = make<Label>();
    return label->initWithFrame(frame) ? label : nullptr;
}

bool Label::initWithFrame(Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    m_font = Font::systemFontOfSize(Font::labelFontSize());
    m_textColor = Color::blackColor();
    setUserInteractionEnabled(false);
    return true;
}

void Label::setNeedsDisplay()
{
    m_needsDisplay = true;
    View::setNeedsDisplay();
}

void Label::setText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(Ref<Font> font)
{
    if (!font)
        return;
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Ref<Color> color)
{
    m_textColor = std::move(color);
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(Ref<Color> color)
{
    m_highlightedTextColor = std::move(color);
    setNeedsDisplay();
}

void Label::setShadowColor(Ref<Color> color)
{
    m_shadowColor = std::move(color);
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // A negative count becomes 0, which the measuring code treats as no line limit.
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

Ref<Color> Label::currentTextColor() const
{
    if (m_highlighted)
        return m_highlightedTextColor ? m_highlightedTextColor : Color::whiteColor();
    return m_textColor ? m_textColor : Color::blackColor();
}

Rect Label::textRectForBounds(Rect bounds, int numberOfLines) const
{
    if (!m_font)
        return {bounds.origin, {}};
    if (numberOfLines == 1)
    {
        // The line is measured at its natural size, then cut to the bounds: text 120 wide in
        // bounds 100 wide reports 100.
        const Size s = sizeWithFont(m_text, *m_font);
        return {bounds.origin,
                {std::min(bounds.size.width, s.width), std::min(bounds.size.height, s.height)}};
    }
    // The lower height wins: three lines of 20 in bounds 50 high give min(50, 60) = 50.
    float limit = bounds.size.height;
    if (numberOfLines > 0)
        limit = std::min(limit, m_font->lineHeight() * static_cast<float>(numberOfLines));
    return {bounds.origin, sizeWithFont(m_text, *m_font, {bounds.size.width, limit}, m_lineBreakMode)};
}

void Label::drawTextInRect(Rect rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx || !m_font || m_text.empty())
        return;
    // The text's pen: a font (shrunk to the width when asked) and where it draws within rect.
    std::function<void(float dx, float dy)> draw;
    if (m_numberOfLines == 1)
    {
        Ref<Font> font = m_font;
        Size size = sizeWithFont(m_text, *font);
        // The font scales by the ratio of room to text: 20 points, 200 wide, in a rect of 100
        // gives 10, or 12 when the minimum is 12. The floor of 1 keeps the size positive when the
        // minimum is 0. The text is measured again because the minimum can leave it too wide.
        if (m_adjustsFontSize && size.width > rect.size.width && size.width > 0 &&
            m_minimumFontSize < font->pointSize())
        {
            float shrunk = font->pointSize() * rect.size.width / size.width;
            shrunk = std::max({shrunk, m_minimumFontSize, 1.0f});
            font = font->fontWithSize(shrunk);
            size = sizeWithFont(m_text, *font);
        }
        // Capping the width keeps x from falling left of the rect when the text is centred or
        // right aligned.
        const float width = std::min(rect.size.width, size.width);
        float x = rect.origin.x;
        if (m_alignment == TextAlignment::Center)
            x += (rect.size.width - width) * 0.5f;
        else if (m_alignment == TextAlignment::Right)
            x += rect.size.width - width;
        const float y = rect.origin.y + std::round((rect.size.height - size.height) * 0.5f);
        draw = [this, font, x, y, width](float dx, float dy) {
            drawAtPoint(m_text, {x + dx, y + dy}, width, *font, m_lineBreakMode);
        };
    }
    else
    {
        // Just the height of this overridable result is used; drawInRect gets the rect's full
        // width and does the horizontal alignment.
        const Rect used = textRectForBounds(rect, m_numberOfLines);
        const float y = rect.origin.y + std::round((rect.size.height - used.size.height) * 0.5f);
        const Rect r{rect.origin.x, y, rect.size.width, used.size.height};
        draw = [this, r](float dx, float dy)
        { drawInRect(m_text, rectOffset(r, dx, dy), *m_font, m_lineBreakMode, m_alignment); };
    }
    ctx->saveGState();
    // A shadow with no offset would lie exactly under the text, so it is skipped.
    if (m_shadowColor && !(m_shadowOffset == Size{}))
    {
        ctx->setFillColorWithColor(*m_shadowColor);
        draw(m_shadowOffset.width, m_shadowOffset.height);
    }
    ctx->setFillColorWithColor(*currentTextColor());
    draw(0, 0);
    ctx->restoreGState();
}

void Label::drawRect(Rect)
{
    // Cleared before drawing, so a request made while drawing stays set.
    m_needsDisplay = false;
    drawTextInRect(bounds());
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty() || !m_font)
        return {};
    if (m_numberOfLines == 1)
        return sizeWithFont(m_text, *m_font);
    float width = size.width > 0 ? size.width : std::numeric_limits<float>::max();
    // The caller's height is ignored; two lines of 20 allow 40 however little is offered.
    float height = std::numeric_limits<float>::max();
    if (m_numberOfLines > 0)
        height = m_font->lineHeight() * static_cast<float>(m_numberOfLines);
    return sizeWithFont(m_text, *m_font, {width, height}, m_lineBreakMode);
}

} // namespace platform
