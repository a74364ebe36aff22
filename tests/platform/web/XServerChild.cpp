// Helper of the real-engine tests, run as its own process (the engine starts once per process).
//   (no argument)  starts the engine without a display, prints "XSERVER <pid>" for its private X
//                  server (0 when none started) and kills itself, so that a test can see the
//                  server end with it;
//   unavailable    starts the engine where no X server can be started (no DISPLAY, no Xvfb on
//                  PATH), loads a page and prints "FAILED <domain> <code>" for the failure the
//                  delegate gets (or "NO FAILURE").

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLRequest.h"
#include "platform/web/PrivateXServer.h"
#include "platform/web/WebKitEngine.h"
#include "platform/web/WebView.h"
#include "tests/support/RunLoopWait.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
struct Failure : platform::WebViewDelegate
{
    std::optional<platform::Error> error;
    void didFailLoadWithError(platform::WebView&, const platform::Error& e) override { error = e; }
};
} // namespace

int main(int argc, char** argv)
{
    ::unsetenv("DISPLAY");
    if (argc > 1 && std::strcmp(argv[1], "unavailable") == 0)
    {
        ::setenv("PATH", "/nonexistent-bin", 1);
        auto view = platform::WebView::webViewWithFrame({{0, 0}, {100, 100}});
        Failure failure;
        view->setDelegate(&failure);
        view->loadRequest(
            platform::URLRequest::requestWithURL(platform::URL::URLWithString("http://127.0.0.1/")));
        bdtest::runUntil([&] { return failure.error.has_value(); }, 20);
        if (failure.error)
            std::printf("FAILED %s %ld\n", failure.error->domain.c_str(), failure.error->code);
        else
            std::printf("NO FAILURE\n");
        view->setDelegate(nullptr);
        return 0;
    }
    std::string why;
    const bool ok = platform::WebKitEngine::available(&why);
    std::printf("XSERVER %d\n", ok ? platform::web::privateXServerProcess() : 0);
    std::fflush(stdout);
    ::raise(SIGKILL);
    return 1;
}
