/*
 * Turns the text of a path into a HostPath, one line at a time, and gives up at the first
 * statement that breaks the format, with a message in `error` and no path. split() cuts a
 * statement into its leading words and the rest of its text, which the branches of parseHostPath()
 * then judge by how many pieces came out; readView() does the same for the view statement, whose
 * path of steps viewSteps() checks. Statements about a run act on the last one in path.runs, and
 * flags carried from line to line (a script open, a script seen, runs started by "run" lines)
 * decide what is allowed next, so the order of the lines matters. Texts of checks are stored as
 * written: joined texts and names in braces are not taken apart here.
 */
#include "tests/game/HostPath.h"

#include "tests/game/HostSession.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace bdtest
{

namespace
{

// The line's words: the first `count` words, then the rest of the line as one (its text, as it is).
std::vector<std::string> split(const std::string& line, std::size_t count)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < count)
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        // Fewer words than asked for means that the line ran out, and callers tell a missing
        // argument by the size alone. Spaces at the end add no word here.
        if (at >= line.size())
            return words;
        const std::size_t end = line.find(' ', at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    // Only the one space after the last word is dropped, so a text keeps its own leading spaces:
    // "log has  x" split at 2 gives "log", "has" and " x". A line that ends in a space right after
    // the last counted word gives an empty rest, which still counts as a piece.
    if (at < line.size())
        words.push_back(line.substr(at + 1));
    return words;
}

std::optional<std::size_t> number(const std::string& word)
{
    // Six digits at most keep std::stoul from throwing for a number out of range, and keep the
    // result small enough for an int; signs and spaces are refused with the other characters that
    // are not digits.
    if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoul(word);
}

// Whether the word is a number, or a number after a comparison (">600", "<=30").
bool numberOrBound(const std::string& word)
{
    std::size_t at = 0;
    while (at < word.size() && at < 2 && (word[at] == '<' || word[at] == '>' || word[at] == '='))
        ++at;
    // strtod reports where it stopped, and the word passes only if that is its very end: "<=30"
    // skips two characters and reads 30, while "12px" stops at "p" and ">" has nothing left to
    // read.
    char* end = nullptr;
    const char* start = word.c_str() + at;
    (void)std::strtod(start, &end);
    return at < word.size() && end != start && end == word.c_str() + word.size() &&
           word.substr(0, at) != "=" && word.substr(0, at) != "==";
}

} // namespace

// Cuts at each "/" outside quotes and leaves the quotes in the steps, so UILabel/"a/b"/.. gives
// three steps, the second being "a/b" with its quotes. An empty result is the sign of a malformed
// path; readView() relies on this, since a valid path has one step at least.
std::vector<std::string> viewSteps(const std::string& which)
{
    // Starting with one empty step gives steps.back() something to append to, and makes an empty
    // path fail below as an empty step.
    std::vector<std::string> steps(1);
    bool quoted = false;
    for (char c : which)
    {
        if (c == '"')
            quoted = !quoted;
        if (c == '/' && !quoted)
            steps.emplace_back();
        else
            steps.back() += c;
    }
    // Besides an open quote and an empty step, this refuses an empty text in quotes and a step
    // that starts with a quote but has more after the closing one.
    for (const std::string& step : steps)
        if (quoted || step.empty() || step == "\"\"" ||
            (step[0] == '"' && (step.size() < 2 || step.back() != '"')))
            return {};
    return steps;
}

namespace
{

// A view's check: "view NAME WHICH KEY VALUE...", "view NAME WHICH at|within X Y W H" or
// "view NAME WHICH inside"; WHICH is the views' path (it holds spaces only in quotes).
std::optional<HostPath::Check> readView(const std::string& line)
{
    // Three pieces are the keyword, the dump's name and all the rest, which is cut further below
    // because a plain split at spaces would break a quoted text apart.
    auto words = split(line, 2);
    if (words.size() != 3)
        return std::nullopt;
    using T = HostPath::Check::Test;
    HostPath::Check check;
    check.subject = HostPath::Check::Subject::View;
    // Edges is the test for edges and for other members alike; only the keys "at", "within" and
    // "inside" change it below.
    check.test = T::Edges;
    check.what = words[1];
    const std::string& rest = words[2];
    std::size_t end = 0;
    // Finds the first space outside quotes, where WHICH ends. If the rest begins with a space (two
    // spaces after the name), WHICH is empty and viewSteps() refuses it.
    for (bool quoted = false; end < rest.size() && (quoted || rest[end] != ' '); ++end)
        if (rest[end] == '"')
            quoted = !quoted;
    check.text = rest.substr(0, end);
    if (viewSteps(check.text).empty())
        return std::nullopt;
    std::istringstream more(rest.substr(end));
    // The keys "frame" and "subviews" are refused here, so they never reach a check as a member's
    // name.
    if (!(more >> check.key) || check.key == "frame" || check.key == "subviews")
        return std::nullopt;
    for (std::string word; more >> word;)
        check.values.push_back(word);
    const std::vector<std::string> edges = {"x",           "y",           "width",      "height",
                                            "right",       "bottom",      "inset-left", "inset-top",
                                            "inset-right", "inset-bottom"};
    const bool edge = std::find(edges.begin(), edges.end(), check.key) != edges.end();
    const bool box = check.key == "at" || check.key == "within";
    // An edge takes a number or a bound, but a box takes plain numbers: "width >600" passes, "at
    // >0 0 10 10" does not. The values of other members, such as "cut false", are not judged here.
    if (box || edge)
        for (const std::string& value : check.values)
            if (!numberOrBound(value) ||
                (box && !std::isdigit(static_cast<unsigned char>(value[0])) && value[0] != '-'))
                return std::nullopt;
    if (box)
    {
        if (check.values.size() != 4)
            return std::nullopt;
        check.test = check.key == "at" ? T::At : T::Within;
    }
    else if (check.key == "inside")
    {
        if (!check.values.empty())
            return std::nullopt;
        check.test = T::Inside;
    }
    else if (check.values.empty())
        return std::nullopt;
    return check;
}

} // namespace

std::optional<HostPath> parseHostPath(const std::string& text, std::string& error)
{
    HostPath path;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<HostPath>
    {
        error = "line " + std::to_string(lineNumber) + ": " + why + ": " + line;
        return std::nullopt;
    };
    bool inScript = false;
    bool scriptSeen = false; // by the run being read
    int scriptLine = 0;
    bool runLines = false; // the runs start with "run" lines
    // The run the statements belong to: a path without "run" lines has one, made by its first
    // statement of a run.
    auto current = [&]() -> HostPath::Run&
    {
        // Once a "run" line has been read the list is not empty, so an unnamed run is made only in
        // a path without such lines.
        if (path.runs.empty())
            path.runs.emplace_back();
        return path.runs.back();
    };
    // What a run lacks when the next one starts or the path ends; empty when nothing.
    auto unfinished = [&]() -> std::string
    {
        if (path.runs.empty() || !scriptSeen)
            return path.runs.size() > 1 || runLines
                       ? "line " + std::to_string(path.runs.empty() ? 0 : path.runs.back().line) +
                             ": the run has no script"
                       : "the path has no script";
        return {};
    };
    while (std::getline(in, line))
    {
        ++lineNumber;
        // This comes before the skipping of empty lines and comments, so inside a script both are
        // kept as script text. Only a line that is exactly "end" closes it; one with a space
        // before or after is one more script line.
        if (inScript)
        {
            if (line == "end")
                inScript = false;
            else if (line == "@to-dashboard")
                current().script += HostSession::toDashboard();
            else if (line == "@to-dashboard-again")
                current().script += HostSession::toDashboardAgain();
            else
                current().script += line + "\n";
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const auto head = split(line, 1);
        const std::string& keyword = head[0];
        const bool ofThePath = keyword == "emulator" || keyword == "reply-fixture" || keyword == "reply" ||
                               keyword == "not-approved";
        // Statements of the whole path do not call current(), so they may stand before the first
        // "run" line without creating an unnamed run. In a path without "run" lines they may stand
        // anywhere outside the script.
        if (ofThePath && runLines)
            return fail("the path's own statements come before its first run");
        if (keyword == "run")
        {
            // A run that exists without a "run" line was made by an earlier statement such as
            // "device" and has no name, so it cannot be followed by named ones.
            if (!path.runs.empty() && !runLines)
                return fail("a path of several runs starts each with a \"run\" line");
            // The run before must be complete now, while it is still the last in the list and
            // `scriptSeen` is still about it; both change further down. The message names that
            // run's line, not this one.
            if (!path.runs.empty())
            {
                if (const std::string lacking = unfinished(); !lacking.empty())
                {
                    error = lacking;
                    return std::nullopt;
                }
            }
            const auto words = split(line, 4);
            const bool again = words.size() == 4 && words[2] == "again";
            const bool like = words.size() == 4 && words[2] == "like";
            if (words.size() != 2 && !again && !like)
                return fail("a run is \"run NAME\", \"run NAME again EARLIER\" or \"run NAME like EARLIER\"");
            // Names must be unique because "again" and "like" find their run by name. The search
            // below covers only runs already read, so a run cannot refer to itself or to a later
            // one.
            for (const auto& earlier : path.runs)
                if (earlier.name == words[1])
                    return fail("a second run named " + words[1]);
            const auto earlier =
                std::find_if(path.runs.begin(), path.runs.end(),
                             [&](const HostPath::Run& r) { return words.size() == 4 && r.name == words[3]; });
            if ((again || like) && earlier == path.runs.end())
                return fail("no earlier run named " + words[3]);
            if (like && !earlier->again.empty())
                return fail("a run like another is like a run on a device of its own");
            // The new run is built as a copy of its own and added last, since growing path.runs
            // may invalidate `earlier`.
            HostPath::Run run;
            if (like)
            {
                // Device, scale, host options, script and checks stay from the copy; the three
                // fields emptied here belong to the earlier run alone. The copied checks keep
                // their line numbers, so they point to where they were written.
                run = *earlier;
                run.kitSettings.clear();
                run.restartEmulator.reset();
                run.kept.clear();
            }
            run.name = words[1];
            run.again = again ? words[3] : std::string();
            run.line = lineNumber;
            path.runs.push_back(run);
            runLines = true;
            // A run "like" another already has its script, so a "script" statement in it is
            // refused as a second one, while any other new run must bring its own.
            scriptSeen = like;
        }
        else if (keyword == "restart-emulator")
        {
            // The current run is already in the list, so fewer than two means that this is the
            // first.
            if (path.runs.size() < 2 || !runLines)
                return fail("the emulator restarts before a later run only");
            if (current().restartEmulator)
                return fail("a second restart of the emulator");
            const auto words = split(line, 1);
            std::vector<std::string> options;
            if (words.size() == 2)
            {
                std::istringstream more(words[1]);
                for (std::string option; more >> option;)
                    options.push_back(option);
            }
            // Set even when no options follow: an empty list means a restart with nothing added,
            // no value means no restart.
            current().restartEmulator = options;
        }
        else if (keyword == "script")
        {
            if (scriptSeen)
                return fail("a second script");
            (void)current();
            inScript = scriptSeen = true;
            scriptLine = lineNumber;
        }
        else if (keyword == "emulator" || keyword == "host-options")
        {
            // Several "emulator" lines add up, option by option, while a later "host-options" line
            // replaces the run's earlier one, including one copied by "like".
            const auto words = split(line, 1);
            if (words.size() != 2)
                return fail("options are missing");
            if (keyword == "host-options")
                current().hostOptions = words[1];
            else
            {
                std::istringstream options(words[1]);
                for (std::string option; options >> option;)
                    path.emulatorOptions.push_back(option);
            }
        }
        else if (keyword == "reply-fixture" || keyword == "reply")
        {
            // A later reply of the same kind and name replaces the earlier one.
            const auto words = split(line, 2);
            if (words.size() != 3)
                return fail("a reply needs a name and its " +
                            std::string(keyword == "reply" ? "text" : "fixture"));
            (keyword == "reply" ? path.replies : path.replyFixtures)[words[1]] = words[2];
        }
        else if (keyword == "not-approved")
            path.approved = false;
        else if (keyword == "keep")
        {
            const auto words = split(line, 3);
            // Without a "/" the copy's name cannot lead into another folder. A fourth piece, even
            // an empty one after a space at the end, is refused too.
            if (words.size() != 3 || words[2].find('/') != std::string::npos)
                return fail("a file kept is its name and the name of its copy");
            current().kept.emplace_back(words[1], words[2]);
        }
        else if (keyword == "kit-setting")
        {
            const auto words = split(line, 2);
            if (words.size() < 2)
                return fail("a kit setting needs its key");
            // The number of pieces separates removal from an empty value: "kit-setting KEY" takes
            // the key out, and the same line with one space at its end sets it to an empty text.
            current().kitSettings.emplace_back(
                words[1], words.size() == 3 ? std::optional<std::string>(words[2]) : std::nullopt);
        }
        else if (keyword == "device")
        {
            // A run again keeps the default device and scale in its own fields; `again` names the
            // run whose device counts.
            if (!current().again.empty())
                return fail("a run again is on its earlier run's device");
            const auto words = split(line, 3);
            const auto scale = words.size() == 3 ? number(words[2]) : std::nullopt;
            if (words.size() != 3 || (words[1] != "phone" && words[1] != "tablet") || !scale ||
                (*scale != 1 && *scale != 2))
                return fail("a device is phone or tablet, then the scale 1 or 2");
            current().device = words[1];
            current().scale = int(*scale);
        }
        else if (keyword == "keychain")
        {
            HostPath::Check check;
            check.line = lineNumber;
            check.subject = HostPath::Check::Subject::Keychain;
            const auto words = split(line, 2);
            if (words.size() == 3 && words[1] == "has")
            {
                check.test = HostPath::Check::Test::Has;
                check.text = words[2];
            }
            else if (words.size() == 2 && words[1] == "not-in-log")
                check.test = HostPath::Check::Test::NotInLog;
            else
                return fail("a keychain's check is \"has ACCOUNT\" or \"not-in-log\"");
            current().checks.push_back(check);
        }
        else if (keyword == "view")
        {
            auto check = readView(line);
            if (!check)
                return fail("a view's check is a dump, which views, an edge or member and its values");
            // readView() sees only the text of the statement, so the line number is filled in
            // here.
            check->line = lineNumber;
            current().checks.push_back(*check);
        }
        else if (keyword == "log" || keyword == "file" || keyword == "picture" || keyword == "requests")
        {
            HostPath::Check check;
            check.line = lineNumber;
            // The log has no name; the others name their file or request path first.
            const std::size_t named = keyword == "log" ? 0 : 1;
            const auto words = split(line, 2 + named);
            if (words.size() < 2 + named)
                return fail("a check needs what it looks at and how");
            check.what = named ? words[1] : std::string();
            const std::string& test = words[1 + named];
            const std::string rest = words.size() > 2 + named ? words[2 + named] : std::string();
            using S = HostPath::Check::Subject;
            using T = HostPath::Check::Test;
            check.subject = keyword == "log"       ? S::Log
                            : keyword == "file"    ? S::File
                            : keyword == "picture" ? S::Picture
                                                   : S::Requests;
            if (check.subject == S::Picture)
            {
                // The width was cut off as if it were the test's name, so it is joined to the rest
                // again and split anew: "200 400" gives two pieces, "screen" one, and a third
                // piece is refused.
                const auto size = split(words[1 + named] + (rest.empty() ? "" : " " + rest), 2);
                // "screen": the run's whole screen, its width and height left 0 until the run.
                const bool screen = size.size() == 1 && size[0] == "screen";
                // For "screen" this is an optional that holds 0, which passes the test below; no
                // value at all means that the size could not be read.
                const auto width = screen ? 0 : size.size() == 2 ? number(size[0]) : std::nullopt;
                const auto height = screen ? 0 : size.size() == 2 ? number(size[1]) : std::nullopt;
                if (!width || !height)
                    return fail("a picture's check is its width and height, or \"screen\"");
                check.test = T::Size;
                check.number = *width;
                check.height = *height;
                current().checks.push_back(check);
                continue;
            }
            const bool requests = check.subject == S::Requests;
            const std::map<std::string, T> plain = {{"has", T::Has},
                                                    {"lacks", T::Lacks},
                                                    {"count", T::Count},
                                                    {"in-order", T::InOrder},
                                                    {"is", T::Is},
                                                    {"mode", T::Mode},
                                                    {"lacks-any-case", T::LacksAnyCase},
                                                    {"entry", T::Entry}};
            // Requests have their own table because their tests are about lines: "has" is unknown
            // for them, as "some" is for a log or a file, while "count" and "in-order" are in
            // both.
            const std::map<std::string, T> ofRequests = {
                {"some", T::Some},        {"count", T::Count},          {"some-has", T::SomeHas},
                {"each-has", T::EachHas}, {"each-lacks", T::EachLacks}, {"each-count", T::EachCount},
                {"having", T::Having},    {"in-order", T::InOrder}};
            const auto& tests = requests ? ofRequests : plain;
            const auto found = tests.find(test);
            if (found == tests.end())
                return fail("no such check \"" + test + "\"");
            check.test = found->second;
            if ((check.test == T::Is || check.test == T::Mode || check.test == T::Entry) &&
                check.subject != S::File)
                return fail("\"" + test + "\" is a check of a file");
            if (check.test == T::Mode)
            {
                if (rest.size() < 3 || rest.size() > 4 ||
                    rest.find_first_not_of("01234567") != std::string::npos)
                    return fail("a mode is its octal digits");
                // Read in base 8, so "0600" is stored as 384, the value that permission bits have
                // as a number.
                check.number = std::stoul(rest, nullptr, 8);
            }
            else if (check.test == T::Entry)
            {
                const auto entry = split(rest, 1);
                if (entry.size() != 2)
                    return fail("an entry needs its key and its text");
                check.key = entry[0];
                check.text = entry[1];
            }
            else if (check.test == T::InOrder)
            {
                // One separator is enough to prove two places for texts; the whole text is stored
                // with its separators.
                if (rest.find(" >> ") == std::string::npos)
                    return fail("an order needs two texts or more, each after \" >> \"");
                check.text = rest;
            }
            else if (check.test == T::Count || check.test == T::EachCount || check.test == T::Having)
            {
                const auto counted = split(rest, 1);
                const auto n = counted.empty() ? std::nullopt : number(counted[0]);
                if (!n)
                    return fail("a count needs its number");
                check.number = *n;
                check.text = counted.size() == 2 ? counted[1] : std::string();
                // The number of requests counts lines; every other count counts a text.
                if (check.text.empty() != (requests && check.test == T::Count))
                    return fail(check.text.empty() ? "a count needs the text it counts"
                                                   : "the count of requests counts lines, not a text");
            }
            else if (check.test == T::Some)
            {
                if (!rest.empty())
                    return fail("\"some\" takes no text");
            }
            else
            {
                if (rest.empty())
                    return fail("the check needs its text");
                check.text = rest;
            }
            current().checks.push_back(check);
        }
        else
            return fail("no such statement");
    }
    // An unclosed script has swallowed all lines after it, so the message names the line where it
    // began instead of the last one read.
    if (inScript)
    {
        error = "line " + std::to_string(scriptLine) + ": the script has no \"end\"";
        return std::nullopt;
    }
    // The last run has no "run" line after it to trigger this check, so it is made here; it also
    // refuses an empty text, which is why a returned path has at least one run.
    if (const std::string lacking = unfinished(); !lacking.empty())
    {
        error = lacking;
        return std::nullopt;
    }
    return path;
}

} // namespace bdtest
