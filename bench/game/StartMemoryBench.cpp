// The host application's cold start to its first frame: the peak resident memory of a headless run
// of one frame (`--frames 1`) on a data folder of its own, made fresh for each run, with the kit's
// settings present (a product key and secret, the service on a loopback port that refuses) against
// the same host without them (the kit is not started), at phone scale 1 and tablet scale 2. The
// configurations take turns, a run each per round, and the medians of the rounds are compared.
//
//   bench_game_start [rounds]      (default 7)

#include "bench/support/Median.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using bdbench::median;

// A loopback port that refuses connections while this program runs: bound, never listening.
int refusingPort(int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void writeKitSettings(const fs::path& path, int port)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict>\n"
                           "<key>product-key</key><string>bench-start-key</string>\n"
                           "<key>product-secret</key><string>bench-start-secret</string>\n"
                           "<key>server-url</key><string>"
                        << url
                        << "</string>\n"
                           "<key>presence-host</key><string>127.0.0.1</string>\n"
                           "<key>presence-port</key><string>"
                        << port << "</string>\n</dict></plist>\n";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// The peak resident memory of one run, in MiB; 0 when the run failed.
double runHost(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return 0;
    if (pid == 0)
    {
        std::vector<char*> argv;
        std::string program = BD_HOST_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null)
        {
            ::dup2(fileno(null), STDOUT_FILENO);
            ::dup2(fileno(null), STDERR_FILENO);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path dir = fs::temp_directory_path() / ("bench-start-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int fd = -1;
    const int port = refusingPort(fd);
    if (port == 0)
    {
        std::fprintf(stderr, "bench_game_start: no loopback port\n");
        return 1;
    }
    writeKitSettings(dir / "kit-settings.plist", port);

    struct Device
    {
        const char* name;
        const char* device;
        const char* scale;
    };
    const Device devices[] = {{"phone x1", "phone", "1"}, {"tablet x2", "tablet", "2"}};
    std::vector<double> withKit[2], withoutKit[2];
    int run = 0;
    for (int round = 0; round < rounds; ++round)
        for (int d = 0; d < 2; ++d)
            for (const bool kit : {false, true})
            {
                const fs::path data = dir / ("data-" + std::to_string(run++));
                fs::create_directories(data);
                const double mib =
                    runHost({"--headless", "--frames", "1", "--device", devices[d].device, "--scale",
                             devices[d].scale, "--data-dir", data.string(), "--kit-settings",
                             (dir / (kit ? "kit-settings.plist" : "absent.plist")).string()});
                fs::remove_all(data);
                if (mib <= 0)
                {
                    std::fprintf(stderr, "bench_game_start: the host failed (%s, %s the kit)\n",
                                 devices[d].name, kit ? "with" : "without");
                    return 1;
                }
                (kit ? withKit : withoutKit)[d].push_back(mib);
            }
    ::close(fd);
    fs::remove_all(dir);

    const std::string title = "peak RSS to the first frame, median of " + std::to_string(rounds);
    std::printf("%-44s %10s %12s %9s %s\n", title.c_str(), "with kit", "without kit", "ratio", "goal");
    for (int d = 0; d < 2; ++d)
    {
        const double ours = median(withKit[d]), peer = median(withoutKit[d]);
        std::printf("%-44s %7.1fMiB %9.1fMiB %8.2fx %s\n", devices[d].name, ours, peer, ours / peer,
                    "<= 110 MiB, <= 1.2x");
    }
    return 0;
}
