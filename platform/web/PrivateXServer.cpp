#include "platform/web/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace platform::web
{

namespace
{
pid_t g_server = -1;

void endServer()
{
    if (g_server <= 0)
        return;
    ::kill(g_server, SIGTERM);
    int status = 0;
    ::waitpid(g_server, &status, 0);
    g_server = -1;
}
} // namespace

int privateXServerProcess()
{
    return g_server;
}

std::string startPrivateXServer(std::string* why)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
    {
        *why = "no pipe for the X server's display number";
        return {};
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                     "0",    "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(fds[0]);
        ::close(fds[1]);
        if (devnull >= 0)
            ::close(devnull);
        *why = "fork failed for the X server";
        return {};
    }
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // The write end stays open across exec; the server's own output goes nowhere.
        ::fcntl(fds[1], F_SETFD, 0);
        if (devnull >= 0)
        {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (devnull >= 0)
        ::close(devnull);
    // No handler at exit ends it: GTK would take the lost connection for a fatal error and end the
    // process with a failure status. The kill signal at the process's end does it.
    g_server = pid;

    // The server writes its display number and a newline once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd p{fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int n = ::poll(&p, 1, int(std::max<long long>(1, left.count())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char c;
        const ssize_t got = ::read(fds[0], &c, 1);
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    {
        endServer();
        *why = "Xvfb did not start (is it installed?)";
        return {};
    }
    return ":" + number;
}

} // namespace platform::web
