/*
 * Runs dialogs under a virtual clock and against a fake web engine, so frames, animations and
 * delegate calls come out the same on each run. SetUp redirects process-wide state to a per-test
 * directory and then builds the window, engine and session; TearDown puts the shared settings
 * back. showDialog hands that one session and engine to a new dialog and collects its outcome in
 * m_events, which is not cleared between the dialogs of a test. Tests move time through m_driver,
 * and useDevice replaces both window and driver, so it has to be called before showDialog.
 */
#pragma once
// A key window under the virtual clock with the UI driver, the kit's answers pointed at a
// resource bundle of test pictures ("SNClient.bundle/images/…"), a fresh keychain and user
// defaults, and a page engine without pages.

#include "kit/facebook/SNDialog.h"
#include "kit/facebook/SNKitAnswers.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/Frame.h"
#include "platform/net/HTTPCookie.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sntest
{

// Picture sizes of the test bundle.
inline constexpr platform::Size kIconSize{16, 16};
inline constexpr platform::Size kCloseSize{24, 24};
inline constexpr platform::Size kLoginSize{90, 31};
inline constexpr platform::Size kWideLoginSize{176, 31};

class DialogEvents : public SNDialogDelegate
{
public:
    void dialogDidSucceed(SNDialog&) override { events.push_back("succeed"); }
    void dialogDidCancel(SNDialog&) override { events.push_back("cancel"); }
    void dialogDidFailWithError(SNDialog&, const platform::Error& e) override
    {
        // Domain and message are dropped: an error of code 101 is recorded as "fail 101".
        events.push_back("fail " + std::to_string(e.code));
    }
    std::vector<std::string> events;
};

// A dialog that shows one page on the network's (default, never fetched) host.
class PageDialog : public SNDialog
{
public:
    using SNDialog::SNDialog;
    void load() override { loadURL(SNSession::endpoints().webBase + "/page", "GET", {}, {}); }
    // Counters rather than flags, so a hook that ran twice would read 2.
    int appeared = 0;
    int disappeared = 0;

protected:
    void dialogWillAppear() override { ++appeared; }
    void dialogWillDisappear() override { ++disappeared; }
};

class DialogFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RunLoop::setMainThread();
        platform::FileLocations::setDataDirectory(m_dir.file("data"));
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        platform::Application::sharedApplication().reset();
        makePictures();
        SNKitAnswers answers;
        // The lambdas read the members when asked, so a test may change m_largeScreen and its
        // neighbours after SetUp. They also hold this fixture's address, which is why TearDown
        // installs empty answers.
        answers.resourceBundle = [this] { return platform::Bundle::bundleWithPath(m_dir.file("kit")); };
        answers.isLargeScreen = [this] { return m_largeScreen; };
        answers.isInLandscapeModeOniPad = [this] { return m_landscapeOnPad; };
        answers.dashboardOrientation = [this] { return m_dashboardOrientation; };
        SNKitAnswers::set(answers);
        useDevice(false);
        m_engine = platform::make<platform::FakeWebEngine>();
        m_session = platform::make<SNSession>("app-key", "app-secret", std::nullopt);
        SNSession::setSession(m_session.get());
    }

    void TearDown() override
    {
        // The driver was built on *m_window, so it goes before the window is released.
        m_driver.reset();
        m_window = {};
        // Clears the shared session only while it is still this fixture's own; another one set by
        // a test is left alone.
        if (SNSession::session() == m_session.get())
            SNSession::setSession(nullptr);
        SNKitAnswers::set({});
        platform::Device::setProfile(platform::DeviceProfile::phone());
        platform::Application::sharedApplication().reset();
        platform::Keychain::setDefaultPath("");
        platform::UserDefaults::resetStandardUserDefaults();
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }

    // A phone or tablet profile and a key window of its screen.
    void useDevice(bool tablet)
    {
        platform::Device::setProfile(tablet ? platform::DeviceProfile::tablet()
                                            : platform::DeviceProfile::phone());
        // The old driver refers to the window that is about to be replaced.
        m_driver.reset();
        m_window = platform::Window::windowWithFrame(
            {{0, 0}, tablet ? platform::Size{768, 1024} : platform::Size{320, 480}});
        m_window->makeKeyAndVisible();
        m_driver.emplace(*m_window);
    }

    // D needs a constructor taking the session and the engine. The delegate is set before show()
    // so that no early callback is missed. advance(0) then delivers what is already due, such as
    // an automatic page finish, while the pop-in stays at its start.
    template <class D = PageDialog> platform::Ref<D> showDialog()
    {
        auto dialog = platform::make<D>(m_session, m_engine);
        dialog->setDelegate(&m_events);
        dialog->show();
        m_driver->advance(0);
        return dialog;
    }

    // Ends the pop-in (and anything else running): its three steps each start when the one
    // before ends, so the clock moves in small steps.
    void settle()
    {
        // One virtual second in all. The pop-in takes 1/1.5 + 1/2 + 1/2, about 1.67, times
        // kTransitionDuration, so this is enough only while that constant stays below 0.6 with
        // some slack for the coarse steps.
        for (int i = 0; i < 10; ++i)
            m_driver->advance(0.1);
    }

    // Counts exact matches over what the engine has been given since SetUp, so the scripts of
    // earlier dialogs in the same test are included.
    std::size_t countScript(const std::string& script) const
    {
        std::size_t n = 0;
        for (const std::string& s : m_engine->scripts())
            n += s == script ? 1 : 0;
        return n;
    }

    static void postNotification(const char* name)
    {
        platform::NotificationCenter::defaultCenter().postNotificationName(name);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    platform::ScopedVirtualClock m_clock;
    bdtest::TempDir m_dir;
    platform::Ref<platform::Window> m_window;
    std::optional<platform::testing::UIDriver> m_driver;
    platform::Ref<platform::FakeWebEngine> m_engine;
    platform::Ref<SNSession> m_session;
    DialogEvents m_events;
    bool m_largeScreen = false;
    bool m_landscapeOnPad = false;
    int m_dashboardOrientation = 1;

private:
    void makePictures()
    {
        const std::string images = m_dir.file("kit/SNClient.bundle/images");
        std::filesystem::create_directories(images);
        auto picture = [&](const std::string& name, platform::Size size, std::uint8_t shade)
        {
            platform::RGBAFrame frame;
            frame.width = static_cast<int>(size.width);
            frame.height = static_cast<int>(size.height);
            // Four bytes a pixel, 16 × 16 × 4 = 1024 for the icon. The loop then overwrites the
            // first byte of each pixel, so a shade of 10 gives (10, 255, 255, 255).
            frame.pixels.assign(std::size_t(frame.width) * frame.height * 4, 255);
            for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
                frame.pixels[i] = shade;
            // ASSERT_TRUE returns from the lambda only: a failed write fails the test, but the
            // next pictures are still attempted.
            ASSERT_TRUE(platform::writePNG(frame, images + "/" + name));
        };
        // Each picture has its own shade, so two of equal size, such as login.png with 30 and
        // logout.png with 70, still differ in their pixels.
        picture("fbicon.png", kIconSize, 10);
        picture("close.png", kCloseSize, 20);
        picture("login.png", kLoginSize, 30);
        picture("login_down.png", kLoginSize, 40);
        picture("login2.png", kWideLoginSize, 50);
        picture("login2_down.png", kWideLoginSize, 60);
        picture("logout.png", kLoginSize, 70);
        picture("logout_down.png", kLoginSize, 80);
    }
};

} // namespace sntest
