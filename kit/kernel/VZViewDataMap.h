#pragma once
// The form fields of a page: which request parameter is read from which tagged view, in the order
// added.

#include "kit/kernel/VZSmartObject.h"

#include <string>
#include <utility>
#include <vector>

class VZViewDataMap : public VZSmartObject
{
public:
    using Entry = std::pair<std::string, int>; // (parameter name, view tag)

    void addFieldReference(std::string name, int tag) { m_entries.emplace_back(std::move(name), tag); }
    [[nodiscard]] auto begin() const noexcept { return m_entries.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_entries.end(); }
    [[nodiscard]] std::size_t size() const noexcept { return m_entries.size(); }

private:
    std::vector<Entry> m_entries;
};
