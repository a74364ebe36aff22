/*
 * Wraps one text field and passes its editing events on to the bar's own delegate. The bar is the
 * field's delegate for begin, end and return, while text changes arrive through a control action.
 * Without a delegate the events are dropped and editing stays allowed.
 */
#include "platform/ui/SearchBar.h"

namespace platform
{

Ref<SearchBar> SearchBar::searchBarWithFrame(Rect frame)
{
    auto s = make<SearchBar>();
    s->initWithFrame(frame);
    return s;
}

bool SearchBar::initWithFrame(Rect frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::colorWithRed(0.69f, 0.74f, 0.8f, 1));
    // The top of 7 centres a 30-point field in a 44-point bar, (44 - 30) / 2; layoutSubviews
    // recomputes it for other heights.
    m_field = TextField::textFieldWithFrame({6, 7, frame.size.width - 12, 30});
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setReturnKeyType(ReturnKeyType::Search);
    m_field->setDelegate(this);
    // After each accepted change, so the delegate reads the new text.
    m_field->addTarget(
        this,
        [this](Control&, Event*)
        {
            if (m_delegate)
                m_delegate->textDidChange(*this, m_field->text());
        },
        ControlEventEditingChanged);
    addSubview(m_field.get());
    return true;
}

void SearchBar::layoutSubviews()
{
    const Rect b = bounds();
    m_field->setFrame({6, (b.size.height - 30) / 2, b.size.width - 12, 30});
}

bool SearchBar::textFieldShouldBeginEditing(TextField&)
{
    return !m_delegate || m_delegate->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&)
{
    if (m_delegate)
        m_delegate->searchBarTextDidBeginEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField&)
{
    if (m_delegate)
        m_delegate->searchBarTextDidEndEditing(*this);
}

bool SearchBar::shouldChangeCharactersInRange(TextField&, Range, const std::string&)
{
    // Accepts every edit; the delegate hears of it afterwards through the editing-changed action.
    return true;
}

bool SearchBar::textFieldShouldReturn(TextField&)
{
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(*this);
    return true;
}

} // namespace platform
