/*
 * Text inputs that adjust to the keyboard and to the length of their text. The default field
 * creates its delegate only once an option is switched on; that delegate then follows the keyboard
 * notifications, shortening the enclosing scroll view and later restoring its height. The
 * expandable field joins a border and a text view, built in awakeFromNib, and sizes itself from
 * the text an edit will produce. The remaining views keep a separate background lined up with
 * their text.
 */
#include "kit/ui/VZTextFields.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using platform::Ref;

VZDefaultTextFieldDelegate::VZDefaultTextFieldDelegate(VZDefaultTextField* owner) : m_owner(owner)
{
    auto& c = platform::NotificationCenter::defaultCenter();
    // Both callbacks capture this, so the tokens are kept for the destructor, which must remove
    // the observers before the object goes away.
    m_tokens.push_back(c.addObserver(platform::KeyboardDidShowNotification, nullptr,
                                     [this](const platform::Notification& n) { keyboardDidShow(n); }));
    m_tokens.push_back(c.addObserver(platform::KeyboardDidHideNotification, nullptr,
                                     [this](const platform::Notification& n) { keyboardDidHide(n); }));
}

VZDefaultTextFieldDelegate::~VZDefaultTextFieldDelegate()
{
    for (auto t : m_tokens)
        platform::NotificationCenter::defaultCenter().removeObserver(t);
}

bool VZDefaultTextFieldDelegate::textFieldShouldReturn(platform::TextField& field)
{
    if (closeKeyboardOnReturn)
        field.resignFirstResponder();
    return true;
}

// Looks at the owner's parent and grandparent only; a scroll view further up is not found, and the
// result is null.
platform::ScrollView* VZDefaultTextFieldDelegate::getScrollView() const
{
    platform::View* s = m_owner->superview();
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(s))
        return scroll;
    if (s)
        return dynamic_cast<platform::ScrollView*>(s->superview());
    return nullptr;
}

void VZDefaultTextFieldDelegate::scrollToField()
{
    platform::ScrollView* scroll = getScrollView();
    if (!scroll)
        return;
    platform::Rect f = m_owner->frame();
    // The field may sit in a container inside the scroll view, and its frame is then relative to
    // that container. A field at (10, 20) in a container at (0, 100) becomes (10, 120) in the
    // scroll view's content.
    if (m_owner->superview() != scroll)
    {
        const platform::Rect parent = m_owner->superview()->frame();
        f.origin.x += parent.origin.x;
        f.origin.y += parent.origin.y;
    }
    scroll->scrollRectToVisible(f, true);
}

void VZDefaultTextFieldDelegate::textFieldDidBeginEditing(platform::TextField&)
{
    if (manageScrollViewOnFocus)
        scrollToField();
}

void VZDefaultTextFieldDelegate::keyboardDidShow(const platform::Notification& n)
{
    // A repeated show notification must not get past here: it would save the already shortened
    // height as the one to restore.
    if (m_keyboardShown)
        return;
    platform::ScrollView* scroll = getScrollView();
    if (manageScrollViewOnFocus && scroll)
    {
        const platform::Size keyboard =
            platform::Keyboard::rectFromUserInfo(n.userInfo, platform::KeyboardBoundsUserInfoKey).size;
        // The scroll view's own origin in the top-level view (not its content's, which scrolls).
        const platform::Point origin =
            scroll->superview() ? scroll->superview()->convertPointToView(scroll->frame().origin, nullptr)
                                : scroll->frame().origin;
        m_viewHeightWithoutKeyboard = scroll->frame().size.height;
        platform::Rect f = scroll->frame();
        // Ends the scroll view at the keyboard's top edge. With bounds 480 high, a keyboard of 216
        // and an origin at 64, the height becomes 200.
        f.size.height = vz::ui::dashboardBounds().size.height - keyboard.height - origin.y;
        platform::View::beginAnimations("");
        platform::View::setAnimationDuration(0.3);
        scroll->setFrame(f);
        platform::View::commitAnimations();
        // Repeated after the shortening, because a field that was visible at full height may now
        // lie below the visible part.
        scrollToField();
    }
    m_keyboardShown = true;
}

void VZDefaultTextFieldDelegate::keyboardDidHide(const platform::Notification&)
{
    if (!m_keyboardShown)
        return;
    platform::ScrollView* scroll = getScrollView();
    if (manageScrollViewOnFocus && scroll)
    {
        platform::Rect f = scroll->frame();
        // Only the height is put back; origin and width stay as they are at this moment.
        f.size.height = m_viewHeightWithoutKeyboard;
        platform::View::beginAnimations("");
        platform::View::setAnimationDuration(0.3);
        scroll->setFrame(f);
        platform::View::commitAnimations();
    }
    m_keyboardShown = false;
}

Ref<VZDefaultTextField> VZDefaultTextField::fieldWithFrame(platform::Rect frame)
{
    auto f = platform::make<VZDefaultTextField>();
    f->initWithFrame(frame);
    // A box a player sees as a field, on any backdrop.
    f->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    return f;
}

VZDefaultTextField::~VZDefaultTextField()
{
    // m_intermediate is destroyed before the base class, so the base must not keep pointing at it.
    // A delegate set by someone else is left in place.
    if (delegate() == m_intermediate.get())
        setDelegate(nullptr);
}

// Creates the delegate on first use and installs it, replacing whatever delegate the field had.
// Later calls return the same object without installing it again.
VZDefaultTextFieldDelegate& VZDefaultTextField::ensureDelegate()
{
    if (!m_intermediate)
    {
        m_intermediate = std::make_unique<VZDefaultTextFieldDelegate>(this);
        setDelegate(m_intermediate.get());
    }
    return *m_intermediate;
}

bool VZDefaultTextField::manageScrollViewOnFocus() const
{
    return m_intermediate && m_intermediate->manageScrollViewOnFocus;
}

// Switching off never creates a delegate, since without one the option already reads as false.
void VZDefaultTextField::setManageScrollViewOnFocus(bool on)
{
    if (on)
        ensureDelegate().manageScrollViewOnFocus = true;
    else if (m_intermediate)
        m_intermediate->manageScrollViewOnFocus = false;
}

bool VZDefaultTextField::closeKeyboardOnReturn() const
{
    return m_intermediate && m_intermediate->closeKeyboardOnReturn;
}

void VZDefaultTextField::setCloseKeyboardOnReturn(bool on)
{
    if (on)
        ensureDelegate().closeKeyboardOnReturn = true;
    else if (m_intermediate)
        m_intermediate->closeKeyboardOnReturn = false;
}

Ref<VZTextView> VZTextView::textViewWithFrame(platform::Rect frame)
{
    auto v = platform::make<VZTextView>();
    v->initWithFrame(frame);
    return v;
}

void VZTextView::setContentSize(platform::Size size)
{
    // Rounds down to whole lines: with a line height of 15, a height of 50 becomes 45. A line
    // height of zero skips the step and so avoids dividing by it.
    if (lineHeight > 0)
        size.height = std::floor(size.height / lineHeight) * lineHeight;
    platform::TextView::setContentSize(size);
}

// The inset passed in is ignored; every call applies the same fixed values, which depend only on
// the screen size.
void VZTextView::setContentInset(platform::EdgeInsetsF)
{
    platform::TextView::setContentInset({vz::ui::isLargeScreen() ? 0.0f : 3.0f, 0, 3, 0});
}

Ref<VZExpandableSinglelineTextField> VZExpandableSinglelineTextField::fieldWithFrame(platform::Rect frame)
{
    auto f = platform::make<VZExpandableSinglelineTextField>();
    f->initWithFrame(frame);
    return f;
}

void VZExpandableSinglelineTextField::awakeFromNib()
{
    const bool large = vz::ui::isLargeScreen();
    m_font = platform::Font::fontWithName("Helvetica", large ? 13 : 12);
    if (!m_font)
        m_font = platform::Font::systemFontOfSize(large ? 13 : 12);
    m_lineHeight = platform::sizeWithFont("ABCDEFGHIJKLMNOPQRSTUVWXYZ", *m_font).height;
    // At least one line each, so the height limits worked out from them cannot fall to zero lines.
    minLines = std::max(minLines, 1);
    maxLines = std::max(maxLines, 1);
    shouldModifySize = true;
    setBackgroundColor(platform::Color::clearColor());
    const platform::Rect b = bounds();
    m_border = platform::TextField::textFieldWithFrame({0, 0, b.size.width, b.size.height});
    m_border->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    m_border->setUserInteractionEnabled(false);
    m_border->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    // Added before the text view so that it lies beneath it; with interaction off it takes no
    // touches itself.
    addSubview(m_border.get());
    m_textView = VZTextView::textViewWithFrame({0, 0, b.size.width, b.size.height});
    m_textView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
    m_textView->setBackgroundColor(platform::Color::clearColor());
    m_textView->setFont(m_font);
    m_textView->lineHeight = m_lineHeight;
    m_textView->setTextViewDelegate(this);
    m_textView->traits().autocorrection = false;
    m_textView->traits().autocapitalization = 0;
    addSubview(m_textView.get());
}

std::string VZExpandableSinglelineTextField::text() const
{
    return m_textView ? m_textView->text() : std::string();
}

void VZExpandableSinglelineTextField::setText(const std::string& text)
{
    // Until awakeFromNib has built the text view there is nowhere to keep the text, and it is
    // dropped.
    if (!m_textView)
        return;
    m_textView->setText(text);
    // An empty edit at the start leaves the text unchanged but runs the sizing and notifies the
    // delegate.
    shouldChangeTextInRange(*m_textView, {0, 0}, "");
}

bool VZExpandableSinglelineTextField::becomeFirstResponder()
{
    return m_textView && m_textView->becomeFirstResponder();
}

bool VZExpandableSinglelineTextField::resignFirstResponder()
{
    return !m_textView || m_textView->resignFirstResponder();
}

bool VZExpandableSinglelineTextField::shouldChangeTextInRange(platform::TextView& view, platform::Range range,
                                                              const std::string& replacement)
{
    // The view still holds the old text here, so the edit is applied to a copy and that is
    // measured. The added space means the measured string is never empty.
    const std::string future = platform::replacingUTF16Range(view.text(), range, replacement) + " ";
    if (shouldModifySize && m_font)
    {
        const float width = std::max(1.0f, view.contentSize().width > 0 ? view.contentSize().width - 14
                                                                        : view.bounds().size.width - 14);
        const float measured = platform::sizeWithFont(future, *m_font, {width, 100000}).height;
        // With a line height of 15, one to four lines allowed and a measured 90, the height is
        // capped at 60, then padded to 67, or 75 on a large screen. The minimum is applied last,
        // so it wins if it exceeds the maximum.
        float h = std::min(measured, float(maxLines) * m_lineHeight);
        h = std::max(h, float(minLines) * m_lineHeight);
        h += vz::ui::isLargeScreen() ? 15 : 7;
        platform::Rect f = frame();
        f.size.height = h;
        setFrame(f);
    }
    // Called for every edit, even when the height stays the same or shouldModifySize is off. The
    // edit itself is always accepted.
    if (multilineTextFieldDelegate)
        multilineTextFieldDelegate->multilineTextFieldDidResize(*this);
    return true;
}

Ref<VZMultilineTextField> VZMultilineTextField::fieldWithFrame(platform::Rect frame)
{
    auto f = platform::make<VZMultilineTextField>();
    f->initWithFrame(frame);
    return f;
}

void VZMultilineTextField::awakeFromNib()
{
    const platform::Rect b = bounds();
    m_background = platform::TextField::textFieldWithFrame({0, 0, b.size.width, b.size.height});
    m_background->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    m_background->setUserInteractionEnabled(false);
    m_background->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                      platform::AutoresizingFlexibleHeight);
    insertSubview(m_background.get(), 0);
}

void VZMultilineTextField::setContentOffset(platform::Point offset)
{
    platform::TextView::setContentOffset(offset);
    // The background is a subview of the scrolling view and would move away with the text; placing
    // it at the offset, floored to whole points, keeps it in sight. It is null until awakeFromNib
    // has run.
    if (m_background)
    {
        platform::Rect f = m_background->frame();
        f.origin = {std::floor(offset.x), std::floor(offset.y)};
        m_background->setFrame(f);
    }
}

void VZMultilineTextField::setContentInset(platform::EdgeInsetsF inset)
{
    // The top inset is fixed at 4 whatever the caller passes; the other edges go through
    // unchanged.
    inset.top = 4;
    platform::TextView::setContentInset(inset);
}

Ref<VZDefaultTextView> VZDefaultTextView::textViewWithFrame(platform::Rect frame)
{
    auto v = platform::make<VZDefaultTextView>();
    v->initWithFrame(frame);
    return v;
}

void VZDefaultTextView::didMoveToSuperview()
{
    platform::TextView::didMoveToSuperview();
    platform::View* parent = superview();
    // The background is a sibling placed under this view, so it needs a parent. The call that
    // comes with no parent does nothing, and an existing background is not built twice.
    if (!parent || m_bgView)
        return;
    Ref<platform::PlatformImage> frameImage = VZImageLoader::loadImage("VZTextViewFrame.png");
    m_bgView = platform::make<platform::ImageView>();
    m_bgView->initWithFrame(frame());
    if (frameImage)
        m_bgView->setImage(frameImage->stretchableImageWithLeftCapWidth(7, 7));
    parent->insertSubviewBelow(m_bgView.get(), this);
}

void VZDefaultTextView::setFrame(platform::Rect frame)
{
    platform::TextView::setFrame(frame);
    // A sibling does not follow this view's frame by itself, so it is moved along here.
    if (m_bgView)
        m_bgView->setFrame(frame);
}

void VZDefaultTextView::removeFromSuperview()
{
    if (m_bgView)
        m_bgView->removeFromSuperview();
    // Dropping the reference lets didMoveToSuperview build a new background when the view is next
    // added to a parent.
    m_bgView = nullptr;
    platform::TextView::removeFromSuperview();
}
