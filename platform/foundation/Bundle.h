#pragma once
// The application bundle: a resources folder (a setting: the host application passes assets/,
// tests pass their own) and its info dictionary, read from Info.plist in that folder when present.
//
// Resource lookups stay inside the folder: a name, type or subfolder that is absolute or has a
// ".." component is refused (nothing is found), so data files cannot point the system elsewhere.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform
{

inline constexpr const char* kBundleIdentifierKey = "CFBundleIdentifier";
inline constexpr const char* kBundleVersionKey = "CFBundleVersion";
inline constexpr const char* kBundleShortVersionStringKey = "CFBundleShortVersionString";
inline constexpr const char* kBundleDisplayNameKey = "CFBundleDisplayName";
inline constexpr const char* kBundleNameKey = "CFBundleName";
// The identifier used when the info dictionary names none (it names the preferences file).
inline constexpr const char* kDefaultBundleIdentifier = "local.application";

class Bundle : public Object
{
public:
    // The main bundle; until setMainBundlePath is called it is the current working folder.
    [[nodiscard]] static Ref<Bundle> mainBundle();
    // Replaces the main bundle (start-up and tests). The folder need not have an Info.plist.
    static void setMainBundlePath(const std::string& resourcesFolder);
    // Empty when the path is not a folder.
    [[nodiscard]] static Ref<Bundle> bundleWithPath(const std::string& path);

    bool initWithPath(const std::string& path);

    [[nodiscard]] const std::string& bundlePath() const { return m_path; }
    // The same folder: resources sit at the top of the bundle.
    [[nodiscard]] const std::string& resourcePath() const { return m_path; }
    [[nodiscard]] const Dictionary& infoDictionary() const { return m_info; }
    // A null value when absent.
    [[nodiscard]] const Value& objectForInfoDictionaryKey(const std::string& key) const;
    // CFBundleIdentifier, or kDefaultBundleIdentifier when the info dictionary has none.
    [[nodiscard]] std::string bundleIdentifier() const;

    // The path of name.type in the bundle (or of name itself when type is empty), when such a file
    // or folder exists; a type may be given with or without its leading dot.
    [[nodiscard]] std::optional<std::string> pathForResource(const std::string& name,
                                                             const std::string& type) const;
    [[nodiscard]] std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& directory) const;

private:
    std::string m_path;
    Dictionary m_info;
};

// True when a relative name can be used under a folder: not empty, not absolute, no ".."
// component, no NUL. (Empty components and "." are harmless and allowed.)
[[nodiscard]] bool isConfinedRelativePath(const std::string& name);

} // namespace platform
