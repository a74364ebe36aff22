#pragma once
// Typed field bindings of resources: an element read into a member (and, where the resource is
// written back, the member written out as the element's text) by a converter that the member's
// type chooses. Fields whose reading has logic of its own keep their explicit setters.

#include "kit/kernel/VZResourceMaps.h"
#include "kit/services/VZServiceSupport.h"

#include "platform/foundation/NumericText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vz
{
// The text form of a member type: read from an element's text, written back as one.
template <class M> struct FieldText;

template <> struct FieldText<std::string>
{
    static std::string read(const std::string& text) { return text; }
    static std::string write(const std::string& value) { return value; }
};
template <> struct FieldText<bool>
{
    static bool read(const std::string& text) { return platform::boolValue(text); }
    static std::string write(bool value) { return boolText(value); }
};
template <> struct FieldText<int>
{
    static int read(const std::string& text) { return platform::intValue(text); }
    static std::string write(int value) { return std::to_string(value); }
};
template <> struct FieldText<std::int64_t>
{
    static std::int64_t read(const std::string& text) { return platform::integerValue(text); }
    static std::string write(std::int64_t value) { return std::to_string(value); }
};
// Read as a 64-bit number and cut to 32 bits, as the server's counts have always been read.
template <> struct FieldText<std::uint32_t>
{
    static std::uint32_t read(const std::string& text)
    {
        return static_cast<std::uint32_t>(platform::integerValue(text));
    }
    static std::string write(std::uint32_t value) { return std::to_string(value); }
};
template <> struct FieldText<double>
{
    static double read(const std::string& text) { return platform::doubleValue(text); }
    static std::string write(double value) { return platform::describeNumber(value); }
};
// The service's date-time text; text that does not parse is no date.
template <> struct FieldText<std::optional<platform::Date>>
{
    static std::optional<platform::Date> read(const std::string& text) { return railsDate(text); }
    static std::string write(const std::optional<platform::Date>& value) { return railsText(value); }
};

enum class Field
{
    readOnly,   // only read from replies
    writtenBack // also written out when the resource is serialised
};

// Binds the element `name` of resource class T to its member (which may be declared in a base B of T).
template <class T, class B, class M>
void bindField(VZResourceDataMap& map, const char* name, M B::*member, Field kind = Field::readOnly)
{
    VZFieldDescription f;
    f.elementName = name;
    f.textSetter = [member](platform::Object& o, const std::string& text)
    {
        if (auto* t = dynamic_cast<T*>(&o))
            static_cast<B&>(*t).*member = FieldText<M>::read(text);
    };
    if (kind == Field::writtenBack)
        f.textGetter = [member](const platform::Object& o) -> std::string
        {
            if (auto* t = dynamic_cast<const T*>(&o))
                return FieldText<M>::write(static_cast<const B&>(*t).*member);
            return {};
        };
    map.addFieldDescription(std::move(f));
}
} // namespace vz
