#pragma once
// Alerts and action sheets: real views over a dimming view on top of the window, taking every
// touch while shown. Button indices: an alert has its cancel button first (when it has one) and
// then the others; a sheet has the destructive button first, then the others, the cancel button
// last. A tap on a button tells the delegate clicked, will-dismiss and did-dismiss, in that order.
// A cancel by the system (the application going inactive) tells cancel, then dismisses with the
// cancel index.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>
#include <vector>

namespace platform
{

class AlertBase;

class AlertDelegate
{
public:
    virtual ~AlertDelegate() = default;
    virtual void clickedButtonAtIndex(AlertBase&, int index) {}
    virtual void willDismissWithButtonIndex(AlertBase&, int index) {}
    virtual void didDismissWithButtonIndex(AlertBase&, int index) {}
    // The system cancels (alertViewCancel: / actionSheetCancel:).
    virtual void alertCancelled(AlertBase&) {}
};

class AlertBase : public View
{
public:
    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    void setDelegate(AlertDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] AlertDelegate* delegate() const { return m_delegate; }
    // Adds a button at the end (before a sheet's cancel button); returns its index.
    int addButtonWithTitle(const std::string& title);
    [[nodiscard]] int numberOfButtons() const { return int(m_titles.size()); }
    [[nodiscard]] std::string buttonTitleAtIndex(int index) const;
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelIndex; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    // As if the button were tapped, without clicked (the platform's dismissWithClickedButtonIndex).
    void dismissWithClickedButtonIndex(int index, bool animated);
    // What a tap on button index does.
    void pressButtonAtIndex(int index);
    void cancelBySystem();

    // The alerts and sheets on screen, oldest first.
    [[nodiscard]] static const std::vector<Ref<AlertBase>>& shown();
    [[nodiscard]] static AlertBase* topmost();

    void layoutSubviews() override;
    void drawRect(Rect rect) override;
    [[nodiscard]] std::string displayedText() const override { return m_title; }

protected:
    void present(View* in);
    std::string m_title;
    std::string m_message;
    AlertDelegate* m_delegate = nullptr;
    std::vector<std::string> m_titles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_cancelLast = false;
    bool m_visible = false;

private:
    void dismiss(int index);
    Ref<View> m_dim;
    std::vector<Ref<Button>> m_buttons;
    Ref<Label> m_titleLabel;
    Ref<Label> m_messageLabel;
    // Two lines of the message at least, as the alert always had; one of the title.
    static constexpr float kMinimumMessageHeight = 44;
    static constexpr float kTitleLineHeight = 24;
    float m_messageHeight = kMinimumMessageHeight;
    float m_titleHeight = kTitleLineHeight;
    [[nodiscard]] static float textHeightFor(const std::string& text, const Font& font, float width);
};

class AlertView : public AlertBase
{
public:
    static Ref<AlertView> alertWithTitle(const std::string& title, const std::string& message,
                                         AlertDelegate* delegate, const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles);
    // On the key window.
    void show();
    [[nodiscard]] const char* className() const override { return "AlertView"; }
};

enum class ActionSheetStyle
{
    Automatic = -1,
    Default = 0,
    BlackTranslucent = 1,
    BlackOpaque = 2,
};

class ActionSheet : public AlertBase
{
public:
    static Ref<ActionSheet> sheetWithTitle(const std::string& title, AlertDelegate* delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::string& destructiveButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles);
    [[nodiscard]] int destructiveButtonIndex() const { return m_destructiveIndex; }
    [[nodiscard]] ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle style) { m_style = style; }
    void showInView(View* view);
    [[nodiscard]] const char* className() const override { return "ActionSheet"; }

private:
    ActionSheetStyle m_style = ActionSheetStyle::Automatic;
};

} // namespace platform
