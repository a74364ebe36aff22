#pragma once
// The platform's user defaults: a dictionary of values kept in a property-list file per
// application, Library/Preferences/<bundle identifier>.plist under the data directory, with a
// registration domain of defaults that answer keys never set (and are never stored).
//
// Changes are kept in memory and written by synchronize() (and when the shared instance is reset),
// atomically (a temporary file renamed over the old one), readable by the owner only. A file that cannot be
// read as a dictionary is renamed aside ("<name>.corrupt-<UTC time>") with a log line and the defaults start
// empty, so nothing is lost silently; when it cannot be moved aside, nothing is written over it. Safe to use
// from any thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace platform
{

class UserDefaults : public Object
{
public:
    // Made on first use from the main bundle's identifier and the data directory.
    [[nodiscard]] static Ref<UserDefaults> standardUserDefaults();
    // Writes the shared instance's changes and drops it; the next standardUserDefaults() reads
    // the file again (start-up after changing the data directory, and tests of a restart).
    static void resetStandardUserDefaults();

    // Defaults backed by the file at path (made by the shared instance; tests may make their own).
    explicit UserDefaults(std::string path);
    ~UserDefaults() override;

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Merged into the registration domain (later registrations win).
    void registerDefaults(const Dictionary& defaults);

    // A null value when neither set nor registered.
    [[nodiscard]] Value objectForKey(const std::string& key) const;
    // Strings as they are, numbers as their text; otherwise none.
    [[nodiscard]] std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers converted, strings read with the platform's numeric readings ("YES"/"NO", "12");
    // anything else 0 / false.
    [[nodiscard]] std::int64_t integerForKey(const std::string& key) const;
    [[nodiscard]] bool boolForKey(const std::string& key) const;
    [[nodiscard]] float floatForKey(const std::string& key) const;
    [[nodiscard]] double doubleForKey(const std::string& key) const;
    // The value when it has that kind; otherwise none.
    [[nodiscard]] std::optional<Array> arrayForKey(const std::string& key) const;
    [[nodiscard]] std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    [[nodiscard]] std::optional<Data> dataForKey(const std::string& key) const;
    // Every stored value over the registered ones.
    [[nodiscard]] Dictionary dictionaryRepresentation() const;

    // A null value removes the key (as setting nil does on the platform); a value a property list
    // cannot hold (a null inside, a NUL in a text) is refused with a log line.
    void setObject(const Value& value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key) { setObject(Value(value), key); }
    void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
    void setFloat(float value, const std::string& key) { setObject(Value(value), key); }
    void setDouble(double value, const std::string& key) { setObject(Value(value), key); }
    void removeObjectForKey(const std::string& key);

    // Writes pending changes; true when the file holds them (or nothing was pending).
    bool synchronize();

private:
    void load();
    const Value* lookup(const std::string& key) const; // under the lock

    mutable std::mutex m_mutex;
    std::string m_path;
    Dictionary m_values;
    Dictionary m_registered;
    bool m_dirty = false;
    bool m_writable = true; // false when an unreadable file must not be overwritten
};

} // namespace platform
