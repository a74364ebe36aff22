#pragma once
// Reads the SDL event queue: the mouse's left button and fingers become touches, the arrow keys
// and a game controller's left stick tilt the accelerometer, closing the window asks to quit.
// Only used when the application shows an SDL window.

#include "platform/input/TouchInput.h"

#include <memory>

namespace platform
{

class SDLInput
{
public:
    // scale: pixels per point of the SDL window's picture (input arrives in its pixels).
    SDLInput(TouchInput& touches, float scale);
    ~SDLInput();
    SDLInput(const SDLInput&) = delete;
    SDLInput& operator=(const SDLInput&) = delete;

    // Handles every pending event. False once the user asked to quit (window closed).
    bool pump();

    // The tilt one arrow key gives, in g.
    static constexpr double kKeyTilt = 0.5;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
