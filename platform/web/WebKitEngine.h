#pragma once
// The page engine on WebKitGTK. The engine's code and its libraries are a module of their own,
// loaded on the first call to available() or create() (a process that never shows a page maps none
// of them; see platform/web/webkit/WebKitModule.h); this class hands its calls to the module's engine.
// GTK and WebKit live on one web thread of the process's own (the
// calling threads never run GLib), shared by every engine; each engine is a web view in an
// off-screen window there, all on one private (ephemeral) web context, so the pages share one
// cookie jar, which the web view keeps in step with the platform's cookie store, and one web process
// (started with the first page and kept for the process's life: a new view shows its first page
// without starting one of its own).
//
// When a load finishes, the engine asks at once for the cookies and the picture that the web view
// takes then (cookiesAndSnapshot), while the news of the finish goes to the client's thread.
//
// Display: when DISPLAY is set GTK uses it. Otherwise the web thread starts an X server of its own
// (Xvfb on a display number it reports). The engine's web and network processes find a display only
// through DISPLAY, so DISPLAY is set to it, and BD_PRIVATE_WEB_DISPLAY names it too: the window host
// takes that display for none, so the rest of the platform still sees a headless machine. That
// server is ended when the process ends, also when it crashes (it gets a kill signal when its parent
// goes).
//
// Frames: the links of the app (any scheme but the web's own: http, https, ws, wss, file, data,
// blob, about, filesystem) reach the client only from the main frame; a sub-frame's navigation to
// one, at any depth and sandboxed or not, is refused inside the engine before any decision and
// logged ("refused a navigation of a frame inside <origin> ..."), because every document gets a
// frame-src and object-src policy that admits only the web's schemes. The decision itself names no frame:
// every navigation the client is asked about is put as the main frame's, its origin unknown ("").
//
// Calls that answer (scripts, cookies, snapshots) wait for the web thread at most a few seconds.
// Errors of loads come in the platform's codes: cancelled -999, unknown host -1003, refused -1004,
// time-out -1001, unsupported scheme -1002, missing file -1100, other network failures -1009, and the
// engine's own "WebKitErrorDomain" codes (102: interrupted by a policy change). A main document
// answered with an HTTP status of 400 or more is reported as a failure (-1011) with the status in
// the description, after the page has loaded.

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebEngine.h"

#include <string>

namespace platform
{

class WebKitEngine : public WebEngine
{
public:
    // An engine for the calling thread (its run loop gets the client's calls). When the engine
    // cannot run (no module, no X server, GTK did not start) every load fails with
    // kWebKitErrorCannotShowURL.
    static Ref<WebKitEngine> create();
    // Loads the module and starts the web thread (once each) and tells whether the engine can run
    // here; why says what failed.
    static bool available(std::string* why = nullptr);

    ~WebKitEngine() override;

    void setClient(WebEngineClient* client) override;
    void setSize(int width, int height) override;
    void loadURL(const std::string& url) override;
    void loadHTML(const std::string& html, const std::string& baseURL) override;
    void loadAlternateHTML(const std::string& content, const std::string& contentURL,
                           const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override;
    std::string evaluateScript(const std::string& script) override;
    void setCookies(const std::vector<Ref<HTTPCookie>>& cookies) override;
    std::vector<Ref<HTTPCookie>> cookies() override;
    RGBAFrame snapshot() override;
    FinishedPage cookiesAndSnapshot() override;

    WebKitEngine() = default;

private:
    // Tells the client, through its run loop, that the load of url failed: the engine cannot run.
    void failUnavailable(const std::string& url);

    Ref<WebEngine> m_engine;             //!< the module's engine; empty when the module is not there
    RunLoopHandle m_loop;                //!< the run loop of the thread that made this engine
    WebEngineClient* m_client = nullptr; //!< not retained
};

} // namespace platform
