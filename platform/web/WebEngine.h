#pragma once
// What a web view needs from a page engine: loads, scripts, navigation decisions, load events,
// cookies and a picture. The web view talks to an engine only through this interface, so tests that
// need no page use FakeWebEngine and everything else uses WebKitEngine.
//
// Threads: an engine is made, used and released on one thread (the main thread), and its client's
// calls come on that thread's run loop, in the default mode. A navigation that a script starts
// therefore reaches the client after the script call has returned, never inside it.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/gl/Frame.h"
#include "platform/net/HTTPCookie.h"

#include <functional>
#include <string>
#include <vector>

namespace platform
{

// The platform's navigation types, by number.
enum class WebViewNavigationType : int
{
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The page engine's error domain and its codes, as the platform names them.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorCannotShowMIMEType = 100;
inline constexpr long kWebKitErrorCannotShowURL = 101;
inline constexpr long kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;
// URL error codes the page loads report besides those of the URL connection.
inline constexpr long kURLErrorNotConnectedToInternet = -1009;
inline constexpr long kURLErrorFileDoesNotExist = -1100;

// The frame whose document asked for a navigation: the main frame's own, or one embedded in it
// (an iframe), with its document's origin ("scheme://host[:port]", "null" for an opaque one such as
// a sandboxed frame's; "" when the engine cannot tell).
struct WebNavigationSource
{
    bool mainFrame = true;
    std::string origin;
};

class WebEngineClient
{
public:
    virtual ~WebEngineClient() = default;
    // A navigation to url is about to happen, asked for by source. The client answers through
    // decide (true: go on), at once or later; an answer never given leaves the navigation waiting.
    virtual void engineDecideNavigation(const std::string& url, const std::string& method,
                                        WebViewNavigationType type, const WebNavigationSource& source,
                                        std::function<void(bool)> decide) = 0;
    virtual void engineDidStartLoad() = 0;
    // The main frame now shows the document of url (the load went past its provisional stage; a
    // load that fails before this leaves the earlier document in place).
    virtual void engineDidCommitLoad(const std::string& url) {}
    virtual void engineDidFinishLoad() = 0;
    virtual void engineDidFailLoad(const Error& error) = 0;
};

class WebEngine : public Object
{
public:
    // The client is not retained; set it to nullptr before it goes.
    virtual void setClient(WebEngineClient* client) = 0;
    virtual void setSize(int width, int height) = 0;

    virtual void loadURL(const std::string& url) = 0;
    virtual void loadHTML(const std::string& html, const std::string& baseURL) = 0;
    // Shows content as the page of contentURL (relative links resolve against baseURL). The
    // navigation it makes is not put to the client: the caller decided already.
    virtual void loadAlternateHTML(const std::string& content, const std::string& contentURL,
                                   const std::string& baseURL) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;

    // Runs script in the page and waits for it: "" for undefined, null, an exception or no page;
    // otherwise the value converted as JavaScript's String() does.
    virtual std::string evaluateScript(const std::string& script) = 0;

    // Adds (or replaces) cookies in the engine's store and waits until it holds them.
    virtual void setCookies(const std::vector<Ref<HTTPCookie>>& cookies) = 0;
    // Every cookie the engine's store holds now.
    virtual std::vector<Ref<HTTPCookie>> cookies() = 0;

    // The page's picture at the engine's size (empty when there is none).
    virtual RGBAFrame snapshot() = 0;

    // What the web view takes when a load has finished: every cookie of the store and the page's
    // picture, as cookies() and snapshot() answer them. An engine that can asks for both at once.
    struct FinishedPage
    {
        std::vector<Ref<HTTPCookie>> cookies;
        RGBAFrame picture;
    };
    virtual FinishedPage cookiesAndSnapshot() { return {cookies(), snapshot()}; }
};

} // namespace platform
