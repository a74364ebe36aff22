#pragma once
// A player's path through the host as data: a file under tests/game/paths/ gives the emulator's
// options and replies, the UI script, and what the run must show (in the log, the dumps and
// snapshots, the requests the emulator received). One runner (HostPathsTest) runs each file, so a
// new path is a new file. The format, one statement a line ("#" starts a comment line):
//
//   emulator OPTION...           more options for the emulator ("--fresh-devices")
//   reply-fixture NAME FIXTURE   the reply file NAME replaced by a fixture of tools/emulator/fixtures
//   reply NAME TEXT              a reply file of the path's own
//   not-approved                 the player has not approved the kit before
//   device phone|tablet SCALE    the device (phone at scale 1 when not given)
//   host-options OPTION...       more options for the host ("--location 10,20")
//   script                       the UI script's lines, up to a line "end"; a line "@to-dashboard"
//   ...                          stands for the steps from the start to the dashboard's game page
//   end
//
// and the checks, after the run has ended well (each TEXT is the rest of the line, as it is):
//
//   log has TEXT | log lacks TEXT | log count N TEXT
//   file NAME has TEXT | file NAME lacks TEXT | file NAME count N TEXT   (a dump the script wrote)
//   picture NAME WIDTH HEIGHT                                            (a snapshot, in pixels)
//   requests PATH some | requests PATH count N                           (the emulator's log lines
//   requests PATH some-has TEXT                                           whose path holds PATH)
//   requests PATH each-has TEXT | requests PATH each-lacks TEXT
//   requests PATH each-count N TEXT

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bdtest
{

struct HostPath
{
    struct Check
    {
        enum class Subject
        {
            Log,
            File,
            Picture,
            Requests,
        } subject;
        std::string what; // the file's name or the request path; empty for the log
        enum class Test
        {
            Has,
            Lacks,
            Count,
            Some,
            SomeHas,
            EachHas,
            EachLacks,
            EachCount,
            Size,
        } test;
        std::size_t number = 0; // the count, or the picture's width
        std::size_t height = 0; // the picture's height
        std::string text;
        int line = 0; // in the path file, for the failure's message
    };

    std::vector<std::string> emulatorOptions;
    std::map<std::string, std::string> replyFixtures;
    std::map<std::string, std::string> replies;
    bool approved = true;
    std::string device = "phone";
    int scale = 1;
    std::string hostOptions;
    std::string script;
    std::vector<Check> checks;
};

// The path in the text, or nothing (error names the line and what is wrong with it).
std::optional<HostPath> parseHostPath(const std::string& text, std::string& error);

} // namespace bdtest
