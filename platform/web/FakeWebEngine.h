#pragma once
// A page engine without pages, for tests of the code around a web view: it records what it was
// asked to load and run, answers scripts from a table, and makes navigations, finishes and failures
// when the test says so. Its client's calls come through the run loop of the thread that made it,
// as a real engine's do.

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebEngine.h"

#include <map>
#include <string>
#include <vector>

namespace platform
{

class FakeWebEngine : public WebEngine
{
public:
    struct Load
    {
        enum class Kind
        {
            URL,
            HTML,
            AlternateHTML,
            Reload
        };
        Kind kind;
        std::string url; // the URL, the base URL, or the content URL
        std::string content;
    };

    FakeWebEngine();

    void setClient(WebEngineClient* client) override { m_client = client; }
    void setSize(int width, int height) override;
    void loadURL(const std::string& url) override;
    void loadHTML(const std::string& html, const std::string& baseURL) override;
    void loadAlternateHTML(const std::string& content, const std::string& contentURL,
                           const std::string& baseURL) override;
    void reload() override;
    void stopLoading() override;
    std::string evaluateScript(const std::string& script) override;
    void setCookies(const std::vector<Ref<HTTPCookie>>& cookies) override;
    std::vector<Ref<HTTPCookie>> cookies() override { return m_cookies; }
    RGBAFrame snapshot() override;

    // --- for the test ---
    // When on (the default), a load let through starts and then finishes on its own; when off it
    // stays in progress until finishLoad() or failLoad().
    bool autoFinish = true;
    // Script -> answer; scripts not in the table answer "".
    std::map<std::string, std::string> answers;
    // The colour (0xRRGGBBAA) of the whole picture.
    std::uint32_t pictureColor = 0xffffffff;
    // How many pictures after a new size still show the page laid out at the size before it, as an
    // engine that lays the page out again on its own time gives them.
    int picturesBeforeRelayout = 0;

    // What the page would do: asks the client about a navigation (naming the origin of the page
    // shown as the asker's) and, when let through, loads it.
    void navigate(const std::string& url, WebViewNavigationType type, const std::string& method = "GET");
    // The same, asked for by a frame embedded in the page (or by the main frame of another origin).
    // A sub-frame's navigation let through loads inside its frame: the page stays (frameLoads).
    void navigateFrom(const WebNavigationSource& source, const std::string& url, WebViewNavigationType type);
    // The load's document becomes the page (its URL is what the client hears as committed), then
    // the load finishes.
    void finishLoad();
    void failLoad(const Error& error);
    // Cookies the page would set (they reach the engine's store).
    void pageSetsCookie(const Ref<HTTPCookie>& cookie);

    [[nodiscard]] const std::vector<Load>& loads() const { return m_loads; }
    [[nodiscard]] const std::vector<Load>& frameLoads() const { return m_frameLoads; }
    [[nodiscard]] const std::vector<std::string>& scripts() const { return m_scripts; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] int stops() const { return m_stops; }

private:
    void decideThenLoad(Load load, WebViewNavigationType type, const std::string& method,
                        const WebNavigationSource& source = {});
    void begin(Load load);
    void post(std::function<void()> fn);

    RunLoopHandle m_loop;
    WebEngineClient* m_client = nullptr;
    std::string m_documentURL; // the page shown (the last load committed)
    std::vector<Load> m_loads;
    std::vector<Load> m_frameLoads;
    std::vector<std::string> m_scripts;
    std::vector<Ref<HTTPCookie>> m_cookies;
    int m_width = 0;
    int m_height = 0;
    int m_laidOutWidth = 0;
    int m_laidOutHeight = 0;
    int m_picturesAtTheOldSize = 0;
    bool m_loading = false;
    int m_stops = 0;
    // Bumped by every new load and stop, so that a posted event of an older load is dropped.
    unsigned m_generation = 0;
};

} // namespace platform
