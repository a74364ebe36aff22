#include "platform/web/webkit/WebKitModule.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"
#include "platform/web/PagePicture.h"
#include "platform/web/PrivateXServer.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform
{

namespace
{

constexpr auto kAnswerWait = std::chrono::seconds(10);

// Links of the app (any scheme the web does not load itself: "vadozidor:", "snclient:", "mailto:"…)
// are followed only from the main frame's own document. The engine's navigation decision does not
// say which frame asked, so sub-frames are kept from asking at all: every document gets, before its
// parser makes any element, a content security policy whose frame-src (and object-src, for the
// frames that object and embed elements make) admits the web's own schemes only. A frame's navigation
// (its own script, a link, a form, a refresh, a "src", another frame's script) is checked against the
// policy of the document that holds the frame, inside the web process and before the navigation
// reaches the decision, so a navigation to such a link from any frame never reaches the client. The
// main frame's own navigations are not subject to either.
//
// The policy is set by a script in a world of its own (the page's scripts cannot reach its objects,
// and they run only after it): it puts the policy's meta element into the document's head, a head of
// its own while the parser has made none yet, and takes it out again at once: a policy once
// applied stays for the document's life, whatever the page does to its elements later. Each refusal
// comes back, from that world only, as the origin of the document that holds the frame, for the log
// (an opaque one, "null", with its scheme: "null (file:)").
//
// The schemes the policy admits for frames, and for the frames that object and embed elements make
// ("*" stands for http, https, ws, wss and the document's own).
constexpr const char* kFramePolicy = "frame-src * data: blob: file: about: filesystem:; "
                                     "object-src * data: blob: file: about: filesystem:";
constexpr const char* kGuardWorld = "frame-guard";
constexpr const char* kGuardHandler = "frameGuard";
// Refusals logged per main document (a frame may ask in a loop).
constexpr int kRefusalsLogged = 8;

std::string guardScript()
{
    return std::string(R"JS((function () {
    'use strict';
    var policy = ')JS") +
           kFramePolicy + R"JS(';
    var xhtml = 'http://www.w3.org/1999/xhtml';
    try {
        var meta = document.createElementNS(xhtml, 'meta');
        meta.setAttribute('http-equiv', 'Content-Security-Policy');
        meta.setAttribute('content', policy);
        var root = document.documentElement;
        var htmlRoot = !!root && root.namespaceURI === xhtml && root.localName === 'html';
        var next = null;
        if (root && !htmlRoot) {
            next = root.nextSibling;
            document.removeChild(root);
        }
        var html = htmlRoot ? root : document.appendChild(document.createElementNS(xhtml, 'html'));
        var head = document.head;
        var madeHead = !head;
        if (madeHead)
            head = html.insertBefore(document.createElementNS(xhtml, 'head'), html.firstChild);
        head.insertBefore(meta, head.firstChild);
        head.removeChild(meta);
        if (madeHead)
            html.removeChild(head);
        if (!htmlRoot) {
            document.removeChild(html);
            if (root)
                document.insertBefore(root, next);
        }
    } catch (e) {
    }
    var handlers = window.webkit && window.webkit.messageHandlers;
    var report = handlers && handlers[')JS" +
           kGuardHandler + R"JS('];
    if (!report)
        return;
    // The address's origin, else the document's own (an empty frame's is its maker's).
    var origin = String(location.origin);
    if (origin === 'null' && typeof window.origin === 'string')
        origin = window.origin;
    // Which documents make up the page: the main one, and every frame, said to be of the page's
    // origin when it may reach the main document (a frame of another origin, or a sandboxed one,
    // may not).
    if (window === window.top) {
        report.postMessage('page ' + origin);
    } else {
        var same = false;
        try {
            same = !!window.top.document;
        } catch (e) {
        }
        report.postMessage(same ? 'frame same' : 'frame other');
    }
    document.addEventListener('securitypolicyviolation', function (e) {
        if (!e.isTrusted || e.originalPolicy !== policy)
            return;
        report.postMessage('refused ' + (origin === 'null' ? 'null (' + location.protocol + ')' : origin));
    }, true);
})();
)JS";
}

// The thread that owns GTK and WebKit: it runs GLib's default main context for the rest of the
// process. Work reaches it as idle sources on that context.
class WebThread
{
public:
    static WebThread& shared()
    {
        // Never freed: the thread runs until the process ends.
        static WebThread* thread = new WebThread();
        return *thread;
    }

    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] const std::string& why() const { return m_why; }
    [[nodiscard]] WebKitWebContext* context() const { return m_context; }

    // A web view that is never shown and lives as long as the thread. Every engine's view is made
    // related to it, so that all pages share one web process (started with the first page) instead
    // of each view starting one of its own. Web thread only.
    WebKitWebView* processAnchor()
    {
        if (!m_anchor)
            m_anchor = WEBKIT_WEB_VIEW(
                g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, nullptr)));
        return m_anchor;
    }

    void post(std::function<void()> fn)
    {
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean
            {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(fn)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }

    // Runs fn on the web thread, which answers through the promise; the value, or fallback when no
    // answer came in time.
    template <class T> T ask(std::function<void(std::shared_ptr<std::promise<T>>)> fn, T fallback)
    {
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        post([fn = std::move(fn), promise] { fn(promise); });
        if (future.wait_for(kAnswerWait) != std::future_status::ready)
        {
            log("WebKitEngine: the web thread did not answer in time");
            return fallback;
        }
        return future.get();
    }

private:
    WebThread()
    {
        // Shared with the thread: the constructor may return as soon as it sees the flag, while the
        // thread is still notifying, so nothing of the hand-over may live on this stack.
        struct StartUp
        {
            std::mutex mutex;
            std::condition_variable ready;
            bool started = false;
        };
        auto startUp = std::make_shared<StartUp>();
        std::thread(
            [this, startUp]
            {
                setUp();
                {
                    std::lock_guard lock(startUp->mutex);
                    startUp->started = true;
                }
                startUp->ready.notify_one();
                if (m_ok)
                    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
            })
            .detach();
        std::unique_lock lock(startUp->mutex);
        startUp->ready.wait(lock, [&] { return startUp->started; });
    }

    void setUp()
    {
        std::string display;
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            display = d;
        else
        {
            // Started from this thread, which lives as long as the process: the server's
            // parent-death signal comes when the process ends.
            display = web::startPrivateXServer(&m_why);
            if (display.empty())
                return;
            // The engine's own processes open the display by DISPLAY, so it is set for the whole
            // process (while the thread that made this engine waits for it), together with the mark
            // that tells the window host it is no display to show windows on.
            ::setenv("BD_PRIVATE_WEB_DISPLAY", display.c_str(), 1);
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        gdk_set_allowed_backends("x11");
        std::string arg0 = "web", arg1 = "--display", arg2 = display;
        char* args[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
        int argc = 3;
        char** argv = args;
        if (!gtk_init_check(&argc, &argv))
        {
            m_why = "GTK could not open the display " + display;
            return;
        }
        m_context = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        m_ok = true;
    }

    bool m_ok = false;
    std::string m_why;
    WebKitWebContext* m_context = nullptr;
    WebKitWebView* m_anchor = nullptr;
};

Error mapError(const GError* error, const std::string& failingURL)
{
    long code = kURLErrorNotConnectedToInternet;
    std::string domain = kURLErrorDomain;
    if (error->domain == WEBKIT_NETWORK_ERROR)
    {
        switch (error->code)
        {
        case WEBKIT_NETWORK_ERROR_CANCELLED:
            code = kURLErrorCancelled;
            break;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
            code = kURLErrorUnsupportedURL;
            break;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
            code = kURLErrorFileDoesNotExist;
            break;
        default:
            break;
        }
    }
    else if (error->domain == WEBKIT_POLICY_ERROR)
    {
        domain = kWebKitErrorDomain;
        code = error->code;
    }
    else if (error->domain == G_RESOLVER_ERROR)
        code = kURLErrorCannotFindHost;
    else if (error->domain == G_IO_ERROR)
    {
        switch (error->code)
        {
        case G_IO_ERROR_NOT_FOUND:
            code = kURLErrorFileDoesNotExist;
            break;
        case G_IO_ERROR_CONNECTION_REFUSED:
            code = kURLErrorCannotConnectToHost;
            break;
        case G_IO_ERROR_TIMED_OUT:
            code = kURLErrorTimedOut;
            break;
        case G_IO_ERROR_HOST_NOT_FOUND:
            code = kURLErrorCannotFindHost;
            break;
        case G_IO_ERROR_CANCELLED:
            code = kURLErrorCancelled;
            break;
        default:
            break;
        }
    }
    else if (error->domain == G_TLS_ERROR)
        code = kURLErrorSecureConnectionFailed;
    if (domain == kURLErrorDomain)
    {
        auto url = URL::URLWithString(failingURL);
        // The engine's own error stays readable under the debug description.
        return net::urlError(code, url.get(),
                             std::string(g_quark_to_string(error->domain)) + " " +
                                 std::to_string(error->code) + ": " + (error->message ? error->message : ""));
    }
    Error e(domain, code,
            error->message ? std::string(error->message) : std::string("the load was interrupted"));
    e.userInfo.set(kURLErrorFailingURLStringErrorKey, failingURL);
    return e;
}

// One platform cookie from a cookie of the engine's jar.
Ref<HTTPCookie> fromSoup(SoupCookie* cookie)
{
    const char* domain = soup_cookie_get_domain(cookie);
    if (!domain || !*domain)
        return {};
    const bool domainCookie = domain[0] == '.';
    const std::string host = domainCookie ? domain + 1 : domain;
    std::string line = std::string(soup_cookie_get_name(cookie)) + "=" + soup_cookie_get_value(cookie) +
                       "; Path=" + (soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/");
    if (domainCookie)
        line += "; Domain=" + host;
    if (GDateTime* expires = soup_cookie_get_expires(cookie))
    {
        char* text = soup_date_time_to_string(expires, SOUP_DATE_COOKIE);
        line += std::string("; Expires=") + text;
        g_free(text);
    }
    if (soup_cookie_get_secure(cookie))
        line += "; Secure";
    if (soup_cookie_get_http_only(cookie))
        line += "; HttpOnly";
    auto url =
        URL::URLWithString(std::string(soup_cookie_get_secure(cookie) ? "https://" : "http://") + host + "/");
    if (!url)
        return {};
    return HTTPCookie::cookieFromSetCookie(line, *url);
}

SoupCookie* toSoup(const HTTPCookie& cookie)
{
    SoupCookie* soup = soup_cookie_new(cookie.name().c_str(), cookie.value().c_str(), cookie.domain().c_str(),
                                       cookie.path().c_str(), -1);
    if (cookie.expiresDate())
    {
        GDateTime* when = g_date_time_new_from_unix_utc(gint64(*cookie.expiresDate()));
        soup_cookie_set_expires(soup, when);
        g_date_time_unref(when);
    }
    soup_cookie_set_secure(soup, cookie.isSecure());
    soup_cookie_set_http_only(soup, cookie.isHTTPOnly());
    return soup;
}

// On the web thread: every cookie of the engine's store, and the view's picture (empty when there is
// none), each given to done when it has come.
void askCookies(std::function<void(std::vector<Ref<HTTPCookie>>)> done);
void askSnapshot(WebKitWebView* view, std::function<void(RGBAFrame)> done);

// The cookies and the picture of a page, asked for together on the web thread; the answer goes to
// whoever waits for it once both have come.
struct PageTaking
{
    WebEngine::FinishedPage page;
    int left = 2;
    std::shared_ptr<std::promise<WebEngine::FinishedPage>> answer;

    static std::shared_ptr<PageTaking> start(WebKitWebView* view)
    {
        auto taking = std::make_shared<PageTaking>();
        // The picture comes last (the web process paints it), so it is asked for first.
        askSnapshot(view,
                    [taking](RGBAFrame frame)
                    {
                        taking->page.picture = std::move(frame);
                        taking->arrived();
                    });
        askCookies(
            [taking](std::vector<Ref<HTTPCookie>> cookies)
            {
                taking->page.cookies = std::move(cookies);
                taking->arrived();
            });
        return taking;
    }
    // Answers through answer, at once when both have come, else when the second comes.
    void answerTo(std::shared_ptr<std::promise<WebEngine::FinishedPage>> to)
    {
        answer = std::move(to);
        if (left == 0)
            answer->set_value(std::move(page));
    }
    void arrived()
    {
        if (--left == 0 && answer)
            answer->set_value(std::move(page));
    }
};

} // namespace

// The engine itself (see platform/web/WebKitEngine.h, which hands its calls to this one).
class WebKitPageEngine : public WebEngine
{
public:
    static Ref<WebKitPageEngine> create();
    static bool available(std::string* why);

    ~WebKitPageEngine() override;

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

    struct State;
    WebKitPageEngine() = default;

private:
    std::shared_ptr<State> m_state;
};

struct WebKitPageEngine::State : std::enable_shared_from_this<State>
{
    // --- the engine's own thread ---
    RunLoopHandle loop;
    WebEngineClient* client = nullptr;

    // --- the web thread ---
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string skipPolicyFor;
    // The origin the main frame's document gave when it started, and whether a frame of another
    // origin has started in it since (see onDecidePolicy).
    std::string pageOrigin;
    bool foreignFrame = false;
    std::string retriedTLSFor; // the page last loaded again after its certificate was allowed
    bool quietStart = false;   // the next start is that new load's: not told to the client
    bool failed = false;
    unsigned httpStatus = 0;
    std::string statusText;
    std::string mainURL;
    int refusalsLogged = 0; // sub-frame refusals logged for the present main document
    // The cookies and picture taken as the main document finished loading, for the client's
    // cookiesAndSnapshot() that follows the finish it is told (until another load starts).
    std::shared_ptr<PageTaking> finishedPage;

    // Posts to the engine's thread; the call is made only while a client is set.
    void toClient(std::function<void(WebEngineClient&)> fn)
    {
        auto self = shared_from_this();
        loop.perform(
            [self, fn = std::move(fn)]
            {
                if (self->client)
                    fn(*self->client);
            },
            kDefaultRunLoopMode);
    }

    void build(int width, int height)
    {
        window = gtk_offscreen_window_new();
        // The shared web process, with a content manager of the view's own (a related view would
        // otherwise share the anchor's, and with it every view's frame guard).
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                            WebThread::shared().processAnchor(), "user-content-manager",
                                            content, nullptr));
        g_object_unref(content);
        gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        g_signal_connect(view, "decide-policy", G_CALLBACK(&State::onDecidePolicy), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(&State::onLoadChanged), this);
        g_signal_connect(view, "load-failed", G_CALLBACK(&State::onLoadFailed), this);
        g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&State::onTLSErrors), this);
        guardFrames();
    }

    void guardFrames()
    {
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
        if (!webkit_user_content_manager_register_script_message_handler_in_world(content, kGuardHandler,
                                                                                  kGuardWorld))
            log("WebKitEngine: the frame guard's refusals cannot be reported");
        g_signal_connect(content, (std::string("script-message-received::") + kGuardHandler).c_str(),
                         G_CALLBACK(&State::onGuardMessage), this);
        const std::string source = guardScript();
        WebKitUserScript* script = webkit_user_script_new_for_world(
            source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kGuardWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    // What the frame guard of a document says: "page <origin>" when the main frame's document starts,
    // "frame same" or "frame other" when a frame's does (of the page's origin or not), "refused
    // <origin>" when a frame's link of the app was refused inside a document of that origin.
    static void onGuardMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        std::string text;
        if (value && jsc_value_is_string(value))
        {
            char* chars = jsc_value_to_string(value);
            text = chars ? std::string(chars).substr(0, 300) : text;
            g_free(chars);
        }
        const auto space = text.find(' ');
        const std::string kind = text.substr(0, space);
        const std::string origin = space == std::string::npos ? std::string() : text.substr(space + 1);
        if (kind == "page")
        {
            self->pageOrigin = origin;
            self->foreignFrame = false;
        }
        else if (kind == "frame")
        {
            // A frame of another origin may be allowed to navigate the top one (a sandboxed frame
            // with "allow-top-navigation"): from now on the page's navigations have an unknown asker.
            if (origin != "same")
                self->foreignFrame = true;
        }
        else if (kind == "refused")
        {
            self->logRefusal(origin.empty() ? "an unknown origin" : origin);
        }
    }

    void logRefusal(const std::string& origin)
    {
        if (refusalsLogged >= kRefusalsLogged)
            return;
        ++refusalsLogged;
        logf("WebKitEngine: refused a navigation of a frame inside %s to a link of the app: only the main "
             "frame's document may follow those",
             origin.c_str());
    }

    void destroy()
    {
        if (view)
        {
            g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view), this);
            g_signal_handlers_disconnect_by_data(view, this);
        }
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        view = nullptr;
    }

    // Answers a navigation decision once: with the client's answer, or with "ignore" when the
    // answer can no longer come (the engine's thread or its client went).
    struct Decision
    {
        WebKitPolicyDecision* decision;
        bool answered = false;
        void answer(bool go)
        {
            if (answered)
                return;
            answered = true;
            WebKitPolicyDecision* d = decision;
            WebThread::shared().post(
                [d, go]
                {
                    if (go)
                        webkit_policy_decision_use(d);
                    else
                        webkit_policy_decision_ignore(d);
                    g_object_unref(d);
                });
        }
        ~Decision() { answer(false); }
    };

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (webkit_response_policy_decision_is_main_frame_main_resource(response))
            {
                WebKitURIResponse* r = webkit_response_policy_decision_get_response(response);
                self->httpStatus = webkit_uri_response_get_status_code(r);
                const char* uri = webkit_uri_response_get_uri(r);
                self->mainURL = uri ? uri : "";
            }
            return FALSE; // the engine's own handling (shown, or refused when it cannot show it)
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        {
            // There is no second window to open a page in.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const std::string uri =
            webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
        const char* method = webkit_uri_request_get_http_method(request);
        const auto navigation =
            WebViewNavigationType(int(webkit_navigation_action_get_navigation_type(action)));
        if (!self->skipPolicyFor.empty() && uri == self->skipPolicyFor)
        {
            self->skipPolicyFor.clear();
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        auto pending = std::make_shared<Decision>();
        pending->decision = WEBKIT_POLICY_DECISION(g_object_ref(decision));
        const std::string verb = method ? method : "GET";
        // The decision names no frame. A link of the app comes only from the main frame (the frame
        // guard keeps sub-frames from asking), but which document asked for it is not said: the
        // main frame's own, or a frame allowed to navigate the top one. A frame of the page's own
        // origin speaks for the page; one of another origin can do so without a click of the user's
        // only when sandboxed with "allow-top-navigation". So the page's origin is named only while
        // no frame of another origin has been in the page; after one, the asker is unknown.
        // Navigations to the web's own schemes may come from any frame and are put as the main
        // frame's.
        const WebNavigationSource source{true, self->foreignFrame ? std::string() : self->pageOrigin};
        self->toClient(
            [pending, uri, verb, navigation, source](WebEngineClient& client)
            {
                client.engineDecideNavigation(uri, verb, navigation, source,
                                              [pending](bool go) { pending->answer(go); });
            });
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        if (event == WEBKIT_LOAD_STARTED)
        {
            self->finishedPage.reset();
            self->failed = false;
            self->httpStatus = 0;
            if (std::exchange(self->quietStart, false))
                return;
            self->toClient([](WebEngineClient& c) { c.engineDidStartLoad(); });
        }
        else if (event == WEBKIT_LOAD_COMMITTED)
        {
            self->refusalsLogged = 0;
            // The new document names itself when it starts.
            self->pageOrigin.clear();
            self->foreignFrame = false;
            const char* uri = webkit_web_view_get_uri(self->view);
            self->toClient([url = std::string(uri ? uri : "")](WebEngineClient& c)
                           { c.engineDidCommitLoad(url); });
        }
        else if (event == WEBKIT_LOAD_FINISHED && !self->failed)
        {
            self->retriedTLSFor.clear();
            if (self->httpStatus >= 400)
            {
                const unsigned status = self->httpStatus;
                auto url = URL::URLWithString(self->mainURL);
                Error error = net::urlError(kURLErrorBadServerResponse, url.get());
                error.userInfo.set(kLocalizedDescriptionKey,
                                   "The server answered with HTTP status " + std::to_string(status) + ".");
                error.userInfo.set("HTTPStatusCode", Value(static_cast<double>(status)));
                self->toClient([error](WebEngineClient& c) { c.engineDidFailLoad(error); });
            }
            else
            {
                // The web view takes the cookies and the picture when it hears of the finish: they
                // are asked for now, while the news goes to its thread.
                self->finishedPage = PageTaking::start(self->view);
                self->toClient([](WebEngineClient& c) { c.engineDidFinishLoad(); });
            }
        }
    }

    // The engine trusts the system's CAs only. A certificate that a CA of the platform's extra CA
    // file (net::extraCAFile) issued for the page's host is verified here, chain, dates and host
    // name, and then allowed for that host, and the page is loaded again; any other stays refused
    // (load-failed follows with the TLS error).
    static gboolean onTLSErrors(WebKitWebView* view, gchar* failingURI, GTlsCertificate* certificate,
                                GTlsCertificateFlags, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        const std::string uri = failingURI ? failingURI : "";
        auto url = URL::URLWithString(uri);
        if (!url || url->host().empty() || !certificate ||
            !trustedByExtraCA(certificate, url->host(), url->effectivePort()))
            return FALSE;
        if (self->retriedTLSFor == uri)
            return FALSE; // allowed once already and refused again: do not loop
        self->retriedTLSFor = uri;
        webkit_web_context_allow_tls_certificate_for_host(WebThread::shared().context(), certificate,
                                                          url->host().c_str());
        // The navigation was decided already: the new load of the same page is not asked again,
        // and the client sees one load (the refused attempt's end and the new start are not told).
        // The new load starts once the refused attempt has ended (a load started inside this
        // signal cancels that attempt, and its cancellation would reach the client); the
        // attempt's end is not told either.
        self->skipPolicyFor = uri;
        self->failed = true;
        self->quietStart = true;
        auto state = self->shared_from_this();
        WebThread::shared().post(
            [state, view, uri]
            {
                // Only into the same view, and unless another load began meanwhile.
                if (state->view == view && state->quietStart)
                    webkit_web_view_load_uri(view, uri.c_str());
            });
        return TRUE;
    }

    static bool trustedByExtraCA(GTlsCertificate* certificate, const std::string& host, int port)
    {
        const std::string file = net::extraCAFile();
        if (file.empty())
            return false;
        GError* error = nullptr;
        GTlsDatabase* database = g_tls_file_database_new(file.c_str(), &error);
        if (!database)
        {
            logf("WebKitEngine: cannot read the extra CA file %s: %s", file.c_str(),
                 error && error->message ? error->message : "unknown error");
            if (error)
                g_error_free(error);
            return false;
        }
        GSocketConnectable* identity =
            g_network_address_new(host.c_str(), static_cast<guint16>(port > 0 ? port : 443));
        const GTlsCertificateFlags flags =
            g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                        identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
        const bool verified = flags == 0 && !error;
        if (error)
            g_error_free(error);
        g_object_unref(identity);
        g_object_unref(database);
        return verified;
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        self->failed = true;
        // The refused attempt that a new load replaces ends unseen.
        if (self->quietStart)
            return TRUE;
        Error mapped = mapError(error, uri ? uri : "");
        self->toClient([mapped](WebEngineClient& c) { c.engineDidFailLoad(mapped); });
        return TRUE; // no engine error page: the delegate decides what to show
    }
};

bool WebKitPageEngine::available(std::string* why)
{
    WebThread& thread = WebThread::shared();
    if (why)
        *why = thread.why();
    return thread.ok();
}

Ref<WebKitPageEngine> WebKitPageEngine::create()
{
    auto engine = make<WebKitPageEngine>();
    engine->m_state = std::make_shared<State>();
    engine->m_state->loop = RunLoop::current().handle();
    if (WebThread::shared().ok())
    {
        auto state = engine->m_state;
        WebThread::shared().post([state] { state->build(320, 480); });
    }
    return engine;
}

WebKitPageEngine::~WebKitPageEngine()
{
    if (!m_state)
        return;
    m_state->client = nullptr;
    if (WebThread::shared().ok())
    {
        auto state = m_state;
        WebThread::shared().post([state] { state->destroy(); });
    }
}

void WebKitPageEngine::setClient(WebEngineClient* client)
{
    m_state->client = client;
}

void WebKitPageEngine::setSize(int width, int height)
{
    if (!WebThread::shared().ok())
        return;
    auto state = m_state;
    WebThread::shared().post(
        [state, width, height]
        {
            if (!state->view)
                return;
            gtk_widget_set_size_request(GTK_WIDGET(state->view), width, height);
            gtk_window_resize(GTK_WINDOW(state->window), width, height);
        });
}

namespace
{
void failUnavailable(const std::shared_ptr<WebKitPageEngine::State>& state, const std::string& url);
}

void WebKitPageEngine::loadURL(const std::string& url)
{
    if (!WebThread::shared().ok())
        return failUnavailable(m_state, url);
    auto state = m_state;
    WebThread::shared().post(
        [state, url]
        {
            if (state->view)
                webkit_web_view_load_uri(state->view, url.c_str());
        });
}

void WebKitPageEngine::loadHTML(const std::string& html, const std::string& baseURL)
{
    if (!WebThread::shared().ok())
        return failUnavailable(m_state, baseURL);
    auto state = m_state;
    WebThread::shared().post(
        [state, html, baseURL]
        {
            if (state->view)
                webkit_web_view_load_html(state->view, html.c_str(), baseURL.c_str());
        });
}

void WebKitPageEngine::loadAlternateHTML(const std::string& content, const std::string& contentURL,
                                         const std::string& baseURL)
{
    if (!WebThread::shared().ok())
        return failUnavailable(m_state, contentURL);
    auto state = m_state;
    WebThread::shared().post(
        [state, content, contentURL, baseURL]
        {
            if (!state->view)
                return;
            state->skipPolicyFor = contentURL;
            webkit_web_view_load_alternate_html(state->view, content.c_str(), contentURL.c_str(),
                                                baseURL.c_str());
        });
}

void WebKitPageEngine::reload()
{
    if (!WebThread::shared().ok())
        return;
    auto state = m_state;
    WebThread::shared().post(
        [state]
        {
            if (state->view)
                webkit_web_view_reload(state->view);
        });
}

void WebKitPageEngine::stopLoading()
{
    if (!WebThread::shared().ok())
        return;
    auto state = m_state;
    WebThread::shared().post(
        [state]
        {
            if (state->view)
                webkit_web_view_stop_loading(state->view);
        });
}

std::string WebKitPageEngine::evaluateScript(const std::string& script)
{
    if (!WebThread::shared().ok())
        return {};
    auto state = m_state;
    using Answer = std::shared_ptr<std::promise<std::string>>;
    return WebThread::shared().ask<std::string>(
        [state, script](Answer answer)
        {
            if (!state->view)
                return answer->set_value({});
            webkit_web_view_evaluate_javascript(
                state->view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data)
                {
                    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
                    GError* error = nullptr;
                    JSCValue* value =
                        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                    std::string text;
                    if (error)
                        g_error_free(error);
                    else if (value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value))
                    {
                        char* s = jsc_value_to_string(value);
                        text = s ? s : "";
                        g_free(s);
                    }
                    if (value)
                        g_object_unref(value);
                    (*answer)->set_value(text);
                },
                new Answer(answer));
        },
        std::string());
}

void WebKitPageEngine::setCookies(const std::vector<Ref<HTTPCookie>>& cookies)
{
    if (!WebThread::shared().ok() || cookies.empty())
        return;
    std::vector<SoupCookie*> soup;
    for (const auto& cookie : cookies)
        if (cookie)
            soup.push_back(toSoup(*cookie));
    using Answer = std::shared_ptr<std::promise<bool>>;
    WebThread::shared().ask<bool>(
        [soup](Answer answer)
        {
            WebKitCookieManager* manager =
                webkit_web_context_get_cookie_manager(WebThread::shared().context());
            struct Pending
            {
                Answer answer;
                std::size_t left;
            };
            auto* pending = new Pending{answer, soup.size()};
            for (SoupCookie* cookie : soup)
            {
                webkit_cookie_manager_add_cookie(
                    manager, cookie, nullptr,
                    [](GObject* source, GAsyncResult* result, gpointer data)
                    {
                        auto* p = static_cast<Pending*>(data);
                        webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result,
                                                                nullptr);
                        if (--p->left == 0)
                        {
                            p->answer->set_value(true);
                            delete p;
                        }
                    },
                    pending);
                soup_cookie_free(cookie);
            }
        },
        false);
}

namespace
{

using CookieList = std::vector<Ref<HTTPCookie>>;

// On the web thread: asks the engine's store for every cookie, and gives them to done.
void askCookies(std::function<void(CookieList)> done)
{
    using Done = std::function<void(CookieList)>;
    WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(WebThread::shared().context());
    webkit_cookie_manager_get_all_cookies(
        manager, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data)
        {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GList* list =
                webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            CookieList cookies;
            for (GList* item = list; item; item = item->next)
                if (auto cookie = fromSoup(static_cast<SoupCookie*>(item->data)))
                    cookies.push_back(cookie);
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            (*done)(std::move(cookies));
        },
        new Done(std::move(done)));
}

// On the web thread: asks the view for the page's picture, and gives it to done (empty when there
// is none).
void askSnapshot(WebKitWebView* view, std::function<void(RGBAFrame)> done)
{
    using Done = std::function<void(RGBAFrame)>;
    if (!view)
        return done({});
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data)
        {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            RGBAFrame frame;
            if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32)
            {
                cairo_surface_flush(surface);
                frame = web::pictureFromPremultipliedARGB(
                    cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
            }
            if (surface)
                cairo_surface_destroy(surface);
            (*done)(std::move(frame));
        },
        new Done(std::move(done)));
}

} // namespace

std::vector<Ref<HTTPCookie>> WebKitPageEngine::cookies()
{
    if (!WebThread::shared().ok())
        return {};
    using Answer = std::shared_ptr<std::promise<CookieList>>;
    return WebThread::shared().ask<CookieList>(
        [](Answer answer)
        { askCookies([answer](CookieList cookies) { answer->set_value(std::move(cookies)); }); },
        CookieList());
}

RGBAFrame WebKitPageEngine::snapshot()
{
    if (!WebThread::shared().ok())
        return {};
    auto state = m_state;
    using Answer = std::shared_ptr<std::promise<RGBAFrame>>;
    return WebThread::shared().ask<RGBAFrame>(
        [state](Answer answer)
        { askSnapshot(state->view, [answer](RGBAFrame frame) { answer->set_value(std::move(frame)); }); },
        RGBAFrame());
}

WebEngine::FinishedPage WebKitPageEngine::cookiesAndSnapshot()
{
    if (!WebThread::shared().ok())
        return {};
    auto state = m_state;
    using Answer = std::shared_ptr<std::promise<FinishedPage>>;
    return WebThread::shared().ask<FinishedPage>(
        [state](Answer answer)
        {
            // What was taken at the last finish, once; otherwise both are asked for now.
            auto taking = std::exchange(state->finishedPage, nullptr);
            if (!taking)
                taking = PageTaking::start(state->view);
            taking->answerTo(answer);
        },
        FinishedPage());
}

namespace
{
void failUnavailable(const std::shared_ptr<WebKitPageEngine::State>& state, const std::string& url)
{
    Error error(kWebKitErrorDomain, kWebKitErrorCannotShowURL,
                "the page engine could not start: " + WebThread::shared().why());
    error.userInfo.set(kURLErrorFailingURLStringErrorKey, url);
    state->toClient([error](WebEngineClient& c) { c.engineDidFailLoad(error); });
}
} // namespace

} // namespace platform

extern "C" bool bdWebKitModuleAvailable(std::string* why)
{
    return platform::WebKitPageEngine::available(why);
}

extern "C" void bdWebKitModuleCreate(platform::Ref<platform::WebEngine>* engine)
{
    *engine = platform::WebKitPageEngine::create();
}
