#pragma once
// A player's path through the host as data: a file under tests/game/paths/ gives the emulator's
// options and replies, the UI script of each start of the host, and what each run must show (in the
// log, the dumps and snapshots, the requests the emulator received). One runner (HostPathsTest) runs
// each file, so a new path is a new file. The format, one statement a line ("#" starts a comment
// line). First what holds for the whole path (before any "run" line):
//
//   emulator OPTION...           more options for the emulator ("--fresh-devices")
//   reply-fixture NAME FIXTURE   the reply file NAME replaced by a fixture of tools/emulator/fixtures
//   reply NAME TEXT              a reply file of the path's own
//   not-approved                 the player has not approved the kit before
//
// then the runs of the host, one after the other. A path of one run needs no "run" line; a path of
// several starts each with one:
//
//   run NAME                     a start of the host on a device of its own (a fresh data folder)
//   run NAME again EARLIER       the next start on the device of the run EARLIER (its keychain,
//                                defaults and caches kept), on that run's device
//   run NAME like EARLIER        a start on a device of its own with the device, host options,
//                                script and checks of the run EARLIER (not a run again, nor its
//                                kit settings); a device and more checks may follow, no script
//   restart-emulator OPTION...   before this run, the emulator stops and starts again with the same
//                                options, port and data (its accounts and tokens kept); more
//                                options may follow ("--reset"); not in the first run
//   device phone|tablet SCALE    the device (phone at scale 1 when not given); not in a run again
//   kit-setting KEY VALUE        the run's host starts with the kit settings the emulator wrote
//   kit-setting KEY              changed so (KEY without a VALUE: taken out); put back after it
//   host-options OPTION...       more options for the host ("--location 10,20")
//   script                       the UI script's lines, up to a line "end"; a line "@to-dashboard"
//   ...                          stands for the steps from the start to the dashboard's game page,
//   end                          "@to-dashboard-again" for those of a later start on a device
//   keep NAME AS                 after the run, its file NAME (a snapshot) is copied to AS in the
//                                test's working folder (beside the test program) for a person to see
//
// and the run's checks, after it has ended well (each TEXT is the rest of the line, as it is):
//
//   log has TEXT | log lacks TEXT | log count N TEXT
//   log lacks-any-case TEXT | TEXT...                   (none of the texts in any case: "Error")
//   file NAME has TEXT | file NAME lacks TEXT | file NAME count N TEXT   (a dump the script wrote)
//   file NAME is TEXT                                                    (the whole file, one line)
//   file NAME mode OCTAL                                                 (its permissions: 0600)
//   file NAME entry KEY TEXT               (a property list's entry KEY is the text: kit settings)
//   log in-order TEXT >> TEXT... | file NAME in-order TEXT >> TEXT...   (each after the one before)
//   keychain has ACCOUNT               (an item of the account in the keychain of the run's data folder)
//   keychain not-in-log                (the value of no item in it shows in the run's log)
//   picture NAME WIDTH HEIGHT | picture NAME screen       (a snapshot, in pixels; "screen": the
//                                                         run's device's, at its scale)
//   view NAME WHICH KEY VALUE...       (the views of a dump that WHICH finds, one VALUE each: of
//                                       their edge KEY (x, y, width, height, right or bottom, in
//                                       points; inset-left, -top, -right or -bottom: how far inside
//                                       the view it was found below), or of their member KEY ("cut
//                                       false", "lines 2"); a number may be a bound: ">600", "<=30")
//   view NAME WHICH at X Y W H         (each frame is the box)
//   view NAME WHICH within X Y W H     (each lies within the box)
//   view NAME WHICH inside             (each lies within the view it was found below)
//   requests PATH some | requests PATH count N                           (the emulator's log lines,
//   requests PATH some-has TEXT                                           from this run, whose
//   requests PATH each-has TEXT | requests PATH each-lacks TEXT           path holds PATH)
//   requests PATH each-count N TEXT
//   requests PATH having N TEXT                                          (N of the lines hold TEXT)
//   requests PATH in-order TEXT >> TEXT...                               (lines one after the other)
//
// A view's WHICH is a path of steps joined by "/" (spaces only in quotes), each from the views the
// step before found (the window first), in the dump's order: CLASS (a view of that class at any
// depth below), "TEXT" (one that shows that text or title; "TEXT*": one that starts so),
// KEY=VALUE (one whose member is so: image=VZBadge.png), ".." (the view that holds it), "*"
// (every view shown below it). Views lie within a box with half a point to spare. "at", "within"
// and "inside" need one view at least.
//
// A request line is a line of the emulator's JSON log ("method", "path", "params" as pairs,
// "status", "token_kind"); a TEXT a request line is to hold may join texts with " && ", which the
// one line holds each (a text led by "!" it lacks): ["udid", "5"] && !create_new_account.
// A NAME of a file may start with "{session}/" for a file in the session's folder (the emulator's,
// which an emulator option may name the same way), and a TEXT (a view's too) may hold "{file
// NAME}", the text of the run's file NAME without its last line end (a device's identifier the host
// wrote), "{port}", the emulator's port, and "{session}/", the session's folder (both in a kit
// setting's VALUE too).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
            View,
            Keychain,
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
            LacksAnyCase,
            Is,
            Mode,
            InOrder,
            Having,
            Edges,
            NotInLog,
            Entry,
            At,
            Within,
            Inside,
        } test;
        std::size_t number = 0;          // the count, the picture's width or the file's mode
        std::size_t height = 0;          // the picture's height
        std::string text;                // for a view, which views it is: a class, or a text in quotes
        std::string key;                 // a view's edge, or another of its members
        std::vector<std::string> values; // the views' edges or members, one each
        int line = 0;                    // in the path file, for the failure's message
    };

    // One start of the host and what it must show.
    struct Run
    {
        std::string name;  // empty in a path of one run
        std::string again; // the earlier run whose device this one starts on again; empty for a new one
        std::optional<std::vector<std::string>> restartEmulator; // the restart's extra options
        std::string device = "phone";
        int scale = 1;
        std::string hostOptions;
        std::vector<std::pair<std::string, std::optional<std::string>>> kitSettings; // none: taken out
        std::string script;
        std::vector<Check> checks;
        std::vector<std::pair<std::string, std::string>> kept; // a file of the run, and its copy's name
        int line = 0;                                          // of its "run" line (0 for a path of one run)
    };

    std::vector<std::string> emulatorOptions;
    std::map<std::string, std::string> replyFixtures;
    std::map<std::string, std::string> replies;
    bool approved = true;
    std::vector<Run> runs; // at least one
};

// The steps of a view's path (see above), "/" between them outside quotes; none when one is empty
// or its quotes are not closed.
std::vector<std::string> viewSteps(const std::string& which);

// The path in the text, or nothing (error names the line and what is wrong with it).
std::optional<HostPath> parseHostPath(const std::string& text, std::string& error);

} // namespace bdtest
