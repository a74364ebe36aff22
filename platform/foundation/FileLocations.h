#pragma once
// Where application data lives, and the file operations the system needs.
//
// One data directory (a setting: the host application sets it at start-up, tests pass a fresh
// temporary one) holds the folders the platform gives an application: Documents/, Library/,
// Library/Caches/, Library/Preferences/ and a private tmp/ (mode 0700). Each is made when it is
// first asked for. Temporary files are made inside tmp/ with O_EXCL and mode 0600.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform
{

class FileLocations
{
public:
    // Sets the data directory (made when missing). Until it is set, the data directory is
    // $XDG_DATA_HOME/app (or ~/.local/share/app).
    static void setDataDirectory(std::string path);
    [[nodiscard]] static std::string dataDirectory();

    // Each is made on demand (with its parents); the path is returned even when making it failed,
    // so that the caller's own file operation reports the error.
    [[nodiscard]] static std::string documentsDirectory();
    [[nodiscard]] static std::string libraryDirectory();
    [[nodiscard]] static std::string cachesDirectory();
    [[nodiscard]] static std::string preferencesDirectory();
    // The application's private temporary folder (mode 0700), with a trailing slash as the
    // platform's NSTemporaryDirectory has it.
    [[nodiscard]] static std::string temporaryDirectory();
};

// The platform's search-path lookups (NSSearchPathForDirectoriesInDomains), user domain only.
enum class SearchPathDirectory
{
    Library = 5,
    Document = 9,
    Caches = 13,
    ApplicationSupport = 14,
};
enum class SearchPathDomainMask
{
    User = 1,
    All = 0xFFFF,
};
[[nodiscard]] std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                                         SearchPathDomainMask domains,
                                                                         bool expandTilde = true);

// A file made exclusively (O_EXCL) with mode 0600 in the private temporary folder.
struct TemporaryFile
{
    int fd = -1;      // open for reading and writing; the caller closes it
    std::string path; // temporaryDirectory() + prefix + random part + suffix
};
// None when the file cannot be made. Prefix and suffix may not contain "/".
[[nodiscard]] std::optional<TemporaryFile> makeTemporaryFile(const std::string& prefix = "tmp",
                                                             const std::string& suffix = "");

// Writes the file through a temporary file beside it (made with O_EXCL and the given mode), synced
// to disk and renamed over the target, so a reader sees either the old or the new contents; the
// folder is synced after the rename. On failure the target is left as it was.
bool writeFileAtomically(const std::string& path, const Data& contents, unsigned mode = 0600);

// The platform's file manager: the operations the system uses.
class FileManager
{
public:
    [[nodiscard]] static FileManager& defaultManager();

    [[nodiscard]] bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    [[nodiscard]] bool isReadableFileAtPath(const std::string& path) const;
    // Makes the folder, and its parents when intermediates is true; an existing folder is success.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories = true,
                               Error* error = nullptr) const;
    // Writes the file (atomically); an absent contents makes an empty file.
    bool createFileAtPath(const std::string& path, const Data& contents) const;
    [[nodiscard]] std::optional<Data> contentsAtPath(const std::string& path) const;
    // Removes a file or a folder with everything in it; symbolic links are removed, never followed.
    bool removeItemAtPath(const std::string& path, Error* error = nullptr) const;
    // Fails when the destination exists (as the platform's does).
    bool moveItemAtPath(const std::string& from, const std::string& to, Error* error = nullptr) const;
    bool copyItemAtPath(const std::string& from, const std::string& to, Error* error = nullptr) const;
    // "NSFileSize" (integer), "NSFileModificationDate" (date), "NSFileType" ("NSFileTypeRegular",
    // "NSFileTypeDirectory", "NSFileTypeSymbolicLink", "NSFileTypeUnknown"); none when absent.
    [[nodiscard]] std::optional<Dictionary> attributesOfItemAtPath(const std::string& path,
                                                                   Error* error = nullptr) const;
    // Names in the folder (not "." and ".."), sorted; none when it cannot be read.
    [[nodiscard]] std::optional<std::vector<std::string>>
    contentsOfDirectoryAtPath(const std::string& path) const;
    // Every path below the folder, relative to it, depth first, sorted within each folder; symbolic
    // links are listed, not followed.
    [[nodiscard]] std::vector<std::string> subpathsAtPath(const std::string& path) const;
};

inline constexpr const char* kFileSize = "NSFileSize";
inline constexpr const char* kFileModificationDate = "NSFileModificationDate";
inline constexpr const char* kFileType = "NSFileType";
inline constexpr const char* kFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* kFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* kFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* kFileTypeUnknown = "NSFileTypeUnknown";
// Error domain of file operations; the code is the errno value.
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

} // namespace platform
