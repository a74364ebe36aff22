/*
 * Shows alerts and sheets and keeps the list of those on screen. present puts a dimming view and
 * then the alert into the window, measures the texts, builds one button for each title and adds
 * the alert to the list. Taps, calls from the program and cancels by the system all end in
 * dismiss, which undoes this and tells the delegate. Button indices are positions in m_titles, and
 * m_cancelIndex and m_destructiveIndex point into the same vector, with -1 for none.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// The list holds a reference to each alert, which keeps it alive on screen even when the caller
// drops its own.
std::vector<Ref<AlertBase>>& shownList()
{
    static std::vector<Ref<AlertBase>> list;
    return list;
}
constexpr float kButtonHeight = 40;
} // namespace

const std::vector<Ref<AlertBase>>& AlertBase::shown()
{
    return shownList();
}

AlertBase* AlertBase::topmost()
{
    return shownList().empty() ? nullptr : shownList().back().get();
}

int AlertBase::addButtonWithTitle(const std::string& title)
{
    // In a sheet with "Delete" and "Cancel", m_cancelIndex is 1: the new title goes in at 1, 1 is
    // returned, and the cancel index moves on to 2. Without a cancel button the title is simply
    // appended.
    if (m_cancelLast && m_cancelIndex >= 0)
    {
        m_titles.insert(m_titles.begin() + m_cancelIndex, title);
        return m_cancelIndex++;
    }
    m_titles.push_back(title);
    return int(m_titles.size()) - 1;
}

std::string AlertBase::buttonTitleAtIndex(int index) const
{
    // An index out of range, such as the -1 of a missing cancel button, gives an empty string.
    return index >= 0 && index < int(m_titles.size()) ? m_titles[std::size_t(index)] : std::string();
}

void AlertBase::present(View* in)
{
    // A window passed in is used itself; another view stands for the window it is in.
    Window* window = in ? (dynamic_cast<Window*>(in) ? static_cast<Window*>(in) : in->window()) : nullptr;
    // An alert already on screen is turned away here too, so it cannot enter the list twice.
    if (!window || m_visible)
    {
        log("alert: no window to show \"" + m_title + "\" in");
        return;
    }
    m_visible = true;
    m_dim = View::viewWithFrame(window->bounds());
    m_dim->setBackgroundColor(Color::colorWithWhite(0, 0.4f));
    // The dimming view goes in before the alert, so that it lies beneath it.
    window->addSubview(m_dim.get());
    m_buttons.clear();
    // An alert can be presented again after it was dismissed, so the views of the last time are
    // cleared first. The loop runs over a copy because removing a view changes the subview list.
    for (auto& v : std::vector<Ref<View>>(subviews()))
        v->removeFromSuperview();
    m_titleLabel = Label::labelWithFrame({});
    m_titleLabel->setText(m_title);
    // The fonts must be set before the heights are measured below, which dereferences them.
    m_titleLabel->setFont(Font::boldSystemFontOfSize(18));
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setBackgroundColor(Color::clearColor());
    addSubview(m_titleLabel.get());
    m_messageLabel = Label::labelWithFrame({});
    m_messageLabel->setText(m_message);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setFont(Font::systemFontOfSize(15));
    m_messageLabel->setTextColor(Color::whiteColor());
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setBackgroundColor(Color::clearColor());
    addSubview(m_messageLabel.get());
    for (int i = 0; i < int(m_titles.size()); ++i)
    {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitleForAllStates(m_titles[std::size_t(i)]);
        b->setTitleColorForAllStates(Color::whiteColor());
        b->setBackgroundColor(i == m_destructiveIndex ? Color::colorWithRed(0.8f, 0.1f, 0.1f, 1)
                                                      : Color::colorWithWhite(0.35f, 1));
        // i is captured by value, so each button keeps the index it had when the alert was
        // presented.
        b->addTarget(
            this, [this, i](Control&, Event*) { pressButtonAtIndex(i); }, ControlEventTouchUpInside);
        addSubview(b.get());
        m_buttons.push_back(b);
    }
    const Rect wb = window->bounds();
    const bool sheet = dynamic_cast<ActionSheet*>(this) != nullptr;
    // An alert is 284 points wide at most and leaves 10 points on each side: a 320-point window
    // gives 284, a 240-point one 220.
    const float width = sheet ? wb.size.width : std::min(284.0f, wb.size.width - 20);
    // Each button takes its height and a gap of 6, so two buttons need 92 points.
    const float buttons = kButtonHeight * float(m_titles.size()) + 6 * float(m_titles.size());
    // The message takes the lines it needs, as far as the window leaves room for them beside the
    // title and the buttons.
    // A long title (a sheet's warning) wraps too, taking one line at least.
    m_titleHeight = std::max(kTitleLineHeight, textHeightFor(m_title, *m_titleLabel->font(), width - 20));
    // The 22 is the space around the texts: 10 above the title, 4 between title and message, 8
    // before the buttons. In a 480-point window with two buttons the title may take up to 480 - 20
    // - 22 - 92 = 346 points.
    m_titleHeight = std::min(m_titleHeight, std::max(kTitleLineHeight, wb.size.height - 20 - 22 - buttons));
    const float room = std::max(0.0f, wb.size.height - 20 - 22 - m_titleHeight - buttons);
    // An empty message still takes the minimum height, but room wins over the minimum, so in a
    // short window the message can shrink to nothing.
    m_messageHeight = std::min(
        std::max(kMinimumMessageHeight, textHeightFor(m_message, *m_messageLabel->font(), width - 20)), room);
    // With a one-line title, a short message and two buttons this is 22 + 24 + 44 + 92 = 182,
    // which puts an alert at y = 149 in a 480-point window.
    const float height = 22 + m_titleHeight + m_messageHeight + buttons;
    if (sheet)
        setFrame({0, wb.size.height - height, wb.size.width, height});
    else
        setFrame({(wb.size.width - width) / 2, (wb.size.height - height) / 2, width, height});
    window->addSubview(this);
    shownList().push_back(Ref<AlertBase>(this));
    layoutSubviews();
}

// Uses the heights that present worked out. The labels are null until the first present, hence the
// checks. The offsets 10, 14 and 22 must agree with the 22 in present's height, or the last button
// no longer fits the frame.
void AlertBase::layoutSubviews()
{
    const Rect b = bounds();
    if (m_titleLabel)
        m_titleLabel->setFrame({10, 10, b.size.width - 20, m_titleHeight});
    if (m_messageLabel)
        m_messageLabel->setFrame({10, 14 + m_titleHeight, b.size.width - 20, m_messageHeight});
    float y = 22 + m_titleHeight + m_messageHeight;
    for (auto& button : m_buttons)
    {
        button->setFrame({12, y, b.size.width - 24, kButtonHeight});
        y += kButtonHeight + 6;
    }
}

float AlertBase::textHeightFor(const std::string& text, const Font& font, float width)
{
    if (text.empty())
        return 0;
    // The height limit is large enough to let the text wrap freely, and rounding up keeps a
    // fraction of a point from cutting the last line.
    return std::ceil(sizeWithFont(text, font, Size{width, 1e6f}, LineBreakMode::WordWrap).height);
}

void AlertBase::drawRect(Rect)
{
    if (GraphicsContext* g = currentContext())
    {
        g->setFillColorWithColor(*Color::colorWithRed(0.1f, 0.15f, 0.3f, 0.92f));
        g->fillRect(bounds());
    }
}

void AlertBase::dismiss(int index)
{
    if (!m_visible)
        return;
    // Leaving the superview and the list may drop the last references, and the members are still
    // used after that.
    Ref<AlertBase> keep(this);
    if (m_delegate)
        m_delegate->willDismissWithButtonIndex(*this, index);
    // Cleared before the did-dismiss call, by which time the alert is also off the list, so a
    // delegate may present the same alert again from there.
    m_visible = false;
    if (m_dim)
        m_dim->removeFromSuperview();
    m_dim = nullptr;
    removeFromSuperview();
    auto& list = shownList();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    // The delegate is tested afresh because the will-dismiss call may have replaced or cleared it.
    if (m_delegate)
        m_delegate->didDismissWithButtonIndex(*this, index);
}

void AlertBase::pressButtonAtIndex(int index)
{
    if (!m_visible || index < 0 || index >= int(m_titles.size()))
        return;
    Ref<AlertBase> keep(this);
    if (m_delegate)
        m_delegate->clickedButtonAtIndex(*this, index);
    // If the clicked handler has already dismissed the alert, this call finds m_visible false and
    // does nothing, so the delegate hears of one dismissal only.
    dismiss(index);
}

void AlertBase::dismissWithClickedButtonIndex(int index, bool)
{
    // The animated flag has no effect; the alert goes in one step.
    dismiss(index);
}

void AlertBase::cancelBySystem()
{
    if (!m_visible)
        return;
    Ref<AlertBase> keep(this);
    if (m_delegate)
        m_delegate->alertCancelled(*this);
    // Without a cancel button the delegate receives -1 here, so it must not use the index
    // unchecked.
    dismiss(m_cancelIndex);
}

Ref<AlertView> AlertView::alertWithTitle(const std::string& title, const std::string& message,
                                         AlertDelegate* delegate, const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles)
{
    auto a = make<AlertView>();
    a->initWithFrame({});
    a->m_title = title;
    a->m_message = message;
    a->m_delegate = delegate;
    // With cancel title "Cancel" and one other, "Retry", the indices are 0 and 1. An empty cancel
    // title adds no button, and "Retry" becomes 0.
    if (!cancelButtonTitle.empty())
    {
        a->m_titles.push_back(cancelButtonTitle);
        a->m_cancelIndex = 0;
    }
    for (const auto& t : otherButtonTitles)
        a->m_titles.push_back(t);
    return a;
}

void AlertView::show()
{
    // Without a key window nothing is shown and present only logs.
    present(Window::keyWindow());
}

Ref<ActionSheet> ActionSheet::sheetWithTitle(const std::string& title, AlertDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::string& destructiveButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles)
{
    auto s = make<ActionSheet>();
    s->initWithFrame({});
    s->m_title = title;
    s->m_delegate = delegate;
    // Makes addButtonWithTitle insert before the cancel button instead of after it.
    s->m_cancelLast = true;
    if (!destructiveButtonTitle.empty())
    {
        s->m_titles.push_back(destructiveButtonTitle);
        s->m_destructiveIndex = 0;
    }
    for (const auto& t : otherButtonTitles)
        s->m_titles.push_back(t);
    if (!cancelButtonTitle.empty())
    {
        s->m_titles.push_back(cancelButtonTitle);
        // Taken after the other titles are in: "Delete", "Copy", "Cancel" gives 2.
        s->m_cancelIndex = int(s->m_titles.size()) - 1;
    }
    return s;
}

void ActionSheet::showInView(View* view)
{
    present(view);
}

} // namespace platform
