/*
 * Runs the host program for the tests, on its own or against a service emulator, and gathers its
 * log and exit status. A session keeps the emulator's settings, replies, request log and data in
 * one temporary folder, along with a numbered folder for each host run. The emulator has to be
 * started first, since it is told where to put the settings that the session's runs are pointed
 * at. Session runs and the plain headless or windowed starts go through a shell command; the
 * watched run forks the host itself so that it can look at the log while the host still runs.
 */
#include "HostSession.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/Require.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bdtest
{

bool HostSession::toolsPresent()
{
    return requireGL() && requireTool("/usr/bin/python3") && requireTool("openssl");
}

bool HostSession::startEmulator(const std::map<std::string, std::string>& replies,
                                const std::vector<std::string>& options)
{
    const std::string fixtures = sourceDir() + "/tools/emulator/fixtures/";
    // Made even when there are no replies: reply() writes here later, and a file stream does not
    // create folders.
    std::filesystem::create_directories(file("replies"));
    for (const auto& [name, fixture] : replies)
    {
        // With no copy options an existing target is an error, as is a missing fixture, and either
        // one ends the start before the emulator is launched.
        std::error_code error;
        std::filesystem::copy_file(fixtures + fixture, file("replies/" + name), error);
        if (error)
            return false;
    }
    std::vector<std::string> command = options;
    // The session's own arguments go in front, so the caller's options end the command line.
    command.insert(command.begin(), {"/usr/bin/python3", sourceDir() + "/tools/emulator/emulator.py",
                                     "--listen-fd", std::to_string(m_listener.fd()), "--ca-dir", file("ca"),
                                     "--host-settings", file("config/brinedash/kit-settings.plist"), "--log",
                                     file("requests.log"), "--fixture-dir", file("replies"), "--data-dir",
                                     file("emulator-data"), "--player-password", kPlayerPassword});
    // Kept with the caller's options for restartEmulator, which adds its extra ones to a copy:
    // they last for that one restart only.
    m_emulatorCommand = command;
    m_emulator = std::make_unique<ChildProcess>(command);
    return m_emulator->readPort("port ", 30) > 0;
}

bool HostSession::restartEmulator(const std::vector<std::string>& more)
{
    // The old process goes first; assigning the new one straight away would start it while the old
    // one still had the port and data folder.
    m_emulator.reset();
    std::vector<std::string> command = m_emulatorCommand;
    command.insert(command.end(), more.begin(), more.end());
    m_emulator = std::make_unique<ChildProcess>(command);
    return m_emulator->readPort("port ", 30) == m_listener.port();
}

void HostSession::reply(const std::string& name, const std::string& text)
{
    const std::string path = file("replies/" + name);
    // An empty text means removal, so an empty reply file cannot be made this way; removing a file
    // that is not there does no harm.
    if (text.empty())
        std::filesystem::remove(path);
    else
        std::ofstream(path) << text;
}

std::string HostSession::toDashboard()
{
    // Each step ends in a newline, so a test can append its own steps directly.
    return "waitfor \"Done\" 30\n"
           "tap \"Done\"\n"
           "waitfor VZNotificationView[0] 30\n"
           "wait 1\n"
           "tap \"Dashboard\"\n"
           "waitfor \"Leaderboards\" 30\n"
           "wait 0.6\n";
}

std::string HostSession::toDashboardAgain()
{
    return "waitfor VZNotificationView[0] 30\n"
           "wait 1\n"
           "tap \"Dashboard\"\n"
           "waitfor \"Leaderboards\" 30\n"
           "wait 0.6\n";
}

HostSession::Run HostSession::runHost(const std::string& script, const std::string& device, int scale,
                                      const std::string& options)
{
    // Each run starts with a fresh data folder in which the player has approved the kit (unless the
    // session says otherwise).
    const std::string run = file("run-" + std::to_string(++m_runs));
    return runHostIn(run, run + "/data", script, device, scale, options);
}

HostSession::Run HostSession::runHostAgain(const Run& earlier, const std::string& script,
                                           const std::string& options)
{
    // The script and snapshots get a new folder, while the data is looked for under the earlier
    // run's folder. For a third start on the same data, pass the Run that runHost returned.
    return runHostIn(file("run-" + std::to_string(++m_runs)), earlier.folder + "/data", script,
                     earlier.device, earlier.scale, options);
}

HostSession::Run HostSession::runHostIn(const std::string& run, const std::string& data,
                                        const std::string& script, const std::string& device, int scale,
                                        const std::string& options)
{
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(data + "/Library/Preferences");
    // A data folder used before keeps its defaults (the approval among them).
    const std::string defaults = data + "/Library/Preferences/local.application.plist";
    if (m_approved && !std::filesystem::exists(defaults))
        (void)platform::writeToFile(
            platform::Dictionary{{"VadoZidorUserOptionUserDedirApproval", std::string("YES")}}, defaults);
    const std::string scriptFile = run + "/script.txt";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the host starts.
    std::ofstream(scriptFile) << script;
    std::vector<std::string> arguments = {"--device",    device,     "--scale",    std::to_string(scale),
                                          "--ui-script", scriptFile, "--data-dir", data};
    // The extra options come as one text, split at spaces as a command line would be.
    std::istringstream words(options);
    // Quotes mean nothing here, so an option's value cannot contain a space; an empty text adds no
    // argument.
    for (std::string word; words >> word;)
        arguments.push_back(word);
    // The emulator's host settings path lies under this same config folder, which is how the two
    // are brought together.
    const auto program = runHostProgram(arguments, {"XDG_CONFIG_HOME=" + file("config")});
    Run r;
    r.folder = run;
    r.device = device;
    r.scale = scale;
    r.log = program.log;
    r.status = program.status;
    return r;
}

namespace
{
// A word for the shell, as it is.
std::string quoted(const std::string& word)
{
    std::string q = "'";
    // A single quote closes the quoted text, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The program run through the shell for its "2>&1", which the child process object lacks; exec, so
// that the test's SIGTERM and wait reach the host itself.
std::unique_ptr<ChildProcess> launch(const std::string& environment, const std::vector<std::string>& options)
{
    // The environment text goes in unquoted because it may hold env's own options such as -u;
    // callers quote its entries themselves.
    std::string command = "exec env " + environment + " " + quoted(BD_HOST_PROGRAM);
    for (const std::string& option : options)
        command += " " + quoted(option);
    return std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command + " 2>&1"});
}
} // namespace

std::unique_ptr<ChildProcess> startHostProgram(const std::vector<std::string>& options,
                                               const std::vector<std::string>& environment)
{
    std::string env = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LP_NUM_THREADS=0";
    // Entries come after the defaults, so one that sets LP_NUM_THREADS again wins.
    for (const std::string& entry : environment)
        env += " " + quoted(entry);
    std::vector<std::string> all = {"--headless"};
    all.insert(all.end(), options.begin(), options.end());
    return launch(env, all);
}

std::unique_ptr<ChildProcess> startHostInWindow(const std::string& display,
                                                const std::vector<std::string>& options)
{
    return launch(quoted("DISPLAY=" + display), options);
}

HostProgramRun runHostProgram(const std::vector<std::string>& options,
                              const std::vector<std::string>& environment)
{
    auto host = startHostProgram(options, environment);
    HostProgramRun run;
    // The log is read to its end before the wait, as a host whose output nobody takes could block
    // and never exit.
    run.log = host->readAll();
    run.status = host->wait();
    return run;
}

HostRun runHostWatching(const std::vector<std::string>& args, const LogWatcher& watch,
                        const std::vector<std::pair<std::string, std::string>>& environment)
{
    HostRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDERR_FILENO);
        // Only standard error may keep the pipe open, so that the parent sees its end when the
        // host is gone.
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        std::string program = BD_HOST_PROGRAM;
        argv.push_back(program.data());
        // The argument pointers refer into this copy and into program, so both have to live until
        // execv.
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Headless whatever the machine: no display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        // The software renderer draws on the host's own thread: its pool of drawing threads can
        // still be winding down when the sanitizer build's leak check stops every thread at exit,
        // and the check then crashes instead of reporting.
        setenv("LP_NUM_THREADS", "0", 0);
        // Set last and with overwriting, so an entry can bring back a variable unset above.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the log.
    close(pipeFds[1]);
    bool stopped = false;
    char buffer[4096];
    // Counted from the start; new output does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWatchDeadlineSeconds);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            kill(pid, SIGKILL);
            run.log += "\n(the test killed the host at its deadline)\n";
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits for the shorter of the two times: 500 ms with 30 seconds left, 120 ms with 120 ms
        // left. A quiet spell still asks watch, which may depend on something other than the log.
        if (poll(&p, 1, int(std::min<long long>(left.count(), kWatchQuietMs))) == 0)
        {
            if (watch && !stopped && watch(run.log))
            {
                kill(pid, SIGTERM);
                stopped = true;
            }
            continue;
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.log.append(buffer, std::size_t(n));
        // The watcher gets the whole log so far, so a text split between two reads is still found.
        // After SIGTERM the loop goes on, which collects what the host writes while shutting down.
        if (watch && !stopped && watch(run.log))
        {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A host ended by SIGTERM gives 128 + 15 = 143, one killed at the deadline 137; one that
    // handles SIGTERM and exits gives its own status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::vector<std::string> HostSession::requests(const std::string& path) const
{
    std::ifstream in(file("requests.log"));
    std::vector<std::string> lines;
    // The log also has lines without a path, such as those for presence, which are left out. The
    // text is sought in the whole line, so it should be distinctive.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"path\": \"") != std::string::npos && line.find(path) != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::string HostSession::Run::read(const std::string& name) const
{
    return readTextFile(file(name));
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Matches do not overlap: "aa" occurs twice in "aaaa" and once in "aaa". The search moves on
    // by the length of what, which therefore must not be empty.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace bdtest
