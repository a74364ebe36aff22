// The kit's HTTP client against libcurl on the same loopback nginx, in one run: the rate of small
// GET requests over one kept-alive connection, and the throughput of a 50 MB download to memory.
// Prints both figures for both clients and their ratio (the goal is at least 0.9 of libcurl).
//
// Usage: bench_kit_http [requests] [megabytes]

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Nginx
{
    pid_t pid = -1;
    int port = 0;
    std::string dir;

    bool start(std::size_t megabytes)
    {
        char tmpl[] = "/tmp/nlbench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return false;
        dir = tmpl;
        std::system(("mkdir -p '" + dir + "/www'").c_str());
        std::ofstream(dir + "/www/small.txt") << "a small reply\n";
        {
            std::ofstream big(dir + "/www/big.bin", std::ios::binary);
            std::string block(1 << 20, 'b');
            for (std::size_t i = 0; i < megabytes; ++i)
                big << block;
        }
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return false;
        port = ntohs(addr.sin_port);
        std::ofstream conf(dir + "/nginx.conf");
        conf << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\npid " << dir
             << "/nginx.pid;\nerror_log " << dir << "/error.log;\nevents { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  keepalive_requests 1000000;\n  sendfile on;\n"
             << "  types { application/octet-stream bin; text/plain txt; }\n"
             << "  client_body_temp_path " << dir << "/b;\n  proxy_temp_path " << dir << "/p;\n"
             << "  fastcgi_temp_path " << dir << "/f;\n  uwsgi_temp_path " << dir << "/u;\n  scgi_temp_path "
             << dir << "/s;\n  server {\n    listen 127.0.0.1:" << port << ";\n    root " << dir
             << "/www;\n  }\n}\n";
        conf.close();
        std::string env = "NGINX=" + std::to_string(fd) + ";";
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(env.data());
        envp.push_back(nullptr);
        std::string conffile = dir + "/nginx.conf";
        std::vector<std::string> args = {"/usr/sbin/nginx", "-p", dir, "-c", conffile};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
        ::close(fd);
        return rc == 0;
    }
    ~Nginx()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

std::size_t curlAppend(char* p, std::size_t size, std::size_t n, void* user)
{
    static_cast<std::string*>(user)->append(p, size * n);
    return size * n;
}

// Requests per second over one reused handle (one kept-alive connection).
double curlRate(const std::string& url, int n)
{
    CURL* h = curl_easy_init();
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, curlAppend);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_perform(h); // connect once before timing
    double t0 = seconds();
    for (int i = 0; i < n; ++i)
    {
        body.clear();
        curl_easy_perform(h);
    }
    double rate = n / (seconds() - t0);
    curl_easy_cleanup(h);
    return rate;
}

double curlThroughput(const std::string& url, std::size_t bytes)
{
    CURL* h = curl_easy_init();
    std::string body;
    body.reserve(bytes);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, curlAppend);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    double t0 = seconds();
    curl_easy_perform(h);
    double mbps = static_cast<double>(body.size()) / (1 << 20) / (seconds() - t0);
    curl_easy_cleanup(h);
    if (body.size() != bytes)
        std::fprintf(stderr, "libcurl got %zu bytes\n", body.size());
    return mbps;
}

bool runOne(const std::string& url, std::size_t* bodyBytes)
{
    auto r = NLHTTPRequest::requestWithURL(platform::URL::URLWithString(url));
    r->setUseCookiePersistence(false);
    r->setTimeOutSeconds(60);
    r->startSynchronous();
    if (bodyBytes)
        *bodyBytes = r->totalBytesRead(); // the body stays in the request: no copy is timed
    return !r->error() && r->responseStatusCode() == 200;
}

double nlRate(const std::string& url, int n)
{
    runOne(url, nullptr);
    double t0 = seconds();
    for (int i = 0; i < n; ++i)
        if (!runOne(url, nullptr))
            std::fprintf(stderr, "request %d failed\n", i);
    return n / (seconds() - t0);
}

double nlThroughput(const std::string& url, std::size_t bytes)
{
    std::size_t got = 0;
    double t0 = seconds();
    runOne(url, &got);
    double mbps = static_cast<double>(got) / (1 << 20) / (seconds() - t0);
    if (got != bytes)
        std::fprintf(stderr, "NLHTTPRequest got %zu bytes\n", got);
    return mbps;
}

} // namespace

int main(int argc, char** argv)
{
    const int requests = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::size_t megabytes = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 50;
    Nginx nginx;
    if (!nginx.start(megabytes))
    {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Wait until nginx answers (bounded).
    for (int i = 0; i < 200 && !runOne(nginx.url("/small.txt"), nullptr); ++i)
        ::usleep(10000);

    const std::size_t bytes = megabytes << 20;
    // Rounds alternate between the two clients so that a busy machine slows both alike; the rate
    // of each is the harmonic mean over its rounds.
    const int rounds = 6;
    double curlTime = 0, nlTime = 0;
    for (int i = 0; i < rounds; ++i)
    {
        curlTime += (requests / rounds) / curlRate(nginx.url("/small.txt"), requests / rounds);
        nlTime += (requests / rounds) / nlRate(nginx.url("/small.txt"), requests / rounds);
    }
    double curlGets = (requests / rounds) * rounds / curlTime;
    double nlGets = (requests / rounds) * rounds / nlTime;
    double curlMB = 0, nlMB = 0;
    for (int i = 0; i < 3; ++i) // best of three
    {
        curlMB = std::max(curlMB, curlThroughput(nginx.url("/big.bin"), bytes));
        nlMB = std::max(nlMB, nlThroughput(nginx.url("/big.bin"), bytes));
    }
    std::printf("keep-alive GET: NLHTTPRequest %.0f req/s, libcurl %.0f req/s, ratio %.2f\n", nlGets,
                curlGets, nlGets / curlGets);
    std::printf("%zu MB download to memory: NLHTTPRequest %.0f MB/s, libcurl %.0f MB/s, ratio %.2f\n",
                megabytes, nlMB, curlMB, nlMB / curlMB);
    curl_global_cleanup();
    return 0;
}
