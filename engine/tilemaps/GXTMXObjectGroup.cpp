/*
 * Looks up an object by its string "name", scanning in file order, or a group property by key; the
 * results are borrowed pointers.
 */
#include "engine/tilemaps/GXTMXObjectGroup.h"

const platform::Dictionary* GXTMXObjectGroup::objectNamed(const std::string& name) const
{
    for (const auto& object : objects_)
        if (const platform::Value* n = object.find("name"); n && n->isString() && n->string() == name)
            return &object;
    return nullptr;
}

const platform::Value* GXTMXObjectGroup::propertyNamed(const std::string& name) const
{
    return properties_.find(name);
}
