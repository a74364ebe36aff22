/*
 * Converts between JSON text, platform values and objects of registered classes. Decoding checks
 * the input, then runs yajl, whose callbacks fill a Decoder local to the call; objectFromValue
 * afterwards looks in the registry for a class to build from the value. Encoding goes the other
 * way: an object writes its fields into a fresh coder, these become a value, and generate walks
 * that value into a yajl generator. The registry is shared between calls and reached under its
 * mutex. A class has to be registered before its form is decoded, or the form comes out as a plain
 * value.
 */
#include "kit/kernel/VZJsonCoder.h"

#include "platform/foundation/Log.h"

#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{

// What is known of one JSON class name: the class that makes the object and the setters by field
// name. With a null cls, objectFromValue falls back to a plain value.
struct Registration
{
    const VZClass* cls = nullptr;
    VZJsonValueMap values;
};

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Hold registryMutex() for as long as the returned reference is in use. The map is built on first
// use, so it is ready even for a registration made during static initialisation.
std::map<std::string, Registration, std::less<>>& registry()
{
    static std::map<std::string, Registration, std::less<>> r;
    return r;
}

// Builds a Value from yajl's events.
struct Decoder
{
    std::vector<platform::Value> stack; // open containers
    // Arrays have no entry here, so the last key belongs to the innermost open map, not
    // necessarily to the innermost container.
    std::vector<std::string> keys;      // pending key per open map
    // Filled when the outermost value is complete.
    std::optional<platform::Value> result;
    std::string error;
    std::size_t values = 0;

    // Files a finished value in the innermost open container, or makes it the result when none is
    // open. Containers are counted when they close and keys are not counted, so [1,2] counts as 3
    // values.
    bool add(platform::Value v)
    {
        if (++values > VZJsonCoder::kMaxValues)
        {
            error = "JSON holds more than " + std::to_string(VZJsonCoder::kMaxValues) + " values";
            return false;
        }
        if (stack.empty())
        {
            result = std::move(v);
            return true;
        }
        platform::Value& top = stack.back();
        if (top.isArray())
            top.mutableArray().push_back(std::move(v));
        else
        {
            top.mutableDictionary().set(std::move(keys.back()), std::move(v));
            keys.back().clear();
        }
        return true;
    }
    // A new container stays on the stack, outside its parent, until it closes. The test runs
    // before the push, so 256 containers may be open at once and the 257th is refused.
    bool open(platform::Value container)
    {
        if (static_cast<int>(stack.size()) >= VZJsonCoder::kMaxDepth)
        {
            error = "JSON nested deeper than " + std::to_string(VZJsonCoder::kMaxDepth) + " levels";
            return false;
        }
        stack.push_back(std::move(container));
        return true;
    }
    bool close()
    {
        // The container has to leave the stack before add runs, or it would be filed inside
        // itself.
        platform::Value done = std::move(stack.back());
        stack.pop_back();
        return add(std::move(done));
    }
};

Decoder& D(void* ctx)
{
    return *static_cast<Decoder*>(ctx);
}

// In these callbacks a nonzero return lets yajl go on. Zero, from a refused add or open, makes it
// stop, and the reason is then in Decoder::error.
int onNull(void* ctx)
{
    return D(ctx).add(platform::Value());
}
int onBoolean(void* ctx, int b)
{
    return D(ctx).add(platform::Value(b != 0));
}
int onNumber(void* ctx, const char* s, size_t len)
{
    std::string_view text(s, len);
    // Text without a point or exponent is tried as an integer first, so 12 stays an integer and
    // 12.0 becomes a real. An integer beyond long long, such as 9223372036854775808, fails
    // from_chars and falls through to a double.
    if (text.find_first_of(".eE") == std::string_view::npos)
    {
        long long i = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), i);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size())
            return D(ctx).add(platform::Value(i));
    }
    // strtod needs a terminating zero, which yajl's pointer and length do not promise.
    std::string copy(text);
    return D(ctx).add(platform::Value(std::strtod(copy.c_str(), nullptr)));
}
int onString(void* ctx, const unsigned char* s, size_t len)
{
    return D(ctx).add(platform::Value(std::string(reinterpret_cast<const char*>(s), len)));
}
int onStartMap(void* ctx)
{
    auto& d = D(ctx);
    if (!d.open(platform::Value(platform::Dictionary())))
        return 0;
    // The empty slot is filled by onMapKey and used by add. It is pushed only after open succeeds,
    // which keeps one slot per open map.
    d.keys.emplace_back();
    return 1;
}
int onMapKey(void* ctx, const unsigned char* s, size_t len)
{
    D(ctx).keys.back().assign(reinterpret_cast<const char*>(s), len);
    return 1;
}
int onEndMap(void* ctx)
{
    auto& d = D(ctx);
    // The map's own key slot goes first, because close files the map under the key of its parent.
    // In {"a":{"b":1}} the inner slot is dropped, and the inner map then lands under "a".
    d.keys.pop_back();
    return d.close();
}
int onStartArray(void* ctx)
{
    return D(ctx).open(platform::Value(platform::Array()));
}
int onEndArray(void* ctx)
{
    return D(ctx).close();
}

// The integer and double entries are null because yajl passes every number as text to onNumber
// when that callback is set.
const yajl_callbacks kCallbacks = {onNull,     onBoolean, nullptr,  nullptr,      onNumber,  onString,
                                   onStartMap, onMapKey,  onEndMap, onStartArray, onEndArray};

void fail(std::string* error, const std::string& message)
{
    platform::logf("VZJsonCoder: %s", message.c_str());
    if (error)
        *error = message;
}

// Writes v and all it contains to g, calling itself for elements and fields. On false, error holds
// the reason and g holds partial output that must not be used. The outermost value has depth 0,
// and each level inside adds 1.
bool generate(yajl_gen g, const platform::Value& v, int depth, std::string& error)
{
    if (depth > VZJsonCoder::kMaxDepth)
    {
        error = "value nested deeper than " + std::to_string(VZJsonCoder::kMaxDepth) + " levels";
        return false;
    }
    yajl_gen_status s = yajl_gen_status_ok;
    switch (v.kind())
    {
    case platform::Value::Kind::Null:
        s = yajl_gen_null(g);
        break;
    case platform::Value::Kind::Boolean:
        s = yajl_gen_bool(g, v.boolValue());
        break;
    case platform::Value::Kind::Integer:
        s = yajl_gen_integer(g, v.integerValue());
        break;
    case platform::Value::Kind::Real:
    {
        double d = v.doubleValue();
        if (!std::isfinite(d))
        {
            error = "a number that is not finite has no JSON form";
            return false;
        }
        char buffer[64];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, well within 64 characters. 3.0 comes out as "3" and gets ".0" added, while 1e+22
        // is left as it is.
        auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
        std::string text(buffer, r.ptr);
        // Keep it a real on the way back.
        if (text.find_first_of(".eE") == std::string::npos)
            text += ".0";
        s = yajl_gen_number(g, text.data(), text.size());
        break;
    }
    case platform::Value::Kind::String:
    {
        const std::string& str = v.string();
        s = yajl_gen_string(g, reinterpret_cast<const unsigned char*>(str.data()), str.size());
        break;
    }
    case platform::Value::Kind::Array:
        s = yajl_gen_array_open(g);
        // If opening the array failed, the elements are skipped and the status is reported after
        // the switch. A failed element returns at once, since error is already set.
        for (const auto& e : v.array())
            if (s == yajl_gen_status_ok && !generate(g, e, depth + 1, error))
                return false;
        if (s == yajl_gen_status_ok)
            s = yajl_gen_array_close(g);
        break;
    case platform::Value::Kind::Dictionary:
        s = yajl_gen_map_open(g);
        for (const auto& [key, e] : v.dictionary())
        {
            if (s != yajl_gen_status_ok)
                break;
            // yajl takes keys and values through the same calls and tells them apart by order, so
            // each key must be followed by exactly one value.
            s = yajl_gen_string(g, reinterpret_cast<const unsigned char*>(key.data()), key.size());
            if (s == yajl_gen_status_ok && !generate(g, e, depth + 1, error))
                return false;
        }
        if (s == yajl_gen_status_ok)
            s = yajl_gen_map_close(g);
        break;
    case platform::Value::Kind::Data:
    case platform::Value::Kind::Date:
        error = "data and dates have no JSON form";
        return false;
    }
    // Only yajl's own failures arrive here; invalid UTF-8 in a key or a string is named
    // separately, as it comes from the data.
    if (s != yajl_gen_status_ok)
    {
        error = s == yajl_gen_invalid_string ? "text that is not valid UTF-8" : "JSON generation failed";
        return false;
    }
    return true;
}

} // namespace

void VZJsonCoder::registerClass(const VZClass* cls, std::string jsonClassName, VZJsonValueMap namedValueMap)
{
    std::lock_guard lock(registryMutex());
    // Registering a name again replaces its earlier class and setters.
    registry()[std::move(jsonClassName)] = Registration{cls, std::move(namedValueMap)};
}

void VZJsonCoder::unregisterAll()
{
    std::lock_guard lock(registryMutex());
    registry().clear();
}

std::optional<platform::Value> VZJsonCoder::decodeJsonValue(std::string_view text, std::string* error)
{
    // The limit is inclusive: exactly 16,777,216 bytes are still parsed.
    if (text.size() > kMaxBytes)
    {
        fail(error, "JSON input of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                        std::to_string(kMaxBytes));
        return std::nullopt;
    }
    // yajl also skips form feeds and vertical tabs as blanks; JSON allows neither, and neither may
    // stand unescaped inside a string, so any such byte makes the text invalid.
    if (text.find_first_of("\f\v") != std::string_view::npos)
    {
        fail(error, "malformed JSON: a control character outside a string");
        return std::nullopt;
    }
    Decoder decoder;
    yajl_handle h = yajl_alloc(&kCallbacks, nullptr, &decoder);
    if (!h)
    {
        fail(error, "JSON parser could not be created");
        return std::nullopt;
    }
    yajl_status s = yajl_parse(h, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // yajl cannot know that the input has ended until it is told. This call completes a bare
    // number such as 12 and reports text that breaks off, such as "[1,".
    if (s == yajl_status_ok)
        s = yajl_complete_parse(h);
    std::optional<platform::Value> result;
    if (s == yajl_status_ok && decoder.result && decoder.stack.empty())
        result = std::move(decoder.result);
    else
    {
        // The decoder's own message wins, because yajl would report only that a callback cancelled
        // the parse.
        std::string message = decoder.error;
        if (message.empty())
        {
            unsigned char* yerr =
                yajl_get_error(h, 0, reinterpret_cast<const unsigned char*>(text.data()), text.size());
            message =
                std::string("malformed JSON: ") + (yerr ? reinterpret_cast<const char*>(yerr) : "no value");
            // yajl allocates the error text, so it is given back through yajl once copied, and
            // while the handle still exists.
            if (yerr)
                yajl_free_error(h, yerr);
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
        }
        fail(error, message);
    }
    yajl_free(h);
    return result;
}

VZPointer<platform::Object> VZJsonCoder::objectFromValue(const platform::Value& value)
{
    // The class-name form has exactly one entry, as in {"name":{"x":1}}. Such a value with an
    // unregistered name, or with something other than a dictionary inside, ends as a plain
    // ValueObject.
    if (value.isDictionary() && value.count() == 1)
    {
        const auto& [name, fields] = *value.dictionary().begin();
        Registration reg;
        bool found = false;
        {
            std::lock_guard lock(registryMutex());
            auto it = registry().find(name);
            if (it != registry().end())
            {
                // The registration is copied so that the lock can be released before objects are
                // made. A setter taking a Ref calls this method again, and the mutex is not
                // recursive, so holding it would deadlock.
                reg = it->second;
                found = true;
            }
        }
        if (found && reg.cls && fields.isDictionary())
        {
            auto object = reg.cls->make();
            if (!object)
                return nullptr;
            for (const auto& [key, field] : fields.dictionary())
            {
                // Fields without a registered setter are ignored. The setters run in the order of
                // the fields in the value, not in that of the value map.
                auto it = reg.values.find(key);
                if (it != reg.values.end() && it->second)
                    it->second->store(*object, field);
            }
            return object;
        }
    }
    return vz::ValueObject::with(value);
}

VZPointer<platform::Object> VZJsonCoder::decodeJson(std::string_view text, std::string* error)
{
    auto value = decodeJsonValue(text, error);
    if (!value)
        return nullptr;
    return objectFromValue(*value);
}

platform::Value VZJsonCoder::valueFromObject(const VZJsonCodable& object)
{
    // Each object gets its own coder, so the fields of a nested object do not mix with those of
    // the outer one.
    VZJsonCoder coder;
    object.encodeWithJsonCoder(coder);
    platform::Dictionary form;
    form.set(object.classNameForJsonCoding(), platform::Value(std::move(coder.m_fields)));
    return platform::Value(std::move(form));
}

void VZJsonCoder::encodeObject(const platform::Value& value, std::string key)
{
    m_fields.set(std::move(key), value);
}

void VZJsonCoder::encodeObject(const VZPointer<platform::Object>& object, std::string key)
{
    // A null object is written as an explicit null. An object of an unsupported type is logged and
    // its key left out, and the rest of the encoding goes on.
    if (!object)
        m_fields.set(std::move(key), platform::Value());
    else if (auto* codable = dynamic_cast<const VZJsonCodable*>(object.get()))
        m_fields.set(std::move(key), valueFromObject(*codable));
    else if (auto* plain = dynamic_cast<const vz::ValueObject*>(object.get()))
        m_fields.set(std::move(key), plain->value());
    else
        platform::logf("VZJsonCoder: the value of \"%s\" has no JSON form", key.c_str());
}

std::optional<std::string> VZJsonCoder::encodeObject(const platform::Value& value)
{
    yajl_gen g = yajl_gen_alloc(nullptr);
    if (!g)
        return std::nullopt;
    // Makes the generator reject strings that are not valid UTF-8, which it would otherwise write
    // unchanged.
    yajl_gen_config(g, yajl_gen_validate_utf8, 1);
    std::string error;
    std::optional<std::string> result;
    if (generate(g, value, 0, error))
    {
        const unsigned char* buffer = nullptr;
        size_t length = 0;
        // The buffer belongs to the generator, so the text is copied before yajl_gen_free.
        if (yajl_gen_get_buf(g, &buffer, &length) == yajl_gen_status_ok)
            result = std::string(reinterpret_cast<const char*>(buffer), length);
    }
    else
        fail(nullptr, "cannot encode: " + error);
    yajl_gen_free(g);
    return result;
}

std::optional<std::string> VZJsonCoder::encodeObject(const VZPointer<platform::Object>& object)
{
    // A null object encodes to the text null, so an empty result means failure and not a missing
    // object.
    if (!object)
        return encodeObject(platform::Value());
    if (auto* codable = dynamic_cast<const VZJsonCodable*>(object.get()))
        return encodeObject(valueFromObject(*codable));
    if (auto* plain = dynamic_cast<const vz::ValueObject*>(object.get()))
        return encodeObject(plain->value());
    fail(nullptr, "cannot encode an object that is neither codable nor a plain value");
    return std::nullopt;
}
