#pragma once
// Reads the SDL event queue: the mouse's left button and fingers become touches, the arrow keys
// and a game controller's left stick tilt the accelerometer, closing the window asks to quit.
// Only used when the application shows an SDL window.

#include "platform/input/TouchInput.h"

#include <functional>
#include <memory>
#include <string>

namespace platform
{

class SDLInput
{
public:
    // A position in an SDL window's own coordinates in the pixels of the picture it shows.
    using PictureFromWindow = std::function<Point(float x, float y)>;

    // scale: pixels per point of the SDL window's picture; toPicture maps window positions onto
    // it (none: the window shows the picture at its own size).
    SDLInput(TouchInput& touches, float scale, PictureFromWindow toPicture = {});
    ~SDLInput();
    SDLInput(const SDLInput&) = delete;
    SDLInput& operator=(const SDLInput&) = delete;

    // Handles every pending event. False once the user asked to quit (window closed).
    bool pump();

    // Keys other than the arrows: F-keys as their number (F12 → 12), Backspace as 8, Return as
    // 13, Escape as 27; and typed text (UTF-8).
    enum class Key
    {
        Function,
        Backspace,
        Return,
        Escape
    };
    using KeyObserver = std::function<void(Key key, int number)>;
    void setKeyObserver(KeyObserver observer);
    using TextObserver = std::function<void(const std::string& text)>;
    void setTextObserver(TextObserver observer);
    // SDL's text input (composed characters, SDL_TEXTINPUT) on while the on-screen keyboard shows.
    static void setTextInputActive(bool active);

    // The tilt one arrow key gives, in g.
    static constexpr double kKeyTilt = 0.5;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
