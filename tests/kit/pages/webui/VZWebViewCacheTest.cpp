// The web UI cache: its manifest grammar and path checks, the seed copy, downloads one at a time
// against nginx on loopback (global files first, then the paths a screen waits for), the SHA-1
// check of every download, failures recorded as "FAILED", paths that would leave the cache, a
// reset in the middle of a download, and the crash report's list of files that no longer match.
// The local manifest is read back by plistutil and the hashes checked by sha1sum.

#include "kit/kernel/VZHostFacts.h"
#include "kit/pages/webui/VZWebNavIntroFlowController.h"
#include "kit/pages/webui/VZWebUIPages.h"
#include "kit/pages/webui/VZWebViewCacheLoader.h"
#include "kit/pages/webui/VZWebViewManifestService.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tests/kit/pages/webui/WebUITestSupport.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

using platform::Ref;
using webuitest::exists;
using webuitest::readFile;
using webuitest::writeFile;

namespace
{

// Keeps each path it is told of in the order told, repeats included, so comparing `ready` with a
// one-element list proves both that the notice came and that it came once.
class Observer : public VZWebViewManifestDelegate
{
public:
    void webViewCacheItemReady(const std::string& path) override { ready.push_back(path); }
    std::vector<std::string> ready;
};

// ---- manifest text and paths (no server)

TEST(WebUIManifestGrammar, LinesBecomeItemsGlobalsAndDependencies)
{
    // Each hash has 40 characters, the length of a SHA-1 in hex, and its own letter, so a hash
    // that ends up on the wrong item shows at once.
    const std::string h1(40, 'a'), h2(40, 'b'), h3(40, 'c');
    VZWebViewManifestData data;
    // "- orphan.json" comes before any item, so there is nothing to attach it to. The blanks
    // around the "@g/global.js" line are dropped, and "@" marks the item as global without
    // becoming part of its path. A comment, a blank line, three fields, two blanks between path
    // and hash, or no hash at all give no item. The last line counts although no newline ends it.
    data.populateWithData("- orphan.json\n"
                          "# a comment " +
                          h1 +
                          "\n"
                          "\n"
                          "\t @g/global.js " +
                          h1 +
                          " \t\n"
                          "index.html " +
                          h2 +
                          "\n"
                          "-  index.json \n"
                          "three fields " +
                          h3 +
                          "\n"
                          "two  " +
                          h3 +
                          "\n"
                          "- still.index\n"
                          "cr.html " +
                          h3 +
                          "\r\n"
                          "- cr.dep\r\n"
                          "index.html " +
                          h3 +
                          "\n"
                          "- replaced.dep\n"
                          "nohash\n"
                          "last.txt " +
                          h1);
    auto& objects = data.objects();
    std::set<std::string> paths;
    for (auto& [p, item] : objects)
        paths.insert(p);
    EXPECT_EQ(paths, (std::set<std::string>{"g/global.js", "index.html", "cr.html", "last.txt"}));
    EXPECT_EQ(data.globalObjects(), std::set<std::string>{"g/global.js"});
    EXPECT_EQ(objects["g/global.js"]->serverHash(), h1);
    // A later line for the same path replaces the item (with its dependencies).
    EXPECT_EQ(objects["index.html"]->serverHash(), h3);
    // "index.json" and "still.index" were attached to the first index.html, so they went with it
    // when the later line replaced that item.
    EXPECT_EQ(objects["index.html"]->dependentObjects(), std::set<std::string>{"replaced.dep"});
    // A carriage return stays on the hash and on the dependency.
    EXPECT_EQ(objects["cr.html"]->serverHash(), h3 + "\r");
    // Lines are split at the newline alone, and only blanks and tabs are trimmed. The hash of
    // cr.html is therefore 41 characters long and could equal no real SHA-1.
    EXPECT_EQ(objects["cr.html"]->dependentObjects(), std::set<std::string>{"cr.dep\r"});
    EXPECT_EQ(objects["last.txt"]->serverHash(), h1);
    // An item without dependencies prints them as "()", so the text has the same parts with or
    // without them.
    EXPECT_EQ(objects["g/global.js"]->description(),
              "<VZWebViewManifestItem>{\"path\" = \"g/global.js\" \"hash\" = \"" + h1 + "\" \"deps\" = {()}");

    // The dependency lines after skipped lines attach to the last good item.
    VZWebViewManifestData kept;
    // Neither "bad line" (three fields) nor "b" (two blanks before its hash) starts an item, so
    // a.html is still the current one when "- a.dep" and "- a.dep2" are read. The count of one
    // below shows that no half-read item was kept.
    kept.populateWithData("a.html " + h1 + "\nbad line " + h2 + "\n- a.dep\nb  " + h2 + "\n- a.dep2\n");
    EXPECT_EQ(kept.objects()["a.html"]->dependentObjects(), (std::set<std::string>{"a.dep", "a.dep2"}));
    EXPECT_EQ(kept.objects().size(), 1u);

    VZWebViewManifestData empty;
    empty.populateWithData("");
    EXPECT_TRUE(empty.objects().empty());
}

// Checks the two guards in turn: isConfinedCachePath judges the text of a path alone, while
// confinedJoin also looks at what is on disk under the root. The manifest parser in between drops
// the paths that the first one refuses.
TEST(WebUIManifestGrammar, PathsThatWouldLeaveTheCacheAreRefused)
{
    const std::string h(40, 'a');
    struct Case
    {
        std::string path;
        bool confined;
    };
    // Every part between slashes must be a real name. Empty parts (a leading, doubled or trailing
    // slash), "." and ".." are refused even where the path would still end up inside, as with
    // "a/./b". "@x" passes because "@" has a meaning only at the start of a manifest line. The
    // explicit length 3 keeps the zero byte in the last case; without it the string would end at
    // "a", which is a good path.
    const Case cases[] = {
        {"index.html", true},
        {"a/b/c.json", true},
        {"@x", true},
        {"", false},
        {"/etc/passwd", false},
        {"../up.txt", false},
        {"a/../../up.txt", false},
        {"a/./b", false},
        {".", false},
        {"a//b", false},
        {"a/", false},
        {"..", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz::webui::isConfinedCachePath(c.path), c.confined) << c.path;

    VZWebViewManifestData data;
    // Of the five items only ok.txt remains. "manifest.plist" is refused although it lies inside
    // the cache, because the cache keeps its own record under that name. "- dep.of.refused"
    // follows a refused item and is not carried over to ok.txt, and "- ../dep" is dropped without
    // hurting the "- good.dep" after it.
    data.populateWithData("../up.txt " + h + "\n- dep.of.refused\n/abs " + h + "\n@../global " + h +
                          "\nmanifest.plist " + h + "\nok.txt " + h + "\n- ../dep\n- good.dep\n");
    // Stops the test on a wrong count, since the next line reaches through the item for ok.txt.
    ASSERT_EQ(data.objects().size(), 1u);
    EXPECT_EQ(data.objects()["ok.txt"]->dependentObjects(), std::set<std::string>{"good.dep"});
    EXPECT_TRUE(data.globalObjects().empty());

    // A link inside the cache that leads out of it is refused as well.
    bdtest::TempDir dir;
    std::filesystem::create_directories(dir.file("root"));
    std::filesystem::create_directories(dir.file("outside"));
    std::filesystem::create_symlink(dir.file("outside"), dir.file("root/linked"));
    // "linked/x.txt" is a good path as text, so only a look at the disk can tell that it leads to
    // the other folder. An empty string is the refusal. "sub/x.txt" is joined although "sub" does
    // not exist yet, as a first download into a new folder needs.
    EXPECT_EQ(vz::webui::confinedJoin(dir.file("root"), "linked/x.txt"), "");
    EXPECT_EQ(vz::webui::confinedJoin(dir.file("root"), "sub/x.txt"), dir.file("root") + "/sub/x.txt");
    EXPECT_EQ(vz::webui::confinedJoin(dir.file("root"), "../x.txt"), "");
}

// ---- the loader

class WebUICache : public ::testing::Test
{
protected:
    // The cache folder the loader writes. It does not exist until the seed is copied, unless a
    // test makes it first.
    std::string root() const { return dir.file("Documents/webui"); }
    std::string seed() const { return dir.file("bundle/webui.bundle"); }
    std::string www() const { return dir.file("www"); }

    // The default address is for the tests that run no server and never ask for a manifest. "mdpi"
    // becomes the last part of the manifest's file name, which serveManifest has to match.
    VZWebViewCacheLoader::Places places(const std::string& serverURL = "http://127.0.0.1:9/") const
    {
        return {root(), seed(), serverURL, "mdpi"};
    }
    // Returns only when the seed is in place, so a test can read or change files under root()
    // straight away without racing the loader's thread.
    Ref<VZWebViewCacheLoader> start(const std::string& app,
                                    const std::string& serverURL = "http://127.0.0.1:9/")
    {
        auto loader = VZWebViewCacheLoader::loaderForApplication(app, places(serverURL));
        // The seed copy is the loader thread's first task.
        loader->performOnLoaderThread([] {}, true);
        return loader;
    }
    // A seed with a manifest that records each file's hash.
    void makeSeed(const std::map<std::string, std::string>& files, bool withManifest = true)
    {
        // The hash is taken from the same bytes that are written, so a fresh seed always agrees
        // with its manifest. Leaving the manifest out changes what later starts do, which one test
        // relies on.
        platform::Dictionary manifest;
        for (const auto& [path, bytes] : files)
        {
            writeFile(seed() + "/" + path, bytes);
            manifest.set(path, vz::webui::sha1Hex(bytes.data(), bytes.size()));
        }
        if (withManifest)
        {
            ASSERT_TRUE(platform::writeToFile(manifest, seed() + "/manifest.plist"));
        }
    }
    void serve(const std::string& path, const std::string& bytes)
    {
        // nginx serves www() as its root, so "p.html" answers at /webui/p.html. A path that is
        // listed in a manifest but never passed to this method answers 404.
        writeFile(www() + "/webui/" + path, bytes);
    }
    // One manifest line for a path. The bytes need not be those the server sends: giving other
    // bytes here is how a test makes a download fail its hash check. A caller puts "@" in front
    // for a global file.
    std::string line(const std::string& path, const std::string& bytes) const
    {
        return path + " " + vz::webui::sha1Hex(bytes.data(), bytes.size()) + "\n";
    }
    void serveManifest(const std::string& app, const std::string& text)
    {
        // For the application "app" this is the file behind /webui/manifest/ios.app.mdpi, the
        // first address a loader asks for.
        writeFile(www() + "/webui/manifest/ios." + app + ".mdpi", text);
    }
    // Runs the main loop until the loader is done and its notices have been delivered; false if
    // either wait times out. Checks on an observer are reliable only after this.
    static bool finish(VZWebViewCacheLoader& loader)
    {
        const bool done = bdtest::runUntil([&] { return loader.isFinished(); }, 30);
        // Notices posted at the end reach the main loop before a call posted after them.
        loader.performOnLoaderThread([] {}, true);
        // The posted call writes to this local, so the drain is waited for even when the first
        // wait timed out; that is why `done` stands last in the return.
        bool drained = false;
        platform::performOnMainThread([&] { drained = true; }, false);
        return bdtest::runUntil([&] { return drained; }, 10) && done;
    }
    // The local manifest as plistutil reads it.
    std::map<std::string, std::string> manifestByPlistutil()
    {
        // Starts as a failure, so a run that never sets the status cannot pass for a good one.
        int status = -1;
        std::string xml =
            webuitest::run({"plistutil", "-i", root() + "/manifest.plist", "-f", "xml", "-o", "-"}, &status);
        EXPECT_EQ(status, 0) << xml;
        std::map<std::string, std::string> entries;
        // Enough for a flat dictionary of strings, which the local manifest is: a key, white
        // space, then its string. Entities such as "&amp;" are not decoded, so test paths must do
        // without such characters.
        std::regex pair("<key>([^<]*)</key>\\s*<string>([^<]*)</string>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pair); it != std::sregex_iterator(); ++it)
            entries[(*it)[1]] = (*it)[2];
        return entries;
    }

    // Everything a test touches lies under this folder: the cache, the seed, the served files and
    // nginx's own. Each test gets a new fixture and so a new folder.
    bdtest::TempDir dir;
};

TEST_F(WebUICache, TheSeedIsCopiedOnceWithoutLinksAndEveryPathIsReadyWithoutAManifest)
{
    makeSeed({{"index.html", "<html>seed</html>"}, {"pages/home.json", "{\"a\":1}"}});
    // link.txt leads to a file outside the seed, and linkdir leads back to the folder that holds
    // the seed itself. A copy that followed links would bring in secret.txt and could go round in
    // circles.
    writeFile(dir.file("secret.txt"), "outside");
    std::filesystem::create_symlink(dir.file("secret.txt"), seed() + "/link.txt");
    std::filesystem::create_symlink(dir.file(""), seed() + "/linkdir");
    {
        auto loader = start("");
        EXPECT_TRUE(loader->defaultCopied());
        EXPECT_EQ(readFile(root() + "/index.html"), "<html>seed</html>");
        EXPECT_EQ(readFile(root() + "/pages/home.json"), "{\"a\":1}");
        EXPECT_EQ(readFile(root() + "/manifest.plist"), readFile(seed() + "/manifest.plist"));
        EXPECT_FALSE(exists(root() + "/link.txt"));
        EXPECT_FALSE(exists(root() + "/linkdir"));

        // No manifest will be fetched: the path is ready at once, on a later pass of the main loop.
        Observer observer;
        EXPECT_TRUE(loader->isPathValid("index.html"));
        EXPECT_TRUE(loader->isPathLoaded("index.html"));
        // False means there is nothing to wait for, yet the observer is still told. The list is
        // empty right after the call because the notice is posted, not made from inside trackPath,
        // so a caller can finish its own set-up first.
        EXPECT_FALSE(loader->trackPath("index.html", &observer));
        EXPECT_TRUE(observer.ready.empty());
        ASSERT_TRUE(bdtest::runUntil([&] { return !observer.ready.empty(); }, 10));
        EXPECT_EQ(observer.ready, std::vector<std::string>{"index.html"});
    }
    // A later start leaves the cache as it is while its manifest is there.
    writeFile(root() + "/index.html", "changed");
    // A second copy would have put the seed's text back over "changed".
    start("");
    EXPECT_EQ(readFile(root() + "/index.html"), "changed");
}

// The copied manifest is the mark that a copy was made. With none in the seed, none reaches the
// cache, so the next start copies again and overwrites what had changed.
TEST_F(WebUICache, WithoutTheSeedsManifestTheSeedIsCopiedAtEveryStart)
{
    makeSeed({{"index.html", "seed"}}, false);
    start("");
    writeFile(root() + "/index.html", "changed");
    start("");
    EXPECT_EQ(readFile(root() + "/index.html"), "seed");
}

// Follows one full load from the tracked path to the files on disk. The order of requests, the
// notices, the local manifest and the bytes are each checked against a different source.
TEST_F(WebUICache, GlobalsLoadFirstThenTrackedPathsAndEachDownloadMatchesItsHash)
{
    const std::map<std::string, std::string> files = {
        {"g/global.js", "var g = 1;"},
        {"p.html", "<p>page</p>"},
        {"p.json", "{\"t\":1}"},
        {"b.txt", "bee"},
        {"c.txt", "sea"},
        {"same.txt", "unchanged"},
    };
    // same.txt already has the hash that the server lists and is not fetched; b.txt is there with
    // an older hash and is. That leaves five of the six files to download.
    makeSeed({{"same.txt", "unchanged"}, {"b.txt", "old bee"}});
    for (const auto& [path, bytes] : files)
        serve(path, bytes);
    // b.txt and c.txt are listed before p.html on purpose: if the loader simply followed the
    // manifest, they would be fetched first and the order check below would fail.
    serveManifest("app", "# the kit's pages\n@" + line("g/global.js", files.at("g/global.js")) +
                             line("b.txt", "bee") + line("c.txt", "sea") + line("p.html", "<p>page</p>") +
                             "- p.json\n" + line("p.json", "{\"t\":1}") + line("same.txt", "unchanged"));
    webuitest::Nginx nginx(dir.file("nginx"), www());
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    Observer observer, second;
    EXPECT_TRUE(loader->isPathValid("p.html")) << "before the manifest every path may be used";
    EXPECT_FALSE(loader->isPathLoaded("p.html"));
    // True means the path is still pending. Both observers wait for the same file, which must be
    // fetched once and announced to each of them.
    EXPECT_TRUE(loader->trackPath("p.html", &observer));
    EXPECT_TRUE(loader->trackPath("p.html", &second));
    {
        // This observer is destroyed while its path is pending, and nothing here takes it off the
        // loader. Its end alone has to make the loader forget it, or the later notice would go to
        // a dead object.
        Observer gone;
        EXPECT_TRUE(loader->trackPath("p.html", &gone));
    }
    // Asked for after the tracking, so the loader already knows that p.html is wanted when the
    // manifest arrives.
    loader->getServerManifest();
    ASSERT_TRUE(finish(*loader));

    const std::vector<std::string> order = nginx.requestedPaths();
    // Must hold before the fixed positions below are read. Positions 2 and 3 are the tracked page
    // and its dependency, 4 and 5 the rest; within each pair the order is left open, hence the
    // sets.
    ASSERT_EQ(order.size(), 6u) << "the manifest and five files; same.txt is current";
    EXPECT_EQ(order[0], "/webui/manifest/ios.app.mdpi");
    EXPECT_EQ(order[1], "/webui/g/global.js");
    EXPECT_EQ(std::set<std::string>(order.begin() + 2, order.begin() + 4),
              (std::set<std::string>{"/webui/p.html", "/webui/p.json"}));
    EXPECT_EQ(std::set<std::string>(order.begin() + 4, order.end()),
              (std::set<std::string>{"/webui/b.txt", "/webui/c.txt"}));
    // Each observer is told once; the one that went is not told.
    EXPECT_EQ(observer.ready, std::vector<std::string>{"p.html"});
    EXPECT_EQ(second.ready, std::vector<std::string>{"p.html"});

    const auto entries = manifestByPlistutil();
    EXPECT_EQ(entries.size(), files.size());
    for (const auto& [path, bytes] : files)
    {
        EXPECT_EQ(readFile(root() + "/" + path), bytes) << path;
        ASSERT_TRUE(entries.count(path)) << path;
        // sha1sum reads the bytes that are on disk now, so this ties the recorded hash to the file
        // itself and not only to what the server's manifest claimed.
        EXPECT_EQ(entries.at(path), webuitest::sha1sum(readFile(root() + "/" + path), dir.path())) << path;
        EXPECT_TRUE(loader->isPathLoaded(path)) << path;
    }
    // A path the manifest does not list will never be downloaded, so it counts as loaded;
    // otherwise a screen asking for it would wait for ever.
    EXPECT_TRUE(loader->isPathLoaded("not/listed.html"));
    EXPECT_TRUE(loader->sha1Errors().empty());
}

TEST_F(WebUICache, FailedDownloadsAreRecordedAsFailedAndWriteNothing)
{
    // Four ways to fail beside one good file: missing.txt is never served (404), error.txt exists
    // but nginx answers 500 for it, mismatch.txt arrives whole with a hash other than the listed
    // one, and index.html has a new hash but no served file while an older copy sits in the cache.
    makeSeed({{"index.html", "seed"}});
    serve("good.txt", "good");
    serve("error.txt", "would be fine");
    serve("mismatch.txt", "what the server sends");
    serveManifest("app", line("good.txt", "good") + line("missing.txt", "never served") +
                             line("error.txt", "would be fine") +
                             line("mismatch.txt", "what the manifest says") +
                             line("index.html", "new index"));
    webuitest::Nginx nginx(dir.file("nginx"), www(), "location = /webui/error.txt { return 500; }");
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    loader->getServerManifest();
    ASSERT_TRUE(finish(*loader));
    const auto entries = manifestByPlistutil();
    EXPECT_EQ(entries.at("good.txt"), webuitest::sha1sum("good", dir.path()));
    struct Case
    {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"missing.txt", "404"}, Case{"error.txt", "500"}, Case{"mismatch.txt", "hash"},
                          Case{"index.html", "404 over a seeded file"}})
    {
        EXPECT_EQ(entries.at(c.path), "FAILED") << c.why;
        // A failed path stops being pending, so a screen that waits for it goes on instead of
        // hanging.
        EXPECT_TRUE(loader->isPathLoaded(c.path)) << "no longer pending: " << c.why;
    }
    EXPECT_FALSE(exists(root() + "/missing.txt"));
    EXPECT_FALSE(exists(root() + "/error.txt"));
    EXPECT_FALSE(exists(root() + "/mismatch.txt"));
    // The older copy outlives the failed update, although its manifest entry now says "FAILED".
    EXPECT_EQ(readFile(root() + "/index.html"), "seed");
    EXPECT_EQ(readFile(root() + "/good.txt"), "good");
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(root()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // The next manifest fetches what failed, and only that.
    serve("missing.txt", "never served");
    // The first loader is stopped before a second one starts on the same folder, so the two never
    // write there at once.
    loader->stop();
    // The cache has its manifest, so this start copies no seed and the "FAILED" entries survive.
    // They equal no hash in the server's manifest, which is what makes those paths be fetched
    // again.
    auto again = start("app", nginx.baseURL());
    again->getServerManifest();
    ASSERT_TRUE(finish(*again));
    EXPECT_EQ(readFile(root() + "/missing.txt"), "never served");
    EXPECT_EQ(manifestByPlistutil().at("missing.txt"), webuitest::sha1sum("never served", dir.path()));
    // The requests of both loaders are counted together: good.txt was fetched by the first alone,
    // while missing.txt and mismatch.txt were asked for by each.
    const auto paths = nginx.requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/webui/good.txt"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/webui/missing.txt"), 2);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/webui/mismatch.txt"), 2);
}

TEST_F(WebUICache, AFailedManifestFetchTellsTheWaitingScreensAndLoadsNothing)
{
    makeSeed({{"index.html", "seed"}});
    serveManifest("gone", "unused");
    webuitest::Nginx nginx(dir.file("nginx"), www(),
                           "location = /webui/manifest/ios.broken.mdpi { return 500; }");
    if (!nginx.ok())
        return;
    bdtest::RefusingPort refusing;
    // Three ways to get no manifest: an error status, a file that is not there, and a port that
    // refuses the connection.
    for (const auto& [app, url] : std::vector<std::pair<std::string, std::string>>{
             {"broken", nginx.baseURL()},
             {"absent", nginx.baseURL()},
             {"app", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/"}})
    {
        // Each round starts without a cache, so the seed is copied anew and nothing from the round
        // before can satisfy the checks.
        std::filesystem::remove_all(root());
        auto loader = start(app, url);
        Observer observer;
        EXPECT_TRUE(loader->trackPath("index.html", &observer)) << app;
        loader->getServerManifest();
        ASSERT_TRUE(finish(*loader)) << app;
        // The notice comes although nothing was downloaded: with no manifest to wait for, the
        // screen has to make do with the seeded file.
        EXPECT_EQ(observer.ready, std::vector<std::string>{"index.html"}) << app;
        EXPECT_TRUE(loader->isPathLoaded("index.html")) << app;
        EXPECT_EQ(readFile(root() + "/index.html"), "seed");
    }
    // One request for each of the two applications that nginx serves, and none for any file. The
    // third round went to the refusing port.
    EXPECT_EQ(nginx.requestedPaths(), (std::vector<std::string>{"/webui/manifest/ios.broken.mdpi",
                                                                "/webui/manifest/ios.absent.mdpi"}));
}

TEST_F(WebUICache, ManifestPathsOutsideTheCacheWriteNothingOutsideIt)
{
    makeSeed({{"index.html", "seed"}});
    std::filesystem::create_directories(dir.file("outside"));
    std::filesystem::create_directories(root());
    // The link is in place before the loader starts, and the seed is then copied into the folder
    // around it. It stands for a cache that already holds a way out.
    std::filesystem::create_symlink(dir.file("outside"), root() + "/linked");
    const std::string bytes = "payload";
    serve("linked/x.txt", bytes);
    serve("inside.txt", bytes);
    // Every line carries the right hash for the payload, and linked/x.txt is really served, so a
    // refusal can come only from the path and never from a failed check of the bytes.
    serveManifest("app", line("../escape.txt", bytes) + line("/" + dir.file("abs.txt"), bytes) +
                             line("a/../../escape2.txt", bytes) + line("./dot.txt", bytes) +
                             line("a//b.txt", bytes) + line("linked/x.txt", bytes) +
                             line("inside.txt", bytes) + "- ../../dep.txt\n");
    webuitest::Nginx nginx(dir.file("nginx"), www());
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    loader->getServerManifest();
    ASSERT_TRUE(finish(*loader));
    const auto entries = manifestByPlistutil();
    EXPECT_EQ(entries.at("inside.txt"), webuitest::sha1sum(bytes, dir.path()));
    // As text this path is good, so it becomes an item and is requested; it fails when the file
    // would be written through the link. The paths refused as text never become items, so they
    // have no entry at all, not even "FAILED".
    EXPECT_EQ(entries.at("linked/x.txt"), "FAILED");
    for (const char* refused : {"../escape.txt", "a/../../escape2.txt", "./dot.txt", "a//b.txt"})
        EXPECT_EQ(entries.count(refused), 0u) << refused;
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("outside")));
    // From Documents/webui, "../escape.txt" would land here.
    EXPECT_FALSE(exists(dir.file("Documents/escape.txt")));
    EXPECT_FALSE(exists(dir.file("escape2.txt")));
    EXPECT_FALSE(exists(dir.file("abs.txt")));
    const auto paths = nginx.requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/webui/linked/x.txt"), 1);
    EXPECT_EQ(paths.size(), 3u) << "the manifest, the linked path and inside.txt";
}

TEST_F(WebUICache, AResetDuringADownloadRestoresTheSeedAndWritesNothingOfIt)
{
    makeSeed({{"index.html", "seed"}, {"pages/a.json", "{}"}});
    // At nginx's limit of 30k a second these 60 KiB take about two seconds, long enough for the
    // reset to fall in the middle of the download.
    const std::string big(60 * 1024, 'x');
    serve("slow/big.bin", big);
    serve("later.txt", "later");
    serveManifest("app", line("slow/big.bin", big) + line("later.txt", "later"));
    webuitest::Nginx nginx(dir.file("nginx"), www(), "location /webui/slow/ { limit_rate 30k; }");
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    Observer observer;
    // Tracking puts the slow file ahead of later.txt, so later.txt is still waiting its turn when
    // the reset comes and must never be requested.
    EXPECT_TRUE(loader->trackPath("slow/big.bin", &observer));
    writeFile(root() + "/index.html", "changed by the page");
    loader->getServerManifest();
    // Wait until the download is under way (the loader's thread holds it).
    ASSERT_TRUE(bdtest::runUntil(
        [&]
        {
            bool inFlight = false;
            // The count is read on the loader's own thread, where downloads are managed. The call
            // waits for its result, so writing to the local by reference is sound.
            loader->performOnLoaderThread([&] { inFlight = loader->downloadsInFlight() == 1; }, true);
            return inFlight;
        },
        20));
    loader->resetToSeed();
    ASSERT_TRUE(finish(*loader));
    EXPECT_TRUE(loader->abortedByReset());
    EXPECT_FALSE(exists(root() + "/slow/big.bin"));
    EXPECT_FALSE(exists(root() + "/later.txt"));
    EXPECT_EQ(readFile(root() + "/index.html"), "seed");
    EXPECT_EQ(readFile(root() + "/manifest.plist"), readFile(seed() + "/manifest.plist"));
    // The observer is told even though its file never arrived; a reset must not leave a screen
    // waiting.
    EXPECT_EQ(observer.ready, std::vector<std::string>{"slow/big.bin"});
    const auto paths = nginx.requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/webui/later.txt"), 0);
}

// A few changed files of a large manifest write little more than their own entries and the one
// whole manifest at the end (a rewrite after every download, or every second, would write the whole
// manifest again and again).
TEST_F(WebUICache, TheLocalManifestIsWrittenInProportionToWhatChanged)
{
    makeSeed({{"index.html", "seed"}});
    // Large enough that one extra rewrite cannot hide: the hashes alone take 20000 × 40 = 800000
    // bytes.
    constexpr int kKept = 20000;
    const std::string block(1024, 'c');
    std::string text;
    platform::Dictionary local;
    for (int i = 0; i < kKept; ++i)
    {
        // These files exist neither on disk nor on the server. Their local and server hashes
        // agree, and that alone has to keep the loader from fetching them. The hash is taken of
        // the path's text simply to give each entry its own value.
        const std::string path = "kept/" + std::to_string(i) + ".txt";
        const std::string hash = vz::webui::sha1Hex(path.data(), path.size());
        local.set(path, hash);
        text += path + " " + hash + "\n";
    }
    constexpr int kChanged = 2;
    for (int i = 0; i < kChanged; ++i)
    {
        const std::string path = "changed/" + std::to_string(i) + ".txt";
        serve(path, block + std::to_string(i));
        text += line(path, block + std::to_string(i));
    }
    serveManifest("app", text);
    webuitest::Nginx nginx(dir.file("nginx"), www());
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    // Written after start(), whose seed copy would otherwise replace it, and before the server's
    // manifest is asked for, so the loader compares against these entries. It replaces the seed's
    // manifest, so index.html is not among the entries counted below.
    ASSERT_TRUE(platform::writeToFile(local, root() + "/manifest.plist"));
    const auto before = std::filesystem::file_size(root() + "/manifest.plist");
    loader->getServerManifest();
    ASSERT_TRUE(finish(*loader));
    std::uint64_t written = 0;
    loader->performOnLoaderThread([&] { written = loader->manifestBytesWritten(); }, true);
    const auto after = std::filesystem::file_size(root() + "/manifest.plist");
    EXPECT_GT(after, before);
    // One whole manifest accounts for `after` bytes, which leaves less than 4096 for everything
    // else, such as the entries of the two changed files. A second whole write would go far past
    // that. The figure in the message is a whole-number division, so it is rounded down.
    EXPECT_LT(written, after + 4096) << "rewritten whole about " << written / after << " times";
    const auto entries = manifestByPlistutil();
    EXPECT_EQ(entries.size(), std::size_t{kKept} + kChanged);
    EXPECT_EQ(entries.at("changed/1.txt"), vz::webui::sha1Hex((block + "1").data(), block.size() + 1));
}

TEST_F(WebUICache, TheShaCheckListsWhatSha1sumReports)
{
    makeSeed(
        {{"index.html", "seed"}, {"kept.txt", "kept"}, {"edited.txt", "original"}, {"deleted.txt", "gone"}});
    // The server lists only failed.txt, which is not served. The seed's four files are missing
    // from that list, yet they keep their entries in the local manifest and are still checked.
    serveManifest("app", line("failed.txt", "never served"));
    webuitest::Nginx nginx(dir.file("nginx"), www());
    if (!nginx.ok())
        return;
    auto loader = start("app", nginx.baseURL());
    loader->getServerManifest();
    ASSERT_TRUE(finish(*loader));
    // Changed only after the load has finished, so the manifest still holds the old hashes and the
    // loader has no chance to put the files right.
    writeFile(root() + "/edited.txt", "edited");
    std::filesystem::remove(root() + "/deleted.txt");

    // sha1sum -c over every entry with a hash; "FAILED" entries are always listed.
    std::string checks;
    std::set<std::string> expected;
    for (const auto& [path, hash] : manifestByPlistutil())
    {
        if (hash == "FAILED")
            expected.insert(path);
        else
            checks += hash + "  " + root() + "/" + path + "\n";
    }
    writeFile(dir.file("checks"), checks);
    const std::string report = webuitest::run({"sha1sum", "-c", dir.file("checks")});
    // sha1sum writes "FAILED" for a wrong hash and "FAILED open or read" for a file it cannot
    // open; the tail of the pattern takes both, so edited.txt and deleted.txt are each caught.
    std::regex failed("^" + root() + "/(.*): FAILED.*$");
    std::string::size_type start = 0;
    while (start < report.size())
    {
        const auto end = report.find('\n', start);
        // On a last line without a newline `end` is npos, and substr then stops at the end of the
        // text.
        const std::string l = report.substr(start, end - start);
        std::smatch m;
        if (std::regex_match(l, m, failed))
            expected.insert(m[1]);
        start = end == std::string::npos ? report.size() : end + 1;
    }
    // Checked against a written-out list first, so that two empty sets cannot agree with each
    // other in the comparison that follows.
    EXPECT_EQ(expected, (std::set<std::string>{"failed.txt", "edited.txt", "deleted.txt"})) << report;
    const auto errors = loader->sha1Errors();
    // Compared as sets, because the order in which the loader lists its errors is not part of what
    // is checked.
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()), expected);
}

// Reads the real seed from the source tree, not one made by makeSeed, so it fails when someone
// edits a page there without renewing its hash in the manifest.
TEST_F(WebUICache, TheKitsSeedListsEachOfItsFilesWithItsSha1)
{
    const std::string kitSeed = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle/webui.bundle";
    auto manifest = platform::dictionaryWithContentsOfFile(kitSeed + "/manifest.plist");
    ASSERT_TRUE(manifest);
    std::set<std::string> files;
    // The manifest cannot list its own hash, so it is left out. Paths are made relative to the
    // seed with forward slashes, the form in which the manifest has them.
    for (const auto& e : std::filesystem::recursive_directory_iterator(kitSeed))
        if (e.is_regular_file() && e.path().filename() != "manifest.plist")
            files.insert(std::filesystem::relative(e.path(), kitSeed).generic_string());
    std::set<std::string> listed;
    for (const auto& [path, hash] : *manifest)
    {
        listed.insert(path);
        EXPECT_EQ(hash.stringValue(), webuitest::sha1sum(readFile(kitSeed + "/" + path), dir.path())) << path;
    }
    // Equality works both ways: it catches a file that was added but not listed, and an entry
    // whose file is gone.
    EXPECT_EQ(listed, files);
    // An empty seed with an empty manifest would pass the comparison above; these names rule that
    // out.
    EXPECT_TRUE(files.count("index.html") && files.count("vz.js") && files.count("testing.html"));
}

// ---- the service and the crash report

class Reporter : public VZWebUICrashReporterDelegate
{
public:
    // Counts the calls, so that one press of a button can be shown to finish the report exactly
    // once.
    void crashReporterFinished() override { ++finished; }
    int finished = 0;
};

TEST_F(WebUICache, TheServiceStartsTheCacheAndTheCrashReportResetsIt)
{
    makeSeed({{"index.html", "seed"}});
    // The host facts are shared by the whole process, so they are kept here and put back at the
    // end for the tests that follow.
    vz::HostFacts saved = vz::hostFacts();
    vz::HostFacts facts = saved;
    // Set before the service starts, because it derives both its folders from these: the cache as
    // "webui" under the documents folder, and the seed as "webui.bundle" in the kit's bundle.
    facts.documentsDirectory = dir.file("Documents");
    facts.kitBundlePath = dir.file("bundle");
    vz::setHostFacts(facts);
    VZWebViewManifestService::setManifestApplication("");
    VZWebViewManifestService::initializeService();
    ASSERT_TRUE(VZWebViewManifestService::sharedInstance());
    EXPECT_EQ(VZWebViewManifestService::rootPath(), root());
    // Held beyond the life of the service, so that its state can still be asked for after the
    // shutdown.
    auto loader = VZWebViewManifestService::loader();
    loader->performOnLoaderThread([] {}, true);
    EXPECT_EQ(readFile(root() + "/index.html"), "seed");

    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    window->makeKeyAndVisible();
    // Button 0 is "No" and button 1 is "Yes". Either answer must restore the seed: the question is
    // only about sending the report.
    for (int button : {0, 1})
    {
        writeFile(root() + "/index.html", "broken");
        Reporter delegate;
        auto reporter = VZWebUICrashReporter::reporterWithDelegate(&delegate);
        ASSERT_TRUE(reporter->alert());
        EXPECT_TRUE(reporter->alert()->isVisible());
        EXPECT_EQ(reporter->alert()->title(), "Dedir initialization failed");
        EXPECT_EQ(reporter->alert()->message(),
                  "Unable to display the screen. Send crash information to Dedir?");
        EXPECT_EQ(reporter->alert()->buttonTitleAtIndex(0), "No");
        EXPECT_EQ(reporter->alert()->buttonTitleAtIndex(1), "Yes");
        // Asked before the button is pressed, since the reset that follows mends the file and
        // empties the list.
        EXPECT_EQ(VZWebViewManifestService::sha1Errors(), std::vector<std::string>{"index.html"});
        reporter->alert()->pressButtonAtIndex(button);
        EXPECT_EQ(delegate.finished, 1);
        // The delegate has been told by the time the press returns, but the copy is made on the
        // loader's thread, so the file is read only after that thread has caught up.
        loader->performOnLoaderThread([] {}, true);
        EXPECT_EQ(readFile(root() + "/index.html"), "seed") << "button " << button;
    }
    VZWebViewManifestService::shutdownService();
    EXPECT_FALSE(VZWebViewManifestService::sharedInstance());
    // Shutting the service down also ends its loader, so no thread goes on writing to the test's
    // folder.
    EXPECT_TRUE(loader->isFinished());
    vz::setHostFacts(saved);
}

TEST(WebUIPages, TheIntroFlowLoadsByNameReadyToShow)
{
    // The pages are registered before the load, which finds a class by name: "WebNavIntroFlow"
    // with the prefix "VZ" gives a VZWebNavIntroFlowController.
    vz::pages::registerWebUIPages();
    VZControllerLoader::setClassNamePrefix("VZ");
    auto controller = VZControllerLoader::load("WebNavIntroFlow", nullptr);
    // The cast gives a plain pointer into the object that `controller` owns, and null if the name
    // led to another class, which the next line stops on.
    auto* flow = dynamic_cast<VZWebNavIntroFlowController*>(controller.get());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->title(), "VZWebNavIntroFlowController");
    EXPECT_FALSE(flow->createdNewAccount());
}

} // namespace
