#pragma once
// A program started by a test (a loopback server, a peer tool), stopped with SIGTERM and waited
// for when the object goes, unless it was waited for already; one still running a grace time
// (10 s) after the SIGTERM is killed.

#include <string>
#include <string_view>
#include <vector>

namespace bdtest
{

class ChildProcess
{
public:
    enum class Output
    {
        Pipe,    // its standard output comes to this object (readFirstLine, readAll)
        Inherit, // it writes to the test's own standard output
    };

    // Starts argv[0] (a path) with the arguments; running() is false when it could not start.
    // extraEnvironment ("NAME=value" entries) is added to the test's own environment.
    explicit ChildProcess(const std::vector<std::string>& argv, Output output = Output::Pipe,
                          const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool running() const { return m_pid > 0; }

    // Its output up to the first newline (without it), waiting at most `seconds`; what had come
    // by then when no newline came. The rest of its output is not read: the pipe is closed.
    std::string readFirstLine(double seconds);
    // Its output until it holds `text` (included), it closes its output, or `seconds` pass; the pipe
    // stays open for later reads unless the output ended.
    std::string readUntil(std::string_view text, double seconds);
    // All its output until it closes it; the pipe is closed.
    std::string readAll();
    // The number after `prefix` at the start of the first line (servers announce their port so),
    // waiting at most `seconds`; 0 when the line does not start so.
    int readPort(std::string_view prefix, double seconds);

    // True when it has ended (it is then reaped).
    bool hasExited();
    // Waits for it to end: its exit status, or -1 when a signal ended it or it was not running.
    int wait();
    // How long the object's end waits after SIGTERM before it kills the program.
    void setTermGrace(double seconds) { m_termSeconds = seconds; }

private:
    void closeOutput();

    int m_pid = -1;
    int m_out = -1;
    double m_termSeconds = 10;
};

// A TCP port on 127.0.0.1 that this object holds bound but not listening, for as long as it lives:
// connections to it are refused, and no other program can take the port meanwhile (a port that
// was merely free a moment ago may be taken by a parallel test's server). port() is 0 on failure.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A listening TCP socket on 127.0.0.1 on a port the system chose, for a server program that takes
// it over (inherited across the start of the program: the descriptor is not close-on-exec).
class InheritedListener
{
public:
    InheritedListener();
    ~InheritedListener();
    InheritedListener(const InheritedListener&) = delete;
    InheritedListener& operator=(const InheritedListener&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace bdtest
