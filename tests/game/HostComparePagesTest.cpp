// From a logged-in player's dashboard against the service emulator: the game's leaderboards, the
// scores of one of them (each time scope's own) and the map of the scores near the player, with
// the pins of the scores that have a place.

#include "HostSession.h"

#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

namespace
{

struct Device
{
    const char* name;
    int scale;
    int width, height; // of a snapshot, in pixels
};

TEST(HostComparePages, TheLeaderboardShowsTheEmulatorsScoresAndTheMapTheirPins)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    // The game has one leaderboard, whose pages the emulator answers per time scope; the map's
    // scores near the player are three, one without a place.
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator({{"leaderboards.xml", "compete-leaderboards.xml"}}));
    const Device devices[] = {{"phone", 1, 320, 480}, {"tablet", 2, 1536, 2048}};
    for (const Device& d : devices)
    {
        SCOPED_TRACE(std::string(d.name) + " @" + std::to_string(d.scale) + "x");
        const std::string script = bdtest::HostSession::toDashboard() +
                                   "tap \"Leaderboards\"\n"
                                   "waitfor \"Deepest Dive\" 20\n"
                                   "wait 0.6\n"
                                   "tap \"Deepest Dive\"\n"
                                   "waitfor \"All time best\" 20\n"
                                   "wait 0.6\n"
                                   "dump all-time.json\n"
                                   "snapshot all-time.png\n"
                                   "tap \"Today\"\n"
                                   "waitfor \"Today best\" 20\n"
                                   "wait 0.3\n"
                                   "dump today.json\n"
                                   // The map button on the right of the navigation bar.
                                   "tap NavigationBar/Button[1]\n"
                                   "waitfor AnnotationView[0] 20\n"
                                   "wait 1\n"
                                   "dump map.json\n"
                                   "snapshot map.png\n";
        const auto run = session.runHost(script, d.name, d.scale, "--location 10,20");
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_NE(run.log.find("brinedash: ui script finished"), std::string::npos) << run.log;

        // All time: the player's own row with its brag row, the friends' and everyone's scores.
        const std::string all = run.read("all-time.json");
        for (const char* text : {"My Score", "Friends", "Everyone", "2. Emulated Player", "All time own",
                                 "1. All time Friend", "All time friend", "1. All time Leader",
                                 "All time best", "12.50 miles away", "Brag about your score"})
            EXPECT_NE(all.find(std::string("\"text\":\"") + text + "\""), std::string::npos) << text;

        // Today: that scope's scores alone.
        const std::string today = run.read("today.json");
        for (const char* text : {"1. Today Leader", "Today best", "Today friend"})
            EXPECT_NE(today.find(std::string("\"text\":\"") + text + "\""), std::string::npos) << text;
        EXPECT_EQ(today.find("All time"), std::string::npos) << "no score of another scope";

        // The map: a pin for each score with a place (ranks 1 and 2), none for the third.
        const std::string map = run.read("map.json");
        EXPECT_EQ(bdtest::occurrences(map, "\"class\":\"AnnotationView\""), 2u) << map;
        EXPECT_NE(map.find("\"text\":\"Near Me\""), std::string::npos);
        for (const char* badge : {"VZBadgeCenterGreen.png", "VZBadgeCenterRed.png"})
            EXPECT_NE(map.find(badge), std::string::npos) << badge << " (the leader's and the player's pins)";

        for (const char* shot : {"all-time.png", "map.png"})
        {
            platform::RGBAFrame frame = bdtest::readPNG(run.file(shot));
            ASSERT_FALSE(frame.empty()) << shot;
            EXPECT_EQ(frame.width, d.width) << shot;
            EXPECT_EQ(frame.height, d.height) << shot;
        }
    }

    // What the pages asked for: each scope's two pages of board 9001, then the scores near the
    // player's place.
    const auto scores = session.requests("/client_applications/@me/high_scores.xml");
    std::size_t today = 0, near = 0;
    for (const std::string& line : scores)
    {
        EXPECT_NE(line.find("[\"leaderboard_id\", \"9001\"]"), std::string::npos) << line;
        today += line.find("[\"interval\", \"1\"]") != std::string::npos;
        near += line.find("[\"geolocation\", \"true\"]") != std::string::npos;
    }
    EXPECT_EQ(today, 4u) << "friends' and everyone's page of today, on each device";
    EXPECT_GE(near, 2u);
}

} // namespace
