// Joints between pages walked from the host as a player (or the game) does, against the service
// emulator: the send-challenge page the game asks for, the account settings' switch and page rows,
// and the favourite mark that the page only claims once it was sent.

#include "HostSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

bool shows(const std::string& dump, const std::string& text)
{
    return dump.find("\"text\":\"" + text + "\"") != std::string::npos;
}

// A page opened on the way was handed no key it does not declare.
void expectEveryKeyDeclared(const bdtest::HostSession::Run& run)
{
    EXPECT_EQ(run.log.find("ControllerLoader received unknown key"), std::string::npos) << run.log;
}

TEST(HostJoints, TheGamesChallengeOpensTheSendPageWithItsTextAndTheFriends)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto run = session.runHost("waitfor \"Done\" 30\n"
                                     "tap \"Done\"\n"
                                     "waitfor VZNotificationView[0] 30\n"
                                     "wait 1\n"
                                     "send-challenge 7 \"Beat my 40 m dive\"\n"
                                     "waitfor \"Challenge Friends\" 20\n"
                                     "waitfor \"Second Player\" 20\n"
                                     "wait 1\n"
                                     "dump send.json\n");
    ASSERT_EQ(run.status, 0) << run.log;
    expectEveryKeyDeclared(run);
    const std::string dump = run.read("send.json");
    for (const char* text :
         {"Challenge Friends", "Speed run", "Beat my 40 m dive", "Alpha Player", "Second Player"})
        EXPECT_TRUE(shows(dump, text)) << text;
    EXPECT_FALSE(session.requests("/challenge_definitions/7.xml").empty()) << "the page asked for the type";
}

TEST(HostJoints, TheSettingsSoundSwitchTurnsAndTheNewsletterRowOpensItsPage)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto run = session.runHost(bdtest::HostSession::toDashboard() +
                                     "tap \"DuDodoz\"\n"
                                     "waitfor \"Settings\" 10\n"
                                     "wait 0.6\n"
                                     "tap \"Settings\"\n"
                                     "waitfor \"Sound\" 10\n"
                                     "wait 0.6\n"
                                     // Switch[0] is the second row's, Sound (the rows lie bottom up).
                                     "tap Switch[0]\n"
                                     "wait 1.5\n"
                                     "dump switched.json\n"
                                     "tap \"Newsletter\"\n"
                                     "waitfor \"Subscribe to new updates!\" 10\n"
                                     "wait 0.6\n"
                                     "dump newsletter.json\n");
    ASSERT_EQ(run.status, 0) << run.log;
    expectEveryKeyDeclared(run);
    EXPECT_EQ(run.log.find("which settings may not open"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("no screen loads"), std::string::npos) << run.log;
    EXPECT_EQ(bdtest::occurrences(run.read("switched.json"), "\"on\":true"), 2u) << "Sound is on now";
    bool soundSent = false;
    for (const std::string& line : session.requests("/users/@me/settings.xml"))
        soundSent |= line.find("[\"user_setting[id]\", \"2\"]") != std::string::npos &&
                     line.find("[\"user_setting[value]\", \"true\"]") != std::string::npos;
    EXPECT_TRUE(soundSent);
}

TEST(HostJoints, TheFavouritePageClaimsTheGameOnlyAfterTheStarWasSent)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto run =
        session.runHost(bdtest::HostSession::toDashboard() + "tap \"Fan Club\"\n"
                                                             "waitfor \"Add Game as Favorite\" 10\n"
                                                             "wait 0.6\n"
                                                             "tap \"Add Game as Favorite\"\n"
                                                             "waitfor \"Favorite\" 10\n"
                                                             "wait 1\n"
                                                             "dump before.json\n"
                                                             "tap \"Favorite\"\n"
                                                             "wait 1.5\n"
                                                             "dump after.json\n");
    ASSERT_EQ(run.status, 0) << run.log;
    expectEveryKeyDeclared(run);
    const std::string before = run.read("before.json");
    EXPECT_NE(before.find("Love the game?"), std::string::npos) << before;
    EXPECT_EQ(before.find("You've added"), std::string::npos) << "nothing was sent yet";
    EXPECT_NE(run.read("after.json").find("You've added"), std::string::npos);
    const auto sent = session.requests("/users/review.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("[\"client_application_user[favorite]\", \"true\"]"), std::string::npos)
        << sent[0];
}

TEST(HostJoints, WithALocationTheHighScorePageOpensTheMapOfScores)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto run = session.runHost(bdtest::HostSession::toDashboard() + "tap \"Leaderboards\"\n"
                                                                          "waitfor \"Deepest Dive\" 20\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"Deepest Dive\"\n"
                                                                          "wait 2\n"
                                                                          "tap NavigationBar/Button[1]\n"
                                                                          "waitfor \"Near Me\" 20\n"
                                                                          "wait 1\n"
                                                                          "dump map.json\n",
                                     "phone", 1, "--location 10,20");
    ASSERT_EQ(run.status, 0) << run.log;
    expectEveryKeyDeclared(run);
    EXPECT_TRUE(shows(run.read("map.json"), "Near Me")) << "the bar's map button opened the map";
    bool nearby = false;
    for (const std::string& line : session.requests("/client_applications/@me/high_scores.xml"))
        nearby |= line.find("[\"geolocation\", \"true\"]") != std::string::npos;
    EXPECT_TRUE(nearby) << "the map asked for the scores around the player";
}

TEST(HostJoints, SuggestAFeatureOpensTheGamesSuggestionsForumWithItsThreads)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const auto run = session.runHost(bdtest::HostSession::toDashboard() + "tap \"Fan Club\"\n"
                                                                          "waitfor \"Suggest a Feature\" 10\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"Suggest a Feature\"\n"
                                                                          "waitfor \"Level 3 is hard\" 20\n"
                                                                          "wait 0.6\n"
                                                                          "dump suggestions.json\n");
    ASSERT_EQ(run.status, 0) << run.log;
    expectEveryKeyDeclared(run);
    EXPECT_TRUE(shows(run.read("suggestions.json"), "Level 3 is hard"));
    EXPECT_FALSE(session.requests("/topics/88/discussions.xml").empty()) << "the game's suggestions forum";
}

} // namespace
