// The kit's own start: its settings checked once, at the call; what it starts, and what its stop
// takes back.

#include "kit/app/VZKitStart.h"

#include "kit/core/VZRequestPathServices.h"
#include "kit/core/VadoZidor.h"
#include "kit/facebook/SNSession.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLConnection.h"
#include "platform/security/Keychain.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

vz::app::Settings validSettings()
{
    vz::app::Settings s;
    s.productKey = "game-key";
    s.productSecret = "game-secret-42";
    return s;
}

} // namespace

TEST(KitAppSettings, AreReadByTheKeysOfTheSettingsFile)
{
    const platform::Dictionary file{{"product-key", std::string("k")},
                                    {"product-secret", std::string("s")},
                                    {"server-url", std::string("https://kit.example/")},
                                    {"presence-host", std::string("")},
                                    {"presence-port", 61613},
                                    {"extra-ca-file", std::string("/etc/ca.pem")}};
    const auto s = vz::app::Settings::fromDictionary(file);
    EXPECT_EQ(s.productKey, "k");
    EXPECT_EQ(s.productSecret, "s");
    EXPECT_EQ(s.serverUrl, "https://kit.example/");
    EXPECT_EQ(s.presenceHost, std::nullopt) << "an empty text is left out";
    EXPECT_EQ(s.presencePort, std::nullopt) << "only texts are read";
    EXPECT_EQ(s.extraCAFile, "/etc/ca.pem");
    const auto empty = vz::app::Settings::fromDictionary({});
    EXPECT_TRUE(empty.productKey.empty());
    EXPECT_EQ(empty.serverUrl, std::nullopt);
}

TEST(KitAppSettings, TheFirstFaultNamesTheKeyAndItsValue)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("ca.pem")) << "-----BEGIN CERTIFICATE-----\n";
    struct Case
    {
        const char* name;
        std::function<void(vz::app::Settings&)> change;
        std::string fault; // "" when the settings are good
    };
    const Case cases[] = {
        {"the key and secret alone", [](vz::app::Settings&) {}, ""},
        {"every setting",
         [&](vz::app::Settings& s)
         {
             s.serverUrl = "HTTPS://127.0.0.1:8800/";
             s.presenceHost = "127.0.0.1";
             s.presencePort = "61613";
             s.extraCAFile = dir.file("ca.pem");
         },
         ""},
        {"no key", [](vz::app::Settings& s) { s.productKey.clear(); },
         "the settings lack \"product-key\" or \"product-secret\""},
        {"no secret", [](vz::app::Settings& s) { s.productSecret.clear(); },
         "the settings lack \"product-key\" or \"product-secret\""},
        {"ftp", [](vz::app::Settings& s) { s.serverUrl = "ftp://127.0.0.1:8800/"; },
         "the \"server-url\" ftp://127.0.0.1:8800/ is not an http:// or https:// URL"},
        {"no host", [](vz::app::Settings& s) { s.serverUrl = "https:relative/"; },
         "the \"server-url\" https:relative/ is not an http:// or https:// URL"},
        {"no final slash", [](vz::app::Settings& s) { s.serverUrl = "http://127.0.0.1:8800"; },
         "the \"server-url\" http://127.0.0.1:8800 lacks its final \"/\""},
        {"a port in words", [](vz::app::Settings& s) { s.presencePort = "stomp"; },
         "the \"presence-port\" stomp is not a port (a whole number from 1 to 65535)"},
        {"port 0", [](vz::app::Settings& s) { s.presencePort = "0"; },
         "the \"presence-port\" 0 is not a port (a whole number from 1 to 65535)"},
        {"port 65536", [](vz::app::Settings& s) { s.presencePort = "65536"; },
         "the \"presence-port\" 65536 is not a port (a whole number from 1 to 65535)"},
        {"port 65535", [](vz::app::Settings& s) { s.presencePort = "65535"; }, ""},
        {"an empty port", [](vz::app::Settings& s) { s.presencePort = ""; },
         "the \"presence-port\"  is not a port (a whole number from 1 to 65535)"},
        {"a CA file that is not there", [&](vz::app::Settings& s) { s.extraCAFile = dir.file("absent.pem"); },
         "the \"extra-ca-file\" file " + dir.file("absent.pem") + " cannot be read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vz::app::Settings s = validSettings();
        c.change(s);
        const std::string fault = s.fault();
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(fault.find("game-secret-42"), std::string::npos) << "the secret is never told";
    }
}

class KitApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::FileLocations::setDataDirectory(m_dir.file("data"));
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        std::filesystem::create_directories(m_dir.file("bundle"));
        std::filesystem::create_directories(m_dir.file("Documents"));
        // The bundle's settings file names a server and a presence host of its own.
        platform::Dictionary environment{{"server-url", std::string("http://127.0.0.1:9/")},
                                         {"presence-host", std::string("presence.bundle")}};
        platform::Dictionary root{{"environment", std::string("test")},
                                  {"environments", platform::Dictionary{{"test", std::move(environment)}}}};
        ASSERT_TRUE(
            platform::writePropertyList(platform::Value(std::move(root)),
                                        m_dir.file("bundle/") + VZSettings::kSettingsFileName + ".plist"));
        vz::HostFacts facts;
        facts.bundlePath = m_dir.file("bundle");
        facts.documentsDirectory = m_dir.file("Documents");
        vz::setHostFacts(facts);
        m_caBefore = platform::net::extraCAFile();
    }
    void TearDown() override
    {
        vz::app::stop();
        VadoZidor::setSubsystems({});
        vz::setHostFacts({});
        platform::net::setExtraCAFile(m_caBefore);
        platform::Keychain::setDefaultPath("");
        platform::UserDefaults::resetStandardUserDefaults();
    }
    bdtest::TempDir m_dir;
    std::string m_caBefore;
};

TEST_F(KitApp, WrongSettingsStartNothingAndSayWhy)
{
    vz::app::Settings s = validSettings();
    s.serverUrl = "gopher://127.0.0.1/";
    s.extraCAFile = m_dir.file("bundle/") + VZSettings::kSettingsFileName + ".plist";
    std::string fault;
    EXPECT_FALSE(vz::app::start(s, {"Brinedash", {}, {}}, fault));
    EXPECT_EQ(fault, "the \"server-url\" gopher://127.0.0.1/ is not an http:// or https:// URL");
    EXPECT_FALSE(vz::app::isRunning());
    EXPECT_FALSE(VadoZidor::sharedInstance());
    EXPECT_EQ(VZSettings::Instance(), nullptr);
    EXPECT_EQ(platform::net::extraCAFile(), m_caBefore) << "the CA is trusted only by a start";
}

TEST_F(KitApp, StartGivesTheKitItsSettingsAndStopTakesThemBack)
{
    const std::string ca = m_dir.file("ca.pem");
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    vz::app::Settings s = validSettings();
    // A port nothing listens on: the kit's log-in fails in the background, which is not the point.
    s.serverUrl = "http://127.0.0.1:1/";
    s.presencePort = "61999";
    s.extraCAFile = ca;
    std::string fault;
    ASSERT_TRUE(vz::app::start(s, {"Brinedash", {}, {}}, fault)) << fault;
    EXPECT_TRUE(fault.empty());
    ASSERT_TRUE(vz::app::isRunning());
    ASSERT_NE(VZSettings::Instance(), nullptr);
    EXPECT_EQ(VZSettings::Instance()->getSetting("server-url"), "http://127.0.0.1:1/");
    EXPECT_EQ(VZSettings::Instance()->getSetting("presence-port"), "61999");
    EXPECT_EQ(VZSettings::Instance()->getSetting("presence-host"), "presence.bundle")
        << "what the host does not give stays the bundle's";
    EXPECT_EQ(platform::net::extraCAFile(), ca);
    EXPECT_EQ(VadoZidor::mProductKey(), "game-key");
    const vz::KitSubsystems running = VadoZidor::subsystems();
    EXPECT_TRUE(std::dynamic_pointer_cast<vz::RequestPathServices>(running.services));
    EXPECT_TRUE(std::dynamic_pointer_cast<VZKitUIScreens>(running.screens));
    EXPECT_TRUE(VZWebViewManifestService::sharedInstance()) << "the web UI cache runs with the kit";

    // A second start while the kit runs changes nothing.
    vz::app::Settings other = validSettings();
    other.serverUrl = "http://127.0.0.1:2/";
    EXPECT_TRUE(vz::app::start(other, {"Brinedash", {}, {}}, fault));
    EXPECT_EQ(VZSettings::Instance()->getSetting("server-url"), "http://127.0.0.1:1/");

    vz::app::stop();
    EXPECT_FALSE(vz::app::isRunning());
    EXPECT_EQ(VZSettings::Instance(), nullptr);
    EXPECT_FALSE(VZWebViewManifestService::sharedInstance());
    EXPECT_EQ(platform::net::extraCAFile(), m_caBefore);
    vz::app::stop();

    // The next reading of the bundle's settings has the file's own server again.
    VZSettings::Initialize();
    EXPECT_EQ(VZSettings::Instance()->getSetting("server-url"), "http://127.0.0.1:9/");
    VZSettings::Shutdown();
}

TEST(KitAppSubsystems, AreTheRealRequestPathAndTheScreenFramework)
{
    vz::KitSubsystems subsystems = vz::app::subsystems();
    EXPECT_TRUE(std::dynamic_pointer_cast<vz::RequestPathServices>(subsystems.services));
    ASSERT_TRUE(std::dynamic_pointer_cast<VZKitUIScreens>(subsystems.screens));
    // Start-up's names reach the loader, and the framework's classes are there to be made.
    subsystems.screens->setClassNamePrefix("VZ");
    auto cell = VZControllerLoader::loadCell("TableSequenceControllerLoadMore", nullptr);
    EXPECT_TRUE(dynamic_cast<VZTableSequenceControllerLoadMoreCell*>(cell.get()));
    EXPECT_TRUE(VZControllerLoader::load("PlainTableHeader", nullptr));
}

TEST(KitAppSubsystems, TheKitsStartUpStartsTheWebUICacheAndItsShutdownStopsIt)
{
    vz::KitSubsystems subsystems = vz::app::subsystems();
    ASSERT_FALSE(VZWebViewManifestService::sharedInstance());
    subsystems.services->initializeService("VZWebViewManifestService");
    ASSERT_TRUE(VZWebViewManifestService::sharedInstance());
    auto loader = VZWebViewManifestService::loader();
    ASSERT_TRUE(loader);
    subsystems.services->webViewManifestUpdateToManifest();
    subsystems.services->shutdownService("VZWebViewManifestService");
    EXPECT_FALSE(VZWebViewManifestService::sharedInstance());
    EXPECT_TRUE(loader->isFinished());
}

TEST(KitAppSubsystems, TheKitsLogOutForgetsTheSocialNetworkSessionSavedByAnEarlierRun)
{
    bdtest::TempDir dir;
    platform::FileLocations::setDataDirectory(dir.file("data"));
    platform::UserDefaults::resetStandardUserDefaults();
    platform::Keychain::setDefaultPath(dir.file("keychain/items"));
    {
        auto earlier = platform::make<SNSession>("app-key", "app-secret", std::nullopt);
        earlier->begin(31, "session-key", "session-secret", std::nullopt);
    }
    platform::UserDefaults::resetStandardUserDefaults();
    ASSERT_TRUE(platform::make<SNSession>("app-key", "app-secret", std::nullopt)->resume());

    vz::app::subsystems().services->socialNetworkSessionLogout();
    platform::UserDefaults::resetStandardUserDefaults(); // the next start
    auto next = platform::make<SNSession>("app-key", "app-secret", std::nullopt);
    EXPECT_FALSE(next->resume());
    EXPECT_FALSE(next->sessionKey());
    next = {};
    platform::Keychain::setDefaultPath("");
    platform::UserDefaults::resetStandardUserDefaults();
}
