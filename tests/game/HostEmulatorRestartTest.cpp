// The service emulator stops and starts again between two starts of the host on one device: the
// player stays logged in (the emulator kept the tokens it issued) and the dashboard's requests are
// answered. After a restart that forgot everything (--reset), the kit's old token is refused and
// the host's log says so in one line naming the cause.

#include "tests/game/HostSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(HostEmulatorRestart, APlayerStaysLoggedInAcrossARestartOfTheEmulator)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto first = session.runHost(bdtest::HostSession::toDashboard());
    ASSERT_EQ(first.status, 0) << first.log;
    const std::size_t before = session.requests("/").size();

    ASSERT_TRUE(session.restartEmulator());
    // The link page was seen on the first start: the second goes from the login notice to the menu.
    const auto second = session.runHostAgain(first, "waitfor VZNotificationView[0] 30\n"
                                                    "dump notice.json\n"
                                                    "wait 1\n"
                                                    "tap \"Dashboard\"\n"
                                                    "waitfor \"Leaderboards\" 30\n"
                                                    "dump shown.json\n");
    EXPECT_EQ(second.status, 0) << second.log;
    EXPECT_NE(second.read("shown.json").find("Leaderboards"), std::string::npos);
    EXPECT_NE(second.log.find("brinedash: the kit logged in player 4242"), std::string::npos) << second.log;
    EXPECT_EQ(second.read("notice.json").find("Not Logged In"), std::string::npos)
        << second.read("notice.json");
    const auto after = session.requests("/");
    ASSERT_GT(after.size(), before);
    bool signedWithTheKeptToken = false;
    for (std::size_t i = before; i < after.size(); ++i)
    {
        EXPECT_EQ(after[i].find("token_rejected"), std::string::npos) << after[i];
        if (after[i].find("bootstrap.xml") != std::string::npos &&
            after[i].find("\"token_kind\": \"access\"") != std::string::npos &&
            after[i].find("\"status\": 200") != std::string::npos)
            signedWithTheKeptToken = true;
    }
    EXPECT_TRUE(signedWithTheKeptToken)
        << "the second start's bootstrap carried the token kept from the first";
    EXPECT_EQ(second.log.find("rejected the player's access token"), std::string::npos) << second.log;
}

TEST(HostEmulatorRestart, AnEmulatorThatForgotItsTokensIsNamedAsTheCauseInOneLine)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto first = session.runHost(bdtest::HostSession::toDashboard());
    ASSERT_EQ(first.status, 0) << first.log;

    ASSERT_TRUE(session.restartEmulator({"--reset"}));
    const auto second = session.runHostAgain(first, "waitfor VZNotificationView[0] 30\n"
                                                    "dump shown.json\n");
    EXPECT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(bdtest::occurrences(second.log, "rejected the player's access token"), 1u) << second.log;
    EXPECT_NE(second.log.find("(HTTP 401, oauth_problem=token_rejected)"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("refused the game's product key"), std::string::npos)
        << "the game's key is not the cause: " << second.log;
}

} // namespace
