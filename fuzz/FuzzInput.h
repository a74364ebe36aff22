#pragma once
// Small helpers shared by the fuzz targets.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bdfuzz
{

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at newlines, for targets that take several fields.
inline std::vector<std::string> lines(const std::uint8_t* data, std::size_t size, std::size_t most)
{
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n' && out.size() < most)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

// The bytes as a file in memory, for readers that take a path. The path stays valid while the
// object lives.
class MemoryFile
{
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(::memfd_create("fuzz-input", 0))
    {
        std::size_t done = 0;
        while (m_fd >= 0 && done < size)
        {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};

} // namespace bdfuzz
