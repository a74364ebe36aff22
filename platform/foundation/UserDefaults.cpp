/*
 * Loads a property-list dictionary from disk, answers typed lookups from memory and writes the
 * dictionary back once it has changed. Values that were set and registered fallbacks live in two
 * dictionaries; lookups try the set ones first, and only those reach the file. The typed getters
 * go through objectForKey, which takes the instance lock, and convert the returned value after the
 * lock is released. Setters only mark the memory dirty; synchronize, which the destructor also
 * calls, does the writing. The shared instance sits in a slot with its own separate lock.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform
{
namespace
{

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}

// Touch the slot only with sharedMutex() held. An empty slot makes the next standardUserDefaults()
// build a new instance.
Ref<UserDefaults>& sharedSlot()
{
    static Ref<UserDefaults> shared;
    return shared;
}

} // namespace

Ref<UserDefaults> UserDefaults::standardUserDefaults()
{
    // Held through construction, file reading included, so threads racing for the first use all
    // get the same instance.
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
    {
        const std::string name = Bundle::mainBundle()->bundleIdentifier() + ".plist";
        sharedSlot() =
            make<UserDefaults>(stringByAppendingPathComponent(FileLocations::preferencesDirectory(), name));
    }
    return sharedSlot();
}

void UserDefaults::resetStandardUserDefaults()
{
    // Declared outside the locked block so that the write, and the destructor if this is the last
    // reference, run after the shared lock is released.
    Ref<UserDefaults> old;
    {
        std::lock_guard lock(sharedMutex());
        old.swap(sharedSlot());
    }
    if (old)
        old->synchronize();
}

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path))
{
    load();
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

void UserDefaults::load()
{
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0)
    {
        // No file yet is the normal first run: start empty and writable. After any other error a
        // file may still be there, so saving is turned off.
        if (errno != ENOENT)
        {
            logf("UserDefaults: cannot reach %s (%s); changes will not be saved", m_path.c_str(),
                 std::strerror(errno));
            m_writable = false;
        }
        return;
    }
    auto data = Data::contentsOfFile(m_path);
    if (!data)
    {
        // Readable by nobody here is not corrupt: keep it and do not write over it.
        logf("UserDefaults: cannot read %s (%s); changes will not be saved", m_path.c_str(),
             std::strerror(errno));
        m_writable = false;
        return;
    }
    auto v = propertyListFromData(*data);
    if (v && v->isDictionary())
    {
        m_values = v->dictionary();
        return;
    }
    const std::string stamp = DateFormatter("yyyyMMdd'T'HHmmss'Z'").stringFromDate(Date{clock().wallTime()});
    std::string aside = m_path + ".corrupt-" + stamp;
    // rename() replaces an existing target, so a free name is sought first: a second bad file with
    // the same stamp gets "-1", a third "-2".
    for (int n = 1; FileManager::defaultManager().fileExistsAtPath(aside); ++n)
        aside = m_path + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (std::rename(m_path.c_str(), aside.c_str()) == 0)
        logf("UserDefaults: %s is not a property list dictionary; moved it to %s and started empty",
             m_path.c_str(), aside.c_str());
    else
    {
        logf("UserDefaults: %s is not a property list dictionary and cannot be moved aside (%s); it is left "
             "as it "
             "is and changes will not be saved",
             m_path.c_str(), std::strerror(errno));
        m_writable = false;
    }
}

// The pointer leads into one of the dictionaries, so callers must copy the value before unlocking.
const Value* UserDefaults::lookup(const std::string& key) const
{
    if (const Value* v = m_values.find(key))
        return v;
    return m_registered.find(key);
}

void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [k, v] : defaults)
        m_registered.set(k, v);
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = lookup(key);
    return v ? *v : Value();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (v.isString())
        return v.string();
    if (v.isInteger() || v.isReal())
        return v.stringValue();
    // The platform's booleans are numbers: YES reads "1".
    if (v.isBoolean())
        return std::string(v.boolValue() ? "1" : "0");
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    return objectForKey(key).integerValue();
}
bool UserDefaults::boolForKey(const std::string& key) const
{
    return objectForKey(key).boolValue();
}
float UserDefaults::floatForKey(const std::string& key) const
{
    return objectForKey(key).floatValue();
}
double UserDefaults::doubleForKey(const std::string& key) const
{
    return objectForKey(key).doubleValue();
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    // A set value of another kind hides a registered array: the lookup has already stopped at the
    // set one, so the answer is none.
    if (!v.isArray())
        return std::nullopt;
    return v.array();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (!v.isDictionary())
        return std::nullopt;
    return v.dictionary();
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (!v.isData())
        return std::nullopt;
    return v.data();
}

Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    // Registered {a:1, b:2} under set {b:3} gives {a:1, b:3}.
    Dictionary out = m_registered;
    for (const auto& [k, v] : m_values)
        out.set(k, v);
    return out;
}

void UserDefaults::setObject(const Value& value, const std::string& key)
{
    if (value.isNull())
    {
        // Called before this method locks, because removeObjectForKey takes the same non-recursive
        // mutex. A registered default for the key shows through again afterwards.
        removeObjectForKey(key);
        return;
    }
    // Only what a property list can hold may enter (the platform refuses the rest too); checked
    // here so that one bad value cannot keep every later synchronize from writing.
    if (!dataFromPropertyList(value, PropertyListFormat::Binary))
    {
        logf("UserDefaults: refused a value for key \"%s\" that is not a property list value", key.c_str());
        return;
    }
    std::lock_guard lock(m_mutex);
    m_values.set(key, value);
    m_dirty = true;
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    if (m_values.remove(key))
        m_dirty = true;
}

bool UserDefaults::synchronize()
{
    // Held until the write ends; otherwise a value set meanwhile would miss the file and still
    // have its dirty mark cleared.
    std::lock_guard lock(m_mutex);
    if (!m_dirty)
        return true;
    if (!m_writable)
        return false;
    FileManager::defaultManager().createDirectoryAtPath(stringByDeletingLastPathComponent(m_path));
    // Every stored value is a property-list value (setObject checks), so only the disk can fail here.
    const auto bytes = dataFromPropertyList(Value(m_values), PropertyListFormat::Binary);
    // On failure m_dirty stays true, so the next call tries again.
    if (!bytes || !writeFileAtomically(m_path, *bytes, 0600))
    {
        logf("UserDefaults: cannot write %s (%s)", m_path.c_str(), std::strerror(errno));
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace platform
