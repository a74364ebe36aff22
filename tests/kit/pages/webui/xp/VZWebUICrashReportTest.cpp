// The web UI's crash report against the service emulator over TLS, through the kit's own XP
// session: "Yes" sends the cached files whose SHA-1 no longer matches, the same list sha1sum -c
// reports, and the cache goes back to its seed; "No" sends nothing.

#include "kit/pages/webui/VZWebViewManifestService.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/xp/XPTestSupport.h"
#include "tests/kit/pages/webui/WebUITestSupport.h"

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace
{

// Checks what each answer to the crash alert sends and what it leaves in the web page cache. The
// fixture seeds a cache through the manifest service, then damages it so that the manifest and the
// files disagree in three ways. The tests work out the expected list with an outside tool, press a
// button on the reporter's alert and compare that list with the request the emulator logged. Work
// on the loader thread has to be waited for before the cache is touched or examined, and the
// expected list has to be taken before the button is pressed, because the answer resets the cache.
class Finished : public VZWebUICrashReporterDelegate
{
public:
    void crashReporterFinished() override { ++count; }
    int count = 0;
};

class CrashReport : public xptest::XPTest
{
protected:
    void SetUp() override
    {
        XPTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A seed of four files; the cache holds them, one edited and one removed, and a failed
        // download's entry.
        platform::Dictionary manifest;
        // The manifest maps a relative path to the SHA-1 of its bytes, so the seed starts out
        // consistent.
        for (const auto& [path, bytes] :
             std::vector<std::pair<std::string, std::string>>{{"index.html", "seed"},
                                                              {"kept.txt", "kept"},
                                                              {"edited.txt", "original"},
                                                              {"pages/gone.json", "{}"}})
        {
            webuitest::writeFile(m_dir.file("bundle/webui.bundle/" + path), bytes);
            manifest.set(path, platform::Value(vz::webui::sha1Hex(bytes.data(), bytes.size())));
        }
        ASSERT_TRUE(platform::writeToFile(manifest, m_dir.file("bundle/webui.bundle/manifest.plist")));
        // Taken after the base setup, so teardown can put back the facts the base fixture left in
        // place.
        m_saved = vz::hostFacts();
        vz::HostFacts facts = m_saved;
        facts.documentsDirectory = m_dir.file("Documents");
        facts.kitBundlePath = m_dir.file("bundle");
        vz::setHostFacts(facts);
        VZWebViewManifestService::setManifestApplication("");
        VZWebViewManifestService::initializeService();
        // Waiting for an empty job lets seeding already queued on the loader thread finish;
        // otherwise it could overwrite the damage done below.
        VZWebViewManifestService::loader()->performOnLoaderThread([] {}, true);
        const std::string root = VZWebViewManifestService::rootPath();
        webuitest::writeFile(root + "/edited.txt", "edited");
        std::filesystem::remove(root + "/pages/gone.json");
        // This value is not a 40-digit hash, so it stands for an entry that fails without any file
        // being hashed.
        manifest.set("failed.txt", platform::Value("FAILED"));
        // Written to the cache's copy alone; the bundle's manifest stays intact for the reset to
        // restore.
        ASSERT_TRUE(platform::writeToFile(manifest, root + "/manifest.plist"));
        m_window = platform::Window::windowWithFrame({0, 0, 320, 480});
        m_window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        m_window = {};
        VZWebViewManifestService::shutdownService();
        vz::setHostFacts(m_saved);
        XPTest::TearDown();
    }
    // What sha1sum -c reports of the cache, with the entries that hold no hash.
    std::set<std::string> sha1sumFailures()
    {
        const std::string root = VZWebViewManifestService::rootPath();
        auto manifest = platform::dictionaryWithContentsOfFile(root + "/manifest.plist");
        std::set<std::string> failed;
        std::string checks;
        for (const auto& [path, hash] : *manifest)
        {
            // A SHA-1 in hex has 40 digits. sha1sum cannot check a line without one, so such
            // entries are counted as failures here.
            if (hash.stringValue().size() != 40)
                failed.insert(path);
            else
                checks += hash.stringValue() + "  " + root + "/" + path + "\n";
        }
        webuitest::writeFile(m_dir.file("checks"), checks);
        const std::string report = webuitest::run({"sha1sum", "-c", m_dir.file("checks")});
        // A changed file is reported as "FAILED" and a missing one as "FAILED open or read"; the
        // open end of the pattern accepts both. The group drops the root, leaving for example
        // "pages/gone.json", as the manifest names it.
        const std::regex line("^" + root + "/(.*): FAILED.*$");
        std::istringstream in(report);
        for (std::string l; std::getline(in, l);)
        {
            std::smatch m;
            if (std::regex_match(l, m, line))
                failed.insert(m[1]);
        }
        return failed;
    }
    std::vector<xptest::Logged> reports() const
    {
        std::vector<xptest::Logged> out;
        for (const auto& l : logged())
            if (l.path == "/webui/crash_report")
                out.push_back(l);
        return out;
    }

    vz::HostFacts m_saved;
    platform::Ref<platform::Window> m_window;
};

TEST_F(CrashReport, YesSendsTheFilesSha1sumFindsChangedAndResetsTheCache)
{
    if (!m_services)
        return;
    logIn();
    const std::set<std::string> expected = sha1sumFailures();
    EXPECT_EQ(expected, (std::set<std::string>{"edited.txt", "pages/gone.json", "failed.txt"}));

    Finished finished;
    auto reporter = VZWebUICrashReporter::reporterWithDelegate(&finished);
    reporter->alert()->pressButtonAtIndex(1);
    // The delegate has been called by the time the press returns, while the request itself is
    // awaited below.
    EXPECT_EQ(finished.count, 1);
    ASSERT_TRUE(bdtest::runUntil([&] { return !reports().empty(); }, 20));
    const auto sent = reports().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.status, 200);
    // Sets make the comparison independent of the order in which the files are listed.
    std::set<std::string> listed;
    for (const auto& v : sent.entry["bad_sha1"].array())
        listed.insert(v.stringValue());
    EXPECT_EQ(listed, expected);

    // The cache is the seed again.
    VZWebViewManifestService::loader()->performOnLoaderThread([] {}, true);
    EXPECT_TRUE(VZWebViewManifestService::sha1Errors().empty());
    EXPECT_EQ(webuitest::readFile(VZWebViewManifestService::rootPath() + "/edited.txt"), "original");
}

TEST_F(CrashReport, NoSendsNothingAndStillResetsTheCache)
{
    if (!m_services)
        return;
    logIn();
    Finished finished;
    auto reporter = VZWebUICrashReporter::reporterWithDelegate(&finished);
    reporter->alert()->pressButtonAtIndex(0);
    EXPECT_EQ(finished.count, 1);
    VZWebViewManifestService::loader()->performOnLoaderThread([] {}, true);
    EXPECT_TRUE(VZWebViewManifestService::sha1Errors().empty());
    // A request sent after the answer arrives after anything the report would have sent.
    auto echo = run(VZXPRequest::getRequestWithPath("xp/me"));
    EXPECT_EQ(echo->code(), 200);
    EXPECT_TRUE(reports().empty());
}

} // namespace
