/*
 * Watches one X11 window per process through two channels that set the same flag: an SDL event
 * watch that sees the server's DestroyNotify, and an Xlib error handler that sees requests failing
 * on the window. Both read the watched display and window from one static record, which watch()
 * fills before it installs them and the destructor clears after it has removed them.
 */
#include "platform/ui/X11WindowWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace platform
{

namespace
{
// Xlib's error handler takes no context: one watched window per process (there is one window).
struct Watched
{
    Display* display = nullptr;
    ::Window window = 0;
    XErrorHandler previous = nullptr;
    std::atomic<bool> gone{false};
};

Watched& watched()
{
    static Watched w;
    return w;
}

int dropErrorsOnTheGoneWindow(Display* display, XErrorEvent* error)
{
    Watched& w = watched();
    // Resource ids are only meaningful per display, so both must match. Another error code on the
    // same window, such as BadMatch, still goes to the previous handler.
    const bool onTheWindow = display == w.display && error->resourceid == w.window;
    if (onTheWindow && (error->error_code == BadWindow || error->error_code == BadDrawable))
    {
        w.gone = true;
        return 0;
    }
    return w.previous ? w.previous(display, error) : 0;
}

int noticeDestroyNotify(void*, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 1;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched().window)
        watched().gone = true;
    return 1;
}
} // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads the caller's version from this field, so it must be filled before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    Watched& w = watched();
    w.display = info.info.x11.display;
    w.window = info.info.x11.window;
    w.gone = false;
    w.previous = XSetErrorHandler(dropErrorsOnTheGoneWindow);
    // SDL leaves these events off by default; without this the event watch would not see
    // DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(noticeDestroyNotify, nullptr);
    return std::unique_ptr<X11WindowWatch>(new X11WindowWatch());
}

X11WindowWatch::~X11WindowWatch()
{
    Watched& w = watched();
    SDL_DelEventWatch(noticeDestroyNotify, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    XSync(w.display, False);
    // Only when no one replaced the handler since.
    if (XErrorHandler current = XSetErrorHandler(w.previous); current != dropErrorsOnTheGoneWindow)
        XSetErrorHandler(current);
    w.display = nullptr;
    w.window = 0;
    w.previous = nullptr;
}

bool X11WindowWatch::gone() const
{
    return watched().gone;
}

} // namespace platform
