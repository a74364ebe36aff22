// Two hosts at once, each with its own data folder (so each is a device account of its own),
// against one emulator that serves presence over HTTPS's certificate: the first host's kit
// connects to presence, the second's then does, and each shows the notice that the other player is
// online. The hosts run side by side and the test watches the emulator's log while they run, which
// a path (one host after the other, checked when it has ended) cannot say.

#include "tests/game/HostSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

// Polls the emulator's log until it holds text (bounded: the host's start, log-in and presence).
bool logHolds(const std::string& path, const std::string& text, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (bdtest::readTextFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(HostPresence, TwoHostsSeeEachOtherComeOnline)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator({}, {"--presence-port", "0"}));

    // Each host: approved, its own data, a script that waits for the other player's notice.
    auto start = [&](const std::string& name, const std::string& other)
    {
        std::filesystem::create_directories(session.file(name + "/Library/Preferences"));
        std::ofstream(session.file(name + "/Library/Preferences/local.application.plist"))
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>VadoZidorUserOptionUserDedirApproval</key><string>YES</string></dict></plist>)";
        std::ofstream(session.file(name + ".txt")) << "waitfor \"" << other << " is online\" 60\n";
        return bdtest::startHostProgram(
            {"--ui-script", session.file(name + ".txt"), "--data-dir", session.file(name)},
            {"XDG_CONFIG_HOME=" + session.file("config")});
    };
    // The first host is the emulator's first device account, player 4242; the second starts once
    // the first is subscribed to its queue, so it is player 4243.
    auto first = start("first", "Emulated Player 2");
    ASSERT_TRUE(logHolds(session.file("requests.log"), "\"destination\": \"queue-4242\"", 60))
        << "the first host's kit connected to presence: " << first->readAll();
    auto second = start("second", "Emulated Player");

    const std::string secondLog = second->readAll();
    EXPECT_EQ(second->wait(), 0);
    EXPECT_NE(secondLog.find("brinedash: ui script finished"), std::string::npos) << secondLog;
    const std::string firstLog = first->readAll();
    EXPECT_EQ(first->wait(), 0);
    EXPECT_NE(firstLog.find("brinedash: ui script finished"), std::string::npos) << firstLog;
    EXPECT_NE(bdtest::readTextFile(session.file("requests.log")).find("\"destination\": \"queue-4243\""),
              std::string::npos);
}

} // namespace

namespace
{

// A new player's account (made for a device the service has not seen) is a presence player of its
// own: the kit's presence connection logs in with it and subscribes to its queue.
TEST(HostPresence, ANewPlayersAccountUsesPresenceUnderItsOwnId)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator({}, {"--fresh-devices", "--presence-port", "0"}));
    // The host runs until the emulator has seen its presence subscription: its script ends waiting
    // for a view that never shows, which under the host's virtual clock lasts its seconds in real
    // time too (a plain wait moves the virtual clock and may be over before the kit's presence
    // connection has subscribed on a loaded machine).
    const std::string data = session.file("host");
    std::ofstream(session.file("host.txt")) << "waitfor \"Use VadoZidor\" 30\n"
                                               "tap \"Use VadoZidor\"\n"
                                               "waitfor \"I already have an account\" 30\n"
                                               "tap #10\n"
                                               "clear\n"
                                               "type \"Ann\"\n"
                                               "tap \"Submit\"\n"
                                               "waitfor \"Share my location\" 30\n"
                                               "try waitfor \"a view no page has\" 60\n";
    auto host = bdtest::startHostProgram({"--ui-script", session.file("host.txt"), "--data-dir", data},
                                         {"XDG_CONFIG_HOME=" + session.file("config")});
    const bool subscribed = logHolds(session.file("requests.log"), "\"destination\": \"queue-5001\"", 90);
    // What the host said so far, for a failure's message.
    const std::string hostLog = subscribed ? std::string() : host->readUntil("\x01", 2);
    host.reset();
    const std::string log = bdtest::readTextFile(session.file("requests.log"));
    EXPECT_TRUE(subscribed) << log << "\nthe host's log:\n" << hostLog;
    // The emulator takes a subscription only after a log-in with the player's own id and token.
    EXPECT_NE(log.find("{\"login\": \"5001\", \"presence\": \"CONNECT\"}"), std::string::npos) << log;
}

} // namespace
