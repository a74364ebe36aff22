#include "game/HostUI.h"

#include "game/HostNotices.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZChallengeService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZNotification.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/input/Accelerometer.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Keyboard.h"

#include <algorithm>
#include <filesystem>

namespace host
{

bool HostUI::loadScript(const std::string& path)
{
    // "notice \"text\"" shows a kit notice over the game, as the kit's services do.
    platform::testing::UIScriptExtraCommands extras;
    extras["notice"] = {1, [](const std::vector<std::string>& args)
                        {
                            auto notice = VZNotificationData::foreGroundDataWithText(args[0]);
                            VZNotification::sharedInstance().showBackgroundNotice(
                                notice, VZNotificationStatusSuccess);
                            return platform::testing::DriverResult{};
                        }};
    // "kit-notice KIND TEXT" shows one kind of the kit's notices (see HostNotices.h).
    extras["kit-notice"] = {2, [](const std::vector<std::string>& args)
                            { return showKitNotice(args[0], args[1]); }};
    // "send-challenge DEFINITION TEXT" asks the kit for its send-challenge page, as a game does when
    // the player challenges friends (no game data).
    extras["send-challenge"] = {2, [](const std::vector<std::string>& args)
                                {
                                    VZChallengeService::displaySendChallengeModal(args[0], args[1],
                                                                                  std::nullopt);
                                    return platform::testing::DriverResult{};
                                }};
    // "shake" shakes the device, as a player does to shuffle a games list.
    extras["shake"] = {0, [](const std::vector<std::string>&)
                       {
                           platform::Accelerometer::sharedAccelerometer()->shake();
                           return platform::testing::DriverResult{};
                       }};
    // "key escape" presses Escape, as a player does in a window.
    extras["key"] = {1, [this](const std::vector<std::string>& args)
                     {
                         if (args[0] != "escape")
                             return platform::testing::DriverResult::failure("key takes \"escape\", not \"" +
                                                                             args[0] + "\"");
                         if (m_escape)
                             m_escape();
                         return platform::testing::DriverResult{};
                     }};
    // "dashboard NAME" opens the kit's dashboard as a game does from its own buttons: NAME is a tab
    // ("GameProfile", "DuDodoz", "GameDiscovery") shown at its root, a page pushed on the Now
    // Playing tab ("Leaderboard"), or a tab and pages ("DuDodoz/ImportFriends"); a page that does
    // not load becomes the dashboard's placeholder of that name.
    extras["dashboard"] = {1, [](const std::vector<std::string>& args)
                           {
                               std::vector<std::string> parts;
                               for (std::size_t at = 0; at <= args[0].size();)
                               {
                                   const std::size_t slash = std::min(args[0].find('/', at), args[0].size());
                                   if (slash > at)
                                       parts.push_back(args[0].substr(at, slash - at));
                                   at = slash + 1;
                               }
                               if (parts.empty())
                                   return platform::testing::DriverResult::failure(
                                       "dashboard takes a tab or a page name");
                               std::string tab = VZDashboard::kTabNowPlaying;
                               if (parts[0] == VZDashboard::kTabNowPlaying ||
                                   parts[0] == VZDashboard::kTabDuDodoz || parts[0] == VZDashboard::kTabGames)
                               {
                                   tab = parts[0];
                                   parts.erase(parts.begin());
                               }
                               VZDashboard::launchDashboardWithDelegate(
                                   nullptr, tab, std::vector<VZDashboard::Item>(parts.begin(), parts.end()));
                               return platform::testing::DriverResult{};
                           }};
    // "close-dashboard" closes the kit's dashboard as a game does, and with it whatever the
    // dashboard shows over its pages (a picker, a full-screen page); the dashboard opened after it
    // is a new one.
    extras["close-dashboard"] = {0, [](const std::vector<std::string>&)
                                 {
                                     VZDashboard::dismissDashboard();
                                     return platform::testing::DriverResult{};
                                 }};
    std::string error;
    auto script = platform::testing::UIScript::load(path, error, std::move(extras));
    if (!script)
    {
        platform::logf("brinedash: ui script %s: %s", path.c_str(), error.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::path base = std::filesystem::absolute(path, ec).parent_path();
    script->setBaseFolder(base.string());
    // Under --virtual-clock a wait moves the clock one frame (the director's 1/60 s) at each pass
    // of the loop, so that the game draws and runs through it.
    script->setVirtualStep(1.0 / 60);
    m_script = std::move(*script);
    // What a scripted run loads is in its log, one line per load (without the query, which carries
    // tokens and signatures), for the tests that read the pages' requests from the log.
    platform::URLConnection::setOutcomeObserver(
        [](const platform::URLConnection::Outcome& o)
        {
            const std::string url = o.url.substr(0, o.url.find('?'));
            if (o.error.empty())
                platform::logf("ui script: request %s %s: %d", o.method.c_str(), url.c_str(), o.status);
            else
                platform::logf("ui script: request %s %s: failed: %s", o.method.c_str(), url.c_str(),
                               o.error.c_str());
        });
    return true;
}

void HostUI::attachKeyboard(platform::SDLInput& input)
{
    input.setKeyObserver(
        [this](platform::SDLInput::Key key, int number)
        {
            platform::View* responder = m_driver.window().firstResponder();
            switch (key)
            {
            case platform::SDLInput::Key::Function:
                if (number == 12)
                    writeDumpAndSnapshot();
                else if (number == 9) // F9 shakes the device
                    platform::Accelerometer::sharedAccelerometer()->shake();
                break;
            case platform::SDLInput::Key::Backspace:
                if (responder)
                    responder->deleteBackward();
                break;
            case platform::SDLInput::Key::Return:
                if (responder)
                    responder->returnKey();
                break;
            case platform::SDLInput::Key::Escape:
                if (m_escape)
                    m_escape();
                break;
            }
        });
    input.setTextObserver(
        [this](const std::string& text)
        {
            if (platform::View* responder = m_driver.window().firstResponder())
                responder->insertText(text);
        });
    // SDL composes typed text only while the keyboard shows.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(platform::KeyboardWillShowNotification, nullptr,
                       [](const platform::Notification&) { platform::SDLInput::setTextInputActive(true); });
    center.addObserver(platform::KeyboardWillHideNotification, nullptr,
                       [](const platform::Notification&) { platform::SDLInput::setTextInputActive(false); });
}

bool HostUI::step()
{
    if (!m_script || m_failed || m_script->finished())
        return !m_failed;
    std::string error;
    if (!m_script->step(m_driver, error))
    {
        m_failed = true;
        platform::logf("brinedash: ui script failed: %s", error.c_str());
        return false;
    }
    if (m_script->finished())
        platform::log("brinedash: ui script finished");
    return true;
}

HostUI::HostUI(platform::Window& window) : m_driver(window)
{
    // The script's settle waits out the loads in flight.
    m_driver.setLoadingProvider([] { return platform::URLConnection::loadsInFlight() > 0; });
    // The dump names the pictures of the kit's own picture views too.
    platform::testing::UIDriver::setImageReader(kitPictureName);
    // And every kit picture asked for by name, found or not.
    VZImageLoader::setLookupObserver([](const std::string& name, bool found)
                                     { platform::testing::UIDriver::notePictureAsked(name, found); });
}

void HostUI::writeDumpAndSnapshot()
{
    ++m_dumps;
    std::string dir = platform::FileLocations::dataDirectory();
    std::string dump = dir + "/ui-dump-" + std::to_string(m_dumps) + ".json";
    std::string shot = dir + "/ui-snapshot-" + std::to_string(m_dumps) + ".png";
    std::string error;
    if (m_driver.writeDump(dump, &error) && m_driver.snapshot(shot, &error))
        platform::logf("brinedash: wrote %s and %s", dump.c_str(), shot.c_str());
    else
        platform::logf("brinedash: cannot write the ui dump: %s", error.c_str());
}

} // namespace host
