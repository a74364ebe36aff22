#pragma once
// A row's place in a table: its section and its row within that section. Ordered by section, then
// row.

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace platform
{

struct IndexPath
{
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    [[nodiscard]] std::string description() const
    {
        return "[" + std::to_string(section) + ", " + std::to_string(row) + "]";
    }
};

} // namespace platform

template <> struct std::hash<platform::IndexPath>
{
    std::size_t operator()(const platform::IndexPath& p) const noexcept
    {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^
                                      static_cast<unsigned>(p.row));
    }
};
