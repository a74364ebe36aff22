/*
 * Keeps a local copy of the web UI files in step with the server's manifest, one file after
 * another, on a thread of its own. The seed is copied first; a fetched manifest is then compared
 * with the hashes recorded locally, and paths that differ pass through loadNextItem, a helper and
 * finishItem, which queues the next round until none is left. Screens ask and register from the
 * main thread, so m_lock guards the sets both sides use. Recorded hashes live in a plist plus a
 * journal of later entries.
 */
#include "kit/pages/webui/VZWebViewCacheLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Ref;

namespace vz::webui
{
void postReady(const std::weak_ptr<ObserverAnchor>& observer, const std::string& path)
{
    // The anchor is locked only when the task runs on the main thread, so an observer gone by then
    // is skipped instead of being called through a dangling pointer. The loader's thread does not
    // wait for the call.
    platform::performOnMainThread(
        [observer, path]
        {
            auto anchor = observer.lock();
            if (anchor && anchor->target)
                anchor->target->webViewCacheItemReady(path);
        },
        false);
}
} // namespace vz::webui

// One download, on the loader's thread. The loader outlives it: stop() cancels its connection on
// that thread before the thread ends.
class VZWebViewLoaderHelper : public platform::Object, public platform::URLConnectionDelegate
{
public:
    VZWebViewLoaderHelper(VZWebViewCacheLoader* loader, std::string path, std::string serverHash)
        : m_loader(loader), m_path(std::move(path)), m_serverHash(std::move(serverHash))
    {
    }

    // False when no connection could be made.
    bool start(const std::string& url)
    {
        auto u = platform::URL::URLWithString(url);
        if (!u)
            return false;
        // A locally cached body could be an older one, whose hash would not match m_serverHash.
        auto request = platform::URLRequest::requestWithURL(
            u, platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
            VZWebViewCacheLoader::kFileTimeOut);
        m_connection = platform::URLConnection::connectionWithRequest(request, this);
        return bool(m_connection);
    }
    void cancel()
    {
        if (m_connection)
            m_connection->cancel();
        m_connection = {};
    }

    void didReceiveResponse(platform::URLConnection&, const Ref<platform::URLResponse>& response) override
    {
        auto http = platform::ref_cast<platform::HTTPURLResponse>(response);
        m_httpStatus = http ? unsigned(http->statusCode()) : 0;
        m_httpData.clear();
        m_tooLarge = false;
    }
    void didReceiveData(platform::URLConnection&, const platform::Data& data) override
    {
        if (m_tooLarge)
            return;
        // A body of exactly kMaxFileBytes is still taken. Past that the bytes held are dropped,
        // later chunks are ignored and the finished download counts as failed.
        if (m_httpData.size() + data.length() > VZWebViewCacheLoader::kMaxFileBytes)
        {
            m_tooLarge = true;
            m_httpData.clear();
            return;
        }
        m_httpData.insert(m_httpData.end(), data.bytes(), data.bytes() + data.length());
    }
    void didFinishLoading(platform::URLConnection&) override
    {
        m_connection = {};
        // A reset may have been asked for while this file was on its way. Its body is then neither
        // written nor recorded, so it cannot replace a file of the seed.
        if (m_loader->abortedByReset())
        {
            m_loader->m_observers.erase(m_path);
            m_loader->loaderIsFinished();
            return;
        }
        bool ok = false;
        // The hash is checked over the bytes in memory before the file is touched, so a wrong or
        // partial body leaves the copy on disk as it was.
        if (m_httpStatus == 200 && !m_tooLarge &&
            vz::webui::sha1Hex(m_httpData.data(), m_httpData.size()) == m_serverHash)
        {
            const std::string target = vz::webui::confinedJoin(m_loader->rootPath(), m_path);
            ok = !target.empty() &&
                 vz::webui::writeFileAtomically(target, m_httpData.data(), m_httpData.size());
        }
        m_loader->finishItem(m_path, ok);
    }
    void didFailWithError(platform::URLConnection&, const platform::Error& error) override
    {
        m_connection = {};
        std::string url = "(unknown URL)";
        if (const platform::Value* v = error.userInfo.find(platform::kURLErrorFailingURLStringErrorKey))
            url = v->stringValue();
        platform::log("WebView Cache Load Connection failed! Error - " + error.localizedDescription() + " " +
                      url);
        if (m_loader->abortedByReset())
        {
            m_loader->m_observers.erase(m_path);
            m_loader->loaderIsFinished();
            return;
        }
        m_loader->finishItem(m_path, false);
    }

private:
    VZWebViewCacheLoader* m_loader;
    std::string m_path;
    std::string m_serverHash;
    Ref<platform::URLConnection> m_connection;
    unsigned m_httpStatus = 0;
    std::vector<std::uint8_t> m_httpData;
    bool m_tooLarge = false;
};

Ref<VZWebViewCacheLoader> VZWebViewCacheLoader::loaderForApplication(const std::string& name, Places places)
{
    auto loader = platform::make<VZWebViewCacheLoader>();
    if (!loader->initForApplication(name, std::move(places)))
        return {};
    return loader;
}

bool VZWebViewCacheLoader::initForApplication(const std::string& name, Places places)
{
    m_manifestApplication = name;
    m_places = std::move(places);
    m_thread = platform::make<platform::Thread>(std::function<void()>{}, "webui-cache");
    m_thread->start();
    // Queued as the thread's first task, so a manifest fetch asked for later finds the seed
    // already copied.
    performOnLoaderThread([this] { copyDefaultManifest(); }, false);
    return true;
}

VZWebViewCacheLoader::~VZWebViewCacheLoader()
{
    stop();
}

void VZWebViewCacheLoader::stop()
{
    if (!m_thread)
        return;
    // The helpers belong to the loader's thread, so they are cancelled there, and the wait ensures
    // that is done before the thread is told to end. Queued tasks hold a bare this, so the loader
    // must live until join returns.
    m_thread->perform(
        [this]
        {
            for (auto& [path, helper] : m_observers)
                helper->cancel();
            m_observers.clear();
            // Every entry recorded so far is in the manifest or its journal already.
        },
        true);
    m_thread->cancel();
    m_thread->join();
    m_thread = {};
    m_finished = true;
}

void VZWebViewCacheLoader::performOnLoaderThread(std::function<void()> fn, bool waitUntilDone)
{
    if (m_thread)
        m_thread->perform(std::move(fn), waitUntilDone);
}

// ---- seed

void VZWebViewCacheLoader::copyDefaultManifest()
{
    const std::string& root = m_places.rootPath;
    std::error_code ec;
    // An existing manifest.plist marks the root as already filled, and the seed is then left
    // alone.
    if (!fs::exists(root + "/manifest.plist", ec))
    {
        // A journal without its manifest belongs to nothing the seed holds.
        fs::remove(journalPath(), ec);
        fs::create_directories(root, ec);
        const fs::path seed(m_places.seedPath);
        if (!m_places.seedPath.empty() && fs::is_directory(fs::symlink_status(seed, ec)))
        {
            // Links are neither followed nor copied: the seed's tree is what is written.
            for (auto it = fs::recursive_directory_iterator(seed, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            {
                const fs::file_status status = it->symlink_status(ec);
                const std::string relative = fs::relative(it->path(), seed, ec).generic_string();
                if (ec)
                    break;
                const std::string target = vz::webui::confinedJoin(root, relative);
                if (target.empty())
                    continue;
                if (fs::is_directory(status))
                    fs::create_directories(target, ec);
                else if (fs::is_regular_file(status))
                {
                    if (auto data = platform::Data::contentsOfFile(it->path().string()))
                        (void)vz::webui::writeFileAtomically(target, data->bytes(), data->length());
                }
                // The loop ends on a set ec, so it is cleared here: a directory that could not be
                // made is passed over and the walk goes on.
                ec.clear();
            }
        }
    }
    m_defaultCopied = true;
}

// ---- manifest

void VZWebViewCacheLoader::getServerManifest()
{
    performOnLoaderThread([this] { _getServerManifest(); }, false);
}

void VZWebViewCacheLoader::_getServerManifest()
{
    if (m_manifestApplication.empty() || m_abortedByReset)
        return;
    m_finished = false;
    const std::string url =
        m_places.serverURL + "webui/manifest/ios." + m_manifestApplication + "." + m_places.dpiName;
    auto u = platform::URL::URLWithString(url);
    std::optional<platform::Data> body;
    Ref<platform::URLResponse> response;
    platform::Error error;
    if (u)
    {
        auto request = platform::URLRequest::requestWithURL(
            u, platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kManifestTimeOut);
        body = platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    }
    auto http = platform::ref_cast<platform::HTTPURLResponse>(response);
    const int status = http ? http->statusCode() : 0;
    if (!body || status < 200 || status > 299)
    {
        std::map<std::string, Observers> tracked;
        {
            std::lock_guard lock(m_lock);
            // The set is made empty rather than absent. Absent means the comparison is still to
            // come and keeps isPathLoadedLocked at false, while empty says nothing more will load,
            // so the waiting screens can go on with the files at hand.
            m_pathsToLoad = std::set<std::string>{};
            m_globals.clear();
            tracked.swap(m_tracked);
        }
        for (const auto& [path, observers] : tracked)
            announceReady(path, observers);
        loaderIsFinished();
        return;
    }
    auto manifest = platform::make<VZWebViewManifestData>();
    manifest->populateWithData(body->toString());
    m_localManifest.clear();
    if (auto local = readLocalManifest())
        for (const auto& [path, hash] : *local)
            if (hash.isString())
                m_localManifest.set(path, hash);
    {
        std::error_code ec;
        const auto plistSize = fs::file_size(m_places.rootPath + "/manifest.plist", ec);
        m_plistBytes = ec ? 0 : plistSize;
        const auto journalSize = fs::file_size(journalPath(), ec);
        m_journalBytes = ec ? 0 : journalSize;
    }
    // The new sets are worked out before the lock is taken: the screens' questions wait only for
    // the swap.
    std::set<std::string> pending;
    for (const auto& [path, item] : manifest->objects())
    {
        const platform::Value* local = m_localManifest.find(path);
        // A path is pending when it has no local entry or a different hash. An entry recorded as
        // "FAILED" matches no digest, so a download that failed in an earlier run is tried again.
        if (!local || local->stringValue() != item->serverHash())
            pending.insert(path);
    }
    auto cut = [&](std::set<std::string>& set)
    {
        for (auto it = set.begin(); it != set.end();)
            it = pending.count(*it) ? std::next(it) : set.erase(it);
    };
    // With pending {a.js, b.css}, the dependents {a.js, lib.js} shrink to {a.js}. Objects that are
    // not pending themselves are cut when isPathLoadedLocked is asked about them.
    for (const auto& path : pending)
        cut(manifest->objects()[path]->dependentObjects());
    std::set<std::string> globals = manifest->globalObjects();
    cut(globals);
    {
        std::lock_guard lock(m_lock);
        m_serverManifest = manifest;
        m_pathsToLoad = std::move(pending);
        m_globals = std::move(globals);
        std::set<std::string> more;
        // Screens may have named paths before the manifest was known, so their dependents are
        // added now. They are gathered apart because inserting into m_priority during the loop
        // could lead it on to dependents of dependents.
        for (const auto& path : m_priority)
            if (const auto* item = manifest->item(path))
                more.insert(item->dependentObjects().begin(), item->dependentObjects().end());
        m_priority.insert(more.begin(), more.end());
    }
    performOnLoaderThread([this] { loadNextItem(); }, false);
}

// The caller holds m_lock. While m_pathsToLoad is absent the set is left whole, since it is not
// yet known what is loaded.
void VZWebViewCacheLoader::cutToPending(std::set<std::string>& set) const
{
    if (!m_pathsToLoad)
        return;
    for (auto it = set.begin(); it != set.end();)
        it = m_pathsToLoad->count(*it) ? std::next(it) : set.erase(it);
}

// Takes m_lock itself, so loadNextItem and finishItem call it outside their locked blocks.
std::string VZWebViewCacheLoader::serverHashOf(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    const auto* item = m_serverManifest ? m_serverManifest->item(path) : nullptr;
    return item ? item->serverHash() : std::string();
}

// ---- downloads

void VZWebViewCacheLoader::loadNextItem()
{
    if (m_abortedByReset)
    {
        loaderIsFinished();
        return;
    }
    std::map<std::string, Observers> ready;
    std::string next;
    {
        std::lock_guard lock(m_lock);
        if (!m_pathsToLoad)
            return;
        cutToPending(m_globals);
        if (m_globals.empty())
        {
            for (auto it = m_tracked.begin(); it != m_tracked.end();)
            {
                if (isPathLoadedLocked(it->first))
                {
                    ready.insert(*it);
                    it = m_tracked.erase(it);
                }
                else
                    ++it;
            }
        }
        // Globals go first, then what screens asked for, then the rest in path order. With globals
        // {g.js}, priority {p.html} and pending {a.css, g.js, p.html}, the downloads run g.js,
        // p.html, a.css.
        if (!m_globals.empty())
            next = *m_globals.begin();
        else
        {
            cutToPending(m_priority);
            if (!m_priority.empty())
                next = *m_priority.begin();
            else if (!m_pathsToLoad->empty())
                next = *m_pathsToLoad->begin();
        }
    }
    for (const auto& [path, observers] : ready)
        announceReady(path, observers);
    if (next.empty())
    {
        loaderIsFinished();
        return;
    }
    auto helper = platform::make<VZWebViewLoaderHelper>(this, next, serverHashOf(next));
    // Entered before start(), since a start that fails goes straight to finishItem, which looks
    // the helper up here. The map also holds a reference to the helper while its connection runs.
    m_observers[next] = helper;
    if (!helper->start(m_places.serverURL + "webui/" + next))
        finishItem(next, false);
}

void VZWebViewCacheLoader::finishItem(const std::string& path, bool success)
{
    {
        std::lock_guard lock(m_lock);
        // A failed path leaves the set as well: it is not asked for again in this round, and the
        // screens waiting for it are not held up.
        if (m_pathsToLoad)
            m_pathsToLoad->erase(path);
    }
    const std::string hash = serverHashOf(path);
    bool nothingLeft = false;
    {
        std::lock_guard lock(m_lock);
        nothingLeft = !m_pathsToLoad || m_pathsToLoad->empty();
    }
    recordLocalEntry(path, success ? hash : std::string("FAILED"), nothingLeft);
    // Queued rather than called: if many starts failed in a row, direct calls would nest
    // loadNextItem and finishItem once per file. Other tasks, such as a reset, also get their turn
    // between downloads.
    performOnLoaderThread([this] { loadNextItem(); }, false);
    // Last: the helper may be the caller.
    auto keep = m_observers[path];
    // path may refer to the helper's own m_path, so keep holds the helper until this method
    // returns.
    m_observers.erase(path);
}

void VZWebViewCacheLoader::recordLocalEntry(const std::string& path, const std::string& hash, bool lastOne)
{
    // The append comes first in the condition below, so one that fails falls back to the rewrite.
    // The limit is the larger of the plist's size and 4096: with a plist of 1000 bytes and lines
    // of 46 ("a.js", a tab, 40 hash digits, a line feed), 89 lines make 4094 bytes and the 90th,
    // at 4140, brings the rewrite.
    m_localManifest.set(path, hash);
    // Rewriting the whole manifest after each download would write its size once per file: a
    // manifest of 100,000 entries, gigabytes. The journal takes one line per download instead, and
    // a rewrite comes only after as many journal bytes as it writes, and once at the end, so that
    // the manifest left on disk is whole in itself.
    if (!appendToJournal(path, hash) || m_journalBytes >= std::max<std::uint64_t>(m_plistBytes, 4096) ||
        lastOne)
        writeLocalManifest();
}

bool VZWebViewCacheLoader::appendToJournal(const std::string& path, const std::string& hash)
{
    // One line an entry, "<path> TAB <hash> LF"; an entry that a line cannot hold goes to the plist.
    if (path.find_first_of("\t\n") != std::string::npos || hash.find_first_of("\t\n") != std::string::npos)
        return false;
    const std::string line = path + "\t" + hash + "\n";
    // O_NOFOLLOW makes the open fail when the journal's name is a link; the entry then goes to the
    // plist.
    const int fd =
        ::open(journalPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < line.size())
    {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    m_journalBytes += done;
    m_manifestBytesWritten += done;
    // A line cut short is ignored when the journal is read: the plist then holds the entry.
    return done == line.size();
}

std::optional<platform::Dictionary> VZWebViewCacheLoader::readLocalManifest() const
{
    auto manifest = platform::dictionaryWithContentsOfFile(m_places.rootPath + "/manifest.plist");
    if (!manifest)
        return manifest;
    auto journal = platform::Data::contentsOfFile(journalPath());
    if (!journal)
        return manifest;
    const std::string text = journal->toString();
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break; // the last line was cut short
        // Lines are applied in file order over the plist, so the latest entry for a path wins:
        // "FAILED" for a.js followed by a line with a digest leaves the digest. A line without a
        // tab, or with nothing before it, is passed over.
        const std::string_view line(text.data() + at, end - at);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos && tab > 0)
            manifest->set(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        at = end + 1;
    }
    return manifest;
}

void VZWebViewCacheLoader::writeLocalManifest()
{
    auto data =
        platform::dataFromPropertyList(platform::Value(m_localManifest), platform::PropertyListFormat::XML);
    // On failure the journal and its byte count stay as they are, so the entries in it are kept,
    // and once the limit is reached each further entry tries the rewrite again.
    if (!data ||
        !vz::webui::writeFileAtomically(m_places.rootPath + "/manifest.plist", data->bytes(), data->length()))
    {
        platform::log("WebView Cache: the local manifest could not be written");
        return;
    }
    m_manifestBytesWritten += data->length();
    m_plistBytes = data->length();
    // The plist holds every entry now: the journal's are all in it (a journal left by a crash
    // here only repeats them).
    std::error_code ec;
    fs::remove(journalPath(), ec);
    m_journalBytes = 0;
}

void VZWebViewCacheLoader::loaderIsFinished()
{
    // The thread stays until the service stops: a reset or a later fetch still runs on it.
    m_finished = true;
}

void VZWebViewCacheLoader::announceReady(const std::string& path, const Observers& observers)
{
    for (const auto& observer : observers)
        vz::webui::postReady(observer, path);
}

// ---- screens' questions (main thread)

bool VZWebViewCacheLoader::isPathLoadedLocked(const std::string& path)
{
    // The caller holds m_lock. Without an application there is no manifest to wait for, so every
    // path counts as loaded.
    if (m_manifestApplication.empty())
        return true;
    if (!m_pathsToLoad)
        return false;
    cutToPending(m_globals);
    if (!m_globals.empty() || m_pathsToLoad->count(path))
        return false;
    if (!m_serverManifest)
        return true;
    auto it = m_serverManifest->objects().find(path);
    // A path the server does not list will not be downloaded, so there is nothing to wait for.
    if (it == m_serverManifest->objects().end())
        return true;
    // The dependents are cut in place, so the set shrinks as downloads finish. A page needing
    // {a.js, b.js} still has {b.js} after the first, giving false, and is ready once the set is
    // empty.
    cutToPending(it->second->dependentObjects());
    return it->second->dependentObjects().empty();
}

bool VZWebViewCacheLoader::isPathLoaded(const std::string& path)
{
    std::lock_guard lock(m_lock);
    return isPathLoadedLocked(path);
}

bool VZWebViewCacheLoader::isPathValid(const std::string& path)
{
    std::lock_guard lock(m_lock);
    // Before the comparison with the server has been made, a path counts as valid here, while
    // isPathLoaded still says no for a loader that has an application.
    if (!m_pathsToLoad)
        return true;
    return isPathLoadedLocked(path);
}

// True means the observer is now waiting. False means the path is loaded already and the observer
// is told by a posted call, or that the observer is null and nobody is told.
bool VZWebViewCacheLoader::trackPath(const std::string& path, VZWebViewManifestDelegate* observer)
{
    if (!observer)
        return false;
    auto anchor = observer->manifestAnchor();
    {
        // The question and the registration share one lock. Were it released between them, the
        // last download could finish there and the observer would wait for news that had already
        // gone out.
        std::lock_guard lock(m_lock);
        if (!isPathLoadedLocked(path))
        {
            Observers& observers = m_tracked[path];
            // Weak pointers have no equality test: two share an owner when neither orders before
            // the other, even after the target is gone. A screen that tracks a path twice is thus
            // entered once.
            const bool known = std::any_of(observers.begin(), observers.end(),
                                           [&](const auto& o)
                                           { return !o.owner_before(anchor) && !anchor.owner_before(o); });
            if (!known)
                observers.push_back(anchor);
            if (m_serverManifest && m_pathsToLoad)
            {
                std::set<std::string> add{path};
                if (const auto* item = m_serverManifest->item(path))
                    add.insert(item->dependentObjects().begin(), item->dependentObjects().end());
                cutToPending(add);
                m_priority.insert(add.begin(), add.end());
            }
            else
                m_priority.insert(path);
            return true;
        }
    }
    // Told after every earlier task of the loader's thread (the seed copy) has run.
    if (m_thread)
        performOnLoaderThread([anchor, path] { vz::webui::postReady(anchor, path); }, false);
    else
        vz::webui::postReady(anchor, path);
    return false;
}

void VZWebViewCacheLoader::prioritizePath(const std::string& path)
{
    std::lock_guard lock(m_lock);
    std::set<std::string> add{path};
    if (m_serverManifest)
        if (const auto* item = m_serverManifest->item(path))
            add.insert(item->dependentObjects().begin(), item->dependentObjects().end());
    cutToPending(add);
    m_priority.insert(add.begin(), add.end());
}

// ---- reset and checks

void VZWebViewCacheLoader::resetToSeed()
{
    // Set at once on the caller's thread, ahead of the queued task, so the loader sees it at its
    // next check: loadNextItem picks no more files and a download under way drops its body.
    m_abortedByReset = true;
    performOnLoaderThread(
        [this]
        {
            std::map<std::string, Observers> tracked;
            {
                std::lock_guard lock(m_lock);
                m_pathsToLoad = std::set<std::string>{};
                m_globals.clear();
                tracked.swap(m_tracked);
            }
            std::error_code ec;
            // copyDefaultManifest copies nothing while manifest.plist exists, so that file must go
            // first. Other files stay on disk, and the seed's are written over those of the same
            // path.
            fs::remove(m_places.rootPath + "/manifest.plist", ec);
            fs::remove(journalPath(), ec);
            m_journalBytes = 0;
            copyDefaultManifest();
            // Nothing will load any more: the screens waiting use what the seed holds.
            for (const auto& [path, observers] : tracked)
                announceReady(path, observers);
            // A helper still in m_observers has its download under way and calls loaderIsFinished
            // itself when that ends.
            if (m_observers.empty())
                loaderIsFinished();
        },
        false);
}

std::vector<std::string> VZWebViewCacheLoader::sha1Errors() const
{
    std::vector<std::string> errors;
    auto manifest = readLocalManifest();
    if (!manifest)
        return errors;
    // Each recorded file is hashed anew. Entries marked "FAILED" or holding no text are listed
    // too, since no digest equals them.
    for (const auto& [path, hash] : *manifest)
    {
        const std::string file = vz::webui::confinedJoin(m_places.rootPath, path);
        const std::string actual = file.empty() ? vz::webui::sha1Hex("", 0) : vz::webui::sha1OfFile(file);
        if (!hash.isString() || hash.string() != actual)
            errors.push_back(path);
    }
    return errors;
}
