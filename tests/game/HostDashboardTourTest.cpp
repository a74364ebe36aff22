// A tour of the dashboard against the service emulator: the community page's Help, the discovery's
// news item, the player's pages and the forums. Every page the kit opens is served (no 404) and
// every picture the replies name comes from the emulator itself, none from a host that is not
// there.

#include "tests/game/HostSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One scripted visit runs in a single host process, and the verdict comes afterwards from two
// records: the host's own log and the emulator's list of requests. The script itself only waits
// for titles and taps, so a page that opens but is answered with an error status shows up only in
// the checks after the run.
TEST(HostDashboardTour, EveryPageAndPictureOfTheTourIsServedByTheEmulator)
{
    // A plain return leaves the test counted as passed, not as skipped.
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    // The web pages get a moment to load after their slide.
    const auto run = session.runHost(bdtest::HostSession::toDashboard() + "tap \"DuDodoz\"\n"
                                                                          "waitfor \"Help\" 10\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"Help\"\n"
                                                                          "waitfor \"Back\" 10\n"
                                                                          "wait 2\n"
                                                                          "tap \"Back\"\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"My Friends\"\n"
                                                                          "waitfor \"Pending\" 10\n"
                                                                          "wait 1\n"
                                                                          "tap \"Games\"\n"
                                                                          "waitfor \"New\" 10\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"New\"\n"
                                                                          "waitfor \"News\" 10\n"
                                                                          "wait 2\n"
                                                                          "tap \"Now Playing\"\n"
                                                                          "waitfor \"Forums\" 10\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"Forums\"\n"
                                                                          "waitfor \"Ok\" 10\n"
                                                                          "alert \"Ok\"\n"
                                                                          "wait 1\n");
    // A run that ended badly may have left pages unvisited, which would make the request checks
    // below misleading, so the test stops here with the log.
    ASSERT_EQ(run.status, 0) << run.log;
    // A picture fetched from another host never reaches the emulator, so its requests could not
    // show it; the host's log is searched instead.
    EXPECT_EQ(run.log.find("img.example"), std::string::npos) << run.log;

    const auto all = session.requests("/");
    // The loop below passes on an empty list, so there must be at least one request.
    ASSERT_FALSE(all.empty());
    for (const std::string& line : all)
    {
        // The entries are matched as text, including the space after the colon. Codes other than
        // 404 and 400 pass this loop; the pages and pictures below must have 200.
        EXPECT_EQ(line.find("\"status\": 404"), std::string::npos) << line;
        EXPECT_EQ(line.find("\"status\": 400"), std::string::npos) << line;
    }
    for (const char* page : {"/help.iphone", "/game_discovery_news_items/31.iphone"})
    {
        const auto asked = session.requests(page);
        // Exactly one request is expected: none means the page was not opened, two that it loaded
        // again. The assertion also guards asked[0].
        ASSERT_EQ(asked.size(), 1u) << page;
        EXPECT_NE(asked[0].find("\"status\": 200"), std::string::npos) << asked[0];
    }
    const auto pictures = session.requests("/images/");
    EXPECT_FALSE(pictures.empty()) << "the dashboard's pictures come from the emulator";
    for (const std::string& line : pictures)
        EXPECT_NE(line.find("\"status\": 200"), std::string::npos) << line;
}

} // namespace
