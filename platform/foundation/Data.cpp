#include "platform/foundation/Data.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

std::optional<Data> Data::contentsOfFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    Data out;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return out;
}

static bool writeAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t w = ::write(fd, p, n);
        if (w < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool Data::writeToFile(const std::string& path, bool atomically) const
{
    const std::string target = atomically ? path + ".tmp-XXXXXX" : path;
    int fd;
    std::string tmp = target;
    if (atomically)
        fd = ::mkstemp(tmp.data());
    else
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes(), length());
    if (atomically)
    {
        ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (ok)
            ok = std::rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok)
            ::unlink(tmp.c_str());
        return ok;
    }
    return (::close(fd) == 0) && ok;
}

} // namespace platform
