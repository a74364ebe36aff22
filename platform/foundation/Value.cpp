/*
 * Implements an insertion-ordered Dictionary and the Value variant that can hold one. A Dictionary
 * keeps its entries in order in m_entries and maps each key to its position in m_index, so every
 * change to one has to be matched in the other. Value takes its kind from the variant's index,
 * then either converts what it holds or returns a reference to it. When the kind differs or a key
 * is absent, the reference leads to a static empty object or to null(), so chained lookups end in
 * a null value instead of failing.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/NumericText.h"

namespace platform
{

// ---- Dictionary

Dictionary::Dictionary(std::initializer_list<Entry> entries)
{
    // Goes through set, so a repeated key keeps its first position and ends with its last value.
    for (const auto& e : entries)
        set(e.first, e.second);
}

// m_index holds positions, not pointers or iterators, so it can be copied as it stands and still
// fits the copied entries.
Dictionary::Dictionary(const Dictionary& o) : m_entries(o.m_entries), m_index(o.m_index) {}

Dictionary& Dictionary::operator=(const Dictionary& o)
{
    if (this != &o)
    {
        m_entries = o.m_entries;
        m_index = o.m_index;
    }
    return *this;
}

Dictionary::~Dictionary() = default;

// The result points into m_entries: appending with set, or calling remove or clear, can invalidate
// it.
const Value* Dictionary::find(std::string_view key) const
{
    // The map is keyed by std::string and has no string_view lookup, so a temporary string is
    // built for each search.
    auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

Value* Dictionary::find(std::string_view key)
{
    auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

const Value& Dictionary::operator[](std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : Value::null();
}

void Dictionary::set(std::string key, Value value)
{
    if (Value* existing = find(key))
    {
        *existing = std::move(value);
        return;
    }
    // The size before the append is the new entry's position. The key is copied here because the
    // next line moves it away.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key)
{
    auto it = m_index.find(std::string(key));
    if (it == m_index.end())
        return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Entries behind the erased one have shifted down, so their stored positions are stale: after
    // removing b from a, b, c, the key c sits at 1, not 2. Rebuilding makes remove linear in the
    // number of entries.
    reindex();
    return true;
}

void Dictionary::clear()
{
    m_entries.clear();
    m_index.clear();
}

std::vector<std::string> Dictionary::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out.push_back(e.first);
    return out;
}

void Dictionary::reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].first, i);
}

// Insertion order is ignored: {a, b} equals {b, a} when the values match. Keys are unique, so with
// equal counts it is enough to find every key of a in b.
bool operator==(const Dictionary& a, const Dictionary& b)
{
    if (a.count() != b.count())
        return false;
    for (const auto& [k, v] : a)
    {
        const Value* other = b.find(k);
        if (!other || !(*other == v))
            return false;
    }
    return true;
}

// ---- Value

Value::Value(const Value& o)
{
    *this = o;
}

// Copying an array or dictionary copies its elements through this same operator, so nested
// containers are duplicated at every depth and the cost grows with the whole tree.
Value& Value::operator=(const Value& o)
{
    if (this == &o)
        return *this;
    // Containers are held by pointer to keep Value small; copies are deep so values never alias.
    if (auto a = std::get_if<std::shared_ptr<platform::Array>>(&o.m_v))
        m_v = std::make_shared<platform::Array>(**a);
    else if (auto d = std::get_if<std::shared_ptr<platform::Dictionary>>(&o.m_v))
        m_v = std::make_shared<platform::Dictionary>(**d);
    else
        m_v = o.m_v;
    return *this;
}

// Lookups return this object by reference, so it has to be static rather than a temporary.
const Value& Value::null()
{
    static const Value v;
    return v;
}

std::int64_t Value::integerValue() const
{
    // kind() casts the variant's index, so the alternatives of m_v must stay in the order of the
    // Kind enumerators.
    switch (kind())
    {
    case Kind::Boolean:
        return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Integer:
        return std::get<std::int64_t>(m_v);
    case Kind::Real:
    {
        const double d = std::get<double>(m_v);
        // Only NaN differs from itself. It must be caught here because it would fail both range
        // tests and reach the cast.
        if (!(d == d))
            return 0;
        // The bound is 2^63, the first double above the int64 range; INT64_MAX itself has no exact
        // double. Casting a value outside the range would be undefined behaviour.
        if (d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (d <= -9.2233720368547758e18)
            return INT64_MIN;
        // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
        return static_cast<std::int64_t>(d);
    }
    case Kind::String:
        return platform::integerValue(std::get<std::string>(m_v));
    default:
        return 0;
    }
}

int Value::intValue() const
{
    if (kind() == Kind::String)
        return platform::intValue(std::get<std::string>(m_v));
    // 4294967297 keeps its low 32 bits and gives 1. A Real of 1e20 is first clamped to INT64_MAX,
    // whose low 32 bits then give -1.
    const std::int64_t v = integerValue();
    // Numbers narrow as a C cast would on the platform (wrapping), not saturating.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

double Value::doubleValue() const
{
    switch (kind())
    {
    case Kind::Boolean:
        return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Kind::Integer:
        // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Kind::Real:
        return std::get<double>(m_v);
    case Kind::String:
        return platform::doubleValue(std::get<std::string>(m_v));
    default:
        return 0.0;
    }
}

float Value::floatValue() const
{
    return static_cast<float>(doubleValue());
}

bool Value::boolValue() const
{
    switch (kind())
    {
    case Kind::Boolean:
        return std::get<bool>(m_v);
    case Kind::Integer:
        return std::get<std::int64_t>(m_v) != 0;
    case Kind::Real:
        // Tests the double itself, not integerValue(): 0.5 is true although it truncates to 0, and
        // NaN is true as well.
        return std::get<double>(m_v) != 0.0;
    case Kind::String:
        return platform::boolValue(std::get<std::string>(m_v));
    default:
        return false;
    }
}

std::string Value::stringValue() const
{
    switch (kind())
    {
    case Kind::Boolean:
        return std::get<bool>(m_v) ? "1" : "0";
    case Kind::Integer:
        return describeNumber(std::get<std::int64_t>(m_v));
    case Kind::Real:
        return describeNumber(std::get<double>(m_v));
    case Kind::String:
        return std::get<std::string>(m_v);
    default:
        return {};
    }
}

// Does not convert: an Integer 5 gives "" here but goes through describeNumber in stringValue().
const std::string& Value::string() const
{
    static const std::string empty;
    auto p = std::get_if<std::string>(&m_v);
    return p ? *p : empty;
}

const platform::Data& Value::data() const
{
    static const platform::Data empty;
    auto p = std::get_if<platform::Data>(&m_v);
    return p ? *p : empty;
}

platform::Date Value::date() const
{
    auto p = std::get_if<platform::Date>(&m_v);
    return p ? *p : platform::Date{};
}

const platform::Array& Value::array() const
{
    static const platform::Array empty;
    auto p = std::get_if<std::shared_ptr<platform::Array>>(&m_v);
    return p ? **p : empty;
}

const platform::Dictionary& Value::dictionary() const
{
    static const platform::Dictionary empty;
    auto p = std::get_if<std::shared_ptr<platform::Dictionary>>(&m_v);
    return p ? **p : empty;
}

// A value of another kind is discarded, not wrapped: calling this on a string leaves an empty
// array.
platform::Array& Value::mutableArray()
{
    if (!isArray())
        m_v = std::make_shared<platform::Array>();
    return *std::get<std::shared_ptr<platform::Array>>(m_v);
}

platform::Dictionary& Value::mutableDictionary()
{
    if (!isDictionary())
        m_v = std::make_shared<platform::Dictionary>();
    return *std::get<std::shared_ptr<platform::Dictionary>>(m_v);
}

const Value& Value::operator[](std::string_view key) const
{
    return dictionary()[key];
}

const Value& Value::operator[](std::size_t index) const
{
    const auto& a = array();
    return index < a.size() ? a[index] : null();
}

// Counts elements of containers only; a string or data value gives 0 whatever its length.
std::size_t Value::count() const noexcept
{
    if (isArray())
        return array().size();
    if (isDictionary())
        return dictionary().count();
    return 0;
}

bool operator==(const Value& a, const Value& b)
{
    // No conversion between kinds: Integer 1, Real 1.0 and Boolean true are all unequal.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind())
    {
    case Value::Kind::Array:
        // Containers are compared by content; comparing m_v would compare the shared_ptr
        // addresses, and deep copies would never be equal.
        return a.array() == b.array();
    case Value::Kind::Dictionary:
        return a.dictionary() == b.dictionary();
    default:
        return a.m_v == b.m_v;
    }
}

} // namespace platform
