#pragma once
// Turns the network's XML replies into values: an element with list="true" becomes an array (its
// text-only members one-entry dictionaries), an element with children a dictionary, a text element
// a string, an empty element the null value.

#include "platform/foundation/Error.h"
#include "platform/foundation/XMLParser.h"

#include <optional>
#include <string>
#include <vector>

class SNXMLHandler : public platform::XMLParserDelegate
{
public:
    [[nodiscard]] const platform::Value& rootObject() const { return m_rootObject; }
    [[nodiscard]] const std::string& rootName() const { return m_rootName; }
    [[nodiscard]] const std::optional<platform::Error>& parseError() const { return m_parseError; }

    void parserDidStartElement(platform::XMLParser&, const std::string& name, const std::string&,
                               const std::string&, const platform::Dictionary& attributes) override;
    void parserDidEndElement(platform::XMLParser&, const std::string& name, const std::string&,
                             const std::string&) override;
    void parserFoundCharacters(platform::XMLParser&, const std::string& characters) override;
    void parserParseErrorOccurred(platform::XMLParser&, const platform::Error& error) override;

private:
    void flushCharacters();

    std::vector<platform::Value> m_stack;
    std::vector<std::string> m_nameStack;
    platform::Value m_rootObject;
    std::string m_rootName;
    std::optional<std::string> m_chars;
    std::optional<platform::Error> m_parseError;
};
