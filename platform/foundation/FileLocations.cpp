#include "platform/foundation/FileLocations.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

std::mutex& locationsMutex()
{
    static std::mutex m;
    return m;
}

std::string& dataDirectorySetting()
{
    static std::string path;
    return path;
}

std::string defaultDataDirectory()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return stringByAppendingPathComponent(xdg, "app");
    const char* home = std::getenv("HOME");
    return stringByAppendingPathComponent(home && *home ? home : "/tmp", ".local/share/app");
}

void setError(Error* error, int code, const std::string& what)
{
    if (error)
        *error = Error(kPOSIXErrorDomain, code, what + ": " + std::strerror(code));
}

bool makeDirectories(const std::string& path, mode_t mode, bool intermediates, int& err)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
            return true;
        err = EEXIST;
        return false;
    }
    if (intermediates)
    {
        const std::string parent = stringByDeletingLastPathComponent(path);
        if (!parent.empty() && parent != path && !makeDirectories(parent, 0755, true, err))
            return false;
    }
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
    {
        err = errno;
        return false;
    }
    return true;
}

std::string folderUnderData(const char* relative, mode_t mode = 0755)
{
    const std::string path = stringByAppendingPathComponent(FileLocations::dataDirectory(), relative);
    int err = 0;
    if (!makeDirectories(path, mode, true, err))
        logf("FileLocations: cannot make %s: %s", path.c_str(), std::strerror(err));
    return path;
}

bool removeTree(const std::string& path, int& err)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
    {
        err = errno;
        return false;
    }
    if (S_ISDIR(st.st_mode))
    {
        DIR* dir = ::opendir(path.c_str());
        if (!dir)
        {
            err = errno;
            return false;
        }
        bool ok = true;
        while (dirent* e = ::readdir(dir))
        {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            ok = removeTree(path + "/" + name, err) && ok;
        }
        ::closedir(dir);
        if (!ok)
            return false;
        if (::rmdir(path.c_str()) != 0)
        {
            err = errno;
            return false;
        }
        return true;
    }
    if (::unlink(path.c_str()) != 0)
    {
        err = errno;
        return false;
    }
    return true;
}

} // namespace

void FileLocations::setDataDirectory(std::string path)
{
    path = standardizePathSlashes(path);
    int err = 0;
    if (!makeDirectories(path, 0700, true, err))
        logf("FileLocations: cannot make the data directory %s: %s", path.c_str(), std::strerror(err));
    std::lock_guard lock(locationsMutex());
    dataDirectorySetting() = std::move(path);
}

std::string FileLocations::dataDirectory()
{
    {
        std::lock_guard lock(locationsMutex());
        if (!dataDirectorySetting().empty())
            return dataDirectorySetting();
    }
    const std::string path = defaultDataDirectory();
    int err = 0;
    makeDirectories(path, 0700, true, err);
    return path;
}

std::string FileLocations::documentsDirectory()
{
    return folderUnderData("Documents");
}
std::string FileLocations::libraryDirectory()
{
    return folderUnderData("Library");
}
std::string FileLocations::cachesDirectory()
{
    return folderUnderData("Library/Caches");
}
std::string FileLocations::preferencesDirectory()
{
    return folderUnderData("Library/Preferences");
}

std::string FileLocations::temporaryDirectory()
{
    const std::string path = folderUnderData("tmp", 0700);
    // A folder someone else made must not stay open to others.
    ::chmod(path.c_str(), 0700);
    return path + "/";
}

std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomainMask domains, bool /*expandTilde*/)
{
    if ((static_cast<int>(domains) & static_cast<int>(SearchPathDomainMask::User)) == 0)
        return {};
    switch (directory)
    {
    case SearchPathDirectory::Document:
        return {FileLocations::documentsDirectory()};
    case SearchPathDirectory::Library:
        return {FileLocations::libraryDirectory()};
    case SearchPathDirectory::Caches:
        return {FileLocations::cachesDirectory()};
    case SearchPathDirectory::ApplicationSupport:
        return {folderUnderData("Library/Application Support")};
    }
    return {};
}

std::optional<TemporaryFile> makeTemporaryFile(const std::string& prefix, const std::string& suffix)
{
    if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos)
        return std::nullopt;
    const std::string dir = FileLocations::temporaryDirectory();
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto r = randomBytes(8);
        const std::string path = dir + prefix + hexString(r.data(), r.size()) + suffix;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
        {
            ::fchmod(fd, 0600); // whatever the umask
            return TemporaryFile{fd, path};
        }
        if (errno != EEXIST)
            break;
    }
    logf("FileLocations: cannot make a temporary file in %s: %s", dir.c_str(), std::strerror(errno));
    return std::nullopt;
}

bool writeFileAtomically(const std::string& path, const Data& contents, unsigned mode)
{
    const std::string folder = stringByDeletingLastPathComponent(path);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto r = randomBytes(6);
        const std::string tmp = path + ".tmp-" + hexString(r.data(), r.size());
        const int fd =
            ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = ::fchmod(fd, mode & 07777) == 0;
        const std::uint8_t* p = contents.bytes();
        std::size_t left = contents.length();
        while (ok && left > 0)
        {
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        ok = ok && ::fsync(fd) == 0;
        const int saved = errno;
        ok = (::close(fd) == 0) && ok;
        ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok)
        {
            const int e = errno ? errno : saved;
            ::unlink(tmp.c_str());
            errno = e;
            return false;
        }
        const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0)
        {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

// ---- FileManager

FileManager& FileManager::defaultManager()
{
    static FileManager manager;
    return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool FileManager::isReadableFileAtPath(const std::string& path) const
{
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        Error* error) const
{
    int err = 0;
    if (path.empty())
    {
        setError(error, ENOENT, "cannot make a folder with no name");
        return false;
    }
    if (!makeDirectories(standardizePathSlashes(path), 0755, withIntermediateDirectories, err))
    {
        setError(error, err, "cannot make " + path);
        return false;
    }
    return true;
}

bool FileManager::createFileAtPath(const std::string& path, const Data& contents) const
{
    return contents.writeToFile(path, true);
}

std::optional<Data> FileManager::contentsAtPath(const std::string& path) const
{
    bool isDir = false;
    if (!fileExistsAtPath(path, &isDir) || isDir)
        return std::nullopt;
    return Data::contentsOfFile(path);
}

bool FileManager::removeItemAtPath(const std::string& path, Error* error) const
{
    int err = 0;
    if (path.empty() || !removeTree(path, err))
    {
        setError(error, path.empty() ? ENOENT : err, "cannot remove " + path);
        return false;
    }
    return true;
}

bool FileManager::moveItemAtPath(const std::string& from, const std::string& to, Error* error) const
{
    struct stat st
    {
    };
    if (::lstat(to.c_str(), &st) == 0)
    {
        setError(error, EEXIST, "cannot move onto " + to);
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0)
    {
        setError(error, errno, "cannot move " + from);
        return false;
    }
    return true;
}

bool FileManager::copyItemAtPath(const std::string& from, const std::string& to, Error* error) const
{
    struct stat st
    {
    };
    if (::lstat(to.c_str(), &st) == 0)
    {
        setError(error, EEXIST, "cannot copy onto " + to);
        return false;
    }
    bool isDir = false;
    if (!fileExistsAtPath(from, &isDir))
    {
        setError(error, ENOENT, "cannot copy " + from);
        return false;
    }
    if (isDir)
    {
        if (!createDirectoryAtPath(to, false, error))
            return false;
        const auto names = contentsOfDirectoryAtPath(from);
        if (!names)
        {
            setError(error, EACCES, "cannot read " + from);
            return false;
        }
        for (const std::string& name : *names)
            if (!copyItemAtPath(from + "/" + name, to + "/" + name, error))
                return false;
        return true;
    }
    const auto data = Data::contentsOfFile(from);
    if (!data || !data->writeToFile(to, true))
    {
        setError(error, errno ? errno : EIO, "cannot copy " + from);
        return false;
    }
    return true;
}

std::optional<Dictionary> FileManager::attributesOfItemAtPath(const std::string& path, Error* error) const
{
    struct stat st
    {
    };
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
    {
        setError(error, path.empty() ? ENOENT : errno, "cannot read the attributes of " + path);
        return std::nullopt;
    }
    Dictionary d;
    d.set(kFileSize, static_cast<std::int64_t>(st.st_size));
    d.set(kFileModificationDate,
          Date{static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9});
    const char* type = S_ISREG(st.st_mode)   ? kFileTypeRegular
                       : S_ISDIR(st.st_mode) ? kFileTypeDirectory
                       : S_ISLNK(st.st_mode) ? kFileTypeSymbolicLink
                                             : kFileTypeUnknown;
    d.set(kFileType, type);
    return d;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path) const
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileManager::subpathsAtPath(const std::string& path) const
{
    std::vector<std::string> out;
    const auto names = contentsOfDirectoryAtPath(path);
    if (!names)
        return out;
    for (const std::string& name : *names)
    {
        out.push_back(name);
        struct stat st
        {
        };
        const std::string full = path + "/" + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const std::string& sub : subpathsAtPath(full))
                out.push_back(name + "/" + sub);
    }
    return out;
}

} // namespace platform
