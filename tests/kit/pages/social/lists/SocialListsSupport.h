#pragma once
// The social list pages against the service emulator on loopback: the kit started and signed in,
// the services the pages call started, the pages registered, a window whose navigation controller
// shows the page under test, and a fixture folder the emulator reads first at each request, so a
// test decides what the service says from one request to the next.

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewController.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace socialtest
{

class SocialPagesTest : public kittest::RequestPathTest
{
protected:
    std::vector<std::string> emulatorArguments() override
    {
        std::filesystem::create_directories(m_dir.file("replies"));
        return {"--fixture-dir", m_dir.file("replies"), "--unavailable-file", m_dir.file("unavailable")};
    }
    // The services each page of this area calls.
    virtual void startServices() = 0;
    virtual void stopServices() = 0;

    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        vz::HostFacts facts = vz::hostFacts();
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        vz::ui::FacadeAnswers answers;
        answers.isLargeScreen = [] { return false; };
        answers.isInLandscapeMode = [] { return false; };
        vz::ui::setFacadeAnswers(answers);
        startServices();
        VZKitUIScreens screens; // registers the screen framework's classes
        vz::ui::registerDashboardClasses();
        vz::pages::registerSocialListPages();
        // The user rows are another area's; a plain kit cell stands in unless that area registered.
        auto& classes = vz::ClassRegistry::shared();
        if (!classes.named("VZUserCell"))
            classes.define<VZTableCellHelper>("VZUserCell");
        VZControllerLoader::setClassNamePrefix("VZ");
        VZWebViewController::setWebEngineMaker(
            [] { return platform::Ref<platform::WebEngine>(platform::make<platform::FakeWebEngine>()); });
        auto me = platform::make<VZUser>();
        me->setResourceId("4242");
        me->setName("Emulated Player");
        VadoZidor::setLocalUser(me);
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        // A list still loading gets its answer first, so no request outlives the kit.
        if (nav)
            waitUntil([&] { return !nav->loadingView(); }, 10);
        if (window)
        {
            if (platform::View* r = window->firstResponder())
                r->resignFirstResponder();
            window->setRootViewController(nullptr);
        }
        nav = nullptr;
        window = nullptr;
        VZWebViewController::setWebEngineMaker({});
        if (!HasFatalFailure() || VZProvider::shared())
            stopServices();
        vz::ui::setFacadeAnswers({});
        VZImageCache::shutdownCache();
        RequestPathTest::TearDown();
    }

    // The page becomes the root of a kit navigation controller in the window.
    void show(const platform::Ref<platform::ViewController>& page)
    {
        nav = VZNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    // Whether a loading screen is still over the pages (one that was hidden fades out first, taking
    // taps until it has gone).
    bool loadingScreenGone() const
    {
        std::function<bool(const platform::View&)> none = [&](const platform::View& v)
        {
            if (std::string_view(v.className()) == "VZLoadingView")
                return false;
            for (const auto& sub : v.subviews())
                if (!none(*sub))
                    return false;
            return true;
        };
        return !window || none(*window);
    }
    // What the service says at path's fixture from now on.
    void reply(const std::string& fixture, const std::string& body)
    {
        std::ofstream(m_dir.file("replies/" + fixture)) << body;
    }
    // While set, the service answers every signed request but the sign-in with 503.
    void setServiceUnavailable(bool unavailable)
    {
        if (unavailable)
            std::ofstream(m_dir.file("unavailable")) << "503";
        else
            std::filesystem::remove(m_dir.file("unavailable"));
    }
    void dropReply(const std::string& fixture) { std::filesystem::remove(m_dir.file("replies/" + fixture)); }
    // Logged requests whose path ends with suffix, and the count of them.
    std::size_t requestCount(const std::string& suffix) const { return loggedRequests(suffix).size(); }
    // The resources a table page shows, in order, over all sections.
    static std::vector<platform::Ref<platform::Object>> shown(VZTableControllerHelper& page)
    {
        std::vector<platform::Ref<platform::Object>> out;
        if (!page.sections())
            return out;
        for (const auto& s : *page.sections())
            if (s->page)
                for (const auto& o : s->page->objects())
                    out.push_back(o);
        return out;
    }

    // The form body of a logged request as Python's parse_qsl decodes it: "name=value" lines.
    static std::string formDecodedByParseQsl(const std::string& logLine)
    {
        const std::string key = "\"raw_form\": \"";
        const auto at = logLine.find(key);
        if (at == std::string::npos)
            return {};
        const auto end = logLine.find('"', at + key.size());
        const std::string raw = logLine.substr(at + key.size(), end - at - key.size());
        // A form-encoded body holds no quote, so it passes inside single quotes as it is.
        if (raw.find('\'') != std::string::npos)
            return {};
        const std::string command = "/usr/bin/python3 -c 'import sys, urllib.parse\nfor n, v in "
                                    "urllib.parse.parse_qsl(sys.argv[1], keep_blank_values=True): "
                                    "print(n + \"=\" + v)' '" +
                                    raw + "'";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r"))
        {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }

    platform::Ref<platform::Window> window;
    platform::Ref<VZNavigationController> nav;
};

} // namespace socialtest
