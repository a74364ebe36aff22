#pragma once
// The host's UI helpers: the --ui-script runner (one step per pass of the loop), F12 (a dump of
// the view tree and a snapshot into the data directory), F9 (a shake of the device) and typing
// from the SDL keyboard into the first responder.

#include "platform/input/SDLInput.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/testing/UIScript.h"

#include <functional>
#include <optional>
#include <string>

namespace host
{

class HostUI
{
public:
    explicit HostUI(platform::Window& window);

    // Reads the script; false (reason logged) when it cannot be read. Besides the driver's
    // commands it knows "notice TEXT" (a kit notice over the game; its pictures come from the
    // resources folder's kit bundle), "kit-notice KIND TEXT" (one kind of the kit's notices, see
    // HostNotices.h), "shake" (a shake of the device's accelerometer), "key escape" (the Escape
    // key, as in a window) and "dashboard NAME" (the dashboard opened on a tab or at a page, as a
    // game opens it).
    bool loadScript(const std::string& path);
    void attachKeyboard(platform::SDLInput& input);
    // What the script may tap by name besides the views: the game's menu items, say.
    void setNamedFrameProvider(platform::testing::NamedFrameProvider provider)
    {
        m_driver.setNamedFrameProvider(std::move(provider));
    }
    // What Escape does (in a window, and the script's "key escape"): the game's way back.
    void setEscapeAction(std::function<void()> action) { m_escape = std::move(action); }
    // Runs the script up to its next wait. False once it failed (logged).
    bool step();
    [[nodiscard]] bool scriptFinished() const { return !m_script || m_script->finished(); }
    [[nodiscard]] bool hasScript() const { return m_script.has_value(); }
    // F12: "ui-dump-N.json" and "ui-snapshot-N.png" in the data directory.
    void writeDumpAndSnapshot();

private:
    platform::testing::UIDriver m_driver;
    std::optional<platform::testing::UIScript> m_script;
    std::function<void()> m_escape;
    int m_dumps = 0;
    bool m_failed = false;
};

} // namespace host
