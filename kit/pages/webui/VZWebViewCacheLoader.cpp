#include "kit/pages/webui/VZWebViewCacheLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using platform::Ref;

namespace vz::webui
{
void postReady(const std::weak_ptr<ObserverAnchor>& observer, const std::string& path)
{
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
        if (m_loader->abortedByReset())
        {
            m_loader->m_observers.erase(m_path);
            m_loader->loaderIsFinished();
            return;
        }
        bool ok = false;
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
    m_thread->perform(
        [this]
        {
            for (auto& [path, helper] : m_observers)
                helper->cancel();
            m_observers.clear();
            if (m_unwritten > 0 && !m_abortedByReset)
                writeLocalManifest();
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
    if (!fs::exists(root + "/manifest.plist", ec))
    {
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
    if (auto local = platform::dictionaryWithContentsOfFile(m_places.rootPath + "/manifest.plist"))
        for (const auto& [path, hash] : *local)
            if (hash.isString())
                m_localManifest.set(path, hash);
    // The new sets are worked out before the lock is taken: the screens' questions wait only for
    // the swap.
    std::set<std::string> pending;
    for (const auto& [path, item] : manifest->objects())
    {
        const platform::Value* local = m_localManifest.find(path);
        if (!local || local->stringValue() != item->serverHash())
            pending.insert(path);
    }
    auto cut = [&](std::set<std::string>& set)
    {
        for (auto it = set.begin(); it != set.end();)
            it = pending.count(*it) ? std::next(it) : set.erase(it);
    };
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
        for (const auto& path : m_priority)
            if (const auto* item = manifest->item(path))
                more.insert(item->dependentObjects().begin(), item->dependentObjects().end());
        m_priority.insert(more.begin(), more.end());
    }
    performOnLoaderThread([this] { loadNextItem(); }, false);
}

void VZWebViewCacheLoader::cutToPending(std::set<std::string>& set) const
{
    if (!m_pathsToLoad)
        return;
    for (auto it = set.begin(); it != set.end();)
        it = m_pathsToLoad->count(*it) ? std::next(it) : set.erase(it);
}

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
    m_observers[next] = helper;
    if (!helper->start(m_places.serverURL + "webui/" + next))
        finishItem(next, false);
}

void VZWebViewCacheLoader::finishItem(const std::string& path, bool success)
{
    {
        std::lock_guard lock(m_lock);
        if (m_pathsToLoad)
            m_pathsToLoad->erase(path);
    }
    const std::string hash = serverHashOf(path);
    m_localManifest.set(path, success ? hash : std::string("FAILED"));
    ++m_unwritten;
    // The whole manifest is rewritten after a download once the downloads not yet recorded are an
    // eighth of it, a second has passed, or nothing is left: the bytes written grow with the
    // manifest's size, not with its square. A file whose entry was not written yet is only fetched
    // again by the next manifest.
    bool nothingLeft = false;
    {
        std::lock_guard lock(m_lock);
        nothingLeft = !m_pathsToLoad || m_pathsToLoad->empty();
    }
    const auto now = std::chrono::steady_clock::now();
    if (nothingLeft || m_unwritten * 8 >= m_localManifest.count() ||
        now - m_lastWrite >= std::chrono::seconds(1))
        writeLocalManifest();
    performOnLoaderThread([this] { loadNextItem(); }, false);
    // Last: the helper may be the caller.
    auto keep = m_observers[path];
    m_observers.erase(path);
}

void VZWebViewCacheLoader::writeLocalManifest()
{
    m_unwritten = 0;
    m_lastWrite = std::chrono::steady_clock::now();
    auto data =
        platform::dataFromPropertyList(platform::Value(m_localManifest), platform::PropertyListFormat::XML);
    if (!data ||
        !vz::webui::writeFileAtomically(m_places.rootPath + "/manifest.plist", data->bytes(), data->length()))
        platform::log("WebView Cache: the local manifest could not be written");
    else
        m_manifestBytesWritten += data->length();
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
    if (it == m_serverManifest->objects().end())
        return true;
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
    if (!m_pathsToLoad)
        return true;
    return isPathLoadedLocked(path);
}

bool VZWebViewCacheLoader::trackPath(const std::string& path, VZWebViewManifestDelegate* observer)
{
    if (!observer)
        return false;
    auto anchor = observer->manifestAnchor();
    {
        std::lock_guard lock(m_lock);
        if (!isPathLoadedLocked(path))
        {
            Observers& observers = m_tracked[path];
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
            fs::remove(m_places.rootPath + "/manifest.plist", ec);
            copyDefaultManifest();
            // Nothing will load any more: the screens waiting use what the seed holds.
            for (const auto& [path, observers] : tracked)
                announceReady(path, observers);
            if (m_observers.empty())
                loaderIsFinished();
        },
        false);
}

std::vector<std::string> VZWebViewCacheLoader::sha1Errors() const
{
    std::vector<std::string> errors;
    auto manifest = platform::dictionaryWithContentsOfFile(m_places.rootPath + "/manifest.plist");
    if (!manifest)
        return errors;
    for (const auto& [path, hash] : *manifest)
    {
        const std::string file = vz::webui::confinedJoin(m_places.rootPath, path);
        const std::string actual = file.empty() ? vz::webui::sha1Hex("", 0) : vz::webui::sha1OfFile(file);
        if (!hash.isString() || hash.string() != actual)
            errors.push_back(path);
    }
    return errors;
}
