/*
 * Builds a value tree from parser events with two stacks that grow and shrink together, one of
 * values and one of element names. Text gathers in m_chars until the next start or end tag flushes
 * it into the element on top. A closed element moves into its parent, and the outermost becomes
 * the root. After the first error every event is ignored, so a stopped parse leaves the root null.
 */
#include "kit/facebook/SNXMLHandler.h"

#include <algorithm>

namespace
{
// Bytes of non-ASCII characters count as visible.
bool hasVisibleCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c)
                       { return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v'; });
}
} // namespace

void SNXMLHandler::flushCharacters()
{
    // White space between tags is dropped; otherwise the line breaks of an indented reply would
    // replace an element's children with text.
    if (m_chars && hasVisibleCharacter(*m_chars) && !m_stack.empty())
    {
        if (m_stack.size() >= 2)
        {
            platform::Value& container = m_stack[m_stack.size() - 2];
            if (container.isNull())
                container.mutableDictionary();
            // In a list the name would be lost, so <r list="true"><id>5</id></r> gives [{id:
            // "5"}], not ["5"].
            if (container.isArray())
            {
                platform::Value& top = m_stack.back();
                top = platform::Value();
                top.mutableDictionary().set(m_nameStack.back(), platform::Value(*m_chars));
                m_chars.reset();
                return;
            }
        }
        m_stack.back() = platform::Value(*m_chars);
    }
    m_chars.reset();
}

// The reason is recorded before aborting, so an error the parser reports for the abort does not
// replace it.
void SNXMLHandler::refuse(platform::XMLParser& parser, const std::string& why)
{
    if (!m_parseError)
        m_parseError =
            platform::Error(platform::kXMLParserErrorDomain, platform::kXMLParserInternalError, why);
    parser.abortParsing();
}

void SNXMLHandler::parserDidStartElement(platform::XMLParser& parser, const std::string& name,
                                         const std::string&, const std::string&,
                                         const platform::Dictionary& attributes)
{
    if (m_parseError)
        return;
    // Checked before the push: 128 open elements are allowed and the 129th is refused.
    if (m_stack.size() >= kMaxDepth)
        return refuse(parser, "The reply is nested deeper than " + std::to_string(kMaxDepth) + " levels.");
    if (++m_elements > kMaxElements)
        return refuse(parser, "The reply holds more than " + std::to_string(kMaxElements) + " elements.");
    // Pending text belongs to the parent, which is on top only until the push below.
    flushCharacters();
    const platform::Value& list = attributes["list"];
    m_stack.emplace_back();
    if (list.isString() && list.string() == "true")
        m_stack.back().mutableArray();
    m_nameStack.push_back(name);
}

void SNXMLHandler::parserDidEndElement(platform::XMLParser&, const std::string&, const std::string&,
                                       const std::string&)
{
    if (m_parseError)
        return;
    // Must precede the pop, while the closing element is still on top to receive its text.
    flushCharacters();
    if (m_stack.empty())
        return;
    platform::Value value = std::move(m_stack.back());
    std::string name = std::move(m_nameStack.back());
    m_stack.pop_back();
    m_nameStack.pop_back();
    if (m_stack.empty())
    {
        m_rootObject = std::move(value);
        m_rootName = std::move(name);
        return;
    }
    platform::Value& parent = m_stack.back();
    if (parent.isArray())
        parent.mutableArray().push_back(std::move(value));
    else
        parent.mutableDictionary().set(std::move(name), std::move(value));
}

// One run of text may arrive in several pieces, so they are joined until the next tag.
void SNXMLHandler::parserFoundCharacters(platform::XMLParser&, const std::string& characters)
{
    if (m_parseError)
        return;
    if (!m_chars)
        m_chars.emplace();
    m_chars->append(characters);
}

void SNXMLHandler::parserParseErrorOccurred(platform::XMLParser&, const platform::Error& error)
{
    if (!m_parseError)
        m_parseError = error;
}
