#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace bdtest
{

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Output output,
                           const std::vector<std::string>& extraEnvironment)
{
    if (argv.empty())
        return;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int fds[2] = {-1, -1};
    if (output == Output::Pipe && ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (const auto& e : extraEnvironment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Started by fork and exec rather than spawned, so that the child can ask to end with the test:
    // a test that crashes runs no destructor, and a server it started would otherwise live on,
    // holding the test runner's output pipe open until the runner's time-out. Between fork and
    // exec only async-signal-safe calls are made.
    // A program that cannot be started says why through a close-on-exec pipe, which a started
    // one closes without a word.
    int status[2] = {-1, -1};
    if (::pipe2(status, O_CLOEXEC) != 0)
    {
        if (output == Output::Pipe)
        {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        int why = ESRCH; // the test ended before the request took hold
        if (::getppid() == parent && (output != Output::Pipe || ::dup2(fds[1], STDOUT_FILENO) >= 0))
        {
            ::execve(args[0], args.data(), env.data());
            why = errno;
        }
        [[maybe_unused]] const ssize_t told = ::write(status[1], &why, sizeof why);
        ::_exit(127);
    }
    ::close(status[1]);
    int rc = pid > 0 ? 0 : errno;
    if (pid > 0)
    {
        int why = 0;
        ssize_t n;
        while ((n = ::read(status[0], &why, sizeof why)) < 0 && errno == EINTR)
        {
        }
        if (n == sizeof why)
        {
            rc = why;
            ::waitpid(pid, nullptr, 0);
        }
    }
    ::close(status[0]);
    if (output == Output::Pipe)
        ::close(fds[1]);
    if (rc != 0)
    {
        if (output == Output::Pipe)
            ::close(fds[0]);
        return;
    }
    m_pid = pid;
    m_out = fds[0];
}

namespace
{

// Whether fd becomes readable before the deadline (a signal's interruption waits on).
bool readableBefore(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

std::chrono::steady_clock::time_point inSeconds(double seconds)
{
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

// Waits up to `seconds` for the child to end, without reaping it; true when it has ended.
bool waitForExit(pid_t pid, double seconds)
{
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return false;
    const bool ended = readableBefore(pidfd, inSeconds(seconds));
    ::close(pidfd);
    return ended;
}

} // namespace

ChildProcess::~ChildProcess()
{
    closeOutput();
    if (m_pid > 0)
    {
        // A child that does not end on SIGTERM is killed, so that a test never waits for ever on a
        // peer that missed its signal; it is said, as that is the peer's fault.
        ::kill(m_pid, SIGTERM);
        if (!waitForExit(m_pid, m_termSeconds))
        {
            std::fprintf(stderr, "ChildProcess: pid %d did not end %g s after SIGTERM; killed\n",
                         static_cast<int>(m_pid), m_termSeconds);
            ::kill(m_pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}

void ChildProcess::closeOutput()
{
    if (m_out >= 0)
        ::close(m_out);
    m_out = -1;
}

std::string ChildProcess::readFirstLine(double seconds)
{
    std::string text;
    const auto deadline = inSeconds(seconds);
    while (m_out >= 0 && text.find('\n') == std::string::npos)
    {
        if (!readableBefore(m_out, deadline))
            break;
        char buffer[128];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    closeOutput();
    if (auto newline = text.find('\n'); newline != std::string::npos)
        text.resize(newline);
    return text;
}

std::string ChildProcess::readUntil(std::string_view text, double seconds)
{
    std::string out;
    const auto deadline = inSeconds(seconds);
    while (m_out >= 0 && out.find(text) == std::string::npos)
    {
        if (!readableBefore(m_out, deadline))
            break;
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            closeOutput();
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::string ChildProcess::readAll()
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (m_out >= 0 && ((n = ::read(m_out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    closeOutput();
    return text;
}

int ChildProcess::readPort(std::string_view prefix, double seconds)
{
    const std::string line = readFirstLine(seconds);
    if (line.rfind(prefix, 0) != 0)
        return 0;
    return std::atoi(line.c_str() + prefix.size());
}

bool ChildProcess::hasExited()
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return false;
    m_pid = -1;
    return true;
}

int ChildProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace
{

// A TCP socket bound to 127.0.0.1 on a port the system chose; its port in *port.
int boundLoopbackSocket(int flags, int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        ::close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

RefusingPort::RefusingPort()
{
    int port = 0;
    m_fd = boundLoopbackSocket(SOCK_CLOEXEC, &port);
    m_port = m_fd >= 0 ? port : 0;
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InheritedListener::InheritedListener()
{
    int port = 0;
    m_fd = boundLoopbackSocket(0, &port);
    if (m_fd >= 0 && ::listen(m_fd, 64) != 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    m_port = m_fd >= 0 ? port : 0;
}

InheritedListener::~InheritedListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace bdtest
