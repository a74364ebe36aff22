#include "platform/ui/WindowHost.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "platform/ui/X11WindowWatch.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform
{

struct WindowHost::Impl
{
    SDL_Window* window = nullptr;
    std::unique_ptr<X11WindowWatch> watch;
    int pictureWidth = 0;
    int pictureHeight = 0;
    // The window surface the last native show drew on, and its size: another one (a resize) is
    // drawn whole.
    SDL_Surface* shownOn = nullptr;
    int shownWidth = 0, shownHeight = 0;
    unsigned shows = 0;
};

bool WindowHost::displayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    // The page engine's private X server (platform/web) is no display for windows.
    if (const char* web = std::getenv("BD_PRIVATE_WEB_DISPLAY"); x && web && std::strcmp(x, web) == 0)
        x = nullptr;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

WindowHost::WindowHost(Window& window) : m_impl(std::make_unique<Impl>()), m_window(window) {}

std::unique_ptr<WindowHost> WindowHost::open(Window& window, const std::string& title)
{
    if (!displayAvailable())
        return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        logf("window: no display (%s); running headless", SDL_GetError());
        return nullptr;
    }
    // Without a reachable display SDL falls back to drivers that show nothing; unless someone
    // asked for one of those by name, that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    {
        logf("window: no display reachable (SDL chose \"%s\"); running headless", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Rect b = window.bounds();
    int width = int(b.size.width * window.screenScale() + 0.5f);
    int height = int(b.size.height * window.screenScale() + 0.5f);
    if (width <= 0 || height <= 0)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Fit a large picture (a tablet at scale 2) on the desktop; show() scales it.
    int shownWidth = width, shownHeight = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    {
        double fit = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
        shownWidth = std::max(1, int(width * fit));
        shownHeight = std::max(1, int(height * fit));
    }
    std::unique_ptr<WindowHost> host(new WindowHost(window));
    Impl& d = *host->m_impl;
    d.pictureWidth = width;
    d.pictureHeight = height;
    // The driver's own framebuffer, never one SDL would make from a GL texture: whatever the
    // environment asks for, SDL keeps its hands off the thread's GL state.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownWidth,
                                shownHeight, SDL_WINDOW_RESIZABLE);
    if (!d.window)
    {
        logf("window: cannot open an SDL window (%s); running headless", SDL_GetError());
        return nullptr;
    }
    if (!SDL_GetWindowSurface(d.window))
    {
        logf("window: the \"%s\" video driver offers no window surface without GL (%s); running headless",
             driver ? driver : "?", SDL_GetError());
        return nullptr;
    }
    d.watch = X11WindowWatch::watch(d.window);
    return host;
}

WindowHost::~WindowHost()
{
    // A window the server destroyed already is still SDL's to free; the watch drops the errors
    // that this causes before it goes.
    if (m_impl->window)
        SDL_DestroyWindow(m_impl->window);
    m_impl->watch.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace
{

// A resized window: the picture keeps its aspect ratio, the rest is black.
void blitLetterboxed(SDL_Surface* picture, SDL_Surface* target)
{
    const Rect place =
        WindowHost::letterbox(float(picture->w), float(picture->h), float(target->w), float(target->h));
    SDL_Rect to{int(std::lround(place.origin.x)), int(std::lround(place.origin.y)),
                std::max(1, int(std::lround(place.size.width))),
                std::max(1, int(std::lround(place.size.height)))};
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_BlitScaled(picture, nullptr, target, &to);
}

} // namespace

void WindowHost::show()
{
    Impl& d = *m_impl;
    if (closed())
        return;
    const Window::NativePicture picture = m_window.composedNativePicture();
    SDL_Surface* target = picture.pixels ? SDL_GetWindowSurface(d.window) : nullptr;
    if (!target)
        return;
    // The compositor's words are the window surface's usual format: unscaled, the blit is a copy of
    // rows, and only the pixels redrawn since the last show travel to the display. The whole
    // picture goes after a resize, and once a second so that what the desktop uncovered meanwhile
    // is drawn again.
    const bool whole = target != d.shownOn || target->w != d.shownWidth || target->h != d.shownHeight ||
                       picture.width != d.pictureWidth || picture.height != d.pictureHeight ||
                       ++d.shows % 60 == 0;
    const std::array<int, 4> box =
        whole ? std::array<int, 4>{0, 0, picture.width, picture.height} : picture.changed;
    if (box[2] <= box[0] || box[3] <= box[1])
        return;
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.pixels), picture.width,
                                           picture.height, 32, picture.stride, SDL_PIXELFORMAT_RGB888);
    if (!source)
        return;
    d.pictureWidth = picture.width;
    d.pictureHeight = picture.height;
    d.shownOn = target;
    d.shownWidth = target->w;
    d.shownHeight = target->h;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (target->w == picture.width && target->h == picture.height)
    {
        SDL_Rect rect{box[0], box[1], box[2] - box[0], box[3] - box[1]};
        SDL_Rect to = rect;
        SDL_BlitSurface(source, &rect, target, &to);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurfaceRects(d.window, &rect, 1);
        return;
    }
    blitLetterboxed(source, target);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(d.window);
}

void WindowHost::show(const RGBAFrame& frame)
{
    Impl& d = *m_impl;
    if (closed() || frame.empty() || frame.pixels.size() != std::size_t(frame.width) * frame.height * 4)
        return;
    // Made again after a resize by SDL itself; owned by the window.
    SDL_Surface* target = SDL_GetWindowSurface(d.window);
    if (!target)
        return;
    // The frame's bytes are only read.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame.pixels.data()), frame.width,
                                           frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!picture)
        return;
    d.pictureWidth = frame.width;
    d.pictureHeight = frame.height;
    d.shownOn = nullptr; // the next native show draws everything again
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    if (target->w == frame.width && target->h == frame.height)
        SDL_BlitSurface(picture, nullptr, target, nullptr);
    else
        blitLetterboxed(picture, target);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(d.window);
}

Rect WindowHost::letterbox(float pictureWidth, float pictureHeight, float areaWidth, float areaHeight)
{
    if (!(pictureWidth > 0 && pictureHeight > 0 && areaWidth > 0 && areaHeight > 0))
        return {0, 0, std::max(0.f, areaWidth), std::max(0.f, areaHeight)};
    const float scale = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
    const float width = pictureWidth * scale, height = pictureHeight * scale;
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

Point WindowHost::pictureFromWindow(float x, float y) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_impl->window, &w, &h);
    if (w <= 0 || h <= 0 || m_impl->pictureWidth <= 0 || m_impl->pictureHeight <= 0)
        return {x, y};
    // The same place as show() gives the picture, in the window's own coordinates.
    const Rect place =
        letterbox(float(m_impl->pictureWidth), float(m_impl->pictureHeight), float(w), float(h));
    return {(x - place.origin.x) * float(m_impl->pictureWidth) / place.size.width,
            (y - place.origin.y) * float(m_impl->pictureHeight) / place.size.height};
}

bool WindowHost::closed() const
{
    return m_impl->watch && m_impl->watch->gone();
}

unsigned WindowHost::sdlWindowID() const
{
    return m_impl->window ? SDL_GetWindowID(m_impl->window) : 0;
}

} // namespace platform
