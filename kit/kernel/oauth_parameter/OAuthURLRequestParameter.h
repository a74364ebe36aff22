#pragma once
// One parameter of an OAuth request: a name with either a text value or a binary value (a blob with
// its MIME type). Binary parameters travel only in multipart bodies and are never signed themselves.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OAuthURLRequestParameter : public platform::Object
{
public:
    OAuthURLRequestParameter() = default;

    // A text parameter. An absent value is sent as "name=".
    bool initWithName(std::string name, std::optional<std::string> value);
    // A binary parameter; dataType is the blob's MIME type, also used as its file-name extension.
    bool initWithName(std::string name, platform::Data blob, std::string dataType);

    static platform::Ref<OAuthURLRequestParameter> parameterWithName(std::string name,
                                                                     std::optional<std::string> value);
    static platform::Ref<OAuthURLRequestParameter> parameterWithName(std::string name, platform::Data blob,
                                                                     std::string dataType);

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::optional<std::string>& value() const noexcept { return m_value; }
    void setValue(std::optional<std::string> value) { m_value = std::move(value); }
    [[nodiscard]] const std::optional<platform::Data>& blob() const noexcept { return m_blob; }
    void setBlob(std::optional<platform::Data> blob) { m_blob = std::move(blob); }
    [[nodiscard]] const std::string& blobDataType() const noexcept { return m_blobDataType; }
    void setBlobDataType(std::string type) { m_blobDataType = std::move(type); }

    [[nodiscard]] bool isBinary() const noexcept { return m_blob.has_value(); }

    // Escaped name, "=", escaped value ("name=" when the value is absent).
    [[nodiscard]] std::string URLEncodedParameterString() const;
    // Orders by name, then by value, on the unescaped texts by code unit; an absent value compares
    // equal to anything. Negative, zero or positive.
    [[nodiscard]] int compare(const OAuthURLRequestParameter& other) const;
    [[nodiscard]] std::string description() const;

    using List = std::vector<platform::Ref<OAuthURLRequestParameter>>;

    // The encoded pairs joined by "&", in list order.
    static std::string parameterStringForParameters(const List& parameters);
    // "a=1&b=2" to parameters (order kept) or to a dictionary of texts (last value of a name wins).
    // Names and values are percent-unescaped as UTF-8.
    static List parametersFromString(std::string_view text);
    static platform::Dictionary parameterDictionaryFromString(std::string_view text);
    // Escaped "key=value" pairs joined by "&" in the dictionary's key order.
    static std::string parameterStringForDictionary(const platform::Dictionary& dictionary);
    static List parametersFromDictionary(const platform::Dictionary& dictionary);

private:
    std::string m_name;
    std::optional<std::string> m_value;
    std::optional<platform::Data> m_blob;
    std::string m_blobDataType;
};
