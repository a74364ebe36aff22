#pragma once
// One value type for property lists and JSON: null, boolean, integer, real, string, data, date,
// array and dictionary. Dictionaries keep insertion order, because their enumeration order can
// reach a wire or a file. The readings intValue/floatValue/boolValue/stringValue follow the
// platform's rules whether the value is stored as a number or as a string.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform
{

class Value;

// Seconds since 1970-01-01 00:00:00 UTC.
struct Date
{
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

using Array = std::vector<Value>;

// A string-keyed dictionary that enumerates in insertion order.
class Dictionary
{
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    Dictionary(const Dictionary& o);
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(const Dictionary& o);
    Dictionary& operator=(Dictionary&&) noexcept = default;
    ~Dictionary();

    // Defined below, once Value is complete: a vector's size needs its element type (clang
    // instantiates it at the point of definition).
    [[nodiscard]] std::size_t count() const noexcept;
    [[nodiscard]] bool empty() const noexcept;
    // nullptr when absent.
    [[nodiscard]] const Value* find(std::string_view key) const;
    [[nodiscard]] Value* find(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value for key, or a null value when absent.
    [[nodiscard]] const Value& operator[](std::string_view key) const;
    // Replaces an existing value in place (keeping its position) or appends a new entry.
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();
    [[nodiscard]] std::vector<std::string> keys() const;

    [[nodiscard]] std::vector<Entry>::const_iterator begin() const noexcept;
    [[nodiscard]] std::vector<Entry>::const_iterator end() const noexcept;

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    void reindex();
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

class Value
{
public:
    enum class Kind
    {
        Null,
        Boolean,
        Integer,
        Real,
        String,
        Data,
        Date,
        Array,
        Dictionary
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(std::int64_t{i}) {}
    Value(unsigned i) : m_v(std::int64_t{i}) {}
    Value(long i) : m_v(std::int64_t{i}) {}
    Value(long long i) : m_v(std::int64_t{i}) {}
    Value(unsigned long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(double d) : m_v(d) {}
    Value(float f) : m_v(double{f}) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(platform::Data d) : m_v(std::move(d)) {}
    Value(platform::Date d) : m_v(d) {}
    Value(platform::Array a) : m_v(std::make_shared<platform::Array>(std::move(a))) {}
    Value(platform::Dictionary d) : m_v(std::make_shared<platform::Dictionary>(std::move(d))) {}

    Value(const Value& o);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&&) noexcept = default;

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(m_v.index()); }
    [[nodiscard]] bool isNull() const noexcept { return kind() == Kind::Null; }
    [[nodiscard]] bool isBoolean() const noexcept { return kind() == Kind::Boolean; }
    [[nodiscard]] bool isInteger() const noexcept { return kind() == Kind::Integer; }
    [[nodiscard]] bool isReal() const noexcept { return kind() == Kind::Real; }
    [[nodiscard]] bool isNumber() const noexcept { return isBoolean() || isInteger() || isReal(); }
    [[nodiscard]] bool isString() const noexcept { return kind() == Kind::String; }
    [[nodiscard]] bool isData() const noexcept { return kind() == Kind::Data; }
    [[nodiscard]] bool isDate() const noexcept { return kind() == Kind::Date; }
    [[nodiscard]] bool isArray() const noexcept { return kind() == Kind::Array; }
    [[nodiscard]] bool isDictionary() const noexcept { return kind() == Kind::Dictionary; }

    // Platform readings: numbers convert; strings are read as the platform reads text
    // (see Text.h); anything else reads 0 / false / "".
    [[nodiscard]] int intValue() const;
    [[nodiscard]] std::int64_t integerValue() const;
    [[nodiscard]] float floatValue() const;
    [[nodiscard]] double doubleValue() const;
    [[nodiscard]] bool boolValue() const;
    // Strings as they are, numbers in the platform's description ("1", "0.5"), else "".
    [[nodiscard]] std::string stringValue() const;

    // Direct access; each asserts nothing and returns an empty value of its kind when the kind differs.
    [[nodiscard]] const std::string& string() const;
    [[nodiscard]] const platform::Data& data() const;
    [[nodiscard]] platform::Date date() const;
    [[nodiscard]] const platform::Array& array() const;
    [[nodiscard]] const platform::Dictionary& dictionary() const;
    // Mutable access turns the value into that kind first when it is not.
    platform::Array& mutableArray();
    platform::Dictionary& mutableDictionary();

    // Dictionary lookup; a null value when this is not a dictionary or the key is absent.
    [[nodiscard]] const Value& operator[](std::string_view key) const;
    // Array element; a null value when out of range.
    [[nodiscard]] const Value& operator[](std::size_t index) const;
    [[nodiscard]] std::size_t count() const noexcept;

    friend bool operator==(const Value& a, const Value& b);

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, platform::Data, platform::Date,
                 std::shared_ptr<platform::Array>, std::shared_ptr<platform::Dictionary>>
        m_v;
};

inline std::size_t Dictionary::count() const noexcept
{
    return m_entries.size();
}
inline bool Dictionary::empty() const noexcept
{
    return m_entries.empty();
}
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const noexcept
{
    return m_entries.begin();
}
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const noexcept
{
    return m_entries.end();
}

} // namespace platform
