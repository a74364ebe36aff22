#pragma once
// Notices when the X server destroys an SDL window that the application still uses: a window
// manager's forced close (or any other client) may destroy it without asking. From then on Xlib
// reports every request that still names the window as an error, and its default handler ends the
// process; the watch drops those errors (only those: errors of other resources still reach the
// handler that was there before) and tells the owner that the window is gone, so that the
// application ends as after a close.
//
// Kept apart from the window host so that the X headers' macros stay in one file.

#include <memory>

struct SDL_Window;

namespace platform
{

class X11WindowWatch
{
public:
    // A watch on the window, or nullptr when it is not an X11 window (Wayland, no display).
    static std::unique_ptr<X11WindowWatch> watch(SDL_Window* window);
    // Sends what is still queued for the server, so that its errors are dropped here; then the
    // error handler that was there before is back.
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Whether the server destroyed the window (its DestroyNotify came, or a request on it failed).
    [[nodiscard]] bool gone() const;

private:
    X11WindowWatch() = default;
};

} // namespace platform
