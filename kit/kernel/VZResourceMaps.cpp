#include "kit/kernel/VZResourceMaps.h"

const VZClass* VZResourceNameMap::getTypeNamed(std::string_view name) const
{
    for (const auto& [entryName, cls] : m_entries)
        if (entryName == name)
            return cls;
    return nullptr;
}

const VZFieldDescription* VZResourceDataMap::getFieldDescription(std::string_view name) const
{
    for (const auto& field : m_fields)
        if (field.elementName == name)
            return &field;
    return nullptr;
}
