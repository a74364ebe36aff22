/*
 * Prepares the folder the program stores its data in, and the keychain folder below it.
 * prepareDataDirectory comes first: useDataDirectoryKeychain creates only the two levels under the
 * data directory, so its mkdir fails when that directory is missing. Both report failure by
 * returning false with a line in error.
 */
#include "game/DataDirectory.h"

#include "platform/security/Keychain.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

bool prepareDataDirectory(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_directory(status))
    {
        error = "the data directory " + path + " is not a folder (choose another with --data-dir)";
        return false;
    }
    if (!fs::exists(status))
    {
        fs::create_directories(path, ec);
        if (ec)
        {
            error = "cannot make the data directory " + path + ": " + ec.message() +
                    " (choose another with --data-dir)";
            return false;
        }
        // Only a folder made just now gets this mode; one that already existed keeps its own.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // A file made and removed again: the folder's mode alone does not tell (root, read-only mounts).
    const std::string probe = path + "/.brinedash-write-check-" + std::to_string(::getpid());
    // O_EXCL refuses a name that already exists, so no existing file is opened and then unlinked
    // below.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        error = "cannot write in the data directory " + path + ": " + std::strerror(errno) +
                " (choose another with --data-dir)";
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string keychainPath(const std::string& dataDirectory)
{
    return dataDirectory + "/Library/Keychains/items";
}

bool useDataDirectoryKeychain(const std::string& dataDirectory, std::string& error)
{
    const std::string path = keychainPath(dataDirectory);
    const std::string folder = path.substr(0, path.rfind('/'));
    // Each missing folder is made for the owner alone; the keychain's own folder is kept so.
    std::string prefix = dataDirectory;
    for (const char* part : {"/Library", "/Keychains"})
    {
        prefix += part;
        // EEXIST also covers a plain file of that name; the lstat below catches that for the last
        // folder.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
        {
            error = "cannot make the keychain folder " + prefix + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st
    {
    };
    // lstat does not follow links, so a symbolic link in the folder's place is refused even when
    // it leads to a folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        error = "the keychain folder " + folder + " is not a folder";
        return false;
    }
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is tightened, while 0700 gives
    // 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    {
        error = "cannot make the keychain folder " + folder + " private: " + std::strerror(errno);
        return false;
    }
    // Set last, so a failure above leaves the default path as it was.
    platform::Keychain::setDefaultPath(path);
    return true;
}

} // namespace host
