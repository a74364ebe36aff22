#pragma once
// A loopback server started by a test: a program that prints "port N" on its first line. It is
// stopped (SIGTERM, then waited for) when the object goes.

#include "tests/support/ChildProcess.h"

#include <string>
#include <vector>

namespace oauthtest
{

class LoopbackProcess
{
public:
    // Starts argv[0] with the arguments; port() is 0 when it did not report a port within the time.
    explicit LoopbackProcess(const std::vector<std::string>& argv, double startTimeout = 15.0);

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    bdtest::ChildProcess m_process;
    int m_port = 0;
};

} // namespace oauthtest
