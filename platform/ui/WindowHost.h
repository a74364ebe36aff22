#pragma once
// Shows a window's composed picture in an SDL2 window when a display exists (DISPLAY or
// WAYLAND_DISPLAY set and SDL video starts); otherwise the application runs headless.
//
// The picture is already in memory, so the SDL window shows it through the video driver's own
// window surface (shared memory or an image on X) with no GL at all: SDL never makes a context of
// its own current on the thread whose EGL context renders the frames.

#include "platform/foundation/Geometry.h"
#include "platform/gl/Frame.h"

#include <memory>
#include <string>

namespace platform
{

class Window;

class WindowHost
{
public:
    // Whether a display can be used: DISPLAY or WAYLAND_DISPLAY is set (SDL is not started).
    [[nodiscard]] static bool displayAvailable();
    // An SDL window of the window's size in pixels (bounds × screen scale), or nullptr when SDL
    // video cannot start, the window cannot be made or the driver offers no window surface
    // without GL (the reason is logged on one line).
    static std::unique_ptr<WindowHost> open(Window& window, const std::string& title);

    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Shows the window's composed picture now.
    void show();
    // Shows a given picture in the SDL window: scaled to fit with its aspect ratio kept, centred,
    // and black bars on the sides (or above and below) that it leaves free.
    void show(const RGBAFrame& frame);

    // Where a picture of the given size is shown in an area of the given size: as large as fits
    // with its aspect ratio kept, centred (the area itself when either is empty).
    [[nodiscard]] static Rect letterbox(float pictureWidth, float pictureHeight, float areaWidth,
                                        float areaHeight);

    // A position in the SDL window (its own coordinates, as SDL's mouse events give them) in the
    // picture's pixels; a position on a bar lies outside the picture.
    [[nodiscard]] Point pictureFromWindow(float x, float y) const;

    // Whether something other than the application destroyed the window (on X11: a window
    // manager's forced close); nothing is shown any more, and the application ends as after a
    // close. The events are pumped before this is read.
    [[nodiscard]] bool closed() const;

    // The SDL window id, to match SDL events to this host.
    [[nodiscard]] unsigned sdlWindowID() const;
    [[nodiscard]] Window& window() const { return m_window; }

private:
    explicit WindowHost(Window& window);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Window& m_window;
};

} // namespace platform
