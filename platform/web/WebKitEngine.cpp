#include "platform/web/WebKitEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"
#include "platform/web/PrivateXServer.h"
#include "platform/web/webkit/WebKitModule.h"

#include <dlfcn.h>

namespace platform
{

namespace
{

// What the module takes from this program: whatever of the platform it calls must be linked in
// here, also when nothing else of the program calls it (the linker leaves out of a program what it
// does not use, and the module is linked only when it is loaded). Its member functions are those
// of the run loop, URLs and dictionaries, which every program of the platform has.
[[gnu::used]] void* const kUsedByTheModule[] = {
    reinterpret_cast<void*>(&web::startPrivateXServer),
    reinterpret_cast<void*>(&net::urlError),
    reinterpret_cast<void*>(&log),
    reinterpret_cast<void*>(&logf),
    reinterpret_cast<void*>(&HTTPCookie::cookieFromSetCookie),
    reinterpret_cast<void*>(static_cast<Ref<URL> (*)(std::string_view)>(&URL::URLWithString)),
    reinterpret_cast<void*>(&net::extraCAFile),
};

struct Module
{
    bool (*available)(std::string*) = nullptr;
    void (*create)(Ref<WebEngine>*) = nullptr;
    std::string why; // why the module did not load
};

// Loaded once, on the first call, and kept for the process's life (the engine's thread runs in it).
const Module& module()
{
    static const Module loaded = []
    {
        Module m;
        void* handle = ::dlopen(BD_WEBKIT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            const char* error = ::dlerror();
            m.why = std::string("the page engine's module cannot be loaded: ") +
                    (error ? error : BD_WEBKIT_MODULE_PATH);
            logf("WebKitEngine: %s", m.why.c_str());
            return m;
        }
        m.available = reinterpret_cast<bool (*)(std::string*)>(::dlsym(handle, kWebKitModuleAvailableSymbol));
        m.create = reinterpret_cast<void (*)(Ref<WebEngine>*)>(::dlsym(handle, kWebKitModuleCreateSymbol));
        if (!m.available || !m.create)
        {
            m = Module{};
            m.why = std::string("the page engine's module lacks its entry points: ") + BD_WEBKIT_MODULE_PATH;
            logf("WebKitEngine: %s", m.why.c_str());
        }
        return m;
    }();
    return loaded;
}

} // namespace

bool WebKitEngine::available(std::string* why)
{
    const Module& m = module();
    if (!m.available)
    {
        if (why)
            *why = m.why;
        return false;
    }
    return m.available(why);
}

Ref<WebKitEngine> WebKitEngine::create()
{
    auto engine = make<WebKitEngine>();
    engine->m_loop = RunLoop::current().handle();
    if (const Module& m = module(); m.create)
        m.create(&engine->m_engine);
    return engine;
}

WebKitEngine::~WebKitEngine()
{
    if (m_engine)
        m_engine->setClient(nullptr);
}

void WebKitEngine::setClient(WebEngineClient* client)
{
    m_client = client;
    if (m_engine)
        m_engine->setClient(client);
}

void WebKitEngine::setSize(int width, int height)
{
    if (m_engine)
        m_engine->setSize(width, height);
}

void WebKitEngine::failUnavailable(const std::string& url)
{
    Error error(kWebKitErrorDomain, kWebKitErrorCannotShowURL,
                "the page engine could not start: " + module().why);
    error.userInfo.set(kURLErrorFailingURLStringErrorKey, url);
    Ref<WebKitEngine> self(this);
    m_loop.perform(
        [self, error]
        {
            if (self->m_client)
                self->m_client->engineDidFailLoad(error);
        },
        kDefaultRunLoopMode);
}

void WebKitEngine::loadURL(const std::string& url)
{
    if (!m_engine)
        return failUnavailable(url);
    m_engine->loadURL(url);
}

void WebKitEngine::loadHTML(const std::string& html, const std::string& baseURL)
{
    if (!m_engine)
        return failUnavailable(baseURL);
    m_engine->loadHTML(html, baseURL);
}

void WebKitEngine::loadAlternateHTML(const std::string& content, const std::string& contentURL,
                                     const std::string& baseURL)
{
    if (!m_engine)
        return failUnavailable(contentURL);
    m_engine->loadAlternateHTML(content, contentURL, baseURL);
}

void WebKitEngine::reload()
{
    if (m_engine)
        m_engine->reload();
}

void WebKitEngine::stopLoading()
{
    if (m_engine)
        m_engine->stopLoading();
}

std::string WebKitEngine::evaluateScript(const std::string& script)
{
    return m_engine ? m_engine->evaluateScript(script) : std::string();
}

void WebKitEngine::setCookies(const std::vector<Ref<HTTPCookie>>& cookies)
{
    if (m_engine)
        m_engine->setCookies(cookies);
}

std::vector<Ref<HTTPCookie>> WebKitEngine::cookies()
{
    return m_engine ? m_engine->cookies() : std::vector<Ref<HTTPCookie>>();
}

RGBAFrame WebKitEngine::snapshot()
{
    return m_engine ? m_engine->snapshot() : RGBAFrame();
}

WebEngine::FinishedPage WebKitEngine::cookiesAndSnapshot()
{
    return m_engine ? m_engine->cookiesAndSnapshot() : FinishedPage();
}

} // namespace platform
