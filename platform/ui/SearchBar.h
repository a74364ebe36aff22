/*
 * Declares a bar that owns its text field and forwards text, placeholder and focus calls to it.
 * Events travel the other way, from the field through private overrides to the bar's delegate.
 */
#pragma once
// A search field in a 44-point bar: typing reaches textDidChange, return reaches
// searchBarSearchButtonClicked.

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

class SearchBar;

// Every callback has a default body, so an implementer overrides only what it needs. The default
// for searchBarShouldBeginEditing allows editing.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void textDidChange(SearchBar&, const std::string& text) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// Private inheritance keeps the field's callbacks out of the bar's public interface.
class SearchBar : public View, private TextFieldDelegate
{
public:
    static Ref<SearchBar> searchBarWithFrame(Rect frame);
    bool initWithFrame(Rect frame) override;

    // The field exists only after initWithFrame, so this and the other forwarding calls must not
    // run earlier.
    [[nodiscard]] const std::string& text() const { return m_field->text(); }
    void setText(const std::string& text) { m_field->setText(text); }
    [[nodiscard]] const std::string& placeholder() const { return m_field->placeholder(); }
    void setPlaceholder(const std::string& p) { m_field->setPlaceholder(p); }
    void setDelegate(SearchBarDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] TextField* textField() const { return m_field.get(); }

    bool becomeFirstResponder() override { return m_field->becomeFirstResponder(); }
    bool resignFirstResponder() override { return m_field->resignFirstResponder(); }
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "SearchBar"; }

private:
    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool shouldChangeCharactersInRange(TextField&, Range, const std::string&) override;
    bool textFieldShouldReturn(TextField&) override;

    Ref<TextField> m_field;
    // A plain pointer that does not own the delegate; it has to be cleared before the delegate is
    // destroyed.
    SearchBarDelegate* m_delegate = nullptr;
};

} // namespace platform
