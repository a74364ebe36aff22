// Games, profiles, credentials and settings, social notifications and push tokens: what each
// reads from its fixtures and what it refuses, keeps to itself or answers without asking.

#include "../core/RequestPathSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <mutex>

namespace kittest
{
namespace
{

// Maps element names to resource classes so that the emulator's fixture files can be parsed
// directly, without a request. The tests come in two kinds: some read a fixture through
// `parseFixture` and pick typed objects with `at`, others call the services and collect what comes
// back in `Replies` or a delegate. The fixture class sets a local user and starts two services;
// tests that need a signed-in session or another service arrange that themselves. Much of the
// state is process-wide, such as the local user, the screen registry and the device profile, so
// what a test changes there has to be put back.
VZResourceNameMap accountResources()
{
    VZResourceNameMap m;
    m.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    m.addResource(VZApplicationDescription::kResourceName, VZApplicationDescription::resourceClassRecord());
    m.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
    m.addResource(VZUserGameStat::kResourceName, VZUserGameStat::resourceClassRecord());
    m.addResource(VZGamerscore::kResourceName, VZGamerscore::resourceClassRecord());
    m.addResource(VZPlayerReview::kResourceName, VZPlayerReview::resourceClassRecord());
    m.addResource(VZGameDiscoveryCategory::kResourceName, VZGameDiscoveryCategory::resourceClassRecord());
    m.addResource(VZGameDiscoveryImageHyperlink::kResourceName,
                  VZGameDiscoveryImageHyperlink::resourceClassRecord());
    m.addResource(VZGameDiscoveryNewsItem::kResourceName, VZGameDiscoveryNewsItem::resourceClassRecord());
    m.addResource(VZUsersCredential::kResourceName, VZUsersCredential::resourceClassRecord());
    m.addResource(VZHttpBasicCredential::kResourceName, VZHttpBasicCredential::resourceClassRecord());
    m.addResource(VZUserSetting::kResourceName, VZUserSetting::resourceClassRecord());
    // A second element name for the same class: the settings fixture is expected to yield a
    // VZUserSetting for this one too.
    m.addResource("setting", VZUserSetting::resourceClassRecord());
    m.addResource(VZUserSettingPushController::kResourceName,
                  VZUserSettingPushController::resourceClassRecord());
    m.addResource(VZNewsletterSubscription::kResourceName, VZNewsletterSubscription::resourceClassRecord());
    m.addResource(VZImageUrl::kResourceName, VZImageUrl::resourceClassRecord());
    m.addResource(VZTicker::kResourceName, VZTicker::resourceClassRecord());
    return m;
}

// Gives null when the file cannot be read or is not XML. Callers can pass that straight to `at`,
// which turns it into a null pointer for them to assert on.
platform::Ref<VZPaginatedSeries> parseFixture(const std::string& name)
{
    auto data =
        platform::Data::contentsOfFile(std::string(BD_SOURCE_DIR) + "/tools/emulator/fixtures/" + name);
    if (!data)
        return nullptr;
    auto document = VZXmlDocument::xmlDocumentWithData(*data);
    return document ? VZResource::resourcesFromXml(*document, accountResources()) : nullptr;
}

// One null covers three cases: no page, an index past the end, and an object of another type. The
// pointer is not owning, so the page has to be kept for as long as it is used.
template <class T> T* at(const platform::Ref<VZPaginatedSeries>& page, std::size_t i)
{
    return page && i < page->count() ? dynamic_cast<T*>(page->objectAtIndex(i).get()) : nullptr;
}

// Collects the outcome of a service call. Tests wait on the size of `successes` or on `failures`,
// so an answer of either kind can end the wait.
struct Replies : public platform::Object, public VZCallbackable
{
    // Agreeing at all times means that no reply is held back on account of the receiver.
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Object* o)
    {
        std::lock_guard lock(m);
        // Storing a Ref keeps the object alive after the callback returns, so the test can examine
        // it later.
        successes.emplace_back(o);
    }
    void onFailure(platform::Object*)
    {
        std::lock_guard lock(m);
        ++failures;
    }
    std::mutex m;
    std::vector<platform::Ref<platform::Object>> successes;
    int failures = 0;
};

class GameAndAccountServicesTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A failed assertion in the base setup only leaves that function, so it must be looked for
        // here before anything is built on top of it.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The id has to agree with the fixtures: the local player's stats in the played-games file
        // are found through it.
        auto local = platform::make<VZUser>();
        local->setResourceId(std::string("4242"));
        VadoZidor::setLocalUser(local);
        VZClientApplicationService::initializeService();
        VZPushNotificationService::initializeService();
    }
    void TearDown() override
    {
        VZPushNotificationService::shutdownService();
        VZClientApplicationService::shutdownService();
        // The registry is static, so screens and actions left in it would still be open to rows in
        // later tests.
        VZUserSettingPushController::clearRegistry();
        RequestPathTest::TearDown();
    }
};

TEST_F(GameAndAccountServicesTest, FixturesReadIntoTheirFields)
{
    auto description = parseFixture("application-description.xml");
    auto* d = at<VZApplicationDescription>(description, 0);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->iconUrl) << "an empty icon URL is none";
    EXPECT_EQ(d->extendedDescription, "Long & detailed");
    EXPECT_EQ(d->applicationId, "app-9");

    auto games = parseFixture("played-games.xml");
    auto* game = at<VZPlayedGame>(games, 0);
    auto* other = at<VZPlayedGame>(games, 1);
    ASSERT_TRUE(game && other);
    EXPECT_EQ(game->totalGamerscore, 500u);
    EXPECT_EQ(game->friendsWithApp, 3u);
    EXPECT_TRUE(game->favorite);
    ASSERT_EQ(game->userGameStats.size(), 3u);
    // The game has three stats and the local user's is at index 1, so taking the first in the list
    // would be wrong. Comparing addresses shows that the stored object itself comes back, not an
    // equal copy.
    auto mine = game->getLocalUsersGameStat();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine.get(), game->userGameStats[1].get()) << "the first stat of the local user";
    EXPECT_EQ(mine->userGamerScore, 40u);
    EXPECT_TRUE(mine->userFavoritedGame);
    EXPECT_FALSE(game->isOwnedByCurrentUser()) << "the first stat says not owned";
    // A game with no stat for the local user gives null here, and ownership then reads as false
    // instead of failing.
    EXPECT_FALSE(other->getLocalUsersGameStat());
    EXPECT_FALSE(other->isOwnedByCurrentUser());

    auto page = parseFixture("discovery-page.xml");
    ASSERT_TRUE(page);
    // One page mixes four objects of three different classes; each becomes the class registered
    // for its element name and keeps its place.
    ASSERT_EQ(page->count(), 4u);
    auto* banner = at<VZGameDiscoveryImageHyperlink>(page, 0);
    ASSERT_TRUE(banner);
    EXPECT_FLOAT_EQ(banner->secondsToDisplay, 2.5f);
    EXPECT_FALSE(banner->isIPurchaseLink());
    EXPECT_TRUE(banner->isCategoryLink());
    EXPECT_EQ(at<VZGameDiscoveryNewsItem>(page, 1)->subtitle, "Today");
    EXPECT_EQ(at<VZGameDiscoveryCategory>(page, 2)->targetDiscoveryPageTitle, "Puzzles");
    EXPECT_TRUE(at<VZPlayedGame>(page, 3));

    auto score = parseFixture("gamerscore.xml");
    ASSERT_TRUE(at<VZGamerscore>(score, 0));
    EXPECT_EQ(at<VZGamerscore>(score, 0)->gamerscore, 1234u);
    EXPECT_EQ(at<VZGamerscore>(score, 0)->userId, 4242u);

    auto credentials = parseFixture("credentials.xml");
    auto* facebook = at<VZUsersCredential>(credentials, 0);
    auto* basic = at<VZUsersCredential>(credentials, 1);
    ASSERT_TRUE(facebook && basic);
    EXPECT_TRUE(facebook->isFacebook());
    EXPECT_FALSE(facebook->hasGlobalPermissions()) << "only the text \"true\"";
    EXPECT_TRUE(facebook->isLinked());
    EXPECT_TRUE(basic->isHttpBasic());
    EXPECT_TRUE(basic->hasGlobalPermissions());
    EXPECT_FALSE(basic->isLinked());

    auto settings = parseFixture("settings.xml");
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->count(), 4u);
    EXPECT_EQ(at<VZUserSetting>(settings, 0)->key, "online");
    EXPECT_EQ(at<VZUserSetting>(settings, 1)->name, "Sound") << "\"setting\" is a user setting too";
    EXPECT_FALSE(at<VZUserSettingPushController>(settings, 2)->selectorToCall);

    auto newsletter = parseFixture("newsletter.xml");
    // The developer is a nested resource, so it is checked for null before its name is read.
    ASSERT_TRUE(at<VZNewsletterSubscription>(newsletter, 0) &&
                at<VZNewsletterSubscription>(newsletter, 0)->developer);
    EXPECT_EQ(at<VZNewsletterSubscription>(newsletter, 0)->developer->name(), "Studio");
    // The page is a temporary that lives to the end of the statement, just long enough for the
    // pointer from `at` to be read.
    EXPECT_EQ(at<VZImageUrl>(parseFixture("image-url.xml"), 0)->url, "https://img.example/event.png");
    EXPECT_EQ(at<VZTicker>(parseFixture("tickers.xml"), 0)->message, "Second Player beat your score");

    EXPECT_EQ(VZUsersCredential::getDisplayNameForCredentialType("snclient").value_or(""), "Facebook");
    EXPECT_EQ(VZUsersCredential::getDisplayNameForCredentialType("twitter").value_or(""), "Twitter");
    EXPECT_EQ(VZUsersCredential::getDisplayNameForCredentialType("http_basic").value_or(""),
              "Email & Password");
    // A type without a display name gives nullopt, not an empty string or the raw type.
    EXPECT_FALSE(VZUsersCredential::getDisplayNameForCredentialType("email"));
}

TEST_F(GameAndAccountServicesTest, ThePasswordHashSaltAndTokenAreNeverWrittenOut)
{
    // The capture starts before parsing, so lines logged while the credential is read are checked
    // as well as those from writing it.
    platform::LogCapture capture;
    auto settings = parseFixture("settings.xml");
    auto* basic = at<VZHttpBasicCredential>(settings, 3);
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->email, "player@example.org");
    EXPECT_TRUE(basic->rememberToken);
    EXPECT_TRUE(basic->verified);
    const std::string xml = basic->toResourceArrayXml();
    const platform::Data archive = basic->archive();
    // Taken after both the XML and the archive have been made, so their log lines are included.
    const auto logged = capture.lines();
    // The list mixes stored values with field names, so neither a value nor an empty element
    // bearing the name may appear in the XML, the archive or the log.
    for (const char* secret : {"5f933566e6a228758725650790720349", "s4lt", "crypted_password", "salt",
                               "remember_token>", "rememberToken\""})
    {
        SCOPED_TRACE(secret);
        EXPECT_EQ(xml.find(secret), std::string::npos) << xml;
        EXPECT_EQ(archive.toString().find(secret), std::string::npos);
        for (const auto& line : logged)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // Shows that the XML does hold the credential's other fields; an empty text would pass every
    // check above. A true flag is written as 1.
    EXPECT_NE(xml.find("<verified>1</verified>"), std::string::npos) << xml;
    // Reading the archive back must restore the ordinary fields, while the flag that was true
    // before comes back false.
    auto back = VZHttpBasicCredential::unarchive(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, "4242");
    EXPECT_EQ(back->email, "player@example.org");
    EXPECT_TRUE(back->verified);
    EXPECT_EQ(back->createdAt, "2010-01-01");
    EXPECT_FALSE(back->rememberToken) << "the login token flag is not stored";
    // An archive of a user is refused with null instead of giving a half-filled credential.
    EXPECT_FALSE(VZHttpBasicCredential::unarchive(platform::make<VZUser>()->archive()))
        << "another kind of archive";
}

// Stands for a loaded screen; the counter shows how often its action ran.
struct Host : public platform::Object
{
    int refreshed = 0;
};

// Screens that load a Host for any name and note the names.
struct LoadingScreens : public vz::KitScreens
{
    // Succeeds for any name, so when a screen does not open, the refusal must have come from the
    // push controller and not from the loader.
    platform::Ref<platform::Object> loadController(const std::string& name) override
    {
        loaded.push_back(name);
        last = platform::make<Host>();
        return last;
    }
    std::vector<std::string> loaded;
    platform::Ref<Host> last;
};

// Runs without the emulator fixture, so it installs its own subsystems and must remove them, and
// the registry entries, at the end.
TEST(VZUserSettingPushControllerTest, ARowOpensOnlyRegisteredScreensAndRunsOnlyTheirActions)
{
    auto screens = std::make_shared<LoadingScreens>();
    VadoZidor::setSubsystems({std::make_shared<vz::KitServices>(), screens});
    // Registering an action also allows its screen: "SettingsNotifications" is never passed to
    // registerScreen, yet its rows are expected to open.
    VZUserSettingPushController::registerAction("SettingsNotifications", "refresh",
                                                [](platform::Object& c)
                                                {
                                                    // The action receives a plain Object, so it checks
                                                    // the type before counting.
                                                    if (auto* h = dynamic_cast<Host*>(&c))
                                                        ++h->refreshed;
                                                });
    // Allows the screen but gives it no action, which is what the case with another screen's
    // action relies on.
    VZUserSettingPushController::registerScreen("SettingsPrivacy");
    struct Case
    {
        const char* what;
        const char* screen;
        const char* selector;
        bool opens;
        int actions;
    };
    // The name of the screen decides whether anything opens, and the action is looked up only
    // under that screen. An unknown or empty action still opens the screen and simply runs
    // nothing.
    const Case cases[] = {
        {"registered screen and action", "SettingsNotifications", "refresh", true, 1},
        {"registered screen, empty action", "SettingsNotifications", "", true, 0},
        {"an action the screen does not have", "SettingsNotifications", "dealloc", true, 0},
        {"another screen's action", "SettingsPrivacy", "refresh", true, 0},
        {"a screen the settings may not open", "WebBrowser", "refresh", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto row = platform::make<VZUserSettingPushController>();
        row->controllerName = c.screen;
        row->setSelectorToCall(c.selector);
        // Cleared in each round, so a screen loaded by the previous case cannot be taken for this
        // one's.
        screens->loaded.clear();
        screens->last = nullptr;
        auto controller = row->getController();
        EXPECT_EQ(static_cast<bool>(controller), c.opens);
        // Zero loads for the refused screen show that the name is checked before the loader is
        // asked, not afterwards.
        EXPECT_EQ(screens->loaded.size(), c.opens ? 1u : 0u);
        if (c.opens)
        {
            ASSERT_TRUE(screens->last);
            EXPECT_EQ(screens->last->refreshed, c.actions);
        }
    }
    VZUserSettingPushController::clearRegistry();
    VadoZidor::setSubsystems({});
}

TEST_F(GameAndAccountServicesTest, TheRunningGamesProfileIsAnsweredWithoutAsking)
{
    auto r = platform::make<Replies>();
    VZDelegate s(r.get(), &Replies::onSuccess);
    VZDelegate f(r.get(), &Replies::onFailure);
    const std::size_t logged = loggedRequests("").size();
    // Falls back to an empty id when there is no running profile; the third call below then
    // repeats the second.
    const std::string running =
        VadoZidor::localGameProfileInfo() ? VadoZidor::localGameProfileInfo()->resourceId() : "";
    // A false return here means that no request was made, not that the call failed: all three
    // calls still deliver a success, and the wait below collects it.
    EXPECT_FALSE(VZClientApplicationService::getGameProfilePageInfo(std::nullopt, s, f));
    EXPECT_FALSE(VZClientApplicationService::getGameProfilePageInfo(std::string(""), s, f));
    EXPECT_FALSE(VZClientApplicationService::getGameProfilePageInfo(running, s, f));
    ASSERT_TRUE(waitUntil([&] { return r->successes.size() == 3; }));
    for (const auto& o : r->successes)
    {
        auto* page = dynamic_cast<VZPaginatedSeries*>(o.get());
        ASSERT_TRUE(page && page->count() == 1);
        EXPECT_TRUE(dynamic_cast<VZGameProfilePageInfo*>(page->objectAtIndex(0).get()));
    }
    EXPECT_EQ(loggedRequests("").size(), logged);
}

// Another game's record from the service: compared with another player it carries both players'
// standing (the local achievements score under its "local_user_" name, a negative and the largest
// 32-bit score read as they are); with an empty user to compare it is the plain record.
TEST_F(GameAndAccountServicesTest, AnotherGamesProfileComesComparedOrPlain)
{
    ASSERT_TRUE(authenticate());
    struct Case
    {
        const char* name;
        std::optional<std::string> compared;
        bool comparison;
    };
    const Case cases[] = {{"compared", std::string("77"), true},
                          {"empty compared user", std::string(""), false},
                          {"no compared user", std::nullopt, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh receiver for each case, so the counts start at zero and a reply is never
        // credited to the wrong case.
        auto r = platform::make<Replies>();
        ASSERT_TRUE(VZClientApplicationService::getGameProfilePageComparisonInfo(
            std::string("app-3"), c.compared, VZDelegate(r.get(), &Replies::onSuccess),
            VZDelegate(r.get(), &Replies::onFailure)));
        // Waits for either outcome, so a failure ends the wait at once and the next line reports
        // it, instead of running into the time limit.
        ASSERT_TRUE(waitUntil([&] { return r->successes.size() + r->failures > 0; }));
        ASSERT_EQ(r->successes.size(), 1u);
        const auto page = platform::ref_cast<VZPaginatedSeries>(r->successes.front());
        ASSERT_TRUE(page && page->count() == 1);
        const VZGameProfilePageInfo* info = nullptr;
        if (c.comparison)
        {
            auto* comparison = at<VZGameProfilePageComparisonInfo>(page, 0);
            ASSERT_TRUE(comparison);
            EXPECT_EQ(comparison->localUsersAchievementsScore, 120);
            EXPECT_EQ(comparison->comparedUsersAchievementsScore, -5);
            EXPECT_EQ(comparison->localUsersChallengesScore, 7);
            EXPECT_EQ(comparison->comparedUsersChallengesScore, 9);
            EXPECT_EQ(comparison->localUsersLeaderboardsScore, 2147483647);
            EXPECT_EQ(comparison->comparedUsersLeaderboardsScore, 3);
            // A comparison wraps the plain record, so both shapes end in the same pointer and
            // share the checks below. The pointer is only borrowed from `page`.
            info = comparison->gameProfilePageInfo.get();
        }
        else
            info = at<VZGameProfilePageInfo>(page, 0);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->resourceId(), "app-3");
        EXPECT_EQ(info->shortName, "Other");
        EXPECT_TRUE(info->hasLeaderboards);
        EXPECT_FALSE(info->ownedByLocalPlayer);
    }
    const auto sent = loggedRequests("/apps/app-3.xml");
    // One request per case, in table order, so index 0 is the compared call and index 1 the one
    // with the empty user.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[0].find("compared_user_id"), std::string::npos);
    EXPECT_EQ(sent[1].find("compared_user_id"), std::string::npos) << "an empty user compares with no one";
}

TEST_F(GameAndAccountServicesTest, SocialNotificationsAndPushTokens)
{
    auto n = platform::make<VZSocialNotification>();
    ASSERT_TRUE(n->initWithTextImageNamed("x", "trophy", std::string("")));
    EXPECT_FALSE(n->url) << "an empty link is none";
    EXPECT_EQ(n->imageType.value_or(""), "notification_images");
    // Adding 1, 0 and 1 again must give {1, 0}: a repeat is dropped and the order of first adding
    // is kept.
    for (int network : {1, 0, 1})
        n->addSendToNetwork(network);
    EXPECT_EQ(n->sendToNetworks, (std::vector<int>{1, 0}));
    n->clearSendToNetworks();
    EXPECT_TRUE(n->sendToNetworks.empty());

    struct TokenCase
    {
        std::vector<unsigned char> bytes;
        const char* text;
    };
    // The token is written as lower-case hex in groups of four bytes, joined by an escaped space.
    // Six bytes give "0a1b2c3d", then "%20", then the short group "4e5f"; exactly four bytes get
    // no separator at the end, and no bytes give an empty text.
    const TokenCase tokens[] = {
        {{0x0a, 0x1b, 0x2c, 0x3d}, "0a1b2c3d"},
        {{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}, "0a1b2c3d%204e5f"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, "00010203%2004050607%2008"},
        {{}, ""},
    };
    for (const auto& c : tokens)
        EXPECT_EQ(VZPushNotificationService::deviceTokenText(platform::Data(c.bytes.data(), c.bytes.size())),
                  c.text);
    EXPECT_STREQ(VZPushNotificationService::pushEnvironment(), "sandbox")
        << "the development build's setting";

    auto r = platform::make<Replies>();
    EXPECT_FALSE(VZPushNotificationService::setDeviceToken(
        std::nullopt, VZDelegate(r.get(), &Replies::onSuccess), VZDelegate(r.get(), &Replies::onFailure)));
    // Checked without a wait: with no token the failure callback runs before the call returns, and
    // nothing is sent.
    EXPECT_EQ(r->failures, 1);
    EXPECT_TRUE(r->successes.empty());
    EXPECT_TRUE(loggedRequests("push_notification_device_tokens.xml").empty());
}

TEST_F(GameAndAccountServicesTest, DiscoveryOrientationIsIpadOnALargeScreen)
{
    // The profile belongs to the whole process, so it is kept here and put back at the end.
    const auto saved = platform::Device::profile();
    struct Case
    {
        bool tablet;
        int orientation;
        const char* text;
    };
    // A tablet answers "ipad" whichever way it is held. On a phone 1 and 2 read as portrait, 3 and
    // 4 as landscape.
    const Case cases[] = {{true, 1, "ipad"},       {true, 3, "ipad"},       {false, 1, "portrait"},
                          {false, 3, "landscape"}, {false, 4, "landscape"}, {false, 2, "portrait"}};
    for (const auto& c : cases)
    {
        platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet()
                                              : platform::DeviceProfile::phone());
        VadoZidor::setDashboardOrientation(c.orientation);
        EXPECT_EQ(VZGameDiscoveryService::orientationText(), c.text) << c.tablet << " " << c.orientation;
    }
    VadoZidor::setDashboardOrientation(1);
    platform::Device::setProfile(saved);
}

} // namespace
} // namespace kittest

namespace kittest
{
namespace
{

// Starts the count at -1 so that a reply with no games, which would set 0, can be told from no
// reply at all.
struct FeaturedEvents : public VZPlayedGameDelegate
{
    void didGetFeaturedGames(const std::vector<platform::Ref<platform::Object>>& games) override
    {
        count = static_cast<int>(games.size());
    }
    void didFailGetFeaturedGames() override { ++failures; }
    int count = -1, failures = 0;
};

TEST_F(GameAndAccountServicesTest, FeaturedGamesReachTheDelegateUntilItIsCleared)
{
    ASSERT_TRUE(authenticate());
    // The shared fixture does not start this service, so the test starts it and stops it again at
    // the end.
    VZGameDiscoveryService::initializeService();
    FeaturedEvents events;
    // `events` is a local object, so the delegate must be cleared before the test returns; the
    // second half of the test does that.
    VZPlayedGame::setDelegate(&events);
    ASSERT_TRUE(VZPlayedGame::getFeaturedGames());
    // Accepts a failure as well, so a refused request shows up as a wrong count below and not as a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return events.count >= 0 || events.failures > 0; }));
    EXPECT_EQ(events.count, 4) << "every object of the page, in order";
    // Cleared while a request runs: its handle goes, the request runs on, its reply reaches no one.
    events.count = -1;
    ASSERT_TRUE(VZPlayedGame::getFeaturedGames());
    EXPECT_FALSE(VZRequestHandlesForModule::handlesForModule(VZPlayedGame::kModule).empty());
    // Done while the request is still running, with the handle seen in the list just before, so
    // the empty list that follows is the effect of this call.
    VZPlayedGame::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZPlayedGame::kModule).empty());
    // Waiting until nothing is pending gives the late reply its chance to arrive. Only then does
    // an unchanged count show that it was not delivered.
    ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    // Two logged requests show that the second one really reached the service although its handle
    // had been dropped.
    EXPECT_EQ(loggedRequests("/developers_picks.xml").size(), 2u);
    EXPECT_EQ(events.count, -1);
    VZGameDiscoveryService::shutdownService();
}

} // namespace
} // namespace kittest
