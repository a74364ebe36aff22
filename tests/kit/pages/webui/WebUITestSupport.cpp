/*
 * Runs a private nginx for a test and supplies the small file and process helpers around it. The
 * constructor writes a configuration into the work folder, starts nginx on a socket that is
 * already listening, and sends one request to learn whether it answers. The access log in that
 * folder is later read back as the list of requested paths. Each early return leaves ok() false,
 * so a test checks that before using the server.
 */
#include "tests/kit/pages/webui/WebUITestSupport.h"

#include "platform/net/URLConnection.h"
#include "tests/support/Require.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace webuitest
{

Nginx::Nginx(const std::string& workDir, const std::string& root, const std::string& locations)
    : m_dir(workDir)
{
    if (!bdtest::requireTool("/usr/sbin/nginx") || m_listener.port() <= 0)
        return;
    m_port = m_listener.port();
    std::filesystem::create_directories(m_dir);
    const passwd* self = ::getpwuid(::getuid());
    if (!self)
        return;
    std::ofstream conf(m_dir + "/nginx.conf");
    // "daemon off" keeps nginx in the started process, so hasExited() speaks of the server itself.
    // The log format is the bare request URI, query included, which gives requestedPaths() one
    // path per line.
    conf << "daemon off;\nuser " << self->pw_name << ";\nworker_processes 1;\npid " << m_dir
         << "/nginx.pid;\n"
         << "error_log " << m_dir << "/error.log notice;\nevents { worker_connections 64; }\n"
         << "http {\n  log_format paths '$request_uri';\n  access_log " << m_dir << "/access.log paths;\n"
         << "  default_type application/octet-stream;\n"
         << "  client_body_temp_path " << m_dir << "/body;\n  proxy_temp_path " << m_dir << "/proxy;\n"
         << "  fastcgi_temp_path " << m_dir << "/fastcgi;\n  uwsgi_temp_path " << m_dir << "/uwsgi;\n"
         << "  scgi_temp_path " << m_dir << "/scgi;\n"
         << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << root << ";\n"
         << locations << "\n  }\n}\n";
    // Flushes the configuration to disk before nginx reads it.
    conf.close();
    // nginx takes over the listening descriptors named in the NGINX variable, each ended by a
    // semicolon, so it need not bind the port again.
    m_process = std::make_unique<bdtest::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", m_dir, "-c", m_dir + "/nginx.conf"},
        bdtest::ChildProcess::Output::Inherit,
        std::vector<std::string>{"NGINX=" + std::to_string(m_listener.fd()) + ";"});
    if (!m_process->running())
        return;
    // The socket listens already: this first request waits until nginx answers it.
    platform::Error error;
    platform::Ref<platform::URLResponse> response;
    auto request = platform::URLRequest::requestWithURL(
        platform::URL::URLWithString(baseURL() + "nginx-ready"),
        platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    (void)platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    // Any HTTP status will do, even a 404 for nginx-ready; only a missing response or an exited
    // process counts as failure.
    m_ok = response && !m_process->hasExited();
}

Nginx::~Nginx()
{
    m_process.reset();
}

// Leaves out the constructor's own readiness request; without a log the list is empty.
std::vector<std::string> Nginx::requestedPaths() const
{
    std::vector<std::string> paths;
    std::ifstream in(m_dir + "/access.log");
    std::string line;
    while (std::getline(in, line))
        if (line != "/nginx-ready")
            paths.push_back(line);
    return paths;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    // The link itself is examined, so a dangling symlink exists; an error answers false.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string run(const std::vector<std::string>& argv, int* status)
{
    std::vector<std::string> args = argv;
    args[0] = bdtest::findTool(args[0]);
    bdtest::ChildProcess program(args);
    // Output is drained before waiting, since a child blocked on a full pipe would never exit.
    std::string text = program.readAll();
    const int exitStatus = program.wait();
    if (status)
        *status = exitStatus;
    return text;
}

std::string sha1sum(const std::string& bytes, const std::string& scratchDir)
{
    const std::string file = scratchDir + "/sha1sum-input";
    writeFile(file, bytes);
    std::string out = run({"sha1sum", file});
    // sha1sum prints the digest, a space and then the file name; only the digest is kept.
    return out.substr(0, out.find(' '));
}

} // namespace webuitest
