/*
 * Thin helpers for the kernel tests: waiting on the run loop, running a program for its output,
 * locating fixtures and serving a folder over HTTP from a Python child process.
 */
#include "KernelTestSupport.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

namespace kerneltest
{

bool runUntil(const std::function<bool()>& done, double limit)
{
    return bdtest::runUntil(done, limit);
}

std::string runProgram(const std::vector<std::string>& argv, int* status)
{
    bdtest::ChildProcess program(argv);
    // Output is read before the wait, because a child that fills its output pipe cannot exit until
    // someone drains it.
    std::string text = program.readAll();
    const int exitStatus = program.wait();
    if (status)
        *status = exitStatus;
    return text;
}

std::string fixture(const std::string& name)
{
    return bdtest::sourceDir() + "/tests/kit/kernel/fixtures/" + name;
}

// Binding to port 0 lets the system pick a free port, which the script reports. The flush matters:
// serve_forever does not return, so a buffered line would stay unseen.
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
    // The server prints its port alone on its first line.
    m_port = m_process.readPort("", 20);
}

} // namespace kerneltest
