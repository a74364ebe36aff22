#pragma once
// Helpers of the web UI tests: nginx on loopback serving a folder (with extra location rules and an
// access log that shows the order of the requests), files written and read, and programs run.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace webuitest
{

class Nginx
{
public:
    // Serves root on 127.0.0.1; `locations` goes into the server block as it is. ok() is false
    // when nginx is missing (the test has been skipped or failed) or did not answer.
    Nginx(const std::string& workDir, const std::string& root, const std::string& locations = {});
    ~Nginx();
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // The request paths nginx has logged so far, in order (each request is logged when it ends).
    [[nodiscard]] std::vector<std::string> requestedPaths() const;

private:
    std::string m_dir;
    bdtest::InheritedListener m_listener;
    std::unique_ptr<bdtest::ChildProcess> m_process;
    int m_port = 0;
    bool m_ok = false;
};

void writeFile(const std::string& path, const std::string& bytes);
[[nodiscard]] std::string readFile(const std::string& path);
[[nodiscard]] bool exists(const std::string& path);
// Runs argv (argv[0] found on PATH) and answers its standard output; *status its exit status.
std::string run(const std::vector<std::string>& argv, int* status = nullptr);
// The SHA-1 of bytes as sha1sum computes it.
[[nodiscard]] std::string sha1sum(const std::string& bytes, const std::string& scratchDir);

} // namespace webuitest
