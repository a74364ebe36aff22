/*
 * Exercises the static functions of VadoZidor that keep options, unread counts, the local user,
 * game info and usage statistics, reading results back through the getters, the standard user
 * defaults and the notification center. Tests of persistence call restartDefaults(), some after
 * shutting the kit down, and then read again. Observers record what is posted, and a small
 * serializer captures the statistics parameters. What the bootstrap thread announces is heard on
 * the main thread, so those tests wait with bdtest::runUntil before they look. Steps within a test
 * build on the state left by earlier ones, so their order matters.
 */
#include "KitTestSupport.h"

#include "kit/kernel/VZSerializer.h"

#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using kittest::KitTest;
using ::testing::ElementsAreArray;

namespace
{

// Asks for the shared instance on each call and keeps no reference, so a check made after
// restartDefaults() uses whatever instance is the standard one by then.
platform::Ref<platform::UserDefaults> defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Every kit notification posted while alive, as "name key=value ...", and whether it arrived on
// the main thread.
class NotificationLog
{
public:
    NotificationLog()
    {
        // The callback captures this, so the registration must not outlive the log; the destructor
        // removes it by this token.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            "", nullptr,
            [this](const platform::Notification& n)
            {
                // With position 0, rfind can match only at the start of the name, so this is a
                // prefix test. Other notifications leave both the lines and the thread flag
                // untouched.
                if (n.name.rfind("VZNSNotification", 0) != 0)
                    return;
                std::string line = n.name;
                // Pairs follow the iteration order of userInfo, and the expected strings with two
                // keys depend on it. A user travels as data, whose bytes make no readable text, so
                // "<user>" stands in for it.
                for (const auto& [k, v] : n.userInfo)
                    line += " " + k + "=" + (v.isData() ? std::string("<user>") : v.stringValue());
                // The line is built before the lock is taken; the lock covers just the members
                // that the accessors share with the callback.
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
                // One delivery off the main thread turns this false for the rest of the log's
                // life.
                m_allOnMain = m_allOnMain && platform::RunLoop::isMainThread();
            });
    }
    ~NotificationLog() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    std::vector<std::string> lines()
    {
        // Returns a copy, so a test can compare the lines without holding the lock while more
        // arrive.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Forgets the lines but not the thread flag, so allOnMain() still speaks for everything heard
    // since construction.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    bool allOnMain()
    {
        std::lock_guard lock(m_mutex);
        return m_allOnMain;
    }

private:
    platform::NotificationCenter::Token m_token = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    bool m_allOnMain = true;
};

// Keeps each named text parameter as "name=value", in writing order.
class RecordingSerializer : public VZISerializer
{
public:
    using VZISerializer::io;
    // For example, the name "[user_stats]total_game_sessions" with the value "2" is kept as
    // "[user_stats]total_game_sessions=2".
    void io(const char* name, const std::string& value) override
    {
        written.push_back(std::string(name) + "=" + value);
    }
    // Data leaves its name alone in the list; the bytes and the last argument are not recorded.
    void io(const char* name, const platform::Data&, const std::string&) override { written.push_back(name); }
    // Scopes leave no trace in the list, so a prefix such as "[user_stats]" shows up only when it
    // is part of the name passed to io().
    void openScope(const char*, bool) override {}
    void closeScope() override {}
    std::vector<std::string> written;
};

} // namespace

// One table drives all the plain switches: each is read at its default, flipped, checked in the
// defaults under its literal key, and read again after a restart. Changing a key would lose the
// stored choice, which is why the keys are spelled out here.
TEST_F(KitTest, BooleanOptionsPersistUnderTheirKeysWithTheirDefaults)
{
    initializeKit();
    struct Case
    {
        const char* key;
        bool (*get)();
        void (*set)(bool);
        // The value the getter must give before anything is set. It is true for the chat switch
        // alone.
        bool registered;
        bool storedAsNumber; // number object rather than the defaults' boolean
    };
    const Case cases[] = {
        {"VadoZidorUserSynchedWithGameCenterLeaderboards", VadoZidor::isSynchedWithGameCenterLeaderboards,
         VadoZidor::setSynchWithGameCenterLeaderboards, false, false},
        {"VadoZidorUserSynchedWithGameCenterAchievements", VadoZidor::isSynchedWithGameCenterAchievements,
         VadoZidor::setSynchWithGameCenterAchievements, false, false},
        {"VadoZidorUserOptionIsDisabled", VadoZidor::isDisabled, VadoZidor::setDisabled, false, false},
        {"VadoZidorUserOptionDoneWithGetTheMost", VadoZidor::doneWithGetTheMost,
         VadoZidor::setDoneWithGetTheMost, false, false},
        {"VadoZidorUserOptionLastLoggedInUserHasChatEnabled", VadoZidor::loggedInUserHasChatEnabled,
         VadoZidor::setLoggedInUserHasChatEnabled, true, false},
        {"VadoZidorUserOptionUserAllowsNotifications", VadoZidor::userAllowsNotifications,
         VadoZidor::setUserAllowsNotifications, false, false},
        {"VadoZidorUserOptionUserHasRememberedChoiceForNotifications",
         VadoZidor::userHasRememberedChoiceForNotifications,
         VadoZidor::setUserHasRememberedChoiceForNotifications, false, false},
        {"VadoZidorSettingsLastLoggedInUserIsNewUser", VadoZidor::loggedInUserIsNewUser,
         VadoZidor::setLoggedInUserIsNewUser, false, true},
        {"VadoZidorSettingLastLoggedInUserHasTwitterCredential", VadoZidor::loggedInUserHasTwitterCredential,
         VadoZidor::setLoggedInUserHasTwitterCredential, false, true},
        {"VadoZidorSettingLastLoggedInUserHasSnclientCredential",
         VadoZidor::loggedInUserHasSnclientCredential, VadoZidor::setLoggedInUserHasSnclientCredential, false,
         true},
        {"VadoZidorSettingLastLoggedInUserHasHttpBasicCredential",
         VadoZidor::loggedInUserHasHttpBasicCredential, VadoZidor::setLoggedInUserHasHttpBasicCredential,
         false, true},
        {"VadoZidorSettingLastLoggedInUserHasNonDeviceCredential",
         VadoZidor::loggedInUserHasNonDeviceCredential, VadoZidor::setLoggedInUserHasNonDeviceCredential,
         false, true},
        {"VadoZidorUserOptionLoggedInUserSharesOnlineStatus", VadoZidor::loggedInUserSharesOnlineStatus,
         VadoZidor::setLoggedInUserSharesOnlineStatus, false, true},
        {"VadoZidorSettingLastLoggedInUserHadSetNameOnBootup", VadoZidor::lastLoggedInUserHadFriendsOnBootup,
         VadoZidor::setLoggedInUserHadFriendsOnBootup, false, true},
        {"VadoZidorSettingLastLoggedInUserHasSetName", VadoZidor::lastLoggedInUserHasSetName,
         VadoZidor::setLoggedInUserHasSetName, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.get(), c.registered);
        // A default of false must come from an absent key, not from a stored false. For a row
        // whose default is true this check passes without regard to the stored object.
        EXPECT_TRUE(defaults()->objectForKey(c.key).isNull() || c.registered)
            << "registered defaults are not stored";
        // Sets the opposite of the default, so a setter that did nothing would fail the next two
        // checks.
        c.set(!c.registered);
        EXPECT_EQ(c.get(), !c.registered);
        EXPECT_EQ(defaults()->objectForKey(c.key).boolValue(), !c.registered);
    }
    restartDefaults();
    // Runs the option set-up again over values already stored. It must leave them as they are: the
    // chat switch, for one, has to stay false although its default is true.
    VadoZidor::intiailizeUserOptions();
    for (const auto& c : cases)
        EXPECT_EQ(c.get(), !c.registered) << c.key << " after a restart";

    // The prompt-login switch keeps the texts "YES" and "NO".
    EXPECT_TRUE(VadoZidor::shouldAutomaticallyPromptLogin());
    // This setter takes no argument. It stores the text "NO", which the getter must then read as
    // false.
    VadoZidor::setDontAutomaticallyPromptLogin();
    EXPECT_EQ(defaults()->stringForKey("VadoZidorSettingShouldAutomaticallyPromptLogin"), "NO");
    EXPECT_FALSE(VadoZidor::shouldAutomaticallyPromptLogin());
    // The flag is stored under its key, yet the getter goes on answering false, so storing it does
    // not by itself turn the warning on.
    VadoZidor::setShouldWarnOnIncompleteDelegates(true);
    EXPECT_TRUE(defaults()->boolForKey("VadoZidorUserOptionShouldWarnOnIncompleteDelegates"));
    EXPECT_FALSE(VadoZidor::shouldWarnOnIncompleteDelegates());
}

TEST_F(KitTest, CountSettersStoreAndAnnounceTheirCounts)
{
    initializeKit();
    NotificationLog log;
    struct Case
    {
        const char* key;
        void (*set)(unsigned);
        unsigned (*get)();
        // The exact lines one call must post, in order. For the three inbox counts the new inbox
        // total comes before the count itself.
        std::vector<std::string> posted;
    };
    // The rows share state and must run in this order. The inbox total is the sum of IMs, posts
    // and invites, so setting each to 1 in turn announces totals of 1, 2 and 3.
    const std::vector<Case> cases = {
        {"VadoZidorUserOptionUnreadIMCount",
         VadoZidor::setUnreadIMCount,
         VadoZidor::unreadIMCount,
         {"VZNSNotificationUnreadInboxCountChanged VZNSNotificationInfoUnreadInboxCount=1",
          "VZNSNotificationUnreadIMCountChanged VZNSNotificationInfoUnreadIMCount=1"}},
        {"VadoZidorUserOptionUnreadPostCount",
         VadoZidor::setUnreadPostCount,
         VadoZidor::unreadPostCount,
         {"VZNSNotificationUnreadInboxCountChanged VZNSNotificationInfoUnreadInboxCount=2",
          "VZNSNotificationUnreadPostCountChanged VZNSNotificationInfoUnreadPostCount=1"}},
        {"VadoZidorUserOptionUnreadInviteCount",
         VadoZidor::setUnreadInviteCount,
         VadoZidor::unreadInviteCount,
         {"VZNSNotificationUnreadInboxCountChanged VZNSNotificationInfoUnreadInboxCount=3",
          "VZNSNotificationUnreadInviteCountChanged VZNSNotificationInfoUnreadInviteCount=1"}},
        {"VadoZidorSettingPendingFriendsCount",
         VadoZidor::setPendingFriendsCount,
         VadoZidor::pendingFriendsCount,
         {"VZNSNotificationPendingFriendCountChanged VZNSNotificationInfoPendingFriendCount=1"}},
        {"VadoZidorSettingUnviewedChallengesCount",
         VadoZidor::setUnviewedChallengesCount,
         VadoZidor::unviewedChallengesCount,
         {"VZNSNotificationUnviewedChallengeCountChanged VZNSNotificationInfoUnviewedChallengeCount=1"}},
    };
    auto& app = platform::Application::sharedApplication();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        log.clear();
        // No row sets a badge of -1, so finding it afterwards proves that the setter left the
        // badge alone.
        app.setApplicationIconBadgeNumber(-1);
        c.set(1);
        EXPECT_EQ(c.get(), 1u);
        EXPECT_EQ(defaults()->integerForKey(c.key), 1);
        EXPECT_THAT(log.lines(), ElementsAreArray(c.posted));
        // Only the challenge count updates the application's badge.
        EXPECT_EQ(app.applicationIconBadgeNumber(), c.set == VadoZidor::setUnviewedChallengesCount ? 1 : -1);
    }
    log.clear();
    // Sets IMs, posts and invites together: 1 + 0 + 3 gives a single total of 4, followed by one
    // line for each count. The IM count was 1 already and is announced all the same.
    VadoZidor::setUnreadIMCount(1, 0, 3);
    EXPECT_THAT(log.lines(),
                ElementsAreArray(
                    {"VZNSNotificationUnreadInboxCountChanged VZNSNotificationInfoUnreadInboxCount=4",
                     "VZNSNotificationUnreadIMCountChanged VZNSNotificationInfoUnreadIMCount=1",
                     "VZNSNotificationUnreadPostCountChanged VZNSNotificationInfoUnreadPostCount=0",
                     "VZNSNotificationUnreadInviteCountChanged VZNSNotificationInfoUnreadInviteCount=3"}));
    VadoZidor::setPendingFriendsCount(2);
    EXPECT_EQ(VadoZidor::unreadInboxTotal(), 4u);
    // The inbox total of 4 plus the 2 pending friends.
    EXPECT_EQ(VadoZidor::duDodozBadge(), "6");
    // The 4 announcements come from the recorder; the fifth item is the unviewed challenge that
    // the table's last row set to 1.
    m_recorder->announcements = 4;
    EXPECT_EQ(VadoZidor::nowPlayingBadge(), "5");
    restartDefaults();
    EXPECT_EQ(VadoZidor::unreadInviteCount(), 3u) << "counts persist";
}

// Counts and the user are changed on another thread, while the observers must hear of it on the
// main one and in the order of the calls.
TEST_F(KitTest, CountsSetOnTheBootstrapThreadAreAnnouncedOnTheMainThread)
{
    initializeKit();
    NotificationLog log;
    auto boot = VadoZidor::getBootstrapThread();
    ASSERT_TRUE(kittest::runOn(*boot,
                               []
                               {
                                   VadoZidor::setUnreadIMCount(2, 1, 0);
                                   VadoZidor::setPendingFriendsCount(5);
                                   auto user = VZUser::invalidUser();
                                   user->setResourceId("77");
                                   VadoZidor::setLocalUser(user);
                               }));
    // Six lines are due: four from the IM setter with three arguments, one for pending friends and
    // one for the user. The wait lets the main run loop turn so that they can arrive.
    ASSERT_TRUE(bdtest::runUntil([&] { return log.lines().size() == 6; }, 10));
    EXPECT_TRUE(log.allOnMain());
    // The first line carries 2 + 1 + 0 = 3. Together with the user line coming last, it shows that
    // the order of the calls survives the change of thread.
    EXPECT_EQ(log.lines().front(),
              "VZNSNotificationUnreadInboxCountChanged VZNSNotificationInfoUnreadInboxCount=3");
    EXPECT_EQ(log.lines().back(), "VZNSNotificationUserChanged VZNSNotificationInfoPreviousUser=<user> "
                                  "VZNSNotificationInfoCurrentUser=<user>");
}

// The resource id of the current user of each "user changed" notification, in order of arrival.
class CurrentUsersHeard
{
public:
    // The list has no lock. The tests read it on the main thread and rely on user changes being
    // delivered there too.
    CurrentUsersHeard()
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            VZNSNotificationUserChanged, nullptr,
            [this](const platform::Notification& n)
            {
                auto to = VadoZidor::userFromNotification(n, VZNSNotificationInfoCurrentUser);
                // A notification whose current user can't be read back is kept as "-", so it still
                // counts as an arrival.
                ids.push_back(to ? to->resourceId() : "-");
            });
    }
    ~CurrentUsersHeard() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    std::vector<std::string> ids;

private:
    platform::NotificationCenter::Token m_token = 0;
};

// Sets the local user on the kit's bootstrap thread and waits for it there without turning the
// main run loop, so the notification it posts is still waiting for the main thread.
void setLocalUserOnTheBootstrapThread(const std::string& resourceId)
{
    // The task shares ownership of the promise. If the wait below times out and this function
    // returns, a late task still has a valid promise to fulfil.
    auto set = std::make_shared<std::promise<void>>();
    std::future<void> done = set->get_future();
    VadoZidor::getBootstrapThread()->perform(
        [set, resourceId]
        {
            auto user = VZUser::invalidUser();
            user->setResourceId(resourceId);
            VadoZidor::setLocalUser(user);
            // Fulfilled only after setLocalUser() has returned, so a ready future means that the
            // change has been made and its notification handed over.
            set->set_value();
        },
        false);
    // Blocks on the future instead of using runUntil, which would let the notification through. A
    // timeout is recorded as a failure and ends this helper, but the calling test carries on.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A change made on the main thread must not overtake one still queued from the bootstrap thread.
// If it did, listeners would hear "0" and then "77", and end up showing a user who has logged out.
TEST_F(KitTest, ALogOutOnTheMainThreadIsHeardAfterTheUserABootstrapSetBeforeIt)
{
    initializeKit();
    CurrentUsersHeard heard;
    setLocalUserOnTheBootstrapThread("77");
    // As the session's log-out does, on the main thread, before its loop has turned.
    VadoZidor::setLocalUser(VZUser::invalidUser());
    // Waits for both arrivals before comparing, since the order is what is being checked. The
    // invalid user's id is "0".
    ASSERT_TRUE(bdtest::runUntil([&] { return heard.ids.size() == 2; }, 10));
    EXPECT_THAT(heard.ids, ElementsAreArray({"77", "0"})) << "the last one heard is the user now";
    EXPECT_EQ(VadoZidor::localUser()->resourceId(), "0");
}

TEST_F(KitTest, NotificationsAKitThreadPostedNeverReachTheNextKit)
{
    initializeKit();
    setLocalUserOnTheBootstrapThread("77");
    // The change to "77" was made with no turn of the main loop since, so the kit is shut down
    // while that notification may still be queued.
    VadoZidor::shutdown();
    initializeKit();
    // Listens only from here on, so a "77" in the list could come only from a post that outlived
    // the first kit.
    CurrentUsersHeard heard;
    // Posts reach the main thread in order, so once this one is heard an earlier one would be too.
    setLocalUserOnTheBootstrapThread("78");
    // Waits for the last id and not for a number of arrivals; a stray earlier id stays in the
    // list, where the exact comparison finds it.
    ASSERT_TRUE(bdtest::runUntil([&] { return !heard.ids.empty() && heard.ids.back() == "78"; }, 10));
    EXPECT_THAT(heard.ids, ElementsAreArray({"78"}));
}

TEST_F(KitTest, LocalUserStartsInvalidIsCachedAndAnnouncedWhenSet)
{
    // Before the kit is started there is no user at all. Once it runs there is one even when
    // nobody is logged in: a placeholder with the id "0".
    EXPECT_FALSE(VadoZidor::localUser()) << "no user without the kit";
    initializeKit();
    auto first = VadoZidor::localUser();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resourceId(), "0");
    EXPECT_EQ(first->name(), "Not Logged In");
    EXPECT_EQ(first->lastPlayedGameName(), "VadoZidor Game");
    // Compares pointers, not contents: a second read must hand out the same object instead of
    // building a new user.
    EXPECT_EQ(VadoZidor::localUser().get(), first.get()) << "kept on the instance";
    EXPECT_FALSE(VadoZidor::hasUserSetDedirAccess());

    std::vector<std::pair<std::string, std::string>> changes;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        VZNSNotificationUserChanged, nullptr,
        [&](const platform::Notification& n)
        {
            auto from = VadoZidor::userFromNotification(n, VZNSNotificationInfoPreviousUser);
            auto to = VadoZidor::userFromNotification(n, VZNSNotificationInfoCurrentUser);
            changes.emplace_back(from ? from->name() : "-", to ? to->name() : "-");
        });
    auto user = platform::make<VZUser>();
    user->setResourceId("1234");
    user->setName("Marlin");
    user->setProfilePictureUrl("http://127.0.0.1/p.png");
    user->setUsesFacebookProfilePicture(true);
    VadoZidor::setLocalUser(user);
    // Renaming counts as a change of user. The pair "Marlin", "Nemo" requires the previous user in
    // the notification to keep the old name after the rename.
    VadoZidor::loggedInUserChangedNameTo("Nemo");
    // The callback holds a reference to the local list, so it is removed as soon as the changes
    // are made. There is no wait before the comparison: both changes have to be delivered within
    // the calls that cause them.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_THAT(changes, ElementsAreArray({std::pair<std::string, std::string>{"Not Logged In", "Marlin"},
                                           std::pair<std::string, std::string>{"Marlin", "Nemo"}}));
    EXPECT_EQ(VadoZidor::lastLoggedInUserName(), "Nemo");
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "1234");
    EXPECT_EQ(VadoZidor::lastLoggedInUserProfilePictureUrl(), "http://127.0.0.1/p.png");
    EXPECT_TRUE(VadoZidor::lastLoggedInUserUsesFacebookProfilePicture());
    EXPECT_TRUE(VadoZidor::lastLoggedInUserHasSetName());

    // Across a restart of the application and the kit.
    VadoZidor::shutdown();
    restartDefaults();
    initializeKit();
    // The kit that held the user object has been shut down, so the name and the id have to come
    // from the stored defaults.
    EXPECT_EQ(VadoZidor::lastLoggedInUserName(), "Nemo");
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "1234");
}

// One thread replaces the user 200 times while the other keeps reading. Each read must give a
// whole user, whichever one is current at that moment.
TEST_F(KitTest, LocalUserIsReplacedAndReadFromTwoThreadsSafely)
{
    initializeKit();
    auto boot = VadoZidor::getBootstrapThread();
    std::atomic<bool> writerDone{false};
    boot->perform(
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                auto u = platform::make<VZUser>();
                u->setResourceId(std::to_string(i));
                // Each user gets a name before being set, and the placeholder has one too, so an
                // empty name in the reader would mean a user seen half made.
                u->setName("user " + std::to_string(i));
                VadoZidor::setLocalUser(u);
            }
            writerDone = true;
        },
        false);
    int reads = 0;
    // The cap ends the reading after 100000 rounds even if the writer is still busy.
    while (!writerDone && reads < 100000)
    {
        auto u = VadoZidor::localUser();
        ASSERT_TRUE(u);
        EXPECT_FALSE(u->name().empty());
        ++reads;
    }
    // The task refers to writerDone by reference, so the test waits for it here in case the loop
    // above stopped at its cap.
    ASSERT_TRUE(bdtest::runUntil([&] { return writerDone.load(); }, 10));
    // The writer's last round has i = 199, and the stored id must match that last user.
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "199");
}

TEST_F(KitTest, GameInfoApprovalAndObjectOptions)
{
    initializeKit();
    auto info = VadoZidor::localGameProfileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Brinedash");
    EXPECT_EQ(info->suggestionsForumId, "0");
    EXPECT_TRUE(info->ownedByLocalPlayer);
    EXPECT_FALSE(VadoZidor::appHasLeaderboards() || VadoZidor::appHasChallenges() ||
                 VadoZidor::appHasAchievements() || VadoZidor::appHasFeaturedApplication());
    info->setResourceId("9001");
    info->hasLeaderboards = true;
    info->hasAchievements = true;
    info->hasiPurchase = true;
    VadoZidor::setLocalGameProfileInfo(info);
    EXPECT_TRUE(VadoZidor::localGameProfileInfo()->hasiPurchase) << "kept in the archive";
    EXPECT_TRUE(VadoZidor::appHasLeaderboards());
    EXPECT_TRUE(VadoZidor::appHasAchievements());
    EXPECT_FALSE(VadoZidor::appHasChallenges());
    EXPECT_EQ(VadoZidor::clientApplicationId(), "9001") << "the info's id is the client application id";
    // Being the local game depends on the id: the info with 9001 qualifies, while one given the id
    // 12 does not.
    EXPECT_TRUE(info->isLocalGameInfo());
    auto other = VZGameProfilePageInfo::defaultInfo();
    other->setResourceId("12");
    EXPECT_FALSE(other->isLocalGameInfo());
    // An info without an id (the default one) is stored but keeps the client application id.
    VadoZidor::setLocalGameProfileInfo(VZGameProfilePageInfo::defaultInfo());
    EXPECT_EQ(VadoZidor::clientApplicationId(), "9001");
    VadoZidor::setLocalGameProfileInfo(info);

    struct StringCase
    {
        const char* key;
        std::optional<std::string> (*get)();
        void (*set)(const std::optional<std::string>&);
    };
    for (const auto& c :
         {StringCase{"VadoZidorSettingClientApplicationIconUrl", VadoZidor::clientApplicationIconUrl,
                     VadoZidor::setClientApplicationIconUrl},
          StringCase{"VadoZidorUserOptionInitialDashboardScreen", VadoZidor::initialDashboardScreen,
                     VadoZidor::setInitialDashboardScreen},
          StringCase{"VadoZidorSettingClientApplicationId", VadoZidor::clientApplicationId,
                     VadoZidor::setClientApplicationId}})
    {
        // The value contains the key, so two options that shared or swapped a key would give back
        // the wrong text.
        c.set("value of " + std::string(c.key));
        EXPECT_EQ(defaults()->stringForKey(c.key), "value of " + std::string(c.key));
        EXPECT_EQ(c.get(), "value of " + std::string(c.key));
        // Setting nothing must make the getter return an empty optional, not an empty text.
        c.set(std::nullopt);
        EXPECT_FALSE(c.get()) << c.key;
    }
    VadoZidor::setSuggestionsForumId(platform::Value(std::string("314")));
    EXPECT_EQ(defaults()->stringForKey("VadoZidorUserOptionSuggestionsForumId"), "314");
    VadoZidor::setInitialDashboardModalContentURL(platform::Value(std::string("http://127.0.0.1/welcome")));
    EXPECT_EQ(VadoZidor::initialDashboardModalContentURL().stringValue(), "http://127.0.0.1/welcome");

    // Approval: unanswered, approved, denied, reset (which also forgets the user and credentials).
    EXPECT_FALSE(VadoZidor::hasUserSetDedirAccess());
    EXPECT_FALSE(VadoZidor::hasUserApprovedDedir());
    VadoZidor::setUserApprovedDedir();
    EXPECT_TRUE(VadoZidor::hasUserSetDedirAccess());
    EXPECT_TRUE(VadoZidor::hasUserApprovedDedir());
    EXPECT_EQ(defaults()->stringForKey("VadoZidorUserOptionUserDedirApproval"), "YES");
    // A denial is an answer too: access then counts as set but not approved. Both questions are
    // needed to tell it from the unanswered state, where both are false.
    VadoZidor::setUserDeniedDedir();
    EXPECT_TRUE(VadoZidor::hasUserSetDedirAccess());
    EXPECT_FALSE(VadoZidor::hasUserApprovedDedir());
    auto user = platform::make<VZUser>();
    user->setResourceId("5");
    user->setName("Dory");
    VadoZidor::setLocalUser(user);
    // Drops the calls recorded so far, because the comparison below expects the exact list made by
    // the reset alone.
    m_recorder->clear();
    VadoZidor::_resetHasUserSetDedirAccess();
    EXPECT_FALSE(VadoZidor::hasUserSetDedirAccess());
    // The id falls back from "5" to the "0" of the invalid user.
    EXPECT_EQ(VadoZidor::lastLoggedInUserId(), "0");
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"destroyLocalCredentials"}));
}

// The same call, setting unit 2, is made in two runs. With location allowed it is kept; in the run
// started with location disabled it is stored as 1.
TEST_F(KitTest, DistanceUnitIsForcedOffWhenTheGameDisablesLocation)
{
    initializeKit();
    VadoZidor::setUserDistanceUnit(2);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 2);
    VadoZidor::shutdown();
    initializeKit({{"VadoZidorSettingDisableLocationServices", true}});
    VadoZidor::setUserDistanceUnit(2);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1);
    // The setter writes the file at once.
    auto onDisk = platform::make<platform::UserDefaults>(defaults()->path());
    // Read through a second defaults object opened on the same path, so the value has to come from
    // the file and not from the memory of the shared instance.
    EXPECT_EQ(onDisk->integerForKey("VadoZidorUserOptionDistanceUnit"), 1);
}

TEST_F(KitTest, LastAnnouncementDateOnlyMovesForwardPerUser)
{
    initializeKit();
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser(), VadoZidor::kDistantPast);
    // Reading a missing date also stores it. The key ends in the user's id, which is 0 while
    // nobody is logged in.
    EXPECT_TRUE(defaults()->objectForKey("VadoZidorLastAnnouncementDate_UserID0").isDate())
        << "stored when missing";
    VadoZidor::setLastAnnouncementDateForLocalUser({1300000000});
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser().secondsSince1970, 1300000000);
    // Earlier than the 1300000000 already stored, so it is dropped without a change; the later
    // 1400000000 below is accepted.
    VadoZidor::setLastAnnouncementDateForLocalUser({1200000000});
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser().secondsSince1970, 1300000000)
        << "older is ignored";
    VadoZidor::setLastAnnouncementDateForLocalUser({1400000000});
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser().secondsSince1970, 1400000000);

    auto other = platform::make<VZUser>();
    other->setResourceId("42");
    // Changing the user changes the key, so user 42 starts afresh while the date of user 0 stays
    // as it was.
    VadoZidor::setLocalUser(other);
    EXPECT_EQ(VadoZidor::lastAnnouncementDateForLocalUser(), VadoZidor::kDistantPast)
        << "each user has its own";
    EXPECT_EQ(defaults()->objectForKey("VadoZidorLastAnnouncementDate_UserID0").date().secondsSince1970,
              1400000000);
}

TEST_F(KitTest, PollingFrequenciesAndNotificationPosts)
{
    initializeKit();
    EXPECT_EQ(VadoZidor::getPollingFrequencyDefault(), 30);
    EXPECT_EQ(VadoZidor::getPollingFrequencyInChat(), 3);
    VadoZidor::storePollingFrequencyDefault(45);
    VadoZidor::storePollingFrequencyInChat(5);
    restartDefaults();
    // Runs the settings set-up over the stored values 45 and 5, which must not be replaced by the
    // defaults 30 and 3.
    VadoZidor::intiailizeSettings();
    EXPECT_EQ(VadoZidor::getPollingFrequencyDefault(), 45);
    EXPECT_EQ(VadoZidor::getPollingFrequencyInChat(), 5);
    EXPECT_TRUE(defaults()->objectForKey("VadoZidorSettingPollingFrequencyDefault").isInteger());

    NotificationLog log;
    // Without a user id the notification carries no pair at all; with one it carries the id.
    VadoZidor::postBootstrapBegan(std::nullopt);
    VadoZidor::postBootstrapBegan(std::string("12"));
    // Failure and success each post a second notification, "completed", so a listener can wait for
    // the end without caring about the outcome. The ten posts from here on therefore make twelve
    // lines.
    VadoZidor::postBootstrapFailed();
    VadoZidor::postBootstrapSucceeded();
    VadoZidor::postDashboardOrientationChangedTo(3, 1);
    VadoZidor::postUnreadAnnouncementCountChangedTo(7);
    VadoZidor::postFriendPresenceChanged("Gill", "online");
    VadoZidor::postAddFriend(VZUser::invalidUser());
    VadoZidor::postRemoveFriend(VZUser::invalidUser());
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOn);
    EXPECT_THAT(log.lines(),
                ElementsAreArray({
                    "VZNSNotificationBootstrapBegan",
                    "VZNSNotificationBootstrapBegan VZNSNotificationBootstrapBeganUserId=12",
                    "VZNSNotificationBootstrapFailed",
                    "VZNSNotificationBootstrapCompleted",
                    "VZNSNotificationBootstrapSucceeded",
                    "VZNSNotificationBootstrapCompleted",
                    "VZNSNotificationDashboardOrientationChanged VZNSNotificationInfoNewOrientation=3 "
                    "VZNSNotificationInfoOldOrientation=1",
                    "VZNSNotificationUnreadAnnouncementCountChanged "
                    "VZNSNotificationInfoUnreadAnnouncementCount=7",
                    "VZNSNotificationFriendPresenceChanged user=Gill presence=online",
                    "VZNSNotificationAddFriend VZNSNotificationInfoFriend=<user>",
                    "VZNSNotificationRemoveFriend VZNSNotificationInfoFriend=<user>",
                    "VZNSNotificationFullscreenFrameOn",
                }));
}

TEST_F(KitTest, UserStatsCountAsTheyShouldAcrossARestart)
{
    // Made before the kit starts, so the session's start is read from this clock too. Time then
    // passes only through advance(), which makes the sums below exact.
    platform::ScopedVirtualClock clock;
    initializeKit();
    auto params = [&]
    {
        // A fresh serializer for each call, so the list holds the parameters of that call alone.
        auto writer = VZPointer<RecordingSerializer>(new RecordingSerializer());
        VadoZidor::getUserStatsParams(*writer);
        return writer->written;
    };
    EXPECT_THAT(
        params(),
        ElementsAreArray({"[user_stats]total_dashboard_duration=0", "[user_stats]total_dashboard_launches=0",
                          "[user_stats]total_game_session_duration=0", "[user_stats]total_game_sessions=0",
                          "[user_stats]total_online_game_sessions=0"}));

    VadoZidor::dashboardClosed();
    EXPECT_EQ(VadoZidor::totalDashboardDuration(), 0) << "closing without opening changes nothing";

    // Appearing and disappearing count like launching and closing: each start adds a launch, and
    // each end adds the time since the start.
    VadoZidor::dashboardDidAppear();
    clock->advance(3.7);
    VadoZidor::dashboardDidDisappear();
    VadoZidor::dashboardLaunched();
    clock->advance(2.2);
    VadoZidor::dashboardClosed();
    EXPECT_EQ(VadoZidor::numberOfDashboardLaunches(), 2);
    // The times 3.7 and 2.2 are cut to 3 and 2; rounding to the nearest second would give 6.
    EXPECT_EQ(VadoZidor::totalDashboardDuration(), 5) << "3 plus 2 whole seconds";

    // A second opening before closing replaces the first one's time.
    VadoZidor::dashboardLaunched();
    clock->advance(10);
    VadoZidor::dashboardLaunched();
    clock->advance(1.5);
    VadoZidor::dashboardClosed();
    EXPECT_EQ(VadoZidor::numberOfDashboardLaunches(), 4);
    // Only the 1.5 s after the second opening count, as 1, so 5 + 1 = 6. The 10 s before it are
    // lost to this total, and keeping fractions would have given 7.
    EXPECT_EQ(VadoZidor::totalDashboardDuration(), 6);

    VadoZidor::loginGameCenterCheck();
    EXPECT_EQ(VadoZidor::numberOfGameSessions(), 1);
    EXPECT_EQ(VadoZidor::numberOfOnlineGameSessions(), 1);
    // Adds a game session but not an online one, whereas the check above added both.
    VadoZidor::loginWasAborted(false);
    EXPECT_EQ(VadoZidor::numberOfGameSessions(), 2);
    EXPECT_EQ(VadoZidor::numberOfOnlineGameSessions(), 1);

    // The run from initialisation to shutdown: 3.7 + 2.2 + 10 + 1.5 = 17.4 s, counted as 17.
    VadoZidor::shutdown();
    EXPECT_EQ(VadoZidor::totalGameSessionsDuration(), 17);
    restartDefaults();
    EXPECT_EQ(VadoZidor::totalGameSessionsDuration(), 17) << "shutdown saved the defaults";
    initializeKit();
    clock->advance(3);
    VadoZidor::shutdown();
    // The second run adds its own 3 s to the stored 17, giving 20. Starting and stopping the kit
    // adds no session, so that count stays at 2.
    EXPECT_THAT(
        params(),
        ElementsAreArray({"[user_stats]total_dashboard_duration=6", "[user_stats]total_dashboard_launches=4",
                          "[user_stats]total_game_session_duration=20", "[user_stats]total_game_sessions=2",
                          "[user_stats]total_online_game_sessions=1"}));
}
