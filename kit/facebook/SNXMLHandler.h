#pragma once
// Turns the network's XML replies into values: an element with list="true" becomes an array (its
// text-only members one-entry dictionaries), an element with children a dictionary, a text element
// a string, an empty element the null value. Replies come from outside, so they are bounded as the
// kit's own XML reader bounds them: a reply nested deeper or holding more elements than that stops the
// parse with an error (a value nested without end would exhaust the stack when copied or freed).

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

    // The largest reply that is parsed at all.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxDepth = 128;
    static constexpr std::size_t kMaxElements = 1000000;

private:
    void flushCharacters();
    void refuse(platform::XMLParser& parser, const std::string& why);

    std::size_t m_elements = 0;
    std::vector<platform::Value> m_stack;
    std::vector<std::string> m_nameStack;
    platform::Value m_rootObject;
    std::string m_rootName;
    std::optional<std::string> m_chars;
    std::optional<platform::Error> m_parseError;
};
