/*
 * Turns resource names into paths under one folder and holds the process-wide main bundle.
 * initWithPath fixes the folder's path and loads its info dictionary; the lookups afterwards read
 * those two results. The main bundle lives in one mutex-guarded slot, filled on first request or
 * replaced by setMainBundlePath.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform
{
namespace
{

std::mutex& mainMutex()
{
    static std::mutex m;
    return m;
}

Ref<Bundle>& mainSlot()
{
    static Ref<Bundle> bundle;
    return bundle;
}

std::string currentFolder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

} // namespace

bool isConfinedRelativePath(const std::string& name)
{
    // A NUL would cut the path short at c_str(), so the name checked and the name opened would
    // differ.
    if (name.empty() || name.find('\0') != std::string::npos || isAbsolutePath(name))
        return false;
    // Whole components are compared: "a..b" passes, "a/../b" is refused.
    for (const std::string& part : split(name, "/"))
        if (part == "..")
            return false;
    return true;
}

Ref<Bundle> Bundle::mainBundle()
{
    std::lock_guard lock(mainMutex());
    if (!mainSlot())
    {
        Ref<Bundle> b = make<Bundle>();
        // The result is ignored, so callers get a bundle even if the folder is unusable. The lock
        // is held throughout, so two first callers share one bundle.
        b->initWithPath(currentFolder());
        mainSlot() = b;
    }
    return mainSlot();
}

void Bundle::setMainBundlePath(const std::string& resourcesFolder)
{
    // Built before locking, so reading the folder does not hold up mainBundle().
    Ref<Bundle> b = make<Bundle>();
    if (!b->initWithPath(resourcesFolder))
        logf("Bundle: %s is not a folder; the main bundle has no resources", resourcesFolder.c_str());
    std::lock_guard lock(mainMutex());
    mainSlot() = b;
}

Ref<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    Ref<Bundle> b = make<Bundle>();
    if (!b->initWithPath(path))
        return {};
    return b;
}

bool Bundle::initWithPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for a missing path; the tidied text is kept so bundlePath() still has a value
    // after a failed init.
    m_path = ::realpath(path.c_str(), resolved) ? std::string(resolved) : standardizePathSlashes(path);
    bool isDirectory = false;
    if (!FileManager::defaultManager().fileExistsAtPath(m_path, &isDirectory) || !isDirectory)
        return false;
    const std::string infoPath = stringByAppendingPathComponent(m_path, "Info.plist");
    if (FileManager::defaultManager().fileExistsAtPath(infoPath))
    {
        if (auto info = dictionaryWithContentsOfFile(infoPath))
            m_info = std::move(*info);
        else
            logf("Bundle: %s is not a property list dictionary; the bundle has no info", infoPath.c_str());
    }
    return true;
}

const Value& Bundle::objectForInfoDictionaryKey(const std::string& key) const
{
    return m_info[key];
}

std::string Bundle::bundleIdentifier() const
{
    const Value& v = m_info[kBundleIdentifierKey];
    // An empty or non-string value counts as missing.
    if (v.isString() && !v.string().empty())
        return v.string();
    return kDefaultBundleIdentifier;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForResource(name, type, std::string());
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const
{
    // "icon" with type "png" or ".png" gives "icon.png".
    std::string file = name;
    if (!type.empty())
        file += type[0] == '.' ? type : "." + type;
    // Checked after joining, since the type can carry slashes too: "a" with "/../b" becomes
    // "a./../b" and is refused. An empty directory means the top folder and skips the check, which
    // refuses empty names.
    if (!isConfinedRelativePath(file) || (!directory.empty() && !isConfinedRelativePath(directory)))
        return std::nullopt;
    std::string path = m_path;
    if (!directory.empty())
        path = stringByAppendingPathComponent(path, directory);
    path = stringByAppendingPathComponent(path, file);
    if (!FileManager::defaultManager().fileExistsAtPath(path))
        return std::nullopt;
    return path;
}

} // namespace platform
