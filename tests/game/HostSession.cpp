#include "HostSession.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/Require.h"

#include <filesystem>
#include <fstream>
#include <iterator>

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
    std::filesystem::create_directories(file("replies"));
    for (const auto& [name, fixture] : replies)
    {
        std::error_code error;
        std::filesystem::copy_file(fixtures + fixture, file("replies/" + name), error);
        if (error)
            return false;
    }
    std::vector<std::string> command = options;
    command.insert(command.begin(), {"/usr/bin/python3", sourceDir() + "/tools/emulator/emulator.py",
                                     "--listen-fd", std::to_string(m_listener.fd()), "--ca-dir", file("ca"),
                                     "--host-settings", file("config/brinedash/kit-settings.plist"), "--log",
                                     file("requests.log"), "--fixture-dir", file("replies"), "--data-dir",
                                     file("emulator-data"), "--player-password", kPlayerPassword});
    m_emulatorCommand = command;
    m_emulator = std::make_unique<ChildProcess>(command);
    return m_emulator->readPort("port ", 30) > 0;
}

bool HostSession::restartEmulator(const std::vector<std::string>& more)
{
    m_emulator.reset();
    std::vector<std::string> command = m_emulatorCommand;
    command.insert(command.end(), more.begin(), more.end());
    m_emulator = std::make_unique<ChildProcess>(command);
    return m_emulator->readPort("port ", 30) == m_listener.port();
}

void HostSession::reply(const std::string& name, const std::string& text)
{
    const std::string path = file("replies/" + name);
    if (text.empty())
        std::filesystem::remove(path);
    else
        std::ofstream(path) << text;
}

std::string HostSession::toDashboard()
{
    return "waitfor \"Done\" 30\n"
           "tap \"Done\"\n"
           "waitfor VZNotificationView[0] 30\n"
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
    return runHostIn(file("run-" + std::to_string(++m_runs)), earlier.folder + "/data", script, "phone", 1,
                     options);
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
    std::ofstream(scriptFile) << script;
    ChildProcess host(
        {"/bin/sh", "-c",
         "env -u DISPLAY -u WAYLAND_DISPLAY LP_NUM_THREADS=0 XDG_CONFIG_HOME=" + file("config") +
             " " BD_HOST_PROGRAM " --headless --device " + device + " --scale " + std::to_string(scale) +
             " --ui-script " + scriptFile + " --data-dir " + data + " " + options + " 2>&1; echo exit=$?"});
    Run r;
    r.folder = run;
    r.log = host.readAll();
    r.status = host.wait();
    if (r.log.find("exit=0") == std::string::npos)
        r.status = r.status == 0 ? 1 : r.status;
    return r;
}

std::vector<std::string> HostSession::requests(const std::string& path) const
{
    std::ifstream in(file("requests.log"));
    std::vector<std::string> lines;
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
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace bdtest
