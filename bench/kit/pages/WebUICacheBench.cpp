// The web UI cache against nginx on loopback: a manifest of 5,000 small files brought up to date
// (total time, bytes written to the local manifest against what rewriting it after every download
// would write, the main thread's longest wait in trackPath while downloads run), then the SHA-1
// check of a 50 MB tree of 5,000 files against sha1sum over the same tree.
//
// Run: build/dev/bench/kit/pages/bench_webui_cache [files]

#include "kit/pages/webui/VZWebViewCacheLoader.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "tests/kit/pages/webui/WebUITestSupport.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Measures the cache loader in two parts within one program. First it writes small files and a
// manifest of their SHA-1 sums, serves them through nginx and lets a loader fetch them, while the
// main thread keeps asking for paths and records its longest wait. Then it stops that loader,
// writes a larger tree with a matching local manifest, and times a second loader's check against
// sha1sum on the same files. Both trees take their paths from name(), so files, manifests and
// queries agree.
double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

class Observer : public VZWebViewManifestDelegate
{
public:
    void webViewCacheItemReady(const std::string&) override { ++ready; }
    int ready = 0;
};

// Spreads the files over 50 directories: 123 becomes f23/00123.txt.
std::string name(int i)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "f%02d/%05d.txt", i % 50, i);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and max raises that to one file, so the modulo
    // and the division by files below stay valid.
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    bdtest::TempDir dir;
    std::string manifest;
    for (int i = 0; i < files; ++i)
    {
        const std::string bytes = "file " + std::to_string(i) + " of the web UI\n";
        webuitest::writeFile(dir.file("www/webui/" + name(i)), bytes);
        // One line for each file: the path, a space and the SHA-1 of exactly the bytes written
        // above.
        manifest += name(i) + " " + vz::webui::sha1Hex(bytes.data(), bytes.size()) + "\n";
    }
    webuitest::writeFile(dir.file("www/webui/manifest/ios.bench.mdpi"), manifest);
    webuitest::Nginx nginx(dir.file("nginx"), dir.file("www"));
    if (!nginx.ok())
    {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    auto loader = VZWebViewCacheLoader::loaderForApplication(
        "bench", {dir.file("Documents/webui"), dir.file("no-seed"), nginx.baseURL(), "mdpi"});
    Observer observer;
    // Taken before the manifest is requested, so the total includes fetching it.
    const auto start = Clock::now();
    loader->getServerManifest();
    double longest = 0;
    long calls = 0;
    int next = 0;
    // The 600 second limit ends the loop even if the loader never finishes.
    while (!loader->isFinished() && seconds(start, Clock::now()) < 600)
    {
        const auto t0 = Clock::now();
        (void)loader->trackPath(name(next), &observer);
        (void)loader->isPathValid(name(next));
        // Covers the two calls above together, but not the run loop pass below.
        longest = std::max(longest, seconds(t0, Clock::now()));
        ++calls;
        // With 5,000 files the step of 97 shares no factor with the count, so every file is asked
        // for once before any repeats: 0, 97, 194 and so on, with 4947 followed by 44. A count
        // divisible by 97 would visit only a part of them.
        next = (next + 97) % files;
        // Lets the main thread handle its run loop's work between queries, waiting at most about 1
        // ms.
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.001, true);
    }
    const double total = seconds(start, Clock::now());
    std::uint64_t written = 0;
    // The counter is read on the loader's thread. The lambda writes to a local that is printed
    // below, so the call has to complete before main goes on.
    loader->performOnLoaderThread([&] { written = loader->manifestBytesWritten(); }, true);
    const auto finalSize = platform::Data::contentsOfFile(dir.file("Documents/webui/manifest.plist"));
    // The file grows from nothing to its final size, so an average write is half of that: 5,000
    // files and a final 400,000 bytes give 1,000,000,000 bytes. A missing file counts as 0.
    const double everyTime = finalSize ? double(finalSize->length()) * files / 2 : 0;
    std::printf("manifest of %d files: %.2f s (%.0f files/s)\n", files, total, files / total);
    std::printf(
        "manifest.plist: %llu bytes written, final size %zu; one write per download would be about %.0f\n",
        static_cast<unsigned long long>(written), finalSize ? finalSize->length() : 0, everyTime);
    std::printf("main thread: longest trackPath+isPathValid %.3f ms over %ld calls (goal < 1 ms)\n",
                longest * 1000, calls);
    loader->stop();

    // The SHA-1 check of a 50 MB tree.
    const std::string root = dir.file("tree");
    // 10,240 bytes times 5,000 files is about 51 MB; the number put in front makes each file's sum
    // different.
    const std::string block(10 * 1024, 'x');
    platform::Dictionary local;
    std::string list;
    for (int i = 0; i < 5000; ++i)
    {
        const std::string bytes = std::to_string(i) + block;
        webuitest::writeFile(root + "/" + name(i), bytes);
        // The recorded sum matches the file's contents, so an undisturbed tree should give zero
        // errors.
        local.set(name(i), platform::Value(vz::webui::sha1Hex(bytes.data(), bytes.size())));
        list += root + "/" + name(i) + "\n";
    }
    (void)platform::writeToFile(local, root + "/manifest.plist");
    webuitest::writeFile(dir.file("list"), list);
    auto checker = VZWebViewCacheLoader::loaderForApplication("", {root, "", "", "mdpi"});
    // An empty task, waited for, so that the loader's thread is already running when the clock
    // starts.
    checker->performOnLoaderThread([] {}, true);
    const auto h0 = Clock::now();
    const auto errors = checker->sha1Errors();
    const double ours = seconds(h0, Clock::now());
    const auto s0 = Clock::now();
    int status = -1;
    (void)webuitest::run({"sh", "-c", "xargs -a '" + dir.file("list") + "' sha1sum > /dev/null"}, &status);
    const double theirs = seconds(s0, Clock::now());
    // The ratio is sha1sum's time over the loader's: 0.14 s against 0.20 s gives 0.70, and above 1
    // the loader is faster. The sha1sum side includes starting the shell and xargs.
    std::printf("sha1Errors over 50 MB in 5000 files: %.3f s (%zu errors); sha1sum: %.3f s; speed ratio %.2f "
                "(goal >= 0.7)\n",
                ours, errors.size(), theirs, theirs / ours);
    return 0;
}
