#include "platform/ui/WindowHost.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform
{

struct WindowHost::Impl
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

bool WindowHost::displayAvailable()
{
    const char* x = std::getenv("DISPLAY");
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
    // Fit a large picture (a tablet at scale 2) on the desktop; the renderer scales it.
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
    d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownWidth,
                                shownHeight, SDL_WINDOW_RESIZABLE);
    // A software renderer: SDL must not make GL contexts of its own current on the thread that
    // renders the frames (nor change the thread's EGL API). The picture is already in memory.
    if (d.window)
        d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (!d.window || !d.renderer)
    {
        logf("window: cannot open an SDL window (%s); running headless", SDL_GetError());
        return nullptr;
    }
    // Input arrives in the picture's pixels whatever the SDL window's size.
    SDL_RenderSetLogicalSize(d.renderer, width, height);
    return host;
}

WindowHost::~WindowHost()
{
    if (m_impl->texture)
        SDL_DestroyTexture(m_impl->texture);
    if (m_impl->renderer)
        SDL_DestroyRenderer(m_impl->renderer);
    if (m_impl->window)
        SDL_DestroyWindow(m_impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::show()
{
    show(m_window.composedFrame());
}

void WindowHost::show(const RGBAFrame& frame)
{
    Impl& d = *m_impl;
    if (frame.empty() || frame.pixels.size() != std::size_t(frame.width) * frame.height * 4)
        return;
    if (!d.texture || d.textureWidth != frame.width || d.textureHeight != frame.height)
    {
        if (d.texture)
            SDL_DestroyTexture(d.texture);
        d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                      frame.width, frame.height);
        d.textureWidth = frame.width;
        d.textureHeight = frame.height;
        if (!d.texture)
            return;
    }
    SDL_UpdateTexture(d.texture, nullptr, frame.pixels.data(), frame.width * 4);
    SDL_RenderClear(d.renderer);
    SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
    SDL_RenderPresent(d.renderer);
}

unsigned WindowHost::sdlWindowID() const
{
    return m_impl->window ? SDL_GetWindowID(m_impl->window) : 0;
}

} // namespace platform
