#pragma once
// The maps the reply parser works from: which class an element name builds (VZResourceNameMap) and,
// per resource class, which child elements fill which fields (VZResourceDataMap).

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZSmartObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class VZResourceNameMap : public VZSmartObject
{
public:
    VZResourceNameMap() = default;
    // Appends the pair (element name, class).
    void addResource(std::string name, const VZClass* cls) { m_entries.emplace_back(std::move(name), cls); }
    // The class of the first pair with that name, or nullptr.
    [[nodiscard]] const VZClass* getTypeNamed(std::string_view name) const;
    [[nodiscard]] const std::vector<std::pair<std::string, const VZClass*>>& entries() const noexcept
    {
        return m_entries;
    }

private:
    std::vector<std::pair<std::string, const VZClass*>> m_entries;
};

using VZObjectList = std::vector<platform::Ref<platform::Object>>;

// One field of a resource: its element name, how to set it (from the element's text, from one nested
// resource, or from a list of nested resources) and, optionally, how to read it back.
struct VZFieldDescription
{
    std::string elementName;
    std::function<void(platform::Object&, const std::string&)> textSetter;
    std::function<void(platform::Object&, const platform::Ref<platform::Object>&)> objectSetter;
    std::function<void(platform::Object&, const VZObjectList&)> arraySetter;
    std::function<std::string(const platform::Object&)> textGetter;
    std::function<platform::Ref<platform::Object>(const platform::Object&)> objectGetter;
    std::function<VZObjectList(const platform::Object&)> arrayGetter;
    // The class a nested field is parsed as (none for plain and array fields).
    const VZClass* nestedClass = nullptr;
    bool isArray = false;

    [[nodiscard]] bool isNested() const noexcept { return nestedClass != nullptr; }
    [[nodiscard]] bool hasGetter() const noexcept { return textGetter || objectGetter || arrayGetter; }
};

class VZResourceDataMap : public VZSmartObject
{
public:
    VZResourceDataMap() = default;

    // A plain field: the setter takes the element's text; with no getter the field is only read.
    template <class T, class A> void addField(std::string name, void (T::*setter)(A));
    template <class T, class A, class G>
    void addField(std::string name, void (T::*setter)(A), G (T::*getter)() const);
    // The element is parsed as one resource of cls.
    template <class T, class A>
    void addNestedResourceField(std::string name, void (T::*setter)(A), const VZClass* cls);
    template <class T, class A, class G>
    void addNestedResourceField(std::string name, void (T::*setter)(A), G (T::*getter)() const,
                                const VZClass* cls);
    // The element's children are parsed as a list of resources, each by its own element name.
    template <class T, class A> void addNestedResourceArrayField(std::string name, void (T::*setter)(A));
    template <class T, class A, class G>
    void addNestedResourceArrayField(std::string name, void (T::*setter)(A), G (T::*getter)() const);

    void addFieldDescription(VZFieldDescription field) { add(std::move(field)); }
    // The first description with that element name, or nullptr (found through a table of the
    // names, not by going through the fields: a reply looks one up for every element it holds).
    [[nodiscard]] const VZFieldDescription* getFieldDescription(std::string_view name) const;
    // The same for a name ending in a NUL (as the XML parser gives names), compared without being
    // measured first.
    [[nodiscard]] const VZFieldDescription* getFieldDescription(const char* name) const;

    [[nodiscard]] auto begin() const noexcept { return m_fields.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_fields.end(); }
    [[nodiscard]] std::size_t size() const noexcept { return m_fields.size(); }

private:
    void add(VZFieldDescription field);
    // Where a name's search in m_slots starts: from its length and its first and last characters,
    // which already tell a resource's field names apart nearly always.
    [[nodiscard]] static std::size_t slotKey(std::string_view name) noexcept;
    void placeInIndex(std::uint32_t field);

    std::vector<VZFieldDescription> m_fields;
    // The first character of each field's name, in field order, beside the (large) descriptions:
    // the search by a parser's name goes through these, so that it reads only the descriptions
    // whose name starts alike (a reply searches for every element it holds).
    std::vector<char> m_firstCharacters;
    // Open addressing, at most half full: each slot holds 1 + the index in m_fields of the first
    // field of a name, or 0 when empty.
    std::vector<std::uint32_t> m_slots;
};

namespace vz::detail
{

// The object as a T, or nullptr: an object of exactly that class (the common case when parsing) is
// recognised by its type alone, without searching its class tree.
template <class T> T* targetAs(platform::Object& o) noexcept
{
    if constexpr (requires(platform::Object * p) { static_cast<T*>(p); })
        if (typeid(o) == typeid(T))
            return static_cast<T*>(&o);
    return dynamic_cast<T*>(&o);
}

template <class A> auto objectAs(const platform::Ref<platform::Object>& o)
{
    using D = std::remove_cvref_t<A>;
    using U = std::remove_cvref_t<decltype(*std::declval<D>())>;
    U* value = o ? targetAs<U>(*o) : nullptr;
    if constexpr (std::is_pointer_v<D>)
        return value;
    else
        return platform::Ref<U>(value);
}

} // namespace vz::detail

template <class T, class A> void VZResourceDataMap::addField(std::string name, void (T::*setter)(A))
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.textSetter = [setter](platform::Object& o, const std::string& text)
    {
        if (auto* t = vz::detail::targetAs<T>(o))
            (t->*setter)(text);
    };
    add(std::move(f));
}

template <class T, class A, class G>
void VZResourceDataMap::addField(std::string name, void (T::*setter)(A), G (T::*getter)() const)
{
    addField(std::move(name), setter);
    m_fields.back().textGetter = [getter](const platform::Object& o) -> std::string
    {
        if (auto* t = dynamic_cast<const T*>(&o))
            return std::string((t->*getter)());
        return {};
    };
}

template <class T, class A>
void VZResourceDataMap::addNestedResourceField(std::string name, void (T::*setter)(A), const VZClass* cls)
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.nestedClass = cls;
    f.objectSetter = [setter](platform::Object& o, const platform::Ref<platform::Object>& value)
    {
        if (auto* t = vz::detail::targetAs<T>(o))
            (t->*setter)(vz::detail::objectAs<A>(value));
    };
    add(std::move(f));
}

template <class T, class A, class G>
void VZResourceDataMap::addNestedResourceField(std::string name, void (T::*setter)(A), G (T::*getter)() const,
                                               const VZClass* cls)
{
    addNestedResourceField(std::move(name), setter, cls);
    m_fields.back().objectGetter = [getter](const platform::Object& o) -> platform::Ref<platform::Object>
    {
        if (auto* t = dynamic_cast<const T*>(&o))
            return platform::Ref<platform::Object>((t->*getter)());
        return nullptr;
    };
}

template <class T, class A>
void VZResourceDataMap::addNestedResourceArrayField(std::string name, void (T::*setter)(A))
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.isArray = true;
    f.arraySetter = [setter](platform::Object& o, const VZObjectList& list)
    {
        if (auto* t = vz::detail::targetAs<T>(o))
            (t->*setter)(list);
    };
    add(std::move(f));
}

template <class T, class A, class G>
void VZResourceDataMap::addNestedResourceArrayField(std::string name, void (T::*setter)(A),
                                                    G (T::*getter)() const)
{
    addNestedResourceArrayField(std::move(name), setter);
    m_fields.back().arrayGetter = [getter](const platform::Object& o) -> VZObjectList
    {
        if (auto* t = dynamic_cast<const T*>(&o))
            return VZObjectList((t->*getter)());
        return {};
    };
}
