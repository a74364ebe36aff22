#pragma once
// The web UI pages on the real page engine: the kit's seed (assets' webui.bundle) copied into a
// fresh Documents folder by the cache, the kit's settings pointing at a server of the test's
// choosing, and a window that shows the page. Each wait is bounded in real time.

#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebKitEngine.h"
#include "tests/kit/pages/webui/WebUITestSupport.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace webuitest
{

constexpr double kPageWait = 30;

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!bdtest::requireTool("Xvfb") ||
            !bdtest::requireCapability(platform::WebKitEngine::available(&why),
                                       "the page engine (" + why + ")"))
        {
            ready = false;
            return;
        }
        platform::FileLocations::setDataDirectory(dir.file("data"));
        platform::UserDefaults::resetStandardUserDefaults();
        vz::HostFacts facts;
        facts.bundlePath = bdtest::sourceDir() + "/assets";
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        facts.documentsDirectory = dir.file("Documents");
        vz::setHostFacts(facts);
        VZSettings::setOverrides({{"server-url", serverURL()}});
        VZSettings::Initialize();
        VZWebViewManifestService::setManifestApplication("");
        VZWebViewManifestService::initializeService();
        VZWebViewManifestService::loader()->performOnLoaderThread([] {}, true);
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        while (!platform::AlertBase::shown().empty())
            platform::AlertBase::shown().back()->dismissWithClickedButtonIndex(0, false);
        window = {};
        VZWebViewManifestService::shutdownService();
        VZSettings::Shutdown();
        vz::setHostFacts({});
        platform::UserDefaults::resetStandardUserDefaults();
    }
    virtual std::string serverURL() { return "https://kit.invalid/"; }
    std::string root() const { return dir.file("Documents/webui"); }
    static bool waitFor(const std::function<bool()>& done) { return bdtest::runUntil(done, kPageWait); }
    // The topmost alert or sheet shown with this title, or nullptr.
    static platform::AlertBase* alertTitled(const std::string& title)
    {
        for (const auto& a : platform::AlertBase::shown())
            if (a->title() == title && a->isVisible())
                return a.get();
        return nullptr;
    }

    bool ready = true;
    bdtest::TempDir dir;
    platform::Ref<platform::Window> window;
};

} // namespace webuitest
