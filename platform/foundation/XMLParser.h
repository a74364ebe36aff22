#pragma once
// The platform's event-driven XML parser over expat. Events go to a delegate as they are read:
// document start, element start (attributes as an insertion-ordered dictionary of strings),
// characters (adjacent runs joined into one event), element end, document end, and a parse error
// (domain "NSXMLParserErrorDomain", a code, line and description) after which nothing more comes.
// Events already delivered stand.
//
// Namespaces are not processed (names arrive as written, the namespace URI is empty), external
// entities are never loaded, and a document that declares entities is refused, so a document can
// neither read other files nor expand into more than it is. Each parser is independent: a callback
// may start and finish a second parse (a nested document) before returning. A callback may stop
// the parse with abortParsing().

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform
{

class XMLParser;

// The delegate protocol. Every method is optional. The names follow the platform's selectors
// (parser:didStartElement:... is parserDidStartElement) so that overriding one never hides another.
class XMLParserDelegate
{
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser& /*parser*/) {}
    virtual void parserDidEndDocument(XMLParser& /*parser*/) {}
    virtual void parserDidStartElement(XMLParser& /*parser*/, const std::string& /*elementName*/,
                                       const std::string& /*namespaceURI*/,
                                       const std::string& /*qualifiedName*/, const Dictionary& /*attributes*/)
    {
    }
    virtual void parserDidEndElement(XMLParser& /*parser*/, const std::string& /*elementName*/,
                                     const std::string& /*namespaceURI*/,
                                     const std::string& /*qualifiedName*/)
    {
    }
    virtual void parserFoundCharacters(XMLParser& /*parser*/, const std::string& /*characters*/) {}
    virtual void parserParseErrorOccurred(XMLParser& /*parser*/, const Error& /*error*/) {}
};

inline constexpr const char* kXMLParserErrorDomain = "NSXMLParserErrorDomain";

// The platform's parser error codes used here.
enum XMLParserErrorCode : long
{
    kXMLParserInternalError = 1,
    kXMLParserOutOfMemoryError = 2,
    kXMLParserEmptyDocumentError = 4,
    kXMLParserPrematureDocumentEndError = 5,
    kXMLParserInvalidCharacterError = 9,
    kXMLParserUndeclaredEntityError = 26,
    kXMLParserUnknownEncodingError = 31,
    kXMLParserAttributeRedefinedError = 42,
    kXMLParserEntityRefLoopError = 89,
    kXMLParserNotWellBalancedError = 85,
    kXMLParserTagNameMismatchError = 76,
    kXMLParserEntitiesNotAllowedError = 104, // our code: the document declares entities
    kXMLParserDelegateAbortedParseError = 512,
};

// userInfo keys of a parse error besides the description.
inline constexpr const char* kXMLParserErrorLineNumberKey = "NSXMLParserErrorLineNumber";
inline constexpr const char* kXMLParserErrorColumnKey = "NSXMLParserErrorColumn";

class XMLParser : public Object
{
public:
    XMLParser() = default;
    ~XMLParser() override;
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    [[nodiscard]] static Ref<XMLParser> parserWithData(Data data);
    // Empty when the file cannot be read.
    [[nodiscard]] static Ref<XMLParser> parserWithContentsOfFile(const std::string& path);

    bool initWithData(Data data);
    // A path, or a "file://" URL of one; false when it cannot be read.
    bool initWithContentsOfFile(const std::string& path);
    bool initWithContentsOfURL(const std::string& fileURL) { return initWithContentsOfFile(fileURL); }

    // Not retained.
    void setDelegate(XMLParserDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] XMLParserDelegate* delegate() const { return m_delegate; }

    // Recorded only; namespaces are never processed and external entities never resolved.
    void setShouldProcessNamespaces(bool v) { m_processNamespaces = v; }
    void setShouldReportNamespacePrefixes(bool v) { m_reportPrefixes = v; }
    void setShouldResolveExternalEntities(bool v) { m_resolveExternal = v; }
    [[nodiscard]] bool shouldProcessNamespaces() const { return m_processNamespaces; }
    [[nodiscard]] bool shouldReportNamespacePrefixes() const { return m_reportPrefixes; }
    [[nodiscard]] bool shouldResolveExternalEntities() const { return m_resolveExternal; }

    // Parses the whole document, delivering events; true when it was well formed and not aborted.
    // A parser parses once; calling parse() again (or from inside its own callback) returns false.
    bool parse();
    // From a callback: stops the parse; the delegate then hears error 512.
    void abortParsing();

    [[nodiscard]] const std::optional<Error>& parserError() const { return m_error; }
    // The position of the event being delivered (1-based line, 0-based column).
    [[nodiscard]] long lineNumber() const;
    [[nodiscard]] long columnNumber() const;

private:
    struct Impl;
    friend struct Impl;

    Data m_data;
    XMLParserDelegate* m_delegate = nullptr;
    bool m_processNamespaces = false;
    bool m_reportPrefixes = false;
    bool m_resolveExternal = false;
    bool m_started = false;
    bool m_aborted = false;
    std::optional<Error> m_error;
    Impl* m_impl = nullptr; // alive during parse()
};

} // namespace platform
