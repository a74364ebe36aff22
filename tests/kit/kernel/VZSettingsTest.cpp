/*
 * Drives the kit's process-wide start-up state: host facts, the settings read from a property
 * list, and the reachability of the game server. The order matters. Facts are set first,
 * VZSettings::Initialize reads the file they lead to, and VZReachability::Initialize then needs
 * those settings to find its host. The fixture puts facts in place before a test and takes
 * everything down in reverse afterwards, so tests don't see each other's state. The system version
 * tests read the facts directly, without settings, and the date and colour tests need none of
 * this.
 */
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSystem.h"

#include "KernelTestSupport.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// The common starting point: tests take a copy and change the fields they are about.
// settingsEnvironment stays unset, which leaves the choice of environment to the settings file.
vz::HostFacts testFacts()
{
    vz::HostFacts facts;
    facts.bundlePath = kerneltest::fixture("bundle");
    facts.bundleIdentifier = "org.example.brinedash";
    facts.bundleVersion = "2.10.3";
    facts.localeIdentifier = "fr_FR";
    facts.deviceModel = "phone";
    facts.systemName = "PhoneOS";
    facts.systemVersion = "4.2.1";
    facts.hardwareMachine = "phone3,1";
    return facts;
}

// Holds no data itself, since the state under test is global. Tests call Initialize themselves,
// because some must change the facts or overrides first.
class VZSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { vz::setHostFacts(testFacts()); }
    void TearDown() override
    {
        // Reachability goes first because it was built from the settings. Both shutdowns also run
        // after tests that never started these objects or have already shut them down.
        VZReachability::Shutdown();
        VZSettings::Shutdown();
        platform::Reachability::setTestStatus(std::nullopt);
        // Empty facts again, so that a test outside this fixture doesn't inherit the bundle path
        // or version used here.
        vz::setHostFacts({});
    }
};

TEST_F(VZSettingsTest, LifeCycleAndLookup)
{
    EXPECT_EQ(VZSettings::Instance(), nullptr);
    VZSettings::Initialize();
    VZSettings* s = VZSettings::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->environment(), "test");
    EXPECT_EQ(s->getSetting("server-url"), "http://127.0.0.1:9/");
    EXPECT_EQ(s->getSetting("presence-host"), "127.0.0.1");
    EXPECT_EQ(s->getSetting("facebook-application-key"), "test-application-key");
    EXPECT_EQ(s->getSetting("facebook-callback-url"), "http://127.0.0.1:9/") << "defaults to server-url";
    // Values are handed out as text, so "30" and "true" are left to the caller to convert.
    EXPECT_EQ(s->getSetting("poll-interval"), "30");
    EXPECT_EQ(s->getSetting("use-compression"), "true");
    // A setting that can't be given is an empty optional, which a caller can tell from an empty
    // string.
    EXPECT_EQ(s->getSetting("ignored-list"), std::nullopt);
    EXPECT_EQ(s->getSetting("debug-override-key"), std::nullopt);
    // Start-up facts.
    EXPECT_EQ(s->clientBundleIdentifier(), "org.example.brinedash");
    EXPECT_EQ(s->clientBundleVersion(), "2.10.3");
    EXPECT_EQ(s->localeIdentifier(), "fr_FR");
    EXPECT_EQ(s->deviceModel(), "phone");
    EXPECT_EQ(s->systemName(), "PhoneOS");
    EXPECT_EQ(s->systemVersion(), "4.2.1");
    VZSettings::Shutdown();
    // After Shutdown there is no instance, so code must ask for Instance() again and be ready for
    // null.
    EXPECT_EQ(VZSettings::Instance(), nullptr);
}

TEST_F(VZSettingsTest, EnvironmentChoiceAndOverrides)
{
    auto facts = testFacts();
    // An environment named in the facts wins over the file's own choice. This one has a callback
    // URL of its own, so the default taken from server-url doesn't apply.
    facts.settingsEnvironment = "staging";
    vz::setHostFacts(facts);
    // Set before Initialize so that the first reading includes it. The environment has no
    // presence-host, as the last check shows, so an override can add a key as well as replace one.
    VZSettings::setOverrides({{"presence-host", std::string("presence.local")}});
    VZSettings::Initialize();
    auto* s = VZSettings::Instance();
    EXPECT_EQ(s->getSetting("server-url"), "http://localhost:8801/");
    EXPECT_EQ(s->getSetting("facebook-callback-url"), "http://localhost:8802/session_proxy/");
    EXPECT_EQ(s->getSetting("presence-host"), "presence.local");
    // The overrides hold for a new reading of the file, until the settings are shut down.
    VZSettings::Initialize();
    EXPECT_EQ(VZSettings::Instance()->getSetting("presence-host"), "presence.local");
    // Shutdown drops the overrides too: the next reading of the same file finds no presence-host.
    VZSettings::Shutdown();
    VZSettings::Initialize();
    EXPECT_EQ(VZSettings::Instance()->getSetting("presence-host"), std::nullopt);
}

TEST_F(VZSettingsTest, FactsFromTheMainBundleAndTheDevice)
{
    platform::Bundle::setMainBundlePath(kerneltest::fixture("bundle"));
    // Clears what SetUp put in, so the values must come from elsewhere: the version changes from
    // 2.10.3 to the 1.2 of the main bundle.
    vz::setHostFacts({});
    VZSettings::Initialize();
    auto* s = VZSettings::Instance();
    EXPECT_EQ(s->getSetting("server-url"), "http://127.0.0.1:9/");
    EXPECT_EQ(s->clientBundleIdentifier(), "org.example.kerneltest");
    EXPECT_EQ(s->clientBundleVersion(), "1.2");
    EXPECT_EQ(s->systemVersion(), platform::Device::currentDevice()->systemVersion());
    EXPECT_EQ(s->deviceModel(), platform::Device::currentDevice()->model());
    EXPECT_EQ(s->localeIdentifier(), "en_US");
}

TEST_F(VZSettingsTest, BadFilesLeaveNoSettings)
{
    bdtest::TempDir dir;
    struct Case
    {
        // Null means that no file is written at all, which differs from a file with bad content.
        const char* content;
        // Empty leaves the choice to the file, as where the file itself names x. In the last case
        // "a" does exist, but as a string and not a dictionary, so it counts as no environment.
        const char* environment;
        const char* why;
    } cases[] = {
        {nullptr, "", "cannot read"},
        {"not a plist", "", "not a property list dictionary"},
        {"<plist><array/></plist>", "", "not a property list dictionary"},
        {"<plist><dict/></plist>", "", "names no environment"},
        {"<plist><dict><key>environment</key><string>x</string></dict></plist>", "", "no environment \"x\""},
        {"<plist><dict><key>environments</key><dict><key>a</key><string>s</string></dict></dict></plist>",
         "a", "no environment \"a\""},
    };
    for (const auto& c : cases)
    {
        std::string path = dir.file(VZSettings::kSettingsFileName + std::string(".plist"));
        // The rounds share one path, so the file of the round before is removed first; a null case
        // would otherwise read it.
        std::remove(path.c_str());
        if (c.content)
            std::ofstream(path) << c.content;
        auto facts = testFacts();
        facts.bundlePath = dir.path();
        facts.settingsEnvironment = c.environment;
        vz::setHostFacts(facts);
        // Opened before Initialize, which logs the reason, and anew in each round so that an
        // earlier message can't satisfy this one's check.
        platform::LogCapture log;
        // There is no Shutdown between rounds, so Initialize also has to replace the settings of
        // the round before.
        VZSettings::Initialize();
        // A bad file still leaves an instance. Callers then meet missing settings, not a null
        // pointer.
        ASSERT_NE(VZSettings::Instance(), nullptr);
        EXPECT_EQ(VZSettings::Instance()->getSetting("server-url"), std::nullopt);
        EXPECT_TRUE(log.contains(c.why)) << c.why;
        EXPECT_EQ(VZSettings::Instance()->clientBundleVersion(), "2.10.3") << "facts are still recorded";
    }
}

TEST_F(VZSettingsTest, BinaryPropertyListFromTheIndependentTool)
{
    if (!bdtest::requireTool("/usr/bin/plistutil"))
        return;
    bdtest::TempDir dir;
    int status = -1;
    // The converted copy keeps the file name, because the facts below name the temporary directory
    // as the bundle path and the file is looked up there by name.
    kerneltest::runProgram({"/usr/bin/plistutil", "-i",
                            kerneltest::fixture("bundle/vadozidor_internal_settings.plist"), "-o",
                            dir.file("vadozidor_internal_settings.plist"), "-f", "bin"},
                           &status);
    // Without the converted file the checks below would fail for a reason that has nothing to do
    // with reading it.
    ASSERT_EQ(status, 0);
    auto facts = testFacts();
    facts.bundlePath = dir.path();
    vz::setHostFacts(facts);
    VZSettings::Initialize();
    EXPECT_EQ(VZSettings::Instance()->getSetting("server-url"), "http://127.0.0.1:9/");
    EXPECT_EQ(VZSettings::Instance()->getSetting("use-compression"), "true");
}

TEST_F(VZSettingsTest, TheHostApplicationsFileReads)
{
    std::string environment;
    std::string error;
    // Reads a file without touching the global instance: the settings are returned, the chosen
    // environment and the error text come back through the arguments.
    auto settings = VZSettings::readSettingsFile(
        bdtest::sourceDir() + "/assets/vadozidor_internal_settings.plist", environment, &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(environment, "local");
    std::string url = (*settings)["server-url"].stringValue();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the port open.
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(url.back(), '/');
}

// Keeps the changes in the order they arrive, as pairs of previous and new status.
class Watcher : public VZIReachabilityObserver
{
public:
    void onGameServerReachabilityChanges(int previous, int now) override
    {
        changes.emplace_back(previous, now);
    }
    std::vector<std::pair<int, int>> changes;
};

TEST_F(VZSettingsTest, ReachabilityOfTheGameServer)
{
    (void)platform::RunLoop::main();
    EXPECT_EQ(VZReachability::Instance(), nullptr);
    VZSettings::Initialize();
    VZReachability::Initialize();
    auto* r = VZReachability::Instance();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->hostName(), "127.0.0.1");
    EXPECT_TRUE(r->isGameServerReachable()) << "a loopback server counts as reachable";
    // The recorded changes below use the same numbers: 2 is the status at the start, 0 is
    // NotReachable and 1 is ReachableViaWWAN.
    EXPECT_EQ(r->status(), 2);

    Watcher watcher, removed;
    r->addObserver(&watcher);
    r->addObserver(&removed);
    r->removeObserver(&removed);
    ASSERT_NE(r->source(), nullptr);
    r->source()->setStatus(platform::Reachability::NotReachable);
    // Changes arrive while the run loop turns, not inside setStatus. Waiting for the first before
    // setting the second keeps the two apart and in a known order.
    ASSERT_TRUE(kerneltest::runUntil([&] { return !watcher.changes.empty(); }));
    EXPECT_FALSE(r->isGameServerReachable());
    r->source()->setStatus(platform::Reachability::ReachableViaWWAN);
    ASSERT_TRUE(kerneltest::runUntil([&] { return watcher.changes.size() == 2; }));
    EXPECT_TRUE(r->isGameServerReachable());
    EXPECT_EQ(watcher.changes, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}}));
    // Checked after two changes have reached the other observer, so an empty list isn't merely a
    // delivery still to come.
    EXPECT_TRUE(removed.changes.empty());
    // The observers are locals registered by address, so reachability is shut down while they
    // still exist.
    VZReachability::Shutdown();
    EXPECT_EQ(VZReachability::Instance(), nullptr);
}

// Even with no settings instance to ask, reachability must come up and answer "unreachable".
TEST_F(VZSettingsTest, NoServerSettingMeansUnreachable)
{
    platform::LogCapture log;
    VZReachability::Initialize(); // settings not initialised
    ASSERT_NE(VZReachability::Instance(), nullptr);
    EXPECT_FALSE(VZReachability::Instance()->isGameServerReachable());
    EXPECT_TRUE(log.contains("no game server host"));
}

TEST_F(VZSettingsTest, SystemVersionTests)
{
    struct Case
    {
        const char* version;
        // The first flag means major version 2 exactly; the others are lower limits of 3.0, 4.0
        // and 4.1. Numbers are compared, not text: 12.0 passes all three limits although "1" sorts
        // before "3", and 20.1 is not taken for version 2.
        bool two, three, four, fourOne;
    } cases[] = {
        {"2.2.1", true, false, false, false},  {"2", true, false, false, false},
        {"3.0", false, true, false, false},    {"3.1.3", false, true, false, false},
        {"4.0", false, true, true, false},     {"4.0.2", false, true, true, false},
        {"4.1", false, true, true, true},      {"4.2.1", false, true, true, true},
        {"4.10", false, true, true, true},     {"12.0", false, true, true, true},
        {"1.1.4", false, false, false, false}, {"20.1", false, true, true, true},
    };
    for (const auto& c : cases)
    {
        // The version functions look at the facts when called, so replacing them is enough and no
        // Initialize is needed.
        auto facts = testFacts();
        facts.systemVersion = c.version;
        vz::setHostFacts(facts);
        EXPECT_EQ(is2PointOhSystemVersion(), c.two) << c.version;
        EXPECT_EQ(is3PointOhSystemVersion(), c.three) << c.version;
        EXPECT_EQ(is4PointOhSystemVersion(), c.four) << c.version;
        EXPECT_EQ(is4Point1SystemVersion(), c.fourOne) << c.version;
    }
    EXPECT_EQ(getHardwareVersion(), "phone3,1");

    // Without a version of its own the host takes the device profile's.
    auto saved = platform::Device::profile();
    auto profile = saved;
    profile.systemVersion = "3.1.3";
    profile.hardwareModel = "profile-hw";
    platform::Device::setProfile(profile);
    vz::setHostFacts({});
    EXPECT_TRUE(is3PointOhSystemVersion());
    EXPECT_FALSE(is4PointOhSystemVersion());
    EXPECT_EQ(getHardwareVersion(), "profile-hw");
    // The profile is global and TearDown doesn't restore it, so it is put back here.
    platform::Device::setProfile(saved);
    auto facts = testFacts();
    facts.documentsDirectory = "/data/Documents";
    vz::setHostFacts(facts);
    EXPECT_EQ(VZTransactionalSaveFile::getSavePathForFile("dedir_offline"), "/data/Documents/dedir_offline");
}

TEST(VZDateFormatters, ServerHttpAndNormalForms)
{
    // 2011-03-05 17:04:09 UTC.
    platform::Date date{1299344649};
    EXPECT_EQ(railsFormatter().stringFromDate(date), "2011-03-05T17:04:09Z");
    auto parsed = railsFormatter().dateFromString("2011-03-05T17:04:09Z");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->secondsSince1970, date.secondsSince1970);
    EXPECT_FALSE(railsFormatter().dateFromString("2011-03-05 17:04:09"));
    // Month 13 is refused and not rolled over into January of the next year.
    EXPECT_FALSE(railsFormatter().dateFromString("2011-13-05T17:04:09Z"));
    EXPECT_EQ(httpFormatter().stringFromDate(date), "Sat, 05 Mar 2011 17:04:09 +0000");
    // The offset is taken off: 19:04:09 at +0200 is 17:04:09 UTC, the same instant as above.
    auto http = httpFormatter().dateFromString("Sat, 05 Mar 2011 19:04:09 +0200");
    ASSERT_TRUE(http);
    EXPECT_EQ(http->secondsSince1970, date.secondsSince1970);
    // Pacific time: winter PST (UTC-8), summer PDT (UTC-7).
    EXPECT_EQ(normalFormatter().stringFromDate(date), "Mar 05, 2011 09:04AM");
    // This instant is 17:04:09 UTC on 5 July, so seven hours less gives 10:04AM; the March one
    // loses eight and gives 09:04AM. A fixed offset would get one of them wrong.
    EXPECT_EQ(normalFormatter().stringFromDate(platform::Date{1309885449}), "Jul 05, 2011 10:04AM");
}

TEST(VZColorsTest, KitColours)
{
    // Components are fractions of 255, so 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(VZColors::navBarColor()->red(), 128 / 255.0f);
    EXPECT_FLOAT_EQ(VZColors::navBarColor()->blue(), 128 / 255.0f);
    EXPECT_FLOAT_EQ(VZColors::darkGreen()->green(), 81 / 255.0f);
    EXPECT_FLOAT_EQ(VZColors::brightGreen()->red(), 174 / 255.0f);
    for (const auto* c : {&VZColors::navBarColor(), &VZColors::darkGreen(), &VZColors::brightGreen()})
        EXPECT_FLOAT_EQ((*c)->alpha(), 1.0f);
}

} // namespace
