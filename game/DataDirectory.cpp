#include "game/DataDirectory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // A file made and removed again: the folder's mode alone does not tell (root, read-only mounts).
    const std::string probe = path + "/.brinedash-write-check-" + std::to_string(::getpid());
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

} // namespace host
