// A first start whose kit settings cannot work (a server that is not there, a secret the service
// refuses, no "extra-ca-file" for the emulator's own CA) is no dead end: once the player has
// approved the kit, the set-up page says what failed, whole, with a button back to the game, and
// the log says the cause in one line. A "server-url" without its final "/" is mended at start, in
// one line, and the log-in goes on.

#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "tests/game/HostSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace
{

using platform::Value;

const Value* member(const Value& v, std::string_view key)
{
    return v.isDictionary() ? v.dictionary().find(key) : nullptr;
}

const Value* labelStartingWith(const Value& view, const std::string& start)
{
    if (view["class"].stringValue() == "Label" && view["text"].stringValue().rfind(start, 0) == 0)
        return &view;
    if (const Value* subs = member(view, "subviews"); subs && subs->isArray())
        for (const Value& s : subs->array())
            if (const Value* found = labelStartingWith(s, start))
                return found;
    return nullptr;
}

// Rewrites the kit settings the emulator wrote for the host.
void changeSettings(bdtest::HostSession& session, const std::function<void(platform::Dictionary&)>& change)
{
    const std::string path = session.file("config/brinedash/kit-settings.plist");
    auto settings = platform::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(settings) << path;
    change(*settings);
    ASSERT_TRUE(platform::writeToFile(*settings, path));
}

TEST(HostFirstStartFailures, TheSetUpPageSaysWhatFailedAndLeadsBackToTheGame)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    struct Case
    {
        const char* name;
        std::function<void(platform::Dictionary&)> change;
        std::string logLine;  // how the cause's line begins
        std::string sentence; // how the page's message begins
    };
    const Case cases[] = {
        {"a server that is not there",
         [](platform::Dictionary& d) { d.set("server-url", std::string("https://127.0.0.1:9/")); },
         "VadoZidor: log-in failed: the server 127.0.0.1:9 cannot be reached",
         "The VadoZidor server (127.0.0.1:9) cannot be reached."},
        {"a secret the service refuses",
         [](platform::Dictionary& d) { d.set("product-secret", std::string("no")); },
         "VadoZidor: log-in failed: the service at 127.0.0.1:", "The VadoZidor server (127.0.0.1:"},
        {"no extra-ca-file", [](platform::Dictionary& d) { d.remove("extra-ca-file"); },
         "VadoZidor: log-in failed: the certificate of the server 127.0.0.1:",
         "The certificate of the VadoZidor server (127.0.0.1:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bdtest::HostSession session;
        ASSERT_TRUE(session.startEmulator());
        session.setApproved(false);
        changeSettings(session, c.change);
        const auto run = session.runHost("waitfor \"Use VadoZidor\" 30\n"
                                         "tap \"Use VadoZidor\"\n"
                                         "waitfor \"Back to the Game\" 30\n"
                                         "dump failed.json\n"
                                         "tap \"Back to the Game\"\n"
                                         "wait 1\n"
                                         "dump back.json\n");
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(bdtest::occurrences(run.log, c.logLine), 1u) << run.log;
        EXPECT_EQ(bdtest::occurrences(run.log, "VadoZidor: log-in failed"), 1u) << run.log;

        std::string error;
        const auto dump = VZJsonCoder::decodeJsonValue(run.read("failed.json"), &error);
        ASSERT_TRUE(dump) << error;
        const Value* message = labelStartingWith((*dump)["window"], c.sentence);
        ASSERT_TRUE(message) << run.read("failed.json");
        EXPECT_FALSE((*message)["cut"].boolValue()) << (*message)["text"].stringValue();
        EXPECT_NE((*message)["text"].stringValue().find("VadoZidor failed to initialize."),
                  std::string::npos);

        // Back in the game: the dashboard is gone and the game runs again.
        EXPECT_NE(run.log.find("brinedash: the game resumes"), std::string::npos) << run.log;
        EXPECT_EQ(run.read("back.json").find("Back to the Game"), std::string::npos);
    }
}

TEST(HostFirstStartFailures, AServerURLWithoutItsFinalSlashIsMendedInOneLine)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    std::string url;
    changeSettings(session,
                   [&](platform::Dictionary& d)
                   {
                       url = d["server-url"].stringValue();
                       url.pop_back();
                       d.set("server-url", url);
                   });
    ASSERT_FALSE(url.empty());
    const auto run = session.runHost("waitfor \"Done\" 30\ntap \"Done\"\nwaitfor VZNotificationView[0] 30\n");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(bdtest::occurrences(run.log, "brinedash: the \"server-url\" " + url + " in "), 1u) << run.log;
    EXPECT_NE(run.log.find("lacks its final \"/\"; the kit uses " + url + "/\n"), std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("brinedash: the kit logged in player"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("log-in failed"), std::string::npos) << run.log;
}

} // namespace
