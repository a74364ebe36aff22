#pragma once
// The application delegate: builds the window, the director and the GL view at launch and runs
// the first scene; drives the frames from the application loop (the display link, headless or in
// an SDL window); tears the engine down at termination.

#include "game/HostOptions.h"
#include "game/HostUI.h"

#include "platform/foundation/Application.h"
#include "platform/input/SDLInput.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <cstdint>
#include <memory>

class EAGLView;

class BrinedashAppDelegate : public platform::ApplicationDelegate
{
public:
    explicit BrinedashAppDelegate(host::HostOptions options);
    ~BrinedashAppDelegate() override;

    void applicationDidFinishLaunching(platform::Application& application) override;
    void applicationWillResignActive(platform::Application& application) override;
    void applicationDidBecomeActive(platform::Application& application) override;
    void applicationDidEnterBackground(platform::Application& application) override;
    void applicationWillEnterForeground(platform::Application& application) override;
    void applicationDidReceiveMemoryWarning(platform::Application& application) override;
    void applicationWillTerminate(platform::Application& application) override;

    // One pass of the application loop: window events, scripted touches, layout, the headless
    // display-link refresh, showing a new picture, the frame limit.
    void iterate(platform::Application& application);

    // 0 when all went well.
    [[nodiscard]] int exitCode() const { return m_exitCode; }
    [[nodiscard]] platform::Window* window() const { return m_window.get(); }

private:
    void injectTouchesBeforeFrame(long long frame);
    // The run's own end (its last frame, a headless script's end): true when the application quits
    // now, false while a screenshot to take waits for the views to stop moving.
    bool endRun(platform::Application& application);

    host::HostOptions m_options;
    platform::Ref<platform::Window> m_window;
    platform::Ref<EAGLView> m_glView;
    std::unique_ptr<platform::WindowHost> m_host;
    std::unique_ptr<platform::TouchInput> m_touches;
    std::unique_ptr<platform::SDLInput> m_sdlInput;
    std::unique_ptr<host::HostUI> m_ui;
    std::uint64_t m_shownFrames = 0;
    bool m_screenshotWritten = false;
    bool m_ending = false;
    double m_endingSince = 0;
    int m_exitCode = 0;
};
