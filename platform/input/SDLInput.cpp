/*
 * Turns SDL events into touches, accelerometer tilt, and calls to the key and text observers. pump
 * drains the event queue into Impl::handle, which keeps the state that must last between events:
 * the mouse button, the arrow keys, the open controllers and the quit request. Mouse and finger
 * positions pass through the same mapping to picture points before they reach TouchInput. Arrow
 * keys and the left stick both write the shared Accelerometer's current reading, so the latest
 * event decides.
 */
#include "platform/input/SDLInput.h"

#include "platform/input/Accelerometer.h"

#include <SDL.h>

#include <map>
#include <utility>

namespace platform
{

struct SDLInput::Impl
{
    TouchInput& touches;
    float scale;
    PictureFromWindow toPicture;
    bool mouseDown = false;
    bool quit = false;
    int keyX = 0, keyY = 0; // -1, 0, 1 per axis from the arrow keys
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    KeyObserver keyObserver;
    TextObserver textObserver;

    // A scale of zero, below zero or NaN becomes 1, so points never divides by it.
    Impl(TouchInput& t, float s, PictureFromWindow map)
        : touches(t), scale(s > 0 ? s : 1), toPicture(std::move(map))
    {
    }

    // A window position in points of the picture.
    Point points(float x, float y) const
    {
        // The mapping to the picture comes first, then the scale: with no mapping and a scale of
        // 2, window position (100, 60) becomes (50, 30).
        Point p = toPicture ? toPicture(x, y) : Point{x, y};
        return {p.x / scale, p.y / scale};
    }

    // Sets all three axes, so an arrow key also replaces a tilt left by the controller.
    void tiltFromKeys()
    {
        auto* a = Accelerometer::sharedAccelerometer();
        a->setCurrentReading(keyX * kKeyTilt, keyY * kKeyTilt, -1);
    }

    void handle(const SDL_Event& e)
    {
        // The mouse acts as one more finger under an id of its own.
        constexpr std::int64_t kMouseFinger = -1;
        switch (e.type)
        {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                // The release may go to another window, so the button is forgotten along with the
                // touches; a late button-up is then ignored and ends no touch twice.
                mouseDown = false;
                touches.cancelAll();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event under SDL_TOUCH_MOUSEID; skipping those
            // keeps one finger from counting twice. mouseDown takes the result of begin, so a
            // press that was not accepted sends no moves and no end.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !mouseDown)
                mouseDown = touches.begin(kMouseFinger, points(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown)
                touches.move(kMouseFinger, points(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown)
            {
                mouseDown = false;
                touches.end(kMouseFinger, points(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            // Finger positions are fractions of the window; the window shows the whole picture.
            SDL_Window* w = SDL_GetWindowFromID(e.tfinger.windowID);
            int ww = 0, wh = 0;
            if (w)
                SDL_GetWindowSize(w, &ww, &wh);
            // Without a window size the fractions cannot be turned into a position, so the event
            // is dropped.
            if (ww <= 0 || wh <= 0)
                break;
            Point p = points(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
            std::int64_t finger = std::int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                touches.begin(finger, p);
            else if (e.type == SDL_FINGERMOTION)
                touches.move(finger, p);
            else
                touches.end(finger, p);
            break;
        }
        case SDL_TEXTINPUT:
            if (textObserver)
                textObserver(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            if (e.key.repeat)
                break;
            int on = e.type == SDL_KEYDOWN ? 1 : 0;
            switch (e.key.keysym.sym)
            {
            case SDLK_LEFT:
                // A release clears the axis only if it still points this key's way: hold left
                // (-1), press right (1), release left, and it stays 1.
                keyX = on ? -1 : (keyX < 0 ? 0 : keyX);
                break;
            case SDLK_RIGHT:
                keyX = on ? 1 : (keyX > 0 ? 0 : keyX);
                break;
            case SDLK_UP:
                keyY = on ? 1 : (keyY > 0 ? 0 : keyY);
                break;
            case SDLK_DOWN:
                keyY = on ? -1 : (keyY < 0 ? 0 : keyY);
                break;
            default:
                if (on && keyObserver)
                {
                    SDL_Keycode k = e.key.keysym.sym;
                    // The F1 to F12 codes are consecutive, so F3 reports 3.
                    if (k >= SDLK_F1 && k <= SDLK_F12)
                        keyObserver(Key::Function, int(k - SDLK_F1) + 1);
                    else if (k == SDLK_BACKSPACE)
                        keyObserver(Key::Backspace, 8);
                    else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
                        keyObserver(Key::Return, 13);
                    else if (k == SDLK_ESCAPE)
                        keyObserver(Key::Escape, 27);
                }
                // Returns and does not break, so that keys other than the arrows leave the tilt as
                // it is.
                return;
            }
            tiltFromKeys();
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, but on removal it is an instance id, so the map is
            // keyed by instance id.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
        {
            auto it = controllers.find(e.cdevice.which);
            if (it != controllers.end())
            {
                SDL_GameControllerClose(it->second);
                controllers.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
        {
            auto* a = Accelerometer::sharedAccelerometer();
            double v = e.caxis.value / 32767.0;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                a->setCurrentReading(v, a->currentY(), a->currentZ());
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                a->setCurrentReading(a->currentX(), -v, a->currentZ());
            break;
        }
        default:
            break;
        }
    }
};

SDLInput::SDLInput(TouchInput& touches, float scale, PictureFromWindow toPicture)
    : m_impl(std::make_unique<Impl>(touches, scale, std::move(toPicture)))
{
    SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

SDLInput::~SDLInput()
{
    // Controllers are closed while their subsystem is still running.
    for (auto& [id, c] : m_impl->controllers)
        SDL_GameControllerClose(c);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

void SDLInput::setKeyObserver(KeyObserver observer)
{
    m_impl->keyObserver = std::move(observer);
}

void SDLInput::setTextObserver(TextObserver observer)
{
    m_impl->textObserver = std::move(observer);
}

bool SDLInput::pump()
{
    SDL_Event e;
    // Handles everything queued before returning; once quit is set, every later call returns false
    // as well.
    while (SDL_PollEvent(&e))
        m_impl->handle(e);
    return !m_impl->quit;
}

void SDLInput::setTextInputActive(bool active)
{
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace platform
