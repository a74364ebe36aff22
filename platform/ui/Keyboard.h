#pragma once
// The on-screen keyboard: a drawn keyboard (KeyboardView) that slides up from the bottom of the window over
// 0.25 s when a view becomes first responder and slides away when none is. Around each it posts
// the will/did pair, will before did, once per change: moving first responder from one field to
// another posts nothing. The user info carries the panel's end frame, centre and bounds (window
// points) as arrays of numbers.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Value.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/View.h"

namespace platform
{

class Window;

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// [x, y, width, height]
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
// [x, y]
inline constexpr const char* KeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";

class Keyboard
{
public:
    static Keyboard& shared();

    [[nodiscard]] bool isVisible() const { return m_visible; }
    // The panel's frame in the window while shown (or sliding in).
    [[nodiscard]] Rect frame() const { return m_frame; }
    // Heights: phone portrait 216, landscape 162; tablet 264 and 352.
    [[nodiscard]] static float heightFor(bool tablet, bool landscape);
    static constexpr double kSlideDuration = 0.25;
    // Reads a rect written by the notifications.
    [[nodiscard]] static Rect rectFromUserInfo(const Dictionary& info, std::string_view key);
    // The panel's size in a notification's user info (its bounds, else its end frame), in the
    // window's points and orientation; zero when the info carries neither.
    [[nodiscard]] static Size sizeFromUserInfo(const Dictionary& info);

    // The window's first responder changed; shows or hides the panel.
    void firstResponderChanged(Window& window);
    // The drawn keyboard (null until first shown).
    [[nodiscard]] KeyboardView* view() const { return m_panel.get(); }
    // The window goes away: a keyboard shown in it hides at once (will and did), its slide stopped.
    void windowWillClose(Window& window);

private:
    void show(Window& window);
    void hide(Window& window);

    bool m_visible = false;
    // Counts the slides begun: a slide's end posts its "did" only while no later slide (or a
    // closing window) has replaced it.
    unsigned m_slide = 0;
    Rect m_frame{};
    Ref<KeyboardView> m_panel;
    Window* m_window = nullptr;
};

} // namespace platform
