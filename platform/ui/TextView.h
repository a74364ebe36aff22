/*
 * Pairs a scroll view with a label that carries font and colour and a caret for the insertion
 * point, while the string kept beside them is what text() and displayedText() answer with. The
 * delegate's questions say yes by default and its notices do nothing. The return key takes the
 * same insertText path as typed characters.
 */
#pragma once
// Editable text of many lines in a scroll view. A tap makes it first responder; typed text and
// return (a new line) go through shouldChangeTextInRange with UTF-16 ranges, then
// textViewDidChange.

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextEditing.h"

#include <string>

namespace platform
{

class TextView;

class TextViewDelegate : public ScrollViewDelegate
{
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // The range counts UTF-16 units, so a character such as U+1F600 spans two; never use it as
    // byte offsets into text().
    virtual bool shouldChangeTextInRange(TextView&, Range range, const std::string& replacement)
    {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView
{
public:
    static Ref<TextView> textViewWithFrame(Rect frame);
    bool initWithFrame(Rect frame) override;

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    // m_label starts out empty, so this works only once the label has been made.
    [[nodiscard]] const Ref<Font>& font() const { return m_label->font(); }
    void setFont(Ref<Font> font);
    void setTextColor(Ref<Color> color) { m_label->setTextColor(std::move(color)); }
    [[nodiscard]] bool isEditable() const { return m_editable; }
    // Sets the flag alone: a view that is already first responder stays so.
    void setEditable(bool on) { m_editable = on; }
    [[nodiscard]] TextInputTraits& traits() { return m_traits; }
    void setTextViewDelegate(TextViewDelegate* delegate);
    // The insertion point, shown while editing.
    [[nodiscard]] TextCaret* caret() const { return m_caret.get(); }

    [[nodiscard]] bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override { insertText("\n"); }

    void touchesEnded(const TouchSet& touches, Event* event) override;
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "TextView"; }
    [[nodiscard]] std::string displayedText() const override { return m_text; }

private:
    void replace(Range range, const std::string& replacement);
    void showText();
    void placeCaret();

    std::string m_text;
    Ref<Label> m_label;
    Ref<TextCaret> m_caret;
    bool m_editable = true;
    TextInputTraits m_traits;
    // A plain pointer that does not keep the delegate alive, so the delegate has to outlive its
    // use here.
    TextViewDelegate* m_delegate = nullptr;
};

} // namespace platform
