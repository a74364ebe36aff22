#pragma once
// A player logged in from the host against the service emulator over HTTPS: the emulator (its own
// CA, the host's kit settings, a request log and optional reply files of the test's own), the
// approval the player gave before, and a headless run of the host with a UI script whose first
// steps log the player in and open the dashboard on the game's page.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bdtest
{

// The password of the emulator's fixture player, player@example.org, in a session's emulator.
inline constexpr const char* kPlayerPassword = "s3cret&=x";

class HostSession
{
public:
    // Whether GL, python3 and openssl are there (a failure under BD_REQUIRE_ALL=1).
    static bool toolsPresent();

    // Starts the emulator; replies maps a reply file's name to the fixture it is replaced with
    // (both under tools/emulator/fixtures); more emulator options may follow (such as
    // "--fresh-devices"). False when it did not start.
    bool startEmulator(const std::map<std::string, std::string>& replies = {},
                       const std::vector<std::string>& options = {});
    // Stops the emulator and starts it again with the same options, port and data folder (its
    // accounts and tokens kept); more options may follow. False when it did not start.
    bool restartEmulator(const std::vector<std::string>& more = {});

    // Whether the runs that follow start with the player's approval of the kit (they do unless told
    // otherwise); without it the host's first start shows the approval page.
    void setApproved(bool approved) { m_approved = approved; }

    // Puts a reply file of the test's own in the emulator's reply folder (or takes it out when the
    // text is empty); the emulator reads it at each request.
    void reply(const std::string& name, const std::string& text);

    // The script's steps from the start to the dashboard's game page, shown and settled: the
    // once-a-session link page is closed with Done, the login notice shows, the menu's Dashboard
    // item is tapped and the page's Leaderboards button shows.
    static std::string toDashboard();
    // The same for a later start on a device that has seen the link page: from the login notice,
    // the menu's Dashboard item tapped and the page's Leaderboards button shown.
    static std::string toDashboardAgain();

    struct Run
    {
        int status = -1;
        std::string log;
        std::string folder; // the script's, where its dumps and snapshots go
        std::string device = "phone";
        int scale = 1;
        [[nodiscard]] std::string file(const std::string& name) const { return folder + "/" + name; }
        [[nodiscard]] std::string read(const std::string& name) const;
    };
    // Runs the host headless with the script until the script ends, in a fresh data folder ("data"
    // in the run's folder); device "phone" or "tablet";
    // extra host options may follow. The status is 0 only when the host ended well.
    Run runHost(const std::string& script, const std::string& device = "phone", int scale = 1,
                const std::string& options = {});
    // The same in the data folder of an earlier run (its keychain, defaults and caches kept), as
    // the host's next start on the same device (the earlier run's device and scale).
    Run runHostAgain(const Run& earlier, const std::string& script, const std::string& options = {});

    // The emulator's request log lines whose path contains the text.
    [[nodiscard]] std::vector<std::string> requests(const std::string& path) const;
    [[nodiscard]] std::string file(const std::string& name) const { return m_dir.file(name); }
    // The emulator's port, kept across its restarts.
    [[nodiscard]] int port() const { return m_listener.port(); }

private:
    Run runHostIn(const std::string& run, const std::string& data, const std::string& script,
                  const std::string& device, int scale, const std::string& options);

    TempDir m_dir;
    // The emulator's listening socket, held for the session so that a restart keeps the port.
    InheritedListener m_listener;
    std::vector<std::string> m_emulatorCommand;
    std::unique_ptr<ChildProcess> m_emulator;
    int m_runs = 0;
    bool m_approved = true;
};

// The host program started headless whatever the machine (no display; the software renderer draws
// on the host's own thread), with the options, its standard error coming to the object's output.
// The environment entries ("NAME=value") are added to the test's own.
std::unique_ptr<ChildProcess> startHostProgram(const std::vector<std::string>& options,
                                               const std::vector<std::string>& environment = {});
// The host program in a window on the X display given (":99"), with the options, its standard error
// coming to the object's output.
std::unique_ptr<ChildProcess> startHostInWindow(const std::string& display,
                                                const std::vector<std::string>& options);
// The headless one run to its end: its exit status (-1 when a signal ended it) and its whole log.
struct HostProgramRun
{
    int status = -1;
    std::string log;
};
HostProgramRun runHostProgram(const std::vector<std::string>& options,
                              const std::vector<std::string>& environment = {});

// The host program with exactly the arguments given (no --headless added), watched: its standard
// error is the log; when watch is given, the program gets SIGTERM once watch answers true (it sees
// the log so far each time more of it arrives, and after each kWatchQuietMs without output). A
// program still running after kWatchDeadlineSeconds is killed. The environment has no display
// (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER unset, LP_NUM_THREADS=0 unless set) before the entries
// given are set. Returns after the program has ended.
struct HostRun
{
    int status = -1; // exit status, or 128 + signal
    std::string log; // standard error
};
using LogWatcher = std::function<bool(const std::string& log)>;
inline constexpr int kWatchQuietMs = 500;
inline constexpr int kWatchDeadlineSeconds = 60;
HostRun runHostWatching(const std::vector<std::string>& args, const LogWatcher& watch,
                        const std::vector<std::pair<std::string, std::string>>& environment = {});

// How often the text occurs in another.
std::size_t occurrences(const std::string& text, const std::string& what);
// A whole file as text ("" when it cannot be read).
std::string readTextFile(const std::string& path);

} // namespace bdtest
