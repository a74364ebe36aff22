/*
 * Pushes made-up events into SDL's queue, then pumps them through SDLInput. Mouse events go on to
 * TouchInput, which delivers touches to a recording view that fills the window, while arrow keys
 * change the shared accelerometer. Events are handled in the order they were pushed, so a test can
 * queue a whole gesture before one pump().
 */
#include "platform/input/SDLInput.h"
#include "platform/input/Accelerometer.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace
{

struct Recorder : View
{
    std::vector<std::pair<TouchPhase, Point>> seen;
    std::vector<Touch*> touches;
    // Looks at the first touch of the set alone, which is enough for a single mouse. The stored
    // Touch pointers own nothing and serve to compare identity.
    void note(TouchPhase p, const TouchSet& t)
    {
        seen.emplace_back(p, t.front()->locationInView(this));
        touches.push_back(t.front());
    }
    void touchesBegan(const TouchSet& t, Event*) override { note(TouchPhase::Began, t); }
    void touchesMoved(const TouchSet& t, Event*) override { note(TouchPhase::Moved, t); }
    void touchesEnded(const TouchSet& t, Event*) override { note(TouchPhase::Ended, t); }
    void touchesCancelled(const TouchSet& t, Event*) override { note(TouchPhase::Cancelled, t); }
};

void pushMouseButton(Uint32 type, int x, int y, Uint32 which = 0)
{
    // Zeroing the event gives the fields that are not set here a known value.
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void pushMouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class SDLInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({{0, 0}, {320, 480}});
        view = make<Recorder>();
        view->initWithFrame({{0, 0}, {320, 480}});
        window->addSubview(view.get());
        touches = std::make_unique<TouchInput>(window.get());
        // SDLInput is built on the TouchInput, so that one is created first, and TearDown drops
        // SDLInput first.
        input = std::make_unique<SDLInput>(*touches, 2.f); // the SDL picture is at scale 2
        // The queue belongs to the whole process; events left from start-up or an earlier test
        // would be pumped along with this test's own.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        input.reset();
        // The arrow key test ends with the up key still held, so the tilt has to be put back to
        // rest for later tests.
        Accelerometer::sharedAccelerometer()->setCurrentReading(0, 0, -1);
    }
    Ref<Window> window;
    Ref<Recorder> view;
    std::unique_ptr<TouchInput> touches;
    std::unique_ptr<SDLInput> input;
};

TEST_F(SDLInputTest, TheLeftMouseButtonIsOneTouchInPoints)
{
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    pushMouseMotion(120, 220);
    pushMouseMotion(140, 260, SDL_TOUCH_MOUSEID); // made by SDL from a finger: not a second source
    pushMouseButton(SDL_MOUSEBUTTONUP, 130, 240);
    pushMouseMotion(10, 10); // button up: no touch
    EXPECT_TRUE(input->pump());
    ASSERT_EQ(view->seen.size(), 3u);
    // Positions are divided by the picture scale of 2: (100, 200) becomes (50, 100).
    EXPECT_EQ(view->seen[0], (std::pair{TouchPhase::Began, Point{50, 100}}));
    EXPECT_EQ(view->seen[1], (std::pair{TouchPhase::Moved, Point{60, 110}}));
    EXPECT_EQ(view->seen[2], (std::pair{TouchPhase::Ended, Point{65, 120}}));
    // The same Touch object serves from press to release.
    EXPECT_EQ(view->touches[0], view->touches[2]);
    EXPECT_EQ(touches->activeTouchCount(), 0u);
}

// A window shown at half the picture's size (a tablet picture fitted on a desktop): window
// positions map onto the picture before they become points.
TEST_F(SDLInputTest, WindowPositionsMapOntoThePictureItShows)
{
    // The mapping runs before the division by scale: 100 in the window is 200 in the picture and
    // 100 in points, so the expected points equal the window positions.
    input = std::make_unique<SDLInput>(*touches, 2.f, [](float x, float y) { return Point{x * 2, y * 2}; });
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    pushMouseButton(SDL_MOUSEBUTTONUP, 150, 210);
    EXPECT_TRUE(input->pump());
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[0], (std::pair{TouchPhase::Began, Point{100, 200}}));
    EXPECT_EQ(view->seen[1], (std::pair{TouchPhase::Ended, Point{150, 210}}));
}

TEST_F(SDLInputTest, LosingFocusCancelsTheTouchesThatAreDown)
{
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // The touch is already cancelled when this release is handled, so it adds no third entry.
    pushMouseButton(SDL_MOUSEBUTTONUP, 10, 10);
    input->pump();
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[1].first, TouchPhase::Cancelled);
}

TEST_F(SDLInputTest, ArrowKeysTiltTheAccelerometer)
{
    auto* acc = Accelerometer::sharedAccelerometer();
    pushKey(SDL_KEYDOWN, SDLK_LEFT);
    pushKey(SDL_KEYDOWN, SDLK_UP);
    input->pump();
    // Left is negative x and up is positive y. The axes are independent: releasing left below
    // returns x to 0 while y keeps its tilt.
    EXPECT_DOUBLE_EQ(acc->currentX(), -SDLInput::kKeyTilt);
    EXPECT_DOUBLE_EQ(acc->currentY(), SDLInput::kKeyTilt);
    pushKey(SDL_KEYUP, SDLK_LEFT);
    input->pump();
    EXPECT_DOUBLE_EQ(acc->currentX(), 0);
    EXPECT_DOUBLE_EQ(acc->currentY(), SDLInput::kKeyTilt);
}

TEST_F(SDLInputTest, QuitEndsThePump)
{
    // The queue was flushed in SetUp, so this also shows that a pump with nothing to do returns
    // true.
    EXPECT_TRUE(input->pump());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(input->pump());
}

} // namespace
