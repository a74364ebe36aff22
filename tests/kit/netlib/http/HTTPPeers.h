#pragma once
// Loopback peers for the HTTP client's tests: the scripted Python server (fault_server.py) and
// nginx. Both take a port the system chose: the Python server binds port 0 and prints it; nginx
// inherits a listening socket the test bound to port 0 (its master process reads NGINX=<fd>;).

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace httptest
{

class FaultServer
{
public:
    FaultServer()
        : m_process({"/usr/bin/python3", bdtest::sourceDir() + "/tests/kit/netlib/http/fault_server.py"})
    {
        m_port = m_process.readPort("PORT ", 20);
    }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string url(const std::string& path, const std::string& host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    bdtest::ChildProcess m_process;
    int m_port = 0;
};

// nginx on loopback with a plain and a TLS listener, serving root/, logging one line per request:
// "<connection number> <request line> <status>".
class Nginx
{
public:
    // extraServer: more directives inside the server block.
    Nginx(const bdtest::TempDir& dir, const std::string& extraServer)
    {
        ok = bdtest::makeCertificates(dir.path());
        const std::string d = dir.path();
        m_log = d + "/access.log";
        int plain = listenAnyPort(m_port);
        int tls = listenAnyPort(m_tlsPort);
        if (plain < 0 || tls < 0)
        {
            ok = false;
            return;
        }
        std::ofstream conf(d + "/nginx.conf");
        conf << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\npid " << d
             << "/nginx.pid;\nerror_log " << d << "/error.log;\nevents { worker_connections 256; }\n"
             << "http {\n  log_format conn '$connection \"$request\" $status';\n  access_log " << m_log
             << " conn;\n  default_type text/plain;\n"
             << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
             << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
             << "  scgi_temp_path " << d
             << "/scgi;\n  keepalive_requests 10000;\n  client_max_body_size 64m;\n"
             << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    listen 127.0.0.1:" << m_tlsPort
             << " ssl;\n    ssl_certificate " << d << "/server.pem;\n    ssl_certificate_key " << d
             << "/server.key;\n    root " << d << "/www;\n"
             << extraServer << "  }\n}\n";
        conf.close();
        std::string inherited = std::to_string(plain) + ";" + std::to_string(tls) + ";";
        ::setenv("NGINX", inherited.c_str(), 1);
        m_process = std::make_unique<bdtest::ChildProcess>(
            std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"},
            bdtest::ChildProcess::Output::Inherit);
        ::unsetenv("NGINX");
        ::close(plain);
        ::close(tls);
        ok = ok && m_process->running();
    }

    bool ok = false;
    [[nodiscard]] std::string url(const std::string& path, bool secure = false) const
    {
        return secure ? "https://localhost:" + std::to_string(m_tlsPort) + path
                      : "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // The access log's lines so far.
    [[nodiscard]] std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The distinct server-side connections that served the `requests` requests whose line contains
    // needle. nginx writes a line after the reply went out, so this waits (at most 10 s) until all
    // of them are in the log.
    [[nodiscard]] std::vector<std::string> connectionsFor(const std::string& needle,
                                                          std::size_t requests) const
    {
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;)
        {
            lines.clear();
            for (const auto& line : log())
                if (line.find(needle) != std::string::npos)
                    lines.push_back(line);
            if (lines.size() >= requests || std::chrono::steady_clock::now() > deadline)
                break;
            ::poll(nullptr, 0, 5);
        }
        std::vector<std::string> ids;
        for (const auto& line : lines)
        {
            std::string id = line.substr(0, line.find(' '));
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
        return ids;
    }

private:
    static int listenAnyPort(int& port)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0); // inherited by nginx: no close-on-exec
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd, 128) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return -1;
        port = ntohs(addr.sin_port);
        return fd;
    }

    std::string m_log;
    int m_port = 0;
    int m_tlsPort = 0;
    std::unique_ptr<bdtest::ChildProcess> m_process;
};

// Records what a request tells its delegate, in order.
class Recorder : public NLHTTPRequestDelegate, public NLProgressDelegate
{
public:
    std::vector<std::string> events;
    std::string received;
    bool wantsData = false;
    bool finished = false;
    bool failed = false;
    int started = 0;
    std::vector<float> uploadProgress, downloadProgress;
    NLProgressDelegate* uploadIndicator = nullptr;

    [[nodiscard]] bool respondsToSelector(NLSelector s) const override
    {
        return s != NLSelector::RequestDidReceiveData || wantsData;
    }
    void requestStarted(NLHTTPRequest&) override
    {
        ++started;
        events.push_back("started");
    }
    void requestReceivedResponseHeaders(NLHTTPRequest&) override { events.push_back("headers"); }
    void requestFinished(NLHTTPRequest&) override
    {
        finished = true;
        events.push_back("finished");
    }
    void requestFailed(NLHTTPRequest& r) override
    {
        failed = true;
        events.push_back("failed:" + std::to_string(r.error() ? r.error()->code : 0));
    }
    std::vector<std::size_t> chunkSizes;
    void requestDidReceiveData(NLHTTPRequest&, const platform::Data& d) override
    {
        received += d.toString();
        chunkSizes.push_back(d.length());
        events.push_back("data");
    }
    void requestIncrementUploadSizeBy(NLHTTPRequest&, std::int64_t n) override
    {
        events.push_back("upload-size:" + std::to_string(n));
    }
    void requestIncrementDownloadSizeBy(NLHTTPRequest&, std::int64_t n) override
    {
        events.push_back("download-size:" + std::to_string(n));
    }
    void requestDidSendBytes(NLHTTPRequest&, std::int64_t n) override
    {
        events.push_back("sent:" + std::to_string(n));
    }
    void requestDidReceiveBytes(NLHTTPRequest&, std::int64_t n) override
    {
        events.push_back("received:" + std::to_string(n));
    }
    void setProgress(float p) override { events.push_back("progress:" + std::to_string(p).substr(0, 4)); }
    [[nodiscard]] bool done() const { return finished || failed; }
};

inline platform::Ref<platform::URL> u(const std::string& text)
{
    return platform::URL::URLWithString(text);
}

// Runs the main run loop until the request is complete and no longer in progress, at most 20 s.
bool finish(const platform::Ref<NLHTTPRequest>& r, double seconds = 20);

// The request's body as text ("" when none).
inline std::string body(const platform::Ref<NLHTTPRequest>& r)
{
    auto d = r->responseData();
    return d ? d->toString() : std::string();
}

} // namespace httptest
