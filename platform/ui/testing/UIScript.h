#pragma once
// The UI script of the host's --ui-script: one command a line, blank lines and "#" comments
// skipped.
//   tap "Find Me"        tap #12        tap Button[2]       tap 160,240
//   drag 10,10 200,10    type "hello"   clear   return      wait 0.5
//   (type and clear act on the first responder; clear empties a text field)
//   alert "OK"           rotate landscape-right
//   dump out.json        snapshot out.png
//   waitfor "Fan Club" 20   (runs on until that view or named frame shows; fails after the seconds)
//   step 0.25            (under a virtual clock, the waits after it move time by at most that much
//                         at each pass: fewer frames drawn for the same time)
//   settle 10            (runs on while a loading indicator turns or the program's loads are under
//                         way, at most the seconds, of real time too while an indicator turns;
//                         never fails)
//   try tap "Later"      (any command after "try" may fail: its failure is logged as
//                         "ui script: line N: tried and failed: ..." and the script goes on)
// Relative paths in dump and snapshot are taken from a base folder.

#include "platform/ui/testing/UIDriver.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing
{

struct UIScriptCommand
{
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
    bool tried = false; // "try …": a failure is logged, not fatal
};

// A command the program running the script adds (the host's "notice", say): its number of
// arguments and what it does.
struct UIScriptExtraCommand
{
    std::size_t args = 0;
    std::function<DriverResult(const std::vector<std::string>& args)> run;
};
using UIScriptExtraCommands = std::map<std::string, UIScriptExtraCommand>;

class UIScript
{
public:
    // Nothing, with the line and reason in error, when a line cannot be read.
    static std::optional<UIScript> parse(const std::string& text, std::string& error,
                                         UIScriptExtraCommands extras = {});
    static std::optional<UIScript> load(const std::string& path, std::string& error,
                                        UIScriptExtraCommands extras = {});

    [[nodiscard]] const std::vector<UIScriptCommand>& commands() const { return m_commands; }

    // Runs commands from the current one until a wait (which it performs under a virtual clock,
    // or returns to wait for with the real clock), the end, or a failure. Returns false on a
    // failure (message in error). finished() then tells whether all ran, a last wait included.
    bool step(UIDriver& driver, std::string& error);
    [[nodiscard]] bool finished() const { return m_next >= m_commands.size() && m_waitUntil < 0; }
    void setBaseFolder(std::string folder) { m_base = std::move(folder); }
    // Under a virtual clock, waits move time by at most this much at each step and return in
    // between, so that a program that draws between steps draws its frames through the wait
    // (0, the default: a wait moves the clock in one go within the step).
    void setVirtualStep(double seconds) { m_virtualStep = seconds; }

private:
    std::vector<UIScriptCommand> m_commands;
    UIScriptExtraCommands m_extras;
    std::size_t m_next = 0;
    double m_waitUntil = -1;
    double m_waitForDeadline = -1;
    double m_quietSince = -1;           // settle: real seconds since nothing was under way
    double m_settleRealDeadline = -1;   // settle: in real seconds
    double m_settleQuietUntil = -1;     // settle: the clock moves while quiet until then
    bool m_settleOutlastsClock = false; // settle: waits on in real time for a turning indicator
    double m_virtualStep = 0;
    std::string m_base;
};

} // namespace platform::testing
