/*
 * Answers the reply parser's lookups by element name: a class from a plain list of pairs, a field
 * from an indexed list. Adding a field updates the descriptions, their first characters and the
 * slot table together, because the searches go from one to another by index. Small maps are
 * scanned directly and only larger ones use the slots; both ways find the earliest field of a
 * name.
 */
#include "kit/kernel/VZResourceMaps.h"

#include <algorithm>

const VZClass* VZResourceNameMap::getTypeNamed(std::string_view name) const
{
    for (const auto& [entryName, cls] : m_entries)
        if (entryName == name)
            return cls;
    return nullptr;
}

std::size_t VZResourceDataMap::slotKey(std::string_view name) noexcept
{
    if (name.empty())
        return 0;
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    // Names alike in length and at both ends, such as "name" and "nome", start at the same slot;
    // the full comparison in the callers tells them apart.
    return (name.size() * 0x9E3779B1u) ^ (first * 0x85EBCA77u) ^ (last * 0xC2B2AE3Du);
}

void VZResourceDataMap::placeInIndex(std::uint32_t field)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slotKey(m_fields[field].elementName) & mask;
    while (m_slots[i] != 0)
    {
        if (m_fields[m_slots[i] - 1].elementName == m_fields[field].elementName)
            return; // a later field of a name already there is never the one found
        i = (i + 1) & mask;
    }
    m_slots[i] = field + 1;
}

void VZResourceDataMap::add(VZFieldDescription field)
{
    m_firstCharacters.push_back(field.elementName.empty() ? '\0' : field.elementName.front());
    m_fields.push_back(std::move(field));
    // Keeps the table at most half full, so that a search always meets an empty slot and ends.
    // Sizes go 16, 32, 64, which lets size - 1 serve as a bit mask: the 9th field (18 > 16) brings
    // 32 slots. A new mask moves the starting slots, so every field is placed again, in order.
    if (m_fields.size() * 2 > m_slots.size())
    {
        m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), 0);
        for (std::uint32_t f = 0; f < m_fields.size(); ++f)
            placeInIndex(f);
    }
    else
        placeInIndex(static_cast<std::uint32_t>(m_fields.size() - 1));
}

namespace
{
// Up to this many fields, going through them (comparing lengths first) is quicker than the table.
constexpr std::size_t kFieldsScanned = 16;
} // namespace

const VZFieldDescription* VZResourceDataMap::getFieldDescription(std::string_view name) const
{
    if (m_fields.size() <= kFieldsScanned)
    {
        // Lengths and first characters rule out nearly every other field without a call to compare.
        for (const auto& field : m_fields)
            if (field.elementName.size() == name.size() &&
                (name.empty() || (field.elementName.front() == name.front() &&
                                  std::char_traits<char>::compare(field.elementName.data() + 1,
                                                                  name.data() + 1, name.size() - 1) == 0)))
                return &field;
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = slotKey(name) & mask; m_slots[i] != 0; i = (i + 1) & mask)
    {
        const VZFieldDescription& field = m_fields[m_slots[i] - 1];
        if (field.elementName == name)
            return &field;
    }
    return nullptr;
}

const VZFieldDescription* VZResourceDataMap::getFieldDescription(const char* name) const
{
    if (m_fields.size() > kFieldsScanned)
        return getFieldDescription(std::string_view(name));
    for (std::size_t f = 0; f < m_firstCharacters.size(); ++f)
    {
        if (m_firstCharacters[f] != name[0])
            continue;
        const char* own = m_fields[f].elementName.c_str();
        std::size_t i = 0;
        while (own[i] != '\0' && own[i] == name[i])
            ++i;
        // Equal only if both names end here: "id" against "idx" stops at NUL and x.
        if (own[i] == name[i])
            return &m_fields[f];
    }
    return nullptr;
}
