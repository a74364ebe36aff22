#include "game/BrinedashAppDelegate.h"

#include "game/KitStartup.h"
#include "game/MenuScene.h"
#include "game/SceneNames.h"

#include "engine/core/EAGLView.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"

#include "kit/app/VZKitStart.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/gl/DisplayLink.h"
#include "platform/gl/GLContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"

#include <chrono>
#include <thread>

using platform::log;
using platform::logf;

namespace
{
// Until the game's scenes exist, each frame is cleared to the sea's colour.
constexpr float kClearRed = 0x1e / 255.f, kClearGreen = 0x5a / 255.f, kClearBlue = 0x8c / 255.f;
constexpr std::int64_t kScriptFinger = 1000;
// How long the end of a run with a screenshot waits at most for the views to stop moving.
constexpr double kSettleSeconds = 3;

// Whether a shown view still slides, fades or turns.
bool animates(const platform::View& view)
{
    if (view.isHidden())
        return false;
    if (view.layer()->hasRunningAnimations())
        return true;
    for (const auto& child : view.subviews())
        if (animates(*child))
            return true;
    return false;
}
} // namespace

BrinedashAppDelegate::BrinedashAppDelegate(host::HostOptions options) : m_options(std::move(options)) {}

BrinedashAppDelegate::~BrinedashAppDelegate() = default;

void BrinedashAppDelegate::applicationDidFinishLaunching(platform::Application& application)
{
    const platform::Rect screen = platform::Screen::mainScreen()->bounds();
    const float scale = platform::Screen::mainScreen()->scale();

    // The window over the main screen's bounds, shown on the desktop when one is reachable; a
    // window that cannot open leaves the application headless (WindowHost logs why).
    m_window = platform::Window::windowWithFrame(screen);
    m_window->setScreenScale(scale);
    if (!m_options.headless && platform::WindowHost::displayAvailable())
        m_host = platform::WindowHost::open(*m_window, "Brinedash");

    // Headless, the display link refreshes once per pass of the loop: frames as fast as they come.
    // So too under a virtual clock, where only the script's waits move time: a frame per pass.
    const bool virtualTime = platform::clock().isVirtual();
    platform::DisplayLink::setPacing(m_host && !virtualTime ? platform::DisplayLink::Pacing::Timed
                                                            : platform::DisplayLink::Pacing::Manual);

    // The director as the display-link kind, or the timer kind when the system refuses.
    if (!GXDirector::setDirectorType(kGXDirectorTypeDisplayLink))
        GXDirector::setDirectorType(kGXDirectorTypeNSTimer);
    auto* director = static_cast<GXDirectorIOS*>(GXDirector::sharedDirector());

    // The root view controller with a full-screen layout.
    auto root = platform::ViewController::controller();
    root->setWantsFullScreenLayout(true);
    m_window->setRootViewController(root);

    // The GL view: RGB565 colour, no depth buffer.
    m_glView = EAGLView::viewWithFrame(screen, platform::kEAGLColorFormatRGB565, 0);
    if (!m_glView)
    {
        log("brinedash: cannot make the GL view (no OpenGL ES 1.1 context)");
        m_exitCode = 1;
        application.quit();
        return;
    }
    root->view()->addSubview(m_glView.get());
    m_window->makeKeyAndVisible();

    director->setOpenGLView(m_glView.get());
    if (scale == 2 && !director->enableRetinaDisplay(true))
        log("brinedash: the high-resolution display could not be enabled");
    director->setDeviceOrientation(kGXDeviceOrientationPortrait);
    director->setAnimationInterval(1.0 / 60);
    director->setDisplayFPS(true);
    application.setIdleTimerDisabled(true);
    m_window->layoutIfNeeded();
    glClearColor(kClearRed, kClearGreen, kClearBlue, 1);

    m_touches = std::make_unique<platform::TouchInput>(m_window.get());
    if (m_host)
        m_sdlInput = std::make_unique<platform::SDLInput>(*m_touches, scale,
                                                          [host = m_host.get()](float x, float y)
                                                          { return host->pictureFromWindow(x, y); });
    // The kit's notices show whether the kit starts or not; they find their files in its bundle.
    vz::app::useResources(m_options.resourcesDirectory);
    m_ui = std::make_unique<host::HostUI>(*m_window);
    if (m_sdlInput)
        m_ui->attachKeyboard(*m_sdlInput);
    // A script taps the game's menu items by the text they show, found in the running scene.
    m_ui->setNamedFrameProvider(
        [glView = m_glView.get()]
        {
            GXDirector* d = GXDirector::sharedDirector();
            return host::namedMenuItems(d->runningScene(), *d, glView);
        });
    // Escape activates the running scene's "Back" item, where it has one.
    m_ui->setEscapeAction(
        []
        {
            if (GXMenuItem* back =
                    host::findMenuItemNamed(GXDirector::sharedDirector()->runningScene(), "Back"))
                back->activate();
        });
    if (!m_options.uiScript.empty() && !m_ui->loadScript(m_options.uiScript))
    {
        m_exitCode = 2;
        application.quit();
        return;
    }
    logf("brinedash: %s, %s %gx%g points at scale %g, %s", platform::gl::describe().c_str(),
         platform::userInterfaceIdiom() == platform::UserInterfaceIdiom::Pad ? "tablet" : "phone",
         double(screen.size.width), double(screen.size.height), double(scale),
         m_host ? "in a window" : "headless");

    auto scene = host::makeMenuScene(m_options.transition);
    if (!scene)
    {
        log("brinedash: cannot make the menu scene");
        m_exitCode = 1;
        application.quit();
        return;
    }
    director->runWithScene(scene.get());
    host::startKit(m_options);
    application.setIterationHook([this, &application] { iterate(application); });
    // A pass that waited for time to pass would wait forever under a virtual clock.
    if (!m_host || virtualTime)
        application.setIterationWait(0);
}

void BrinedashAppDelegate::injectTouchesBeforeFrame(long long frame)
{
    for (const auto& t : m_options.touches)
    {
        const long long start = t.frame;
        const long long last = start + (t.drag ? 2 : 1);
        if (frame < start || frame > last)
            continue;
        platform::TouchPhase phase;
        platform::Point at = t.from;
        if (frame == start)
            phase = platform::TouchPhase::Began;
        else if (frame == last)
            phase = platform::TouchPhase::Ended, at = t.to;
        else
            phase = platform::TouchPhase::Moved, at = t.to;
        const char* names[] = {"began", "moved", "stationary", "ended", "cancelled"};
        if (m_touches->send({{kScriptFinger, phase, at}}))
            logf("brinedash: touch %s at %g,%g before frame %lld", names[int(phase)], double(at.x),
                 double(at.y), frame);
    }
}

void BrinedashAppDelegate::iterate(platform::Application& application)
{
    if (m_sdlInput && !m_sdlInput->pump())
    {
        application.quit();
        return;
    }
    if (m_host && m_host->closed())
    {
        log("brinedash: the window was destroyed from outside; ending as after a close");
        application.quit();
        return;
    }
    const long long presented = (long long)m_window->frameCount();
    if (m_ending || (m_options.frames > 0 && presented >= m_options.frames))
    {
        if (endRun(application))
            return;
    }
    else
    {
        injectTouchesBeforeFrame(presented + 1);
        // The script starts once the game's first scene runs, so that its first line can tap the
        // menu.
        if (m_ui && m_ui->hasScript() && presented > 0 && GXDirector::sharedDirector()->runningScene())
        {
            if (!m_ui->step())
                m_exitCode = 1;
            // Headless, a script's end (or failure) ends the run.
            if (!m_host && m_ui->scriptFinished() && endRun(application))
                return;
        }
    }
    m_window->layoutIfNeeded();
    platform::DisplayLink::refresh();
    if (m_host && (m_window->frameCount() != m_shownFrames || m_window->needsCompose()))
    {
        m_shownFrames = m_window->frameCount();
        m_host->show();
    }
    if (!m_ending && m_options.frames > 0 && (long long)m_window->frameCount() >= m_options.frames &&
        endRun(application))
        return;
    // In a window under a virtual clock with no script left to move time, the picture stands
    // still; the loop then goes at the display's pace rather than as fast as it can.
    if (m_host && platform::clock().isVirtual() && (!m_ui || !m_ui->hasScript() || m_ui->scriptFinished()))
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

bool BrinedashAppDelegate::endRun(platform::Application& application)
{
    platform::Clock& clock = platform::clock();
    if (!m_ending)
    {
        m_ending = true;
        m_endingSince = clock.now();
    }
    // The picture is taken once nothing slides or fades any more (a sheet coming in, a notice), not
    // half-way; the frames go on meanwhile, and a virtual clock moves a frame at each pass.
    const bool moving = !m_options.screenshot.empty() && animates(*m_window);
    if (moving && clock.now() - m_endingSince < kSettleSeconds)
    {
        if (auto* virtualClock = dynamic_cast<platform::VirtualClock*>(&clock))
            virtualClock->advance(1.0 / 60);
        return false;
    }
    application.quit();
    return true;
}

void BrinedashAppDelegate::applicationWillResignActive(platform::Application&)
{
    GXDirector::sharedDirector()->pause();
}

void BrinedashAppDelegate::applicationDidBecomeActive(platform::Application&)
{
    GXDirector::sharedDirector()->resume();
}

void BrinedashAppDelegate::applicationDidEnterBackground(platform::Application&)
{
    GXDirector::sharedDirector()->stopAnimation();
}

void BrinedashAppDelegate::applicationWillEnterForeground(platform::Application&)
{
    GXDirector::sharedDirector()->startAnimation();
}

void BrinedashAppDelegate::applicationDidReceiveMemoryWarning(platform::Application&)
{
    GXDirector::sharedDirector()->purgeCachedData();
}

void BrinedashAppDelegate::applicationWillTerminate(platform::Application&)
{
    // The picture after the last frame, before the views go.
    if (!m_options.screenshot.empty() && m_window && !m_screenshotWritten)
    {
        std::string error;
        m_screenshotWritten = true;
        if (m_window->frameCount() == 0)
        {
            log("brinedash: no frame was drawn; no screenshot");
            m_exitCode = 1;
        }
        else if (m_window->writeScreenshot(m_options.screenshot, &error))
            logf("brinedash: screenshot written to %s", m_options.screenshot.c_str());
        else
        {
            logf("brinedash: cannot write the screenshot: %s", error.c_str());
            m_exitCode = 1;
        }
    }
    host::stopKit();
    if (m_touches)
        m_touches->cancelAll();
    if (m_glView)
        m_glView->removeFromSuperview();
    if (m_window)
        m_window->setRootViewController({});
    GXDirector::sharedDirector()->end();
    m_sdlInput.reset();
    m_host.reset();
    m_glView.reset();
    logf("brinedash: %llu frames", (unsigned long long)(m_window ? m_window->frameCount() : 0));
}
