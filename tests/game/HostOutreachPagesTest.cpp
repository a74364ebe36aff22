// From a logged-in player's dashboard against the service emulator: the account settings (a switch
// flipped by a tap, the change the service saves and the one it refuses), checked against what the
// emulator received. The invitation from the fan club is a path of its own
// (paths/fan-club-invitation.path).

#include "HostSession.h"

#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The settings page from the player's tab, its "Show online" switch (on at the service) tapped.
std::string flipShowOnline()
{
    return bdtest::HostSession::toDashboard() +
           "tap \"DuDodoz\"\n"
           "waitfor \"Settings\" 10\n"
           "wait 0.6\n"
           "tap \"Settings\"\n"
           "waitfor \"Show online\" 10\n"
           "wait 0.6\n"
           "dump before.json\n"
           "snapshot before.png\n"
           // The second switch on screen from the top is the first row's (the rows lie bottom up).
           "tap Switch[1]\n"
           "wait 1.5\n"
           "dump after.json\n";
}

// The form fields of the emulator's log line, as it read them.
bool hasField(const std::string& line, const std::string& name, const std::string& value)
{
    return line.find("[\"" + name + "\", \"" + value + "\"]") != std::string::npos;
}

// The changes of a setting the emulator received.
std::vector<std::string> settingPosts(const bdtest::HostSession& session)
{
    auto lines = session.requests("/users/@me/settings.xml");
    std::erase_if(lines,
                  [](const std::string& l) { return l.find("\"method\": \"POST\"") == std::string::npos; });
    return lines;
}

void expectSnapshot(const bdtest::HostSession::Run& run, const char* name, int width = 320, int height = 480)
{
    platform::RGBAFrame frame = bdtest::readPNG(run.file(name));
    ASSERT_FALSE(frame.empty()) << name;
    EXPECT_EQ(frame.width, width) << name;
    EXPECT_EQ(frame.height, height) << name;
}

// The right edges (x + width, in points) of the views of a class in a dump, in dump order.
std::vector<float> rightEdges(const std::string& dump, const std::string& cls)
{
    std::vector<float> edges;
    const std::string key = "\"class\":\"" + cls + "\"";
    for (auto at = dump.find(key); at != std::string::npos; at = dump.find(key, at + key.size()))
    {
        const auto frame = dump.find("\"frame\":[", at);
        float x = 0, y = 0, w = 0, h = 0;
        if (frame != std::string::npos &&
            std::sscanf(dump.c_str() + frame + 9, "%f,%f,%f,%f", &x, &y, &w, &h) == 4)
            edges.push_back(x + w);
    }
    return edges;
}

TEST(HostOutreachPages, ASettingsSwitchTappedIsSavedAtTheServiceOrPutBackWhenRefused)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());

    // Saved: the switch stays off and the service got the row's id and the new value.
    auto saved = session.runHost(flipShowOnline());
    ASSERT_EQ(saved.status, 0) << saved.log;
    const std::string before = saved.read("before.json");
    EXPECT_NE(before.find("\"text\":\"Show online\""), std::string::npos) << before;
    EXPECT_EQ(bdtest::occurrences(before, "\"class\":\"Switch\""), 2u);
    EXPECT_EQ(bdtest::occurrences(before, "\"on\":true"), 1u) << "the service's row is on";
    EXPECT_EQ(bdtest::occurrences(saved.read("after.json"), "\"on\":true"), 0u);
    expectSnapshot(saved, "before.png");
    auto posts = settingPosts(session);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(hasField(posts[0], "user_setting[id]", "1")) << posts[0];
    EXPECT_TRUE(hasField(posts[0], "user_setting[value]", "false")) << posts[0];
    EXPECT_NE(posts[0].find("\"status\": 200"), std::string::npos) << posts[0];

    // The service keeps what it saved: the player's next start shows the switch off.
    auto again = session.runHostAgain(saved, "waitfor VZNotificationView[0] 30\n"
                                             "wait 1\n"
                                             "tap \"Dashboard\"\n"
                                             "waitfor \"Leaderboards\" 30\n"
                                             "wait 0.6\n"
                                             "tap \"DuDodoz\"\n"
                                             "waitfor \"Settings\" 10\n"
                                             "tap \"Settings\"\n"
                                             "waitfor \"Show online\" 10\n"
                                             "wait 0.6\n"
                                             "dump kept.json\n");
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_EQ(bdtest::occurrences(again.read("kept.json"), "\"on\":true"), 0u) << again.read("kept.json");

    // Refused, on a tablet, by a service of its own (which has the row on): the player is told (the
    // page's alert over the kit's error page, which any refused request gets) and, back on the page,
    // the switch is on again, as the service still has it.
    bdtest::HostSession refusing;
    ASSERT_TRUE(refusing.startEmulator());
    refusing.reply("outreach-setting-refused.xml", "<errors><error>not now</error></errors>");
    auto refused = refusing.runHost(flipShowOnline() + "waitfor \"OK\" 10\n"
                                                       "dump refused.json\n"
                                                       "alert \"OK\"\n"
                                                       "wait 0.3\n"
                                                       "dump error.json\n"
                                                       "tap \"Settings\"\n"
                                                       "waitfor \"Show online\" 10\n"
                                                       "wait 0.6\n"
                                                       "dump settled.json\n"
                                                       "snapshot settled.png\n",
                                    "tablet");
    ASSERT_EQ(refused.status, 0) << refused.log;
    const std::string alert = refused.read("refused.json");
    EXPECT_NE(alert.find("Oops! There was a problem"), std::string::npos) << alert;
    EXPECT_NE(refused.read("error.json").find("Please try your request again in a few moments."),
              std::string::npos);
    const std::string settled = refused.read("settled.json");
    EXPECT_EQ(bdtest::occurrences(settled, "\"on\":true"), 1u) << "the switch went back";
    expectSnapshot(refused, "settled.png", 768, 1024);
    // The switches keep to the rows' right edge (6 points in, 10 from the row's end) on both sizes;
    // on a tablet the rows are those of the dashboard's frame (64 to 704 points across).
    EXPECT_EQ(rightEdges(before, "Switch"), (std::vector<float>{304, 304}));
    EXPECT_EQ(rightEdges(settled, "Switch"), (std::vector<float>{688, 688}));
    posts = settingPosts(refusing);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(hasField(posts.back(), "user_setting[value]", "false")) << posts.back();
    EXPECT_NE(posts.back().find("\"status\": 422"), std::string::npos) << posts.back();
}

} // namespace
