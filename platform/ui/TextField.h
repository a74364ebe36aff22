/*
 * Declares the field with its delegate and border styles. Font and alignment live in the label,
 * while text, placeholder, colour and traits live in the field and are pushed to the label when
 * they change through their setters. The label is created by initWithFrame, so font and alignment
 * calls need that to have run.
 */
#pragma once
// A one-line editable text. A tap makes it first responder (the keyboard shows); typed text goes
// through the delegate's shouldChangeCharactersInRange with ranges in UTF-16 units; return asks
// textFieldShouldReturn.

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextEditing.h"

#include <string>

namespace platform
{

class TextField;

// The defaults allow everything and do nothing, so an implementer overrides only what it needs. A
// false from a begin, end or change question stops that step before any state changes.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // The range refers to the text before the edit. Typing "d" after "abc" asks with {3, 0} and
    // "d"; backspace asks with {2, 1} and an empty replacement.
    virtual bool shouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// Any style but None insets the label by 6 and draws the box.
enum class TextBorderStyle
{
    None = 0,
    Line = 1,
    Bezel = 2,
    RoundedRect = 3,
};

// Posted by replace for accepted edits, with the field as the object; setText does not post it.
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

class TextField : public Control
{
public:
    static Ref<TextField> textFieldWithFrame(Rect frame);
    bool initWithFrame(Rect frame) override;

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    [[nodiscard]] const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    [[nodiscard]] const Ref<Font>& font() const { return m_label->font(); }
    void setFont(Ref<Font> font) { m_label->setFont(std::move(font)); }
    void setTextColor(Ref<Color> color);
    void setTextAlignment(TextAlignment a) { m_label->setTextAlignment(a); }
    [[nodiscard]] TextBorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(TextBorderStyle style);
    // Changing secureTextEntry through this reference does not refresh the label, whereas
    // setSecureTextEntry does.
    [[nodiscard]] TextInputTraits& traits() { return m_traits; }
    [[nodiscard]] ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { m_traits.returnKeyType = t; }
    [[nodiscard]] bool isSecureTextEntry() const { return m_traits.secureTextEntry; }
    void setSecureTextEntry(bool on);
    // The pointer is not owned, so the delegate must outlive the field or be cleared first.
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] TextFieldDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] bool isEditing() const { return isFirstResponder(); }
    // The insertion point, shown while editing.
    [[nodiscard]] TextCaret* caret() const { return m_caret.get(); }

    // A disabled field refuses focus, and becomeFirstResponder checks this before asking the
    // delegate.
    [[nodiscard]] bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override;

    void touchesEnded(const TouchSet& touches, Event* event) override;
    void layoutSubviews() override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "TextField"; }
    [[nodiscard]] std::string displayedText() const override;

private:
    void replace(Range range, const std::string& replacement);
    void showText();
    void placeCaret();

    std::string m_text;
    std::string m_placeholder;
    Ref<Label> m_label;
    Ref<TextCaret> m_caret;
    // Used while there is text; the placeholder has its own grey.
    Ref<Color> m_textColor;
    TextBorderStyle m_border = TextBorderStyle::None;
    TextInputTraits m_traits;
    TextFieldDelegate* m_delegate = nullptr;
};

} // namespace platform
