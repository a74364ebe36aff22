/*
 * Converts between property list bytes and Value trees through libplist. Reading goes through the
 * size limit, the guard check, the library's parser and then toValue; writing goes through toPlist
 * and the library's serializer. Both conversions recurse and are all or nothing: one element that
 * cannot be carried over makes the whole result empty. The file functions wrap the in-memory ones.
 * The shared state is one atomic byte limit, consulted on each parse.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyListGuard.h"

#include <plist/plist.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace platform
{
namespace
{

// Deeper nesting than this is refused rather than followed (our conversion recurses).
constexpr int kMaxDepth = 512;
// A binary file may share one object from many places; the reader copies it into each. This bounds
// the tree such sharing can make from a small file.
constexpr std::uint64_t kMaxBinaryValues = std::uint64_t{1} << 22;

// Process-wide and atomic, so the limit can be changed while other threads parse. It starts at the
// default that PropertyListLimits gives.
std::atomic<std::size_t> g_maxBytes{PropertyListLimits{}.maxBytes};

// Frees a whole tree from its root. Nodes inside a tree belong to their parent, so only a root may
// be put in a PlistPtr.
struct PlistFree
{
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<Value> toValue(plist_t node, int depth)
{
    // The root has depth 0, so nodes at depths 0 to 512 convert, and one at 513 makes every
    // enclosing call give up. A missing node fails the same way.
    if (!node || depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
    {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT:
    {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Stored unsigned; negative integers come back as their two's-complement pattern.
        return Value(static_cast<std::int64_t>(v));
    }
    case PLIST_UID:
    {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // The UID type is not kept: toPlist writes the value back as a plain integer.
        return Value(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL:
    {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY:
    {
        uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        return Value(std::string(p ? p : "", p ? length : 0));
    }
    case PLIST_DATA:
    {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return Value(Data(p, p ? static_cast<std::size_t>(length) : 0));
    }
    case PLIST_DATE:
    {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The library counts dates from the start of 2001 and Date from 1970, so the constant
        // bridges the two. A usec of 500000 adds 0.5.
        return Value(Date{kReferenceDateSince1970 + sec + usec / 1e6});
    }
    case PLIST_ARRAY:
    {
        Array a;
        const uint32_t n = plist_array_get_size(node);
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // One bad element rejects the array; dropping it would shift the indices of those
            // after it.
            auto v = toValue(plist_array_get_item(node, i), depth + 1);
            if (!v)
                return std::nullopt;
            a.push_back(std::move(*v));
        }
        return Value(std::move(a));
    }
    case PLIST_DICT:
    {
        Dictionary d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return Value(std::move(d));
        bool ok = true;
        for (;;)
        {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null item marks the end. Each key is a copy that must be freed here, whether its
            // item converted or not, and every exit from the loop is a break so that the iterator
            // is freed as well.
            if (!item)
            {
                std::free(key);
                break;
            }
            auto v = toValue(item, depth + 1);
            if (!v || !key)
                ok = false;
            else
                d.set(key, std::move(*v));
            std::free(key);
            if (!ok)
                break;
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return Value(std::move(d));
    }
    default:
        return std::nullopt;
    }
}

// The library takes strings and keys as C strings, which end at the first NUL, so "ab" NUL "cd"
// would be stored as "ab". toPlist refuses such text rather than shorten it.
bool hasNul(const std::string& s)
{
    return s.find('\0') != std::string::npos;
}

// Builds a tree that the caller owns; null means failure at any level. A failing container frees
// itself together with the children attached so far, so nothing leaks as the recursion unwinds.
plist_t toPlist(const Value& v, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    switch (v.kind())
    {
    case Value::Kind::Null:
        // Property lists have no null, so a single Null anywhere makes the whole value unwritable.
        return nullptr;
    case Value::Kind::Boolean:
        return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Kind::Integer:
        return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
    case Value::Kind::Real:
        return plist_new_real(v.doubleValue());
    case Value::Kind::String:
        if (hasNul(v.string()))
            return nullptr;
        return plist_new_string(v.string().c_str());
    case Value::Kind::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.data().bytes()), v.data().length());
    case Value::Kind::Date:
    {
        const double since2001 = v.date().secondsSince1970 - kReferenceDateSince1970;
        if (!std::isfinite(since2001))
            return nullptr;
        // Floor keeps the fraction non-negative before 2001 too: -0.25 becomes whole -1 and usec
        // 750000. Rounding can reach a full second: 1.9999996 gives 1 and 1000000, which the carry
        // turns into 2 and 0.
        double whole = std::floor(since2001);
        auto usec = static_cast<long long>(std::llround((since2001 - whole) * 1e6));
        if (usec >= 1000000)
        {
            whole += 1;
            usec -= 1000000;
        }
        // Tested after the carry, which can push whole past the limit. Signed 32-bit seconds reach
        // about 68 years either side of 2001.
        if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(usec));
    }
    case Value::Kind::Array:
    {
        plist_t a = plist_new_array();
        for (const Value& item : v.array())
        {
            plist_t p = toPlist(item, depth + 1);
            if (!p)
            {
                plist_free(a);
                return nullptr;
            }
            plist_array_append_item(a, p);
        }
        return a;
    }
    case Value::Kind::Dictionary:
    {
        plist_t d = plist_new_dict();
        for (const auto& [key, item] : v.dictionary())
        {
            plist_t p = hasNul(key) ? nullptr : toPlist(item, depth + 1);
            if (!p)
            {
                plist_free(d);
                return nullptr;
            }
            plist_dict_set_item(d, key.c_str(), p);
        }
        return d;
    }
    }
    return nullptr;
}

} // namespace

PropertyListLimits propertyListLimits()
{
    return {g_maxBytes.load()};
}

void setPropertyListLimits(PropertyListLimits limits)
{
    g_maxBytes = limits.maxBytes;
}

std::optional<Value> propertyListFromData(const Data& data, PropertyListFormat* format)
{
    if (data.empty())
        return std::nullopt;
    // The library takes 32-bit lengths; the second test keeps the cast below from cutting the
    // length when the configured limit is higher.
    if (data.length() > propertyListLimits().maxBytes || data.length() > std::numeric_limits<uint32_t>::max())
    {
        logf("PropertyList: refused %zu bytes, more than the %zu allowed", data.length(),
             propertyListLimits().maxBytes);
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const char*>(data.bytes());
    const auto length = static_cast<uint32_t>(data.length());
    plist_t root = nullptr;
    const bool binary = plist_is_binary(bytes, length) != 0;
    // The reading library recurses per level and asserts on some strings: check first.
    const auto verdict =
        binary ? plist_guard::checkBinary(data.bytes(), data.length(), kMaxDepth, kMaxBinaryValues)
               : plist_guard::checkXML(bytes, data.length(), kMaxDepth + 2);
    if (!verdict.ok())
    {
        logf("PropertyList: refused a %s property list: %s", binary ? "binary" : "XML",
             verdict.reason.c_str());
        return std::nullopt;
    }
    if (binary)
        plist_from_bin(bytes, length, &root);
    else
    {
        // The XML reader expects text; refuse what cannot be a document before handing it over.
        if (std::memchr(bytes, '<', length) == nullptr)
            return std::nullopt;
        plist_from_xml(bytes, length, &root);
    }
    // Owns the tree from here on, so each return below frees it, also when toValue gives up
    // halfway.
    PlistPtr owner(root);
    if (!root)
        return std::nullopt;
    auto v = toValue(root, 0);
    // Written only on success; after a refusal the caller's variable keeps its old value.
    if (v && format)
        *format = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return v;
}

std::optional<Value> propertyListFromFile(const std::string& path, PropertyListFormat* format)
{
    const auto data = Data::contentsOfFile(path);
    if (!data)
        return std::nullopt;
    return propertyListFromData(*data, format);
}

std::optional<Data> dataFromPropertyList(const Value& value, PropertyListFormat format)
{
    PlistPtr root(toPlist(value, 0));
    if (!root)
        return std::nullopt;
    char* out = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Binary)
        plist_to_bin(root.get(), &out, &length);
    else
        plist_to_xml(root.get(), &out, &length);
    if (!out)
        return std::nullopt;
    Data data(out, length);
    // The buffer belongs to the library and goes back through the function that matches its
    // writer, after data has been built from it.
    if (format == PropertyListFormat::Binary)
        plist_to_bin_free(out);
    else
        plist_to_xml_free(out);
    return data;
}

bool writePropertyList(const Value& value, const std::string& path, PropertyListFormat format,
                       bool atomically)
{
    const auto data = dataFromPropertyList(value, format);
    // A value that cannot be converted stops here, before the path is touched, so an existing file
    // stays as it was.
    return data && data->writeToFile(path, atomically);
}

std::optional<Dictionary> dictionaryWithContentsOfFile(const std::string& path)
{
    auto v = propertyListFromFile(path);
    // A missing file, a refused one and a root of another type all give the same empty result.
    if (!v || !v->isDictionary())
        return std::nullopt;
    return v->dictionary();
}

std::optional<Array> arrayWithContentsOfFile(const std::string& path)
{
    auto v = propertyListFromFile(path);
    if (!v || !v->isArray())
        return std::nullopt;
    return v->array();
}

bool writeToFile(const Dictionary& dictionary, const std::string& path, bool atomically)
{
    // Saves as XML whatever the source was, so a dictionary read from a binary file changes format
    // here.
    return writePropertyList(Value(dictionary), path, PropertyListFormat::XML, atomically);
}

bool writeToFile(const Array& array, const std::string& path, bool atomically)
{
    return writePropertyList(Value(array), path, PropertyListFormat::XML, atomically);
}

} // namespace platform
