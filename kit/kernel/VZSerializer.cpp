/*
 * Flattens nested named values into one list of request parameters. Opening a scope pushes its
 * complete key prefix, built from the scope above, so that writing a value needs only the top of
 * the stack: keyFor() joins that prefix to the name and the parameter is appended. Scopes have to
 * be closed in the reverse order of opening, which VZISerializer::Scope does by its lifetime.
 */
#include "kit/kernel/VZSerializer.h"

#include "platform/foundation/Log.h"

#include <charconv>
#include <cmath>

void VZISerializer::io(const char* name, double value)
{
    // Infinities and NaN get fixed spellings, so that a NaN with its sign bit set is written "nan"
    // as well.
    if (!std::isfinite(value))
    {
        io(name, std::string(std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")));
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    io(name, std::string(buffer, result.ptr));
}

namespace
{

// Splits "head[rest]" into head and "[rest]"; a name without brackets is all head.
void splitKey(const std::string& key, std::string& head, std::string& rest)
{
    auto bracket = key.find('[');
    if (bracket == std::string::npos || bracket == 0)
    {
        head = key;
        rest.clear();
        return;
    }
    head = key.substr(0, bracket);
    rest = key.substr(bracket);
}

} // namespace

std::string VZHttpNestedQueryStringWriter::keyFor(const char* rawName) const
{
    std::string name = rawName ? rawName : "";
    // "[scope]rest" at the front: the key names its own scope.
    std::string ownScope;
    // Needs a scope that is not empty and something after it: "[a]b" splits into a and b, while
    // "[]b" and "[a]" stay whole.
    if (name.size() > 2 && name.front() == '[')
    {
        auto close = name.find(']');
        if (close != std::string::npos && close > 1 && close + 1 < name.size())
        {
            ownScope = name.substr(1, close - 1);
            name = name.substr(close + 1);
        }
    }
    std::string prefix = m_scopes.empty() ? std::string() : m_scopes.back().prefix;
    // Inside the scope user, "[a]b" extends the prefix to user[a], and the key becomes user[a][b].
    if (!ownScope.empty())
        prefix = prefix.empty() ? ownScope : prefix + "[" + ownScope + "]";
    if (prefix.empty())
        return name;
    std::string head, rest;
    splitKey(name, head, rest);
    return prefix + "[" + head + "]" + rest;
}

void VZHttpNestedQueryStringWriter::io(const char* name, const std::string& value)
{
    m_parameters.push_back(OAuthURLRequestParameter::parameterWithName(keyFor(name), value));
}

void VZHttpNestedQueryStringWriter::io(const char* name, const platform::Data& value,
                                       const std::string& dataType)
{
    m_parameters.push_back(OAuthURLRequestParameter::parameterWithName(keyFor(name), value, dataType));
}

void VZHttpNestedQueryStringWriter::openScope(const char* rawName, bool isArray)
{
    std::string name = rawName ? rawName : "";
    ScopeEntry entry;
    entry.isArray = isArray;
    // Under a series the element's own name is dropped: every element of the series s gets the
    // same prefix, s[].
    if (m_scopes.empty())
        entry.prefix = name;
    else if (m_scopes.back().isArray)
        entry.prefix = m_scopes.back().prefix + "[]";
    else
        entry.prefix = m_scopes.back().prefix + "[" + name + "]";
    m_scopes.push_back(std::move(entry));
}

void VZHttpNestedQueryStringWriter::closeScope()
{
    if (m_scopes.empty())
    {
        platform::log("VZHttpNestedQueryStringWriter: closeScope without an open scope");
        return;
    }
    m_scopes.pop_back();
}

OAuthURLRequestParameter::List
VZHttpNestedQueryStringWriter::getQueryParametersAsOAuthURLRequestParameters() const
{
    return m_parameters;
}
