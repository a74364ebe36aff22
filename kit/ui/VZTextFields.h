#pragma once
// The kit's text controls: a field that keeps itself visible above the keyboard inside a scroll
// view, an entry that grows line by line between a minimum and a maximum, a multi-line view over a
// rounded field border, and a text view inside a stretchable frame picture.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <memory>

class VZDefaultTextField;

class VZDefaultTextFieldDelegate : public platform::TextFieldDelegate
{
public:
    explicit VZDefaultTextFieldDelegate(VZDefaultTextField* owner);
    ~VZDefaultTextFieldDelegate() override;
    VZDefaultTextFieldDelegate(const VZDefaultTextFieldDelegate&) = delete;
    VZDefaultTextFieldDelegate& operator=(const VZDefaultTextFieldDelegate&) = delete;

    bool closeKeyboardOnReturn = false;
    bool manageScrollViewOnFocus = false;

    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidBeginEditing(platform::TextField& field) override;
    // The field's superview, or its superview's superview, when that is a scroll view.
    [[nodiscard]] platform::ScrollView* getScrollView() const;

private:
    void keyboardDidShow(const platform::Notification& n);
    void keyboardDidHide(const platform::Notification& n);
    void scrollToField();

    VZDefaultTextField* m_owner;
    float m_viewHeightWithoutKeyboard = 0;
    bool m_keyboardShown = false;
    std::vector<platform::NotificationCenter::Token> m_tokens;
};

class VZDefaultTextField : public platform::TextField
{
public:
    static platform::Ref<VZDefaultTextField> fieldWithFrame(platform::Rect frame);
    ~VZDefaultTextField() override;
    // NO while there is no intermediate delegate.
    [[nodiscard]] bool manageScrollViewOnFocus() const;
    void setManageScrollViewOnFocus(bool on);
    [[nodiscard]] bool closeKeyboardOnReturn() const;
    void setCloseKeyboardOnReturn(bool on);
    [[nodiscard]] VZDefaultTextFieldDelegate* intermediateDelegate() const { return m_intermediate.get(); }

private:
    VZDefaultTextFieldDelegate& ensureDelegate();
    std::unique_ptr<VZDefaultTextFieldDelegate> m_intermediate;
};

// Content sizes snap to whole lines; the insets are fixed.
class VZTextView : public platform::TextView
{
public:
    static platform::Ref<VZTextView> textViewWithFrame(platform::Rect frame);
    float lineHeight = 0;
    void setContentSize(platform::Size size) override;
    void setContentInset(platform::EdgeInsetsF inset) override;
};

class VZExpandableSinglelineTextField;

class VZExpandableSinglelineTextFieldDelegate
{
public:
    virtual ~VZExpandableSinglelineTextFieldDelegate() = default;
    virtual void multilineTextFieldDidResize(VZExpandableSinglelineTextField& field) = 0;
};

class VZExpandableSinglelineTextField : public platform::View, public platform::TextViewDelegate
{
public:
    static platform::Ref<VZExpandableSinglelineTextField> fieldWithFrame(platform::Rect frame);
    // What loading from an interface file finishes with: font, line height, the border and the text
    // view.
    void awakeFromNib();

    int minLines = 1;
    int maxLines = 1;
    bool shouldModifySize = true;
    VZExpandableSinglelineTextFieldDelegate* multilineTextFieldDelegate = nullptr;
    [[nodiscard]] float lineHeight() const { return m_lineHeight; }
    [[nodiscard]] std::string text() const;
    void setText(const std::string& text);
    [[nodiscard]] VZTextView* internalTextView() const { return m_textView.get(); }

    [[nodiscard]] bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool shouldChangeTextInRange(platform::TextView& view, platform::Range range,
                                 const std::string& replacement) override;

private:
    platform::Ref<platform::TextField> m_border;
    platform::Ref<VZTextView> m_textView;
    platform::Ref<platform::Font> m_font;
    float m_lineHeight = 0;
};

// The border stays still while the text scrolls; the top inset is always 4.
class VZMultilineTextField : public platform::TextView
{
public:
    static platform::Ref<VZMultilineTextField> fieldWithFrame(platform::Rect frame);
    void awakeFromNib();
    void setContentOffset(platform::Point offset) override;
    void setContentInset(platform::EdgeInsetsF inset) override;
    [[nodiscard]] platform::TextField* backgroundTextField() const { return m_background.get(); }

private:
    platform::Ref<platform::TextField> m_background;
};

// A text view drawn inside the stretchable frame picture "VZTextViewFrame.png" (caps 7 and 7): an
// image view of the same frame, just below it in the same superview, following its frame and
// leaving with it.
class VZDefaultTextView : public platform::TextView
{
public:
    static platform::Ref<VZDefaultTextView> textViewWithFrame(platform::Rect frame);
    void setFrame(platform::Rect frame) override;
    void removeFromSuperview() override;
    [[nodiscard]] platform::ImageView* bgView() const { return m_bgView.get(); }

protected:
    void didMoveToSuperview() override;

private:
    platform::Ref<platform::ImageView> m_bgView;
};
