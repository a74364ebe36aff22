#pragma once
// Helpers shared by the kernel's tests.

#include "platform/foundation/RunLoop.h"
#include "tests/support/ChildProcess.h"

#include <functional>
#include <string>
#include <vector>

namespace kerneltest
{

// Runs the current run loop until done() holds or the limit (seconds) passes; true when done.
bool runUntil(const std::function<bool()>& done, double limit = 10.0);

// Runs a program and returns its standard output; exit status in *status.
std::string runProgram(const std::vector<std::string>& argv, int* status = nullptr);

// The kernel's fixtures folder.
std::string fixture(const std::string& name);

} // namespace kerneltest

namespace kerneltest
{

// Python's HTTP server on 127.0.0.1 serving a folder; port() is 0 when it did not start.
class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(const std::string& folder);
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    bdtest::ChildProcess m_process;
    int m_port = 0;
};

} // namespace kerneltest
