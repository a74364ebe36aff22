#pragma once
// The outreach pages' tests: the kit against the service emulator with a folder of reply files the
// test writes, the kit's bundle, a window with a navigation controller to push pages on, and
// stand-ins for the credential pages that other areas provide (they note what they were told).

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace outreachtest
{

// What the credential pages that the post opens were told, and the outcome callbacks of the
// extended-credential page that runs now.
struct CredentialPages
{
    std::vector<std::string> opened;
    bool addingAdditional = false;
    bool postingPermission = false;
    bool hideIntroFlowSpacer = false;
    // A plain pointer that keeps nothing alive; it is meant for comparing with a page the test
    // still holds.
    platform::ViewController* popTo = nullptr;
    VZDelegate success, failure, cancel;
    // Assigning a fresh object restores each default and also drops the callbacks, with whatever
    // they hold on to.
    void reset() { *this = CredentialPages{}; }
};
// Inline, so that the test sources including this header share one object. The pages are created
// by the loader, out of a test's reach, which is why they report to a global.
inline CredentialPages gPages;

// Takes the place of a login page without showing or sending anything: each setter just notes its
// value for the test to check. The derived classes add the name under which their creation is
// noted.
class StandInLogin : public platform::ViewController, public VZCredentialLoginPage
{
public:
    void setHideIntroFlowSpacer(bool hide) override { gPages.hideIntroFlowSpacer = hide; }
    void setAddingAdditionalCredential(bool adding) override { gPages.addingAdditional = adding; }
    void setControllerToPopTo(platform::ViewController* page) override { gPages.popTo = page; }
    void setGetPostingPermission(bool get) override { gPages.postingPermission = get; }
};
class FacebookLogin : public StandInLogin
{
public:
    FacebookLogin() { gPages.opened.push_back("FacebookAccountLogin"); }
};
class TwitterLogin : public StandInLogin
{
public:
    TwitterLogin() { gPages.opened.push_back("TwitterAccountLogin"); }
};

// Keeps the three callbacks without calling them. The test decides the outcome by invoking
// success, failure or cancel in gPages; a later request overwrites the earlier callbacks.
class StandInExtended : public platform::ViewController, public VZExtendedCredentialController
{
public:
    void getExtendedCredentials(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                const VZDelegate& onCancel) override
    {
        gPages.success = onSuccess;
        gPages.failure = onFailure;
        gPages.cancel = onCancel;
    }
};
class FacebookExtended : public StandInExtended
{
public:
    FacebookExtended() { gPages.opened.push_back("FacebookExtendedCredential"); }
};
class TwitterExtended : public StandInExtended
{
public:
    TwitterExtended() { gPages.opened.push_back("TwitterExtendedCredential"); }
};

class HttpCredentialsCreate : public StandInLogin
{
public:
    HttpCredentialsCreate() { gPages.opened.push_back("HttpCredentialsCreate"); }
};
class KitLogin : public StandInLogin
{
public:
    KitLogin() { gPages.opened.push_back("VadoZidorAccountLogin"); }
};

// The request path's recorder that also loads screens by name and notes the dashboard's dismissal.
class ScreensRecorder : public kittest::PathRecorder
{
public:
    platform::Ref<platform::Object> loadController(const std::string& name) override
    {
        return VZControllerLoader::load(name, nullptr);
    }
    void dismissDashboard() override { record("dismissDashboard"); }
};

class OutreachPageTest : public kittest::RequestPathTest
{
protected:
    // Supplies the emulator's arguments and prepares its folder. The folder has to be created
    // before the first reply, as opening an output file does not create missing directories. The
    // two replies written here are defaults that a test may replace.
    std::vector<std::string> emulatorArguments() override
    {
        std::filesystem::create_directories(replies());
        // No picture is fetched from outside: a named notification image points at a closed port.
        reply("image-url.xml",
              "<resources><image_url><url>http://127.0.0.1:9/event.png</url></image_url></resources>");
        reply("invite-definition.xml",
              "<resources><invite_definition><id>88</id><invite_icon_url>http://127.0.0.1:9/invite.png"
              "</invite_icon_url><sender_incentive_text>Get 10 coins</sender_incentive_text>"
              "<suggested_sender_message>Play with "
              "me!</suggested_sender_message></invite_definition></resources>");
        return {"--fixture-dir", replies()};
    }
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // ASSERT and skip in the base leave the base's function only, so without this check the
        // rest would run on a half-built fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        screens = std::make_shared<ScreensRecorder>();
        VadoZidor::setSubsystems({m_path, screens});
        // The facts are copied, changed in one field and set again, so the others keep their
        // values.
        vz::HostFacts facts = vz::hostFacts();
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        vz::ui::FacadeAnswers answers;
        // The path is captured by value because facts is a local variable and the answer is asked
        // for after SetUp has returned.
        answers.resourceBundle = [path = facts.kitBundlePath]
        { return platform::Bundle::bundleWithPath(path); };
        vz::ui::setFacadeAnswers(answers);
        VZImageCache::initializeCache();
        VZUsersCredentialService::initializeService();
        VZUserSettingService::initializeService();
        VZSocialNotificationService::initializeService();
        VZInviteService::initializeService();
        VZFriendsService::initializeService();
        vz::ui::registerTableClasses();
        vz::pages::registerOutreachPages();
        auto& registry = vz::ClassRegistry::shared();
        registry.define<FacebookLogin>("VZFacebookAccountLoginController");
        registry.define<TwitterLogin>("VZTwitterAccountLoginController");
        registry.define<FacebookExtended>("VZFacebookExtendedCredentialController");
        registry.define<TwitterExtended>("VZTwitterExtendedCredentialController");
        registry.define<HttpCredentialsCreate>("VZHttpCredentialsCreateController");
        registry.define<KitLogin>("VZVadoZidorAccountLoginController");
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("Of");
        // The durations are shared by the whole process, so the old values are kept for TearDown.
        // At 0 a push or a modal page needs no animation time before a test can go on.
        m_pushDuration = platform::NavigationController::pushDuration();
        platform::NavigationController::setPushDuration(0);
        m_modalDuration = platform::ViewController::modalDuration();
        platform::ViewController::setModalDuration(0);
        gPages.reset();
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        home = platform::make<VZViewController>();
        nav = VZNavigationController::controllerWithRootViewController(home);
        window->setRootViewController(nav);
    }
    // Also runs when SetUp gave up early, so window, nav and screens may be null. Pages go first,
    // then the services in the reverse of their starting order, and the shared settings after
    // them.
    void TearDown() override
    {
        // A page that shows its loading screen has a request out: its reply comes first, so that no
        // callback is left holding a page when the kit goes.
        if (nav)
            (void)waitUntil([&] { return !nav->loadingView(); }, 10);
        // Closing one alert can leave another on top, so this repeats until none is left.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        // The kept callbacks may refer to pages, so they are dropped before the pages are
        // released.
        gPages.reset();
        if (window)
            window->setRootViewController(nullptr);
        nav = nullptr;
        home = nullptr;
        window = nullptr;
        VZFriendsService::shutdownService();
        VZInviteService::shutdownService();
        VZSocialNotificationService::shutdownService();
        VZUserSettingService::shutdownService();
        VZUsersCredentialService::shutdownService();
        VZImageCache::shutdownCache();
        vz::ui::setFacadeAnswers({});
        platform::NavigationController::setPushDuration(m_pushDuration);
        platform::ViewController::setModalDuration(m_modalDuration);
        // Null if SetUp stopped before creating it. Otherwise m_path takes over both roles, so the
        // kit no longer refers to this fixture's recorder.
        if (screens)
            VadoZidor::setSubsystems({m_path, m_path});
        RequestPathTest::TearDown();
    }

    [[nodiscard]] std::string replies() const { return m_dir.file("replies"); }
    // The reply file the emulator reads for name from now on.
    void reply(const std::string& name, const std::string& body) const
    {
        // Opening the file truncates it, so a second reply of the same name replaces the first,
        // and the temporary stream closes it at the end of the statement. The XML declaration is
        // added here and must not be part of body.
        std::ofstream(replies() + "/" + name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << body;
    }
    void removeReply(const std::string& name) const { std::filesystem::remove(replies() + "/" + name); }
    [[nodiscard]] int requests(const std::string& path, const std::string& method = "") const
    {
        // Counts the log lines for the path. With a method given, the line must also contain it in
        // the log's own spelling, such as "method": "POST", including the space after the colon.
        int n = 0;
        for (const auto& line : loggedRequests(path))
            if (method.empty() || line.find("\"method\": \"" + method + "\"") != std::string::npos)
                ++n;
        return n;
    }

    // The method, status and form of the n-th request (0 first) to the path (of that method when
    // one is named), the form decoded by Python's parser in order, without the client information
    // every request carries.
    std::vector<std::string> form(const std::string& path, int n, const std::string& method = "") const
    {
        // The script picks the n-th entry whose path ends in the given one and whose method fits,
        // an empty method fitting them all. It prints the method and status first and then one
        // key=value line per field, blank values included. If there is no n-th entry, the script
        // ends with an error.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "found = [e for e in map(json.loads, open(sys.argv[1], encoding='utf-8'))\n"
             "         if e['path'].endswith(sys.argv[2]) and sys.argv[4] in ('', e['method'])]\n"
             "e = found[int(sys.argv[3])]\n"
             "print(e['method'], e['status'])\n"
             "for k, v in urllib.parse.parse_qsl(e.get('raw_form', ''), keep_blank_values=True,\n"
             "                                   strict_parsing=True):\n"
             "    if not k.startswith('info_') and k != 'session_id':\n"
             "        print(k + '=' + v)\n",
             m_dir.file("requests.log"), path, std::to_string(n), method});
        std::vector<std::string> lines;
        std::string out = python.readAll();
        // A failed script shows up here as a test failure, and the lines returned are then
        // incomplete or empty.
        EXPECT_EQ(python.wait(), 0);
        std::size_t at = 0;
        while (at < out.size())
        {
            // For "POST 200\na=b\n" the breaks are at 8 and 12: the first pass takes 8 characters
            // and moves to 9, the second takes a=b and moves to 13, the end. A last line without a
            // break is taken whole.
            auto end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return lines;
    }
    // Under a virtual clock a run-loop pass cannot wait for time to go by: passes that return at
    // once, bounded in real time.
    static bool waitVirtual(const std::function<bool()>& done, double seconds = 20)
    {
        // The steady clock keeps running while the kit's clock is virtual, so a condition that
        // does not come true ends the wait after the given real seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            (void)platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
            std::this_thread::yield();
        }
        // Asked once more, so the result is the state at the end, even if the time ran out. The
        // condition is therefore evaluated at least twice and must not have side effects.
        return done();
    }
    [[nodiscard]] bool recorded(const std::string& call) const
    {
        // Without a recorder, nothing counts as recorded. The call must match a noted one exactly.
        auto calls = screens ? screens->calls() : std::vector<std::string>{};
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::shared_ptr<ScreensRecorder> screens;
    // Overwritten in SetUp with the current durations. The initial values matter when SetUp stops
    // before that, because TearDown sets both durations from these fields in either case.
    double m_modalDuration = 0.4;
    double m_pushDuration = 0.35;
    platform::Ref<platform::Window> window;
    // The plain page at the bottom of nav, on which the tests push the page they examine.
    platform::Ref<VZViewController> home;
    platform::Ref<VZNavigationController> nav;
};

} // namespace outreachtest
