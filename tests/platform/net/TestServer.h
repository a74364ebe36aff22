#pragma once
// Starts tests/platform/net/test_server.py on 127.0.0.1 (a free port) for one test and stops it.

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bdtest
{

class TestServer
{
public:
    // With cert and key the server speaks TLS.
    explicit TestServer(const std::string& cert = {}, const std::string& key = {})
    {
        std::string script = sourceDir() + "/tests/platform/net/test_server.py";
        std::vector<std::string> args = {"/usr/bin/python3", script};
        if (!cert.empty())
        {
            args.insert(args.end(), {"--cert", cert, "--key", key});
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);

        // The first line is "PORT <n>"; wait for it at most 20 seconds.
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pid > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char buf[64];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (line.rfind("PORT ", 0) == 0)
            m_port = std::atoi(line.c_str() + 5);
    }

    ~TestServer()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] bool ok() const { return m_port > 0; }
    [[nodiscard]] std::string url(const std::string& path, const std::string& host = "127.0.0.1",
                                  bool tls = false) const
    {
        return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Makes a CA and a server certificate for localhost and 127.0.0.1 with openssl, in dir.
// Returns false when openssl failed.
inline bool makeCertificates(const std::string& dir)
{
    std::string ext = dir + "/server.ext";
    std::string cmd =
        "cd '" + dir + "' && "
        "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
        "-days 2 -subj '/CN=Test CA' >/dev/null 2>&1 && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
        "-subj '/CN=localhost' >/dev/null 2>&1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace bdtest
