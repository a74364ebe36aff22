#pragma once
// A byte buffer (the platform's data object): owned bytes, read from and written to files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class Data
{
public:
    Data() = default;
    Data(const void* bytes, std::size_t length)
        : m_bytes(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + length)
    {
    }
    explicit Data(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    static Data fromString(std::string_view s) { return Data(s.data(), s.size()); }

    // The whole file, or nothing when it cannot be read.
    static std::optional<Data> contentsOfFile(const std::string& path);
    // With atomically, writes a temporary file beside the target and renames it over the target.
    bool writeToFile(const std::string& path, bool atomically = true) const;

    [[nodiscard]] const std::uint8_t* bytes() const noexcept { return m_bytes.data(); }
    [[nodiscard]] std::uint8_t* mutableBytes() noexcept { return m_bytes.data(); }
    [[nodiscard]] std::size_t length() const noexcept { return m_bytes.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_bytes.empty(); }
    void setLength(std::size_t n) { m_bytes.resize(n); }
    void append(const void* bytes, std::size_t n)
    {
        auto p = static_cast<const std::uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void append(const Data& d) { append(d.bytes(), d.length()); }
    [[nodiscard]] std::string_view view() const noexcept
    {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }
    [[nodiscard]] std::string toString() const { return std::string(view()); }
    [[nodiscard]] const std::vector<std::uint8_t>& vector() const noexcept { return m_bytes; }
    [[nodiscard]] std::vector<std::uint8_t>& vector() noexcept { return m_bytes; }

    friend bool operator==(const Data&, const Data&) = default;

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace platform
