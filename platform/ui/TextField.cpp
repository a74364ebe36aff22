/*
 * Holds the typed string in m_text and mirrors it into a label and a caret through showText.
 * Typing and backspace become a UTF-16 range and a replacement, and replace asks the delegate,
 * stores the result, refreshes the label, then sends the change event and notification. setText
 * bypasses the delegate and those signals. Focus changes ask the delegate first, switch the
 * responder state next, and report only after the caret and label are up to date.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform
{

Ref<TextField> TextField::textFieldWithFrame(Rect frame)
{
    auto f = make<TextField>();
    f->initWithFrame(frame);
    return f;
}

bool TextField::initWithFrame(Rect frame)
{
    // The base sets the frame that bounds() reads. The label and the caret must both exist before
    // showText, which uses them unchecked.
    Control::initWithFrame(frame);
    m_label = Label::labelWithFrame(bounds());
    m_label->setFont(Font::systemFontOfSize(17));
    m_label->setBackgroundColor(Color::clearColor());
    m_label->setUserInteractionEnabled(false);
    m_textColor = Color::blackColor();
    addSubview(m_label.get());
    m_caret = TextCaret::caret();
    addSubview(m_caret.get());
    showText();
    return true;
}

void TextField::setText(const std::string& text)
{
    m_text = text;
    showText();
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    showText();
}

void TextField::setTextColor(Ref<Color> color)
{
    // Null restores black, so showText has a colour to pass on.
    m_textColor = color ? std::move(color) : Color::blackColor();
    showText();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_border = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on)
{
    m_traits.secureTextEntry = on;
    showText();
}

std::string TextField::displayedText() const
{
    if (m_text.empty())
        return m_placeholder;
    if (!m_traits.secureTextEntry)
        return m_text;
    std::string dots;
    // One bullet per UTF-16 unit: "a" plus an emoji shows three.
    for (std::size_t i = 0, n = toUTF16(m_text).size(); i < n; ++i)
        dots += "\u2022";
    return dots;
}

void TextField::showText()
{
    m_label->setText(displayedText());
    // While the player types, the end of a text too long for the field stays in sight beside the
    // caret and its start gives way; at rest the field shows the text's start, as a label does.
    m_label->setLineBreakMode(isFirstResponder() && !m_text.empty() ? LineBreakMode::HeadTruncation
                                                                    : LineBreakMode::TailTruncation);
    // The placeholder is a mid grey that still reads on the field's white box (4.9:1).
    m_label->setTextColor(m_text.empty() ? Color::colorWithWhite(0.45f, 1) : m_textColor);
    // The label now has its new text and alignment to place against. An edit also restarts a
    // running blink, but showText does not start one on a field at rest.
    placeCaret();
    if (m_caret->isBlinking())
        m_caret->restart();
}

void TextField::placeCaret()
{
    // After the last character (at the start while the placeholder shows), within the label.
    const Rect l = m_label->frame();
    const Ref<Font>& font = m_label->font();
    if (!font)
        return;
    // Measures what is displayed, so a secure field is measured by its bullets. The cap covers
    // text longer than the label, whose end is then at the edge.
    const float w = m_text.empty() ? 0.f : std::min(sizeWithFont(displayedText(), *font).width, l.size.width);
    // For centred text, a label at x 6 and 200 wide with text 50 wide gives 6 + 250 / 2 = 131, the
    // text's right end.
    float x = l.origin.x + w;
    if (m_label->textAlignment() == TextAlignment::Center)
        x = l.origin.x + (l.size.width + w) / 2;
    else if (m_label->textAlignment() == TextAlignment::Right)
        x = l.origin.x + l.size.width;
    const float h = std::min(font->lineHeight(), l.size.height);
    // Keeps the whole bar within the label: with a right edge of 206, x is at most 204.
    x = std::min(x, l.origin.x + l.size.width - TextCaret::kWidth);
    m_caret->setFrame(
        {std::round(x), l.origin.y + std::round((l.size.height - h) / 2), TextCaret::kWidth, h});
}

bool TextField::becomeFirstResponder()
{
    // A field already editing neither asks the delegate nor reports a beginning twice.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (m_delegate && !m_delegate->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    m_caret->start();
    // Runs after the base call, because the truncated side depends on isFirstResponder.
    showText();
    if (m_delegate)
        m_delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (m_delegate && !m_delegate->textFieldShouldEndEditing(*this))
        return false;
    Control::resignFirstResponder();
    // Stopped before showText, which would otherwise find the caret blinking and start it again.
    m_caret->stop();
    showText();
    if (m_delegate)
        m_delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

void TextField::replace(Range range, const std::string& replacement)
{
    if (m_delegate && !m_delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return;
    m_text = replacingUTF16Range(m_text, range, replacement);
    showText();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().postNotificationName(TextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text)
{
    // Text that is not valid UTF-8 is dropped whole, before the delegate hears of it.
    if (!isValidUTF8(text))
        return;
    replace(insertionRangeAtEnd(m_text), text);
}

void TextField::deleteBackward()
{
    // Empty text yields kNotFound, so backspace then does nothing and the delegate is not asked.
    const Range r = lastCharacterRange(m_text);
    if (r.location != kNotFound)
        replace(r, "");
}

void TextField::returnKey()
{
    // Holds the field alive through both calls, since a handler may drop the last other reference
    // to it.
    Ref<TextField> keep(this);
    if (m_delegate)
        m_delegate->textFieldShouldReturn(*this);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::touchesEnded(const TouchSet& touches, Event* event)
{
    // Read before the base handler runs, as that call may change the highlight.
    const bool inside = isHighlighted();
    Control::touchesEnded(touches, event);
    if (inside && isEnabled())
        becomeFirstResponder();
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
    const float inset = m_border == TextBorderStyle::None ? 0 : 6;
    // With a border, a field 200 wide leaves the label 188.
    m_label->setFrame({inset, 0, b.size.width - 2 * inset, b.size.height});
    placeCaret();
}

void TextField::drawRect(Rect)
{
    if (m_border == TextBorderStyle::None)
        return;
    GraphicsContext* g = currentContext();
    if (!g)
        return;
    const Rect b = bounds();
    g->setFillColorWithColor(*Color::colorWithWhite(0.55f, 1));
    g->fillRect(b);
    g->setFillColorWithColor(*Color::whiteColor());
    // The white box is one point smaller on each side, so the grey beneath remains as the border.
    g->fillRect({1, 1, b.size.width - 2, b.size.height - 2});
}

} // namespace platform
