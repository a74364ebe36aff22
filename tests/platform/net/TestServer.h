#pragma once
// Starts tests/platform/net/test_server.py on 127.0.0.1 (a free port) for one test and stops it.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace bdtest
{

class TestServer
{
public:
    // With cert and key the server speaks TLS.
    explicit TestServer(const std::string& cert = {}, const std::string& key = {})
        : m_process(arguments(cert, key))
    {
        // The first line is "PORT <n>"; wait for it at most 20 seconds.
        m_port = m_process.readPort("PORT ", 20);
    }

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] bool ok() const { return m_port > 0; }
    [[nodiscard]] std::string url(const std::string& path, const std::string& host = "127.0.0.1",
                                  bool tls = false) const
    {
        return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
    }

private:
    static std::vector<std::string> arguments(const std::string& cert, const std::string& key)
    {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         sourceDir() + "/tests/platform/net/test_server.py"};
        if (!cert.empty())
            args.insert(args.end(), {"--cert", cert, "--key", key});
        return args;
    }

    ChildProcess m_process;
    int m_port = 0;
};

// Makes a CA and a server certificate for localhost and 127.0.0.1 with openssl, in dir.
// Returns false when openssl failed.
inline bool makeCertificates(const std::string& dir)
{
    std::string ext = dir + "/server.ext";
    std::string cmd =
        "cd '" + dir +
        "' && "
        "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out "
        "ca.pem "
        "-days 2 -subj '/CN=Test CA' >/dev/null 2>&1 && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out "
        "server.csr "
        "-subj '/CN=localhost' >/dev/null 2>&1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace bdtest
