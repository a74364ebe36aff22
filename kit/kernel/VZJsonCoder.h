#pragma once
// JSON in and out over yajl 2. Plain JSON decodes to platform::Value (dictionaries keep key order);
// classes registered with a value map decode from their class-name form {"classname": {fields}} and
// encode back to it. Input is bounded: at most kMaxBytes, kMaxValues values and kMaxDepth levels of nesting;
// anything else, and anything that is not exactly one JSON text, is refused with a clear error.

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZSmartObject.h"
#include "kit/kernel/VZValueObject.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class VZJsonCoder;

// An object that writes itself in the class-name form.
class VZJsonCodable
{
public:
    virtual ~VZJsonCodable() = default;
    [[nodiscard]] virtual std::string classNameForJsonCoding() const = 0;
    virtual void encodeWithJsonCoder(VZJsonCoder& coder) const = 0;
};

// A value-map entry: stores one decoded field through a setter.
class VZJsonObjectValue : public VZSmartObject
{
public:
    using Setter = std::function<void(platform::Object& target, const platform::Value& value)>;
    explicit VZJsonObjectValue(Setter setter) : m_setter(std::move(setter)) {}

    // The setter takes text, a boolean, a number, a platform::Value, or Ref<T> of a registered class
    // (the field's value is then decoded from its class-name form).
    template <class T, class A> static VZPointer<VZJsonObjectValue> valueWithSelector(void (T::*setter)(A));

    void store(platform::Object& target, const platform::Value& value) const
    {
        if (m_setter)
            m_setter(target, value);
    }

private:
    Setter m_setter;
};

using VZJsonValueMap = std::map<std::string, VZPointer<VZJsonObjectValue>, std::less<>>;

class VZJsonCoder
{
public:
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 256;
    static constexpr std::size_t kMaxValues = 1000000;

    // Registers cls for decoding under its JSON class name, with its field setters.
    static void registerClass(const VZClass* cls, std::string jsonClassName, VZJsonValueMap namedValueMap);
    static void unregisterAll();

    // The decoded value: an object of a registered class when the text is that class's form, else a
    // vz::ValueObject with the plain value. Empty when the text is not JSON (error set when given).
    static VZPointer<platform::Object> decodeJson(std::string_view text, std::string* error = nullptr);
    // Plain decoding: dictionary, array, text, number, boolean or null.
    static std::optional<platform::Value> decodeJsonValue(std::string_view text,
                                                          std::string* error = nullptr);
    // A registered-class form as an object (nested forms in setters taking Ref<T> go through here).
    static VZPointer<platform::Object> objectFromValue(const platform::Value& value);

    // The JSON text of a codable object ({classname: {fields}}) or of a vz::ValueObject.
    static std::optional<std::string> encodeObject(const VZPointer<platform::Object>& object);
    // The JSON text of a plain value (data and dates have no JSON form and are refused).
    static std::optional<std::string> encodeObject(const platform::Value& value);

    // While an object encodes itself: writes one keyed field.
    void encodeObject(const platform::Value& value, std::string key);
    void encodeObject(const VZPointer<platform::Object>& object, std::string key);

    // The class-name form of a codable object as a value.
    static platform::Value valueFromObject(const VZJsonCodable& object);

private:
    platform::Dictionary m_fields;
};

namespace vz::detail
{
template <class> struct IsRef : std::false_type
{
};
template <class U> struct IsRef<platform::Ref<U>> : std::true_type
{
    using Element = U;
};
} // namespace vz::detail

template <class T, class A>
VZPointer<VZJsonObjectValue> VZJsonObjectValue::valueWithSelector(void (T::*setter)(A))
{
    using D = std::remove_cvref_t<A>;
    return platform::make<VZJsonObjectValue>(
        [setter](platform::Object& o, const platform::Value& v)
        {
            auto* t = dynamic_cast<T*>(&o);
            if (!t)
                return;
            if constexpr (vz::detail::IsRef<D>::value)
                (t->*setter)(platform::ref_cast<typename vz::detail::IsRef<D>::Element>(
                    VZJsonCoder::objectFromValue(v)));
            else
                (t->*setter)(vz::valueAs<A>(v));
        });
}
