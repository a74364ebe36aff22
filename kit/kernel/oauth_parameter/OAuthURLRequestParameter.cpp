#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"

#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"

#include <cstdio>

using platform::Ref;

bool OAuthURLRequestParameter::initWithName(std::string name, std::optional<std::string> value)
{
    m_name = std::move(name);
    m_value = std::move(value);
    m_blob.reset();
    m_blobDataType.clear();
    return true;
}

bool OAuthURLRequestParameter::initWithName(std::string name, platform::Data blob, std::string dataType)
{
    m_name = std::move(name);
    m_value.reset();
    m_blob = std::move(blob);
    m_blobDataType = std::move(dataType);
    return true;
}

Ref<OAuthURLRequestParameter> OAuthURLRequestParameter::parameterWithName(std::string name,
                                                                          std::optional<std::string> value)
{
    auto p = platform::make<OAuthURLRequestParameter>();
    p->initWithName(std::move(name), std::move(value));
    return p;
}

Ref<OAuthURLRequestParameter>
OAuthURLRequestParameter::parameterWithName(std::string name, platform::Data blob, std::string dataType)
{
    auto p = platform::make<OAuthURLRequestParameter>();
    p->initWithName(std::move(name), std::move(blob), std::move(dataType));
    return p;
}

std::string OAuthURLRequestParameter::URLEncodedParameterString() const
{
    std::string out = oauth::stringByAddingURIPercentEscapesUsingEncoding(m_name);
    out += '=';
    if (m_value)
        out += oauth::stringByAddingURIPercentEscapesUsingEncoding(*m_value);
    return out;
}

int OAuthURLRequestParameter::compare(const OAuthURLRequestParameter& other) const
{
    // std::string compares by unsigned char, which for UTF-8 is code-point order.
    if (int c = m_name.compare(other.m_name); c != 0)
        return c < 0 ? -1 : 1;
    if (!m_value || !other.m_value)
        return 0;
    int c = m_value->compare(*other.m_value);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string OAuthURLRequestParameter::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<OAuthURLRequestParameter: " + std::string(address) + " " + URLEncodedParameterString() + ">";
}

std::string OAuthURLRequestParameter::parameterStringForParameters(const List& parameters)
{
    std::string out;
    for (const auto& p : parameters)
    {
        if (!p)
            continue;
        if (!out.empty())
            out += '&';
        out += p->URLEncodedParameterString();
    }
    return out;
}

namespace
{

// Splits "a=1&b=2" into unescaped pairs; a pair without "=" has an empty value. A name or value
// whose escapes are malformed is kept as it stands rather than dropped.
template <class Sink> void scanParameterString(std::string_view text, Sink&& sink)
{
    while (!text.empty())
    {
        std::size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty())
            continue;
        std::size_t eq = pair.find('=');
        std::string_view rawName = pair.substr(0, eq);
        std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        std::string name = oauth::stringByReplacingPercentEscapes(rawName).value_or(std::string(rawName));
        std::string value = oauth::stringByReplacingPercentEscapes(rawValue).value_or(std::string(rawValue));
        sink(std::move(name), std::move(value));
    }
}

} // namespace

OAuthURLRequestParameter::List OAuthURLRequestParameter::parametersFromString(std::string_view text)
{
    List out;
    scanParameterString(text, [&](std::string name, std::string value)
                        { out.push_back(parameterWithName(std::move(name), std::move(value))); });
    return out;
}

platform::Dictionary OAuthURLRequestParameter::parameterDictionaryFromString(std::string_view text)
{
    platform::Dictionary out;
    scanParameterString(text, [&](std::string name, std::string value)
                        { out.set(std::move(name), std::move(value)); });
    return out;
}

std::string OAuthURLRequestParameter::parameterStringForDictionary(const platform::Dictionary& dictionary)
{
    std::string out;
    for (const auto& [key, value] : dictionary)
    {
        if (!out.empty())
            out += '&';
        out += oauth::stringByAddingURIPercentEscapesUsingEncoding(key);
        out += '=';
        out += oauth::stringByAddingURIPercentEscapesUsingEncoding(value.stringValue());
    }
    return out;
}

OAuthURLRequestParameter::List
OAuthURLRequestParameter::parametersFromDictionary(const platform::Dictionary& dictionary)
{
    List out;
    for (const auto& [key, value] : dictionary)
        out.push_back(parameterWithName(key, value.stringValue()));
    return out;
}
