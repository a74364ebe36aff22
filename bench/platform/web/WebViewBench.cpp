// A page load into a web view that has loaded that page once already, and the page's picture
// after it: our web view on the page engine (load request to the delegate's finish, which copies the
// cookies and takes the view's picture; then picture() again) against a bare engine view in the same
// run: a child process of this program with its own GTK main loop, one off-screen window and web
// view on a context of its own settings, timing its load (load call to "finished") and its snapshot.
// Each side also times its load's start, past the navigation decision: ours asks the delegate on the
// calling thread while the engine waits on its own, the bare view decides inside the engine.
// Then, as many rounds again, each loads the page into a new view (ours: a new web view, while the
// first one stays; the peer's: a new engine view in a new window). The two take turns, a round each,
// and the medians of the rounds are compared (wall time: the work is done in the engine's processes and
// threads, not the calling one).
//
//   bench_platform_web [rounds]      (default 15)

#include "platform/foundation/RunLoop.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/web/WebKitEngine.h"
#include "platform/web/WebView.h"

#include "bench/support/Median.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 320, kHeight = 436;
constexpr double kPageWait = 30;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

using bdbench::median;

// A page of the size the kit's web screens have: styled text, a list and boxes, no script.
std::string writePage(const std::filesystem::path& dir)
{
    std::string html = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>bench</title><style>"
                       "body{font-family:sans-serif;margin:0;background:#f4f4f0}"
                       "h1{background:#234;color:#fff;margin:0;padding:8px;font-size:18px}"
                       "li{padding:6px;border-bottom:1px solid #ccc}li:nth-child(odd){background:#e8ecf4}"
                       ".box{display:inline-block;width:60px;height:40px;margin:4px;border-radius:6px;"
                       "background:linear-gradient(#48c,#246)}</style></head><body><h1>Leaderboards</h1>";
    for (int i = 0; i < 12; ++i)
        html += "<div class='box'></div>";
    html += "<ul>";
    for (int i = 1; i <= 40; ++i)
        html += "<li>" + std::to_string(i) + ". Player " + std::to_string(i * 37 % 101) + " &mdash; " +
                std::to_string(100000 - i * 1234) + " points</li>";
    html += "</ul></body></html>";
    const auto path = dir / "page.html";
    std::ofstream(path) << html;
    return "file://" + path.string();
}

// ---- the peer: a bare engine view in a process of its own, driven through its standard input ----

struct PeerView
{
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GMainLoop* loop = nullptr;
    bool finished = false;
    Clock::time_point started; // when the present load started
    cairo_surface_t* picture = nullptr;

    // A view in an off-screen window of its own.
    PeerView(WebKitWebContext* context, GMainLoop* mainLoop) : loop(mainLoop)
    {
        window = gtk_offscreen_window_new();
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
        gtk_widget_set_size_request(GTK_WIDGET(view), kWidth, kHeight);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        g_signal_connect(view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data)
                                    {
                                        auto* p = static_cast<PeerView*>(data);
                                        if (event == WEBKIT_LOAD_STARTED)
                                            p->started = Clock::now();
                                        if (event == WEBKIT_LOAD_FINISHED)
                                        {
                                            p->finished = true;
                                            g_main_loop_quit(p->loop);
                                        }
                                    }),
                         this);
    }
    ~PeerView() { gtk_widget_destroy(window); }
    PeerView(const PeerView&) = delete;
    PeerView& operator=(const PeerView&) = delete;

    // Loads url and takes the picture; false when there was none. startTime is how long the load
    // took to start.
    bool load(const std::string& url, double& loadTime, double& pictureTime, double& startTime)
    {
        finished = false;
        const auto start = Clock::now();
        started = start;
        webkit_web_view_load_uri(view, url.c_str());
        while (!finished)
            g_main_loop_run(loop);
        loadTime = microsecondsSince(start);
        startTime = std::chrono::duration<double, std::micro>(started - start).count();
        const auto shot = Clock::now();
        webkit_web_view_get_snapshot(
            view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data)
            {
                auto* p = static_cast<PeerView*>(data);
                p->picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                g_main_loop_quit(p->loop);
            },
            this);
        g_main_loop_run(loop);
        pictureTime = microsecondsSince(shot);
        const bool ok = picture && cairo_image_surface_get_width(picture) == kWidth;
        if (picture)
            cairo_surface_destroy(picture);
        picture = nullptr;
        return ok;
    }
};

// Reads lines "load URL" (into its first view) and "new URL" (into a new view, dropped after) and
// answers each with "ok LOAD PICTURE START" in microseconds, or "fail".
int runPeer()
{
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr))
    {
        std::printf("fail\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    {
        PeerView first(context, loop);
        std::printf("ready\n");
        std::fflush(stdout);
        char line[4096];
        while (std::fgets(line, sizeof line, stdin))
        {
            std::string command(line);
            while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
                command.pop_back();
            const auto space = command.find(' ');
            if (space == std::string::npos)
                break;
            const std::string url = command.substr(space + 1);
            double load = 0, picture = 0, start = 0;
            bool ok = false;
            if (command.compare(0, space, "new") == 0)
            {
                PeerView other(context, loop);
                ok = other.load(url, load, picture, start);
            }
            else
                ok = first.load(url, load, picture, start);
            std::printf("%s %.1f %.1f %.1f\n", ok ? "ok" : "fail", load, picture, start);
            std::fflush(stdout);
        }
    }
    g_object_unref(context);
    g_main_loop_unref(loop);
    return 0;
}

class PeerProcess
{
public:
    bool start(const char* self)
    {
        int in[2], out[2];
        // Not inherited by the processes this one starts later (the engine's): the peer sees its
        // input end when this program closes it.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0)
        {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(self, self, "--peer", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_to = ::fdopen(in[1], "w");
        m_from = ::fdopen(out[0], "r");
        char line[64];
        return std::fgets(line, sizeof line, m_from) && std::strncmp(line, "ready", 5) == 0;
    }
    // The peer's load, picture and start times of url, in microseconds, into its present view or
    // a new one; false when it failed.
    bool load(const std::string& url, double& load, double& picture, double& start, bool newView = false)
    {
        std::fprintf(m_to, "%s %s\n", newView ? "new" : "load", url.c_str());
        std::fflush(m_to);
        char line[128], status[16];
        return std::fgets(line, sizeof line, m_from) &&
               std::sscanf(line, "%15s %lf %lf %lf", status, &load, &picture, &start) == 4 &&
               std::strcmp(status, "ok") == 0;
    }
    ~PeerProcess()
    {
        if (m_to)
            std::fclose(m_to);
        if (m_from)
            std::fclose(m_from);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

// ---- ours ----

struct Finish : platform::WebViewDelegate
{
    int finished = 0;
    int failed = 0;
    Clock::time_point started; // when the last load started
    void webViewDidStartLoad(platform::WebView&) override { started = Clock::now(); }
    void webViewDidFinishLoad(platform::WebView&) override { ++finished; }
    void didFailLoadWithError(platform::WebView&, const platform::Error&) override { ++failed; }
};

bool runUntil(const std::function<bool()>& done)
{
    const auto start = Clock::now();
    while (!done())
    {
        if (microsecondsSince(start) > kPageWait * 1e6)
            return false;
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, true);
    }
    return true;
}

// Our load of url into view (to the delegate's finish), its start (to the delegate's start, after
// the delegate's navigation decision) and then the view's picture, in microseconds.
bool loadOurs(platform::WebView& view, Finish& finish, const std::string& url, double& load, double& picture,
              double& started)
{
    const int before = finish.finished + finish.failed;
    const auto start = Clock::now();
    finish.started = start;
    view.loadRequest(platform::URLRequest::requestWithURL(platform::URL::URLWithString(url)));
    if (!runUntil([&] { return finish.finished + finish.failed > before; }) || finish.failed)
        return false;
    load = microsecondsSince(start);
    started = std::chrono::duration<double, std::micro>(finish.started - start).count();
    const auto shot = Clock::now();
    const platform::RGBAFrame frame = view.picture();
    picture = microsecondsSince(shot);
    return frame.width == kWidth;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peer") == 0)
        return runPeer();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    platform::RunLoop::setMainThread();
    std::string why;
    // Starts the engine's thread, and its private X server when there is no display: the peer
    // finds it through DISPLAY.
    if (!platform::WebKitEngine::available(&why))
    {
        std::fprintf(stderr, "bench_platform_web: the page engine cannot run here: %s\n", why.c_str());
        return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("bench-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string url = writePage(dir);

    PeerProcess peer;
    if (!peer.start("/proc/self/exe"))
    {
        std::fprintf(stderr, "bench_platform_web: the bare engine view did not start\n");
        return 1;
    }
    Finish finish;
    auto view = platform::WebView::webViewWithFrame({{0, 0}, {float(kWidth), float(kHeight)}});
    view->setDelegate(&finish);

    // The first load of each starts its web process and fills its caches; it is not counted.
    double load = 0, picture = 0, start = 0;
    if (!loadOurs(*view, finish, url, load, picture, start) || !peer.load(url, load, picture, start))
    {
        std::fprintf(stderr, "bench_platform_web: the first load failed\n");
        return 1;
    }
    std::vector<double> oursLoad, oursPicture, oursStart, peerLoad, peerPicture, peerStart,
        peerLoadAndPicture, oursNewView, peerNewView;
    for (int round = 0; round < rounds; ++round)
    {
        if (!loadOurs(*view, finish, url, load, picture, start))
        {
            std::fprintf(stderr, "bench_platform_web: our load %d failed\n", round);
            return 1;
        }
        oursLoad.push_back(load);
        oursPicture.push_back(picture);
        oursStart.push_back(start);
        if (!peer.load(url, load, picture, start))
        {
            std::fprintf(stderr, "bench_platform_web: the peer's load %d failed\n", round);
            return 1;
        }
        peerLoad.push_back(load);
        peerPicture.push_back(picture);
        peerStart.push_back(start);
        peerLoadAndPicture.push_back(load + picture);
    }
    // Then a page in a new view each round, while the first one is still there.
    for (int round = 0; round < rounds; ++round)
    {
        Finish other;
        auto fresh = platform::WebView::webViewWithFrame({{0, 0}, {float(kWidth), float(kHeight)}});
        fresh->setDelegate(&other);
        const bool loaded = loadOurs(*fresh, other, url, load, picture, start);
        fresh->setDelegate(nullptr);
        if (!loaded)
        {
            std::fprintf(stderr, "bench_platform_web: our new view's load %d failed\n", round);
            return 1;
        }
        oursNewView.push_back(load);
        if (!peer.load(url, load, picture, start, true))
        {
            std::fprintf(stderr, "bench_platform_web: the peer's new view's load %d failed\n", round);
            return 1;
        }
        peerNewView.push_back(load);
    }
    view->setDelegate(nullptr);
    view = {};
    std::filesystem::remove_all(dir);

    const std::string title = "medians of " + std::to_string(rounds) + " rounds (wall)";
    std::printf("%-46s %12s %12s %9s %6s\n", title.c_str(), "ours", "peer", "ours/peer", "goal");
    const struct
    {
        const char* what;
        double ours, peer, goal;
    } rows[] = {
        // The goals are for what the player waits for (0: none set).
        {"second page load", median(oursLoad), median(peerLoad), 1.5},
        {"its picture", median(oursPicture), median(peerPicture), 2.0},
        // Our load ends with the picture the view gives its layer; the bare view's with none.
        {"second page load vs the bare load + picture", median(oursLoad), median(peerLoadAndPicture), 0},
        // Of the second load: from the load call to its start, past the navigation decision (ours:
        // the delegate's, asked on this thread, to the delegate's start, told through this thread's
        // run loop; the bare view's: the engine's own decision, to its load-started signal).
        {"its start (past the navigation decision)", median(oursStart), median(peerStart), 0},
        {"a page in a new view", median(oursNewView), median(peerNewView), 0},
    };
    for (const auto& row : rows)
    {
        const std::string goal = row.goal > 0 ? std::to_string(row.goal).substr(0, 3) + "x" : "-";
        std::printf("%-46s %10.0fus %10.0fus %8.2fx %6s\n", row.what, row.ours, row.peer,
                    row.peer > 0 ? row.ours / row.peer : 0.0, goal.c_str());
    }
    return 0;
}
