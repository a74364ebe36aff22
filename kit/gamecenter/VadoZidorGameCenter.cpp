/*
 * Connects the kit to the platform's game services through one process-wide bridge object.
 * initializeGameCenter publishes the bridge and starts authentication; the answer leads to
 * gameCenterLogin, which loads friends and achievements and lets the host continue its login. The
 * static functions fetch the current bridge and give a neutral answer when there is none. Answers
 * from the services are brought to the main thread, and those meant for the bridge are dropped
 * once it has been released or replaced.
 */
#include "kit/gamecenter/VadoZidorGameCenter.h"

#include "kit/core/VZDelegatesContainer.h"
#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/GCDeferredSubmission.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/gameservices/GameAchievement.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GameServices.h"

#include <mutex>

using platform::Ref;

// --- The default host: the facade.

bool VZGameCenterHost::isUsingGameCenter()
{
    return VadoZidor::isUsingGameCenter();
}

bool VZGameCenterHost::isSuccessfullyBootstrapped()
{
    return VadoZidor::isSuccessfullyBootstrapped();
}

void VZGameCenterHost::loginShowNotifications()
{
    VadoZidor::loginShowNotifications();
}

void VZGameCenterHost::loginGameCenterCheck()
{
    VadoZidor::loginGameCenterCheck();
}

// The callback is optional for the application's delegate, so it is asked first whether it
// implements it.
void VZGameCenterHost::userLoggedInToGameCenter()
{
    auto delegate = VadoZidor::getDelegate();
    if (delegate && delegate->respondsToSelector(VadoZidorDelegate::Selector::userLoggedInToGameCenter))
        delegate->userLoggedInToGameCenter();
}

std::string VZGameCenterHost::systemVersion()
{
    return platform::Device::currentDevice()->systemVersion();
}

std::optional<std::string> VZGameCenterHost::mappingFilePath()
{
    return platform::Bundle::mainBundle()->pathForResource("VZGameCenter", "plist");
}

// --- The process-wide bridge.

namespace
{

// Guards both the bridge pointer and the host setting. It is not recursive: sharedGameCenter,
// currentHost and setHost take it, so none of them may be called with it held.
std::mutex& bridgeMutex()
{
    static std::mutex m;
    return m;
}

Ref<VadoZidorGameCenter>& bridgePointer()
{
    static Ref<VadoZidorGameCenter> bridge;
    return bridge;
}

// Empty until setHost or the first currentHost call; setting it to null brings the default host
// back on next use.
std::shared_ptr<VZGameCenterHost>& hostSetting()
{
    static std::shared_ptr<VZGameCenterHost> host;
    return host;
}

// Returns a shared pointer, so a host replaced by setHost meanwhile lives on until its caller is
// done with it.
std::shared_ptr<VZGameCenterHost> currentHost()
{
    std::lock_guard lock(bridgeMutex());
    if (!hostSetting())
        hostSetting() = std::make_shared<VZGameCenterHost>();
    return hostSetting();
}

// A caller's handler always runs on the main thread, posted, whatever thread the answer came on.
void postToMain(const VadoZidorGameCenter::ErrorHandler& handler, std::optional<platform::Error> error)
{
    if (!handler)
        return;
    platform::performOnMainThread([handler, error = std::move(error)] { handler(error); }, false);
}

platform::Error notInUse()
{
    return platform::gameServicesError(platform::GameServicesErrorCode::NotAuthenticated,
                                       "Game Center is not in use.");
}

// "Leaderboards" and "Achievements" each a dictionary of texts; anything else is dropped.
platform::Dictionary readMappings(const std::optional<std::string>& path)
{
    // An absent path gives empty mappings silently, while a file that cannot be read is logged.
    // Either way each lookup then finds nothing.
    platform::Dictionary mappings;
    if (!path)
        return mappings;
    const auto file = platform::dictionaryWithContentsOfFile(*path);
    if (!file)
    {
        platform::logf("VadoZidorGameCenter: the mapping file %s cannot be read; nothing goes to Game Center",
                       path->c_str());
        return mappings;
    }
    for (const char* key : {"Leaderboards", "Achievements"})
    {
        platform::Dictionary map;
        const platform::Value& v = (*file)[key];
        if (v.isDictionary())
            for (const auto& [id, target] : v.dictionary())
            {
                // With "7" mapped to "top" and "8" to the number 12, only "7" is kept; the entry
                // "8" is logged and skipped.
                if (target.isString() && !target.string().empty())
                    map.set(id, target.string());
                else
                    platform::logf("VadoZidorGameCenter: %s entry %s is not a text; ignored", key,
                                   id.c_str());
            }
        mappings.set(key, std::move(map));
    }
    return mappings;
}

} // namespace

// Hands out a counted reference, so the bridge stays alive for the caller even if it is released
// on another thread meanwhile.
Ref<VadoZidorGameCenter> VadoZidorGameCenter::sharedGameCenter()
{
    std::lock_guard lock(bridgeMutex());
    return bridgePointer();
}

// Affects the static functions and the next bridge; a bridge that already exists keeps the host it
// was made with.
void VadoZidorGameCenter::setHost(std::shared_ptr<VZGameCenterHost> host)
{
    std::lock_guard lock(bridgeMutex());
    hostSetting() = std::move(host);
}

// Makes the bridge only when Game Center is in use and none exists. Otherwise there is no
// authentication to wait for and the host's login check runs straight away.
void VadoZidorGameCenter::initializeGameCenter()
{
    auto host = currentHost();
    if (host->isUsingGameCenter() && !sharedGameCenter())
    {
        auto bridge = platform::make<VadoZidorGameCenter>(host);
        {
            // Published before init, because onMainIfCurrent drops answers for a bridge that is
            // not the current one, and authentication may answer quickly.
            std::lock_guard lock(bridgeMutex());
            bridgePointer() = bridge;
        }
        if (!bridge->init())
        {
            std::lock_guard lock(bridgeMutex());
            bridgePointer().reset();
        }
        // The login check is not run here: gameCenterLogin runs it once authentication has
        // answered.
        return;
    }
    host->loginGameCenterCheck();
}

void VadoZidorGameCenter::releaseGameCenter()
{
    // Declared outside the locked block, so the last reference goes after the mutex is free. A
    // destructor run under the lock could not safely reach code that takes it.
    Ref<VadoZidorGameCenter> old;
    {
        std::lock_guard lock(bridgeMutex());
        old = std::move(bridgePointer());
    }
}

bool VadoZidorGameCenter::isUsingGameCenter()
{
    return currentHost()->isUsingGameCenter();
}

// Needs all three: the host's setting, an existing bridge and an authenticated local player.
bool VadoZidorGameCenter::isLoggedIntoGameCenter()
{
    auto bridge = sharedGameCenter();
    return isUsingGameCenter() && bridge && bridge->playerValidated();
}

// Empty both when there is no bridge and when the mapping file has no text for the id.
std::optional<std::string>
VadoZidorGameCenter::getGameCenterLeaderboardCategory(const std::string& leaderboardId)
{
    auto bridge = sharedGameCenter();
    return bridge ? bridge->lookup("Leaderboards", leaderboardId) : std::nullopt;
}

std::optional<std::string> VadoZidorGameCenter::getGameCenterAchievementId(const std::string& achievementId)
{
    auto bridge = sharedGameCenter();
    return bridge ? bridge->lookup("Achievements", achievementId) : std::nullopt;
}

// Returns the date the score object carries, at once and before the report is answered, so the
// caller can match the two. Without a bridge the result is empty and the handler gets a
// NotAuthenticated error. The category is passed as given; mapping a leaderboard id is the
// caller's step.
std::optional<platform::Date> VadoZidorGameCenter::submitScoreToGameCenter(std::int64_t value,
                                                                           const std::string& category,
                                                                           ErrorHandler handler)
{
    auto bridge = sharedGameCenter();
    if (!bridge)
    {
        postToMain(handler, notInUse());
        return std::nullopt;
    }
    auto score = platform::make<platform::GameScore>(category);
    score->setValue(value);
    const platform::Date date = score->date();
    // Both ways of reporting may answer on another thread; wrapping the handler here gives the
    // caller the main thread in either case.
    auto answer = [handler](std::optional<platform::Error> error) { postToMain(handler, std::move(error)); };
    if (bridge->useCustomAsyncSubmission())
        GCDeferredSubmission::submitScore(score, answer);
    else
        score->reportScoreWithCompletionHandler(answer);
    return date;
}

// Takes the Game Center identifier, not the kit's own id, and follows the same two paths as a
// score.
void VadoZidorGameCenter::submitAchievementToGameCenter(const std::string& identifier, double percentComplete,
                                                        ErrorHandler handler)
{
    auto bridge = sharedGameCenter();
    if (!bridge)
    {
        postToMain(handler, notInUse());
        return;
    }
    auto achievement = platform::make<platform::GameAchievement>(identifier);
    achievement->setPercentComplete(percentComplete);
    auto answer = [handler](std::optional<platform::Error> error) { postToMain(handler, std::move(error)); };
    if (bridge->useCustomAsyncSubmission())
        GCDeferredSubmission::submitAchievement(achievement, answer);
    else
        achievement->reportAchievementWithCompletionHandler(answer);
}

// Works without a bridge, since it asks the platform directly. The handler gets the first player's
// alias, or none for an empty list, together with any error.
void VadoZidorGameCenter::loadGameCenterPlayerName(const std::string& playerId, NameHandler handler)
{
    platform::GamePlayer::loadPlayersForIdentifiers(
        {playerId},
        [handler](std::vector<Ref<platform::GamePlayer>> players, std::optional<platform::Error> error)
        {
            if (!handler)
                return;
            std::optional<std::string> alias;
            if (!players.empty())
                alias = players.front()->alias();
            platform::performOnMainThread([handler, alias, error] { handler(alias, error); }, false);
        });
}

// Starts the loads and returns; the results are announced by one
// VZNSNotificationGameCenterScoresLoaded per time scope and then read with getGameCenterScores.
void VadoZidorGameCenter::loadGameCenterScores(const std::string& leaderboardId)
{
    if (!isUsingGameCenter())
        return;
    if (auto bridge = sharedGameCenter())
        bridge->loadAllScoresForVZLeaderboardId(leaderboardId);
}

// Answers for the leaderboard asked for last, as one board is kept per time scope. A scope that
// was never loaded gives an empty list.
std::vector<Ref<platform::GameScore>> VadoZidorGameCenter::getGameCenterScores(int timeScope)
{
    auto bridge = sharedGameCenter();
    if (!bridge)
        return {};
    auto it = bridge->m_leaderboardsPerTimeScope.find(timeScope);
    return it == bridge->m_leaderboardsPerTimeScope.end() ? std::vector<Ref<platform::GameScore>>{}
                                                          : it->second->scores();
}

// True also when nothing is being loaded for this leaderboard, so a caller waiting on it does not
// wait for an answer that will not come. It therefore does not prove that scores exist.
bool VadoZidorGameCenter::isGameCenterScoreLoadedForLeaderboardId(const std::string& leaderboardId,
                                                                  int timeScope)
{
    auto bridge = sharedGameCenter();
    if (!isUsingGameCenter() || !bridge || leaderboardId != bridge->m_currentLeaderboardId)
        return true;
    auto it = bridge->m_leaderboardsPerTimeScope.find(timeScope);
    return it == bridge->m_leaderboardsPerTimeScope.end() || !it->second->isLoading();
}

// Empty without a bridge, before the list has arrived, and after a failed load. Asking too early
// is only logged.
std::optional<std::vector<std::string>> VadoZidorGameCenter::getGameCenterFriends()
{
    auto bridge = sharedGameCenter();
    if (!bridge)
        return std::nullopt;
    if (!bridge->m_friendsValid)
        platform::log(
            "Error: GameCenter Friends not yet valid!  Don't call getGameCenterFriends until you get "
            "the VZNSNotificationGameCenterFriendsLoaded notification.");
    return bridge->m_friends;
}

// --- The bridge object.

VadoZidorGameCenter::VadoZidorGameCenter(std::shared_ptr<VZGameCenterHost> host) : m_host(std::move(host)) {}

VadoZidorGameCenter::~VadoZidorGameCenter() = default;

// Expects the bridge to be published already. Authentication runs on after the return, so true
// means started, not logged in.
bool VadoZidorGameCenter::init()
{
    // System "4.1" compares as ascending and takes the background-thread path; "4.2" itself
    // reports directly.
    m_useCustomAsyncSubmission =
        platform::compareNumeric(m_host->systemVersion(), "4.2") == platform::ComparisonResult::Ascending;
    m_mappings = readMappings(m_host->mappingFilePath());
    m_achievements.clear();
    m_leaderboardsPerTimeScope.clear();
    Ref<VadoZidorGameCenter> self(this);
    // The error is not looked at: gameCenterLogin asks the local player whether it is
    // authenticated, which settles the matter either way.
    platform::LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler(
        [self](std::optional<platform::Error>)
        { self->onMainIfCurrent([](VadoZidorGameCenter& bridge) { bridge.gameCenterLogin(); }); });
    return true;
}

// Runs fn on the main thread later, holding a reference so the bridge outlives the wait. All state
// changes that follow from service answers go through here.
void VadoZidorGameCenter::onMainIfCurrent(std::function<void(VadoZidorGameCenter&)> fn)
{
    Ref<VadoZidorGameCenter> self(this);
    platform::performOnMainThread(
        [self, fn = std::move(fn)]
        {
            // Compared when the block runs, not when it is posted, so an answer that arrives after
            // releaseGameCenter, or for an earlier bridge, changes nothing and posts nothing.
            if (sharedGameCenter().get() == self.get())
                fn(*self);
        },
        false);
}

// An unknown id yields a value that is not a string, and so an empty result rather than an error.
std::optional<std::string> VadoZidorGameCenter::lookup(const char* map, const std::string& id) const
{
    const platform::Value& v = m_mappings[map][id];
    if (v.isString())
        return v.string();
    return std::nullopt;
}

bool VadoZidorGameCenter::playerValidated() const
{
    return platform::LocalGamePlayer::localPlayer()->isAuthenticated();
}

void VadoZidorGameCenter::gameCenterLogin()
{
    // The player may have changed, so the former player's friends must not be handed out while the
    // new list loads.
    m_friends.reset();
    m_friendsValid = false;
    if (playerValidated())
    {
        finishLoading();
        m_host->userLoggedInToGameCenter();
    }
    else if (m_host->isSuccessfullyBootstrapped())
    {
        m_host->loginShowNotifications();
    }
    // Runs on every path, logged in or not, so the host's login goes on even when Game Center
    // gives no player.
    m_host->loginGameCenterCheck();
}

void VadoZidorGameCenter::finishLoading()
{
    loadFriends();
    loadAchievements();
}

// Success and failure both end in the notification, so observers are not left waiting.
void VadoZidorGameCenter::loadFriends()
{
    Ref<VadoZidorGameCenter> self(this);
    platform::LocalGamePlayer::localPlayer()->loadFriendsWithCompletionHandler(
        [self](std::optional<std::vector<std::string>> friends, std::optional<platform::Error> error)
        {
            self->onMainIfCurrent(
                [friends = error ? std::nullopt : std::move(friends)](VadoZidorGameCenter& bridge)
                {
                    bridge.m_friends = friends;
                    // Valid means answered, not successful: after an error it is true while
                    // m_friends is empty.
                    bridge.m_friendsValid = true;
                    platform::Dictionary info;
                    // The "friends" entry is left out after a failure, which lets an observer tell
                    // it from a player with an empty list.
                    if (friends)
                    {
                        platform::Array ids(friends->begin(), friends->end());
                        info.set("friends", std::move(ids));
                    }
                    platform::NotificationCenter::defaultCenter().postNotificationName(
                        VZNSNotificationGameCenterFriendsLoaded, &bridge, std::move(info));
                });
        });
}

void VadoZidorGameCenter::loadAchievements()
{
    Ref<VadoZidorGameCenter> self(this);
    platform::GameAchievement::loadAchievementsWithCompletionHandler(
        [self](std::vector<Ref<platform::GameAchievement>> list, std::optional<platform::Error> error)
        {
            // Unlike the friends, a failed load is silent and leaves the percentages as they were.
            if (error)
                return;
            self->onMainIfCurrent(
                [list = std::move(list)](VadoZidorGameCenter& bridge)
                {
                    const platform::Value& map = bridge.m_mappings["Achievements"];
                    for (const auto& a : list)
                    {
                        const platform::Value& target = map[a->identifier()];
                        if (target.isString())
                            bridge.m_achievements[target.string()] = a->percentComplete();
                    }
                });
        });
}

// Starts one load per time scope, so three answers follow for one call. Must be called on the
// thread that reads the boards, as the fields are not locked.
void VadoZidorGameCenter::loadAllScoresForVZLeaderboardId(const std::string& leaderboardId)
{
    const auto category = lookup("Leaderboards", leaderboardId);
    // Without a mapping nothing changes, and the previously loaded leaderboard stays the current
    // one.
    if (!category)
        return;
    m_currentCategory = *category;
    // isGameCenterScoreLoadedForLeaderboardId compares against this, so it is set before the loads
    // begin.
    m_currentLeaderboardId = leaderboardId;
    for (int scope : {platform::GameLeaderboard::TimeScopeAllTime, platform::GameLeaderboard::TimeScopeWeek,
                      platform::GameLeaderboard::TimeScopeToday})
        loadScores(*category, scope);
}

void VadoZidorGameCenter::loadScores(const std::string& category, int timeScope)
{
    auto board = platform::make<platform::GameLeaderboard>();
    board->setTimeScope(timeScope);
    board->setPlayerScope(platform::GameLeaderboard::PlayerScopeGlobal);
    board->setCategory(category);
    // Ranks 1 to 25, the top of the board.
    board->setRange({1, 25});
    Ref<VadoZidorGameCenter> self(this);
    // The scores are not taken from the answer but read later from the board itself. The
    // notification goes out after an error too, so it means finished, not that scores are there.
    board->loadScoresWithCompletionHandler(
        [self, timeScope](std::vector<Ref<platform::GameScore>>, std::optional<platform::Error>)
        {
            self->onMainIfCurrent(
                [timeScope](VadoZidorGameCenter& bridge)
                {
                    platform::NotificationCenter::defaultCenter().postNotificationName(
                        VZNSNotificationGameCenterScoresLoaded, &bridge,
                        platform::Dictionary{{"scope", timeScope}});
                });
        });
    // Keeps the board for later reading and replaces the one from an earlier load of the same
    // scope.
    m_leaderboardsPerTimeScope[timeScope] = board;
}
