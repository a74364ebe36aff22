#include "platform/ui/testing/UIScript.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform::testing
{
namespace
{

// Splits a line into words; "…" is one word (with \" and \\ inside).
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"')
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char c = line[i++];
                if (c == '\\' && i < line.size())
                    word += line[i++];
                else if (c == '"')
                {
                    closed = true;
                    break;
                }
                else
                    word += c;
            }
            if (!closed)
            {
                error = "a quote is not closed";
                return false;
            }
        }
        else
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        out.push_back(std::move(word));
    }
    return true;
}

bool parseNumber(const std::string& s, double& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
}

bool parsePoint(const std::string& s, Point& p)
{
    std::size_t comma = s.find(',');
    double x = 0, y = 0;
    if (comma == std::string::npos || !parseNumber(s.substr(0, comma), x) ||
        !parseNumber(s.substr(comma + 1), y))
        return false;
    p = {float(x), float(y)};
    return true;
}

struct Shape
{
    const char* verb;
    std::size_t args;
};
constexpr Shape kShapes[] = {{"tap", 1},     {"drag", 2},   {"type", 1},   {"clear", 0}, {"return", 0},
                             {"wait", 1},    {"alert", 1},  {"rotate", 1}, {"dump", 1},  {"snapshot", 1},
                             {"waitfor", 2}, {"settle", 1}, {"step", 1}};

} // namespace

std::optional<UIScript> UIScript::parse(const std::string& text, std::string& error,
                                        UIScriptExtraCommands extras)
{
    UIScript script;
    script.m_extras = std::move(extras);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::vector<std::string> words;
        std::string why;
        if (!tokenize(line, words, why))
        {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        if (words.empty() || words[0][0] == '#')
            continue;
        const bool tried = words[0] == "try";
        if (tried)
        {
            words.erase(words.begin());
            if (words.empty())
            {
                error = "line " + std::to_string(number) + ": try takes a command";
                return std::nullopt;
            }
        }
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (words[0] == s.verb)
                shape = &s;
        Shape extraShape{nullptr, 0};
        if (!shape)
            if (auto it = script.m_extras.find(words[0]); it != script.m_extras.end())
            {
                extraShape = {it->first.c_str(), it->second.args};
                shape = &extraShape;
            }
        if (!shape)
        {
            error = "line " + std::to_string(number) + ": unknown command \"" + words[0] + "\"";
            return std::nullopt;
        }
        if (words.size() - 1 != shape->args)
        {
            error = "line " + std::to_string(number) + ": " + words[0] + " takes " +
                    std::to_string(shape->args) + " argument" + (shape->args == 1 ? "" : "s");
            return std::nullopt;
        }
        UIScriptCommand c{words[0], {words.begin() + 1, words.end()}, number, tried};
        double seconds = 0;
        Point p;
        if (c.verb == "waitfor" && (!parseNumber(c.args[1], seconds) || seconds < 0 || seconds > 3600))
        {
            error = "line " + std::to_string(number) + ": waitfor takes a view and seconds from 0 to 3600";
            return std::nullopt;
        }
        if (c.verb == "step" && (!parseNumber(c.args[0], seconds) || seconds <= 0 || seconds > 10))
        {
            error = "line " + std::to_string(number) + ": step takes seconds above 0, at most 10";
            return std::nullopt;
        }
        if ((c.verb == "wait" || c.verb == "settle") &&
            (!parseNumber(c.args[0], seconds) || seconds < 0 || seconds > 3600))
        {
            error = "line " + std::to_string(number) + ": " + c.verb + " takes seconds from 0 to 3600";
            return std::nullopt;
        }
        if (c.verb == "drag" && (!parsePoint(c.args[0], p) || !parsePoint(c.args[1], p)))
        {
            error = "line " + std::to_string(number) + ": drag takes two points x,y";
            return std::nullopt;
        }
        if (c.verb == "rotate" && !interfaceOrientationNamed(c.args[0]))
        {
            error = "line " + std::to_string(number) + ": unknown orientation \"" + c.args[0] + "\"";
            return std::nullopt;
        }
        script.m_commands.push_back(std::move(c));
    }
    return script;
}

std::optional<UIScript> UIScript::load(const std::string& path, std::string& error,
                                       UIScriptExtraCommands extras)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error, std::move(extras));
}

bool UIScript::step(UIDriver& driver, std::string& error)
{
    Clock& c = platform::clock();
    if (m_waitUntil >= 0)
    {
        if (c.isVirtual() && c.now() < m_waitUntil)
            driver.advance(std::min(m_virtualStep, m_waitUntil - c.now()));
        if (c.now() < m_waitUntil)
            return true;
        m_waitUntil = -1;
    }
    auto where = [this](const std::string& p)
    { return m_base.empty() || (!p.empty() && p[0] == '/') ? p : m_base + "/" + p; };
    while (m_next < m_commands.size())
    {
        const UIScriptCommand& cmd = m_commands[m_next++];
        const std::string& a = cmd.args.empty() ? std::string() : cmd.args[0];
        DriverResult r;
        std::string why;
        bool secret = false;
        if (cmd.verb == "tap")
        {
            Point p;
            r = parsePoint(a, p) ? driver.tapAt(p) : driver.tap(a);
        }
        else if (cmd.verb == "drag")
        {
            Point from, to;
            (void)parsePoint(cmd.args[0], from);
            (void)parsePoint(cmd.args[1], to);
            r = driver.drag(from, to);
        }
        else if (cmd.verb == "type")
        {
            // A password typed into a secure field stays out of the log.
            secret = driver.firstResponderIsSecure();
            r = driver.type(a);
        }
        else if (cmd.verb == "clear")
            r = driver.clearText();
        else if (cmd.verb == "return")
            r = driver.pressReturn();
        else if (cmd.verb == "alert")
            r = driver.answerAlert(a);
        else if (cmd.verb == "rotate")
            r = driver.rotate(*interfaceOrientationNamed(a));
        else if (cmd.verb == "dump")
        {
            if (!driver.writeDump(where(a), &why))
                r = DriverResult::failure(why);
        }
        else if (cmd.verb == "snapshot")
        {
            if (!driver.snapshot(where(a), &why))
                r = DriverResult::failure(why);
        }
        else if (auto extra = m_extras.find(cmd.verb); extra != m_extras.end())
            r = extra->second.run(cmd.args);
        else if (cmd.verb == "waitfor")
        {
            // Pass after pass until the view shows, at most the given seconds. While the program's
            // loads are under way a virtual clock stands still (their replies come in real time),
            // and the seconds are counted in real time as well.
            if (!driver.shows(a))
            {
                double limit = 0;
                (void)parseNumber(cmd.args[1], limit);
                const double real =
                    std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                        .count();
                if (m_waitForDeadline < 0)
                {
                    m_waitForDeadline = c.now() + limit;
                    m_settleRealDeadline = real + limit;
                }
                const bool loading = c.isVirtual() && driver.loading();
                if (loading && real <= m_settleRealDeadline)
                {
                    driver.advance(0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --m_next;
                    return true;
                }
                if (c.now() <= m_waitForDeadline)
                {
                    if (c.isVirtual())
                        driver.advance(m_virtualStep > 0 ? m_virtualStep : 0.1);
                    --m_next;
                    return true;
                }
                // Work of the program's own threads takes real time too: under a virtual clock, a
                // program that tells of its loads waits until the seconds have passed in real
                // time as well before the wait fails.
                if (c.isVirtual() && driver.tellsLoading() && real <= m_settleRealDeadline)
                {
                    driver.advance(0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --m_next;
                    return true;
                }
                r = DriverResult::failure("\"" + a + "\" did not show within " + cmd.args[1] + " s");
            }
            m_waitForDeadline = -1;
        }
        else if (cmd.verb == "step")
            (void)parseNumber(a, m_virtualStep);
        else if (cmd.verb == "settle")
        {
            // Pass after pass while a loading indicator turns or the program's loads are under way,
            // until all has been quiet for a quarter of a second of real time (replies come in real
            // time whatever the clock), at most the given seconds (of real time while loads are
            // under way, else of the clock); then the script goes on either way (the log says
            // which). While loads are under way a virtual clock stands still, so that their
            // time-outs keep to real time; while only an indicator turns it moves a step a pass
            // until the given seconds of the clock have passed, then stands still while the
            // indicator turns on, up to the given seconds of real time: an indicator may turn for
            // work that takes real time and that the program does not tell of as a load (a page
            // engine's load in a process of its own).
            double limit = 0;
            (void)parseNumber(a, limit);
            const double real =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            if (m_waitForDeadline < 0)
            {
                m_waitForDeadline = c.now() + limit;
                m_settleRealDeadline = real + limit;
                m_quietSince = -1;
                m_settleOutlastsClock = false;
            }
            const bool loading = driver.loading();
            const bool spinning = driver.spinning();
            if (loading || spinning)
                m_quietSince = -1;
            else if (m_quietSince < 0)
            {
                // Once quiet, half a second of the clock lets what the last reply started (a slide,
                // a fade) end; then the clock stands still for the rest of the quiet wait, so that
                // the script's time keeps close to real time.
                m_quietSince = real;
                m_settleQuietUntil = c.now() + 0.5;
            }
            const bool settled = !loading && !spinning && real - m_quietSince >= 0.25;
            // (Once it has waited on in real time for an indicator, the quiet wait after it may
            // take its time too.)
            const bool clockSpent = c.now() > m_waitForDeadline;
            if (spinning && clockSpent && c.isVirtual())
                m_settleOutlastsClock = true;
            const bool late =
                real > m_settleRealDeadline || (!loading && clockSpent && !m_settleOutlastsClock);
            if (!settled && !late)
            {
                if (loading || (spinning && clockSpent))
                {
                    driver.advance(0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                else if (c.isVirtual() && (spinning || c.now() < m_settleQuietUntil))
                    driver.advance(spinning && m_virtualStep > 0 ? m_virtualStep : 1.0 / 60);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --m_next;
                return true;
            }
            m_waitForDeadline = -1;
            if (loading || spinning)
                logf("ui script: line %d: still %s after %s s", cmd.line, loading ? "loading" : "spinning",
                     a.c_str());
        }
        else if (cmd.verb == "wait")
        {
            double s = 0;
            (void)parseNumber(a, s);
            if (c.isVirtual() && m_virtualStep <= 0)
            {
                driver.advance(s);
                continue;
            }
            m_waitUntil = c.now() + s;
            return true;
        }
        if (!r && cmd.tried)
        {
            logf("ui script: line %d: tried and failed: %s", cmd.line, r.message.c_str());
            continue;
        }
        if (!r)
        {
            error = "line " + std::to_string(cmd.line) + ": " + r.message;
            m_next = m_commands.size();
            return false;
        }
        logf("ui script: line %d: %s %s", cmd.line, cmd.verb.c_str(),
             secret ? "(text into a secure field)" : a.c_str());
    }
    return true;
}

} // namespace platform::testing
