/*
 * Follows a window's first responder and turns changes between some and none into one sliding
 * panel plus notifications. firstResponderChanged picks show or hide by comparing the wish with
 * m_visible; each posts its "will", animates the panel's frame and leaves the "did" to the
 * animation's stop callback. The callbacks carry the value m_slide had when their slide began, so
 * one that has been overtaken does nothing. The panel is created on the first show and reused from
 * then on.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform
{

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

float Keyboard::heightFor(bool tablet, bool landscape)
{
    if (tablet)
        return landscape ? 352 : 264;
    return landscape ? 162 : 216;
}

Rect Keyboard::rectFromUserInfo(const Dictionary& info, std::string_view key)
{
    const Value* v = info.find(key);
    // A missing key or an array that isn't four long gives a zero rect, which sizeFromUserInfo
    // takes as absent.
    if (!v || v->array().size() != 4)
        return {};
    const Array& a = v->array();
    return {float(a[0].doubleValue()), float(a[1].doubleValue()), float(a[2].doubleValue()),
            float(a[3].doubleValue())};
}

Size Keyboard::sizeFromUserInfo(const Dictionary& info)
{
    Rect r = rectFromUserInfo(info, KeyboardBoundsUserInfoKey);
    if (r.size.width <= 0 || r.size.height <= 0)
        r = rectFromUserInfo(info, KeyboardFrameEndUserInfoKey);
    return r.size;
}

namespace
{
ReturnKeyType returnKeyTypeOf(View* responder)
{
    if (auto* field = dynamic_cast<TextField*>(responder))
        return field->returnKeyType();
    if (auto* view = dynamic_cast<TextView*>(responder))
        return view->traits().returnKeyType;
    // Other responders, and null, get the plain return key.
    return ReturnKeyType::Default;
}
} // namespace

void Keyboard::firstResponderChanged(Window& window)
{
    const bool wanted = window.firstResponder() != nullptr;
    // Covers a move between two fields while the panel is up: neither branch below runs, but the
    // return key must still match the new field. Before the first show there is no panel, and show
    // sets the title itself.
    if (wanted && m_panel)
        m_panel->setReturnKeyType(returnKeyTypeOf(window.firstResponder()));
    if (wanted && !m_visible)
        show(window);
    else if (!wanted && m_visible)
        hide(window);
}

namespace
{
Dictionary userInfo(Rect f)
{
    // For a frame of {0, 264, 320, 216} the bounds are {0, 0, 320, 216} and the centre is {160,
    // 372}.
    return Dictionary{
        {KeyboardFrameEndUserInfoKey, Array{f.origin.x, f.origin.y, f.size.width, f.size.height}},
        {KeyboardBoundsUserInfoKey, Array{0.0f, 0.0f, f.size.width, f.size.height}},
        {KeyboardCenterEndUserInfoKey, Array{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2}},
    };
}
} // namespace

void Keyboard::windowWillClose(Window& window)
{
    // hide leaves m_window set, so a panel still sliding out of this window is detached here as
    // well.
    if (m_window != &window)
        return;
    m_window = nullptr;
    // Raised before the animations are removed, so a stop callback that runs during or after the
    // removal finds another count and returns without posting.
    ++m_slide;
    if (m_panel)
    {
        m_panel->removeFromSuperview();
        // No window shows the panel now: its slide would keep the animation clock ticking.
        m_panel->layer()->removeAllAnimations();
    }
    if (!m_visible)
        return;
    m_visible = false;
    // The frame is cleared before posting, so observers that ask for frame() get zero, while the
    // user info still tells them which area was covered.
    const Rect from = m_frame;
    m_frame = {};
    NotificationCenter::defaultCenter().postNotificationName(KeyboardWillHideNotification, nullptr,
                                                             userInfo(from));
    NotificationCenter::defaultCenter().postNotificationName(KeyboardDidHideNotification, nullptr,
                                                             userInfo(from));
}

void Keyboard::show(Window& window)
{
    // Set before anything is posted, so a nested firstResponderChanged from an observer doesn't
    // start a second show.
    m_visible = true;
    m_window = &window;
    const int o = Application::sharedApplication().statusBarOrientation();
    const bool landscape = o == 3 || o == 4;
    const bool tablet = userInterfaceIdiom() == UserInterfaceIdiom::Pad;
    const Rect b = window.bounds();
    const float h = heightFor(tablet, landscape);
    // The window stays portrait-shaped; in landscape the panel's sides are swapped in the user
    // info, as the window's coordinates are.
    m_frame = {0, b.size.height - h, b.size.width, h};
    if (!m_panel)
        m_panel = KeyboardView::keyboardWithFrame(m_frame);
    m_panel->reset();
    m_panel->setReturnKeyType(returnKeyTypeOf(window.firstResponder()));
    // Placed just below the window's bottom edge, outside the animation block, to give the slide
    // its start. In a 320x480 window with a height of 216 the panel moves from y 480 to y 264.
    m_panel->setFrame({0, b.size.height, b.size.width, h});
    window.addSubview(m_panel.get());
    NotificationCenter::defaultCenter().postNotificationName(KeyboardWillShowNotification, nullptr,
                                                             userInfo(m_frame));
    const Rect end = m_frame;
    const unsigned slide = ++m_slide;
    View::beginAnimations("keyboardShow");
    View::setAnimationDuration(kSlideDuration);
    // The end frame is captured by value because m_frame may have been cleared or replaced by the
    // time the slide stops.
    View::setAnimationDidStopSelector(
        [this, end, slide](const std::string&, bool, void*)
        {
            if (slide == m_slide)
                NotificationCenter::defaultCenter().postNotificationName(KeyboardDidShowNotification, nullptr,
                                                                         userInfo(end));
        });
    m_panel->setFrame(m_frame);
    View::commitAnimations();
}

void Keyboard::hide(Window& window)
{
    m_visible = false;
    const Rect from = m_frame;
    NotificationCenter::defaultCenter().postNotificationName(KeyboardWillHideNotification, nullptr,
                                                             userInfo(from));
    View::beginAnimations("keyboardHide");
    View::setAnimationDuration(kSlideDuration);
    Ref<View> panel = m_panel;
    const unsigned slide = ++m_slide;
    View::setAnimationDidStopSelector(
        [this, from, panel, slide](const std::string&, bool, void*)
        {
            // If show, hide and show follow quickly as slides 1, 2 and 3, the callback of slide 2
            // sees 3 and must not remove the panel that the last show has put back.
            if (slide != m_slide)
                return;
            panel->removeFromSuperview();
            NotificationCenter::defaultCenter().postNotificationName(KeyboardDidHideNotification, nullptr,
                                                                     userInfo(from));
        });
    m_panel->setFrame({from.origin.x, window.bounds().size.height, from.size.width, from.size.height});
    View::commitAnimations();
    // Cleared only now, since the slide's target above and the user info are built from the old
    // frame, saved in from.
    m_frame = {};
}

} // namespace platform
