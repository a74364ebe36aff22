#pragma once
// Run-time type records: a class known by name, that can make instances and set properties by key.
// Classes are registered explicitly at start-up (never by static initialisation), and looked up by
// name (resource classes by element name, JSON classes by coding name) or by an instance.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

class VZClass
{
public:
    using Factory = std::function<platform::Ref<platform::Object>()>;
    // Sets one property of an instance from a value (the key-value setter of that key).
    using PropertySetter = std::function<void(platform::Object&, const platform::Value&)>;

    VZClass(std::string name, std::type_index type, Factory factory, const VZClass* superclass = nullptr)
        : m_name(std::move(name)), m_type(type), m_factory(std::move(factory)), m_superclass(superclass)
    {
    }

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    [[nodiscard]] std::type_index type() const noexcept { return m_type; }
    [[nodiscard]] const VZClass* superclass() const noexcept { return m_superclass; }
    // A new instance made with plain init, or empty when the class cannot be made.
    [[nodiscard]] platform::Ref<platform::Object> make() const { return m_factory ? m_factory() : nullptr; }
    [[nodiscard]] bool isSubclassOf(const VZClass* other) const;

    void addPropertySetter(std::string key, PropertySetter setter)
    {
        m_setters[std::move(key)] = std::move(setter);
    }
    // Registers a member setter taking the value's kind (text, bool, int, double or the value itself).
    template <class T, class A> void addProperty(std::string key, void (T::*setter)(A));
    // The setter of key, found on this class or a superclass; nullptr when nobody answers it.
    [[nodiscard]] const PropertySetter* setterFor(std::string_view key) const;
    [[nodiscard]] bool respondsToKey(std::string_view key) const { return setterFor(key) != nullptr; }

private:
    std::string m_name;
    std::type_index m_type;
    Factory m_factory;
    const VZClass* m_superclass;
    std::map<std::string, PropertySetter, std::less<>> m_setters;
};

namespace vz
{

// Converts a value to the argument type of a setter.
template <class A> std::remove_cvref_t<A> valueAs(const platform::Value& v)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, platform::Value>)
        return v;
    else if constexpr (std::is_same_v<D, std::string>)
        return v.stringValue();
    else if constexpr (std::is_same_v<D, bool>)
        return v.boolValue();
    else if constexpr (std::is_floating_point_v<D>)
        return static_cast<D>(v.doubleValue());
    else if constexpr (std::is_integral_v<D>)
        return static_cast<D>(v.integerValue());
    else
        static_assert(sizeof(D) == 0, "unsupported property type");
}

// The process's class registry (thread-safe). Registering a name again replaces the record.
class ClassRegistry
{
public:
    static ClassRegistry& shared();
    const VZClass* registerClass(std::unique_ptr<VZClass> cls);
    // Registers T under name, made with its default constructor.
    template <class T> VZClass* define(std::string name, const VZClass* superclass = nullptr)
    {
        auto cls = std::make_unique<VZClass>(
            std::move(name), std::type_index(typeid(T)),
            [] { return platform::Ref<platform::Object>(platform::make<T>()); }, superclass);
        return const_cast<VZClass*>(registerClass(std::move(cls)));
    }
    [[nodiscard]] const VZClass* named(std::string_view name) const;
    // The record of the object's dynamic type, or nullptr when it was never registered.
    [[nodiscard]] const VZClass* classOf(const platform::Object& object) const;
    void clear();

private:
    struct Impl;
    ClassRegistry();
    std::shared_ptr<Impl> m_impl;
};

} // namespace vz

template <class T, class A> void VZClass::addProperty(std::string key, void (T::*setter)(A))
{
    addPropertySetter(std::move(key),
                      [setter](platform::Object& o, const platform::Value& v)
                      {
                          if (auto* t = dynamic_cast<T*>(&o))
                              (t->*setter)(vz::valueAs<A>(v));
                      });
}

// Sets value through the first key when the object's class answers it, else through the second.
// False when neither is answered (nothing set).
bool trySet(platform::Object& object, std::string_view firstKey, std::string_view elseKey,
            const platform::Value& value);
// Sets firstValue through firstKey when answered, else secondValue through secondKey.
bool trySet(platform::Object& object, std::string_view firstKey, const platform::Value& firstValue,
            std::string_view secondKey, const platform::Value& secondValue);
