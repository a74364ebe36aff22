// Starts the page engine without a display, prints "XSERVER <pid>" for its private X server (0 when
// none started) and kills itself, so that a test can see the server end with it.

#include "platform/web/PrivateXServer.h"
#include "platform/web/WebKitEngine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main()
{
    ::unsetenv("DISPLAY");
    std::string why;
    const bool ok = platform::WebKitEngine::available(&why);
    std::printf("XSERVER %d\n", ok ? platform::web::privateXServerProcess() : 0);
    std::fflush(stdout);
    ::raise(SIGKILL);
    return 1;
}
