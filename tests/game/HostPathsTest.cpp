// The players' paths written as data (tests/game/paths/*.path, see HostPath.h), each run against an
// emulator of its own; and the reading of such a file, whose mistakes are told with their line.

#include "tests/game/HostPath.h"
#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

std::string pathsFolder()
{
    return std::string(BD_SOURCE_DIR) + "/tests/game/paths";
}

std::vector<std::string> pathNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pathsFolder()))
        if (entry.path().extension() == ".path")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The emulator's log lines that came during a run (from the first after `since` on) whose path holds
// the text.
std::vector<std::string> requestsOfTheRun(const bdtest::HostSession& session, std::size_t since,
                                          const std::string& path)
{
    auto lines = session.requests("");
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(since, lines.size())));
    std::erase_if(lines, [&](const std::string& line) { return line.find(path) == std::string::npos; });
    return lines;
}

// A check of the path, on the finished run; the run's requests are those logged after `since`.
void expect(const bdtest::HostPath::Check& c, const bdtest::HostSession& session,
            const bdtest::HostSession::Run& run, std::size_t since)
{
    using S = bdtest::HostPath::Check::Subject;
    using T = bdtest::HostPath::Check::Test;
    SCOPED_TRACE("the path's line " + std::to_string(c.line));
    if (c.subject == S::Picture)
    {
        const platform::RGBAFrame frame = bdtest::readPNG(run.file(c.what));
        ASSERT_FALSE(frame.empty()) << c.what;
        EXPECT_EQ(std::size_t(frame.width), c.number) << c.what;
        EXPECT_EQ(std::size_t(frame.height), c.height) << c.what;
        return;
    }
    if (c.subject == S::Requests)
    {
        const auto lines = requestsOfTheRun(session, since, c.what);
        switch (c.test)
        {
        case T::Some:
            EXPECT_FALSE(lines.empty()) << c.what;
            break;
        case T::Count:
            EXPECT_EQ(lines.size(), c.number) << c.what;
            break;
        case T::SomeHas:
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line)
                                    { return line.find(c.text) != std::string::npos; }))
                << c.what << " with " << c.text;
            break;
        default:
            for (const std::string& line : lines)
            {
                if (c.test == T::EachHas)
                    EXPECT_NE(line.find(c.text), std::string::npos) << line;
                else if (c.test == T::EachLacks)
                    EXPECT_EQ(line.find(c.text), std::string::npos) << line;
                else
                    EXPECT_EQ(bdtest::occurrences(line, c.text), c.number) << line;
            }
        }
        return;
    }
    const std::string text = c.subject == S::Log ? run.log : run.read(c.what);
    if (c.subject == S::File)
    {
        ASSERT_FALSE(text.empty()) << "the script wrote no " << c.what;
    }
    if (c.test == T::Has)
        EXPECT_NE(text.find(c.text), std::string::npos) << c.text << "\n" << text;
    else if (c.test == T::Lacks)
        EXPECT_EQ(text.find(c.text), std::string::npos) << c.text << "\n" << text;
    else
        EXPECT_EQ(bdtest::occurrences(text, c.text), c.number) << c.text << "\n" << text;
}

class HostPaths : public ::testing::TestWithParam<std::string>
{
};

TEST_P(HostPaths, TheRunShowsWhatThePathExpects)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    const std::string file = pathsFolder() + "/" + GetParam() + ".path";
    std::string error;
    const auto path = bdtest::parseHostPath(bdtest::readTextFile(file), error);
    ASSERT_TRUE(path) << file << ": " << error;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator(path->replyFixtures, path->emulatorOptions));
    for (const auto& [name, text] : path->replies)
        session.reply(name, text);
    session.setApproved(path->approved);
    // The runs one after the other, each checked before the next starts.
    std::map<std::string, bdtest::HostSession::Run> done;
    for (const auto& r : path->runs)
    {
        SCOPED_TRACE(r.name.empty() ? std::string("the path's run") : "the run " + r.name);
        if (r.restartEmulator)
        {
            ASSERT_TRUE(session.restartEmulator(*r.restartEmulator));
        }
        const std::size_t since = session.requests("").size();
        const auto run = r.again.empty() ? session.runHost(r.script, r.device, r.scale, r.hostOptions)
                                         : session.runHostAgain(done.at(r.again), r.script, r.hostOptions);
        ASSERT_EQ(run.status, 0) << run.log;
        for (const auto& check : r.checks)
            expect(check, session, run, since);
        done[r.name] = run;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, HostPaths, ::testing::ValuesIn(pathNames()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(HostPathFile, EveryStatementIsRead)
{
    std::string error;
    const auto path = bdtest::parseHostPath("# a comment\n"
                                            "emulator --fresh-devices --presence-port 0\n"
                                            "reply-fixture profile.xml profile-other.xml\n"
                                            "reply settings.xml <errors><error>not now</error></errors>\n"
                                            "not-approved\n"
                                            "device tablet 2\n"
                                            "host-options --location 10,20\n"
                                            "script\n"
                                            "tap \"Dashboard\"\n"
                                            "@to-dashboard\n"
                                            "end\n"
                                            "log has brinedash: ui script finished\n"
                                            "log count 2 the \"x\"\n"
                                            "file shown.json lacks \"text\":\"GameProfile\"\n"
                                            "picture shown.png 768 1024\n"
                                            "requests \"/invites.xml\" count 1\n"
                                            "requests / each-lacks \"status\": 404\n"
                                            "requests /images/ some\n"
                                            "requests /high_scores.xml some-has [\"geolocation\", \"true\"]\n"
                                            "requests /invites.xml each-count 1 [\"invite[receivers][]\"\n",
                                            error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->emulatorOptions, (std::vector<std::string>{"--fresh-devices", "--presence-port", "0"}));
    EXPECT_EQ(path->replyFixtures.at("profile.xml"), "profile-other.xml");
    EXPECT_EQ(path->replies.at("settings.xml"), "<errors><error>not now</error></errors>");
    EXPECT_FALSE(path->approved);
    ASSERT_EQ(path->runs.size(), 1u);
    const auto& run = path->runs[0];
    EXPECT_EQ(run.name, "");
    EXPECT_EQ(run.again, "");
    EXPECT_FALSE(run.restartEmulator);
    EXPECT_EQ(run.device, "tablet");
    EXPECT_EQ(run.scale, 2);
    EXPECT_EQ(run.hostOptions, "--location 10,20");
    EXPECT_EQ(run.script, "tap \"Dashboard\"\n" + bdtest::HostSession::toDashboard());
    ASSERT_EQ(run.checks.size(), 9u);
    using S = bdtest::HostPath::Check::Subject;
    using T = bdtest::HostPath::Check::Test;
    const auto& c = run.checks;
    EXPECT_TRUE(c[0].subject == S::Log && c[0].test == T::Has &&
                c[0].text == "brinedash: ui script finished");
    EXPECT_TRUE(c[1].test == T::Count && c[1].number == 2 && c[1].text == "the \"x\"");
    EXPECT_TRUE(c[2].subject == S::File && c[2].what == "shown.json" && c[2].test == T::Lacks &&
                c[2].text == "\"text\":\"GameProfile\"");
    EXPECT_TRUE(c[3].subject == S::Picture && c[3].number == 768 && c[3].height == 1024);
    EXPECT_TRUE(c[4].subject == S::Requests && c[4].what == "\"/invites.xml\"" && c[4].test == T::Count &&
                c[4].number == 1);
    EXPECT_TRUE(c[5].test == T::EachLacks && c[5].text == "\"status\": 404");
    EXPECT_TRUE(c[6].test == T::Some && c[6].what == "/images/");
    EXPECT_TRUE(c[7].test == T::SomeHas && c[7].text == "[\"geolocation\", \"true\"]");
    EXPECT_TRUE(c[8].test == T::EachCount && c[8].number == 1 && c[8].text == "[\"invite[receivers][]\"");
    EXPECT_EQ(c[8].line, 20);
}

TEST(HostPathFile, SeveralRunsAreReadEachWithItsOwnStatements)
{
    std::string error;
    const auto path = bdtest::parseHostPath("emulator --presence-port 0\n"
                                            "run ann\n"
                                            "script\n"
                                            "@to-dashboard\n"
                                            "end\n"
                                            "log has player 4242\n"
                                            "run bob\n"
                                            "device tablet 2\n"
                                            "host-options --location 1,2\n"
                                            "script\n"
                                            "end\n"
                                            "run ann-later again ann\n"
                                            "restart-emulator --reset\n"
                                            "script\n"
                                            "@to-dashboard-again\n"
                                            "dump a.json\n"
                                            "end\n"
                                            "requests / each-lacks token_rejected\n"
                                            "file a.json has x\n"
                                            "run bob-later again bob\n"
                                            "restart-emulator\n"
                                            "script\n"
                                            "end\n",
                                            error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->emulatorOptions, (std::vector<std::string>{"--presence-port", "0"}));
    ASSERT_EQ(path->runs.size(), 4u);
    const auto& r = path->runs;
    EXPECT_EQ(r[0].name, "ann");
    EXPECT_EQ(r[0].line, 2);
    EXPECT_EQ(r[0].again, "");
    EXPECT_EQ(r[0].script, bdtest::HostSession::toDashboard());
    ASSERT_EQ(r[0].checks.size(), 1u);
    EXPECT_EQ(r[0].checks[0].text, "player 4242");
    EXPECT_EQ(r[1].name, "bob");
    EXPECT_EQ(r[1].device, "tablet");
    EXPECT_EQ(r[1].scale, 2);
    EXPECT_EQ(r[1].hostOptions, "--location 1,2");
    EXPECT_EQ(r[1].script, "");
    EXPECT_TRUE(r[1].checks.empty());
    EXPECT_EQ(r[0].hostOptions, "") << "a run's options are its own";
    EXPECT_EQ(r[2].name, "ann-later");
    EXPECT_EQ(r[2].again, "ann");
    EXPECT_EQ(r[2].device, "phone");
    ASSERT_TRUE(r[2].restartEmulator);
    EXPECT_EQ(*r[2].restartEmulator, (std::vector<std::string>{"--reset"}));
    EXPECT_EQ(r[2].script, bdtest::HostSession::toDashboardAgain() + "dump a.json\n");
    ASSERT_EQ(r[2].checks.size(), 2u);
    EXPECT_EQ(r[2].checks[0].line, 18);
    EXPECT_EQ(r[2].checks[1].what, "a.json");
    EXPECT_EQ(r[3].again, "bob");
    ASSERT_TRUE(r[3].restartEmulator);
    EXPECT_TRUE(r[3].restartEmulator->empty());
    EXPECT_FALSE(r[1].restartEmulator);
}

TEST(HostPathFile, AMistakeIsToldWithItsLine)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "the path has no script"},
        {"script\ntap \"OK\"\n", "line 1: the script has no \"end\""},
        {"script\nend\nscript\nend\n", "line 3: a second script: script"},
        {"script\nend\nwait 1\n", "line 3: no such statement: wait 1"},
        {"device watch 1\nscript\nend\n",
         "line 1: a device is phone or tablet, then the scale 1 or 2: device watch 1"},
        {"device phone 3\nscript\nend\n",
         "line 1: a device is phone or tablet, then the scale 1 or 2: device phone 3"},
        {"reply only-a-name\nscript\nend\n", "line 1: a reply needs a name and its text: reply only-a-name"},
        {"script\nend\nlog shows x\n", "line 3: no such check \"shows\": log shows x"},
        {"script\nend\nlog has\n", "line 3: the check needs its text: log has"},
        {"script\nend\nlog count x y\n", "line 3: a count needs its number: log count x y"},
        {"script\nend\nfile a.json count 2\n",
         "line 3: a count needs the text it counts: file a.json count 2"},
        {"script\nend\nrequests / count 2 x\n",
         "line 3: the count of requests counts lines, not a text: requests / count 2 x"},
        {"script\nend\nrequests / some x\n", "line 3: \"some\" takes no text: requests / some x"},
        {"script\nend\npicture a.png 320\n",
         "line 3: a picture's check is its width and height: picture a.png 320"},
        {"script\nend\nfile a.json\n", "line 3: a check needs what it looks at and how: file a.json"},
        {"script\nend\nrun b\nscript\nend\n",
         "line 3: a path of several runs starts each with a \"run\" line: run b"},
        {"run a\nscript\nend\nrun a\nscript\nend\n", "line 4: a second run named a: run a"},
        {"run a\nscript\nend\nrun b again c\nscript\nend\n", "line 4: no earlier run named c: run b again c"},
        {"run a again a\nscript\nend\n", "line 1: no earlier run named a: run a again a"},
        {"run\nscript\nend\n", "line 1: a run is \"run NAME\" or \"run NAME again EARLIER\": run"},
        {"run a b\nscript\nend\n", "line 1: a run is \"run NAME\" or \"run NAME again EARLIER\": run a b"},
        {"run a\nrun b\nscript\nend\n", "line 1: the run has no script"},
        {"run a\nscript\nend\nrun b\n", "line 4: the run has no script"},
        {"run a\nscript\nend\nreply x.xml y\n",
         "line 4: the path's own statements come before its first run: reply x.xml y"},
        {"run a\nrestart-emulator\nscript\nend\n",
         "line 2: the emulator restarts before a later run only: restart-emulator"},
        {"restart-emulator\nscript\nend\n",
         "line 1: the emulator restarts before a later run only: restart-emulator"},
        {"run a\nscript\nend\nrun b again a\nrestart-emulator\nrestart-emulator\nscript\nend\n",
         "line 6: a second restart of the emulator: restart-emulator"},
        {"run a\nscript\nend\nrun b again a\ndevice tablet 1\nscript\nend\n",
         "line 5: a run again is on its earlier run's device: device tablet 1"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(bdtest::parseHostPath(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
