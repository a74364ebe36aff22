// The window host on SDL's dummy video driver: a real SDL window and window surface in memory, no
// display and no GL. What show() puts on the surface is what a desktop would show.

#include "platform/ui/WindowHost.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace
{

// Sets environment variables for one test and puts them back afterwards.
class Environment
{
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A 4x2 picture of eight different opaque colours.
RGBAFrame picture()
{
    RGBAFrame f;
    f.width = 4;
    f.height = 2;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            f.pixels.insert(f.pixels.end(),
                            {std::uint8_t(40 * x + 10), std::uint8_t(100 * y + 20), 200, 255});
    return f;
}

// The colour at (x, y) of the SDL window's surface as 0xRRGGBBAA.
std::uint32_t shown(SDL_Surface* s, int x, int y)
{
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    std::uint32_t value = 0;
    std::memcpy(&value, row + std::size_t(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format))
        a = 255;
    return std::uint32_t(r) << 24 | std::uint32_t(g) << 16 | std::uint32_t(b) << 8 | a;
}

class WindowHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        env.set("DISPLAY", ":99");
        env.set("WAYLAND_DISPLAY", nullptr);
        env.set("SDL_VIDEODRIVER", "dummy");
        window = Window::windowWithFrame({{0, 0}, {4, 2}});
        window->setScreenScale(1);
    }
    Environment env;
    Ref<Window> window;
};

TEST_F(WindowHostTest, ThePictureIsShownOnTheWindowSurfaceAndScaledWithTheWindow)
{
    auto host = WindowHost::open(*window, "test");
    ASSERT_TRUE(host);
    SDL_Window* w = SDL_GetWindowFromID(host->sdlWindowID());
    ASSERT_NE(w, nullptr);
    const RGBAFrame f = picture();

    host->show(f);
    SDL_Surface* s = SDL_GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 4);
    ASSERT_EQ(s->h, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(shown(s, x, y), f.rgba(x, y)) << x << "," << y;
    EXPECT_EQ(host->pictureFromWindow(3, 1), (Point{3, 1}));

    // The user makes the window twice as large: the picture fills it, and input maps back.
    SDL_SetWindowSize(w, 8, 4);
    host->show(f);
    s = SDL_GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 8);
    ASSERT_EQ(s->h, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shown(s, x, y), f.rgba(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(host->pictureFromWindow(6, 2), (Point{3, 1}));
}

// show() puts the window's own composed picture on the surface, and after a change only the pixels
// that were drawn again: a pixel elsewhere on the surface is left as it was (here: scribbled on).
// A resize shows everything again, scaled.
TEST_F(WindowHostTest, TheWindowsPictureIsShownAndAfterAChangeOnlyWhatWasDrawnAgain)
{
    auto left = View::viewWithFrame({{0, 0}, {2, 2}});
    left->setBackgroundColor(Color::colorWithRed(1, 0, 0, 1));
    auto right = View::viewWithFrame({{2, 0}, {2, 2}});
    right->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
    window->addSubview(left.get());
    window->addSubview(right.get());
    auto host = WindowHost::open(*window, "test");
    ASSERT_TRUE(host);
    SDL_Window* w = SDL_GetWindowFromID(host->sdlWindowID());
    ASSERT_NE(w, nullptr);
    auto surfaceShows = [&](const RGBAFrame& f, int scale)
    {
        SDL_Surface* s = SDL_GetWindowSurface(w);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, 4 * scale);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                EXPECT_EQ(shown(s, x, y), f.rgba(x / scale, y / scale)) << x << "," << y;
    };
    host->show();
    surfaceShows(window->composedFrame(), 1);

    SDL_Surface* s = SDL_GetWindowSurface(w);
    SDL_Rect scribble{3, 1, 1, 1};
    SDL_FillRect(s, &scribble, SDL_MapRGB(s->format, 0, 255, 0));
    left->setBackgroundColor(Color::colorWithRed(1, 1, 0, 1));
    host->show();
    EXPECT_EQ(shown(s, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(shown(s, 1, 1), 0xFFFF00FFu);
    EXPECT_EQ(shown(s, 2, 0), 0x0000FFFFu);
    EXPECT_EQ(shown(s, 3, 1), 0x00FF00FFu) << "a pixel that was not drawn again is not copied";

    SDL_SetWindowSize(w, 8, 4);
    host->show();
    surfaceShows(window->composedFrame(), 2);
}

TEST_F(WindowHostTest, AResizedWindowKeepsThePicturesAspectWithBlackBarsAndInputMapsThroughThem)
{
    auto host = WindowHost::open(*window, "test");
    ASSERT_TRUE(host);
    SDL_Window* w = SDL_GetWindowFromID(host->sdlWindowID());
    ASSERT_NE(w, nullptr);
    const RGBAFrame f = picture();
    constexpr std::uint32_t kBar = 0x000000ff;
    struct Case
    {
        int width, height;
        Rect place; // where the 4x2 picture shows
    };
    for (const Case& c : {Case{16, 4, {4, 0, 8, 4}}, Case{4, 8, {0, 3, 4, 2}}, Case{8, 4, {0, 0, 8, 4}},
                          Case{12, 2, {4, 0, 4, 2}}})
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(WindowHost::letterbox(4, 2, float(c.width), float(c.height)), c.place);
        SDL_SetWindowSize(w, c.width, c.height);
        host->show(f);
        SDL_Surface* s = SDL_GetWindowSurface(w);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, c.width);
        ASSERT_EQ(s->h, c.height);
        const float scale = c.place.size.width / 4;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const float px = (float(x) + 0.5f - c.place.origin.x) / scale;
                const float py = (float(y) + 0.5f - c.place.origin.y) / scale;
                // Pixels cut by the picture's edge (a half-pixel offset) may be either.
                if (px > -0.5f / scale && px < 0.5f / scale)
                    continue;
                if (px > 4 - 0.5f / scale && px < 4 + 0.5f / scale)
                    continue;
                const bool inside = px >= 0 && px < 4 && py >= 0 && py < 2;
                EXPECT_EQ(shown(s, x, y), inside ? f.rgba(int(px), int(py)) : kBar) << x << "," << y;
            }
        // Input maps back through the same place; a bar lies outside the picture.
        const Point corner = host->pictureFromWindow(c.place.origin.x + c.place.size.width,
                                                     c.place.origin.y + c.place.size.height);
        EXPECT_FLOAT_EQ(corner.x, 4);
        EXPECT_FLOAT_EQ(corner.y, 2);
        const Point bar = host->pictureFromWindow(0, 0);
        EXPECT_TRUE(c.place.origin == (Point{0, 0}) || bar.x < 0 || bar.y < 0) << bar.x << "," << bar.y;
    }
}

TEST_F(WindowHostTest, AFrameThatIsNotWholeLeavesTheWindowAsItWas)
{
    auto host = WindowHost::open(*window, "test");
    ASSERT_TRUE(host);
    SDL_Window* w = SDL_GetWindowFromID(host->sdlWindowID());
    const RGBAFrame f = picture();
    host->show(f);
    RGBAFrame cut = f;
    cut.pixels.resize(cut.pixels.size() - 4);
    for (auto& p : cut.pixels)
        p = 0;
    host->show(cut);
    host->show(RGBAFrame{});
    SDL_Surface* s = SDL_GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shown(s, 0, 0), f.rgba(0, 0));
    EXPECT_EQ(shown(s, 3, 1), f.rgba(3, 1));
}

TEST_F(WindowHostTest, WithoutADisplayThereIsNoWindow)
{
    env.set("DISPLAY", nullptr);
    EXPECT_FALSE(WindowHost::displayAvailable());
    EXPECT_FALSE(WindowHost::open(*window, "test"));
}

} // namespace
