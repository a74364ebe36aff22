/*
 * Checks the game's two kit delegates, the reading of the kit settings and the host's start of the
 * kit. The delegate tests run in-process: a recording director or an alert callback notes what a
 * delegate asks for, and tables of cases give the expected answers. The settings test writes small
 * property lists and follows each through reading and then checking. The last test runs the real
 * host program against an emulator, which must be up first because it writes the settings file the
 * host reads.
 */
#include "game/KitStartup.h"
#include "game/SampleVZDelegate.h"
#include "game/SampleVZNotificationDelegate.h"

#include "engine/core/GXDirector.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gl/GLContext.h"

#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <sys/stat.h>

using ::testing::ElementsAreArray;

namespace
{

// Records what the kit delegate asks of the director.
class RecordingDirector : public GXDirector
{
public:
    // Only notes the request and does not call the base class, so no animation runs during a test.
    void startAnimation() override { calls.push_back("startAnimation"); }
    void stopAnimation() override
    {
        // The paused state is read at the moment of the call, so the recorded text also shows
        // whether the pause came before the stop.
        calls.push_back(std::string("stopAnimation") + (isPaused() ? " (paused)" : ""));
    }
    std::vector<std::string> calls;
};

using S = VadoZidorDelegate::Selector;

} // namespace

// Each case sends one callback to a new delegate and compares the director's recorded calls and
// its paused state afterwards.
TEST(SampleVZDelegate, AnswersAndActsAsTheGameDoes)
{
    struct Case
    {
        S selector;
        bool answers;
        // Null for the selectors the delegate does not answer; the loop then checks only the
        // answer and that the director was left alone.
        std::function<void(SampleVZDelegate&)> call;
        std::vector<std::string> director; // what the director is asked
        bool pausedAfter;
    };
    // The order of pause and stop matters for dashboardDidAppear: stopping first and pausing
    // second would record "stopAnimation" without " (paused)" and fail, though the director would
    // end up paused either way.
    const std::vector<Case> cases = {
        {S::dashboardWillAppear, true, [](SampleVZDelegate& d) { d.dashboardWillAppear(); }, {}, false},
        {S::dashboardDidAppear,
         true,
         [](SampleVZDelegate& d) { d.dashboardDidAppear(); },
         {"stopAnimation (paused)"},
         true},
        {S::dashboardWillDisappear, true, [](SampleVZDelegate& d) { d.dashboardWillDisappear(); }, {}, false},
        {S::dashboardDidDisappear,
         true,
         [](SampleVZDelegate& d) { d.dashboardDidDisappear(); },
         {"startAnimation"},
         false},
        {S::userLoggedIn, true, [](SampleVZDelegate& d) { d.userLoggedIn("42"); }, {}, false},
        {S::showCustomVadoZidorApprovalScreen,
         true,
         [](SampleVZDelegate& d) { EXPECT_FALSE(d.showCustomVadoZidorApprovalScreen()); },
         {},
         false},
        {S::offlineUserLoggedIn, false, nullptr, {}, false},
        {S::userLoggedOut, false, nullptr, {}, false},
        {S::privateIgnoreSocialNetworks, false, nullptr, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.selector));
        // A new director for each case, so that calls and the paused state do not carry over from
        // the one before.
        auto director = platform::Ref<RecordingDirector>(new RecordingDirector());
        // Without this pause the expected pausedAfter of false would hold even if the delegate
        // never resumed the director.
        if (c.selector == S::dashboardDidDisappear)
            director->pause(); // as left by the dashboard's appearance
        SampleVZDelegate delegate(director.get());
        EXPECT_EQ(delegate.respondsToSelector(c.selector), c.answers);
        if (c.call)
            c.call(delegate);
        // Matches the whole list in order, so an empty expectation means that the director was
        // asked neither to start nor to stop.
        EXPECT_THAT(director->calls, ElementsAreArray(c.director));
        EXPECT_EQ(director->isPaused(), c.pausedAfter);
    }
}

// Runs the four dashboard callbacks in their order. The counter must go off at the first, stay off
// through the third and return at the fourth to what it was before. The pass with false catches a
// delegate that simply turns the counter on at the end.
TEST(SampleVZDelegate, TheFrameRateCounterIsOffUnderTheDashboardAndBackWithTheGame)
{
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "counter on" : "counter off");
        auto director = platform::Ref<RecordingDirector>(new RecordingDirector());
        director->setDisplayFPS(shown);
        SampleVZDelegate delegate(director.get());
        delegate.dashboardWillAppear();
        EXPECT_FALSE(director->displayFPS());
        delegate.dashboardDidAppear();
        delegate.dashboardWillDisappear();
        EXPECT_FALSE(director->displayFPS());
        delegate.dashboardDidDisappear();
        EXPECT_EQ(director->displayFPS(), shown);
    }
}

TEST(SampleVZNotificationDelegate, RefusesOnlyUnlockedAchievementsAndAlertsOnTheMainThread)
{
    struct Alert
    {
        std::string text;
        bool onMain;
    };
    // Declared before the delegate, whose callback holds a reference to it, so it outlives the
    // delegate.
    std::vector<Alert> alerts;
    SampleVZNotificationDelegate delegate(
        [&](const std::string&, const std::string& message) {
            // The thread is noted inside the callback, where the alert would be shown, not where
            // the notice was raised.
            alerts.push_back({message, platform::RunLoop::isMainThread()});
        });
    for (auto s : {VZNotificationDelegate::Selector::isVadoZidorNotificationAllowed,
                   VZNotificationDelegate::Selector::handleDisallowedNotification,
                   VZNotificationDelegate::Selector::notificationWillShow})
        EXPECT_TRUE(delegate.respondsToSelector(s));

    struct Case
    {
        int category, type;
        bool allowed;
    };
    // Only the pair 6/4 is refused. 6/3 and 6/5 share its category, 3/4 and 2/4 its type, so a
    // check of just one of the two numbers would fail here.
    const Case cases[] = {{6, 4, false}, {6, 3, true}, {6, 5, true}, {3, 4, true},
                          {2, 4, true},  {3, 5, true}, {0, 0, true}};
    for (const auto& c : cases)
    {
        auto notice = VZNotificationData::dataWithText("notice", c.category, c.type);
        EXPECT_EQ(delegate.isVadoZidorNotificationAllowed(*notice), c.allowed) << c.category << "/" << c.type;
    }

    // Told of a refused notice on a kit thread, it shows its alert on the main thread.
    auto worker = platform::make<platform::Thread>(std::function<void()>{}, "notice raiser");
    worker->start();
    auto notice = VZNotificationData::dataWithText("Achievement Unlocked!", 6, 4);
    worker->perform([&] { delegate.handleDisallowedNotification(*notice); }, true);
    // The test's own thread is the main one, so it has to turn its run loop for the alert to
    // arrive; the bound makes a missing alert a failure and not a hang.
    ASSERT_TRUE(bdtest::runUntil([&] { return !alerts.empty(); }, 10));
    worker->cancel();
    worker->join();
    // Stops the test on any other count, since the next lines index the first alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "Achievement Unlocked!");
    EXPECT_TRUE(alerts[0].onMain);
    delegate.notificationWillShow(*notice);
    EXPECT_EQ(alerts.size(), 1u) << "notificationWillShow does nothing";
}

TEST(KitSettings, ReadsTheHostsFileAndTheKitChecksIt)
{
    bdtest::TempDir dir;
    // Writes a property list that only its owner can read and gives back its path, so a case can
    // create its file inside the table. All the files therefore exist before the loop starts.
    auto write = [&](const std::string& name, const platform::Dictionary& d)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(platform::writeToFile(d, path));
        ::chmod(path.c_str(), 0600);
        return path;
    };
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(dir.file("garbage.plist")) << "not a property list";
    // The host reads its file; the kit's start finds what is wrong in what it read.
    struct Case
    {
        std::string path;
        bool ok;
        // A part of the expected message; not looked at when ok is true.
        std::string errorPart;
    };
    // An empty secret counts as a missing one, and "https:relative/" fails despite its scheme
    // because it names no host. noslash.plist and ok.plist differ only in the final slash of the
    // server URL.
    const std::vector<Case> cases = {
        {dir.file("missing.plist"), false, "there is no file"},
        {dir.file("garbage.plist"), false, "is not a property list dictionary"},
        {write("nosecret.plist", {{"product-key", std::string("k")}}), false,
         "lack \"product-key\" or \"product-secret\""},
        {write("empty.plist", {{"product-key", std::string("k")}, {"product-secret", std::string("")}}),
         false, "lack \"product-key\" or \"product-secret\""},
        {write("ftp.plist", {{"product-key", std::string("k")},
                             {"product-secret", std::string("s")},
                             {"server-url", std::string("ftp://127.0.0.1:8800/")}}),
         false, "the \"server-url\" ftp://127.0.0.1:8800/ is not an http:// or https:// URL"},
        {write("nohost.plist", {{"product-key", std::string("k")},
                                {"product-secret", std::string("s")},
                                {"server-url", std::string("https:relative/")}}),
         false, "is not an http:// or https:// URL"},
        {write("noca.plist", {{"product-key", std::string("k")},
                              {"product-secret", std::string("s")},
                              {"extra-ca-file", dir.file("absent-ca.pem")}}),
         false, "the \"extra-ca-file\" file " + dir.file("absent-ca.pem") + " cannot be read"},
        {write("noslash.plist", {{"product-key", std::string("k")},
                                 {"product-secret", std::string("s")},
                                 {"server-url", std::string("http://127.0.0.1:8800")},
                                 {"presence-host", std::string("127.0.0.1")},
                                 {"presence-port", std::string("61613")}}),
         true, ""},
        {write("ok.plist", {{"product-key", std::string("k")},
                            {"product-secret", std::string("s")},
                            {"server-url", std::string("http://127.0.0.1:8800/")},
                            {"presence-host", std::string("127.0.0.1")},
                            {"presence-port", std::string("61613")}}),
         true, ""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        auto settings = host::readKitSettings(c.path, error);
        // Brings both stages into one string: a failed read has filled error itself, while
        // settings that were read replace it with their own fault, empty when there is none.
        if (settings)
            error = settings->fault();
        EXPECT_EQ(settings && error.empty(), c.ok) << c.path;
        if (!c.ok)
        {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
            // A refused file may have given no settings at all, so the field checks below are for
            // accepted ones only.
            continue;
        }
        EXPECT_EQ(settings->productKey, "k");
        EXPECT_EQ(settings->productSecret, "s");
        EXPECT_EQ(settings->serverUrl, "http://127.0.0.1:8800/");
        EXPECT_EQ(settings->presenceHost, "127.0.0.1");
        EXPECT_EQ(settings->presencePort, "61613");
    }
}

TEST(KitStartup, HostStartsTheKitAgainstTheEmulatorAndStopsItOnQuit)
{
    if (!bdtest::requireGL() || !bdtest::requireTool("/usr/bin/python3"))
        return;
    // The emulator writes the host's settings (a new key and secret) and serves plain HTTP on
    // loopback.
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator({}, {"--plain-http"}));
    const int port = session.port();
    // The place where the host looks by itself when XDG_CONFIG_HOME is the session's config
    // directory, as in the run below, which passes no --kit-settings.
    const std::string settings = session.file("config/brinedash/kit-settings.plist");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string error;
    // Read here as well so that the test knows the generated secret and can search the log for it.
    auto kit = host::readKitSettings(settings, error);
    ASSERT_TRUE(kit) << error;

    // The frame count makes the host quit by itself, so its exit status and full log are there to
    // check.
    const auto run = bdtest::runHostProgram({"--frames", "3", "--data-dir", session.file("data")},
                                            {"XDG_CONFIG_HOME=" + session.file("config")});
    const std::string& log = run.log;
    EXPECT_EQ(run.status, 0) << log;
    EXPECT_NE(
        log.find("Using VadoZidor version 3072011 (2.9.1). http://127.0.0.1:" + std::to_string(port) + "/"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find(kit->productSecret), std::string::npos) << "the secret is never logged";
    // The host started the score services: their store holds every table at its version.
    if (bdtest::requireTool("/usr/bin/sqlite3"))
    {
        // Opened after the host has ended, so the query sees what the run left on disk.
        bdtest::ChildProcess sqlite({"/usr/bin/sqlite3", session.file("data/Documents/dedir_offline"),
                                     "SELECT name, version FROM table_versions ORDER BY name"});
        // One "name|version" line per table; the ORDER BY in the query keeps the text the same
        // from run to run.
        EXPECT_EQ(sqlite.readAll(), "achievement_definitions|3\nhigh_scores|3\nleaderboard_aggregations|1\n"
                                    "leaderboards|1\ntable_versions|1\nunlocked_achievements|3\nusers|1\n");
        EXPECT_EQ(sqlite.wait(), 0);
    }

    // Without settings the game runs without the kit and says why.
    const auto bare = bdtest::runHostProgram(
        {"--frames", "2", "--kit-settings", session.file("none.plist"), "--data-dir", session.file("data2")});
    const std::string& bareLog = bare.log;
    EXPECT_EQ(bare.status, 0) << bareLog;
    EXPECT_NE(bareLog.find("the social kit is not started: there is no file"), std::string::npos) << bareLog;
    EXPECT_EQ(bareLog.find("Using VadoZidor version"), std::string::npos);
}
