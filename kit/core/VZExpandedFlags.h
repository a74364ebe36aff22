#pragma once
// One flag per item of a table section: whether the item shows its action row below it. Besides the
// flags it keeps, on demand, how many flags are set before each item, so that mapping a row to its
// item is a binary search rather than a walk from the first item (a table asks that for every row
// it shows). Every change of the flags drops what was counted; reading them keeps it.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace vz
{

class ExpandedFlags
{
public:
    ExpandedFlags() = default;
    ExpandedFlags(std::initializer_list<bool> flags) : m_flags(flags) {}
    ExpandedFlags(std::vector<bool> flags) : m_flags(std::move(flags)) {}
    ExpandedFlags& operator=(std::vector<bool> flags)
    {
        m_flags = std::move(flags);
        changed();
        return *this;
    }

    [[nodiscard]] std::size_t size() const noexcept { return m_flags.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_flags.empty(); }
    [[nodiscard]] bool test(std::size_t i) const { return m_flags[i]; }
    [[nodiscard]] bool operator[](std::size_t i) const { return m_flags[i]; }
    // Writable access: counts as a change.
    [[nodiscard]] std::vector<bool>::reference operator[](std::size_t i)
    {
        changed();
        return m_flags[i];
    }
    [[nodiscard]] const std::vector<bool>& flags() const noexcept { return m_flags; }

    void assign(std::size_t n, bool value)
    {
        m_flags.assign(n, value);
        changed();
    }
    void resize(std::size_t n, bool value)
    {
        m_flags.resize(n, value);
        changed();
    }
    void eraseAt(std::size_t i)
    {
        m_flags.erase(m_flags.begin() + static_cast<std::ptrdiff_t>(i));
        changed();
    }
    void insertAt(std::size_t i, std::size_t count, bool value)
    {
        m_flags.insert(m_flags.begin() + static_cast<std::ptrdiff_t>(i), count, value);
        changed();
    }
    void swap(ExpandedFlags& other) noexcept
    {
        m_flags.swap(other.m_flags);
        m_before.swap(other.m_before);
        std::swap(m_counted, other.m_counted);
    }

    // How many flags are set among the first n (n at most size()).
    [[nodiscard]] std::size_t setBefore(std::size_t n) const
    {
        count();
        return m_before[n];
    }
    // How many flags are set in all.
    [[nodiscard]] std::size_t setCount() const { return setBefore(m_flags.size()); }

    friend bool operator==(const ExpandedFlags& a, const ExpandedFlags& b) { return a.m_flags == b.m_flags; }
    friend bool operator==(const ExpandedFlags& a, const std::vector<bool>& b) { return a.m_flags == b; }

private:
    void changed() noexcept { m_counted = false; }
    void count() const
    {
        if (m_counted)
            return;
        m_before.resize(m_flags.size() + 1);
        m_before[0] = 0;
        for (std::size_t i = 0; i < m_flags.size(); ++i)
            m_before[i + 1] = m_before[i] + (m_flags[i] ? 1 : 0);
        m_counted = true;
    }

    std::vector<bool> m_flags;
    mutable std::vector<std::size_t> m_before;
    mutable bool m_counted = false;
};

} // namespace vz
