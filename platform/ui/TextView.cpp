/*
 * Shows editable multi-line text as a label inside a scroll view, with a caret after the last
 * character. Edits arrive as a UTF-16 range and a replacement, pass the delegate and are stored in
 * m_text. showText copies that to the label and requests layout, where label height, content size
 * and caret position are worked out together. setText goes directly to showText, so the delegate
 * is neither asked nor told.
 */
#include "platform/ui/TextView.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform
{

Ref<TextView> TextView::textViewWithFrame(Rect frame)
{
    auto v = make<TextView>();
    v->initWithFrame(frame);
    return v;
}

bool TextView::initWithFrame(Rect frame)
{
    ScrollView::initWithFrame(frame);
    setClipsToBounds(true);
    setBackgroundColor(Color::whiteColor());
    // An 8 point margin on each side, matched by the 16 subtracted in layoutSubviews.
    m_label = Label::labelWithFrame({8, 8, frame.size.width - 16, frame.size.height - 16});
    m_label->setNumberOfLines(0);
    m_label->setFont(Font::systemFontOfSize(17));
    m_label->setBackgroundColor(Color::clearColor());
    m_label->setUserInteractionEnabled(false);
    addSubview(m_label.get());
    m_caret = TextCaret::caret();
    addSubview(m_caret.get());
    return true;
}

void TextView::setTextViewDelegate(TextViewDelegate* delegate)
{
    // Kept here with its own type for the text calls and also passed to setDelegate, so both name
    // the same object.
    m_delegate = delegate;
    setDelegate(delegate);
}

void TextView::setText(const std::string& text)
{
    m_text = text;
    showText();
}

void TextView::setFont(Ref<Font> font)
{
    m_label->setFont(std::move(font));
    // A new font changes wrapping and line height, so the layout has to be redone.
    showText();
}

void TextView::showText()
{
    m_label->setText(m_text);
    setNeedsLayout();
    if (m_caret->isBlinking())
        m_caret->restart();
}

void TextView::placeCaret()
{
    // At the end of the last line the label lays out.
    const Ref<Font>& font = m_label->font();
    if (!font)
        return;
    const Rect l = m_label->frame();
    // Uses the label's width and font, so the line breaks found here follow the label's.
    const auto lines = layoutLines(m_text, *font, l.size.width, 0, LineBreakMode::WordWrap);
    const float lineHeight = font->lineHeight();
    const float w = lines.empty() ? 0.f : std::min(lines.back().width, l.size.width - TextCaret::kWidth);
    // Three lines of height 20 put the caret's top at 40; empty text puts it at the label's
    // origin.
    const float top = lines.empty() ? 0.f : float(lines.size() - 1) * lineHeight;
    m_caret->setFrame({std::round(l.origin.x + w), l.origin.y + top, TextCaret::kWidth, lineHeight});
}

void TextView::layoutSubviews()
{
    const float w = bounds().size.width - 16;
    // The large height leaves room for the text to take as many lines as it needs.
    Size s = m_label->sizeThatFits({w, 100000});
    // In a view 200 high, text 50 high gives a label of 184 and content of 200, so nothing
    // scrolls; text 300 high gives content of 316.
    const float h = std::max(s.height, bounds().size.height - 16);
    m_label->setFrame({8, 8, w, h});
    setContentSize({bounds().size.width, h + 16});
    placeCaret();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (m_delegate && !m_delegate->textViewShouldBeginEditing(*this))
        return false;
    if (!ScrollView::becomeFirstResponder())
        return false;
    // Started once the base has accepted focus, and before the delegate is told.
    m_caret->start();
    if (m_delegate)
        m_delegate->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (m_delegate && !m_delegate->textViewShouldEndEditing(*this))
        return false;
    ScrollView::resignFirstResponder();
    m_caret->stop();
    if (m_delegate)
        m_delegate->textViewDidEndEditing(*this);
    return true;
}

void TextView::replace(Range range, const std::string& replacement)
{
    if (m_delegate && !m_delegate->shouldChangeTextInRange(*this, range, replacement))
        return;
    m_text = replacingUTF16Range(m_text, range, replacement);
    showText();
    if (m_delegate)
        m_delegate->textViewDidChange(*this);
    // What is typed stays in sight: the view scrolls to the caret's line.
    if (isFirstResponder())
    {
        // showText only requested layout, so without this the caret's frame would still be the one
        // from before the edit.
        layoutIfNeeded();
        scrollRectToVisible(m_caret->frame(), false);
    }
}

void TextView::insertText(const std::string& text)
{
    // Invalid UTF-8 and input to a view that is not editable are ignored before the delegate is
    // asked.
    if (!isValidUTF8(text) || !m_editable)
        return;
    replace(insertionRangeAtEnd(m_text), text);
}

void TextView::deleteBackward()
{
    const Range r = lastCharacterRange(m_text);
    if (r.location != kNotFound && m_editable)
        replace(r, "");
}

void TextView::touchesEnded(const TouchSet& touches, Event* event)
{
    // Read before the base handler, which may reset it; a touch that scrolled should not begin
    // editing.
    const bool dragged = touchIsDrag();
    ScrollView::touchesEnded(touches, event);
    if (!dragged)
        becomeFirstResponder();
}

} // namespace platform
