/*
 * Stands in for a page engine: it fetches and renders nothing, but records loads, scripts and
 * cookies and sends its client the navigation callbacks in order. A load first asks the client for
 * a decision, then begins, and its start is reported from the run loop. It ends through
 * finishLoad, failLoad or stopLoading. A generation counter shared by these steps drops posted
 * work that a later load or a stop has overtaken. Snapshots are a single flat colour at the
 * current or the previous size.
 */
#include "platform/web/FakeWebEngine.h"

#include "platform/net/URL.h"

namespace platform
{

namespace
{
// "scheme://host[:port]" of a document's address, as a page engine names the origin of the
// document that asks for a navigation; "" without a document.
std::string originOfDocument(const std::string& address)
{
    auto url = URL::URLWithString(address);
    // An address that does not parse gives "" too, just as having no document does.
    if (!url)
        return {};
    std::string origin = url->scheme() + "://" + url->host();
    if (url->port())
        origin += ":" + std::to_string(*url->port());
    return origin;
}
} // namespace

FakeWebEngine::FakeWebEngine() : m_loop(RunLoop::current().handle()) {}

void FakeWebEngine::setSize(int width, int height)
{
    // The old size must be saved before it is overwritten. With picturesBeforeRelayout at 2, going
    // from 320x480 to 480x320 makes the next two snapshots 320x480 and the third 480x320.
    m_laidOutWidth = m_width;
    m_laidOutHeight = m_height;
    m_picturesAtTheOldSize = m_width > 0 && m_height > 0 ? picturesBeforeRelayout : 0;
    m_width = width;
    m_height = height;
}

void FakeWebEngine::post(std::function<void()> fn)
{
    // The posted blocks hold a bare this, so the reference captured beside them keeps an owned
    // engine alive until they have run.
    Ref<FakeWebEngine> self = retainIfOwned(this);
    m_loop.perform([self, fn = std::move(fn)] { fn(); }, kDefaultRunLoopMode);
}

void FakeWebEngine::decideThenLoad(Load load, WebViewNavigationType type, const std::string& method,
                                   const WebNavigationSource& source)
{
    // Two loads asked for before the loop runs take generations 1 and 2; when the first block runs
    // it finds 2 and returns, so the client decides only on the second.
    const unsigned generation = ++m_generation;
    post(
        [this, load, type, method, source, generation]
        {
            if (!m_client || generation != m_generation)
                return;
            m_client->engineDecideNavigation(load.url, method, type, source,
                                             [this, load, generation, inFrame = !source.mainFrame](bool go)
                                             {
                                                 // The client may answer later, so the generation is
                                                 // checked again here. An allowed frame load is only
                                                 // recorded: it never reaches begin, so it reports no
                                                 // start or finish.
                                                 if (!go || generation != m_generation)
                                                     return;
                                                 if (inFrame)
                                                     m_frameLoads.push_back(load);
                                                 else
                                                     begin(load);
                                             });
        });
}

void FakeWebEngine::begin(Load load)
{
    const unsigned generation = ++m_generation;
    m_loads.push_back(std::move(load));
    m_loading = true;
    post(
        [this, generation]
        {
            if (!m_client || generation != m_generation)
                return;
            m_client->engineDidStartLoad();
            if (autoFinish)
                finishLoad();
        });
}

void FakeWebEngine::loadURL(const std::string& url)
{
    decideThenLoad({Load::Kind::URL, url, {}}, WebViewNavigationType::Other, "GET");
}

void FakeWebEngine::loadHTML(const std::string& html, const std::string& baseURL)
{
    decideThenLoad({Load::Kind::HTML, baseURL, html}, WebViewNavigationType::Other, "GET");
}

void FakeWebEngine::loadAlternateHTML(const std::string& content, const std::string& contentURL,
                                      const std::string&)
{
    // Goes straight to begin, so the client is not asked to decide.
    begin({Load::Kind::AlternateHTML, contentURL, content});
}

void FakeWebEngine::reload()
{
    const std::string url = m_loads.empty() ? std::string("about:blank") : m_loads.back().url;
    decideThenLoad({Load::Kind::Reload, url, {}}, WebViewNavigationType::Reload, "GET");
}

void FakeWebEngine::stopLoading()
{
    ++m_stops;
    // Makes pending decisions and starts stale; the client gets no callback for the stop.
    ++m_generation;
    m_loading = false;
}

void FakeWebEngine::navigate(const std::string& url, WebViewNavigationType type, const std::string& method)
{
    // Asked for by the page shown, whose origin the engine names.
    decideThenLoad({Load::Kind::URL, url, {}}, type, method, {true, originOfDocument(m_documentURL)});
}

void FakeWebEngine::navigateFrom(const WebNavigationSource& source, const std::string& url,
                                 WebViewNavigationType type)
{
    decideThenLoad({Load::Kind::URL, url, {}}, type, "GET", source);
}

void FakeWebEngine::finishLoad()
{
    if (!m_loading)
        return;
    // Cleared before the callbacks, because a client that calls loadAlternateHTML from one sets it
    // to true again at once.
    m_loading = false;
    if (!m_client)
        return;
    // Without a page there is no provisional stage: the document changes when the load finishes.
    if (!m_loads.empty())
    {
        // From here on navigate names the new document's origin; a failed load leaves the old one
        // in place.
        m_documentURL = m_loads.back().url;
        m_client->engineDidCommitLoad(m_documentURL);
    }
    m_client->engineDidFinishLoad();
}

void FakeWebEngine::failLoad(const Error& error)
{
    if (!m_loading)
        return;
    m_loading = false;
    if (m_client)
        m_client->engineDidFailLoad(error);
}

std::string FakeWebEngine::evaluateScript(const std::string& script)
{
    m_scripts.push_back(script);
    // Answers are matched on the exact script text; an unknown script gives "".
    auto it = answers.find(script);
    return it == answers.end() ? std::string() : it->second;
}

void FakeWebEngine::setCookies(const std::vector<Ref<HTTPCookie>>& cookies)
{
    for (const auto& cookie : cookies)
        pageSetsCookie(cookie);
}

void FakeWebEngine::pageSetsCookie(const Ref<HTTPCookie>& cookie)
{
    if (!cookie)
        return;
    for (auto& mine : m_cookies)
        if (mine->sameIdentity(*cookie))
        {
            // Replaced in place, so an identity is held once and keeps its position.
            mine = cookie;
            return;
        }
    m_cookies.push_back(cookie);
}

RGBAFrame FakeWebEngine::snapshot()
{
    RGBAFrame frame;
    int width = m_width, height = m_height;
    if (m_picturesAtTheOldSize > 0)
    {
        --m_picturesAtTheOldSize;
        width = m_laidOutWidth;
        height = m_laidOutHeight;
    }
    if (width <= 0 || height <= 0)
        return frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
    {
        // Red comes from the top byte and alpha from the lowest: 0x11223344 gives the bytes 0x11,
        // 0x22, 0x33, 0x44.
        frame.pixels[i] = std::uint8_t(pictureColor >> 24);
        frame.pixels[i + 1] = std::uint8_t(pictureColor >> 16);
        frame.pixels[i + 2] = std::uint8_t(pictureColor >> 8);
        frame.pixels[i + 3] = std::uint8_t(pictureColor);
    }
    return frame;
}

} // namespace platform
