// Joints between pages walked from the host as a player does, against the service emulator: the
// account settings' switch and page rows. The game's challenge, the favourite mark, the map of
// scores and the suggestions forum are paths of their own (paths/*.path).

#include "HostSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A page opened on the way was handed no key it does not declare.
void expectEveryKeyDeclared(const bdtest::HostSession::Run& run)
{
    EXPECT_EQ(run.log.find("ControllerLoader received unknown key"), std::string::npos) << run.log;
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

} // namespace
