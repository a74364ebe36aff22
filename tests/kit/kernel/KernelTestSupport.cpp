#include "KernelTestSupport.h"

#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kerneltest
{

bool runUntil(const std::function<bool()>& done, double limit)
{
    auto& loop = platform::RunLoop::current();
    for (int i = 0; i < 100000 && !done(); ++i)
    {
        if (loop.runMode(platform::kDefaultRunLoopMode, 0.05, true) == platform::RunLoop::RunResult::TimedOut)
        {
            limit -= 0.05;
            if (limit <= 0)
                break;
        }
    }
    return done();
}

std::string runProgram(const std::vector<std::string>& argv, int* status)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return text;
}

int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

std::string fixture(const std::string& name)
{
    return bdtest::sourceDir() + "/tests/kit/kernel/fixtures/" + name;
}

} // namespace kerneltest

#include <csignal>

namespace kerneltest
{

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int out[2];
    if (pipe(out) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    m_pid = pid;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        m_firstLine.push_back(c);
    close(out[0]);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& folder)
    : m_process({"/usr/bin/python3", "-c",
                 "import functools, http.server, sys\n"
                 "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                 "    def log_message(self, *a): pass\n"
                 "handler = functools.partial(Quiet, directory=sys.argv[1])\n"
                 "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                 "print(server.server_address[1], flush=True)\n"
                 "server.serve_forever()\n",
                 folder})
{
    try
    {
        m_port = std::stoi(m_process.firstLine());
    }
    catch (...)
    {
        m_port = 0;
    }
}

} // namespace kerneltest
