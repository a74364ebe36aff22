/*
 * Finds classes by name or by an object's type, and sets properties on objects through the setters
 * stored in those classes. Registration fills two indexes that point into one owning list, all
 * under a mutex. The trySet functions take an object's class from the registry, then search its
 * superclass chain for a setter.
 */
#include "kit/kernel/VZClass.h"

#include <mutex>
#include <unordered_map>
#include <vector>

bool VZClass::isSubclassOf(const VZClass* other) const
{
    // The walk starts at this class, so a class counts as a subclass of itself; a null argument
    // gives false.
    for (const VZClass* c = this; c; c = c->m_superclass)
        if (c == other)
            return true;
    return false;
}

const VZClass::PropertySetter* VZClass::setterFor(std::string_view key) const
{
    // The nearest class wins, so a subclass's setter hides a superclass's setter for the same key.
    for (const VZClass* c = this; c; c = c->m_superclass)
    {
        auto it = c->m_setters.find(key);
        if (it != c->m_setters.end())
            return &it->second;
    }
    return nullptr;
}

namespace vz
{

struct ClassRegistry::Impl
{
    mutable std::mutex mutex;
    // Records are kept for the process (replaced ones too), so pointers handed out stay valid.
    std::vector<std::unique_ptr<VZClass>> records;
    std::map<std::string, const VZClass*, std::less<>> byName;
    std::unordered_map<std::type_index, const VZClass*> byType;
};

ClassRegistry::ClassRegistry() : m_impl(std::make_shared<Impl>()) {}

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry registry;
    return registry;
}

const VZClass* ClassRegistry::registerClass(std::unique_ptr<VZClass> cls)
{
    std::lock_guard lock(m_impl->mutex);
    const VZClass* raw = cls.get();
    m_impl->byName[raw->name()] = raw;
    // A type registered under two names is found by both, but classOf gives the record registered
    // last.
    m_impl->byType.insert_or_assign(raw->type(), raw);
    m_impl->records.push_back(std::move(cls));
    return raw;
}

const VZClass* ClassRegistry::named(std::string_view name) const
{
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->byName.find(name);
    return it == m_impl->byName.end() ? nullptr : it->second;
}

const VZClass* ClassRegistry::classOf(const platform::Object& object) const
{
    std::lock_guard lock(m_impl->mutex);
    // The match is on the exact dynamic type: an object of an unregistered subclass gives nullptr
    // even when its base is registered.
    auto it = m_impl->byType.find(std::type_index(typeid(object)));
    return it == m_impl->byType.end() ? nullptr : it->second;
}

void ClassRegistry::clear()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->byName.clear();
    m_impl->byType.clear();
}

} // namespace vz

bool trySet(platform::Object& object, std::string_view firstKey, std::string_view elseKey,
            const platform::Value& value)
{
    return trySet(object, firstKey, value, elseKey, value);
}

bool trySet(platform::Object& object, std::string_view firstKey, const platform::Value& firstValue,
            std::string_view secondKey, const platform::Value& secondValue)
{
    // The registry's lock is released once the class is found, so setters run without it and may
    // use the registry themselves.
    const VZClass* cls = vz::ClassRegistry::shared().classOf(object);
    if (!cls)
        return false;
    if (const auto* setter = cls->setterFor(firstKey))
    {
        (*setter)(object, firstValue);
        return true;
    }
    if (const auto* setter = cls->setterFor(secondKey))
    {
        (*setter)(object, secondValue);
        return true;
    }
    return false;
}
