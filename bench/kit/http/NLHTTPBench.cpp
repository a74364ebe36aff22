// The kit's HTTP client against libcurl on the same loopback nginx, in one run, CPU time of this
// process per request (both clients run on the calling thread; nginx is another process):
// - keep-alive GET of a 1 MiB file, the first requests of the process over a new connection, and
//   the steady state over a warm one;
// - keep-alive GET of a small file;
// - a 50 MiB download to memory.
// Each case also counts the page faults it takes per request ("faults"). At the end the pairs are
// printed side by side with the ratio (libcurl's time over ours: 1.0 is libcurl's speed).
//
// The first-requests cases run before anything else, ours first (so ours meets the untouched heap
// of the process); --peer-first runs libcurl's first instead. Compare runs of both orders on a busy
// machine, or give each client a process of its own with --benchmark_filter='first.*/ours' and
// '.../libcurl' (perf stat -e page-faults then counts the whole process).
//
// Usage: bench_kit_http [--first=N] [--peer-first] [benchmark options]

#include "bench/support/PeerRatio.h"
#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/net/HTTPMessageStream.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace
{

constexpr std::size_t kBigMegabytes = 50;

struct Nginx
{
    pid_t pid = -1;
    int port = 0;
    std::string dir;

    bool start()
    {
        char tmpl[] = "/tmp/nlbench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return false;
        dir = tmpl;
        std::system(("mkdir -p '" + dir + "/www'").c_str());
        std::ofstream(dir + "/www/small.txt") << "a small reply\n";
        {
            std::string block(1 << 20, 'b');
            std::ofstream(dir + "/www/mib.bin", std::ios::binary) << block;
            std::ofstream big(dir + "/www/big.bin", std::ios::binary);
            for (std::size_t i = 0; i < kBigMegabytes; ++i)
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

Nginx* g_nginx = nullptr;

long minorFaults()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Page faults per iteration of a case, as a counter beside its time.
class FaultCounter
{
public:
    explicit FaultCounter(benchmark::State& state) : m_state(state), m_start(minorFaults()) {}
    ~FaultCounter()
    {
        m_state.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - m_start),
                                                        benchmark::Counter::kAvgIterations);
    }
    FaultCounter(const FaultCounter&) = delete;
    FaultCounter& operator=(const FaultCounter&) = delete;

private:
    benchmark::State& m_state;
    long m_start;
};

std::size_t curlAppend(char* p, std::size_t size, std::size_t n, void* user)
{
    static_cast<std::string*>(user)->append(p, size * n);
    return size * n;
}

// One easy handle (one kept-alive connection) and the string its replies are collected in, reused
// from request to request as a libcurl program would.
struct CurlClient
{
    CURL* handle = curl_easy_init();
    std::string body;
    std::size_t bytesExpected = 0;

    explicit CurlClient(const std::string& url)
    {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlAppend);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    }
    ~CurlClient() { curl_easy_cleanup(handle); }
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // fresh: the reply goes to a new string reserved to its size, as a download handed to its caller.
    std::size_t get(bool fresh = false)
    {
        body.clear();
        if (fresh)
        {
            std::string().swap(body);
            body.reserve(bytesExpected);
        }
        long status = 0;
        if (curl_easy_perform(handle) != CURLE_OK ||
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            return 0;
        return body.size();
    }
};

// One request of the kit's client; the body stays in the request (no copy of it is timed).
std::size_t nlGet(const std::string& url)
{
    auto r = NLHTTPRequest::requestWithURL(platform::URL::URLWithString(url));
    r->setUseCookiePersistence(false);
    r->setTimeOutSeconds(60);
    r->startSynchronous();
    if (r->error() || r->responseStatusCode() != 200)
        return 0;
    return static_cast<std::size_t>(r->totalBytesRead());
}

void check(benchmark::State& state, std::size_t got, std::size_t expected)
{
    if (got != expected)
        state.SkipWithError(
            ("got " + std::to_string(got) + " bytes instead of " + std::to_string(expected)).c_str());
}

enum class Connection
{
    New,  // the case starts on a connection of its own
    Warm, // the case runs on a connection that has served requests before
};

void BM_Ours(benchmark::State& state, const char* path, std::size_t bytes, Connection connection)
{
    const std::string url = g_nginx->url(path);
    if (connection == Connection::New)
        platform::net::HTTPMessageStream::closeIdleConnections();
    else
        check(state, nlGet(url), bytes);
    FaultCounter faults(state);
    for (auto _ : state)
        check(state, nlGet(url), bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Libcurl(benchmark::State& state, const char* path, std::size_t bytes, Connection connection)
{
    CurlClient client(g_nginx->url(path));
    client.bytesExpected = bytes;
    // A download past a few MiB is handed to its caller: each one gets a string of its own (the
    // kit's client keeps each body in its request).
    const bool fresh = bytes > (4u << 20);
    if (connection == Connection::Warm)
        check(state, client.get(fresh), bytes);
    FaultCounter faults(state);
    for (auto _ : state)
        check(state, client.get(fresh), bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

struct Case
{
    std::string name;
    const char* path;
    std::size_t bytes;
    Connection connection;
    int iterations; // 0: as many as the library decides
};

std::string registerCase(const Case& c, bool ours)
{
    std::string name = c.name + (ours ? "/ours" : "/libcurl");
    auto* b = ours ? benchmark::RegisterBenchmark(name.c_str(), BM_Ours, c.path, c.bytes, c.connection)
                   : benchmark::RegisterBenchmark(name.c_str(), BM_Libcurl, c.path, c.bytes, c.connection);
    b->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
    if (c.iterations > 0)
    {
        b->Iterations(c.iterations);
        name += "/iterations:" + std::to_string(c.iterations);
    }
    return name + "/process_time";
}

} // namespace

int main(int argc, char** argv)
{
    int first = 32;
    bool peerFirst = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--first=", 8) == 0)
            first = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strcmp(argv[i], "--peer-first") == 0)
            peerFirst = true;
        else
            args.push_back(argv[i]);
    }
    Nginx nginx;
    if (!nginx.start())
    {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    g_nginx = &nginx;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        // Wait until nginx answers (bounded), on a handle of its own.
        CurlClient probe(nginx.url("/small.txt"));
        for (int i = 0; i < 200 && probe.get() == 0; ++i)
            ::usleep(10000);
    }

    const std::size_t small = std::strlen("a small reply\n");
    const std::vector<Case> cases = {
        {"GET 1 MiB, first " + std::to_string(first) + " requests", "/mib.bin", 1 << 20, Connection::New,
         first},
        {"GET 1 MiB, steady", "/mib.bin", 1 << 20, Connection::Warm, 0},
        {"GET small, steady", "/small.txt", small, Connection::Warm, 0},
        {"download 50 MiB", "/big.bin", kBigMegabytes << 20, Connection::Warm, 3},
    };
    std::vector<bdbench::PeerPair> pairs;
    for (const Case& c : cases)
    {
        bdbench::PeerPair pair;
        if (peerFirst && &c == &cases.front())
        {
            pair.peer = registerCase(c, false);
            pair.ours = registerCase(c, true);
        }
        else
        {
            pair.ours = registerCase(c, true);
            pair.peer = registerCase(c, false);
        }
        pairs.push_back(pair);
    }
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    int rc = bdbench::runWithPeerRatios(n, args.data(), pairs);
    curl_global_cleanup();
    return rc;
}
